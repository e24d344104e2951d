#include "imaging/quarter_turn.h"

#include "imaging/pixel_permutation.h"

namespace vexlora {

QImage turn_clockwise(const QImage& image, QuarterTurn turn) {
    switch (turn) {
        case QuarterTurn::Clockwise90:
            // The result's top row is the source's left column, read from the bottom up.
            return permute_pixels(image, {true, false, true});
        case QuarterTurn::Clockwise180:
            return permute_pixels(image, {false, true, true});
        case QuarterTurn::Clockwise270:
            break;
    }
    return permute_pixels(image, {true, true, false});
}

}  // namespace vexlora
