#include "imaging/resample.h"

// Our own kernel: OpenCV's INTER_LANCZOS4 keeps its support fixed when shrinking and aliases,
// and INTER_AREA is not Lanczos. Separable, premultiplied, float, two cores.

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/parallel_rows.h"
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

// For a run of output coordinates, the first input sample and the normalised weights of their
// taps. Computed per run, so no table ever covers a whole huge side.
struct Taps {
    int count = 0;           // taps per output sample (padded with zero weights)
    std::vector<int> first;  // first input index per output sample of the run
    std::vector<float> weights;
    std::vector<double> raw;  // reused working space
};

// When shrinking, the kernel is stretched by the reduction factor, so it also acts as the
// low-pass filter that keeps the result free of aliasing.
double kernel_stretch(int input_size, int output_size) {
    return std::max(double(input_size) / output_size, 1.0);
}

int tap_count(int input_size, int output_size) {
    const double support = LOBES * kernel_stretch(input_size, output_size);
    return int(std::min(std::ceil(support) * 2 + 1, double(input_size)));
}

// The taps of the output samples [begin, end).
void compute_taps(int input_size, int output_size, int begin, int end, Taps& taps) {
    const double scale = double(input_size) / output_size;
    const double stretch = kernel_stretch(input_size, output_size);
    const double support = LOBES * stretch;
    const size_t run = size_t(end - begin);
    taps.count = tap_count(input_size, output_size);
    taps.first.resize(run);
    taps.weights.assign(run * size_t(taps.count), 0.0f);
    taps.raw.resize(size_t(taps.count));
    for (int out = begin; out < end; ++out) {
        const double center = (out + 0.5) * scale;
        int low = std::max(int(std::floor(center - support + 0.5)), 0);
        low = std::min(low, input_size - taps.count);  // keep the padded window inside
        double total = 0.0;
        for (int k = 0; k < taps.count; ++k) {
            const double position = low + k + 0.5;
            taps.raw[size_t(k)] = lanczos3((position - center) / stretch);
            total += taps.raw[size_t(k)];
        }
        taps.first[size_t(out - begin)] = low;
        float* w = &taps.weights[size_t(out - begin) * size_t(taps.count)];
        if (total == 0.0) {  // degenerate: fall back to the nearest sample
            const int nearest = std::clamp(int(center), low, low + taps.count - 1);
            w[nearest - low] = 1.0f;
            continue;
        }
        for (int k = 0; k < taps.count; ++k) {
            w[k] = float(taps.raw[size_t(k)] / total);
        }
    }
}

constexpr quint64 MB = quint64(1) << 20;
// Fewer rows per stripe than this spend more on the columns' set-up than on the rows.
constexpr int MIN_STRIPE_ROWS = 32;
// Scratch one worker aims for: the ring of filtered rows, the tap tables and one input span.
constexpr quint64 WORKER_SCRATCH_BYTES = 64 * MB;

// The output is done in runs of columns small enough that a worker's scratch stays near
// WORKER_SCRATCH_BYTES: a ring row of an extreme shrink (thousands of taps down) over a very
// wide output would otherwise take gigabytes for a result of a few hundred kilobytes.
struct ColumnPlan {
    int columns = 1;            // output columns per run
    quint64 scratch_bytes = 0;  // what one worker holds for a run
};

ColumnPlan plan_columns(QSize input, int width, int height) {
    const quint64 across = quint64(tap_count(input.width(), width));
    const quint64 down = quint64(tap_count(input.height(), height));
    const quint64 input_per_column = quint64(std::ceil(double(input.width()) / width));
    // ring floats, tap weights and first index, premultiplied input pixels
    const quint64 per_column = down * 16 + across * 4 + 4 + input_per_column * 16;
    // input span overhang, raw weights in both directions, the row's weights
    const quint64 fixed = across * 16 + across * 8 + down * 12;
    const quint64 limit = quint64(ALLOCATION_LIMIT_BYTES);
    if (fixed + per_column > limit) {
        throw std::length_error(QStringLiteral("Resizing a %1 × %2 picture to %3 × %4 needs more "
                                               "working memory than the %5 MB this editor can "
                                               "hold.")
                                    .arg(input.width())
                                    .arg(input.height())
                                    .arg(width)
                                    .arg(height)
                                    .arg(ALLOCATION_LIMIT_MB)
                                    .toStdString());
    }
    const quint64 room = WORKER_SCRATCH_BYTES > fixed ? WORKER_SCRATCH_BYTES - fixed : 0;
    ColumnPlan plan;
    plan.columns = int(std::clamp<quint64>(room / per_column, 1, quint64(width)));
    plan.scratch_bytes = fixed + per_column * quint64(plan.columns);
    return plan;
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

// `source` holds the input pixels from index `offset` on.
void resample_row_horizontally(const float* source, int offset, const Taps& taps, int output_width,
                               float* out) {
    for (int x = 0; x < output_width; ++x) {
        const float* w = &taps.weights[size_t(x) * size_t(taps.count)];
        const float* s = source + 4 * size_t(taps.first[size_t(x)] - offset);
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

// The output rows [begin, end), one run of columns at a time: each input row is filtered
// horizontally once per run into a ring that holds the rows the current output row needs, so
// no full-size intermediate picture is made.
class StripeResampler {
  public:
    StripeResampler(const QImage& source, uchar* result_bits, qsizetype result_stride,
                    QSize result_size, ColumnPlan plan)
        : source_(source),
          result_bits_(result_bits),
          result_stride_(result_stride),
          result_size_(result_size),
          plan_(plan) {}

    // Stops early, between rows and between runs of columns, when a stop is asked for (an
    // extreme shrink spends long on each output row); parallel_rows then throws Cancelled.
    void run(int begin, int end) {
        for (int x0 = 0; x0 < result_size_.width() && !stop_requested(stop_); x0 += plan_.columns) {
            run_columns(begin, end, x0, std::min(x0 + plan_.columns, result_size_.width()));
        }
    }

  private:
    void run_columns(int begin, int end, int x0, int x1) {
        run_width_ = x1 - x0;
        compute_taps(source_.width(), result_size_.width(), x0, x1, across_);
        const int span_begin = across_.first.front();
        const int span_end = across_.first.back() + across_.count;
        input_row_.resize(size_t(span_end - span_begin) * 4);
        const int down_count = tap_count(source_.height(), result_size_.height());
        ring_.assign(size_t(down_count) * size_t(run_width_) * 4, 0.0f);
        int next_row = -1;
        for (int y = begin; y < end && !stop_requested(stop_); ++y) {
            compute_taps(source_.height(), result_size_.height(), y, y + 1, down_);
            const int first = down_.first.front();
            for (int row = std::max(next_row, first); row < first + down_.count; ++row) {
                premultiply_row(source_.constScanLine(row) + 4 * size_t(span_begin),
                                span_end - span_begin, input_row_.data());
                resample_row_horizontally(input_row_.data(), span_begin, across_, run_width_,
                                          slot(row));
            }
            next_row = first + down_.count;
            combine_rows(first, result_bits_ + result_stride_ * y + 4 * size_t(x0));
        }
    }

    float* slot(int row) { return &ring_[size_t(row % down_.count) * size_t(run_width_) * 4]; }

    // The vertical pass, four pixels at a time in registers, written out as bytes.
    void combine_rows(int first, uchar* out) {
        const float* w = down_.weights.data();
        rows_.clear();
        for (int k = 0; k < down_.count; ++k) {
            if (w[k] != 0.0f) {
                rows_.push_back({slot(first + k), w[k]});
            }
        }
        int x = 0;
        for (; x + 4 <= run_width_; x += 4) {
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
        for (; x < run_width_; ++x) {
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
    QSize result_size_;
    ColumnPlan plan_;
    const std::atomic<bool>* stop_ = current_stop_flag();
    int run_width_ = 0;
    Taps across_;
    Taps down_;
    std::vector<float> input_row_;
    std::vector<float> ring_;
    std::vector<WeightedRow> rows_;
};

QImage resample_across_first(const QImage& source, int width, int height, int max_run_columns) {
    ColumnPlan plan = plan_columns(source.size(), width, height);
    if (max_run_columns > 0) {
        plan.columns = std::min(plan.columns, max_run_columns);
    }
    QImage result = allocate_working_image(width, height);
    // Taken once: QImage::scanLine detaches, which is not safe to call from several threads.
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    parallel_rows(
        height,
        [&](int first, int end) {
            StripeResampler(source, bits, stride, QSize(width, height), plan).run(first, end);
        },
        MIN_STRIPE_ROWS);
    return result;
}

// Multiply-adds of the direct order (rows across first) and of going down first into a
// picture of the source's width: shrinking a photo to one long row is hundreds of times less
// work down first, while ordinary sizes stay on the direct order (and its exact results).
bool down_first_is_cheaper(QSize input, int width, int height) {
    if (!fits_allocation_limit(input.width(), height)) {
        return false;
    }
    const double across = tap_count(input.width(), width);
    const double down = tap_count(input.height(), height);
    const double keep_across = tap_count(input.width(), input.width());
    const double keep_down = tap_count(height, height);
    const double direct = double(input.height()) * width * across + double(width) * height * down;
    const double down_first = double(input.height()) * input.width() * keep_across +
                              double(input.width()) * height * down +
                              double(height) * width * across + double(width) * height * keep_down;
    return 4 * down_first < direct;
}

QImage resample(const QImage& image, int width, int height, const ResampleOptions& options) {
    const QImage source = to_working_image(image);
    if (options.allow_down_first && down_first_is_cheaper(source.size(), width, height)) {
        const QImage down =
            resample_across_first(source, source.width(), height, options.max_run_columns);
        return resample_across_first(down, width, height, options.max_run_columns);
    }
    return resample_across_first(source, width, height, options.max_run_columns);
}

}  // namespace

qint64 resize_scratch_bytes(QSize source, int width, int height) {
    check_allocation_limit(width, height);
    return qint64(plan_columns(source, width, height).scratch_bytes);
}

QImage resize_lanczos(const QImage& image, int width, int height) {
    return resize_lanczos(image, width, height, ResampleOptions());
}

QImage resize_lanczos(const QImage& image, int width, int height, const ResampleOptions& options) {
    check_allocation_limit(width, height);
    try {
        return resample(image, width, height, options);
    } catch (const PictureMemoryError&) {
        throw;
    } catch (const std::bad_alloc&) {  // the scratch
        throw PictureMemoryError(width, height);
    }
}

}  // namespace vexlora
