#include <gtest/gtest.h>

#include "imaging/auto_contrast.h"
#include "support/factor_enhancements.h"
#include "support/test_helpers.h"
#include "tools/enhancement.h"

namespace vexlora {
namespace {

QImage four_factors(const QImage& image) {
    return test::enhance_sharpness(
        test::enhance_color(test::enhance_contrast(test::enhance_brightness(image, 1.05), 1.1),
                            1.08),
        1.1);
}

TEST(AutoEnhance, IsAutoContrastThenTheFourFactors) {
    const QImage picture = test::noisy_picture(50, 40);
    EXPECT_EQ(test::max_rgb_difference(enhancement::auto_enhance(picture),
                                       four_factors(auto_contrast(picture, 1.0))),
              0);
}

TEST(AutoEnhance, SingleColourStillGetsTheFactors) {
    const QImage picture = test::solid(6, 6, QColor(100, 150, 200, 0));
    const QImage result = enhancement::auto_enhance(picture);
    EXPECT_EQ(test::max_rgb_difference(result, four_factors(picture)), 0);
    EXPECT_NE(test::pixel(result, 2, 2), QColor(100, 150, 200, 255));
    EXPECT_TRUE(test::all_opaque(result));
}

// Each channel scaled so that its mean becomes 128, truncated; an empty channel stays.
TEST(WhiteBalance, EachChannelsMeanBecomes128) {
    struct Case {
        const char* what;
        QImage picture;
        std::vector<std::pair<QPoint, QColor>> expected;
    };
    const Case cases[] = {
        {"uniform grey 64",
         test::solid(5, 5, QColor(64, 64, 64)),
         {{QPoint(2, 2), QColor(128, 128, 128)}}},
        {"uniform grey 200",
         test::solid(3, 3, QColor(200, 200, 200)),
         {{QPoint(1, 1), QColor(128, 128, 128)}}},
        // Red mean 32 (factor 4); green mean 130 (factor 0.9846): 9.8 → 9, 246.2 → 246.
        {"an empty blue channel",
         test::generated(
             2, 1, [](int x, int) { return x ? QColor(16, 250, 0, 9) : QColor(48, 10, 0, 9); }),
         {{QPoint(0, 0), QColor(192, 9, 0, 255)}, {QPoint(1, 0), QColor(64, 246, 0, 255)}}},
    };
    for (const Case& c : cases) {
        const QImage result = enhancement::auto_white_balance(c.picture);
        for (const auto& [at, colour] : c.expected) {
            EXPECT_EQ(test::pixel(result, at.x(), at.y()), colour) << c.what;
        }
        EXPECT_TRUE(test::all_opaque(result)) << c.what;
    }
}

TEST(Denoise, TransparentAreaShowsItsStoredColour) {
    const QImage result = enhancement::denoise(test::solid(5, 5, QColor(1, 2, 3, 0)));
    EXPECT_EQ(test::pixel(result, 4, 4), QColor(1, 2, 3, 255));
}

// Across an edge from 100 to 150, a Gaussian of deviation 2 blurs the pixel d from the edge to
// 100 + 50 * Phi(-d / 2) on the dark side (Phi(-0.25) = 0.401, Phi(-0.75) = 0.227,
// Phi(-1.25) = 0.106, Phi(-1.75) = 0.040); 150 % of the difference is added where it exceeds 3.
// (Deviation 1 would give 77 beside the edge, 100 % would give 80, threshold 0 would move x = 16.)
TEST(SmartSharpen, PushesAnEdgeApartByHandComputedAmounts) {
    const QImage edge = test::generated(40, 8, [](int x, int) {
        const int value = x < 20 ? 100 : 150;
        return QColor(value, value, value);
    });
    const QImage sharpened = enhancement::smart_sharpen(edge);
    struct Case {
        int x;
        int value;
    };
    const Case cases[] = {{2, 100}, {16, 100}, {17, 92},  {18, 83},
                          {19, 70}, {20, 180}, {21, 167}, {22, 158}};
    for (const Case& c : cases) {
        const QColor pixel = sharpened.pixelColor(c.x, 4);
        EXPECT_NEAR(pixel.red(), c.value, 1) << "x = " << c.x;
        EXPECT_EQ(pixel.green(), pixel.red()) << "x = " << c.x;
        EXPECT_EQ(pixel.alpha(), 255) << "x = " << c.x;
    }
}

}  // namespace
}  // namespace vexlora
