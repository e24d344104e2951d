/*
 * Builds the background page and turns its buttons into tool runs on the host. Each action first
 * calls ensure_image_loaded and returns quietly if it fails. It then gathers any argument through
 * the host's prompts (a file path, a colour or a blur radius) and hands it to apply_tool. The blur
 * action shows its own modal dialog and keeps its button disabled and restyled until run_dialog
 * returns.
 */
#include "ui/tabs/background_tab.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "imaging/codecs/readable_formats.h"
#include "tools/background.h"
#include "tools/subject_canvas.h"
#include "ui/shell/assets.h"
#include "ui/shell/prompts.h"
#include "ui/shell/theme.h"
#include "ui/tabs/subject_canvas_dialog.h"
#include "ui/tabs/tab_host.h"
#include "ui/tabs/touch_up_controls.h"

namespace vexlora {
namespace {

struct BlurStrength {
    const char* label;
    int radius;
};
// The dialog's buttons, each paired with the radius handed to the blur tool; the order here is the
// order of the buttons.
constexpr BlurStrength BLUR_STRENGTHS[] = {
    {"No Blur (0)", 0}, {"Low Blur (1)", 5}, {"Medium Blur (2)", 15}, {"Strong Blur (3)", 35}};

}  // namespace

void BackgroundTab::build_background_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = host_.make_tab_page(page, QStringLiteral("Background Tools"), 8);
    auto* row = new QHBoxLayout;
    row->addWidget(host_.make_tool_button(REMOVE_BACKGROUND, [this] { remove_background(); }));
    row->addWidget(host_.make_tool_button(REPLACE_BACKGROUND, [this] { replace_background(); }));
    row->addWidget(host_.make_tool_button(COLOR_BACKGROUND, [this] { change_background_color(); }));
    blur_button = host_.make_tool_button(BLUR_BACKGROUND, [this] { blur_background_dialog(); });
    row->addWidget(blur_button);
    host_.finish_row_tab(page, layout, row, ICON_BACKGROUND, QStringLiteral("Background Editor"));
    // The tools that build on a cut-out: a second row, so the tab is no wider than its first.
    auto* more = new QHBoxLayout;
    // subject_selection is a member built with host_, so only its controls are made here. touch_up
    // is assigned only in this line, which is what leaves it null until the tab is built.
    more->addWidget(subject_selection.make_controls());
    more->addWidget(touch_up = new TouchUpControls(host_));
    more->addWidget(
        host_.make_tool_button(SUBJECT_CANVAS, [this] { subject_on_canvas_dialog(host_); }));
    more->addStretch();
    layout->insertLayout(layout->count() - 1, more);  // above the closing stretch
}

void BackgroundTab::remove_background() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    host_.apply_tool(REMOVE_BACKGROUND);
}

void BackgroundTab::replace_background() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const QString path =
        host_.prompts().open_file(host_.dialog_parent(), QStringLiteral("Select Background Image"),
                                  QString(), open_picture_filter(), all_pictures_filter());
    // An empty path runs no tool.
    if (path.isEmpty()) {
        return;
    }
    host_.apply_tool(REPLACE_BACKGROUND, {path});
}

void BackgroundTab::change_background_color() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    const std::optional<QColor> color = host_.prompts().choose_color(host_.dialog_parent());
    // A missing result and an invalid colour both leave the image as it is.
    if (!color || !color->isValid()) {
        return;
    }
    host_.apply_tool(COLOR_BACKGROUND, {*color});
}

void BackgroundTab::blur_background_dialog() {
    if (!host_.ensure_image_loaded()) {
        return;
    }
    // blur_button is null until build_background_tab has run. The guard lets the dialog still open
    // if the method is called before that.
    if (blur_button) {
        blur_button->setEnabled(false);
        blur_button->setStyleSheet(QString::fromLatin1(BLUR_BUSY_STYLE));
    }
    // The dialog lives on the stack. Its label and buttons are parented to it through the layout,
    // so they go with it when the function returns.
    QDialog dialog(host_.dialog_parent());
    dialog.setWindowTitle(BLUR_BACKGROUND.text());
    dialog.setModal(true);
    dialog.setStyleSheet(QString::fromLatin1(BLUR_DIALOG_STYLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Choose blur strength for the background:"));
    label->setStyleSheet(QString::fromLatin1(BLUR_LABEL_STYLE));
    layout->addWidget(label);
    for (const BlurStrength& strength : BLUR_STRENGTHS) {
        auto* button = new QPushButton(QString::fromLatin1(strength.label));
        const int radius = strength.radius;
        // radius is copied into the lambda because the loop variable changes. The dialog is the
        // connection's context, so the connection ends with the dialog and the captured reference
        // is not used after it.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this, &dialog, radius] {
            // The tool is applied before accept, while the dialog is still open.
            apply_blur_background(radius);
            dialog.accept();
        });
        layout->addWidget(button);
    }
    host_.prompts().run_dialog(dialog);
    // The button is restored only after run_dialog has returned, on every way out of the dialog.
    if (blur_button) {
        blur_button->setEnabled(true);
        blur_button->setStyleSheet(QString());
    }
}

void BackgroundTab::apply_blur_background(int radius) {
    // Checked again because this public method can also be called without going through the
    // dialog.
    if (!host_.ensure_image_loaded()) {
        return;
    }
    host_.apply_tool(BLUR_BACKGROUND, {radius});
}

}  // namespace vexlora
