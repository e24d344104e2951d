#include "app/previews.h"

#include <opencv2/imgproc.hpp>

#include "imaging/working_image.h"

namespace vexlora {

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
        // Area averaging: antialiased and multi-threaded, a fraction of Qt's smooth scaler's cost
        // on a 12-megapixel picture.
        scaled = allocate_working_image(size.width(), size.height());
        cv::Mat destination = mat_view(scaled);
        cv::resize(const_mat_view(rgba), destination, destination.size(), 0, 0, cv::INTER_AREA);
    } else {
        scaled = rgba.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace vexlora
