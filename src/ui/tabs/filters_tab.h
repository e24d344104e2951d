#pragma once
// The "Image Filters" tab: five tone sliders, a live recomputation from the original picture.

#include <utility>
#include <vector>

class QSlider;
class QVBoxLayout;

namespace vexlora {

class TabHost;
struct ToolDeclaration;
struct ParameterDeclaration;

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
    // A row for the tool's one parameter: its label, its slider and the slider's value.
    void add_slider_row(QVBoxLayout* layout, const ToolDeclaration& tool, QSlider*& field,
                        void (FiltersTab::*handler)(int));
    void change_tone_setting(const ToolDeclaration& tool, int position);

    TabHost& host_;
    bool restoring_defaults_ = false;
    // Each slider with the parameter it moves, for the reset.
    std::vector<std::pair<QSlider*, const ParameterDeclaration*>> rows_;
};

}  // namespace vexlora
