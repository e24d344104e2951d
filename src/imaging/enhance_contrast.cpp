/*
 * Builds the contrast table by blending each of the 256 levels with one fixed grey level.
 */
#include "imaging/enhance_contrast.h"

#include "imaging/levels.h"

namespace vexlora {

ChannelLut contrast_lut(double factor, int grey_level) {
    const BlendTable blend(factor);
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        lut[i] = blend(grey_level, i);
    }
    return lut;
}

}  // namespace vexlora
