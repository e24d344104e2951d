/*
 * Checks the tone pipeline against plain expectations: the warmth endpoints, the neutral and zero
 * settings of each factor, exact agreement with the same steps applied one after another, and the
 * buffer handling of ToneRenderer. apply_tone is the pure computation, and every other check
 * compares against it or against test helpers with a maximum RGB difference of 0. ToneRenderer
 * results are compared to it after reuse, after a change of original and after release.
 */
#include <gtest/gtest.h>

#include "imaging/rgb_only.h"
#include "support/factor_enhancements.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"
#include "support/tone_oracle.h"
#include "tools/filters.h"

namespace vexlora {
namespace {

// Builds settings by position: brightness, contrast, saturation, sharpness, temperature. This is
// the same order the loop below prints the fields on failure.
ToneSettings tone(double b, double c, double s, double sh, double t) {
    return ToneSettings{b, c, s, sh, t};
}

// At +1, red 250 gains 20 and clamps to 255, and blue 10 loses 20 and clamps to 0. At -1, red is
// 230 and blue is 30. At 0.3 the shift is 6, so red clamps at 255 and blue 10 becomes 4.
TEST(Warmth, ShiftsRedAndBlueByTwentyLevelsAtTheEnds) {
    const QImage pixel = test::solid(1, 1, QColor(250, 100, 10));
    EXPECT_EQ(test::pixel(filters::apply_tone(pixel, tone(1, 1, 1, 1, 1.0)), 0, 0),
              QColor(255, 100, 0));
    EXPECT_EQ(test::pixel(filters::apply_tone(pixel, tone(1, 1, 1, 1, -1.0)), 0, 0),
              QColor(230, 100, 30));
    EXPECT_EQ(test::pixel(test::apply_temperature(pixel, 0.3), 0, 0), QColor(255, 100, 4));
    // No warmth must leave every channel table the identity, and a warmth outside -1..1 such as
    // 1.5 must throw.
    EXPECT_EQ(filters::temperature_tables(0.0).channel, identity_luts().channel);
    EXPECT_THROW(filters::temperature_tables(1.5), std::invalid_argument);
}

TEST(Tone, TheEdgeSettings) {
    const QImage picture = test::noisy_picture(24, 18);
    // Default settings must change no colour; rgb_only keeps alpha out of the comparison.
    EXPECT_EQ(
        test::max_rgb_difference(filters::apply_tone(picture, ToneSettings{}), rgb_only(picture)),
        0);
    // A brightness factor of 0 takes every channel to 0.
    EXPECT_EQ(test::pixel(filters::apply_tone(picture, tone(0, 1, 1, 1, 0)), 5, 5),
              QColor(0, 0, 0));
    // A contrast of 0 collapses every pixel to one grey, so opposite corners must agree.
    const QImage grey = filters::apply_tone(picture, tone(1, 0, 1, 1, 0));
    EXPECT_EQ(test::pixel(grey, 0, 0), test::pixel(grey, 23, 17));
    const QImage mono = filters::apply_tone(picture, tone(1, 1, 0, 1, 0));
    const QColor p = test::pixel(mono, 7, 3);
    EXPECT_TRUE(p.red() == p.green() && p.green() == p.blue());
    // A sharpness of 0 must match the helper's sharpness enhancement at 0 exactly.
    EXPECT_EQ(test::max_rgb_difference(filters::apply_tone(picture, tone(1, 1, 1, 0, 0)),
                                       test::enhance_sharpness(picture, 0)),
              0);
}

TEST(Tone, IsTheSeparateOperationsRunInOrder) {
    const QImage picture = test::noisy_picture(24, 18);
    // The mixed settings include a warmth endpoint of -1 and factors on both sides of 1.
    for (const ToneSettings& settings :
         {tone(1.3, 0.6, 1, 1, 0), tone(0.7, 1.8, 0.4, 1.6, 0.5), tone(1.2, 0.8, 1.5, 1.7, -0.4),
          tone(1, 1.4, 1.9, 0.3, -1)}) {
        EXPECT_EQ(test::max_rgb_difference(filters::apply_tone(picture, settings),
                                           test::tone_in_order(picture, settings)),
                  0)
            << settings.filter_brightness << " " << settings.filter_contrast << " "
            << settings.filter_saturation << " " << settings.filter_sharpness << " "
            << settings.filter_temperature;
    }
}

// Two renders must return different buffers, so a result still held is not overwritten by the next
// one.
TEST(ToneRenderer, AlternatesBuffersAndMatchesThePureComputation) {
    const QImage picture = test::noisy_picture(24, 18);
    filters::ToneRenderer renderer;
    const ToneSettings settings = tone(1.2, 0.8, 1.5, 1.7, -0.4);
    const QImage first = renderer.render(picture, settings);  // held, like the document does
    const QImage second = renderer.render(picture, tone(1, 1, 1, 1, 0.2));
    EXPECT_NE(first.constBits(), second.constBits());
    EXPECT_EQ(test::max_rgb_difference(first, filters::apply_tone(picture, settings)), 0);
    // The second settings move only warmth, so its reference is the temperature step alone.
    EXPECT_EQ(test::max_rgb_difference(second, test::apply_temperature(picture, 0.2)), 0);
    // Another original: its own histograms give the contrast grey.
    const QImage other = test::solid(24, 18, QColor(200, 200, 200));
    // The same settings on a new original must recompute from that original, not reuse the first
    // picture's state.
    const QImage third = renderer.render(other, settings);
    EXPECT_EQ(test::max_rgb_difference(third, filters::apply_tone(other, settings)), 0);
}

TEST(ToneRenderer, ReleaseGivesBackItsBuffers) {
    const QImage picture = test::noisy_picture(24, 18);
    filters::ToneRenderer renderer;
    const ToneSettings settings = tone(1.2, 0.8, 1.5, 1.7, -0.4);
    const QImage held = renderer.render(picture, settings);
    // While the renderer still holds the buffer, the held image shares its data.
    EXPECT_FALSE(held.isDetached());  // the renderer keeps it for the next steps
    renderer.release();
    // After release, the test's copy is the only owner, and rendering again must reproduce it
    // pixel for pixel.
    EXPECT_TRUE(held.isDetached());
    const QImage again = renderer.render(picture, settings);
    EXPECT_EQ(test::max_rgb_difference(again, held), 0);
}

}  // namespace
}  // namespace vexlora
