#include "imaging/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "imaging/parallel_rows.h"
#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Below this deviation the recursive filter loses accuracy and a sampled kernel is cheap.
constexpr double RECURSIVE_FROM_SIGMA = 3.0;
constexpr int COLUMN_BLOCK = 16;  // pixels per vertical stripe: 64 lanes, one cache line a row
// Double precision: with poles this close to 1, single precision drifts by several levels.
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
        const double denominator = 1 + dd[0] + dd[1] + dd[2] + dd[3];
        const double causal = (nn[0] + nn[1] + nn[2] + nn[3]) / denominator;
        const double anticausal = (mm[0] + mm[1] + mm[2] + mm[3]) / denominator;
        for (int i = 0; i < 4; ++i) {
            n[i] = static_cast<Real>(nn[i]);
            m[i] = static_cast<Real>(mm[i]);
            d[i] = static_cast<Real>(dd[i]);
        }
        causal_gain = static_cast<Real>(causal);
        anticausal_gain = static_cast<Real>(anticausal);
        scale = static_cast<Real>(1.0 / (causal + anticausal));
    }
};

// Filters `count` positions `step` bytes apart, each holding `lanes` contiguous 8-bit samples,
// in place. `buffer` holds count × lanes Reals. Results round to the nearest level.
template <int LANES>
void filter_sequence(const Deriche& f, uint8_t* data, qsizetype step, int count, int lanes,
                     Real* buffer) {
    Real x1[LANES], x2[LANES], x3[LANES], x4[LANES], y1[LANES], y2[LANES], y3[LANES], y4[LANES];
    for (int l = 0; l < lanes; ++l) {
        const Real edge = data[l];
        x1[l] = x2[l] = x3[l] = edge;
        y1[l] = y2[l] = y3[l] = y4[l] = edge * f.causal_gain;
    }
    for (int k = 0; k < count; ++k) {
        const uint8_t* in = data + k * step;
        Real* out = buffer + static_cast<size_t>(k) * lanes;
        for (int l = 0; l < lanes; ++l) {
            const Real x = in[l];
            const Real y = f.n[0] * x + f.n[1] * x1[l] + f.n[2] * x2[l] + f.n[3] * x3[l] -
                           f.d[0] * y1[l] - f.d[1] * y2[l] - f.d[2] * y3[l] - f.d[3] * y4[l];
            out[l] = y;
            x3[l] = x2[l], x2[l] = x1[l], x1[l] = x;
            y4[l] = y3[l], y3[l] = y2[l], y2[l] = y1[l], y1[l] = y;
        }
    }
    const uint8_t* last = data + (count - 1) * step;
    for (int l = 0; l < lanes; ++l) {
        const Real edge = last[l];
        x1[l] = x2[l] = x3[l] = x4[l] = edge;
        y1[l] = y2[l] = y3[l] = y4[l] = edge * f.anticausal_gain;
    }
    for (int k = count - 1; k >= 0; --k) {
        uint8_t* io = data + k * step;
        const Real* causal = buffer + static_cast<size_t>(k) * lanes;
        for (int l = 0; l < lanes; ++l) {
            const Real y = f.m[0] * x1[l] + f.m[1] * x2[l] + f.m[2] * x3[l] + f.m[3] * x4[l] -
                           f.d[0] * y1[l] - f.d[1] * y2[l] - f.d[2] * y3[l] - f.d[3] * y4[l];
            const Real x = io[l];
            const Real value = (causal[l] + y) * f.scale + 0.5;
            io[l] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
            x4[l] = x3[l], x3[l] = x2[l], x2[l] = x1[l], x1[l] = x;
            y4[l] = y3[l], y3[l] = y2[l], y2[l] = y1[l], y1[l] = y;
        }
    }
}

// Each source row is copied into the result, then filtered there.
void blur_rows(const Deriche& f, const QImage& source, QImage& result) {
    uint8_t* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int width = result.width();
    parallel_rows(result.height(), [&](int first, int end) {
        std::vector<Real> buffer(static_cast<size_t>(width) * 4);
        for (int y = first; y < end; ++y) {
            std::memcpy(bits + y * stride, source.constScanLine(y), static_cast<size_t>(width) * 4);
            filter_sequence<4>(f, bits + y * stride, 4, width, 4, buffer.data());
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
        std::vector<Real> buffer(static_cast<size_t>(height) * COLUMN_BLOCK * 4);
        for (int block = first; block < end; ++block) {
            const int x0 = block * COLUMN_BLOCK;
            const int lanes = 4 * std::min(COLUMN_BLOCK, width - x0);
            filter_sequence<4 * COLUMN_BLOCK>(f, bits + 4 * x0, stride, height, lanes,
                                              buffer.data());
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
