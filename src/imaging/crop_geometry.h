#pragma once
// Where the crops fall: the largest rectangle of a ratio within a picture, and the part of a
// straightened picture that holds no empty corner.

#include <QSize>

#include "imaging/crop.h"

namespace vexlora {

// Width to height, both positive ("4:5" is {4, 5}).
struct AspectRatio {
    double width = 1;
    double height = 1;
    bool operator==(const AspectRatio& o) const { return width == o.width && height == o.height; }
};

// The largest rectangle of that ratio within the picture, centred (an odd pixel left over goes
// to the right or the bottom). One side is the picture's whole side; the other is rounded to
// the nearest pixel, at least 1.
PixelRectangle largest_centred_rectangle(QSize picture, AspectRatio ratio);

// The largest rectangle of the picture's own aspect ratio, centred on the picture's centre,
// that stays wholly inside the picture once it is turned by `degrees` about its centre: the
// size a straightened picture is cut to so that no corner is empty. Whole pixels, rounded down,
// at least 1 × 1.
QSize straightened_size(QSize picture, double degrees);

}  // namespace vexlora
