#include "imaging/enhance_contrast.h"

#include "imaging/histogram.h"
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

// The mean comes from the histograms (exact integer sums), then one table per level.
QImage enhance_contrast(const QImage& image, double factor) {
    const int grey = mean_luma_level(rgb_histograms(image), identity_luts());
    return apply_luts(image, same_luts(contrast_lut(factor, grey)));
}

}  // namespace vexlora
