#include "imaging/orientation.h"

#include "imaging/pixel_permutation.h"
#include "imaging/working_image.h"

namespace vexlora {

bool needs_orientation_change(int tag) {
    return tag > ORIENTATION_UPRIGHT && tag <= ORIENTATION_LAST;
}

QImage apply_orientation(const QImage& image, int tag) {
    // Indexed by tag: {transpose, mirror_x, mirror_y} as permute_pixels reads them.
    static constexpr PixelPermutation PERMUTATIONS[] = {
        {false, false, false},  // 0: not a tag
        {false, false, false},  // 1: upright
        {false, true, false},   // 2: mirrored left to right
        {false, true, true},    // 3: turned 180°
        {false, false, true},   // 4: mirrored top to bottom
        {true, false, false},   // 5: transposed
        {true, false, true},    // 6: turned 90° clockwise
        {true, true, true},     // 7: transversed
        {true, true, false},    // 8: turned 90° counter-clockwise
    };
    if (!needs_orientation_change(tag)) {
        return to_working_image(image);
    }
    return permute_pixels(image, PERMUTATIONS[tag]);
}

}  // namespace vexlora
