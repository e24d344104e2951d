#pragma once
// The "Image Filters" tab: five tone sliders, a live recomputation from the original picture.

#include "document/tone_settings.h"

class QSlider;
class QString;
class QVBoxLayout;

namespace vexlora {

class TabHost;

class FiltersTab {
  public:
    explicit FiltersTab(TabHost& host) : host_(host) {}

    void build();
    void on_brightness_change(int value);
    void on_contrast_change(int value);
    void on_saturation_change(int value);
    void on_sharpness_change(int value);
    void on_temperature_change(int value);
    void apply_filters_preview();
    // The sliders back at their starts (their labels follow), without running the handlers.
    void reset_to_default();

    // Empty until built.
    QSlider* slider_brightness = nullptr;
    QSlider* slider_contrast = nullptr;
    QSlider* slider_saturation = nullptr;
    QSlider* slider_sharpness = nullptr;
    QSlider* slider_temperature = nullptr;

  private:
    void add_slider_row(QVBoxLayout* layout, const QString& name, QSlider*& field, int minimum,
                        int maximum, int start, void (FiltersTab::*handler)(int));
    void change_tone_setting(double ToneSettings::*setting, int position);

    TabHost& host_;
    bool restoring_defaults_ = false;
};

}  // namespace vexlora
