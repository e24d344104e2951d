/*
 * Checks CropFrame on its own, table by table: the rectangle it starts with for a picture size and
 * an optional ratio, the result of dragging each handle from a given start rectangle by a pixel
 * delta, whole-pixel nudges, and the handle that handle_at finds under a point. The drag table
 * also checks that every result stays inside the picture, so each case doubles as a bounds check.
 * Each case prints its own label or inputs on failure.
 */
#include "ui/tabs/crop_frame.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexlora {
namespace {

// Builds the optional AspectRatio fields in the tables from two numbers.
AspectRatio ratio(double width, double height) {
    return {width, height};
}

struct CentredCase {
    QSize picture;
    std::optional<AspectRatio> ratio;
    QRect expected;
};

TEST(CropFrame, StartsAsTheLargestCentredRectangleOfItsRatio) {
    // Worked cases: 4000×3000 at 1:1 is a 3000 square, left at (4000-3000)/2 = 500; at 16:9 the
    // full width gives height 2250, top (3000-2250)/2 = 375; at 4:5 the full height gives width
    // 2400, left 800; 3×2 at 9:16 keeps the full height, is 1 wide, left 1.
    const CentredCase cases[] = {
        {{4000, 3000}, ratio(1, 1), {500, 0, 3000, 3000}},
        {{4000, 3000}, ratio(16, 9), {0, 375, 4000, 2250}},
        {{4000, 3000}, ratio(4, 5), {800, 0, 2400, 3000}},
        {{4000, 3000}, std::nullopt, {0, 0, 4000, 3000}},
        {{3, 2}, ratio(9, 16), {1, 0, 1, 2}},
        {{1080, 1350}, ratio(1080, 1350), {0, 0, 1080, 1350}},
    };
    for (const CentredCase& c : cases) {
        EXPECT_EQ(CropFrame(c.picture, c.ratio).rect(), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " at "
            << (c.ratio ? c.ratio->width : 0) << ":" << (c.ratio ? c.ratio->height : 0);
    }
}

struct DragCase {
    const char* what;
    QSize picture;
    std::optional<AspectRatio> ratio;
    QRect start;
    CropHandle handle;
    QPoint delta;
    QRect expected;
};

// Each drag starts from `start`, not from the frame the constructor made. The top edge moved 90
// down stops one pixel above the bottom edge (29 + 1 = 30). The 1:1 corner follows the larger
// move, 30, so 50 becomes 80. The 2:1 top-left drag of -20 keeps the corner (140, 120), giving
// 60×30. A 2:1 right edge grows width to 120 and height to 60 about centre y 50. A 2:1 bottom edge
// stops at the picture's bottom (25 + 75 = 100), so width 150 about centre x 100. CropHandle::None
// leaves the constructed full-picture frame.
TEST(CropFrame, DragsKeepTheRatioAndStayInsideThePicture) {
    const DragCase cases[] = {
        {"free corner",
         {100, 100},
         {},
         {10, 10, 20, 20},
         CropHandle::BottomRight,
         {5, -3},
         {10, 10, 25, 17}},
        {"free left edge stops at the picture",
         {100, 100},
         {},
         {10, 10, 20, 20},
         CropHandle::Left,
         {-50, 0},
         {0, 10, 30, 20}},
        {"free edge never inverts",
         {100, 100},
         {},
         {10, 10, 20, 20},
         CropHandle::Top,
         {0, 90},
         {10, 29, 20, 1}},
        {"square corner grows with the farther move",
         {200, 200},
         ratio(1, 1),
         {0, 0, 50, 50},
         CropHandle::BottomRight,
         {10, 30},
         {0, 0, 80, 80}},
        {"square corner stops at the short side",
         {100, 50},
         ratio(1, 1),
         {0, 0, 50, 50},
         CropHandle::BottomRight,
         {100, 100},
         {0, 0, 50, 50}},
        {"top-left corner keeps the bottom-right one",
         {200, 200},
         ratio(2, 1),
         {100, 100, 40, 20},
         CropHandle::TopLeft,
         {-20, 0},
         {80, 90, 60, 30}},
        {"ratio edge grows the other axis about its centre",
         {200, 100},
         ratio(2, 1),
         {50, 25, 100, 50},
         CropHandle::Right,
         {20, 0},
         {50, 20, 120, 60}},
        {"ratio edge limited by the room about the centre",
         {200, 100},
         ratio(2, 1),
         {50, 25, 100, 50},
         CropHandle::Bottom,
         {0, 60},
         {25, 25, 150, 75}},
        {"moving stops at the edges",
         {100, 100},
         {},
         {10, 10, 20, 20},
         CropHandle::Inside,
         {500, -500},
         {80, 0, 20, 20}},
        {"no handle changes nothing",
         {100, 100},
         {},
         {10, 10, 20, 20},
         CropHandle::None,
         {5, 5},
         {0, 0, 100, 100}},
    };
    for (const DragCase& c : cases) {
        CropFrame frame(c.picture, c.ratio);
        frame.drag(c.handle, c.start, c.delta);
        EXPECT_EQ(frame.rect(), c.expected) << c.what;
        EXPECT_TRUE(QRect(QPoint(0, 0), c.picture).contains(frame.rect())) << c.what;
    }
}

// A 100×50 picture at 1:1 starts as a 50 square at x 25. A vertical nudge has no room, so y stays
// 0, and a 1000 step stops at x 100 - 50 = 50.
TEST(CropFrame, NudgesByWholePixelsWithinThePicture) {
    CropFrame frame({100, 50}, ratio(1, 1));  // starts at (25, 0) 50 x 50
    frame.nudge(1, 0);
    EXPECT_EQ(frame.rect(), QRect(26, 0, 50, 50));
    frame.nudge(-10, -10);
    EXPECT_EQ(frame.rect(), QRect(16, 0, 50, 50));
    frame.nudge(1000, 0);
    EXPECT_EQ(frame.rect(), QRect(50, 0, 50, 50));
}

// The frame is 200×100 at (100, 100), with a grab margin of 8. Points within the margin of a
// corner or an edge get that handle. Points inside but away from the edges get Inside, and points
// farther out get None.
TEST(CropFrame, FindsTheHandleUnderThePointer) {
    const QRectF frame(100, 100, 200, 100);
    const struct {
        QPointF point;
        CropHandle expected;
    } cases[] = {
        {{101, 99}, CropHandle::TopLeft},   {{299, 201}, CropHandle::BottomRight},
        {{300, 100}, CropHandle::TopRight}, {{100, 200}, CropHandle::BottomLeft},
        {{104, 150}, CropHandle::Left},     {{200, 196}, CropHandle::Bottom},
        {{200, 150}, CropHandle::Inside},   {{50, 150}, CropHandle::None},
        {{200, 300}, CropHandle::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handle_at(frame, c.point, 8), c.expected) << c.point.x() << "," << c.point.y();
    }
}

}  // namespace
}  // namespace vexlora
