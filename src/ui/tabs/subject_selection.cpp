#include "ui/tabs/subject_selection.h"

#include "tools/background.h"
#include "ui/tabs/tab_host.h"

namespace vexlora {

SubjectSelection::~SubjectSelection() {
    delete overlay_;
}

void SubjectSelection::start() {
    if (overlay_ || !host_.ensure_image_loaded() || !host_.edited_preview()) {
        return;
    }
    overlay_ = new CropOverlay(host_.edited_preview(), host_.document().edited_image().size(),
                               std::nullopt);
    overlay_->draw_new_rectangles();
    QObject::connect(overlay_, &CropOverlay::applyRequested, overlay_, [this] { apply(); });
    QObject::connect(overlay_, &CropOverlay::cancelRequested, overlay_, [this] { leave(); });
}

void SubjectSelection::apply() {
    if (!overlay_) {
        return;
    }
    const QRect box = overlay_->frame().rect();
    leave();
    if (!host_.ensure_image_loaded()) {
        return;
    }
    host_.apply_tool(SELECT_SUBJECT,
                     {PixelRectangle{box.left(), box.top(), box.width(), box.height()}});
}

void SubjectSelection::leave() {
    if (overlay_) {
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
}

}  // namespace vexlora
