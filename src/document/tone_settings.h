#pragma once

namespace vexlora {

// The five tone-slider settings. Factors: 1.0 leaves the picture unchanged; warmth runs -1..1.
// Glossary: filter_saturation is the "Color Vibrance" slider, filter_temperature the "Warmth" one.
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
