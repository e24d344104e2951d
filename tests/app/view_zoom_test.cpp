// The zoom and pan arithmetic the two preview boxes share.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/shell/view_zoom.h"

namespace vexlora {
namespace {

const QSizeF BOX(600, 400);

QPointF picture_under(const ViewRegion& region, QSize picture, QPointF view_point) {
    return region_mapping(picture, picture, BOX, region).to_picture(view_point);
}

ViewRegion zoomed_to(double zoom, QPointF centre) {
    return ViewRegion{false, zoom, centre};
}

TEST(ViewZoom, ThePointUnderTheCursorStaysPut) {
    struct Case {
        const char* what;
        QSize picture;
        ViewRegion start;
        double steps;
        QPointF cursor;
    };
    const QSize photo(6000, 4000);  // fit: 10 %
    for (const Case& c : {
             Case{"in from fit, off centre", photo, ViewRegion{}, 1, {150, 100}},
             Case{"in from fit, a corner of the view", photo, ViewRegion{}, 3, {5, 395}},
             Case{"in at 100 %", photo, zoomed_to(1, {0.3, 0.6}), 1, {420, 77}},
             Case{"out at 800 %", photo, zoomed_to(8, {0.5, 0.5}), -1, {100, 300}},
             Case{"a touchpad's fraction of a step",
                  photo,
                  zoomed_to(2, {0.7, 0.2}),
                  0.3,
                  {333, 222}},
             Case{"several steps at once", photo, zoomed_to(0.5, {0.5, 0.5}), 4, {500, 50}},
             Case{"a tall picture", QSize(1000, 5000), zoomed_to(1, {0.5, 0.4}), -2, {300, 10}},
         }) {
        SCOPED_TRACE(c.what);
        const QPointF before = picture_under(c.start, c.picture, c.cursor);
        const ViewRegion after = zoom_stepped(c.start, c.steps, c.cursor, c.picture, BOX);
        ASSERT_FALSE(after.fit);
        EXPECT_NEAR(after.zoom, effective_zoom(c.start, c.picture, BOX) * std::pow(1.25, c.steps),
                    1e-9);
        // Within the rounding of the origin to whole view pixels.
        const QPointF now = picture_under(after, c.picture, c.cursor);
        EXPECT_NEAR(now.x(), before.x(), 0.5 / after.zoom + 1e-9);
        EXPECT_NEAR(now.y(), before.y(), 0.5 / after.zoom + 1e-9);
    }
}

TEST(ViewZoom, ZoomStaysBetweenFitAndEightHundredPercent) {
    const QSize photo(6000, 4000);
    ViewRegion region;
    for (int i = 0; i < 40; ++i) {
        region = zoom_stepped(region, 1, {300, 200}, photo, BOX);
    }
    EXPECT_DOUBLE_EQ(region.zoom, MOST_ZOOM);
    for (int i = 0; i < 40 && !region.fit; ++i) {
        region = zoom_stepped(region, -1, {300, 200}, photo, BOX);
    }
    EXPECT_TRUE(region.fit) << "stepping out ends at fit, not below it";
    EXPECT_TRUE(zoom_stepped(region, -1, {300, 200}, photo, BOX).fit);

    // A step that would pass fit lands on it, from either side.
    EXPECT_TRUE(zoom_stepped(zoomed_to(0.11, {0.5, 0.5}), -1, {0, 0}, photo, BOX).fit);
    EXPECT_TRUE(zoomed_about(ViewRegion{}, 0.1, {10, 10}, photo, BOX).fit) << "fit's own scale";
    EXPECT_DOUBLE_EQ(zoomed_about(ViewRegion{}, 50, {10, 10}, photo, BOX).zoom, MOST_ZOOM);
}

// A small picture is enlarged at fit; 100 % shows it smaller, and stepping back up stops at fit.
TEST(ViewZoom, SmallPicturesMayBeSeenAtActualPixels) {
    const QSize icon(60, 40);  // fit: 1000 %, above the usual most
    EXPECT_DOUBLE_EQ(fit_scale(icon, BOX), 10.0);
    EXPECT_DOUBLE_EQ(most_zoom(icon, BOX), 10.0);
    EXPECT_DOUBLE_EQ(least_zoom(icon, BOX), ACTUAL_PIXELS);
    EXPECT_TRUE(zoom_stepped(ViewRegion{}, 1, {300, 200}, icon, BOX).fit) << "no further in";
    ViewRegion region = zoomed_about(ViewRegion{}, ACTUAL_PIXELS, {300, 200}, icon, BOX);
    ASSERT_FALSE(region.fit);
    EXPECT_DOUBLE_EQ(region.zoom, 1.0);
    // Smaller than the view both ways: centred, on whole pixels.
    EXPECT_EQ(region_mapping(icon, icon, BOX, region).origin, QPointF(270, 180));
    int steps = 0;
    while (!region.fit && steps < 20) {
        region = zoom_stepped(region, 1, {300, 200}, icon, BOX);
        ++steps;
    }
    EXPECT_TRUE(region.fit);
    EXPECT_EQ(steps, 11) << "1.25^10 = 9.3, the 11th step stops at fit's 10";
}

// Dragging never pulls the picture away from an edge it covers, and is nothing at fit.
TEST(ViewZoom, PanningStopsAtThePicturesEdges) {
    const QSize photo(2000, 1000);
    const ViewRegion at_100 = zoomed_to(1, {0.5, 0.5});
    struct Case {
        QPointF drag;
        QPointF origin;  // where the picture's corner ends
    };
    for (const Case& c :
         {Case{{5000, 5000}, {0, 0}}, Case{{-5000, -5000}, {600 - 2000, 400 - 1000}},
          Case{{30, -20}, {-700 + 30, -300 - 20}}}) {
        const ViewRegion moved = panned(at_100, c.drag, photo, BOX);
        EXPECT_EQ(region_mapping(photo, photo, BOX, moved).origin, c.origin)
            << c.drag.x() << "," << c.drag.y();
    }
    EXPECT_TRUE(panned(ViewRegion{}, {50, 50}, photo, BOX).fit);
    // A side the picture does not fill stays centred whatever the drag: 2000 × 1000 at 30 % is
    // 600 × 300 in a 600 × 400 view.
    const ViewRegion wide = zoomed_to(0.3, {0.5, 0.5});
    EXPECT_DOUBLE_EQ(
        region_mapping(photo, photo, BOX, panned(wide, {0, 80}, photo, BOX)).origin.y(), 50);
}

// Both boxes show the same part of their pictures, whatever their sizes: the zoom counts the
// reference's pixels, and the other picture is scaled by the widths.
TEST(ViewZoom, LockedRegionsMatchByRelativePosition) {
    const QSize reference(4000, 3000);
    struct Case {
        const char* what;
        QSize other;
    };
    const ViewRegion region = zoomed_to(1, {0.3, 0.7});
    const QPointF middle(300, 200);
    for (const Case& c :
         {Case{"the same size", reference}, Case{"halved", QSize(2000, 1500)},
          Case{"doubled", QSize(8000, 6000)}, Case{"cropped to a square", QSize(3000, 3000)}}) {
        SCOPED_TRACE(c.what);
        const ViewMapping own = region_mapping(reference, reference, BOX, region);
        const ViewMapping other = region_mapping(c.other, reference, BOX, region);
        EXPECT_DOUBLE_EQ(other.scale, 1.0 * reference.width() / c.other.width());
        const QPointF here = own.to_picture(middle);
        const QPointF there = other.to_picture(middle);
        EXPECT_NEAR(there.x() / c.other.width(), here.x() / reference.width(), 1e-3);
        if (c.other.width() * reference.height() == c.other.height() * reference.width()) {
            EXPECT_NEAR(there.y() / c.other.height(), here.y() / reference.height(), 1e-3);
        }
    }
}

// Zoomed, every picture pixel starts on a whole view pixel: at 100 % they are one to one.
TEST(ViewZoom, ZoomedOriginsLieOnWholePixels) {
    const QSize photo(4001, 2999);
    for (const QPointF centre :
         {QPointF(0.123, 0.456), QPointF(0.5, 0.5), QPointF(0.9999, 0.0001)}) {
        for (const double zoom : {1.0, 2.5, 8.0, 0.37}) {
            const QPointF origin =
                region_mapping(photo, photo, BOX, zoomed_to(zoom, centre)).origin;
            EXPECT_EQ(origin.x(), std::round(origin.x()));
            EXPECT_EQ(origin.y(), std::round(origin.y()));
        }
    }
}

}  // namespace
}  // namespace vexlora
