#include "tools/enhancement.h"

#include <algorithm>

#include "imaging/auto_contrast.h"
#include "imaging/enhance_contrast.h"
#include "imaging/median_3x3.h"
#include "imaging/tone_chain.h"
#include "imaging/unsharp_mask.h"

namespace vexlora::enhancement {

// The five steps as one pass (the tone chain gives exactly the steps' results in order); the
// contrast grey is the mean luma after the first two steps, taken from the histograms.
QImage auto_enhance(const QImage& image) {
    const RgbHistograms histograms = rgb_histograms(image);
    const RgbLuts stretched = auto_contrast_luts(histograms, AUTO_CONTRAST_CUTOFF);
    const RgbLuts brighter = compose(stretched, same_luts(factor_lut(AUTO_BRIGHTNESS)));
    const int grey = mean_luma_level(histograms, brighter);
    ToneChain chain;
    chain.before = compose(brighter, same_luts(contrast_lut(AUTO_CONTRAST, grey)));
    chain.colour = AUTO_COLOUR;
    chain.sharpness = AUTO_SHARPNESS;
    return apply_tone_chain(image, chain);
}

QImage denoise(const QImage& image) {
    return median_3x3(image);
}

ChannelLut balance_channel(const Histogram& histogram) {
    uint64_t total = 0;
    uint64_t weighted = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        weighted += static_cast<uint64_t>(i) * histogram[i];
    }
    if (total == 0 || weighted == 0) {
        return identity_lut();
    }
    const double mean = static_cast<double>(weighted) / static_cast<double>(total);
    const double factor = 128.0 / mean;
    ChannelLut lut{};
    for (int i = 0; i < 256; ++i) {
        lut[i] = static_cast<uint8_t>(std::min(255.0, i * factor));  // truncated toward zero
    }
    return lut;
}

QImage auto_white_balance(const QImage& image) {
    const RgbHistograms histograms = rgb_histograms(image);
    RgbLuts luts;
    for (int c = 0; c < 3; ++c) {
        luts.channel[c] = balance_channel(histograms.channel[c]);
    }
    return apply_luts(image, luts);
}

QImage smart_sharpen(const QImage& image) {
    return unsharp_mask(image, SHARPEN_RADIUS, SHARPEN_PERCENT, SHARPEN_THRESHOLD);
}

}  // namespace vexlora::enhancement
