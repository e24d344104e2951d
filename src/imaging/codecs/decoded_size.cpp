/*
 * Checks, before a decoder allocates, that a picture's pixels in the decoder's own form fit the
 * allocation limit, and turns the output of a library decoder into an sRGB working image. The int
 * overload does the arithmetic, and the QImage::Format overload takes its bits per pixel from Qt's
 * pixel format.
 */
#include "imaging/codecs/decoded_size.h"

#include <QColorSpace>
#include <QPixelFormat>
#include <QString>
#include <stdexcept>
#include <utility>

#include "imaging/codecs/srgb_conversion.h"
#include "imaging/working_image.h"

namespace vexlora {

void check_decoded_size(const QSize& size, int bits_per_pixel) {
    if (!size.isValid() || bits_per_pixel <= 0) {
        return;
    }
    check_allocation_limit(size.width(), size.height());
    // The pixel count is widened to 64 bits before it is multiplied: 40000 × 40000 at 64 bits per
    // pixel is 12,800,000,000 bytes, far past an int. The message rounds this up to whole MB.
    const qint64 bytes = qint64(size.width()) * size.height() * bits_per_pixel / 8;
    if (bytes > ALLOCATION_LIMIT_BYTES) {
        throw std::length_error(QStringLiteral("A picture of %1 × %2 pixels at %3 bits per pixel "
                                               "takes %4 MB to decode, more than the %5 MB this "
                                               "editor can hold.")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(bits_per_pixel)
                                    .arg((bytes + BYTES_PER_MB - 1) / BYTES_PER_MB)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
}

void check_decoded_size(const QSize& size, QImage::Format format) {
    // When no format is announced, the check is skipped; no depth is guessed.
    if (format != QImage::Format_Invalid) {
        check_decoded_size(size, int(QImage::toPixelFormat(format).bitsPerPixel()));
    }
}

QImage profiled_to_working_image(QImage decoded, const QColorSpace& described) {
    const bool profiled = described.isValid();
    // A description is attached only when it is valid, and the flag tells converted_to_srgb
    // whether one was attached.
    if (profiled) {
        decoded.setColorSpace(described);
    }
    return to_working_image(converted_to_srgb(std::move(decoded), profiled));
}

}  // namespace vexlora
