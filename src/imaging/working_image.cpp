#include "imaging/working_image.h"

#include <new>
#include <stdexcept>

namespace vexlora {

QImage to_working_image(const QImage& image) {
    if (image.isNull()) {
        throw std::invalid_argument("The picture is empty.");
    }
    if (image.format() == WORKING_FORMAT) {
        return image;
    }
    QImage converted = image.convertToFormat(WORKING_FORMAT);
    if (converted.isNull()) {
        throw std::bad_alloc();
    }
    return converted;
}

QImage allocate_working_image(int width, int height) {
    QImage image(width, height, WORKING_FORMAT);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    return image;
}

cv::Mat mat_view(QImage& image) {
    uchar* bits = image.bits();  // detaches
    return cv::Mat(image.height(), image.width(), CV_8UC4, bits,
                   static_cast<size_t>(image.bytesPerLine()));
}

cv::Mat const_mat_view(const QImage& image) {
    // OpenCV has no const Mat over foreign memory; callers must treat the result as read-only.
    auto* bits = const_cast<uchar*>(image.constBits());
    return cv::Mat(image.height(), image.width(), CV_8UC4, bits,
                   static_cast<size_t>(image.bytesPerLine()));
}

}  // namespace vexlora
