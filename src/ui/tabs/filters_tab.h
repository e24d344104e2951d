#pragma once
// The "Image Filters" tab: five tone sliders, a live recomputation from the original picture.
// The sliders follow the document's tone settings through the edit session's signal.

#include <vector>

#include "ui/tabs/tool_tab.h"

class QSlider;
class QVBoxLayout;

namespace vexlora {

struct ToolDeclaration;
struct ParameterDeclaration;

class FiltersTab : public ToolTab {
  public:
    using ToolTab::ToolTab;

    void build() override { build_filters_tab(); }
    void build_filters_tab();
    void on_brightness_change(int value);
    void on_contrast_change(int value);
    void on_saturation_change(int value);
    void on_sharpness_change(int value);
    void on_temperature_change(int value);
    void apply_filters_preview();

    // Empty until built.
    QSlider* slider_brightness = nullptr;
    QSlider* slider_contrast = nullptr;
    QSlider* slider_saturation = nullptr;
    QSlider* slider_sharpness = nullptr;
    QSlider* slider_temperature = nullptr;

  private:
    struct SliderRow {
        QSlider* slider;
        const ParameterDeclaration* parameter;
    };

    // A row for the tool's one parameter: its label, its slider and the slider's value.
    void add_slider_row(QVBoxLayout* layout, const ToolDeclaration& tool, QSlider*& field,
                        void (FiltersTab::*handler)(int));
    void change_tone_setting(const ToolDeclaration& tool, int position);
    // Every slider at the position of the document's setting (its label follows), without
    // running the handlers.
    void show_tone_settings();

    bool following_settings_ = false;
    std::vector<SliderRow> rows_;
};

}  // namespace vexlora
