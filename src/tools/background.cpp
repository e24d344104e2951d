#include "tools/background.h"

#include <QDir>
#include <stdexcept>

#include "imaging/codecs/decode.h"
#include "imaging/composite_over.h"
#include "imaging/gaussian_blur.h"
#include "imaging/resample.h"
#include "imaging/working_image.h"
#include "segmentation/segmenter.h"

namespace vexlora {
namespace {

QImage stretched_to(const QImage& picture, const QSize& size) {
    if (picture.size() == size) {
        return picture;  // Lanczos at scale 1 samples every pixel at its own place
    }
    return resize_lanczos(picture, size.width(), size.height());
}

}  // namespace

QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image, Cancellation* cancel) {
    const QImage rgba = to_working_image(image);
    const QImage returned = segmenter.cut_out_foreground(rgba, cancel);
    if (returned.isNull()) {
        throw std::runtime_error("The segmentation component returned no picture.");
    }
    const QImage foreground = to_working_image(returned);
    if (foreground.size() != rgba.size()) {
        throw std::runtime_error(QStringLiteral("The segmentation result is %1 × %2 pixels, not "
                                                "the picture's %3 × %4.")
                                     .arg(foreground.width())
                                     .arg(foreground.height())
                                     .arg(rgba.width())
                                     .arg(rgba.height())
                                     .toStdString());
    }
    return foreground;
}

QImage load_background_picture(const QString& path) {
    try {
        return decode_image_file(path);
    } catch (const std::exception& error) {
        throw std::runtime_error(
            QStringLiteral("Cannot use %1 as the background: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(error.what()))
                .toStdString());
    }
}

QImage background_replaced(ForegroundSegmenter& segmenter, const QImage& image,
                           const QImage& background, Cancellation* cancel) {
    const QImage foreground = cut_out(segmenter, image, cancel);
    return composite_over(foreground,
                          stretched_to(to_working_image(background), foreground.size()));
}

QImage background_colored(ForegroundSegmenter& segmenter, const QImage& image, const QColor& color,
                          Cancellation* cancel) {
    const QImage foreground = cut_out(segmenter, image, cancel);
    QImage background = allocate_working_image(foreground.width(), foreground.height());
    background.fill(QColor(color.red(), color.green(), color.blue(), 255));
    return composite_over(foreground, background);
}

QImage background_blurred(ForegroundSegmenter& segmenter, const QImage& image, int radius,
                          Cancellation* cancel) {
    const QImage foreground = cut_out(segmenter, image, cancel);
    QImage base = to_working_image(image);
    if (radius > 0) {
        base = gaussian_blur(base, radius);
    }
    return composite_over(foreground, stretched_to(base, foreground.size()));
}

}  // namespace vexlora
