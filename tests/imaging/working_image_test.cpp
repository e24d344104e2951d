#include <gtest/gtest.h>

#include "imaging/working_image.h"

namespace vexlora {
namespace {

// Large images live in memory of our own: they must behave as any working image.
TEST(WorkingImage, LargeAndSmallBehaveAsWorkingImages) {
    for (const QSize size : {QSize(3, 2), QSize(2100, 1100)}) {
        QImage image = allocate_working_image(size.width(), size.height());
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), WORKING_FORMAT);
        EXPECT_EQ(image.bytesPerLine(), 4 * size.width());
        image.fill(QColor(1, 2, 3, 4));
        EXPECT_TRUE(image.isDetached());
        QImage copy = image;
        copy.setPixelColor(0, 0, QColor(9, 9, 9, 9));  // copy-on-write: the first stays
        EXPECT_EQ(image.pixelColor(0, 0), QColor(1, 2, 3, 4));
        EXPECT_EQ(copy.pixelColor(size.width() - 1, size.height() - 1), QColor(1, 2, 3, 4));
    }
}

}  // namespace
}  // namespace vexlora
