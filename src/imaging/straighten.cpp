#include "imaging/straighten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <opencv2/core/hal/intrin.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "imaging/crop_geometry.h"
#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr double PI = 3.14159265358979323846;

// Rows of the output a thread turns at a time (see turned_by_shears).
constexpr int BAND_ROWS = 32;

// Between two shears the picture is held premultiplied in 16 bits a channel, stored less 32768
// so that the signed 16-bit multiply-adds of SIMD units take it: colours times alpha
// (0..65025) and alpha times 255 on the same scale. 16 bits keep the colour of faint pixels,
// which 8-bit premultiplied values would lose.
constexpr int OFFSET = 32768;

void premultiply_pixel(const uint8_t* p, int16_t* out) {
    const int alpha = p[3];
    out[0] = int16_t(p[0] * alpha - OFFSET);
    out[1] = int16_t(p[1] * alpha - OFFSET);
    out[2] = int16_t(p[2] * alpha - OFFSET);
    out[3] = int16_t(alpha * 255 - OFFSET);
}

// Four pixels at once: each colour times its pixel's alpha, the alpha times 255.
void premultiply_four(const uint8_t* in, int16_t* out) {
    const cv::v_uint8x16 bytes = cv::v_load(in);
    cv::v_uint16x8 first_two, last_two;
    cv::v_expand(bytes, first_two, last_two);
    const cv::v_uint32x4 alpha = cv::v_reinterpret_as_u32(bytes) >> 24;
    const cv::v_uint32x4 alpha_twice = alpha | (alpha << 16);
    cv::v_uint32x4 first_alpha, last_alpha;  // each pixel's alpha in its four lanes
    cv::v_zip(alpha_twice, alpha_twice, first_alpha, last_alpha);
    const cv::v_uint16x8 colour_lanes(0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0);
    const cv::v_uint16x8 alpha_factor(0, 0, 0, 255, 0, 0, 0, 255);
    const cv::v_uint16x8 offset = cv::v_setall_u16(uint16_t(OFFSET));
    const auto factor = [&](const cv::v_uint32x4& a) {
        return (cv::v_reinterpret_as_u16(a) & colour_lanes) | alpha_factor;
    };
    cv::v_store(out,
                cv::v_reinterpret_as_s16(cv::v_mul_wrap(first_two, factor(first_alpha)) ^ offset));
    cv::v_store(out + 8,
                cv::v_reinterpret_as_s16(cv::v_mul_wrap(last_two, factor(last_alpha)) ^ offset));
}

// Source pixels [first, first + count) of a row, premultiplied; columns beyond the picture
// repeat its edge pixel.
void premultiply_span(const uint8_t* in, int width, int first, int count, int16_t* out) {
    int n = 0;
    for (; n < count && first + n < 0; ++n) {
        premultiply_pixel(in, out + 4 * n);
    }
    for (; n + 4 <= count && first + n + 4 <= width; n += 4) {
        premultiply_four(in + 4 * (first + n), out + 4 * n);
    }
    for (; n < count; ++n) {
        premultiply_pixel(in + 4 * std::clamp(first + n, 0, width - 1), out + 4 * n);
    }
}

// Keys' cubic convolution (a = -0.5, Catmull-Rom): the weights of the four samples around a
// position `t` (0..1) past the second of them.
void cubic_weights(double t, double w[4]) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
    w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
}

// Weights in fixed point, 1 = 2^14: the largest sum of a cubic's products stays within 32 bits.
constexpr int WEIGHT_BITS = 14;
constexpr int WEIGHT_ONE = 1 << WEIGHT_BITS;

// One position's four weights as the lanes of two multiply-adds: (w0, w1) against the
// interleaved first two samples of the four channels, (w2, w3) against the last two.
struct CubicWeights {
    cv::v_int16x8 first_two;
    cv::v_int16x8 last_two;
};

// The weights for positions in steps of 1/256 pixel: a finer step than any photo shows, and a
// look-up instead of a cubic for every pixel. Each set sums to exactly 1, so a flat area stays
// exactly its colour (and the stored offset cancels out).
constexpr int WEIGHT_STEPS = 256;

struct CubicTable {
    CubicWeights weights[WEIGHT_STEPS + 1];
    CubicTable() {
        for (int i = 0; i <= WEIGHT_STEPS; ++i) {
            double w[4];
            cubic_weights(double(i) / WEIGHT_STEPS, w);
            int fixed[4];
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                fixed[k] = int(std::lround(w[k] * WEIGHT_ONE));
                sum += fixed[k];
            }
            // The rounding's remainder goes to the largest weight.
            fixed[i * 2 < WEIGHT_STEPS ? 1 : 2] += WEIGHT_ONE - sum;
            const auto pair = [](int u, int v) {
                return cv::v_int16x8(int16_t(u), int16_t(v), int16_t(u), int16_t(v), int16_t(u),
                                     int16_t(v), int16_t(u), int16_t(v));
            };
            weights[i] = {pair(fixed[0], fixed[1]), pair(fixed[2], fixed[3])};
        }
    }
};

const CubicWeights& weights_at(double fraction) {
    static const CubicTable table;
    return table.weights[int(fraction * WEIGHT_STEPS + 0.5)];
}

// The weighted sum of one pixel's four samples for each of two pixels at once: a0..a3 hold
// the samples of the first in their low halves and of the second in their high halves.
struct PixelPair {
    cv::v_int32x4 low;
    cv::v_int32x4 high;
};

PixelPair weigh_pair(const cv::v_int16x8& a0, const cv::v_int16x8& a1, const cv::v_int16x8& a2,
                     const cv::v_int16x8& a3, const CubicWeights& low, const CubicWeights& high) {
    cv::v_int16x8 first_low, first_high, last_low, last_high;
    cv::v_zip(a0, a1, first_low, first_high);
    cv::v_zip(a2, a3, last_low, last_high);
    return {cv::v_dotprod(last_low, low.last_two, cv::v_dotprod(first_low, low.first_two)),
            cv::v_dotprod(last_high, high.last_two, cv::v_dotprod(first_high, high.first_two))};
}

// Sums back to the 16-bit form (saturated: the stored range is the whole of 16 bits).
void store16(const PixelPair& sums, int16_t* out) {
    cv::v_store(out, cv::v_rshr_pack<WEIGHT_BITS>(sums.low, sums.high));
}

void store16_low(const PixelPair& sums, int16_t* out) {
    cv::v_store_low(out, cv::v_rshr_pack<WEIGHT_BITS>(sums.low, sums.low));
}

// A sum as the premultiplied value it stands for (0..65025 in range).
cv::v_float32x4 premultiplied(const cv::v_int32x4& sum) {
    return cv::v_fma(cv::v_cvt_f32(sum), cv::v_setall_f32(1.0f / WEIGHT_ONE),
                     cv::v_setall_f32(float(OFFSET)));
}

// A sum as straight alpha on the bytes' scale (four floats); fully transparent where alpha
// rounds to 0. A colour beyond its alpha (the cubic's overshoot) is clamped later to 255.
cv::v_float32x4 straight(const cv::v_int32x4& sum) {
    const cv::v_float32x4 value = premultiplied(sum);
    const cv::v_float32x4 alpha = cv::v_broadcast_element<3>(value);
    const cv::v_float32x4 alpha_lane = cv::v_reinterpret_as_f32(cv::v_int32x4(0, 0, 0, -1));
    const cv::v_float32x4 scale =
        cv::v_select(alpha_lane, cv::v_setall_f32(1.0f / 255.0f), cv::v_setall_f32(255.0f) / alpha);
    return cv::v_select(alpha >= cv::v_setall_f32(127.5f), value * scale, cv::v_setzero_f32());
}

// The sum whose alpha is exactly opaque (all four samples opaque: the weights sum to 1).
constexpr int OPAQUE_SUM = (255 * 255 - OFFSET) * WEIGHT_ONE;

void store_straight(const PixelPair& sums, uint8_t* out) {
    cv::v_int32x4 unused, alphas;  // alphas: (-, -, the first pixel's, the second's)
    cv::v_zip(sums.low, sums.high, unused, alphas);
    cv::v_float32x4 low, high;
    if ((cv::v_signmask(alphas == cv::v_setall_s32(OPAQUE_SUM)) & 0xC) == 0xC) {
        // Opaque, the most common case: dividing by the alpha is dividing by 255.
        const cv::v_float32x4 scale = cv::v_setall_f32(1.0f / 255.0f);
        low = premultiplied(sums.low) * scale;
        high = premultiplied(sums.high) * scale;
    } else {
        low = straight(sums.low);
        high = straight(sums.high);
    }
    const cv::v_int16x8 words = cv::v_pack(cv::v_round(low), cv::v_round(high));
    cv::v_store_low(out, cv::v_pack_u(words, words));  // saturated to 0..255
}

void store_straight_low(const PixelPair& sums, uint8_t* out) {
    const cv::v_int32x4 value = cv::v_round(straight(sums.low));
    const cv::v_int16x8 words = cv::v_pack(value, value);
    const cv::v_uint8x16 bytes = cv::v_pack_u(words, words);
    const unsigned pixel = cv::v_reinterpret_as_u32(bytes).get0();
    std::memcpy(out, &pixel, 4);
}

// `count` pixels of a row resampled along itself with one set of weights: pixel n weighs
// in[n .. n + 3]. Two pixels at a time; `store(n, sums)` and `store_one(n, sums)` write them.
template <typename StorePair, typename StoreOne>
void shear_span(const int16_t* in, int count, const CubicWeights& w, const StorePair& store,
                const StoreOne& store_one) {
    int n = 0;
    for (; n + 2 <= count; n += 2) {
        const int16_t* p = in + 4 * n;
        store(n, weigh_pair(cv::v_load(p), cv::v_load(p + 4), cv::v_load(p + 8), cv::v_load(p + 12),
                            w, w));
    }
    if (n < count) {
        const int16_t* p = in + 4 * n;
        store_one(n, weigh_pair(cv::v_load_low(p), cv::v_load_low(p + 4), cv::v_load_low(p + 8),
                                cv::v_load_low(p + 12), w, w));
    }
}

// `count` pixels of a row of the vertical shear: pixel n weighs in[n] and the same pixel of
// the three rows below, `stride` apart, with its column's weights.
void vertical_shear_span(const int16_t* in, std::ptrdiff_t stride,
                         const CubicWeights* const* weights, int count, int16_t* out) {
    const std::ptrdiff_t s = stride;
    int n = 0;
    for (; n + 2 <= count; n += 2) {
        const int16_t* p = in + 4 * n;
        store16(weigh_pair(cv::v_load(p), cv::v_load(p + s), cv::v_load(p + 2 * s),
                           cv::v_load(p + 3 * s), *weights[n], *weights[n + 1]),
                out + 4 * n);
    }
    if (n < count) {
        const int16_t* p = in + 4 * n;
        const CubicWeights& w = *weights[n];
        store16_low(weigh_pair(cv::v_load_low(p), cv::v_load_low(p + s), cv::v_load_low(p + 2 * s),
                               cv::v_load_low(p + 3 * s), w, w),
                    out + 4 * n);
    }
}

// The indices [first, end) where a monotonic `values` lies within [low, high].
std::pair<int, int> indices_within(const std::vector<int>& values, int low, int high) {
    const bool rising = values.front() <= values.back();
    const auto begin = values.begin();
    const auto first = std::partition_point(begin, values.end(),
                                            [&](int v) { return rising ? v < low : v > high; });
    const auto end = std::partition_point(first, values.end(),
                                          [&](int v) { return rising ? v <= high : v >= low; });
    return {int(first - begin), int(end - begin)};
}

// The turn as three shears (x, then y, then x again), each a one-dimensional cubic pass with one
// set of weights per row or column: the source is read at M · p with M = R(-angle) =
// X(a) · Y(b) · X(a), a = tan(angle / 2), b = -sin(angle). Each pass makes only the pixels the
// next one reads.
QImage turned_by_shears(const QImage& source, QSize size, double degrees) {
    const double radians = degrees * PI / 180;
    const double a = std::tan(radians / 2);
    const double b = -std::sin(radians);
    const double source_cx = (source.width() - 1) / 2.0;
    const double source_cy = (source.height() - 1) / 2.0;
    const int width = size.width();
    const int height = size.height();
    const double cu = (width - 1) / 2.0;
    const double cv_ = (height - 1) / 2.0;
    // The middle image's columns reach beyond the output's by what the last shear moves them.
    const int margin = int(std::ceil(std::abs(a) * (cv_ + 1))) + 3;
    const int middle_cols = width + 2 * margin;
    const auto column_x = [&](int i) { return i - cu - margin; };  // centred x of a column
    // The last shear: output row y weighs middle columns from first_column(y) on.
    const auto first_column = [&](int y) { return int(std::floor(a * (y - cv_) + margin)) - 1; };

    // The vertical shear: middle column i, row j weighs the first shear's rows top[i] + j ...
    // top[i] + j + 3, counted from its row first_row (a row of the picture, or beyond its edge,
    // where the picture's edge row is repeated).
    std::vector<int> top(static_cast<std::size_t>(middle_cols));
    std::vector<const CubicWeights*> column_weights(static_cast<std::size_t>(middle_cols));
    for (int i = 0; i < middle_cols; ++i) {
        const double row = -cv_ + b * column_x(i) + source_cy;
        const int whole = int(std::floor(row));
        top[std::size_t(i)] = whole - 1;
        column_weights[std::size_t(i)] = &weights_at(row - whole);
    }
    const int first_row = *std::min_element(top.begin(), top.end());
    for (int& t : top) {
        t -= first_row;
    }

    // Each thread turns its rows in bands: the first shear makes, for every column, the rows
    // the band's vertical shear reads, stored one below the other (a column's rows from
    // top[i] + first band row on), so the vertical shear reads whole rows in order and the
    // band's pixels stay in the cache; only 3 rows a column are made twice, at band borders.
    const int band_rows = std::min(BAND_ROWS, height);
    const std::ptrdiff_t band_stride = 4 * std::ptrdiff_t(middle_cols);
    std::vector<std::ptrdiff_t> band_column(static_cast<std::size_t>(middle_cols));
    for (int i = 0; i < middle_cols; ++i) {
        band_column[std::size_t(i)] = 4 * std::ptrdiff_t(i) - top[std::size_t(i)] * band_stride;
    }
    const int last_top = *std::max_element(top.begin(), top.end());  // the first is 0

    QImage result = allocate_working_image(width, height);
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    parallel_rows(height, [&](int begin, int end) {
        const std::unique_ptr<int16_t[]> band(
            new int16_t[std::size_t(band_rows + 3) * std::size_t(band_stride)]);
        std::vector<int16_t> row;
        std::vector<int16_t> middle(std::size_t(width + 3) * 4);
        for (int j0 = begin; j0 < end; j0 += band_rows) {
            const int j1 = std::min(j0 + band_rows, end);
            // The first shear, each row of it from one source row premultiplied in a row that
            // stays in the cache, and only for the columns whose band reads it.
            for (int r = j0; r <= last_top + j1 + 2; ++r) {
                const auto [c0, c1] = indices_within(top, r - j1 - 2, r - j0);
                if (c0 >= c1) {
                    continue;
                }
                const int y = first_row + r;
                const double shift = a * (y - source_cy) + source_cx + column_x(0);
                const int whole = int(std::floor(shift));
                row.resize(std::size_t(c1 - c0 + 3) * 4);
                premultiply_span(source.constScanLine(std::clamp(y, 0, source.height() - 1)),
                                 source.width(), whole - 1 + c0, c1 - c0 + 3, row.data());
                // Column i of this row goes to the band's row r - j0 - top[i].
                const std::ptrdiff_t row_start = (r - j0) * band_stride;
                const std::ptrdiff_t* const column = band_column.data() + c0;
                const auto at = [&](int n) { return band.get() + (row_start + column[n]); };
                shear_span(
                    row.data(), c1 - c0, weights_at(shift - whole),
                    [&](int n, const PixelPair& sums) {
                        const cv::v_int16x8 pixels =
                            cv::v_rshr_pack<WEIGHT_BITS>(sums.low, sums.high);
                        int16_t* const p = at(n);
                        int16_t* const q = at(n + 1);
                        if (q == p + 4) {
                            cv::v_store(p, pixels);
                        } else {  // the two columns' rows start apart
                            cv::v_store_low(p, pixels);
                            cv::v_store_high(q, pixels);
                        }
                    },
                    [&](int n, const PixelPair& sums) { store16_low(sums, at(n)); });
            }
            // The vertical shear, only over the columns the last shear reads, and the last
            // shear on each row as soon as it is made.
            for (int j = j0; j < j1; ++j) {
                const int c0 = first_column(j);  // within the middle image by its margin
                vertical_shear_span(band.get() + (j - j0) * band_stride + 4 * c0, band_stride,
                                    column_weights.data() + c0, width + 3, middle.data());
                const double shift = a * (j - cv_) + margin;
                uint8_t* out = bits + j * stride;
                shear_span(
                    middle.data(), width, weights_at(shift - std::floor(shift)),
                    [&](int n, const PixelPair& sums) { store_straight(sums, out + 4 * n); },
                    [&](int n, const PixelPair& sums) { store_straight_low(sums, out + 4 * n); });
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
