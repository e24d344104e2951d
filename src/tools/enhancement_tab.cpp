// The "Image Enhancement" tab: four one-click corrections, each a complete edit operation.

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/assets.h"
#include "app/main_window.h"
#include "tools/enhancement.h"

namespace vexlora {

void AdvancedVexlora::build_enhancement_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Image Enhancement"), 8);
    auto* row = new QHBoxLayout;
    row->addWidget(
        make_button(enhancement::AUTO_ENHANCE.texts.text(), ICON_AUTO, [this] { auto_enhance(); }));
    row->addWidget(
        make_button(enhancement::DENOISE.texts.text(), ICON_DENOISE, [this] { denoise_image(); }));
    row->addWidget(make_button(enhancement::AUTO_WHITE_BALANCE.texts.text(), ICON_WHITEBALANCE,
                               [this] { auto_white_balance(); }));
    row->addWidget(make_button(enhancement::SMART_SHARPEN.texts.text(), ICON_SHARPEN,
                               [this] { smart_sharpen(); }));
    finish_row_tab(page, layout, row, ICON_ENHANCE_MAIN, QStringLiteral("Image Enhancement"));
}

void AdvancedVexlora::auto_enhance() {
    if (ensure_image_loaded()) {
        apply_edit(enhancement::AUTO_ENHANCE);
    }
}

void AdvancedVexlora::denoise_image() {
    if (ensure_image_loaded()) {
        apply_edit(enhancement::DENOISE);
    }
}

void AdvancedVexlora::auto_white_balance() {
    if (ensure_image_loaded()) {
        apply_edit(enhancement::AUTO_WHITE_BALANCE);
    }
}

void AdvancedVexlora::smart_sharpen() {
    if (ensure_image_loaded()) {
        apply_edit(enhancement::SMART_SHARPEN);
    }
}

}  // namespace vexlora
