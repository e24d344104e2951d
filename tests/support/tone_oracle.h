#pragma once
// The tone sliders' computation written out as the separate operations run in the sliders'
// order, each reading the stage before (so the contrast grey is measured after brightness),
// warmth last: the oracle for the fused tone chain, wherever a test needs one.

#include <QImage>

#include "document/tone_settings.h"
#include "support/factor_enhancements.h"
#include "tools/filters.h"

namespace vexlora::test {

// Warmth t in −1..1 alone: the warmth tables over the picture.
inline QImage apply_temperature(const QImage& image, double t) {
    return apply_luts(image, filters::temperature_tables(t));
}

inline QImage tone_in_order(const QImage& picture, const ToneSettings& s) {
    QImage image = test::enhance_brightness(picture, s.filter_brightness);
    image = test::enhance_contrast(image, s.filter_contrast);
    image = test::enhance_color(image, s.filter_saturation);
    image = test::enhance_sharpness(image, s.filter_sharpness);
    return apply_temperature(image, s.filter_temperature);
}

}  // namespace vexlora::test
