#pragma once

#include <QImage>

#include "imaging/channel_lut.h"
#include "imaging/histogram.h"

namespace vexlora {

// Per channel: cutoff per cent of the pixels removed from each end of the histogram, then the
// remaining range [lo, hi] stretched to 0..255; a channel with hi <= lo keeps its levels.
ChannelLut auto_contrast_lut(const Histogram& histogram, uint64_t pixels, double cutoff_percent);
RgbLuts auto_contrast_luts(const RgbHistograms& histograms, double cutoff_percent);

// Auto-contrast of the RGB channels; alpha 255.
QImage auto_contrast(const QImage& image, double cutoff_percent);

}  // namespace vexlora
