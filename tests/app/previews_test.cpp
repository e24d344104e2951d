#include <gtest/gtest.h>

#include <QPixmap>

#include "support/fixtures.h"
#include "ui/shell/previews.h"

namespace vexlora {
namespace {

// The largest blue value in the preview, in straight colours.
int most_blue(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0) {
                worst = std::max(worst, c.blue());
            }
        }
    }
    return worst;
}

// A cut-out: opaque red stripes between transparent pixels that still store the removed
// background's blue. Averaged straight, the preview's edges would turn purple.
TEST(PreviewShrink, TransparentColoursDoNotBleedIntoTheEdges) {
    for (const QSize size : {QSize(1800, 1200), QSize(900, 600), QSize(700, 500)}) {
        const QImage cut_out = test::generated(size.width(), size.height(), [](int x, int) {
            return x % 2 ? QColor(255, 0, 0, 255) : QColor(0, 0, 255, 0);
        });
        const QPixmap preview = image_to_qpixmap(cut_out, QSize(600, 400));
        EXPECT_LE(most_blue(preview), 2) << size.width() << "x" << size.height();
    }
}

TEST(PreviewShrink, ThinPicturesKeepAtLeastOnePixelEachWay) {
    struct Case {
        QSize image;
        QSize expected;
    };
    for (const Case& c :
         {Case{{1000, 1}, {600, 1}}, Case{{1, 1000}, {1, 400}}, Case{{100000, 3}, {600, 1}}}) {
        const QPixmap pixmap = image_to_qpixmap(
            test::solid(c.image.width(), c.image.height(), Qt::green), QSize(600, 400));
        EXPECT_EQ(pixmap.size(), c.expected) << c.image.width() << "x" << c.image.height();
        EXPECT_EQ(pixmap.toImage().pixelColor(0, 0), QColor(Qt::green));
    }
}

}  // namespace
}  // namespace vexlora
