// The "Background Editor" tab: remove, replace, recolour or blur the background of the edited
// image. Every action is one edit operation whose cut-out runs on the busy runner's worker.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "app/assets.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/theme.h"
#include "core/cancellation.h"
#include "segmentation/segmenter.h"
#include "tools/background.h"

namespace vexlora {
namespace {

// Pairs a dialog button's label with the Gaussian standard deviation passed to background_blurred;
// the number in the label is the strength level, not the radius.
struct BlurStrength {
    const char* label;
    int radius;
};
// One button is made for each entry, in this order. For example, "Medium Blur (2)" blurs with
// radius 15, and "No Blur (0)" passes 0, which leaves the picture behind the subject unblurred.
constexpr BlurStrength BLUR_STRENGTHS[] = {
    {"No Blur (0)", 0}, {"Low Blur (1)", 5}, {"Medium Blur (2)", 15}, {"Strong Blur (3)", 35}};

// Runs inside each edit's lambda, so a missing segmentation component becomes a std::runtime_error
// when the edit runs, not when the button is pressed.
ForegroundSegmenter& checked(const std::shared_ptr<ForegroundSegmenter>& segmenter) {
    if (!segmenter) {
        throw std::runtime_error("No segmentation component is available.");
    }
    return *segmenter;
}

}  // namespace

// Keeps the blur button in blur_button so that blur_background_dialog can disable and restyle it
// while its dialog is open; the other three buttons are not kept.
void AdvancedVexlora::build_background_tab() {
    QWidget* page = nullptr;
    QVBoxLayout* layout = make_tab_page(page, QStringLiteral("Background Tools"), 8);
    auto* row = new QHBoxLayout;
    row->addWidget(
        make_button(REMOVE_BACKGROUND.text(), ICON_REMOVE_BG, [this] { remove_background(); }));
    row->addWidget(
        make_button(REPLACE_BACKGROUND.text(), ICON_REPLACE_BG, [this] { replace_background(); }));
    row->addWidget(
        make_button(COLOR_BACKGROUND.text(), ICON_COLOR_BG, [this] { change_background_color(); }));
    blur_button =
        make_button(BLUR_BACKGROUND.text(), ICON_BLUR_BG, [this] { blur_background_dialog(); });
    row->addWidget(blur_button);
    finish_row_tab(page, layout, row, ICON_BACKGROUND, QStringLiteral("Background Editor"));
}

// Returns without any edit when no image is loaded. Otherwise the cut-out itself is the result,
// with cancellation passed through.
void AdvancedVexlora::remove_background() {
    if (!ensure_image_loaded()) {
        return;
    }
    const auto segmenter = services_.segmenter;  // the worker holds its own reference
    apply_cancellable_edit(REMOVE_BACKGROUND,
                           [segmenter](const QImage& edited, Cancellation& cancel) {
                               return cut_out(checked(segmenter), edited, &cancel);
                           });
}

void AdvancedVexlora::replace_background() {
    if (!ensure_image_loaded()) {
        return;
    }
    // The background file is chosen here, before the edit starts.
    const QString path =
        prompts().open_file(this, QStringLiteral("Select Background Image"), QString(),
                            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp)"));
    // An empty path means the file dialog was dismissed, so no edit is started.
    if (path.isEmpty()) {
        return;
    }
    const auto segmenter = services_.segmenter;  // the worker holds its own reference
    apply_cancellable_edit(
        REPLACE_BACKGROUND, [segmenter, path](const QImage& edited, Cancellation& cancel) {
            // Read first: a bad file is reported at once, not after the cut-out.
            const QImage background = load_background_picture(path);
            return background_replaced(checked(segmenter), edited, background, &cancel);
        });
}

void AdvancedVexlora::change_background_color() {
    if (!ensure_image_loaded()) {
        return;
    }
    const std::optional<QColor> color = prompts().choose_color(this);
    // A dismissed chooser (no value) and an invalid colour both end the action without any edit.
    if (!color || !color->isValid()) {
        return;
    }
    const auto segmenter = services_.segmenter;  // the worker holds its own reference
    // The colour is copied out of the optional so the lambda holds a plain QColor value.
    const QColor chosen = *color;
    apply_cancellable_edit(
        COLOR_BACKGROUND, [segmenter, chosen](const QImage& edited, Cancellation& cancel) {
            return background_colored(checked(segmenter), edited, chosen, &cancel);
        });
}

// The blur button stays disabled and styled as busy for as long as the modal dialog is open.
// Closing the dialog without choosing a strength applies nothing.
void AdvancedVexlora::blur_background_dialog() {
    if (!ensure_image_loaded()) {
        return;
    }
    if (blur_button) {
        blur_button->setEnabled(false);
        blur_button->setStyleSheet(QString::fromLatin1(BLUR_BUSY_STYLE));
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Blur Background"));
    dialog.setModal(true);
    dialog.setStyleSheet(QString::fromLatin1(BLUR_DIALOG_STYLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Choose blur strength for the background:"));
    label->setStyleSheet(QString::fromLatin1(BLUR_LABEL_STYLE));
    layout->addWidget(label);
    for (const BlurStrength& strength : BLUR_STRENGTHS) {
        auto* button = new QPushButton(QString::fromLatin1(strength.label));
        const int radius = strength.radius;
        // Capturing the dialog by reference works because it lives on this stack frame until
        // run_dialog returns, and using &dialog as the context ends the connection when the dialog
        // is destroyed. Each button captures its own radius by value.
        connect(button, &QPushButton::clicked, &dialog, [this, &dialog, radius] {
            apply_blur_background(radius);
            dialog.accept();
        });
        layout->addWidget(button);
    }
    prompts().run_dialog(dialog);
    // The button is restored whether a strength was chosen or the dialog was closed.
    if (blur_button) {
        blur_button->setEnabled(true);
        blur_button->setStyleSheet(QString());
    }
}

// Checks for a loaded image again at the moment the blur is applied, since this runs from the
// dialog's button rather than straight from the tab.
void AdvancedVexlora::apply_blur_background(int radius) {
    if (!ensure_image_loaded()) {
        return;
    }
    const auto segmenter = services_.segmenter;  // the worker holds its own reference
    apply_cancellable_edit(
        BLUR_BACKGROUND, [segmenter, radius](const QImage& edited, Cancellation& cancel) {
            return background_blurred(checked(segmenter), edited, radius, &cancel);
        });
}

}  // namespace vexlora
