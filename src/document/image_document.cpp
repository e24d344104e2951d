#include "document/image_document.h"

namespace vexlora {

void ImageDocument::load(const QString& path, const QImage& image) {
    current_image_path = path;
    original_image = image;
    edited_image = image;  // copy-on-write: an independent value from the first change on
    history.clear();
    dirty = false;
    end_slider_run();
}

void ImageDocument::clear() {
    current_image_path.clear();
    original_image = QImage();
    edited_image = QImage();
    history.clear();
    dirty = false;
    end_slider_run();
}

void ImageDocument::reset_edits() {
    edited_image = original_image;
    history.clear();
    dirty = false;
    reset_tone();
    end_slider_run();
}

bool ImageDocument::push_undo() {
    end_slider_run();
    if (edited_image.isNull()) {
        return false;
    }
    history.push(edited_image);
    return true;
}

bool ImageDocument::undo_last_change() {
    end_slider_run();
    if (history.empty()) {
        return false;
    }
    edited_image = history.pop();
    // At the bottom of the history the picture is unedited only if no snapshot was dropped.
    dirty = !history.empty() || history.dropped_any();
    return true;
}

void ImageDocument::replace_edited(const QImage& result) {
    edited_image = result;
    dirty = true;
}

bool ImageDocument::push_undo_for_slider_change() {
    if (slider_run_active_) {
        return false;
    }
    const bool pushed = push_undo();
    slider_run_active_ = pushed;
    return pushed;
}

ButtonStates ImageDocument::button_states() const {
    ButtonStates states;
    states.save = dirty && !edited_image.isNull();
    states.undo = !history.empty();
    states.clear = !original_image.isNull();
    states.reset = !original_image.isNull();
    return states;
}

}  // namespace vexlora
