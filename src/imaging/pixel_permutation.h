#pragma once
// The one kernel behind quarter turns, flips and the orientation tags: every one of them moves
// each pixel to a new place without changing it, a member of the eight symmetries of a
// rectangle.

#include <QImage>

namespace vexlora {

// Where an output pixel (x, y) comes from: with `transpose` the source is read at (y, x) and the
// result's sides are swapped; then `mirror_x` reads from the right instead of the left and
// `mirror_y` from the bottom instead of the top.
struct PixelPermutation {
    bool transpose = false;
    bool mirror_x = false;
    bool mirror_y = false;
};

// The permuted picture, exact, on every core; throws Cancelled when the computation is asked to
// stop and PictureMemoryError when the result cannot be allocated.
QImage permute_pixels(const QImage& image, PixelPermutation permutation);

}  // namespace vexlora
