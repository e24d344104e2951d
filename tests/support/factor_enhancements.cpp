#include "support/factor_enhancements.h"

#include <opencv2/imgproc.hpp>

#include "imaging/channel_lut.h"
#include "imaging/enhance_contrast.h"
#include "imaging/histogram.h"
#include "imaging/levels.h"
#include "imaging/parallel_rows.h"
#include "imaging/rgb_only.h"
#include "imaging/working_image.h"

namespace vexlora::test {

// The degenerate image is black, so the blend is one table per level.
QImage enhance_brightness(const QImage& image, double factor) {
    return apply_luts(image, same_luts(factor_lut(factor)));
}

// The mean comes from the histograms (exact integer sums), then one table per level.
QImage enhance_contrast(const QImage& image, double factor) {
    const int grey = mean_luma_level(rgb_histograms(image), identity_luts());
    return apply_luts(image, same_luts(contrast_lut(factor, grey)));
}

// The blend needs the per-pixel luma, which no library call gives in one pass.
QImage enhance_color(const QImage& image, double factor) {
    const BlendTable blend(factor);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    const int width = source.width();
    uint8_t* out_bits = result.bits();
    const qsizetype out_stride = result.bytesPerLine();
    parallel_rows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            uint8_t* out = out_bits + y * out_stride;
            for (int x = 0; x < width; ++x) {
                const int r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2];
                const int grey = luma_level(r, g, b);
                out[4 * x] = blend(grey, r);
                out[4 * x + 1] = blend(grey, g);
                out[4 * x + 2] = blend(grey, b);
            }
            make_opaque_row(out, width);
        }
    });
    return result;
}

// OpenCV's filter2D gives the smoothing exactly (13 is odd, so S / 13 is never a tie and its
// float rounding lands on the nearest level); the blend is ours.
QImage enhance_sharpness(const QImage& image, double factor) {
    const BlendTable blend(factor);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(source.width(), source.height());
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 1, 1, 1, 1, 5, 1, 1, 1, 1) / 13.0f;
    const cv::Mat in = const_mat_view(source);
    cv::Mat out = mat_view(result);
    // Stripes of one picture: filter2D reads the rows beyond a stripe from the parent matrix,
    // so the stripes join seamlessly and only the picture's own edges are extrapolated.
    parallel_rows(source.height(), [&](int first, int end) {
        cv::Mat smoothed = out.rowRange(first, end);
        cv::filter2D(in.rowRange(first, end), smoothed, -1, kernel, cv::Point(-1, -1), 0,
                     cv::BORDER_REPLICATE);
        for (int y = first; y < end; ++y) {
            const uint8_t* x_row = in.ptr<uint8_t>(y);
            uint8_t* row = out.ptr<uint8_t>(y);
            for (int i = 0; i < 4 * in.cols; i += 4) {
                row[i] = blend(row[i], x_row[i]);
                row[i + 1] = blend(row[i + 1], x_row[i + 1]);
                row[i + 2] = blend(row[i + 2], x_row[i + 2]);
            }
            make_opaque_row(row, in.cols);
        }
    });
    return result;
}

}  // namespace vexlora::test
