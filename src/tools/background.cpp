#include "tools/background.h"

#include <stdexcept>

#include "imaging/composite_over.h"
#include "imaging/decode.h"
#include "imaging/gaussian_blur.h"
#include "imaging/png_handover.h"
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

QImage cut_out(ForegroundSegmenter& segmenter, const QImage& image) {
    const QImage rgba = to_working_image(image);
    const QByteArray returned = segmenter.cut_out_foreground(encode_png_handover(rgba));
    QImage foreground;
    try {
        foreground = decode_png_handover(returned);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("The segmentation result is not a picture: ") +
                                 error.what());
    }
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

QImage background_removed(ForegroundSegmenter& segmenter, const QImage& image) {
    return cut_out(segmenter, image);
}

QImage background_replaced(ForegroundSegmenter& segmenter, const QImage& image,
                           const QString& background_path) {
    const QImage foreground = cut_out(segmenter, image);
    const QImage background = stretched_to(decode_image_file(background_path), foreground.size());
    return composite_over(foreground, background);
}

QImage background_colored(ForegroundSegmenter& segmenter, const QImage& image,
                          const QColor& color) {
    const QImage foreground = cut_out(segmenter, image);
    QImage background = allocate_working_image(foreground.width(), foreground.height());
    background.fill(QColor(color.red(), color.green(), color.blue(), 255));
    return composite_over(foreground, background);
}

QImage background_blurred(ForegroundSegmenter& segmenter, const QImage& image, int radius) {
    const QImage foreground = cut_out(segmenter, image);
    QImage base = to_working_image(image);
    if (radius > 0) {
        base = gaussian_blur(base, radius);
    }
    return composite_over(foreground, stretched_to(base, foreground.size()));
}

}  // namespace vexlora
