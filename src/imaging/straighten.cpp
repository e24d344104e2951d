#include "imaging/straighten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <opencv2/core/hal/intrin.hpp>
#include <stdexcept>

#include "imaging/crop_geometry.h"
#include "core/huge_pages.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

struct FreeBuffer {
    void operator()(void* data) const { std::free(data); }
};

// A 16-bit copy of the picture, on huge pages where the system gives them (it is twice a
// picture's size, and a fresh 4 KB page costs a page fault).
struct Buffer16 {
    std::unique_ptr<void, FreeBuffer> storage;
    cv::Mat pixels;
};

// Colours times alpha (0..65025), alpha times 255 on the same scale: 16 bits keep the colour of
// faint pixels, which 8-bit premultiplied values would lose.
Buffer16 premultiplied(const QImage& source) {
    Buffer16 buffer;
    const std::size_t bytes = std::size_t(source.width()) * std::size_t(source.height()) * 8;
    buffer.storage.reset(allocate_on_huge_pages(bytes));
    buffer.pixels = buffer.storage
                        ? cv::Mat(source.height(), source.width(), CV_16UC4, buffer.storage.get())
                        : cv::Mat(source.height(), source.width(), CV_16UC4);
    cv::Mat& out = buffer.pixels;
    const int width = source.width();
    parallel_rows(source.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint8_t* in = source.constScanLine(y);
            uint16_t* row = out.ptr<uint16_t>(y);
            for (int x = 0; x < 4 * width; x += 4) {
                const unsigned alpha = in[x + 3];
                row[x] = uint16_t(in[x] * alpha);
                row[x + 1] = uint16_t(in[x + 1] * alpha);
                row[x + 2] = uint16_t(in[x + 2] * alpha);
                row[x + 3] = uint16_t(alpha * 255);
            }
        }
    });
    return buffer;
}

const cv::v_float32x4& alpha_lane() {
    static const cv::v_float32x4 mask = cv::v_reinterpret_as_f32(cv::v_int32x4(0, 0, 0, -1));
    return mask;
}

// Keys' cubic convolution (a = -0.5, Catmull-Rom): the weights of the four samples around a
// position `t` (0..1) past the second of them.
void cubic_weights(float t, float w[4]) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    w[0] = -0.5f * t3 + t2 - 0.5f * t;
    w[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
    w[2] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    w[3] = 0.5f * t3 - 0.5f * t2;
}

// The weights for positions in steps of 1/256 pixel, each already spread over the four lanes:
// a finer step than any photo shows, and a look-up instead of a cubic for every pixel.
constexpr int WEIGHT_STEPS = 256;

struct CubicTable {
    cv::v_float32x4 weights[WEIGHT_STEPS + 1][4];
    CubicTable() {
        for (int i = 0; i <= WEIGHT_STEPS; ++i) {
            float w[4];
            cubic_weights(float(i) / WEIGHT_STEPS, w);
            for (int k = 0; k < 4; ++k) {
                weights[i][k] = cv::v_setall_f32(w[k]);
            }
        }
    }
};

const cv::v_float32x4* weights_at(double fraction) {
    static const CubicTable table;
    return table.weights[int(fraction * WEIGHT_STEPS + 0.5)];
}

// The premultiplied source pixel as four floats.
cv::v_float32x4 sample(const uint16_t* pixel) {
    return cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand(pixel)));
}

// A premultiplied sum back to straight alpha in bytes; a colour beyond its alpha (the cubic's
// overshoot) is clamped.
void store_straight(const cv::v_float32x4& sum, uint8_t* out) {
    const cv::v_float32x4 alpha = cv::v_broadcast_element<3>(sum);
    const cv::v_float32x4 alpha_byte = alpha * cv::v_setall_f32(1.0f / 255.0f);
    if (cv::v_reduce_max(alpha_byte) < 0.5f) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const cv::v_float32x4 colour = sum * (cv::v_setall_f32(255.0f) / alpha);
    const cv::v_float32x4 value =
        cv::v_min(cv::v_max(cv::v_select(alpha_lane(), alpha_byte, colour), cv::v_setzero_f32()),
                  cv::v_setall_f32(255.0f));
    int bytes[4];
    cv::v_store(bytes, cv::v_round(value));
    out[0] = uint8_t(bytes[0]);
    out[1] = uint8_t(bytes[1]);
    out[2] = uint8_t(bytes[2]);
    out[3] = uint8_t(bytes[3]);
}

// The four pixels of a source row from `pixel` on, weighted: each row's sum is its own chain,
// so the four rows' arithmetic overlaps.
cv::v_float32x4 across(const uint16_t* p0, const uint16_t* p1, const uint16_t* p2,
                       const uint16_t* p3, const cv::v_float32x4 w[4]) {
    const cv::v_float32x4 a = cv::v_fma(sample(p1), w[1], sample(p0) * w[0]);
    const cv::v_float32x4 b = cv::v_fma(sample(p3), w[3], sample(p2) * w[2]);
    return a + b;
}

// One output pixel from the 4 × 4 source pixels around (x, y), edges repeated; back to straight
// alpha, a colour beyond its alpha (the cubic's overshoot) clamped.
// The premultiplied copy as plain values, so the per-pixel work reads no cv::Mat fields (its
// step in elements is a division).
struct SourcePixels {
    const uint16_t* data;
    std::size_t stride;  // in 16-bit values
    int cols;
    int rows;
    const uint16_t* row(int y) const { return data + std::size_t(y) * stride; }
};

void resample_pixel(const SourcePixels& source, double x, double y, uint8_t* out) {
    // The crop keeps every position inside the picture; the offset makes truncation a floor
    // without a library call.
    const int fx = int(std::max(x, -2.0) + 4) - 4;
    const int fy = int(std::max(y, -2.0) + 4) - 4;
    const cv::v_float32x4* w = weights_at(x - fx);
    const cv::v_float32x4* wy = weights_at(y - fy);
    const int x0 = fx - 1;
    const int y0 = fy - 1;
    cv::v_float32x4 rows[4];
    if (x0 >= 0 && y0 >= 0 && x0 + 3 < source.cols && y0 + 3 < source.rows) {
        const std::size_t step = source.stride;
        const uint16_t* p = source.row(y0) + 4 * x0;
        for (int r = 0; r < 4; ++r, p += step) {
            rows[r] = across(p, p + 4, p + 8, p + 12, w);
        }
    } else {  // at the picture's edge: the taps beyond it read the edge pixel
        int c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = 4 * std::clamp(x0 + k, 0, source.cols - 1);
        }
        for (int r = 0; r < 4; ++r) {
            const uint16_t* p = source.row(std::clamp(y0 + r, 0, source.rows - 1));
            rows[r] = across(p + c[0], p + c[1], p + c[2], p + c[3], w);
        }
    }
    const cv::v_float32x4 sum =
        cv::v_fma(rows[1], wy[1], rows[0] * wy[0]) + cv::v_fma(rows[3], wy[3], rows[2] * wy[2]);
    store_straight(sum, out);
}

}  // namespace

QImage straighten(const QImage& image, double degrees) {
    if (!std::isfinite(degrees)) {
        throw std::invalid_argument("The angle to straighten by is not a number.");
    }
    const QImage source = to_working_image(image);
    if (degrees == 0.0 || source.isNull()) {
        return source;
    }
    const QSize size = straightened_size(source.size(), degrees);
    const Buffer16 premultiplied_source = premultiplied(source);
    QImage result = allocate_working_image(size.width(), size.height());

    // Output pixel (x, y) reads the source at R(-angle) · ((x, y) - output centre) + source
    // centre: turning the source clockwise means reading it counter-clockwise.
    const double c = std::cos(degrees * PI / 180);
    const double s = std::sin(degrees * PI / 180);
    const double source_x = (source.width() - 1) / 2.0;
    const double source_y = (source.height() - 1) / 2.0;
    const double centre_x = (size.width() - 1) / 2.0;
    const double centre_y = (size.height() - 1) / 2.0;
    const cv::Mat& copy = premultiplied_source.pixels;
    const SourcePixels pixels{copy.ptr<uint16_t>(0), copy.step1(), copy.cols, copy.rows};
    uchar* const bits = result.bits();  // detached once here, not in every stripe
    const qsizetype stride = result.bytesPerLine();
    parallel_rows(size.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const double dy = y - centre_y;
            uint8_t* out = bits + y * stride;
            for (int x = 0; x < size.width(); ++x) {
                const double dx = x - centre_x;
                resample_pixel(pixels, source_x + c * dx + s * dy, source_y - s * dx + c * dy,
                               out + 4 * x);
            }
        }
    });
    return result;
}

}  // namespace vexlora
