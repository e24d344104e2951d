#include "imaging/gaussian_blur.h"

#include <opencv2/imgproc.hpp>

#include "imaging/working_image.h"

namespace vexlora {

// Interim: OpenCV's direct convolution, whose cost grows with sigma.
QImage gaussian_blur(const QImage& image, double sigma) {
    const QImage source = to_working_image(image);
    if (sigma <= 0) {
        return source;
    }
    QImage result = allocate_working_image(source.width(), source.height());
    cv::Mat destination = mat_view(result);
    cv::GaussianBlur(const_mat_view(source), destination, cv::Size(), sigma, sigma,
                     cv::BORDER_REFLECT);
    return result;
}

}  // namespace vexlora
