// A touch-up's strokes on a synthetic cut-out: undo stroke by stroke, the tiles they touched, and
// the colour estimate run again on those tiles only.
#include "imaging/touch_up_canvas.h"
#include "imaging/alpha_mask.h"

#include <gtest/gtest.h>

#include "imaging/subject_colours.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

constexpr int W = 300;
constexpr int H = 200;

// A photo of a red subject (left half) before a blue background.
QColor photo_pixel(int x, int) {
    return x < W / 2 ? QColor(220, 30, 30) : QColor(30, 30, 220);
}

// The network's cut-out: its alpha ends in a soft edge 10 pixels too far right, whose colours
// are the old background's mixed in (what a cut-out holds before the colour estimate).
QImage network_cut_out() {
    return test::generated(W, H, [](int x, int y) {
        QColor c = photo_pixel(x, y);
        c.setAlpha(x < 155 ? 255 : x < 165 ? 255 - 25 * (x - 155) : 0);
        return c;
    });
}

TEST(TouchUpCanvas, EachStrokeIsUndoneOnItsOwnAndUndoBeyondTheFirstDoesNothing) {
    const QImage start = network_cut_out();
    TouchUpCanvas canvas(start, test::generated(W, H, photo_pixel));
    canvas.begin_stroke({200, 50}, 10, BrushAction::Keep);
    canvas.extend_stroke({260, 60});
    canvas.end_stroke();
    const QImage after_first = canvas.image().copy();
    canvas.begin_stroke({20, 150}, 15, BrushAction::Remove);
    canvas.extend_stroke({20, 190});
    canvas.end_stroke();
    EXPECT_EQ(canvas.stroke_count(), 2);
    EXPECT_EQ(canvas.image().pixelColor(20, 170).alpha(), 0);

    EXPECT_FALSE(canvas.undo_stroke().isEmpty());
    EXPECT_EQ(canvas.image(), after_first);
    EXPECT_FALSE(canvas.undo_stroke().isEmpty());
    EXPECT_EQ(canvas.image(), start);
    EXPECT_TRUE(canvas.undo_stroke().isEmpty());
    EXPECT_FALSE(canvas.changed());
}

TEST(TouchUpCanvas, TheCanvasNeverChangesThePictureItWasGiven) {
    const QImage start = network_cut_out();
    const QImage kept = start.copy();
    TouchUpCanvas canvas(start, QImage());
    canvas.begin_stroke({150, 100}, 30, BrushAction::Remove);
    canvas.end_stroke();
    EXPECT_EQ(start, kept);
    EXPECT_NE(canvas.image(), kept);
}

TEST(TouchUpCanvas, AStrokeWhollyOutsideThePictureLeavesNoStroke) {
    TouchUpCanvas canvas(network_cut_out(), QImage());
    canvas.begin_stroke({-100, -100}, 5, BrushAction::Keep);
    canvas.extend_stroke({-50, -100});
    canvas.end_stroke();
    EXPECT_EQ(canvas.stroke_count(), 0);
    EXPECT_TRUE(canvas.touched_tiles().empty());
}

TEST(TouchUpCanvas, TouchedTilesAreTheStrokesOwnAndGoWithTheirUndo) {
    TouchUpCanvas canvas(network_cut_out(), QImage());
    canvas.begin_stroke({10, 10}, 4, BrushAction::Remove);  // tile (0, 0) only
    canvas.end_stroke();
    canvas.begin_stroke({250, 150}, 4, BrushAction::Remove);  // tile (1, 1) only
    canvas.extend_stroke({290, 150});                         // and (2, 1)
    canvas.end_stroke();
    const int t = TOUCH_UP_TILE;
    EXPECT_EQ(canvas.touched_tiles(), (std::vector<QRect>{QRect(0, 0, t, t), QRect(t, t, t, H - t),
                                                          QRect(2 * t, t, W - 2 * t, H - t)}));
    canvas.undo_stroke();
    EXPECT_EQ(canvas.touched_tiles(), (std::vector<QRect>{QRect(0, 0, t, t)}));
}

TEST(TouchUpColours, TouchedTilesMatchTheWholeEstimateAndTheRestStaysExactly) {
    const QImage photo = test::generated(W, H, photo_pixel);
    TouchUpCanvas canvas(network_cut_out(), photo);
    // Remove the soft edge that lies too far right and paint it back where it belongs, on the
    // first row of tiles only.
    canvas.begin_stroke({160, 20}, 8, BrushAction::Remove);
    canvas.extend_stroke({160, 100});
    canvas.end_stroke();
    const QImage finished = canvas.finished();

    // The estimate over the whole picture from the photo's colours and the painted alpha.
    QImage whole_source = photo.copy();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            QColor c = whole_source.pixelColor(x, y);
            c.setAlpha(canvas.image().pixelColor(x, y).alpha());
            whole_source.setPixelColor(x, y, c);
        }
    }
    const QImage whole = with_subject_colours(whole_source);
    const std::vector<QRect> tiles = canvas.touched_tiles();
    ASSERT_FALSE(tiles.empty());
    int differing_outside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool touched = std::any_of(tiles.begin(), tiles.end(),
                                             [&](const QRect& r) { return r.contains(x, y); });
            if (touched) {
                ASSERT_EQ(finished.pixelColor(x, y), whole.pixelColor(x, y)) << x << "," << y;
            } else {
                differing_outside +=
                    finished.pixelColor(x, y) != canvas.image().pixelColor(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(differing_outside, 0);
    // Untouched, the lower rows of tiles still carry the cut-out's own soft edge.
    EXPECT_EQ(finished.pixelColor(160, 150), network_cut_out().pixelColor(160, 150));
}

TEST(TouchUpColours, AKeptEdgeTakesTheSubjectsColourNotTheOldBackgrounds) {
    // The cut-out's partial pixels carry a mix of red and blue; kept back with a soft rim over
    // the red subject, the rim must come out red.
    QImage cut_out = test::generated(W, H, [](int x, int) {
        return x < 100 ? QColor(220, 30, 30, 255) : QColor(125, 30, 125, 0);
    });
    const QImage photo = test::solid(W, H, QColor(220, 30, 30));
    TouchUpCanvas canvas(cut_out, photo);
    canvas.begin_stroke({100, 100}, 20, BrushAction::Keep);
    canvas.end_stroke();
    const QImage finished = canvas.finished();
    const QColor rim = finished.pixelColor(100 + 17, 100);
    ASSERT_GT(rim.alpha(), 0);
    ASSERT_LT(rim.alpha(), 255);
    EXPECT_EQ(rim.red(), 220);
    EXPECT_EQ(rim.blue(), 30);
}

TEST(TouchUpColours, HasTransparentPixels) {
    struct Case {
        QImage picture;
        bool expected;
    };
    QImage one_clear = test::solid(9, 9, QColor(1, 2, 3));
    one_clear.setPixelColor(8, 8, QColor(1, 2, 3, 254));
    for (const Case& c : {Case{test::solid(9, 9, QColor(1, 2, 3)), false}, Case{one_clear, true},
                          Case{QImage(4, 4, QImage::Format_RGB32), false}, Case{QImage(), false}}) {
        EXPECT_EQ(has_transparency(c.picture), c.expected);
    }
}

}  // namespace
}  // namespace vexlora
