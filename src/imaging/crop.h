#pragma once

#include <QImage>
#include <QtGlobal>

namespace vexlora {

// A rectangle of whole pixels, from the picture's top-left corner. Wide integers, so that a
// typed rectangle far beyond any picture is refused by the crop rather than wrapped around.
struct PixelRectangle {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const PixelRectangle& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// True when the rectangle is not empty and lies wholly within a picture of that size.
bool fits_within(const PixelRectangle& rectangle, int picture_width, int picture_height);

// Those pixels, exactly (alpha kept). Throws std::invalid_argument naming the picture's size
// when the rectangle is empty or reaches outside the picture.
QImage crop_pixels(const QImage& image, const PixelRectangle& rectangle);

}  // namespace vexlora
