/*
 * Checks the four factor enhancements from support/factor_enhancements together with BlendTable,
 * luma_level and rgb_only. Each enhancement takes a picture and a factor and returns an opaque
 * picture: factor 1 keeps the colours, factor 0 gives its base picture (black, mean-luma grey,
 * greyscale or smoothed), and other factors move away from that base with every channel clamped to
 * 0–255. The ENHANCEMENTS table lets the properties shared by all four run in one loop, with the
 * name labelling each failure; the worked numbers in the tests follow the rounding and clamping
 * rules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "imaging/levels.h"
#include "imaging/rgb_only.h"
#include "support/factor_enhancements.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

using Enhancement = std::function<QImage(const QImage&, double)>;

struct Named {
    const char* name;
    Enhancement run;
};

const Named ENHANCEMENTS[] = {{"brightness", test::enhance_brightness},
                              {"contrast", test::enhance_contrast},
                              {"color", test::enhance_color},
                              {"sharpness", test::enhance_sharpness}};

// Colours are compared by RGB difference only; opacity is checked separately, since factor 1 must
// still make the result opaque.
TEST(Enhance, FactorOneKeepsColoursAndMakesOpaque) {
    const QImage picture = test::noisy_picture(37, 23);
    for (const Named& e : ENHANCEMENTS) {
        const QImage result = e.run(picture, 1.0);
        EXPECT_EQ(test::max_rgb_difference(result, picture), 0) << e.name;
        EXPECT_TRUE(test::all_opaque(result)) << e.name;
    }
}

TEST(Enhance, BrightnessZeroIsBlackAndFactorsScale) {
    // The input's alpha of 40 must come out as 255 at any factor.
    const QImage picture = test::solid(4, 3, QColor(100, 200, 7, 40));
    EXPECT_EQ(test::pixel(test::enhance_brightness(picture, 0.0), 1, 1), QColor(0, 0, 0, 255));
    // 1.5 × (100, 200, 7) = (150, 300 → 255, 10.5 → 11)
    EXPECT_EQ(test::pixel(test::enhance_brightness(picture, 1.5), 3, 2), QColor(150, 255, 11, 255));
}

TEST(Enhance, ContrastZeroIsUniformGreyAtMeanLuma) {
    // Half white, half black: mean luma 127.5, rounded to 128.
    const QImage picture = test::generated(
        4, 2, [](int x, int) { return x < 2 ? QColor(255, 255, 255) : QColor(0, 0, 0); });
    const QImage grey = test::enhance_contrast(picture, 0.0);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(test::pixel(grey, x, 1), QColor(128, 128, 128));
    }
    // Factor 0.5 halves the distance to 128: 128 + 63.5 rounds to 192.
    EXPECT_EQ(test::pixel(test::enhance_contrast(picture, 0.5), 0, 0), QColor(192, 192, 192));
}

TEST(Enhance, ColourZeroIsGreyscaleLuma) {
    const QImage picture = test::solid(3, 3, QColor(200, 100, 50));
    // 0.299 × 200 + 0.587 × 100 + 0.114 × 50 = 124.2
    EXPECT_EQ(test::pixel(test::enhance_color(picture, 0.0), 1, 1), QColor(124, 124, 124));
    // 124 + 2 × (200 − 124) = 276 → 255; 124 + 2 × (100 − 124) = 76; 124 + 2 × (50 − 124) → 0
    EXPECT_EQ(test::pixel(test::enhance_color(picture, 2.0), 0, 2), QColor(255, 76, 0));
}

TEST(Enhance, SharpnessZeroIsTheSmoothedPicture) {
    // One bright pixel (130) in a field of 0: its smoothing is 5 × 130 / 13 = 50, each
    // neighbour gets 130 / 13 = 10; at a corner the edge pixels repeat.
    QImage picture = test::solid(5, 40, QColor(0, 0, 0));
    picture.setPixelColor(2, 20, QColor(130, 130, 130));
    // The corner pixel is red only and is read in channel 0, while the bright pixel is read in
    // green and blue, so the two never mix in the checks.
    picture.setPixelColor(0, 0, QColor(13, 0, 0));
    const QImage smooth = test::enhance_sharpness(picture, 0.0);
    EXPECT_EQ(test::channel(smooth, 2, 20, 1), 50);
    EXPECT_EQ(test::channel(smooth, 1, 19, 1), 10);
    EXPECT_EQ(test::channel(smooth, 3, 21, 1), 10);
    // Column 4 lies two columns from the bright pixel, outside the 3 × 3 neighbourhood, so it
    // stays 0.
    EXPECT_EQ(test::channel(smooth, 4, 20, 1), 0);
    // Corner (0, 0) sees itself 4 times through the repeated edges, plus 4 × 13 in the centre.
    EXPECT_EQ(test::channel(smooth, 0, 0, 0), 8);  // 13 × 8 / 13
    // Factor 2 from the smoothed 50 at the bright pixel: 50 + 2 × 80 = 210.
    EXPECT_EQ(test::channel(test::enhance_sharpness(picture, 2.0), 2, 20, 2), 210);
}

// A NaN factor must raise std::invalid_argument for every enhancement rather than produce a
// picture.
TEST(Enhance, NonFiniteFactorIsRefused) {
    const QImage picture = test::solid(2, 2, QColor(1, 2, 3));
    for (const Named& e : ENHANCEMENTS) {
        EXPECT_THROW(e.run(picture, std::nan("")), std::invalid_argument) << e.name;
    }
}

TEST(Levels, BlendRoundsToNearestAndClamps) {
    // table(a, b) gives a + 1.5 × (b − a), rounded and clamped; table(0, 255) is 382.5 before the
    // clamp.
    const BlendTable table(1.5);
    EXPECT_EQ(table(100, 101), 102);  // 100 + 1.5 rounds up
    EXPECT_EQ(table(100, 99), 99);    // 98.5: halves round up
    EXPECT_EQ(table(0, 255), 255);
    EXPECT_EQ(luma_level(255, 255, 255), 255);
    // luma_level(0, 0, 1) weighs blue by 0.114, which rounds to 0.
    EXPECT_EQ(luma_level(0, 0, 1), 0);
}

TEST(RgbOnly, DropsAlphaWithoutCompositing) {
    // A transparent pixel keeps its colour and gains alpha 255, rather than being blended onto a
    // background.
    const QImage result = rgb_only(test::solid(2, 2, QColor(10, 20, 30, 0)));
    EXPECT_EQ(test::pixel(result, 1, 1), QColor(10, 20, 30, 255));
}

TEST(Enhance, ExtremeFactorsClampInsteadOfOverflowing) {
    const QImage picture = test::solid(3, 2, QColor(100, 200, 7));
    struct Case {
        double factor;
        QColor expected;
    };
    // Factors as large as 1e300 still give finite products, so brightness reaches the clamp at 0
    // or 255.
    for (const Case c : {Case{-1e10, QColor(0, 0, 0)}, Case{1e10, QColor(255, 255, 255)},
                         Case{-1e300, QColor(0, 0, 0)}, Case{1e300, QColor(255, 255, 255)}}) {
        EXPECT_EQ(test::pixel(test::enhance_brightness(picture, c.factor), 1, 1), c.expected)
            << c.factor;
    }
    // For all four enhancements the same factors are only required not to throw.
    for (const Named& e : ENHANCEMENTS) {
        for (const double factor : {-1e10, 1e10, -1e300, 1e300}) {
            EXPECT_NO_THROW(e.run(picture, factor)) << e.name << " " << factor;
        }
    }
}

}  // namespace
}  // namespace vexlora
