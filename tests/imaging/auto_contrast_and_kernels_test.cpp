/*
 * Tests auto contrast, the 3×3 median, unsharp mask, Gaussian blur and the white-balance lookup on
 * small synthetic pictures from the test fixtures. Most cases check exact values at chosen pixels,
 * worked out from the input. The blur is also compared with OpenCV's sampled kernel and with an
 * exact reference, blurred_line and exact_gaussian, which integrates the normal distribution over
 * each pixel's cell. Auto contrast, the median and unsharp mask return opaque pixels even from
 * transparent input, while the blur keeps alpha. Invalid parameters must throw
 * std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/auto_contrast.h"
#include "imaging/channel_balance.h"
#include "imaging/gaussian_blur.h"
#include "imaging/median_3x3.h"
#include "imaging/unsharp_mask.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

TEST(AutoContrast, SingleColourIsUnchanged) {
    // The input's alpha is 0 and the result's is 255. With one value per channel there is no range
    // to stretch, so the colour stays.
    const QImage result = auto_contrast(test::solid(10, 10, QColor(90, 140, 3, 0)), 1.0);
    EXPECT_EQ(test::pixel(result, 5, 5), QColor(90, 140, 3, 255));
}

TEST(AutoContrast, StretchesTheRangeAndCutsOutliers) {
    // Red runs 50..149 over 100 columns; with 1 % cut, one pixel leaves each end: 51..148.
    const QImage ramp = test::generated(100, 1, [](int x, int) { return QColor(50 + x, 0, 0); });
    // With no cut, lo is 50 and hi is 149, so column x maps to x × 255 / 99, rounded.
    const QImage plain = auto_contrast(ramp, 0.0);
    EXPECT_EQ(test::channel(plain, 0, 0, 0), 0);
    EXPECT_EQ(test::channel(plain, 99, 0, 0), 255);
    EXPECT_EQ(test::channel(plain, 50, 0, 0), 129);  // 50 × 255 / 99 = 128.8
    const QImage cut = auto_contrast(ramp, 1.0);
    EXPECT_EQ(test::channel(cut, 1, 0, 0), 0);
    EXPECT_EQ(test::channel(cut, 0, 0, 0), 0);  // below lo: clamped
    EXPECT_EQ(test::channel(cut, 98, 0, 0), 255);
    EXPECT_EQ(test::channel(cut, 50, 0, 0), 129);  // 49 × 255 / 97 = 128.8
}

// A 60 percent cut from each end adds up to more than the whole histogram, so the call throws.
TEST(AutoContrast, RefusesAnImpossibleCutoff) {
    EXPECT_THROW(auto_contrast(test::solid(2, 2, Qt::red), 60.0), std::invalid_argument);
}

// Columns 0 to 3 are black and 4 to 8 grey. At x = 3 the window spans columns 2 to 4, six black
// against three grey, so the median is black. At x = 4 it spans columns 3 to 5, three black
// against six grey, so it is grey.
TEST(Median, RemovesASpeckAndKeepsAnEdge) {
    QImage picture = test::generated(
        9, 9, [](int x, int) { return x < 4 ? QColor(0, 0, 0) : QColor(200, 200, 200); });
    // A near-transparent white speck with eight black neighbours, so its median is black.
    picture.setPixelColor(1, 4, QColor(255, 255, 255, 10));
    const QImage result = median_3x3(picture);
    EXPECT_EQ(test::pixel(result, 1, 4), QColor(0, 0, 0, 255));
    EXPECT_EQ(test::pixel(result, 3, 4), QColor(0, 0, 0, 255));
    EXPECT_EQ(test::pixel(result, 4, 4), QColor(200, 200, 200, 255));
    EXPECT_TRUE(test::all_opaque(result));
}

TEST(UnsharpMask, UniformStaysAndEdgesSteepen) {
    // On a flat picture the blur equals the input and every difference is zero, so no channel
    // moves. Alpha still comes back as 255.
    const QImage flat = unsharp_mask(test::solid(12, 12, QColor(100, 100, 100, 3)), 2, 150, 3);
    EXPECT_EQ(test::pixel(flat, 6, 6), QColor(100, 100, 100, 255));
    const QImage edge = test::generated(
        40, 8, [](int x, int) { return x < 20 ? QColor(80, 80, 80) : QColor(160, 160, 160); });
    const QImage sharp = unsharp_mask(edge, 2, 150, 3);
    EXPECT_LT(test::channel(sharp, 19, 4, 0), 80);   // the dark side gets darker
    EXPECT_GT(test::channel(sharp, 20, 4, 0), 160);  // the bright side brighter
    EXPECT_EQ(test::channel(sharp, 2, 4, 0), 80);    // far from the edge: below the threshold
}

// At 100 percent a sharpened value is x + (x − b), so the result at threshold 0 gives every
// difference x − b; the threshold is then put exactly at the largest one.
TEST(UnsharpMask, DifferenceAtTheThresholdKeepsTheValue) {
    const QImage edge = test::generated(
        40, 8, [](int x, int) { return x < 20 ? QColor(80, 80, 80) : QColor(90, 90, 90); });
    // A threshold of 255 is at least every possible difference, so nothing is sharpened and the
    // RGB values match the input.
    EXPECT_EQ(test::max_rgb_difference(unsharp_mask(edge, 2, 150, 255), edge), 0);

    const QImage everywhere = unsharp_mask(edge, 2, 100, 0);
    // Only row 4 of the red channel is scanned, because all three channels hold the same grey.
    int largest = 0;
    int largest_x = 0;
    for (int x = 0; x < edge.width(); ++x) {
        const int difference =
            std::abs(test::channel(everywhere, x, 4, 0) - test::channel(edge, x, 4, 0));
        if (difference > largest) {
            largest = difference;
            largest_x = x;
        }
    }
    // At least 2, so that largest − 1 is still a threshold above zero and differs from the
    // sharpen-everything case.
    ASSERT_GE(largest, 2);
    EXPECT_EQ(test::max_rgb_difference(unsharp_mask(edge, 2, 100, largest), edge), 0)
        << "a difference equal to the threshold keeps the value";
    const QImage just_below = unsharp_mask(edge, 2, 100, largest - 1);
    EXPECT_EQ(test::pixel(just_below, largest_x, 4), test::pixel(everywhere, largest_x, 4))
        << "a difference one above the threshold is sharpened";
}

TEST(GaussianBlur, UniformPictureStaysUniform) {
    // Alpha 77 must come back exactly, so the blur works on all four channels. A flat picture must
    // also keep its value at the corners despite a deviation close to the picture's size.
    const QImage blurred = gaussian_blur(test::solid(50, 30, QColor(10, 128, 250, 77)), 35);
    EXPECT_EQ(test::pixel(blurred, 0, 0), QColor(10, 128, 250, 77));
    EXPECT_EQ(test::pixel(blurred, 49, 29), QColor(10, 128, 250, 77));
}

// The recursive filter against a sampled kernel of ±5 σ in double precision.
TEST(GaussianBlur, MatchesASampledGaussianWithinALevel) {
    const QImage picture = test::noisy_picture(360, 240);
    for (double sigma : {1.5, 3.0, 7.5, 20.0, 35.0}) {
        const QImage blurred = gaussian_blur(picture, sigma);
        cv::Mat wide;
        cv::Mat source;
        // The reference is computed in doubles and rounded to 8 bits only once, at the end.
        const_mat_view(picture).convertTo(source, CV_64F);
        // Kernel side 2·ceil(5σ)+1; for example σ 1.5 gives 17 taps. BORDER_REPLICATE repeats the
        // edge pixels, like the tails given to the edge samples in blurred_line.
        const int size = 2 * int(std::ceil(5 * sigma)) + 1;
        cv::GaussianBlur(source, wide, cv::Size(size, size), sigma, sigma, cv::BORDER_REPLICATE);
        cv::Mat expected;
        wide.convertTo(expected, CV_8U);
        double worst = 0;
        // Wraps the blurred picture's bytes as four 8-bit channels without copying, using its own
        // row stride.
        cv::Mat got(blurred.height(), blurred.width(), CV_8UC4,
                    const_cast<uchar*>(blurred.constBits()), blurred.bytesPerLine());
        cv::Mat difference;
        cv::absdiff(got, expected, difference);
        // reshape(1) views the four channels as one, so minMaxLoc takes the worst difference over
        // every byte.
        cv::minMaxLoc(difference.reshape(1), nullptr, &worst);
        EXPECT_LE(worst, 1.0) << "sigma " << sigma;
    }
}

// The exact Gaussian along one line with its edge samples repeated: each sample's weight is the
// normal distribution's mass over its cell, the edge samples taking the tails. Valid for any
// deviation; cheap on a tiny picture.
std::vector<double> blurred_line(const std::vector<double>& line, double sigma) {
    const int n = static_cast<int>(line.size());
    // below(t) is the normal cumulative distribution at t with deviation sigma. Only a division by
    // sigma is involved, so even DBL_MAX stays finite: t/sigma goes to 0 and below returns one
    // half.
    const auto below = [sigma](double t) { return 0.5 * std::erfc(-t / sigma / std::sqrt(2.0)); };
    std::vector<double> out(line.size(), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Sample j gets the mass between j − 0.5 and j + 0.5, measured from i. The first
            // sample takes everything below and the last everything above, so the weights sum to
            // 1. For example, with n = 3 and i = 1, sample 0 weighs below(−0.5) and sample 2
            // weighs 1 − below(0.5).
            const double from = j == 0 ? 0.0 : below(j - 0.5 - i);
            const double to = j == n - 1 ? 1.0 : below(j + 0.5 - i);
            out[size_t(i)] += (to - from) * line[size_t(j)];
        }
    }
    return out;
}

QImage exact_gaussian(const QImage& picture, double sigma) {
    const int w = picture.width(), h = picture.height();
    // The copy keeps the format and size. Each channel is blurred along its rows, then along the
    // columns of those unrounded row results, and rounded once.
    QImage result = picture.copy();
    for (int c = 0; c < 4; ++c) {
        std::vector<std::vector<double>> rows;
        for (int y = 0; y < h; ++y) {
            std::vector<double> row;
            for (int x = 0; x < w; ++x) {
                row.push_back(picture.constScanLine(y)[4 * x + c]);
            }
            rows.push_back(blurred_line(row, sigma));
        }
        for (int x = 0; x < w; ++x) {
            std::vector<double> column;
            for (int y = 0; y < h; ++y) {
                column.push_back(rows[size_t(y)][size_t(x)]);
            }
            const std::vector<double> blurred = blurred_line(column, sigma);
            for (int y = 0; y < h; ++y) {
                // The weights sum to 1, so each value stays within 0 to 255 before lround and the
                // cast.
                result.scanLine(y)[4 * x + c] = uchar(std::lround(blurred[size_t(y)]));
            }
        }
    }
    return result;
}

// Huge deviations used to darken a picture (10⁴) and turn it into coloured blocks (10⁵): the
// result must stay the Gaussian, which for a deviation far beyond the picture is flat.
TEST(GaussianBlur, MatchesTheExactGaussianForAnyDeviation) {
    const QImage pictures[] = {test::noisy_picture(40, 12),
                               test::solid(9, 7, QColor(255, 140, 20, 255))};
    for (const QImage& picture : pictures) {
        // When sigma is huge every inner weight in blurred_line tends to zero, and the first and
        // last samples share the mass half and half. So the reference is flat, as the test
        // expects.
        for (const double sigma : {4.0, 60.0, 1e3, 1e4, 1e5, 1e7, 1e12, 1e300, DBL_MAX}) {
            const QImage blurred = gaussian_blur(picture, sigma);
            const QImage expected = exact_gaussian(picture, sigma);
            int worst = 0;
            for (int y = 0; y < picture.height(); ++y) {
                // 4 × width bytes per row: the comparison covers all four channels, alpha
                // included.
                for (int x = 0; x < 4 * picture.width(); ++x) {
                    worst = std::max(worst, std::abs(blurred.constScanLine(y)[x] -
                                                     expected.constScanLine(y)[x]));
                }
            }
            EXPECT_LE(worst, 1) << picture.width() << " × " << picture.height() << ", sigma "
                                << sigma;
        }
    }
}

TEST(GaussianBlur, ZeroIsACopyAndNonFiniteIsRefused) {
    const QImage picture = test::noisy_picture(8, 8);
    // A deviation of zero must return the picture unchanged.
    EXPECT_EQ(gaussian_blur(picture, 0), picture);
    EXPECT_THROW(gaussian_blur(picture, INFINITY), std::invalid_argument);
}

TEST(WhiteBalance, BalanceChannelTruncatesAndLeavesEmptyChannels) {
    // A zero-filled histogram has no pixels and gets the identity table. Counts only at value 0
    // give a mean of zero, which also gets the identity table.
    Histogram histogram{};
    EXPECT_EQ(balance_channel(histogram), identity_lut());
    histogram[0] = 5;
    EXPECT_EQ(balance_channel(histogram), identity_lut());
    histogram[0] = 0;
    histogram[3] = 1;  // mean 3: factor 42.67
    const ChannelLut lut = balance_channel(histogram);
    // Each entry is v × 42.67 truncated: 1 gives 42, and 5 gives 213.3, so 213. 6 gives 256, which
    // is clamped to 255.
    EXPECT_EQ(lut[1], 42);
    EXPECT_EQ(lut[5], 213);
    EXPECT_EQ(lut[6], 255);
}

}  // namespace
}  // namespace vexlora
