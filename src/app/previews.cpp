#include "app/previews.h"

#include <opencv2/imgproc.hpp>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Area averaging is antialiased; OpenCV's whole-factor path is several times faster than its
// general one, so the bulk of the reduction goes through it. Cropping the last (factor - 1)
// rows and columns for it is invisible at preview size.
void area_downscale(const cv::Mat& source, cv::Mat& destination) {
    const int factor = std::min(source.cols / destination.cols, source.rows / destination.rows);
    if (factor < 2) {
        cv::resize(source, destination, destination.size(), 0, 0, cv::INTER_AREA);
        return;
    }
    const cv::Mat cropped =
        source(cv::Rect(0, 0, source.cols / factor * factor, source.rows / factor * factor));
    cv::Mat reduced;
    cv::resize(cropped, reduced, cv::Size(cropped.cols / factor, cropped.rows / factor), 0, 0,
               cv::INTER_AREA);
    cv::resize(reduced, destination, destination.size(), 0, 0, cv::INTER_AREA);
}

}  // namespace

QSize fitted_size(const QSize& image_size, const QSize& target) {
    if (image_size.isEmpty() || target.isEmpty()) {
        return QSize();
    }
    // A very thin picture would otherwise lose its short side to rounding and vanish.
    return image_size.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QPixmap image_to_qpixmap(const QImage& image, const QSize& target, qreal device_pixel_ratio) {
    const qreal ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
    const QSize box(qRound(target.width() * ratio), qRound(target.height() * ratio));
    const QSize size = fitted_size(image.size(), box);
    if (size.isEmpty()) {
        return QPixmap();
    }
    // Averaged premultiplied: the colour stored under transparent pixels (the removed
    // background) must not bleed into the visible edge.
    const QImage rgba = to_working_image(image);
    QImage scaled;
    if (size.width() < rgba.width() || size.height() < rgba.height()) {
        cv::Mat premultiplied;
        cv::cvtColor(const_mat_view(rgba), premultiplied, cv::COLOR_RGBA2mRGBA);
        scaled = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        if (scaled.isNull()) {
            throw PictureMemoryError(size.width(), size.height());
        }
        cv::Mat destination(scaled.height(), scaled.width(), CV_8UC4, scaled.bits(),
                            static_cast<size_t>(scaled.bytesPerLine()));
        area_downscale(premultiplied, destination);
    } else {
        scaled = rgba.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace vexlora
