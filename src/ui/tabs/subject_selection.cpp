/*
 * Runs the select-subject mode. start puts a frame over the edited preview for drawing a box; the
 * overlay's apply request reads that box, ends the mode and hands the rectangle to the host's
 * cut-out edit. The three buttons swap visibility over the mode's life, following the overlay's
 * ended signal. The QPointer goes null if the overlay is destroyed elsewhere, and overlay() treats
 * an overlay that has ended as absent.
 */
#include "ui/tabs/subject_selection.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "tools/background.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {
namespace {

const char* const HINT =
    "Drag a box around the subject, then adjust it · Enter applies, Esc cancels";

}  // namespace

SubjectSelection::~SubjectSelection() {
    // Deleting through a null QPointer does nothing, so this handles both a live overlay and one
    // already gone.
    delete overlay_;
}

CropOverlay* SubjectSelection::overlay() const {
    // An overlay that has ended but is not yet destroyed counts as no mode, so start can begin a
    // new one.
    return overlay_ && !overlay_->has_ended() ? overlay_.data() : nullptr;
}

QWidget* SubjectSelection::make_controls() {
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    select_button = host_.make_tool_button(SELECT_SUBJECT, [this] { start(); });
    apply_button = host_.make_button(QStringLiteral("Apply"), nullptr, [this] { apply(); });
    cancel_button = host_.make_button(QStringLiteral("Cancel"), nullptr, [this] { leave(); });
    for (QPushButton* button : {select_button, apply_button, cancel_button}) {
        row->addWidget(button);
    }
    show_controls();
    return controls;
}

void SubjectSelection::start() {
    // Refuses a second overlay while one is active; the preview check covers a window that is not
    // yet built.
    if (overlay() || !host_.ensure_image_loaded() || !host_.edited_preview()) {
        return;
    }
    // The frame is given the edited picture's size, and its rectangle is passed on below as pixel
    // coordinates.
    overlay_ = new CropOverlay(host_.edited_preview(), host_.document().edited_image().size(),
                               std::nullopt, QString::fromUtf8(HINT));
    overlay_->draw_new_rectangles();
    // The overlay is the context object, so these connections go away when it is destroyed.
    QObject::connect(overlay_, &PreviewMode::applyRequested, overlay_,
                     [this] { cut_out_in_box(); });
    QObject::connect(overlay_, &PreviewMode::ended, overlay_, [this] { show_controls(); });
    show_controls();
}

void SubjectSelection::apply() {
    if (CropOverlay* mode = overlay()) {
        mode->request_apply();
    }
}

void SubjectSelection::leave() {
    if (CropOverlay* mode = overlay()) {
        mode->cancel();
    }
}

void SubjectSelection::cut_out_in_box() {
    // The box is read before finish, which ends the mode.
    const QRect box = overlay_->frame().rect();
    overlay_->finish();
    // The loaded check runs again before the edit, as it did at start.
    if (!host_.ensure_image_loaded()) {
        return;
    }
    host_.apply_tool(SELECT_SUBJECT,
                     {PixelRectangle{box.left(), box.top(), box.width(), box.height()}});
}

void SubjectSelection::show_controls() {
    // Null until make_controls has run; start also calls this before then.
    if (!select_button) {
        return;
    }
    const bool selecting = active();
    select_button->setVisible(!selecting);
    apply_button->setVisible(selecting);
    cancel_button->setVisible(selecting);
}

}  // namespace vexlora
