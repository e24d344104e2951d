// Crops of whole pixels and where the crops fall: ratios within a picture, and the part of a
// straightened picture with no empty corner.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/stop_flag.h"
#include "imaging/crop.h"
#include "imaging/crop_geometry.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

TEST(Crop, KeepsExactlyThosePixelsAndTheirAlpha) {
    const QImage source = test::noisy_picture(40, 30);  // alpha varies across the picture
    const struct {
        PixelRectangle r;
    } cases[] = {{{0, 0, 40, 30}}, {{5, 7, 11, 3}}, {{39, 29, 1, 1}}, {{0, 12, 40, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r.left * 1000 + c.r.top);
        const QImage result = crop_pixels(source, c.r);
        EXPECT_EQ(result,
                  source.copy(int(c.r.left), int(c.r.top), int(c.r.width), int(c.r.height)));
        EXPECT_EQ(result.format(), WORKING_FORMAT);
    }
}

TEST(Crop, ARectangleOutsideThePictureIsRefusedNamingItsSize) {
    const QImage source = test::noisy_picture(40, 30);
    const qint64 huge = std::numeric_limits<qint64>::max();
    const PixelRectangle refused[] = {
        {0, 0, 41, 30},            // one column too wide
        {0, 0, 40, 31},            // one row too tall
        {1, 0, 40, 30},            // moved off the right edge
        {40, 0, 1, 1},             // starts beyond the last column
        {0, 30, 1, 1},             // starts beyond the last row
        {-1, 0, 2, 2},             // starts left of the picture
        {0, 0, 0, 5},              // empty
        {huge, huge, huge, huge},  // sums would overflow
        {10, 10, huge, 1},
    };
    for (const PixelRectangle& r : refused) {
        SCOPED_TRACE(testing::Message()
                     << r.width << "x" << r.height << "+" << r.left << "+" << r.top);
        try {
            crop_pixels(source, r);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("40 × 30")))
                << error.what();
        }
    }
}

TEST(Crop, StopBetweenRowsThrowsCancelled) {
    std::atomic<bool> stop{true};
    const StopFlagScope scope(&stop);
    EXPECT_THROW(crop_pixels(test::noisy_picture(300, 300), {0, 0, 300, 300}), Cancelled);
}

TEST(CropGeometry, LargestCentredRectangleOfARatio) {
    const struct {
        QSize picture;
        AspectRatio ratio;
        PixelRectangle expected;
    } cases[] = {
        {{3000, 2000}, {1, 1}, {500, 0, 2000, 2000}},
        {{3000, 2000}, {4, 5}, {700, 0, 1600, 2000}},
        {{4000, 3000}, {16, 9}, {0, 375, 4000, 2250}},
        {{2000, 3000}, {16, 9}, {0, 937, 2000, 1125}},  // the odd row goes to the bottom
        {{1001, 1000}, {1, 1}, {0, 0, 1000, 1000}},     // the odd column goes to the right
        {{1000, 1000}, {3, 2}, {0, 166, 1000, 667}},    // 666.7 rows: the nearest whole
        {{1080, 1920}, {9, 16}, {0, 0, 1080, 1920}},    // already that shape
        {{1910, 1000}, {1.91, 1}, {0, 0, 1910, 1000}},
        {{3000, 2000}, {1200, 630}, {0, 212, 3000, 1575}},  // a preset's size as its ratio
        {{10, 1}, {1, 100}, {4, 0, 1, 1}},                  // never thinner than a pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio.width * 1000 + c.picture.width());
        EXPECT_EQ(largest_centred_rectangle(c.picture, c.ratio), c.expected);
    }
}

TEST(CropGeometry, StraightenedSizes) {
    const struct {
        QSize picture;
        double degrees;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, 0, {4000, 3000}},
        {{100, 100}, 45, {70, 70}},  // a square's inner square: side / √2
        {{100, 100}, -45, {70, 70}},
        {{200, 100}, 45, {94, 47}},
        {{4000, 3000}, 5, {3595, 2696}},
        {{4000, 3000}, -5, {3595, 2696}},
        {{3000, 4000}, 30, {1957, 2609}},
        {{640, 480}, 0.1, {638, 478}},
        {{1, 1}, 10, {1, 1}},  // never empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(straightened_size(c.picture, c.degrees), c.expected);
    }
}

// Whether a centred width × height rectangle stays inside the picture turned by `degrees`.
bool inside_turned(QSize picture, double degrees, double width, double height) {
    const double a = degrees * 3.14159265358979323846 / 180;
    for (const double sx : {-1.0, 1.0}) {
        for (const double sy : {-1.0, 1.0}) {
            const double x = sx * width / 2;
            const double y = sy * height / 2;
            // The corner in the turned picture's own axes.
            const double u = x * std::cos(a) + y * std::sin(a);
            const double v = -x * std::sin(a) + y * std::cos(a);
            if (std::abs(u) > picture.width() / 2.0 + 1e-9 ||
                std::abs(v) > picture.height() / 2.0 + 1e-9) {
                return false;
            }
        }
    }
    return true;
}

// Over many shapes and angles: the size fits with no empty corner, and a pixel more each way
// would not (so it is the largest).
TEST(CropGeometry, StraightenedSizeIsTheLargestThatFits) {
    for (const QSize picture : {QSize(4000, 3000), QSize(3000, 4000), QSize(101, 999)}) {
        for (double degrees = -45; degrees <= 45; degrees += 2.7) {
            SCOPED_TRACE(degrees);
            const QSize size = straightened_size(picture, degrees);
            EXPECT_TRUE(inside_turned(picture, degrees, size.width(), size.height()));
            EXPECT_FALSE(inside_turned(picture, degrees, size.width() + 1, size.height() + 1));
            // The picture's own shape, to within the rounding of a pixel.
            EXPECT_NEAR(double(size.width()) / size.height(),
                        double(picture.width()) / picture.height(), 2.0 / size.height());
        }
    }
}

}  // namespace
}  // namespace vexlora
