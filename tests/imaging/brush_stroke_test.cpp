// The soft round brush on a synthetic cut-out: what keep and remove leave at the centre, on the
// soft rim and beyond it, and at the picture's border.
#include "imaging/brush_stroke.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace vexlora {
namespace {

constexpr QColor PHOTO(200, 100, 50);
constexpr QColor CUT_OUT(10, 20, 30);  // the cut-out's colours differ from the photo's

// A 40×30 cut-out of one colour with the chosen alpha, the same size as the photo that Keep copies
// colours from.
QImage cut_out_with_alpha(int alpha) {
    QColor colour = CUT_OUT;
    colour.setAlpha(alpha);
    return test::solid(40, 30, colour);
}

TEST(BrushWeight, FullInsideHalfTheRadiusThenFallsSmoothlyToNothing) {
    struct Case {
        double distance;
        double expected;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 1}, Case{7.5, 0.5}, Case{10, 0}, Case{12, 0}}) {
        // Full weight up to half the radius and none from the radius on. At 7.5, midway between 5
        // and 10, the weight is one half.
        EXPECT_NEAR(brush_weight(c.distance, 10), c.expected, 1e-9) << c.distance;
    }
    EXPECT_GT(brush_weight(6, 10), brush_weight(9, 10));
    // A zero radius gives no weight, even at distance 0.
    EXPECT_EQ(brush_weight(0, 0), 0);
}

TEST(BrushStroke, KeepAndRemoveAtCentreRimAndOutside) {
    // A dab of radius 8 centred on pixel (20, 15): pixel centres at distance 0, 6 (the soft
    // rim: weight one half, 128 of 255) and 9 (outside).
    struct Case {
        BrushAction action;
        int alpha_before;
        QPoint where;
        QColor expected;
    };
    const QColor photo_opaque(200, 100, 50, 255);
    const QColor photo_rim(200, 100, 50, 128);
    // At the rim Keep gives 128 and Remove 127, adding up to 255. Keep only raises alpha and
    // Remove only lowers it. Keep takes the photo's colours even where alpha stays at 240, while
    // Remove leaves the cut-out's colours.
    const Case cases[] = {
        {BrushAction::Keep, 0, {20, 15}, photo_opaque},
        {BrushAction::Keep, 0, {26, 15}, photo_rim},
        {BrushAction::Keep, 0, {29, 15}, QColor(10, 20, 30, 0)},
        {BrushAction::Keep, 240, {26, 15}, QColor(200, 100, 50, 240)},  // never lowers alpha
        {BrushAction::Remove, 255, {20, 15}, QColor(10, 20, 30, 0)},
        {BrushAction::Remove, 255, {26, 15}, QColor(10, 20, 30, 127)},
        {BrushAction::Remove, 255, {29, 15}, QColor(10, 20, 30, 255)},
        {BrushAction::Remove, 10, {26, 15}, QColor(10, 20, 30, 10)},  // never raises alpha
    };
    const QImage photo = test::solid(40, 30, PHOTO);
    for (const Case& c : cases) {
        QImage image = cut_out_with_alpha(c.alpha_before);
        // Start and end are the same point, so the segment is a single dab, centred on pixel (20,
        // 15)'s centre.
        const QRect changed = paint_brush_segment(image, photo, QPointF(20.5, 15.5),
                                                  QPointF(20.5, 15.5), 8, c.action);
        // The reported rectangle is the same for every action and starting alpha.
        EXPECT_EQ(changed, QRect(QPoint(12, 7), QPoint(29, 24)));
        EXPECT_EQ(test::pixel(image, c.where.x(), c.where.y()), c.expected)
            << int(c.action) << " " << c.alpha_before << " at " << c.where.x();
    }
}

TEST(BrushStroke, PaintingTwiceChangesNothingMore) {
    const QImage photo = test::solid(40, 30, PHOTO);
    QImage once = cut_out_with_alpha(0);
    paint_brush_segment(once, photo, {10, 10}, {30, 20}, 6, BrushAction::Keep);
    QImage twice = once.copy();
    // The second pass finds every alpha already where Keep puts it, so the image is unchanged.
    paint_brush_segment(twice, photo, {10, 10}, {30, 20}, 6, BrushAction::Keep);
    EXPECT_EQ(once, twice);
}

TEST(BrushStroke, ASegmentLeavesNoGapBetweenItsEnds) {
    QImage image = cut_out_with_alpha(255);
    // A null QImage is passed as the photo. Every pixel between the ends must reach alpha 0, so
    // the dabs along the segment must not leave gaps.
    paint_brush_segment(image, QImage(), {2, 15}, {38, 15}, 3, BrushAction::Remove);
    for (int x = 2; x < 38; ++x) {
        EXPECT_EQ(image.pixelColor(x, 15).alpha(), 0) << x;
    }
}

TEST(BrushStroke, AtThePicturesBorderOnlyItsPixelsChange) {
    const QImage photo = test::solid(40, 30, PHOTO);
    struct Case {
        QPointF centre;
        QRect expected;
    };
    // Dabs of radius 10 at the top-left and bottom-right corners report rectangles clipped to the
    // picture. A dab wholly left of the picture reports an empty rectangle.
    for (const Case& c : {Case{{0, 0}, QRect(0, 0, 11, 11)}, Case{{40, 30}, QRect(30, 20, 10, 10)},
                          Case{{-30, 5}, QRect()}}) {
        QImage image = cut_out_with_alpha(0);
        const QRect changed =
            paint_brush_segment(image, photo, c.centre, c.centre, 10, BrushAction::Keep);
        EXPECT_EQ(changed, c.expected) << c.centre.x();
        EXPECT_EQ(image.size(), QSize(40, 30));
        if (!c.expected.isEmpty()) {
            // The corner pixel nearest the dab's centre lies well inside it, so Keep makes it
            // opaque.
            const QPoint corner =
                c.expected.topLeft() == QPoint(0, 0) ? QPoint(0, 0) : QPoint(39, 29);
            EXPECT_EQ(image.pixelColor(corner).alpha(), 255);
        }
    }
}

TEST(BrushStroke, KeepWithoutAPhotoOfTheSameSizeKeepsTheCutOutsColours) {
    QImage image = cut_out_with_alpha(0);
    // The 5×5 photo does not match the 40×30 cut-out. Keep still raises alpha, but the colour
    // stays the cut-out's.
    paint_brush_segment(image, test::solid(5, 5, PHOTO), {20, 15}, {20, 15}, 4, BrushAction::Keep);
    EXPECT_EQ(test::pixel(image, 20, 15), QColor(10, 20, 30, 255));
}

}  // namespace
}  // namespace vexlora
