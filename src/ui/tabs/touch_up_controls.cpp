/*
 * Shows the Touch Up, Done and Cancel buttons and runs the touch-up mode. start_touch_up covers
 * the edited preview with a painting overlay, Done asks that overlay to apply, and its apply
 * request turns the painted canvas into one cancellable edit. The buttons swap visibility with the
 * mode. Touch Up is enabled only when the edited picture has transparency; refresh recomputes that
 * only when the picture's cache key changes, and it runs after every session change and when the
 * overlay ends.
 */
#include "ui/tabs/touch_up_controls.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/cancellation.h"
#include "imaging/alpha_mask.h"
#include "imaging/touch_up_canvas.h"
#include "ui/tabs/tab_host.h"
#include "ui/tabs/touch_up_overlay.h"

namespace vexlora {

TouchUpControls::TouchUpControls(TabHost& host) : host_(host) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    touch_up_button =
        host_.make_button(QStringLiteral("Touch Up"), nullptr, [this] { start_touch_up(); });
    done_button = host_.make_button(QStringLiteral("Done"), nullptr, [this] { finish_touch_up(); });
    cancel_button =
        host_.make_button(QStringLiteral("Cancel"), nullptr, [this] { cancel_touch_up(); });
    touch_up_button->setToolTip(QStringLiteral(
        "Paint with the left button to keep, the right button (or Alt) to remove; "
        "Ctrl+wheel or [ ] sizes the brush, Ctrl+Z undoes a stroke, Enter applies, Esc cancels"));
    for (QPushButton* button : {touch_up_button, done_button, cancel_button}) {
        row->addWidget(button);
    }
    EditSession& session = host_.edit_session();
    // The strokes are painted on the picture the mode started from: any other change cancels
    // the mode (the window sees to that), and the button follows the new picture.
    connect(&session, &EditSession::editedChanged, this, [this] { refresh(); });
    connect(&session, &EditSession::buttonStatesChanged, this, [this] { refresh(); });
    refresh();
}

TouchUpControls::~TouchUpControls() {
    // Deleting through a null QPointer does nothing; a live overlay is destroyed along with the
    // controls.
    delete overlay_;
}

TouchUpOverlay* TouchUpControls::overlay() const {
    // An overlay that has ended but is not yet destroyed counts as absent.
    return overlay_ && !overlay_->has_ended() ? overlay_.data() : nullptr;
}

void TouchUpControls::start_touch_up() {
    if (overlay() || !host_.ensure_image_loaded() || !host_.edited_preview()) {
        return;
    }
    const ImageDocument& document = host_.document();
    const QImage& edited = document.edited_image();
    if (!has_transparency(edited)) {
        return;  // the button is disabled then; a direct call does nothing either
    }
    const QImage& original = document.original_image();
    overlay_ = new TouchUpOverlay(host_.edited_preview(), edited,
                                  original.size() == edited.size() ? original : QImage());
    // The controls are the context object, so these handlers stop when the controls are destroyed.
    connect(overlay_, &PreviewMode::applyRequested, this, [this] { apply_strokes(); });
    connect(overlay_, &PreviewMode::ended, this, [this] { refresh(); });
    refresh();
}

void TouchUpControls::finish_touch_up() {
    if (overlay_) {
        overlay_->request_apply();
    }
}

void TouchUpControls::apply_strokes() {
    // If no stroke was painted, the mode ends with no edit at all.
    if (!overlay_->canvas().changed()) {
        overlay_->finish();
        return;
    }
    // The computation captures these by value and runs on a worker thread, while the overlay stays
    // open.
    const QImage painted = overlay_->canvas().image();
    const QImage photo = overlay_->canvas().photo();
    const std::vector<QRect> tiles = overlay_->canvas().touched_tiles();
    // Success ends the mode; a failed or cancelled edit keeps the strokes.
    const bool applied = host_.apply_cancellable_edit(
        QStringLiteral("Touching up"), QStringLiteral("Touch-up failed"),
        [painted, photo, tiles](const Picture&, Cancellation&) {
            // The picture passed in is ignored; the result is built only from the copies captured
            // above.
            return with_subject_colours_on_tiles(painted, photo, tiles);
        },
        CHANGES_TRANSPARENCY);
    // overlay_ can be null by the time the edit returns, so it is checked again before finish.
    if (applied && overlay_) {
        overlay_->finish();
    }
}

void TouchUpControls::cancel_touch_up() {
    if (overlay_) {
        overlay_->cancel();
    }
}

void TouchUpControls::refresh() {
    const bool mode = overlay_ && !overlay_->has_ended();
    touch_up_button->setVisible(!mode);
    done_button->setVisible(mode);
    cancel_button->setVisible(mode);
    const QImage& edited = host_.document().edited_image();
    // has_transparency's result is kept per cache key and recomputed only for a different picture.
    if (edited.cacheKey() != checked_key_) {
        checked_key_ = edited.cacheKey();
        has_transparency_ = has_transparency(edited);
    }
    touch_up_button->setEnabled(has_transparency_);
}

}  // namespace vexlora
