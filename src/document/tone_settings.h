#pragma once

namespace vexlora {

// The five tone-slider settings. Factors: 1.0 leaves the picture unchanged; the temperature runs
// -1 (cool) .. 1 (warm). In code each setting has its field's name (the slider `slider_<name>`,
// the handler `on_<name>_change`); the slider's label, its span and the batch step's name are
// in the tone tools' declarations (tools/filters.cpp), which also read the defaults here.
struct ToneSettings {
    double filter_brightness = 1.0;
    double filter_contrast = 1.0;
    double filter_saturation = 1.0;
    double filter_sharpness = 1.0;
    double filter_temperature = 0.0;

    bool operator==(const ToneSettings& other) const {
        return filter_brightness == other.filter_brightness &&
               filter_contrast == other.filter_contrast &&
               filter_saturation == other.filter_saturation &&
               filter_sharpness == other.filter_sharpness &&
               filter_temperature == other.filter_temperature;
    }
};

}  // namespace vexlora
