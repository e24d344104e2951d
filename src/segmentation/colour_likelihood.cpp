/*
 * Learns which colours lean to the background and which to the subject, as a lookup table of log
 * likelihood ratios over quantised RGB. The constructor counts sure-background pixels in a box
 * grown around the subject and sure-subject pixels inside the subject's box, smooths both
 * histograms and stores their log ratio per cell. Each refit counts the subject again without the
 * colours the previous table scored above `outlier`. `ratios` then reads the table for every pixel
 * of a region, in parallel stripes of rows.
 */
#include "segmentation/colour_likelihood.h"

#include <algorithm>
#include <cmath>

#include "imaging/parallel_rows.h"

namespace vexlora {
namespace {

constexpr double FLOOR = 1e-7;

// A histogram smoothed along each axis by a Gaussian of one bin, then normalised to sum 1.
std::vector<double> smoothed(std::vector<double> histogram, int bins) {
    // Unnormalised Gaussian weights exp(−k²/2) for k = −2..2; the final normalisation makes their
    // sum irrelevant.
    const double kernel[] = {std::exp(-2.0), std::exp(-0.5), 1.0, std::exp(-0.5), std::exp(-2.0)};
    std::vector<double> out(histogram.size());
    const int stride[] = {bins * bins, bins, 1};
    for (int axis = 0; axis < 3; ++axis) {
        std::fill(out.begin(), out.end(), 0.0);
        for (int i = 0; i < bins * bins * bins; ++i) {
            // The cell's bin along this axis; taps that would fall outside 0..bins−1 are dropped,
            // so edge bins gather less weight.
            const int coordinate = i / stride[axis] % bins;
            for (int k = -2; k <= 2; ++k) {
                const int c = coordinate + k;
                if (c >= 0 && c < bins) {
                    out[size_t(i)] += kernel[k + 2] * histogram[size_t(i + k * stride[axis])];
                }
            }
        }
        // The smoothed histogram becomes the next axis's input; `out` is cleared at the top of the
        // next axis.
        histogram.swap(out);
    }
    double sum = 0;
    for (double v : histogram) {
        sum += v;
    }
    // An all-zero histogram stays zero, so every one of its cells later scores ln(FLOOR).
    if (sum > 0) {
        for (double& v : histogram) {
            v /= sum;
        }
    }
    return histogram;
}

}  // namespace

cv::Rect grown_within(const cv::Rect& rect, int dx, int dy, const cv::Rect& frame) {
    return cv::Rect(rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy) & frame;
}

ColourLikelihood::ColourLikelihood(const cv::Mat& photo, const cv::Mat& alpha,
                                   const cv::Rect& subject, const ColourLikelihoodRule& rule)
    : bins_(rule.bins), shift_(0) {
    // Smallest shift with 256 >> shift ≤ bins, so the bin count becomes a power of two: 32 gives
    // shift 3, and 40 also gives shift 3, that is 32 bins.
    while ((256 >> shift_) > bins_) {
        ++shift_;
    }
    bins_ = 256 >> shift_;
    const size_t cells = size_t(bins_) * bins_ * bins_;
    const cv::Rect frame(0, 0, photo.cols, photo.rows);
    const int rx = int(std::lround(subject.width * rule.background_reach));
    const int ry = int(std::lround(subject.height * rule.background_reach));
    const cv::Rect around = grown_within(subject, rx, ry, frame);
    const auto cell = [&](const uchar* p) {
        // Channel 0 is the most significant part of the index, the same order `ratio` uses.
        return size_t(((p[0] >> shift_) * bins_ + (p[1] >> shift_)) * bins_ + (p[2] >> shift_));
    };
    std::vector<double> background(cells, 0.0);
    for (int y = around.y; y < around.br().y; ++y) {
        const uchar* p = photo.ptr<uchar>(y);
        const uchar* a = alpha.ptr<uchar>(y);
        for (int x = around.x; x < around.br().x; ++x) {
            if (a[x] <= rule.sure_background) {
                background[cell(p + 4 * x)] += 1;
            }
        }
    }
    const std::vector<double> p_background = smoothed(std::move(background), bins_);
    table_.assign(cells, 0.0F);
    // `refits` + 1 passes; pass 0 ignores the zeroed table and counts every sure-subject pixel.
    for (int fit = 0; fit <= rule.refits; ++fit) {
        std::vector<double> subject_histogram(cells, 0.0);
        const cv::Rect inside = subject & frame;
        for (int y = inside.y; y < inside.br().y; ++y) {
            const uchar* p = photo.ptr<uchar>(y);
            const uchar* a = alpha.ptr<uchar>(y);
            for (int x = inside.x; x < inside.br().x; ++x) {
                const size_t c = cell(p + 4 * x);
                if (a[x] >= rule.sure_subject && (fit == 0 || table_[c] <= rule.outlier)) {
                    subject_histogram[c] += 1;
                }
            }
        }
        const std::vector<double> p_subject = smoothed(std::move(subject_histogram), bins_);
        for (size_t c = 0; c < cells; ++c) {
            // FLOOR keeps the logarithm finite for colours neither side ever showed.
            table_[c] = float(std::log(p_background[c] + FLOOR) - std::log(p_subject[c] + FLOOR));
        }
    }
}

cv::Mat ColourLikelihood::ratios(const cv::Mat& photo, const cv::Rect& region) const {
    cv::Mat out(region.size(), CV_32F);
    parallel_rows(region.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* p = photo.ptr<uchar>(region.y + y) + 4 * region.x;
            float* o = out.ptr<float>(y);
            for (int x = 0; x < region.width; ++x) {
                o[x] = ratio(p + 4 * x);
            }
        }
    });
    return out;
}

}  // namespace vexlora
