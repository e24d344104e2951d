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
    return image_size.scaled(target, Qt::KeepAspectRatio);
}

QPixmap image_to_qpixmap(const QImage& image, const QSize& target, qreal device_pixel_ratio) {
    const qreal ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
    const QSize box(qRound(target.width() * ratio), qRound(target.height() * ratio));
    const QSize size = fitted_size(image.size(), box);
    if (size.isEmpty()) {
        return QPixmap();
    }
    const QImage rgba = to_working_image(image);
    QImage scaled;
    if (size.width() < rgba.width()) {
        scaled = allocate_working_image(size.width(), size.height());
        cv::Mat destination = mat_view(scaled);
        area_downscale(const_mat_view(rgba), destination);
    } else {
        scaled = rgba.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace vexlora
