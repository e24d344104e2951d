#include "imaging/codecs/declared_size.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixelFormat>
#include <algorithm>

#include "imaging/codecs/content_format.h"
#include "imaging/codecs/heif.h"
#include "imaging/codecs/jxl.h"
#include "imaging/codecs/quiet_decoding.h"

namespace vexlora {
namespace {

// Enough of the start of a file to tell its format.
constexpr qint64 SNIFFED_BYTES = 4096;

constexpr int WORKING_BITS_PER_PIXEL = 32;

// Qt's readers tell the size and the pixel format they will make from the header alone.
std::optional<DeclaredSize> declared_by_qt_reader(QIODevice& device, const QByteArray& head) {
    const QuietDecoding quiet;  // a damaged file is told about once, by its decoding
    QImageReader reader(&device);
    decide_format_from_content(reader, head);
    const QSize size = reader.size();
    if (!size.isValid()) {
        return std::nullopt;
    }
    const int raw = static_cast<int>(reader.imageFormat());
    const bool announced = raw > QImage::Format_Invalid && raw < QImage::NImageFormats;
    const int bits = announced ? int(QImage::toPixelFormat(QImage::Format(raw)).bitsPerPixel()) : 0;
    return DeclaredSize{size, bits > 0 ? bits : WORKING_BITS_PER_PIXEL};
}

}  // namespace

qint64 DeclaredSize::decoded_bytes() const {
    if (!size.isValid()) {
        return 0;
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    return pixels * std::max(bits_per_pixel, WORKING_BITS_PER_PIXEL) / 8;
}

std::optional<DeclaredSize> declared_picture_size(QIODevice& device) {
    const QByteArray head = device.peek(SNIFFED_BYTES);
    if (head.isEmpty()) {
        return std::nullopt;
    }
    if (is_heif_content(head)) {
        return declared_heif_size(device);
    }
    if (is_jxl_content(head)) {
        return declared_jxl_size(device);
    }
    return declared_by_qt_reader(device, head);
}

std::optional<DeclaredSize> declared_picture_size(const QString& path) {
    // Only a regular file is looked into: opening a FIFO blocks, and reading one here would take
    // the bytes its decoding needs.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return declared_picture_size(file);
}

}  // namespace vexlora
