#include "imaging/median_3x3.h"

#include <opencv2/imgproc.hpp>

#include "imaging/rgb_only.h"
#include "imaging/working_image.h"

namespace vexlora {

// OpenCV's 3 × 3 median is the definition exactly (it repeats the edge pixels).
QImage median_3x3(const QImage& image) {
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    cv::Mat out = mat_view(result);
    cv::medianBlur(const_mat_view(source), out, 3);
    make_opaque(result);
    return result;
}

}  // namespace vexlora
