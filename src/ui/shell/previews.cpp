#include "ui/shell/previews.h"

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

// Whether every pixel is opaque.
bool is_opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        uchar all = 255;
        for (int x = 0; x < image.width(); ++x) {
            all &= row[4 * x + 3];
        }
        if (all != 255) {
            return false;
        }
    }
    return true;
}

// Area averaging of premultiplied colour: the colour stored under transparent pixels (the
// removed background) must not bleed into the visible edge. The straight average is tried
// first: where it comes out opaque everywhere, no source pixel was more than a rounding away
// from opaque, so it agrees with the premultiplied one within a level, without a full-size
// premultiplied copy (fresh pages on every slider step).
QImage shrink_premultiplied(const QImage& rgba, const QSize& size) {
    QImage scaled(size, QImage::Format_RGBA8888_Premultiplied);
    if (scaled.isNull()) {
        throw PictureMemoryError(size.width(), size.height());
    }
    cv::Mat destination(scaled.height(), scaled.width(), CV_8UC4, scaled.bits(),
                        static_cast<size_t>(scaled.bytesPerLine()));
    area_downscale(const_mat_view(rgba), destination);
    if (is_opaque(scaled)) {
        return scaled;
    }
    cv::Mat premultiplied;
    cv::cvtColor(const_mat_view(rgba), premultiplied, cv::COLOR_RGBA2mRGBA);
    area_downscale(premultiplied, destination);
    return scaled;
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
    const QImage rgba = to_working_image(image);
    QImage scaled;
    if (size.width() < rgba.width() || size.height() < rgba.height()) {
        scaled = shrink_premultiplied(rgba, size);
    } else {
        scaled = rgba.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(scaled);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace vexlora
