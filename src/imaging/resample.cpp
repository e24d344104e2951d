#include "imaging/resample.h"

// Our own kernel: OpenCV's INTER_LANCZOS4 keeps its support fixed when shrinking and aliases,
// and INTER_AREA is not Lanczos. Separable, premultiplied, float, two cores.

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/decode.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

constexpr double LOBES = 3.0;
constexpr double PI = 3.14159265358979323846;

double sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    x *= PI;
    return std::sin(x) / x;
}

double lanczos3(double x) {
    return (x > -LOBES && x < LOBES) ? sinc(x) * sinc(x / LOBES) : 0.0;
}

// For every output coordinate, the first input sample and the normalised weights of its taps.
struct Taps {
    int count = 0;           // taps per output sample (padded with zero weights)
    std::vector<int> first;  // first input index per output sample
    std::vector<float> weights;
};

// When shrinking, the kernel is stretched by the reduction factor, so it also acts as the
// low-pass filter that keeps the result free of aliasing.
Taps compute_taps(int input_size, int output_size) {
    const double scale = double(input_size) / output_size;
    const double stretch = std::max(scale, 1.0);
    const double support = LOBES * stretch;
    Taps taps;
    taps.count = std::min(int(std::ceil(support)) * 2 + 1, input_size);
    taps.first.resize(size_t(output_size));
    taps.weights.assign(size_t(output_size) * size_t(taps.count), 0.0f);
    std::vector<double> raw(size_t(taps.count));
    for (int out = 0; out < output_size; ++out) {
        const double center = (out + 0.5) * scale;
        int low = std::max(int(std::floor(center - support + 0.5)), 0);
        low = std::min(low, input_size - taps.count);  // keep the padded window inside
        double total = 0.0;
        std::fill(raw.begin(), raw.end(), 0.0);
        for (int k = 0; k < taps.count; ++k) {
            const double position = low + k + 0.5;
            raw[size_t(k)] = lanczos3((position - center) / stretch);
            total += raw[size_t(k)];
        }
        taps.first[size_t(out)] = low;
        float* w = &taps.weights[size_t(out) * size_t(taps.count)];
        if (total == 0.0) {  // degenerate: fall back to the nearest sample
            const int nearest = std::clamp(int(center), low, low + taps.count - 1);
            w[nearest - low] = 1.0f;
            continue;
        }
        for (int k = 0; k < taps.count; ++k) {
            w[k] = float(raw[size_t(k)] / total);
        }
    }
    return taps;
}

const cv::v_float32x4& alpha_lane() {
    static const cv::v_float32x4 mask = cv::v_reinterpret_as_f32(cv::v_int32x4(0, 0, 0, -1));
    return mask;
}

// One input row as premultiplied floats in 0..255.
void premultiply_row(const uchar* source, int width, float* out) {
    const cv::v_float32x4 one = cv::v_setall_f32(1.0f);
    const cv::v_float32x4 to_unit = cv::v_setall_f32(1.0f / 255.0f);
    for (int x = 0; x < width; ++x) {
        const cv::v_float32x4 pixel =
            cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand_q(source + 4 * x)));
        const cv::v_float32x4 alpha = cv::v_broadcast_element<3>(pixel) * to_unit;
        cv::v_store(out + 4 * x, pixel * cv::v_select(alpha_lane(), one, alpha));
    }
}

void filter_row_horizontally(const float* source, const Taps& taps, int output_width, float* out) {
    for (int x = 0; x < output_width; ++x) {
        const float* w = &taps.weights[size_t(x) * size_t(taps.count)];
        const float* s = source + 4 * size_t(taps.first[size_t(x)]);
        // Four partial sums hide the latency of the multiply-add chain.
        cv::v_float32x4 sum[4] = {cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32(),
                                  cv::v_setzero_f32()};
        int k = 0;
        for (; k + 4 <= taps.count; k += 4) {
            for (int i = 0; i < 4; ++i) {
                sum[i] =
                    cv::v_muladd(cv::v_load(s + 4 * (k + i)), cv::v_setall_f32(w[k + i]), sum[i]);
            }
        }
        for (; k < taps.count; ++k) {
            sum[0] = cv::v_muladd(cv::v_load(s + 4 * k), cv::v_setall_f32(w[k]), sum[0]);
        }
        cv::v_store(out + 4 * x, (sum[0] + sum[1]) + (sum[2] + sum[3]));
    }
}

// Back to straight alpha, rounded; where the alpha rounds to 0 the pixel is transparent black.
cv::v_int32x4 unpremultiply(const cv::v_float32x4& pixel) {
    const cv::v_float32x4 half = cv::v_setall_f32(0.5f);
    const cv::v_float32x4 alpha = cv::v_broadcast_element<3>(pixel);
    const cv::v_float32x4 inverse = cv::v_setall_f32(255.0f) / cv::v_max(alpha, half);
    cv::v_float32x4 straight = cv::v_select(alpha_lane(), alpha, pixel * inverse);
    straight = cv::v_select(alpha < half, cv::v_setzero_f32(), straight);
    return cv::v_round(straight);
}

// The output rows [begin, end): each input row is filtered horizontally once into a ring that
// holds the rows the current output row needs, so no full-size intermediate picture is made.
class StripeResampler {
  public:
    StripeResampler(const QImage& source, uchar* result_bits, qsizetype result_stride,
                    int result_width, const Taps& across, const Taps& down)
        : source_(source),
          result_bits_(result_bits),
          result_stride_(result_stride),
          out_width_(result_width),
          across_(across),
          down_(down) {}

    void run(int begin, int end) {
        const int out_width = out_width_;
        std::vector<float> input_row(size_t(source_.width()) * 4);
        ring_.assign(size_t(down_.count) * size_t(out_width) * 4, 0.0f);
        int next_row = -1;
        for (int y = begin; y < end; ++y) {
            const int first = down_.first[size_t(y)];
            for (int row = std::max(next_row, first); row < first + down_.count; ++row) {
                premultiply_row(source_.constScanLine(row), source_.width(), input_row.data());
                filter_row_horizontally(input_row.data(), across_, out_width, slot(row));
            }
            next_row = first + down_.count;
            combine_rows(y, first, result_bits_ + result_stride_ * y);
        }
    }

  private:
    float* slot(int row) { return &ring_[size_t(row % down_.count) * size_t(out_width_) * 4]; }

    // The vertical pass, four pixels at a time in registers, written out as bytes.
    void combine_rows(int y, int first, uchar* out) {
        const float* w = &down_.weights[size_t(y) * size_t(down_.count)];
        rows_.clear();
        for (int k = 0; k < down_.count; ++k) {
            if (w[k] != 0.0f) {
                rows_.push_back({slot(first + k), w[k]});
            }
        }
        int x = 0;
        for (; x + 4 <= out_width_; x += 4) {
            cv::v_float32x4 sum[4] = {cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32(),
                                      cv::v_setzero_f32()};
            for (const WeightedRow& row : rows_) {
                const cv::v_float32x4 weight = cv::v_setall_f32(row.weight);
                const float* p = row.data + 4 * x;
                for (int i = 0; i < 4; ++i) {
                    sum[i] = cv::v_muladd(cv::v_load(p + 4 * i), weight, sum[i]);
                }
            }
            const cv::v_uint16x8 low = cv::v_pack_u(unpremultiply(sum[0]), unpremultiply(sum[1]));
            const cv::v_uint16x8 high = cv::v_pack_u(unpremultiply(sum[2]), unpremultiply(sum[3]));
            cv::v_store(out + 4 * x, cv::v_pack(low, high));
        }
        for (; x < out_width_; ++x) {
            cv::v_float32x4 sum = cv::v_setzero_f32();
            for (const WeightedRow& row : rows_) {
                sum = cv::v_muladd(cv::v_load(row.data + 4 * x), cv::v_setall_f32(row.weight), sum);
            }
            int channels[4];
            cv::v_store(channels, unpremultiply(sum));
            for (int c = 0; c < 4; ++c) {
                out[4 * x + c] = uchar(std::clamp(channels[c], 0, 255));
            }
        }
    }

    struct WeightedRow {
        const float* data;
        float weight;
    };

    const QImage& source_;
    uchar* result_bits_;
    qsizetype result_stride_;
    int out_width_;
    const Taps& across_;
    const Taps& down_;
    std::vector<float> ring_;
    std::vector<WeightedRow> rows_;
};

}  // namespace

QImage resize_lanczos(const QImage& image, int width, int height) {
    check_allocation_limit(width, height);
    const QImage source = to_working_image(image);
    QImage result = allocate_working_image(width, height);
    const Taps across = compute_taps(source.width(), width);
    const Taps down = compute_taps(source.height(), height);
    // Taken once: QImage::scanLine detaches, which is not safe to call from several threads.
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int stripes = std::max(1, std::min(height / 32, 4 * cv::getNumThreads()));
    cv::parallel_for_(
        cv::Range(0, stripes),
        [&](const cv::Range& range) {
            for (int stripe = range.start; stripe < range.end; ++stripe) {
                const int begin = int(qint64(height) * stripe / stripes);
                const int end = int(qint64(height) * (stripe + 1) / stripes);
                StripeResampler(source, bits, stride, width, across, down).run(begin, end);
            }
        },
        stripes);
    return result;
}

}  // namespace vexlora
