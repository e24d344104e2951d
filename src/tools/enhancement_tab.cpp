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
        make_button(QStringLiteral("Auto Enhance"), ICON_AUTO, [this] { auto_enhance(); }));
    row->addWidget(
        make_button(QStringLiteral("Noise Reduction"), ICON_DENOISE, [this] { denoise_image(); }));
    row->addWidget(make_button(QStringLiteral("Auto White Balance"), ICON_WHITEBALANCE,
                               [this] { auto_white_balance(); }));
    row->addWidget(
        make_button(QStringLiteral("Smart Sharpen"), ICON_SHARPEN, [this] { smart_sharpen(); }));
    finish_row_tab(page, layout, row, ICON_ENHANCE_MAIN, QStringLiteral("Image Enhancement"));
}

void AdvancedVexlora::auto_enhance() {
    if (ensure_image_loaded()) {
        apply_edit(QStringLiteral("Enhancing"), QStringLiteral("Auto Enhance failed"),
                   enhancement::auto_enhance);
    }
}

void AdvancedVexlora::denoise_image() {
    if (ensure_image_loaded()) {
        apply_edit(QStringLiteral("Reducing noise"), QStringLiteral("Noise reduction failed"),
                   enhancement::denoise);
    }
}

void AdvancedVexlora::auto_white_balance() {
    if (ensure_image_loaded()) {
        apply_edit(QStringLiteral("Balancing white"), QStringLiteral("Auto white balance failed"),
                   enhancement::auto_white_balance);
    }
}

void AdvancedVexlora::smart_sharpen() {
    if (ensure_image_loaded()) {
        apply_edit(QStringLiteral("Sharpening"), QStringLiteral("Smart sharpen failed"),
                   enhancement::smart_sharpen);
    }
}

}  // namespace vexlora
