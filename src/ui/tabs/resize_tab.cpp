/*
 * Builds the manual resize page, a text field and the Resize button in one row. On click it checks
 * that a picture is loaded, parses the typed "W x H" text and hands the dimensions to the host's
 * resize edit. Empty or unreadable text is reported in a warning and leaves the document
 * unchanged.
 */
#include "ui/tabs/resize_tab.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/resize.h"
#include "ui/shell/prompts.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {

void ResizeTab::build_resize_tab() {
    QWidget* page = nullptr;
    // make_tab_page sets `page` through its reference parameter; the same page is passed to
    // finish_row_tab at the end.
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Resize (Manual)"), 8);
    auto* row = new QHBoxLayout;
    resize_input = new QLineEdit;
    resize_input->setPlaceholderText(QStringLiteral("Width x Height (e.g., 1920x1080)"));
    row->addWidget(resize_input);
    QPushButton* apply = host_.make_tool_button(RESIZE, [this] { resize_manual(); });
    row->addWidget(apply);
    // Return in the field is a click on the button: the same feedback, the same action.
    QObject::connect(resize_input, &QLineEdit::returnPressed, apply, &QPushButton::click);
    host_.finish_row_tab(page, layout, row, RESIZE.asset, QStringLiteral("Resize Image"));
}

void ResizeTab::resize_manual() {
    // The loaded check comes first, so with no picture only the "No Image" warning appears, not a
    // complaint about the field.
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const QString text = resize_input->text().trimmed();
    if (text.isEmpty()) {
        host_.prompts().warning(host_.dialog_parent(), QStringLiteral("Missing"),
                                QStringLiteral("Please enter dimensions."));
        return;
    }
    Dimensions size;
    try {
        // parse_dimensions reports bad text by throwing DimensionsError, and its message is shown
        // to the user as it is.
        size = parse_dimensions(text);
    } catch (const DimensionsError& error) {
        host_.prompts().warning(host_.dialog_parent(), QStringLiteral("Invalid"),
                                QString::fromUtf8(error.what()));
        return;
    }
    host_.apply_tool(RESIZE, {size});
}

}  // namespace vexlora
