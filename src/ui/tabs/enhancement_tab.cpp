/*
 * Builds the Image Enhancement page as one row of four tool buttons. Each button is wired to a
 * method that checks a picture is loaded and then applies its tool through the host as one edit.
 */
#include "ui/tabs/enhancement_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/enhancement.h"
#include "ui/shell/assets.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

// The page's heading and the tab's title.
const char* const TITLE = "Image Enhancement";

}  // namespace

// The same TITLE serves as both the page heading and the tab's label.
void EnhancementTab::build_enhancement_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QString::fromLatin1(TITLE), 8);
    auto* row = new QHBoxLayout;
    row->addWidget(host_.make_tool_button(enhancement::AUTO_ENHANCE, [this] { auto_enhance(); }));
    row->addWidget(host_.make_tool_button(enhancement::DENOISE, [this] { denoise_image(); }));
    row->addWidget(
        host_.make_tool_button(enhancement::AUTO_WHITE_BALANCE, [this] { auto_white_balance(); }));
    row->addWidget(host_.make_tool_button(enhancement::SMART_SHARPEN, [this] { smart_sharpen(); }));
    host_.finish_row_tab(page, layout, row, ICON_ENHANCE_MAIN, QString::fromLatin1(TITLE));
}

// Without a loaded picture, ensure_image_loaded declines and nothing is applied. The other three
// methods use the same gate.
void EnhancementTab::auto_enhance() {
    if (host_.ensure_image_loaded()) {
        host_.apply_tool(enhancement::AUTO_ENHANCE);
    }
}

void EnhancementTab::denoise_image() {
    if (host_.ensure_image_loaded()) {
        host_.apply_tool(enhancement::DENOISE);
    }
}

void EnhancementTab::auto_white_balance() {
    if (host_.ensure_image_loaded()) {
        host_.apply_tool(enhancement::AUTO_WHITE_BALANCE);
    }
}

void EnhancementTab::smart_sharpen() {
    if (host_.ensure_image_loaded()) {
        host_.apply_tool(enhancement::SMART_SHARPEN);
    }
}

}  // namespace vexlora
