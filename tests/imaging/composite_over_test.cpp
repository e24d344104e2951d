// Straight-alpha "over" on hand-worked pixels.
#include <gtest/gtest.h>

#include "imaging/composite_over.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

// One case: a foreground and a background colour, each filling its picture, and the straight-alpha
// result expected at every pixel.
struct OverCase {
    const char* name;
    QColor foreground;
    QColor background;
    QColor expected;
};

// Worked by hand with a = value / 255: alpha = af + ab(1 − af), colour = (cf·af + cb·ab(1 − af)) /
// alpha.
const OverCase OVER_CASES[] = {
    {"transparent foreground keeps the background", QColor(10, 20, 30, 0),
     QColor(200, 100, 50, 128), QColor(200, 100, 50, 128)},
    {"opaque foreground covers", QColor(10, 20, 30, 255), QColor(200, 100, 50, 77),
     QColor(10, 20, 30, 255)},
    // af = 128/255: red 255·af = 128.0, blue 255·(1 − af) = 127.0, alpha 1.
    {"half over opaque", QColor(255, 0, 0, 128), QColor(0, 0, 255, 255), QColor(128, 0, 127, 255)},
    // af = 0.4, ab = 0.2: alpha 0.52 (132.6), red 80/0.52 = 153.8, blue 24/0.52 = 46.2.
    {"partial over partial", QColor(200, 100, 0, 102), QColor(0, 100, 200, 51),
     QColor(154, 100, 46, 133)},
    {"partial over transparent keeps its colour", QColor(40, 80, 120, 64), QColor(255, 255, 255, 0),
     QColor(40, 80, 120, 64)},
};

TEST(CompositeOver, HandWorkedPixels) {
    for (const OverCase& c : OVER_CASES) {
        const QImage result =
            composite_over(test::solid(3, 2, c.foreground), test::solid(3, 2, c.background));
        ASSERT_EQ(result.size(), QSize(3, 2)) << c.name;
        // Checks the last pixel, (2, 1), so the whole picture must be composited and not only its
        // first pixel.
        EXPECT_EQ(test::pixel(result, 2, 1), c.expected)
            << c.name << ": got " << test::pixel(result, 2, 1).name(QColor::HexArgb).toStdString();
    }
}

TEST(CompositeOver, WorksPerPixel) {
    const QImage foreground =
        test::generated(4, 1, [](int x, int) { return QColor(255, 255, 255, x == 0 ? 255 : 0); });
    const QImage result = composite_over(foreground, test::solid(4, 1, QColor(0, 0, 0, 255)));
    EXPECT_EQ(test::pixel(result, 0, 0), QColor(255, 255, 255, 255));
    EXPECT_EQ(test::pixel(result, 3, 0), QColor(0, 0, 0, 255));
}

TEST(CompositeOver, RefusesDifferentSizes) {
    // 3×2 and 2×3 have the same number of pixels, yet the call is refused: the shapes must match,
    // not just the pixel counts.
    EXPECT_THROW(composite_over(test::solid(3, 2, Qt::red), test::solid(2, 3, Qt::blue)),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vexlora
