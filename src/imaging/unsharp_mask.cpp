#include "imaging/unsharp_mask.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/rgb_only.h"
#include "imaging/vector_clones.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// x + (x − b) × p / 100 where |x − b| > threshold, by the fixed-point factor 1 + p / 100 (the
// blend table's products); alpha lanes are set afterwards.
VEXLORA_VECTOR_CLONES
void sharpen_row(const uint8_t* in, uint8_t* blurred_out, int n, int32_t f, int threshold) {
    for (int i = 0; i < n; ++i) {
        const int x = in[i], b = blurred_out[i];
        const int sharpened = std::clamp(b + fixed_product(f, x - b), 0, 255);
        blurred_out[i] = static_cast<uint8_t>(std::abs(x - b) > threshold ? sharpened : x);
    }
}

}  // namespace

// For small radii OpenCV's Gaussian (kernel sampled to ±3 σ, edge pixels repeated) is exact and
// fast; x + (x − b) × p / 100 is the blend of x with b by 1 + p / 100, rounded to the nearest.
QImage unsharp_mask(const QImage& image, double radius, int percent, int threshold) {
    if (!(radius > 0 && radius <= 50)) {
        throw std::invalid_argument("The unsharp-mask radius must be above 0 and at most 50.");
    }
    const BlendTable blend(1.0 + percent / 100.0);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    const cv::Mat in = const_mat_view(source);
    cv::Mat out = mat_view(result);
    // Stripes read their neighbours beyond the stripe from the parent matrix: seamless.
    parallel_rows(source.height(), [&](int first, int end) {
        cv::Mat blurred = out.rowRange(first, end);
        cv::GaussianBlur(in.rowRange(first, end), blurred, cv::Size(), radius, radius,
                         cv::BORDER_REPLICATE);
        for (int y = first; y < end; ++y) {
            uint8_t* row = out.ptr<uint8_t>(y);
            if (blend.has_fixed()) {
                sharpen_row(in.ptr<uint8_t>(y), row, 4 * in.cols, blend.fixed(), threshold);
            } else {
                const uint8_t* x_row = in.ptr<uint8_t>(y);
                for (int i = 0; i < 4 * in.cols; ++i) {
                    const int x = x_row[i], b = row[i];
                    row[i] = std::abs(x - b) > threshold ? blend(b, x) : static_cast<uint8_t>(x);
                }
            }
            make_opaque_row(row, in.cols);
        }
    });
    return result;
}

}  // namespace vexlora
