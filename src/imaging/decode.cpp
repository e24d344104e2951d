#include "imaging/decode.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <new>
#include <stdexcept>
#include <utility>

#include "imaging/srgb_conversion.h"
#include "imaging/truncation.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr qint64 BYTES_PER_MB = 1024 * 1024;

// Pictures are read whole into memory (the truncation checks need all of it); larger files
// are refused before reading.
constexpr qint64 FILE_LIMIT_BYTES = qint64(ALLOCATION_LIMIT_MB) * BYTES_PER_MB;

QImage read_decoded(QImageReader& reader, const QSize& size) {
    try {
        return reader.read();
    } catch (const std::bad_alloc&) {
        throw PictureMemoryError(size.width(), size.height());
    }
}

QImage read_first_frame(QImageReader& reader, const QByteArray& data) {
    QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB);
    if (!reader.canRead()) {
        throw std::runtime_error("The file is not a picture in a format this editor can read.");
    }
    const QSize size = reader.size();
    if (size.isValid()) {
        check_allocation_limit(size.width(), size.height());
    }
    const QByteArray format = reader.format();
    if (is_truncated(data, format)) {
        throw std::runtime_error(QStringLiteral("The %1 data is incomplete (the file is "
                                                "truncated or damaged).")
                                     .arg(QString::fromLatin1(format.toUpper()))
                                     .toStdString());
    }
    QImage image = read_decoded(reader, size);
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return to_working_image(
        converted_to_srgb(std::move(image), has_embedded_profile(data, format)));
}

// Checked before opening: opening a FIFO blocks until a writer comes, and a device such as
// /dev/zero never ends.
void check_is_regular_file(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        throw std::runtime_error(
            QStringLiteral("%1 is a folder, not a picture.").arg(path).toStdString());
    }
    if (info.exists() && !info.isFile()) {
        throw std::runtime_error(
            QStringLiteral("%1 is not a regular file (a device, pipe or socket), so it cannot "
                           "be read as a picture.")
                .arg(path)
                .toStdString());
    }
}

[[noreturn]] void throw_too_large_file(const QString& path) {
    throw std::runtime_error(QStringLiteral("%1 is larger than the %2 MB this editor reads.")
                                 .arg(path)
                                 .arg(ALLOCATION_LIMIT_MB)
                                 .toStdString());
}

}  // namespace

QImage decode_image_file(const QString& path) {
    check_is_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (file.size() > FILE_LIMIT_BYTES) {
        throw_too_large_file(path);
    }
    // The whole file in memory, in one read of a bounded size (read() reserves what it is
    // asked for); the byte beyond the size tells a file that grew past the limit meanwhile.
    const QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    if (bytes.size() > FILE_LIMIT_BYTES) {
        throw_too_large_file(path);
    }
    return decode_image_bytes(bytes);
}

QImage decode_image_bytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        throw std::runtime_error("The file is empty.");
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);  // pixels stay in their stored orientation
    return read_first_frame(reader, bytes);
}

}  // namespace vexlora
