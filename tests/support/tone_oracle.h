#pragma once
// The tone sliders' computation written out as the separate operations run in the sliders'
// order, each reading the stage before (so the contrast grey is measured after brightness),
// warmth last: the oracle for the fused tone chain, wherever a test needs one.

#include <QImage>

#include "document/tone_settings.h"
#include "imaging/enhance_brightness.h"
#include "imaging/enhance_color.h"
#include "imaging/enhance_contrast.h"
#include "imaging/enhance_sharpness.h"
#include "tools/filters.h"

namespace vexlora::test {

inline QImage tone_in_order(const QImage& picture, const ToneSettings& s) {
    QImage image = enhance_brightness(picture, s.filter_brightness);
    image = enhance_contrast(image, s.filter_contrast);
    image = enhance_color(image, s.filter_saturation);
    image = enhance_sharpness(image, s.filter_sharpness);
    return filters::apply_temperature(image, s.filter_temperature);
}

}  // namespace vexlora::test
