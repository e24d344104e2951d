/*
 * Tests the rendering of a picture into a scaled, offset view and the per-channel histograms of
 * its shown pixels. Each render goes into a new premultiplied RGBA8888 target with new scratch,
 * and pixels are read back as RGB colours to compare with the generator's straight ones. The view
 * tests cover exact 1:1 placement, repeated pixels in close-ups, no bleed from colours under
 * transparency, averaging when shrinking, and transparency outside the picture's scaled square.
 * The histogram test checks which pixels are counted, luma rounding, a sampling step, and
 * agreement across pixel formats.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

#include "imaging/histogram.h"
#include "imaging/scaled_view.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// Every pixel different from its neighbours, so a shift by one shows.
QColor pattern(int x, int y) {
    // Each channel is reduced modulo 256, so pattern(1, 0) is (7, 5, 17) and pattern(0, 0) is (0,
    // 0, 17).
    return QColor((x * 7 + y * 3) % 256, (x * 5 + y * 11) % 256, (x * y + 17) % 256);
}

QImage view_of(const QImage& picture, double scale, QPointF origin, QSize view) {
    QImage target(view, QImage::Format_RGBA8888_Premultiplied);
    // A new scratch for every render, so no state carries over from one render to the next.
    ScaledViewScratch scratch;
    render_scaled_view(picture, scale, origin, target, scratch);
    return target;
}

// The view is premultiplied, so pixels are read as RGB colours to compare them with pattern's
// straight colours.
QColor at(const QImage& premultiplied, int x, int y) {
    return premultiplied.pixelColor(x, y).toRgb();
}

TEST(ScaledView, AtActualPixelsEveryViewPixelIsOnePicturePixel) {
    const QImage picture = test::generated(300, 200, pattern);
    for (const QPointF origin : {QPointF(-37, -21), QPointF(0, 0), QPointF(12, 5)}) {
        const QImage view = view_of(picture, 1.0, origin, QSize(120, 90));
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                // The picture pixel under view pixel x is x minus the origin; with origin -37,
                // view x 0 shows picture x 37. All origins are whole numbers, so int() is exact.
                const int px = x - int(origin.x());
                const int py = y - int(origin.y());
                // Outside the picture's 300 × 200 area, the expected pixel is fully transparent.
                const QColor expected = px < 300 && py < 200 && px >= 0 && py >= 0
                                            ? pattern(px, py)
                                            : QColor(0, 0, 0, 0);
                ASSERT_EQ(at(view, x, y), expected)
                    << x << "," << y << " origin " << origin.x() << "," << origin.y();
            }
        }
    }
}

// Above 200 % each picture pixel is a solid square: single pixels can be inspected.
TEST(ScaledView, CloseUpsRepeatEachPixelWithoutMixing) {
    const QImage picture = test::generated(40, 30, pattern);
    for (const int zoom : {3, 4, 8}) {
        // The origin is a negative multiple of zoom, so view (0, 0) starts a whole block of
        // picture pixel (5, 2). At zoom 3, view x 99 shows 5 + 33 = 38, still inside the 40-wide
        // picture.
        const QPointF origin(-zoom * 5, -zoom * 2);
        const QImage view = view_of(picture, zoom, origin, QSize(100, 80));
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                ASSERT_EQ(at(view, x, y), pattern(5 + x / zoom, 2 + y / zoom))
                    << "at " << zoom * 100 << " %: " << x << "," << y;
            }
        }
    }
}

// Shrunk or interpolated, the colour kept under transparent pixels never shows at the edge.
TEST(ScaledView, TransparentColoursDoNotBleedAtAnyScale) {
    const QImage cut_out = test::generated(400, 300, [](int x, int) {
        // The stripes are three pixels wide and alternate opaque red with fully transparent blue.
        // Any visible blue must come from the hidden colour.
        return (x / 3) % 2 ? QColor(255, 0, 0, 255) : QColor(0, 0, 255, 0);
    });
    for (const double scale : {0.05, 0.13, 0.3, 0.5, 0.8, 1.5, 2.0}) {
        const QImage view = view_of(cut_out, scale, QPointF(0, 0), QSize(200, 150));
        int most_blue = 0;
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                const QColor c = at(view, x, y);
                // Nearly transparent pixels are skipped, since their straight colour comes from
                // very small numbers.
                if (c.alpha() > 8) {
                    most_blue = std::max(most_blue, c.blue());
                }
            }
        }
        EXPECT_LE(most_blue, 2) << "scale " << scale;
    }
}

// Shrinking averages: fine black and white lines turn grey rather than flickering to one.
TEST(ScaledView, ShrinkingAveragesRatherThanPicksPixels) {
    const QImage lines = test::generated(
        1000, 800, [](int x, int) { return x % 2 ? QColor(Qt::white) : QColor(Qt::black); });
    for (const double scale : {0.5, 0.25, 0.1, 0.031}) {
        const QImage view = view_of(lines, scale, QPointF(0, 0), QSize(100, 80));
        // Even at 0.031 the picture spans 31 view pixels, so (10, 10) lies inside it.
        const QColor middle = at(view, 10, 10);
        EXPECT_NEAR(middle.red(), 128, 20) << "scale " << scale;
    }
}

// Only the picture's own square is drawn; the rest of the view stays transparent.
TEST(ScaledView, OutsideThePictureTheViewIsTransparent) {
    const QImage picture = test::solid(10, 10, Qt::green);
    struct Case {
        double scale;
        QPointF origin;
        QRect covered;
    };
    // Each covered square is the origin plus 10 × scale: 40 at 4.0, 15 at 1.5 and 5 at 0.5.
    for (const Case& c : {Case{1.0, {20, 30}, {20, 30, 10, 10}}, Case{4.0, {8, 4}, {8, 4, 40, 40}},
                          Case{1.5, {10, 10}, {10, 10, 15, 15}}, Case{0.5, {2, 2}, {2, 2, 5, 5}}}) {
        const QImage view = view_of(picture, c.scale, c.origin, QSize(64, 64));
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool inside = c.covered.contains(x, y);
                ASSERT_EQ(at(view, x, y).alpha(), inside ? 255 : 0)
                    << "scale " << c.scale << " at " << x << "," << y;
            }
        }
    }
}

TEST(ShownHistograms, CountsTheShownPixelsPerChannelAndLuma) {
    // 3 red, 2 green, 1 blue, 1 mid grey half transparent, 2 fully transparent (never counted).
    const QColor colours[] = {QColor(255, 0, 0),          QColor(255, 0, 0),  QColor(255, 0, 0),
                              QColor(0, 255, 0),          QColor(0, 255, 0),  QColor(0, 0, 255),
                              QColor(100, 100, 100, 128), QColor(9, 9, 9, 0), QColor(200, 0, 0, 0)};
    const QImage picture = test::generated(9, 1, [&colours](int x, int) { return colours[x]; });
    const ShownHistograms h = shown_histograms(picture);
    // Nine pixels minus the two with alpha 0 leaves 7.
    EXPECT_EQ(h.pixels, 7u);
    const auto& red = h.channel[ShownHistograms::RED];
    const auto& green = h.channel[ShownHistograms::GREEN];
    const auto& luma = h.channel[ShownHistograms::LUMA];
    EXPECT_EQ(red[255], 3u);
    // The two greens and the one blue give red level 0.
    EXPECT_EQ(red[0], 3u);
    EXPECT_EQ(red[100], 1u);
    EXPECT_EQ(green[255], 2u);
    EXPECT_EQ(h.channel[ShownHistograms::BLUE][255], 1u);
    // 0.299 × 255 = 76.2, 0.587 × 255 = 149.7, 0.114 × 255 = 29.1
    EXPECT_EQ(luma[76], 3u);
    // 149.7 rounds to 150; the grey's equal channels give luma 100.
    EXPECT_EQ(luma[150], 2u);
    EXPECT_EQ(luma[29], 1u);
    EXPECT_EQ(luma[100], 1u);
    EXPECT_EQ(red[9] + red[200], 0u);
    EXPECT_EQ(shown_histograms(QImage()).pixels, 0u);
    // Every other pixel: the first, third, fifth (red), seventh (grey) and ninth (transparent).
    const ShownHistograms sampled = shown_histograms(picture, 2);
    // A step of 2 samples indices 0, 2, 4, 6 and 8. Index 8 is fully transparent, which leaves 4
    // counted.
    EXPECT_EQ(sampled.pixels, 4u);
    EXPECT_EQ(sampled.channel[ShownHistograms::RED][255], 2u);
    EXPECT_EQ(sampled.channel[ShownHistograms::GREEN][255], 1u);
    EXPECT_EQ(sampled.channel[ShownHistograms::LUMA][100], 1u);
    // A preview's premultiplied pixels count as their straight colours.
    for (const QImage::Format format :
         {QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB32_Premultiplied,
          QImage::Format_ARGB32}) {
        // Straight ARGB32 sits beside the two premultiplied formats; all three must give the same
        // counts as the original.
        const ShownHistograms from_preview = shown_histograms(picture.convertToFormat(format));
        EXPECT_EQ(from_preview.channel, h.channel) << format;
        EXPECT_EQ(from_preview.pixels, h.pixels) << format;
    }
}

}  // namespace
}  // namespace vexlora
