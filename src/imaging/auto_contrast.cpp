/*
 * Builds auto-contrast tables: for each channel it finds the first level from each end of the
 * histogram past the cut pixel count, then maps that range linearly onto 0..255. The image version
 * takes the histograms, builds the three tables and applies them.
 */
#include "imaging/auto_contrast.h"

#include <stdexcept>

#include "imaging/levels.h"

namespace vexlora {
namespace {

// The lowest level still holding pixels once `cut` pixels are taken from the start.
int first_level_after_cut(const Histogram& histogram, uint64_t cut, bool from_top) {
    // The test is seen > cut, so the level where the count first passes the cut still holds kept
    // pixels; with cut 10, 10 pixels at 0 and 5 at 1, the low end is 1.
    uint64_t seen = 0;
    for (int step = 0; step < 256; ++step) {
        const int level = from_top ? 255 - step : step;
        seen += histogram[level];
        if (seen > cut) {
            return level;
        }
    }
    // Reached only when the histogram holds no more pixels than the cut; lo becomes 255 and hi 0,
    // so the caller returns the identity.
    return from_top ? 0 : 255;
}

}  // namespace

// Pixels removed per end: floor(count × cutoff / 100). Stretched values round to the nearest
// level (halves up).
ChannelLut auto_contrast_lut(const Histogram& histogram, uint64_t pixels, double cutoff_percent) {
    // Written as a negation so that NaN is rejected as well.
    if (!(cutoff_percent >= 0 && cutoff_percent < 50)) {
        throw std::invalid_argument("The auto-contrast cutoff must be from 0 to 50 per cent.");
    }
    const auto cut = static_cast<uint64_t>(static_cast<double>(pixels) * cutoff_percent / 100.0);
    const int lo = first_level_after_cut(histogram, cut, false);
    const int hi = first_level_after_cut(histogram, cut, true);
    if (hi <= lo) {
        return identity_lut();
    }
    ChannelLut lut{};
    // For example, lo 20 and hi 220 give a scale of 1.275, and level 120 maps to 127.5, rounded to
    // 128; levels outside lo..hi clamp to 0 or 255.
    const double scale = 255.0 / (hi - lo);
    for (int i = 0; i < 256; ++i) {
        lut[i] = clamp_level(round_level((i - lo) * scale));
    }
    return lut;
}

RgbLuts auto_contrast_luts(const RgbHistograms& histograms, double cutoff_percent) {
    RgbLuts luts;
    for (int c = 0; c < 3; ++c) {
        luts.channel[c] =
            auto_contrast_lut(histograms.channel[c], histograms.pixels, cutoff_percent);
    }
    return luts;
}

QImage auto_contrast(const QImage& image, double cutoff_percent) {
    return apply_luts(image, auto_contrast_luts(rgb_histograms(image), cutoff_percent));
}

}  // namespace vexlora
