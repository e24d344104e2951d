#include "imaging/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "imaging/parallel_rows.h"
#include "imaging/vector_clones.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Below this deviation the recursive filter loses accuracy and a sampled kernel is cheap.
constexpr double RECURSIVE_FROM_SIGMA = 3.0;
constexpr int ROW_GROUP = 8;      // rows filtered together, 32 lanes
constexpr int COLUMN_BLOCK = 16;  // pixels per vertical stripe: 64 lanes, one cache line a row
// Double precision: with poles this close to 1, single precision drifts by up to 3 levels.
using Real = double;

// Deriche's fourth-order recursive approximation of the Gaussian (1993 coefficients): a causal
// and an anti-causal pass, each a fixed number of operations per sample whatever the deviation.
struct Deriche {
    Real n[4];             // causal numerator, x[k] .. x[k-3]
    Real m[4];             // anti-causal numerator, x[k+1] .. x[k+4]
    Real d[4];             // shared denominator, y[k-1] .. y[k-4]
    Real causal_gain;      // causal response to a constant 1 (edge pixels repeated)
    Real anticausal_gain;  // anti-causal response to a constant 1
    Real scale;            // makes the whole response sum to 1

    explicit Deriche(double sigma) {
        const double a1 = 1.68, b1 = 3.735, w1 = 0.6318 / sigma, l1 = 1.783 / sigma;
        const double a2 = -0.6803, b2 = -0.2598, w2 = 1.997 / sigma, l2 = 1.723 / sigma;
        const double c1 = std::cos(w1), s1 = std::sin(w1), c2 = std::cos(w2), s2 = std::sin(w2);
        const double e1 = std::exp(-l1), e2 = std::exp(-l2);
        const double nn[4] = {
            a1 + a2, e2 * (b2 * s2 - (a2 + 2 * a1) * c2) + e1 * (b1 * s1 - (2 * a2 + a1) * c1),
            2 * e1 * e2 * ((a1 + a2) * c2 * c1 - b1 * c2 * s1 - b2 * c1 * s2) + a2 * e1 * e1 +
                a1 * e2 * e2,
            e2 * e1 * e1 * (b2 * s2 - a2 * c2) + e1 * e2 * e2 * (b1 * s1 - a1 * c1)};
        const double dd[4] = {-2 * e2 * c2 - 2 * e1 * c1, 4 * c2 * c1 * e1 * e2 + e2 * e2 + e1 * e1,
                              -2 * c1 * e1 * e2 * e2 - 2 * c2 * e2 * e1 * e1, e1 * e1 * e2 * e2};
        double mm[4];
        for (int i = 0; i < 3; ++i) {
            mm[i] = nn[i + 1] - dd[i] * nn[0];
        }
        mm[3] = -dd[3] * nn[0];
        for (int i = 0; i < 4; ++i) {
            n[i] = static_cast<Real>(nn[i]);
            m[i] = static_cast<Real>(mm[i]);
            d[i] = static_cast<Real>(dd[i]);
        }
        // The steady states of the recursions as they will run, with the rounded coefficients:
        // a uniform picture then stays exactly uniform.
        const double rounded_denominator = 1.0 + d[0] + d[1] + d[2] + d[3];
        const double causal_rounded = (double(n[0]) + n[1] + n[2] + n[3]) / rounded_denominator;
        const double anticausal_rounded = (double(m[0]) + m[1] + m[2] + m[3]) / rounded_denominator;
        causal_gain = static_cast<Real>(causal_rounded);
        anticausal_gain = static_cast<Real>(anticausal_rounded);
        scale = static_cast<Real>(1.0 / (causal_rounded + anticausal_rounded));
    }
};

// One step of a recursion over `lanes` independent lanes: out = Σ a·x − Σ d·y.
VEXLORA_VECTOR_CLONES
void recursion_step(const Real* a, const Real* d, const uint8_t* const* x, const Real* const* y,
                    Real* __restrict out, int lanes) {
    const uint8_t* x0 = x[0];
    const uint8_t* x1 = x[1];
    const uint8_t* x2 = x[2];
    const uint8_t* x3 = x[3];
    const Real* y0 = y[0];
    const Real* y1 = y[1];
    const Real* y2 = y[2];
    const Real* y3 = y[3];
    for (int l = 0; l < lanes; ++l) {
        out[l] = a[0] * x0[l] + a[1] * x1[l] + a[2] * x2[l] + a[3] * x3[l] - d[0] * y0[l] -
                 d[1] * y1[l] - d[2] * y2[l] - d[3] * y3[l];
    }
}

VEXLORA_VECTOR_CLONES
void combine_step(Real* __restrict total, const Real* anticausal, Real scale, int lanes) {
    for (int l = 0; l < lanes; ++l) {
        total[l] = (total[l] + anticausal[l]) * scale;
    }
}

VEXLORA_VECTOR_CLONES
void store_step(const Real* value, uint8_t* __restrict out, int lanes) {
    for (int l = 0; l < lanes; ++l) {
        out[l] = static_cast<uint8_t>(std::min(Real(255), std::max(Real(0), value[l] + Real(0.5))));
    }
}

// Filters `count` positions `step` bytes apart, each holding `lanes` contiguous 8-bit samples,
// in place; edge samples are repeated beyond both ends. `buffer` holds (count + 4) × lanes
// values and `ring` 5 × lanes. Results round to the nearest level.
void blur_sequence(const Deriche& f, uint8_t* data, qsizetype step, int count, int lanes,
                   Real* buffer, Real* ring) {
    const auto x_at = [&](int k) { return data + std::clamp(k, 0, count - 1) * step; };
    // Causal: rows 0..3 of the buffer hold the steady state before the first sample.
    const auto causal = [&](int k) { return buffer + static_cast<size_t>(k + 4) * lanes; };
    for (int k = -4; k < 0; ++k) {
        for (int l = 0; l < lanes; ++l) {
            causal(k)[l] = data[l] * f.causal_gain;
        }
    }
    for (int k = 0; k < count; ++k) {
        const uint8_t* x[4] = {x_at(k), x_at(k - 1), x_at(k - 2), x_at(k - 3)};
        const Real* y[4] = {causal(k - 1), causal(k - 2), causal(k - 3), causal(k - 4)};
        recursion_step(f.n, f.d, x, y, causal(k), lanes);
    }
    // Anti-causal: its last four values live in a ring of five rows (the fifth takes the new
    // value without overwriting an input); the sum replaces the causal value,
    // and each sample is written back once no later step reads it (four steps on).
    const uint8_t* last = x_at(count - 1);
    for (int slot = 0; slot < 5; ++slot) {
        for (int l = 0; l < lanes; ++l) {
            ring[slot * lanes + l] = last[l] * f.anticausal_gain;
        }
    }
    const auto ring_at = [&](int k) { return ring + static_cast<size_t>(k % 5) * lanes; };
    for (int k = count - 1; k >= 0; --k) {
        const uint8_t* x[4] = {x_at(k + 1), x_at(k + 2), x_at(k + 3), x_at(k + 4)};
        const Real* y[4] = {ring_at(k + 1), ring_at(k + 2), ring_at(k + 3), ring_at(k + 4)};
        Real* current = ring_at(k);
        recursion_step(f.m, f.d, x, y, current, lanes);
        combine_step(causal(k), current, f.scale, lanes);
        if (k + 4 <= count - 1) {
            store_step(causal(k + 4), data + (k + 4) * step, lanes);
        }
    }
    for (int k = 0; k < std::min(4, count); ++k) {
        store_step(causal(k), data + k * step, lanes);
    }
}

// Rows are filtered ROW_GROUP at a time, interleaved into one staging sequence, so that the
// recursion runs on 4 × ROW_GROUP independent lanes (a single row's recursion is latency-bound).
void blur_rows(const Deriche& f, const QImage& source, QImage& result) {
    uint8_t* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int width = result.width();
    const int groups = (result.height() + ROW_GROUP - 1) / ROW_GROUP;
    parallel_rows(groups, [&](int first, int end) {
        constexpr int LANES = 4 * ROW_GROUP;
        std::vector<uint8_t> stage(static_cast<size_t>(width) * LANES);
        std::vector<Real> buffer(static_cast<size_t>(width + 4) * LANES);
        std::vector<Real> ring(5 * LANES);
        for (int group = first; group < end; ++group) {
            const int y0 = group * ROW_GROUP;
            const int rows = std::min(ROW_GROUP, result.height() - y0);
            for (int r = 0; r < rows; ++r) {
                const uint8_t* in = source.constScanLine(y0 + r);
                for (int x = 0; x < width; ++x) {
                    std::memcpy(&stage[static_cast<size_t>(x) * LANES + 4 * r], in + 4 * x, 4);
                }
            }
            blur_sequence(f, stage.data(), LANES, width, 4 * rows, buffer.data(), ring.data());
            for (int r = 0; r < rows; ++r) {
                uint8_t* out = bits + (y0 + r) * stride;
                for (int x = 0; x < width; ++x) {
                    std::memcpy(out + 4 * x, &stage[static_cast<size_t>(x) * LANES + 4 * r], 4);
                }
            }
        }
    });
}

void blur_columns(const Deriche& f, QImage& image) {
    uint8_t* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    const int height = image.height();
    const int blocks = (width + COLUMN_BLOCK - 1) / COLUMN_BLOCK;
    parallel_rows(blocks, [&](int first, int end) {
        std::vector<Real> buffer(static_cast<size_t>(height + 4) * COLUMN_BLOCK * 4);
        std::vector<Real> ring(5 * COLUMN_BLOCK * 4);
        for (int block = first; block < end; ++block) {
            const int x0 = block * COLUMN_BLOCK;
            const int lanes = 4 * std::min(COLUMN_BLOCK, width - x0);
            blur_sequence(f, bits + 4 * x0, stride, height, lanes, buffer.data(), ring.data());
        }
    });
}

}  // namespace

QImage gaussian_blur(const QImage& image, double sigma) {
    const QImage source = to_working_image(image);
    if (!std::isfinite(sigma)) {
        throw std::invalid_argument("The blur's standard deviation must be a finite number.");
    }
    if (sigma <= 0) {
        return source;
    }
    QImage result = allocate_working_image(source.width(), source.height());
    if (sigma < RECURSIVE_FROM_SIGMA) {
        cv::Mat destination = mat_view(result);
        cv::GaussianBlur(const_mat_view(source), destination, cv::Size(), sigma, sigma,
                         cv::BORDER_REPLICATE);
        return result;
    }
    // Rows first, written as 8-bit into the result, then the columns in place: no second
    // full-size buffer (its fresh pages would cost more than the filtering).
    const Deriche filter(sigma);
    blur_rows(filter, source, result);
    blur_columns(filter, result);
    return result;
}

}  // namespace vexlora
