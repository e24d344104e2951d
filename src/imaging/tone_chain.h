#pragma once
// The factor enhancements and tables as one pass over the picture: per-channel tables, the
// colour blend, the sharpness blend, per-channel tables again. The result equals running the
// separate operations in that order (same rounding), at the cost of one read and one write.

#include <QImage>

#include "imaging/channel_lut.h"

namespace vexlora {

struct ToneChain {
    RgbLuts before = identity_luts();  // e.g. auto-contrast, brightness and contrast, composed
    double colour = 1.0;               // colour factor (1: unchanged)
    double sharpness = 1.0;            // sharpness factor (1: unchanged)
    RgbLuts after = identity_luts();   // e.g. the warmth tables
};

// Renders into `target`, reusing its pixels when it is an unshared working image of the
// source's size (no fresh pages on a hot path); otherwise allocates. Alpha 255.
void render_tone_chain(const QImage& source, const ToneChain& chain, QImage& target);

QImage apply_tone_chain(const QImage& source, const ToneChain& chain);

// As apply_tone_chain, for a caller that drops `dropped` once this returns: where nothing else
// shares its pixels and the chain reads no neighbouring rows (no sharpness), the result is
// written over them, sparing a fresh buffer; `dropped` must not be used afterwards.
QImage apply_tone_chain_over(const QImage& dropped, const ToneChain& chain);

}  // namespace vexlora
