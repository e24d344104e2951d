#include "imaging/enhance_brightness.h"

#include "imaging/channel_lut.h"

namespace vexlora {

// The degenerate image is black, so the blend is one table per level.
QImage enhance_brightness(const QImage& image, double factor) {
    return apply_luts(image, same_luts(factor_lut(factor)));
}

}  // namespace vexlora
