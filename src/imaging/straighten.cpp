#include "imaging/straighten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <opencv2/core/hal/intrin.hpp>
#include <stdexcept>
#include <vector>

#include "core/huge_pages.h"
#include "imaging/crop_geometry.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

struct FreeBuffer {
    void operator()(void* data) const { std::free(data); }
};

// A 16-bit premultiplied image between two shears, on huge pages where the system gives them
// (it is twice a picture's size, and a fresh 4 KB page costs a page fault).
struct Buffer16 {
    std::unique_ptr<void, FreeBuffer> storage;
    cv::Mat pixels;
};

// Colours times alpha (0..65025), alpha times 255 on the same scale: 16 bits keep the colour of
// faint pixels, which 8-bit premultiplied values would lose.
void premultiply_row(const uint8_t* in, int width, uint16_t* row) {
    for (int x = 0; x < 4 * width; x += 4) {
        const unsigned alpha = in[x + 3];
        row[x] = uint16_t(in[x] * alpha);
        row[x + 1] = uint16_t(in[x + 1] * alpha);
        row[x + 2] = uint16_t(in[x + 2] * alpha);
        row[x + 3] = uint16_t(alpha * 255);
    }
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

// Four neighbouring pixels (along a row or down a column), weighted: two chains of sums, so
// their arithmetic overlaps.
cv::v_float32x4 across(const uint16_t* p0, const uint16_t* p1, const uint16_t* p2,
                       const uint16_t* p3, const cv::v_float32x4 w[4]) {
    const cv::v_float32x4 a = cv::v_fma(sample(p1), w[1], sample(p0) * w[0]);
    const cv::v_float32x4 b = cv::v_fma(sample(p3), w[3], sample(p2) * w[2]);
    return a + b;
}

// A 16-bit premultiplied buffer of `rows` × `cols` pixels on huge pages where given.
Buffer16 buffer16(int rows, int cols) {
    Buffer16 buffer;
    buffer.storage.reset(allocate_on_huge_pages(std::size_t(rows) * std::size_t(cols) * 8));
    buffer.pixels = buffer.storage ? cv::Mat(rows, cols, CV_16UC4, buffer.storage.get())
                                   : cv::Mat(rows, cols, CV_16UC4);
    return buffer;
}

void store16(const cv::v_float32x4& sum, uint16_t* out) {
    cv::v_pack_u_store(out, cv::v_round(sum));  // saturated to 0..65535
}

// One row resampled along itself at a constant offset: out[i] reads in at i + shift, edges
// repeated, with one set of cubic weights for the whole row.
void shear_row(const uint16_t* in, int in_cols, double shift, uint16_t* out, int out_cols) {
    const int whole = int(std::floor(shift));
    const cv::v_float32x4* w = weights_at(shift - whole);
    const int first_inside = std::clamp(1 - whole, 0, out_cols);
    const int end_inside = std::clamp(in_cols - 2 - whole, first_inside, out_cols);
    const auto edge = [&](int i) {
        const uint16_t* p[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = in + 4 * std::clamp(i + whole - 1 + k, 0, in_cols - 1);
        }
        store16(across(p[0], p[1], p[2], p[3], w), out + 4 * i);
    };
    for (int i = 0; i < first_inside; ++i)
        edge(i);
    for (int i = first_inside; i < end_inside; ++i) {
        const uint16_t* p = in + 4 * (i + whole - 1);
        store16(across(p, p + 4, p + 8, p + 12, w), out + 4 * i);
    }
    for (int i = end_inside; i < out_cols; ++i)
        edge(i);
}

// The turn as three shears (x, then y, then x again), each a one-dimensional cubic pass with one
// set of weights per row or column: the source is read at M · p with M = R(-angle) =
// X(a) · Y(b) · X(a), a = tan(angle / 2), b = -sin(angle).
QImage turned_by_shears(const QImage& source, QSize size, double degrees) {
    const double radians = degrees * PI / 180;
    const double a = std::tan(radians / 2);
    const double b = -std::sin(radians);
    const double source_cx = (source.width() - 1) / 2.0;
    const double source_cy = (source.height() - 1) / 2.0;
    const double cu = (size.width() - 1) / 2.0;
    const double cv_ = (size.height() - 1) / 2.0;
    // The middle image's columns reach beyond the output's by what the last shear moves them.
    const int margin = int(std::ceil(std::abs(a) * (cv_ + 1))) + 3;
    const int middle_cols = size.width() + 2 * margin;
    const auto column_x = [&](int i) { return i - cu - margin; };  // centred x of a column
    // The first image keeps the source's rows; only those the vertical shear reads are made.
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (const int i : {0, middle_cols - 1}) {
        for (const double y : {-cv_, cv_}) {
            const double row = y + b * column_x(i) + source_cy;
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
    }
    const int first_row = std::clamp(int(std::floor(lowest)) - 2, 0, source.height() - 1);
    const int last_row = std::clamp(int(std::ceil(highest)) + 3, 0, source.height() - 1);
    const int first_rows = last_row - first_row + 1;

    Buffer16 first = buffer16(first_rows, middle_cols);
    parallel_rows(first_rows, [&](int begin, int end) {
        // Each row of the first image reads one source row: premultiplied here, in a row that
        // stays in the cache, rather than as a whole 16-bit copy of the picture.
        std::vector<uint16_t> row(std::size_t(source.width()) * 4);
        for (int r = begin; r < end; ++r) {
            const int k = first_row + r;
            premultiply_row(source.constScanLine(k), source.width(), row.data());
            const double shift = a * (k - source_cy) + source_cx + column_x(0);
            shear_row(row.data(), source.width(), shift, first.pixels.ptr<uint16_t>(r),
                      middle_cols);
        }
    });

    // Vertical shear: column i reads the first image at row y + b·x(i) + source centre.
    std::vector<int> base(static_cast<std::size_t>(middle_cols));
    std::vector<const cv::v_float32x4*> weights(static_cast<std::size_t>(middle_cols));
    for (int i = 0; i < middle_cols; ++i) {
        const double row = -cv_ + b * column_x(i) + source_cy - first_row;
        const int whole = int(std::floor(row));
        base[std::size_t(i)] = whole - 1;
        weights[std::size_t(i)] = weights_at(row - whole);
    }
    Buffer16 middle = buffer16(size.height(), middle_cols);
    const uint16_t* first_data = first.pixels.ptr<uint16_t>(0);
    const std::size_t first_stride = first.pixels.step1();
    parallel_rows(size.height(), [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            uint16_t* out = middle.pixels.ptr<uint16_t>(j);
            for (int i = 0; i < middle_cols; ++i) {
                const int top = base[std::size_t(i)] + j;
                const cv::v_float32x4* w = weights[std::size_t(i)];
                if (top >= 0 && top + 3 < first_rows) {
                    const uint16_t* p = first_data + std::size_t(top) * first_stride + 4 * i;
                    store16(
                        across(p, p + first_stride, p + 2 * first_stride, p + 3 * first_stride, w),
                        out + 4 * i);
                    continue;
                }
                const uint16_t* p[4];  // at the first image's edge: its edge row repeated
                for (int k = 0; k < 4; ++k) {
                    p[k] = first_data +
                           std::size_t(std::clamp(top + k, 0, first_rows - 1)) * first_stride +
                           4 * std::size_t(i);
                }
                store16(across(p[0], p[1], p[2], p[3], w), out + 4 * i);
            }
        }
    });
    first = Buffer16();

    // Horizontal shear again, into the picture's bytes with straight alpha.
    QImage result = allocate_working_image(size.width(), size.height());
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    parallel_rows(size.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const double shift = a * (y - cv_) + margin;
            const int whole = int(std::floor(shift));
            const cv::v_float32x4* w = weights_at(shift - whole);
            const uint16_t* in = middle.pixels.ptr<uint16_t>(y) + 4 * (whole - 1);
            uint8_t* out = bits + y * stride;
            for (int x = 0; x < size.width(); ++x) {
                const uint16_t* p = in + 4 * x;
                store_straight(across(p, p + 4, p + 8, p + 12, w), out + 4 * x);
            }
        }
    });
    return result;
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
    return turned_by_shears(source, size, degrees);
}

}  // namespace vexlora
