#include "tools/filters.h"

#include <cmath>
#include <stdexcept>

#include "imaging/enhance_contrast.h"
#include "imaging/histogram.h"
#include "imaging/levels.h"

namespace vexlora::filters {

RgbLuts temperature_tables(double t) {
    if (!(t >= -1.0 && t <= 1.0)) {
        throw std::invalid_argument("The warmth must be from -1 to 1.");
    }
    RgbLuts luts = identity_luts();
    const double shift = TEMPERATURE_SHIFT * std::abs(t);
    const int warm = t > 0 ? 0 : 2;  // the channel that gains
    const int cool = t > 0 ? 2 : 0;  // the channel that loses
    if (t != 0) {
        for (int i = 0; i < 256; ++i) {
            luts.channel[warm][i] = clamp_level(round_level(i + shift));
            luts.channel[cool][i] = clamp_level(round_level(i - shift));
        }
    }
    return luts;
}

ToneChain tone_chain(const QImage& original, const ToneSettings& settings,
                     const RgbHistograms* histograms) {
    ToneChain chain;
    const RgbLuts brighter = same_luts(factor_lut(settings.filter_brightness));
    check_factor(settings.filter_contrast, "contrast factor");
    // Factor 1 leaves every level where it is, whatever the grey: skip the histogram pass.
    const int grey =
        settings.filter_contrast == 1.0
            ? 0
            : mean_luma_level(histograms ? *histograms : rgb_histograms(original), brighter);
    chain.before = compose(brighter, same_luts(contrast_lut(settings.filter_contrast, grey)));
    chain.colour = settings.filter_saturation;
    chain.sharpness = settings.filter_sharpness;
    chain.after = temperature_tables(settings.filter_temperature);
    return chain;
}

QImage apply_tone(const QImage& original, const ToneSettings& settings) {
    return apply_tone_chain(original, tone_chain(original, settings));
}

QImage apply_temperature(const QImage& image, double t) {
    return apply_luts(image, temperature_tables(t));
}

QImage ToneRenderer::render(const QImage& original, const ToneSettings& settings) {
    const RgbHistograms* histograms =
        settings.filter_contrast == 1.0 ? nullptr : &histograms_of(original);
    const ToneChain chain = tone_chain(original, settings, histograms);
    QImage& target = buffers_[0].isDetached() || buffers_[0].isNull() ? buffers_[0] : buffers_[1];
    render_tone_chain(original, chain, target);
    return target;
}

void ToneRenderer::release() {
    buffers_[0] = QImage();
    buffers_[1] = QImage();
    histogram_key_ = 0;
}

// cacheKey() changes whenever a picture's pixels change, and the document never changes its
// original: the key names the picture.
const RgbHistograms& ToneRenderer::histograms_of(const QImage& original) {
    if (histogram_key_ != original.cacheKey() || histogram_key_ == 0) {
        histograms_ = rgb_histograms(original);
        histogram_key_ = original.cacheKey();
    }
    return histograms_;
}

}  // namespace vexlora::filters
