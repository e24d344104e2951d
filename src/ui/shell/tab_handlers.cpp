// The window's names for the tabs' builders and handlers, forwarded to the tabs that own them.

#include "ui/shell/main_window.h"
#include "ui/tabs/background_tab.h"
#include "ui/tabs/enhancement_tab.h"
#include "ui/tabs/export_tab.h"
#include "ui/tabs/filters_tab.h"
#include "ui/tabs/resize_tab.h"

namespace vexlora {

// The window keeps its own pointers to the filter tab's sliders; they are copied after build(), so
// they hold whatever build() left in the tab.
void AdvancedVexlora::build_filters_tab() {
    filters_tab_->build();
    slider_brightness = filters_tab_->slider_brightness;
    slider_contrast = filters_tab_->slider_contrast;
    slider_saturation = filters_tab_->slider_saturation;
    slider_sharpness = filters_tab_->slider_sharpness;
    slider_temperature = filters_tab_->slider_temperature;
}

// Each slider handler passes the raw value through unchanged; the tab converts and applies it.
void AdvancedVexlora::on_brightness_change(int value) {
    filters_tab_->on_brightness_change(value);
}

void AdvancedVexlora::on_contrast_change(int value) {
    filters_tab_->on_contrast_change(value);
}

void AdvancedVexlora::on_saturation_change(int value) {
    filters_tab_->on_saturation_change(value);
}

void AdvancedVexlora::on_sharpness_change(int value) {
    filters_tab_->on_sharpness_change(value);
}

void AdvancedVexlora::on_temperature_change(int value) {
    filters_tab_->on_temperature_change(value);
}

// Rebuilding the preview from the current slider values is the tab's job; the window only exposes
// the name.
void AdvancedVexlora::apply_filters_preview() {
    filters_tab_->apply_filters_preview();
}

// Unlike the other builders, nothing is copied back, since the window keeps no widget of the
// enhancement tab.
void AdvancedVexlora::build_enhancement_tab() {
    enhancement_tab_->build();
}

void AdvancedVexlora::auto_enhance() {
    enhancement_tab_->auto_enhance();
}

void AdvancedVexlora::denoise_image() {
    enhancement_tab_->denoise_image();
}

void AdvancedVexlora::auto_white_balance() {
    enhancement_tab_->auto_white_balance();
}

void AdvancedVexlora::smart_sharpen() {
    enhancement_tab_->smart_sharpen();
}

void AdvancedVexlora::build_background_tab() {
    background_tab_->build();
    // Only the blur button is mirrored into the window; the background tab owns the rest of its
    // widgets.
    blur_button = background_tab_->blur_button;
}

void AdvancedVexlora::remove_background() {
    background_tab_->remove_background();
}

void AdvancedVexlora::replace_background() {
    background_tab_->replace_background();
}

void AdvancedVexlora::change_background_color() {
    background_tab_->change_background_color();
}

void AdvancedVexlora::blur_background_dialog() {
    background_tab_->blur_background_dialog();
}

void AdvancedVexlora::apply_blur_background(int radius) {
    background_tab_->apply_blur_background(radius);
}

// One resize tab object builds two tabs; each builder copies back only the widget of the tab it
// just built.
void AdvancedVexlora::build_resize_tab() {
    resize_tab_->build_resize_tab();
    resize_input = resize_tab_->resize_input;
}

void AdvancedVexlora::build_social_tab() {
    resize_tab_->build_social_tab();
    preset_combo = resize_tab_->preset_combo;
}

void AdvancedVexlora::resize_manual() {
    resize_tab_->resize_manual();
}

void AdvancedVexlora::apply_preset() {
    resize_tab_->apply_preset();
}

// The export tab likewise builds both the format and the icon tabs, so each combo is copied after
// its own builder runs.
void AdvancedVexlora::build_format_tab() {
    export_tab_->build_format_tab();
    format_combo = export_tab_->format_combo;
}

void AdvancedVexlora::build_iconify_tab() {
    export_tab_->build_iconify_tab();
    iconify_combo = export_tab_->iconify_combo;
}

void AdvancedVexlora::export_format() {
    export_tab_->export_format();
}

// Icon generation reads the tab's own combo; the window's copy plays no part in it.
void AdvancedVexlora::generate_icon() {
    export_tab_->generate_icon();
}

}  // namespace vexlora
