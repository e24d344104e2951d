#pragma once
// The orientation a camera records beside the pixels (the EXIF orientation tag): the pixels are
// stored as the sensor saw them, and the tag names the turn and mirror that make them upright.

#include <QImage>

namespace vexlora {

// The tag's values: 1 is upright as stored; 2..8 need a change.
constexpr int ORIENTATION_UPRIGHT = 1;
constexpr int ORIENTATION_LAST = 8;

// True for 2..8, the tags that ask for a change.
bool needs_orientation_change(int tag);

// The picture made upright as the tag says: 2 mirrored left to right, 3 turned 180°, 4 mirrored
// top to bottom, 5 mirrored across the top-left to bottom-right diagonal, 6 turned 90°
// clockwise, 7 mirrored across the other diagonal, 8 turned 90° counter-clockwise. Any other
// value (1, or one no camera writes) leaves the picture as it is. Exact, one pass.
QImage apply_orientation(const QImage& image, int tag);

}  // namespace vexlora
