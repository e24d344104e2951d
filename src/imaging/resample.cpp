#include "imaging/resample.h"

#include <opencv2/imgproc.hpp>

#include "imaging/decode.h"
#include "imaging/working_image.h"

namespace vexlora {

// Interim: OpenCV's Lanczos, which does not widen its kernel when shrinking.
QImage resize_lanczos(const QImage& image, int width, int height) {
    check_allocation_limit(width, height);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(width, height);
    cv::Mat destination = mat_view(result);
    cv::resize(const_mat_view(source), destination, destination.size(), 0, 0, cv::INTER_LANCZOS4);
    return result;
}

}  // namespace vexlora
