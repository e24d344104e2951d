/*
 * Checks that the one-pass tone chain gives exactly what the separate brightness, contrast, colour
 * and sharpness operations give when run in order, and how it treats the buffer it writes into. A
 * chain holds a "before" table set, the colour and sharpness factors and an "after" table set.
 * apply_tone_chain returns a new picture, render_tone_chain fills a target it is handed, and
 * apply_tone_chain_over may write into the picture it is given. The last test checks the
 * histogram's mean luma read through tables, which sets the contrast table's grey level.
 */
#include <gtest/gtest.h>

#include "imaging/auto_contrast.h"
#include "imaging/channel_lut.h"
#include "imaging/enhance_contrast.h"
#include "imaging/histogram.h"
#include "imaging/tone_chain.h"
#include "support/factor_enhancements.h"
#include "support/fixtures.h"
#include "support/test_helpers.h"

namespace vexlora {
namespace {

// One set of enhancement factors, named in the order the reference operations apply them.
struct Factors {
    double brightness, contrast, colour, sharpness;
};

// The one pass must give exactly what the separate operations give in order.
TEST(ToneChain, EqualsTheOperationsInOrder) {
    const QImage picture = test::noisy_picture(61, 45);
    const RgbHistograms histograms = rgb_histograms(picture);
    for (const Factors& f :
         {Factors{1, 1, 1, 1}, Factors{0, 0, 0, 0}, Factors{2, 2, 2, 2},
          Factors{1.05, 1.1, 1.08, 1.1}, Factors{0.3, 1.7, 0.6, 1.9}, Factors{1, 1, 1, 0}}) {
        const QImage expected = test::enhance_sharpness(
            test::enhance_color(
                test::enhance_contrast(test::enhance_brightness(picture, f.brightness), f.contrast),
                f.colour),
            f.sharpness);
        ToneChain chain;
        // The contrast table needs the mean grey level after brightening; it is read from the
        // source histograms through the brightness tables, so no brightened copy is made.
        // Composing then gives one table set doing both steps.
        const RgbLuts bright = same_luts(factor_lut(f.brightness));
        const int grey = mean_luma_level(histograms, bright);
        chain.before = compose(bright, same_luts(contrast_lut(f.contrast, grey)));
        chain.colour = f.colour;
        chain.sharpness = f.sharpness;
        const QImage got = apply_tone_chain(picture, chain);
        // Zero difference is required: the one pass must match the chained operations bit for bit,
        // not just closely.
        EXPECT_EQ(test::max_rgb_difference(got, expected), 0) << f.brightness << ' ' << f.sharpness;
        EXPECT_TRUE(test::all_opaque(got));
    }
}

TEST(ToneChain, ReusesAnUnsharedTargetAndNeverWritesIntoASharedOne) {
    const QImage picture = test::noisy_picture(20, 10);
    ToneChain chain;
    chain.before = same_luts(factor_lut(0.5));
    QImage target;
    render_tone_chain(picture, chain, target);
    // The first render allocates the target; the second, with the target still unshared, must
    // reuse that same buffer.
    const uchar* first = target.constBits();
    render_tone_chain(picture, chain, target);
    EXPECT_EQ(target.constBits(), first);
    // Once kept shares the target's pixels, rendering must detach to a new buffer, and kept must
    // still hold the earlier half-brightness result.
    const QImage kept = target;  // shared now, e.g. by the document
    render_tone_chain(picture, ToneChain{}, target);
    EXPECT_NE(target.constBits(), kept.constBits());
    EXPECT_EQ(test::max_rgb_difference(kept, test::enhance_brightness(picture, 0.5)), 0);
}

// Written over a dropped picture only where nothing else holds its pixels and no row needs
// its neighbours; the result is always the one pass's.
TEST(ToneChain, OverADroppedPictureOnlyWhereUnsharedAndRowByRow) {
    const QImage picture = test::noisy_picture(37, 23);
    // shared says whether another image holds the dropped picture's pixels; written_over says
    // whether the result is expected to sit in the dropped picture's own buffer. Sharpness above 1
    // needs neighbouring rows, so it is not written over.
    struct Case {
        double colour, sharpness;
        bool shared, written_over;
    };
    for (const Case& c : {Case{1, 1, false, true}, Case{0.4, 1, false, true},
                          Case{1, 1.5, false, false}, Case{0.4, 1, true, false}}) {
        ToneChain chain;
        chain.before = same_luts(factor_lut(1.3));
        chain.colour = c.colour;
        chain.sharpness = c.sharpness;
        chain.after.channel[2] = factor_lut(0.9);
        const QImage expected = apply_tone_chain(picture, chain);
        QImage dropped = picture.copy();
        // holder shares the dropped picture's buffer only in the shared case, and must then still
        // show the untouched source.
        const QImage holder = c.shared ? dropped : QImage();
        // The buffer address is noted before the call, so the result can be checked for reusing
        // it.
        const uchar* pixels = dropped.constBits();
        const QImage got = apply_tone_chain_over(dropped, chain);
        EXPECT_EQ(got.constBits() == pixels, c.written_over) << c.colour << ' ' << c.sharpness;
        EXPECT_EQ(test::max_rgb_difference(got, expected), 0) << c.colour << ' ' << c.sharpness;
        if (c.shared) {
            EXPECT_EQ(test::max_rgb_difference(holder, picture), 0);
        }
    }
}

TEST(Histogram, MeanLumaThroughTables) {
    const QImage picture =
        test::generated(2, 1, [](int x, int) { return x ? QColor(255, 0, 0) : QColor(0, 0, 255); });
    // Two pixels, one pure red and one pure blue, so the red channel's count at 255 is exactly
    // one.
    const RgbHistograms h = rgb_histograms(picture);
    EXPECT_EQ(h.pixels, 2u);
    EXPECT_EQ(h.channel[0][255], 1u);
    // (299 × 255 + 114 × 255) / 2000 = 52.66
    EXPECT_EQ(mean_luma_level(h, identity_luts()), 53);
}

}  // namespace
}  // namespace vexlora
