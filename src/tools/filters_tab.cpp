// The "Image Filters" tab: five tone sliders, a live recomputation from the original picture.

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/assets.h"
#include "app/main_window.h"
#include "tools/filters.h"

namespace vexlora {
namespace {

// Shows a position as its value with one decimal, e.g. 13 gives "1.3" and −5 gives "-0.5".
QString slider_text(int value) {
    return QString::number(value / 10.0, 'f', 1);
}

}  // namespace

void AdvancedVexlora::build_filters_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Color & Tone Adjustments"), 6);
    // Factor sliders run 0..20 from 10, i.e. factors 0 to 2 starting at 1; the warmth slider below
    // runs −10..10 from 0, i.e. −1 to 1.
    add_slider_row(layout, filters::BRIGHTNESS.texts.text(), slider_brightness, 0, 20, 10,
                   &AdvancedVexlora::on_brightness_change);
    add_slider_row(layout, filters::CONTRAST.texts.text(), slider_contrast, 0, 20, 10,
                   &AdvancedVexlora::on_contrast_change);
    add_slider_row(layout, filters::SATURATION.texts.text(), slider_saturation, 0, 20, 10,
                   &AdvancedVexlora::on_saturation_change);
    add_slider_row(layout, filters::SHARPNESS.texts.text(), slider_sharpness, 0, 20, 10,
                   &AdvancedVexlora::on_sharpness_change);
    add_slider_row(layout, filters::TEMPERATURE.texts.text(), slider_temperature, -10, 10, 0,
                   &AdvancedVexlora::on_temperature_change);
    layout->addStretch();
    add_tab(page, ICON_FILTERS, QStringLiteral("Image Filters"));
}

void AdvancedVexlora::add_slider_row(QVBoxLayout* layout, const QString& name, QSlider*& field,
                                     int minimum, int maximum, int start,
                                     void (AdvancedVexlora::*handler)(int)) {
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal);
    // Range and start before the connections: building the tab runs no handler.
    slider->setRange(minimum, maximum);
    slider->setValue(start);
    auto* value_label = new QLabel(slider_text(start));
    row->addWidget(new QLabel(name));
    row->addWidget(slider);
    row->addWidget(value_label);
    layout->addLayout(row);
    // The caller's member pointer is set to the new slider, so the window can reach it after
    // building.
    field = slider;
    const auto update_label = [value_label](int value) {
        value_label->setText(slider_text(value));
    };
    // value_label is the connection's context, so the label update stops if the label is
    // destroyed.
    connect(slider, &QSlider::valueChanged, value_label, update_label);
    // Connected after the label, so on each change the label is updated before the handler runs.
    connect(slider, &QSlider::valueChanged, this, handler);
}

// A slider position v stands for v / 10; while defaults are restored the handlers stay silent.
void AdvancedVexlora::change_tone_setting(double ToneSettings::*setting, int position) {
    if (!restoring_filter_defaults_) {
        // The session holds the new setting before the preview runs, e.g. position 15 stores 1.5
        // and −3 stores −0.3.
        session_.set_tone_setting(setting, position / 10.0);
        apply_filters_preview();
    }
}

void AdvancedVexlora::on_brightness_change(int value) {
    change_tone_setting(&ToneSettings::filter_brightness, value);
}

void AdvancedVexlora::on_contrast_change(int value) {
    change_tone_setting(&ToneSettings::filter_contrast, value);
}

void AdvancedVexlora::on_saturation_change(int value) {
    change_tone_setting(&ToneSettings::filter_saturation, value);
}

void AdvancedVexlora::on_sharpness_change(int value) {
    change_tone_setting(&ToneSettings::filter_sharpness, value);
}

void AdvancedVexlora::on_temperature_change(int value) {
    change_tone_setting(&ToneSettings::filter_temperature, value);
}

// The reduced edit operation: no failure box; a failed step leaves the document as it was.
void AdvancedVexlora::apply_filters_preview() {
    // Without a picture the setting is still stored in the session, but nothing is rendered.
    if (ensure_image_loaded()) {
        session_.apply_tone();
    }
}

}  // namespace vexlora
