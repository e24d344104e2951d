#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/stop_flag.h"
#include "imaging/parallel_rows.h"
#include "imaging/resample.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

using test::generated;
using test::pixel;
using test::solid;

int max_channel_difference(const QImage& image, QColor expected) {
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = pixel(image, x, y);
            worst = std::max(
                {worst, std::abs(c.red() - expected.red()), std::abs(c.green() - expected.green()),
                 std::abs(c.blue() - expected.blue()), std::abs(c.alpha() - expected.alpha())});
        }
    }
    return worst;
}

TEST(ResizeLanczos, UniformPictureStaysUniformAtAnySize) {
    const QColor colour(37, 150, 222, 180);
    const QImage image = solid(40, 30, colour);
    for (const QSize size :
         {QSize(40, 30), QSize(7, 5), QSize(1, 1), QSize(123, 17), QSize(300, 301)}) {
        const QImage result = resize_lanczos(image, size.width(), size.height());
        ASSERT_EQ(result.size(), size);
        EXPECT_EQ(result.format(), QImage::Format_RGBA8888);
        EXPECT_LE(max_channel_difference(result, colour), 1)
            << size.width() << "x" << size.height();
    }
}

TEST(ResizeLanczos, FineCheckerboardShrinksToMidGrey) {
    const QImage board = generated(400, 300, [](int x, int y) {
        return ((x + y) % 2) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    });
    // A reduction by a factor that is not whole: without a widened kernel this aliases.
    const QImage result = resize_lanczos(board, 108, 81);
    EXPECT_LE(max_channel_difference(result, QColor(128, 128, 128)), 4);
}

TEST(ResizeLanczos, TransparencySurvivesAndEdgesGetNoDarkFringe) {
    // A red cut-out on a transparent background whose stored colour is black.
    const QImage cut_out = generated(
        64, 64, [](int x, int) { return x < 32 ? QColor(255, 0, 0, 255) : QColor(0, 0, 0, 0); });
    for (const QSize size : {QSize(20, 20), QSize(150, 150)}) {
        const QImage result = resize_lanczos(cut_out, size.width(), size.height());
        EXPECT_EQ(pixel(result, 0, 0), QColor(255, 0, 0, 255));
        EXPECT_EQ(pixel(result, size.width() - 1, 0).alpha(), 0);
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = pixel(result, x, size.height() / 2);
            if (c.alpha() >= 8) {  // the colour of every visible edge pixel is still red
                EXPECT_GE(c.red(), 240) << "x=" << x << " alpha=" << c.alpha();
                EXPECT_LE(c.green() + c.blue(), 16);
            }
        }
    }
}

TEST(ResizeLanczos, UpscalingStretchesToTheExactSize) {
    const QImage image = generated(100, 100, [](int x, int y) { return QColor(x * 2, y * 2, 90); });
    const QImage result = resize_lanczos(image, 1920, 1080);
    EXPECT_EQ(result.size(), QSize(1920, 1080));
    EXPECT_NEAR(pixel(result, 960, 540).red(), 100, 3);
    EXPECT_NEAR(pixel(result, 960, 540).green(), 100, 3);
}

TEST(ResizeLanczos, SizesBeyondTheLimitAreRefused) {
    const QImage image = solid(4, 4, Qt::white);
    EXPECT_THROW(resize_lanczos(image, 100000, 100000), std::length_error);
    EXPECT_THROW(resize_lanczos(image, 0, 10), std::length_error);
    EXPECT_THROW(resize_lanczos(image, -3, 10), std::length_error);
}

// Shrinking a photo to one very long row once took gigabytes of scratch (a ring row per
// vertical tap over the whole output width, a tap table over the whole output height).
TEST(ResizeLanczos, ScratchStaysSmallForExtremeShapes) {
    const qint64 limit = qint64(256) << 20;
    for (const QSize size : {QSize(100000, 1), QSize(50000, 1), QSize(1, 200000000),
                             QSize(200000000, 1), QSize(1, 1), QSize(16384, 16384)}) {
        EXPECT_LE(resize_scratch_bytes(QSize(4000, 3000), size.width(), size.height()), limit)
            << size.width() << "x" << size.height();
    }
}

TEST(ResizeLanczos, WorkThatCannotFitIsRefusedNamingTheLimit) {
    // One output pixel from a 200-megapixel row needs the whole row as floats: 3.2 GB.
    try {
        resize_scratch_bytes(QSize(200000000, 1), 1, 1);
        FAIL() << "accepted";
    } catch (const std::length_error& error) {
        EXPECT_NE(std::string(error.what()).find("1024 MB"), std::string::npos) << error.what();
    }
}

// Both orders and any split into runs of columns give the same picture within rounding.
TEST(ResizeLanczos, OrdersAndColumnRunsAgree) {
    const QImage photo = test::generated(
        400, 300, [](int x, int y) { return QColor(x * 255 / 399, y * 255 / 299, 90, 255); });
    struct Case {
        QSize size;
        ResampleOptions options;
    };
    const QImage shrunk = resize_lanczos(photo, 700, 3, ResampleOptions{0, false});
    for (const Case& c : {Case{{700, 3}, {0, true}}, Case{{700, 3}, {1, false}},
                          Case{{700, 3}, {13, false}}, Case{{700, 3}, {64, true}}}) {
        const QImage result = resize_lanczos(photo, c.size.width(), c.size.height(), c.options);
        ASSERT_EQ(result.size(), c.size);
        int worst = 0;
        for (int y = 0; y < result.height(); ++y) {
            for (int i = 0; i < 4 * result.width(); ++i) {
                worst = std::max(worst, std::abs(int(result.constScanLine(y)[i]) -
                                                 int(shrunk.constScanLine(y)[i])));
            }
        }
        // Runs alone change nothing; the down-first order rounds to 8 bits in between.
        EXPECT_LE(worst, c.options.allow_down_first ? 2 : 0)
            << c.options.max_run_columns << " " << c.options.allow_down_first;
    }
}

// A 12-megapixel photo to one row of 100 000 and of 50 000 pixels, done within a few times the
// output.
TEST(ResizeLanczos, PhotoToOneLongRow) {
    const QColor colour(30, 140, 220, 255);
    const QImage photo = solid(4000, 3000, colour);
    for (const int width : {100000, 50000}) {
        const QImage row = resize_lanczos(photo, width, 1);
        ASSERT_EQ(row.size(), QSize(width, 1));
        EXPECT_LE(max_channel_difference(row, colour), 1);
    }
}

// The kernel is symmetric and the sampling grids are centred: resizing a mirrored picture gives
// the mirrored result, across and down, shrinking and enlarging.
TEST(ResizeLanczos, MirroringCommutesWithTheResize) {
    const QImage picture = test::noisy_picture(37, 23);
    for (const QSize size : {QSize(17, 11), QSize(61, 40), QSize(37, 9)}) {
        for (const auto& [across, down] : {std::pair{true, false}, std::pair{false, true}}) {
            const QImage mirrored_first =
                resize_lanczos(picture.mirrored(across, down), size.width(), size.height());
            const QImage mirrored_after =
                resize_lanczos(picture, size.width(), size.height()).mirrored(across, down);
            EXPECT_LE(test::max_rgb_difference(mirrored_first, mirrored_after), 1)
                << size.width() << "x" << size.height() << " across " << across;
        }
    }
}

// A step edge 50 | 125 | 200 over 9 columns reduced to 3: the middle output sits on the middle
// input column, its taps are symmetric and their values antisymmetric about 125, so it is 125;
// the outer two mirror each other about 125, and the edge keeps its direction.
TEST(ResizeLanczos, StepEdgeReducedByThreeWorkedByHand) {
    const QImage edge = generated(9, 4, [](int x, int) {
        const int v = x < 4 ? 50 : x == 4 ? 125 : 200;
        return QColor(v, v, v);
    });
    const QImage small = resize_lanczos(edge, 3, 4);
    ASSERT_EQ(small.size(), QSize(3, 4));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(test::channel(small, 1, y, 0), 125);
        EXPECT_NEAR(test::channel(small, 0, y, 0) + test::channel(small, 2, y, 0), 250, 1);
        EXPECT_LT(test::channel(small, 0, y, 0), 100);
        EXPECT_GT(test::channel(small, 2, y, 0), 150);
        EXPECT_EQ(pixel(small, 0, y), pixel(small, 0, 0)) << "every row alike";
    }
}

// The weights from the formula itself: sinc(x)·sinc(x/3) inside ±3, stretched by the reduction
// factor when shrinking, over the taps a window of 2·ceil(3·stretch) + 1 samples holds, each
// output sample's weights normalised to 1. Kept apart from the resampler's own code on purpose.
double lanczos3_by_formula(double x) {
    const auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
    return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0;
}

double weight_of_sample(int sample, int output, int input_size, int output_size) {
    const double scale = double(input_size) / output_size;
    const double stretch = std::max(scale, 1.0);
    const double center = (output + 0.5) * scale;
    const int reach = int(std::ceil(3 * stretch));
    const int low = int(std::floor(center - 3 * stretch + 0.5));
    double total = 0;
    for (int k = low; k <= low + 2 * reach; ++k) {
        total += lanczos3_by_formula((k + 0.5 - center) / stretch);
    }
    return lanczos3_by_formula((sample + 0.5 - center) / stretch) / total;
}

// One bright column on a dark row, far from the edges: each output is the dark level plus the
// contrast times the bright column's weight, so the weights show within a level in 190 (any
// other symmetric kernel, Lanczos-2 or a cubic, is several levels off in the lobes).
constexpr int DARK = 60;
constexpr int BRIGHT = 250;

QImage impulse_row(int width, int impulse) {
    return generated(width, 2, [impulse](int x, int) {
        const int v = x == impulse ? BRIGHT : DARK;
        return QColor(v, v, v);
    });
}

TEST(ResizeLanczos, AnImpulseGivesTheLanczos3Weights) {
    struct Case {
        int input_width;
        int output_width;
    };
    for (const Case c : {Case{24, 48}, Case{24, 72}, Case{48, 24}}) {
        const int impulse = c.input_width / 2;
        const QImage resized =
            resize_lanczos(impulse_row(c.input_width, impulse), c.output_width, 2);
        ASSERT_EQ(resized.size(), QSize(c.output_width, 2));
        double least = 1;
        for (int x = 0; x < c.output_width; ++x) {
            const double weight = weight_of_sample(impulse, x, c.input_width, c.output_width);
            least = std::min(least, weight);
            EXPECT_NEAR(test::channel(resized, x, 0, 0), DARK + (BRIGHT - DARK) * weight, 0.51)
                << c.input_width << " -> " << c.output_width << " at " << x;
        }
        EXPECT_LT(least, -0.02) << "the negative lobes are inside the comparison";
    }
    // Worked by hand for the doubling: output 24 (centre 12.25) is a quarter of a pixel from the
    // bright column 12 and weighs it sinc(0.25)·sinc(0.25 / 3) = 0.8901 before normalising over
    // its taps at −2.75, −1.75, −0.75, 0.25, 1.25, 2.25 (a total of 0.9970): 0.8928, so
    // 60 + 190 · 0.8928 = 229.6.
    EXPECT_NEAR(lanczos3_by_formula(0.25), 0.8901, 5e-4);
    EXPECT_NEAR(weight_of_sample(12, 24, 24, 48), 0.8928, 5e-4);
    EXPECT_EQ(test::channel(resize_lanczos(impulse_row(24, 12), 48, 2), 24, 0, 0), 230);
}

// A stop asked for while the kernels run: parallel_rows starts no more rows and throws
// Cancelled, and the resampler stops within its long runs (one output column of ten million
// rows would take seconds). Without a flag nothing is checked.
TEST(StopFlag, KernelsStopBetweenRowsAndThrowCancelled) {
    std::atomic<bool> stop{false};
    const StopFlagScope scope(&stop);
    std::atomic<int> rows_done{0};
    EXPECT_THROW(parallel_rows(100000,
                               [&](int first, int end) {
                                   rows_done += end - first;
                                   stop = true;
                               }),
                 Cancelled);
    EXPECT_LT(rows_done.load(), 100000);

    EXPECT_THROW(resize_lanczos(solid(8, 8, Qt::red), 1, 10000000), Cancelled);

    const StopFlagScope none(nullptr);
    rows_done = 0;
    parallel_rows(1000, [&](int first, int end) { rows_done += end - first; });
    EXPECT_EQ(rows_done.load(), 1000);
}

}  // namespace
}  // namespace vexlora
