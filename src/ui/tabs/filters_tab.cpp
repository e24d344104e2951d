#include "ui/tabs/filters_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "tools/filters.h"
#include "ui/shell/assets.h"
#include "ui/tabs/parameter_slider.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

const ParameterDeclaration& setting_of(const ToolDeclaration& tool) {
    return tool.parameters[0];
}

}  // namespace

void FiltersTab::build_filters_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Color & Tone Adjustments"), 6);
    add_slider_row(layout, filters::BRIGHTNESS, slider_brightness,
                   &FiltersTab::on_brightness_change);
    add_slider_row(layout, filters::CONTRAST, slider_contrast, &FiltersTab::on_contrast_change);
    add_slider_row(layout, filters::SATURATION, slider_saturation,
                   &FiltersTab::on_saturation_change);
    add_slider_row(layout, filters::SHARPNESS, slider_sharpness, &FiltersTab::on_sharpness_change);
    add_slider_row(layout, filters::TEMPERATURE, slider_temperature,
                   &FiltersTab::on_temperature_change);
    layout->addStretch();
    host_.add_tab(page, ICON_FILTERS, QStringLiteral("Image Filters"));
    // Load, "Reset Edits" and every other change of the settings move the sliders from here.
    QObject::connect(&host_.edit_session(), &EditSession::toneSettingsChanged, page,
                     [this] { show_tone_settings(); });
}

void FiltersTab::add_slider_row(QVBoxLayout* layout, const ToolDeclaration& tool, QSlider*& field,
                                void (FiltersTab::*handler)(int)) {
    const ParameterDeclaration& parameter = setting_of(tool);
    auto* row = new QHBoxLayout;
    // Range and start before the connections: building the tab runs no handler.
    QSlider* slider = make_parameter_slider(parameter);
    auto* value_label = new SliderValueLabel(parameter);
    row->addWidget(new QLabel(tool.text()));
    row->addWidget(slider);
    row->addWidget(value_label);
    layout->addLayout(row);
    field = slider;
    rows_.push_back({slider, &parameter});
    QObject::connect(slider, &QSlider::valueChanged, value_label, &SliderValueLabel::show_position);
    // The slider as the context: the tab lives as long as the window that holds the slider.
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [this, handler](int value) { (this->*handler)(value); });
}

void FiltersTab::show_tone_settings() {
    const ToneSettings& tone = host_.document().tone();
    following_settings_ = true;
    for (const SliderRow& row : rows_) {
        row.slider->setValue(
            slider_position(*row.parameter, tone.*filters::tone_setting_of(*row.parameter)));
    }
    following_settings_ = false;
}

// While the sliders follow the settings the handlers stay silent.
void FiltersTab::change_tone_setting(const ToolDeclaration& tool, int position) {
    if (!following_settings_) {
        const ParameterDeclaration& parameter = setting_of(tool);
        host_.edit_session().set_tone_setting(filters::tone_setting_of(parameter),
                                              slider_value(parameter, position));
        apply_filters_preview();
    }
}

void FiltersTab::on_brightness_change(int value) {
    change_tone_setting(filters::BRIGHTNESS, value);
}

void FiltersTab::on_contrast_change(int value) {
    change_tone_setting(filters::CONTRAST, value);
}

void FiltersTab::on_saturation_change(int value) {
    change_tone_setting(filters::SATURATION, value);
}

void FiltersTab::on_sharpness_change(int value) {
    change_tone_setting(filters::SHARPNESS, value);
}

void FiltersTab::on_temperature_change(int value) {
    change_tone_setting(filters::TEMPERATURE, value);
}

// The reduced edit operation: no failure box; a failed step leaves the document as it was.
void FiltersTab::apply_filters_preview() {
    if (host_.ensure_image_loaded()) {
        host_.edit_session().apply_tone();
    }
}

}  // namespace vexlora
