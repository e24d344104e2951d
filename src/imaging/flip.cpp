/*
 * Mirrors a picture by passing permute_pixels a permutation with its second or third flag set,
 * depending on the axis.
 */
#include "imaging/flip.h"

#include "imaging/pixel_permutation.h"

namespace vexlora {

QImage flip(const QImage& image, FlipAxis axis) {
    return permute_pixels(image, axis == FlipAxis::Horizontal
                                     ? PixelPermutation{false, true, false}
                                     : PixelPermutation{false, false, true});
}

}  // namespace vexlora
