#include "imaging/codecs/jpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

#include "imaging/codecs/jpeg_turbo.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr int DOTS_PER_METRE = 2835;  // 72 dots per inch
constexpr int JPEG_MAX_SIDE = 65500;  // libjpeg's JPEG_MAX_DIMENSION

void check_jpeg_can_hold(const QImage& image) {
    if (image.width() > JPEG_MAX_SIDE || image.height() > JPEG_MAX_SIDE) {
        throw std::runtime_error(QStringLiteral("JPEG cannot hold a %1 × %2 picture: each side "
                                                "can be at most %3 pixels.")
                                     .arg(image.width())
                                     .arg(image.height())
                                     .arg(JPEG_MAX_SIDE)
                                     .toStdString());
    }
}

}  // namespace

QByteArray encode_jpeg(const QImage& image) {
    return encode_jpeg_at_quality(image, JPEG_QUALITY);
}

QByteArray encode_jpeg_at_quality(const QImage& image, int quality) {
    check_jpeg_can_hold(image);
    const QImage working = to_working_image(image);
    if (std::optional<QByteArray> direct = encode_jpeg_directly(working, quality)) {
        return std::move(*direct);
    }
    // From straight RGBA, Qt's conversion to RGB888 keeps the stored colours: no compositing.
    QImage rgb = working.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        throw PictureMemoryError(image.width(), image.height());
    }
    // Qt writes the image's density, which defaults to the screen's: fixed, so the editor and
    // the batch tool write the same bytes.
    rgb.setDotsPerMeterX(DOTS_PER_METRE);
    rgb.setDotsPerMeterY(DOTS_PER_METRE);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);  // baseline
    writer.setOptimizedWrite(false);
    if (!writer.write(rgb)) {
        throw std::runtime_error(writer.errorString().toStdString());
    }
    return bytes;
}

}  // namespace vexlora
