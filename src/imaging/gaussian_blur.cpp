#include "imaging/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <complex>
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
// Beyond this many times the picture's longer side the result changes by less than a hundredth
// of a level (the kernel's share inside the picture is about side / (2.5 σ)): larger deviations
// are filtered as this one, which keeps the recursions' states far from overflow.
constexpr double UNCHANGED_BEYOND_SIDES = 1e4;
constexpr int ROW_GROUP = 8;      // rows filtered together, 32 lanes
constexpr int COLUMN_BLOCK = 16;  // pixels per vertical stripe: 64 lanes, one cache line a row
// Double precision: with poles this close to 1, single precision drifts by up to 3 levels.
using Real = double;

// Deriche's fourth-order recursive approximation of the Gaussian (1993 coefficients), in its
// parallel form: the kernel is h(k) = Re Σ α_s z_s^|k| over two complex poles z_s, so each
// direction is two complex one-pole recursions, a fixed number of operations per sample whatever
// the deviation. The direct fourth-order form's steady state divides by a sum that shrinks as
// σ⁻⁴ and loses every digit of double precision near σ = 10⁴ (a uniform picture darkened, then
// turned into coloured noise); a one-pole recursion's error grows only as σ.
struct Deriche {
    Real zr[2], zi[2];       // the poles e^(−l + iw)
    Real br[2], bi[2];       // α_s divided by the kernel's sum: the output weights
    Real causal_start_r[2];  // 1 / (1 − z): the causal state before a constant 1
    Real causal_start_i[2];
    Real anticausal_start_r[2];  // z / (1 − z): the anti-causal state after it
    Real anticausal_start_i[2];

    explicit Deriche(double sigma) {
        using Complex = std::complex<double>;
        const double a[2] = {1.68, -0.6803}, b[2] = {3.735, -0.2598};
        const double w[2] = {0.6318 / sigma, 1.997 / sigma}, l[2] = {1.783 / sigma, 1.723 / sigma};
        Complex one_over[2];
        double sum = 0;
        for (int s = 0; s < 2; ++s) {
            const double decay = std::exp(-l[s]);
            const Complex z = std::polar(decay, w[s]);
            // 1 − z without cancellation: its parts are of the order 1/σ.
            const double sine = std::sin(w[s] / 2);
            const Complex one_minus_z(-std::expm1(-l[s]) + 2 * decay * sine * sine, -z.imag());
            one_over[s] = 1.0 / one_minus_z;
            const Complex alpha(a[s], -b[s]);
            sum += (alpha * (1.0 + z) * one_over[s]).real();  // the kernel's sum over all k
            zr[s] = z.real();
            zi[s] = z.imag();
        }
        for (int s = 0; s < 2; ++s) {
            const Complex beta = Complex(a[s], -b[s]) / sum;
            br[s] = beta.real();
            bi[s] = beta.imag();
            causal_start_r[s] = one_over[s].real();
            causal_start_i[s] = one_over[s].imag();
            anticausal_start_r[s] = one_over[s].real() - 1;
            anticausal_start_i[s] = one_over[s].imag();
        }
    }
};

// The two complex states of `lanes` independent lanes, each as real and imaginary rows.
struct States {
    Real* r0;
    Real* i0;
    Real* r1;
    Real* i1;
};

// Causal: u = x + z·u per pole, out = Re Σ β·u.
VEXLORA_VECTOR_CLONES
void causal_step(const Deriche& f, const uint8_t* x, Real* __restrict r0, Real* __restrict i0,
                 Real* __restrict r1, Real* __restrict i1, Real* __restrict out, int lanes) {
    const Real zr0 = f.zr[0], zi0 = f.zi[0], zr1 = f.zr[1], zi1 = f.zi[1];
    const Real br0 = f.br[0], bi0 = f.bi[0], br1 = f.br[1], bi1 = f.bi[1];
    for (int l = 0; l < lanes; ++l) {
        const Real value = x[l];
        const Real nr0 = value + zr0 * r0[l] - zi0 * i0[l];
        const Real ni0 = zi0 * r0[l] + zr0 * i0[l];
        const Real nr1 = value + zr1 * r1[l] - zi1 * i1[l];
        const Real ni1 = zi1 * r1[l] + zr1 * i1[l];
        r0[l] = nr0;
        i0[l] = ni0;
        r1[l] = nr1;
        i1[l] = ni1;
        out[l] = br0 * nr0 - bi0 * ni0 + br1 * nr1 - bi1 * ni1;
    }
}

// Anti-causal: v = z·(x[k+1] + v) per pole; the sample becomes causal + Re Σ β·v, rounded to
// the nearest level. `next` holds x[k+1] as it was before being overwritten, and takes x[k].
VEXLORA_VECTOR_CLONES
void anticausal_step(const Deriche& f, uint8_t* __restrict data, Real* __restrict next,
                     Real* __restrict r0, Real* __restrict i0, Real* __restrict r1,
                     Real* __restrict i1, const Real* __restrict causal, int lanes) {
    const Real zr0 = f.zr[0], zi0 = f.zi[0], zr1 = f.zr[1], zi1 = f.zi[1];
    const Real br0 = f.br[0], bi0 = f.bi[0], br1 = f.br[1], bi1 = f.bi[1];
    for (int l = 0; l < lanes; ++l) {
        const Real sr0 = next[l] + r0[l], sr1 = next[l] + r1[l];
        const Real nr0 = zr0 * sr0 - zi0 * i0[l];
        const Real ni0 = zi0 * sr0 + zr0 * i0[l];
        const Real nr1 = zr1 * sr1 - zi1 * i1[l];
        const Real ni1 = zi1 * sr1 + zr1 * i1[l];
        r0[l] = nr0;
        i0[l] = ni0;
        r1[l] = nr1;
        i1[l] = ni1;
        next[l] = data[l];
        const Real total = causal[l] + br0 * nr0 - bi0 * ni0 + br1 * nr1 - bi1 * ni1;
        data[l] = static_cast<uint8_t>(std::min(Real(255), std::max(Real(0), total + Real(0.5))));
    }
}

void start_states(const Real* start_r, const Real* start_i, const uint8_t* edge, const States& s,
                  int lanes) {
    for (int l = 0; l < lanes; ++l) {
        s.r0[l] = edge[l] * start_r[0];
        s.i0[l] = edge[l] * start_i[0];
        s.r1[l] = edge[l] * start_r[1];
        s.i1[l] = edge[l] * start_i[1];
    }
}

// Filters `count` positions `step` bytes apart, each holding `lanes` contiguous 8-bit samples,
// in place; edge samples are repeated beyond both ends (the states start in their steady state
// for the edge value). `buffer` holds count × lanes values and `scratch` 5 × lanes.
void blur_sequence(const Deriche& f, uint8_t* data, qsizetype step, int count, int lanes,
                   Real* buffer, Real* scratch) {
    const States s{scratch, scratch + lanes, scratch + 2 * lanes, scratch + 3 * lanes};
    Real* next = scratch + 4 * lanes;
    start_states(f.causal_start_r, f.causal_start_i, data, s, lanes);
    for (int k = 0; k < count; ++k) {
        causal_step(f, data + k * step, s.r0, s.i0, s.r1, s.i1,
                    buffer + static_cast<size_t>(k) * lanes, lanes);
    }
    uint8_t* last = data + qsizetype(count - 1) * step;
    start_states(f.anticausal_start_r, f.anticausal_start_i, last, s, lanes);
    for (int l = 0; l < lanes; ++l) {
        next[l] = last[l];
    }
    for (int k = count - 1; k >= 0; --k) {
        anticausal_step(f, data + k * step, next, s.r0, s.i0, s.r1, s.i1,
                        buffer + static_cast<size_t>(k) * lanes, lanes);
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
        std::vector<Real> buffer(static_cast<size_t>(width) * LANES);
        std::vector<Real> scratch(5 * LANES);
        for (int group = first; group < end; ++group) {
            const int y0 = group * ROW_GROUP;
            const int rows = std::min(ROW_GROUP, result.height() - y0);
            for (int r = 0; r < rows; ++r) {
                const uint8_t* in = source.constScanLine(y0 + r);
                for (int x = 0; x < width; ++x) {
                    std::memcpy(&stage[static_cast<size_t>(x) * LANES + 4 * r], in + 4 * x, 4);
                }
            }
            blur_sequence(f, stage.data(), LANES, width, 4 * rows, buffer.data(), scratch.data());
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
        std::vector<Real> buffer(static_cast<size_t>(height) * COLUMN_BLOCK * 4);
        std::vector<Real> scratch(5 * COLUMN_BLOCK * 4);
        for (int block = first; block < end; ++block) {
            const int x0 = block * COLUMN_BLOCK;
            const int lanes = 4 * std::min(COLUMN_BLOCK, width - x0);
            blur_sequence(f, bits + 4 * x0, stride, height, lanes, buffer.data(), scratch.data());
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
    const double longer_side = std::max(source.width(), source.height());
    const Deriche filter(std::min(sigma, UNCHANGED_BEYOND_SIDES * longer_side));
    blur_rows(filter, source, result);
    blur_columns(filter, result);
    return result;
}

}  // namespace vexlora
