/*
 * Provides the four one-click enhancements and their tool declarations. auto_enhance reads the RGB
 * histograms once, builds the contrast stretch, brightness and contrast as composed lookup tables,
 * and applies them in a single tone-chain pass together with colour and sharpness. Denoise, white
 * balance and sharpen each call a single imaging routine. Each declaration wraps its function with
 * picture_only and builds its help from button_help.
 */
#include "tools/enhancement.h"

#include <algorithm>

#include "imaging/auto_contrast.h"
#include "imaging/channel_balance.h"
#include "imaging/enhance_contrast.h"
#include "imaging/median_3x3.h"
#include "imaging/tone_chain.h"
#include "imaging/unsharp_mask.h"

namespace vexlora::enhancement {

// The five steps as one pass (the tone chain gives exactly the steps' results in order); the
// contrast grey is the mean luma after the first two steps, taken from the histograms.
QImage auto_enhance(const QImage& image) {
    // The histograms come from the unchanged image, and later steps are computed through lookup
    // tables rather than from intermediate images.
    const RgbHistograms histograms = rgb_histograms(image);
    const RgbLuts stretched = auto_contrast_luts(histograms, AUTO_CONTRAST_CUTOFF);
    const RgbLuts brighter = compose(stretched, same_luts(factor_lut(AUTO_BRIGHTNESS)));
    // Contrast needs the grey of the image after the stretch and brightness; mean_luma_level works
    // it out by passing the original histograms through the brighter tables.
    const int grey = mean_luma_level(histograms, brighter);
    ToneChain chain;
    // The stretch, brightness and contrast become one composed table per channel, while colour and
    // sharpness are applied afterwards by the chain.
    chain.before = compose(brighter, same_luts(contrast_lut(AUTO_CONTRAST, grey)));
    chain.colour = AUTO_COLOUR;
    chain.sharpness = AUTO_SHARPNESS;
    return apply_tone_chain(image, chain);
}

QImage denoise(const QImage& image) {
    return median_3x3(image);
}

QImage auto_white_balance(const QImage& image) {
    const RgbHistograms histograms = rgb_histograms(image);
    RgbLuts luts;
    // Only the three RGB channels get tables, and each is balanced from its own histogram alone.
    for (int c = 0; c < 3; ++c) {
        luts.channel[c] = balance_channel(histograms.channel[c]);
    }
    return apply_luts(image, luts);
}

QImage smart_sharpen(const QImage& image) {
    return unsharp_mask(image, SHARPEN_RADIUS, SHARPEN_PERCENT, SHARPEN_THRESHOLD);
}

constexpr ToolDeclaration AUTO_ENHANCE{
    "auto-enhance",  "Auto Enhance",
    "Enhancing",     "Auto Enhance failed",
    "icon_auto.png", {},
    button_help,     picture_only<auto_enhance>,
};
constexpr ToolDeclaration DENOISE{
    "denoise",
    "Noise Reduction",
    "Reducing noise",
    "Noise reduction failed",
    "icon_denoise.png",
    {},
    [](const ToolDeclaration& tool) {
        // The help adds the filter size to the button's help text.
        return button_help(tool) + QStringLiteral(" (3 x 3 median)");
    },
    picture_only<denoise>,
};
constexpr ToolDeclaration AUTO_WHITE_BALANCE{
    "white-balance",
    "Auto White Balance",
    "Balancing white",
    "Auto white balance failed",
    "icon_whitebalance.png",
    {},
    button_help,
    picture_only<auto_white_balance>,
};
constexpr ToolDeclaration SMART_SHARPEN{
    "smart-sharpen",
    "Smart Sharpen",
    "Sharpening",
    "Smart sharpen failed",
    "icon_sharpen.png",
    {},
    [](const ToolDeclaration& tool) {
        // The numbers come from the header's constants, so the help changes with them; for
        // example, the text ends "(unsharp mask 2, 150 %, 3)".
        return button_help(tool) + QStringLiteral(" (unsharp mask %1, %2 %, %3)")
                                       .arg(SHARPEN_RADIUS)
                                       .arg(SHARPEN_PERCENT)
                                       .arg(SHARPEN_THRESHOLD);
    },
    picture_only<smart_sharpen>,
};

}  // namespace vexlora::enhancement
