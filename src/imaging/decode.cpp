#include "imaging/decode.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <stdexcept>
#include <utility>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr qint64 BYTES_PER_MB = 1024 * 1024;

// libjpeg only warns about a missing end of image and fills the rest grey; a picture whose
// data stops before the end-of-image marker is damaged, so we refuse it.
bool jpeg_is_truncated(const QByteArray& data) {
    const int scan = data.indexOf("\xFF\xDA");
    return scan < 0 || data.indexOf("\xFF\xD9", scan) < 0;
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
    if (reader.format() == "jpeg" && jpeg_is_truncated(data)) {
        throw std::runtime_error("The JPEG data is incomplete (the file is truncated or damaged).");
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return to_working_image(std::move(image));
}

}  // namespace

bool fits_allocation_limit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= ALLOCATION_LIMIT_MB * BYTES_PER_MB / 4 / height;
}

void check_allocation_limit(qint64 width, qint64 height) {
    if (!fits_allocation_limit(width, height)) {
        throw std::length_error(QStringLiteral("A picture of %1 × %2 pixels is larger than the "
                                               "%3 MB this editor can hold.")
                                    .arg(width)
                                    .arg(height)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
}

QImage decode_image_file(const QString& path) {
    if (QFileInfo(path).isDir()) {
        throw std::runtime_error(
            QStringLiteral("%1 is a folder, not a picture.").arg(path).toStdString());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // The whole file in memory: the JPEG check needs all of it, and it costs one read.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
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
