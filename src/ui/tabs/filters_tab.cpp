#include "ui/tabs/filters_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "tools/filters.h"
#include "ui/shell/assets.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

QString slider_text(int value) {
    return QString::number(value / 10.0, 'f', 1);
}

}  // namespace

void FiltersTab::build() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Color & Tone Adjustments"), 6);
    add_slider_row(layout, filters::BRIGHTNESS.texts.text(), slider_brightness, 0, 20, 10,
                   &FiltersTab::on_brightness_change);
    add_slider_row(layout, filters::CONTRAST.texts.text(), slider_contrast, 0, 20, 10,
                   &FiltersTab::on_contrast_change);
    add_slider_row(layout, filters::SATURATION.texts.text(), slider_saturation, 0, 20, 10,
                   &FiltersTab::on_saturation_change);
    add_slider_row(layout, filters::SHARPNESS.texts.text(), slider_sharpness, 0, 20, 10,
                   &FiltersTab::on_sharpness_change);
    add_slider_row(layout, filters::TEMPERATURE.texts.text(), slider_temperature, -10, 10, 0,
                   &FiltersTab::on_temperature_change);
    layout->addStretch();
    host_.add_tab(page, ICON_FILTERS, QStringLiteral("Image Filters"));
}

void FiltersTab::add_slider_row(QVBoxLayout* layout, const QString& name, QSlider*& field,
                                int minimum, int maximum, int start,
                                void (FiltersTab::*handler)(int)) {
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
    field = slider;
    const auto update_label = [value_label](int value) {
        value_label->setText(slider_text(value));
    };
    QObject::connect(slider, &QSlider::valueChanged, value_label, update_label);
    // The slider as the context: the tab lives as long as the window that holds the slider.
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [this, handler](int value) { (this->*handler)(value); });
}

void FiltersTab::reset_to_default() {
    restoring_defaults_ = true;
    for (QSlider* slider :
         {slider_brightness, slider_contrast, slider_saturation, slider_sharpness}) {
        if (slider) {
            slider->setValue(10);
        }
    }
    if (slider_temperature) {
        slider_temperature->setValue(0);
    }
    restoring_defaults_ = false;
}

// A slider position v stands for v / 10; while defaults are restored the handlers stay silent.
void FiltersTab::change_tone_setting(double ToneSettings::*setting, int position) {
    if (!restoring_defaults_) {
        host_.edit_session().set_tone_setting(setting, position / 10.0);
        apply_filters_preview();
    }
}

void FiltersTab::on_brightness_change(int value) {
    change_tone_setting(&ToneSettings::filter_brightness, value);
}

void FiltersTab::on_contrast_change(int value) {
    change_tone_setting(&ToneSettings::filter_contrast, value);
}

void FiltersTab::on_saturation_change(int value) {
    change_tone_setting(&ToneSettings::filter_saturation, value);
}

void FiltersTab::on_sharpness_change(int value) {
    change_tone_setting(&ToneSettings::filter_sharpness, value);
}

void FiltersTab::on_temperature_change(int value) {
    change_tone_setting(&ToneSettings::filter_temperature, value);
}

// The reduced edit operation: no failure box; a failed step leaves the document as it was.
void FiltersTab::apply_filters_preview() {
    if (host_.ensure_image_loaded()) {
        host_.edit_session().apply_tone();
    }
}

}  // namespace vexlora
