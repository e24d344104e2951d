#include "document/image_document.h"

#include <utility>

#include "imaging/orientation.h"

namespace vexlora {

void ImageDocument::load(const QString& path, const QImage& image, int stored_orientation,
                         PhotoMetadata metadata) {
    current_image_path_ = path;
    pasted_ = paste_unsaved_ = false;
    stored_orientation_ = stored_orientation;
    turned_ = false;
    reshaped_ = false;
    metadata_ = std::move(metadata);
    original_image_ = image;
    edited_image_ = image;  // copy-on-write: an independent value from the first change on
    straighten_ = {};
    history_.clear();
    dirty_ = false;
    end_slider_run();
}

void ImageDocument::load_pasted(const QImage& image) {
    load(QString(), image, ORIENTATION_UPRIGHT);
    pasted_ = paste_unsaved_ = true;
}

void ImageDocument::clear() {
    current_image_path_.clear();
    pasted_ = paste_unsaved_ = false;
    stored_orientation_ = ORIENTATION_UPRIGHT;
    turned_ = false;
    reshaped_ = false;
    metadata_ = PhotoMetadata{};
    original_image_ = QImage();
    edited_image_ = QImage();
    straighten_ = {};
    history_.clear();
    dirty_ = false;
    end_slider_run();
}

void ImageDocument::reset_edits() {
    edited_image_ = original_image_;
    straighten_ = {};
    turned_ = false;  // back as stored
    reshaped_ = false;
    history_.clear();
    dirty_ = false;
    reset_tone();
    end_slider_run();
}

bool ImageDocument::push_undo() {
    end_slider_run();
    if (edited_image_.isNull()) {
        return false;
    }
    history_.push(edited_image_, picture_state());
    fit_budget();
    return true;
}

bool ImageDocument::fit_budget(const std::vector<QImage>& also_held, std::size_t also_bytes) {
    std::vector<QImage> held = also_held;
    held.push_back(original_image_);
    held.push_back(edited_image_);
    held.push_back(straighten_.before);
    return history_.fit(held, also_bytes);
}

bool ImageDocument::undo_last_change() {
    end_slider_run();
    if (history_.empty()) {
        return false;
    }
    restore(history_.step_back(HistoryEntry{edited_image_, picture_state()}));
    // At the bottom of the history the picture is unedited only if no snapshot was dropped.
    dirty_ = !history_.empty() || history_.dropped_any();
    return true;
}

bool ImageDocument::redo_last_change() {
    if (!history_.can_redo()) {
        return false;
    }
    end_slider_run();
    restore(history_.step_forward(HistoryEntry{edited_image_, picture_state()}));
    dirty_ = true;
    return true;
}

void ImageDocument::replace_edited(const QImage& result) {
    history_.clear_redo();  // already so after a snapshot; a slider run's later steps take none
    edited_image_ = result;
    straighten_ = {};
    dirty_ = true;
}

// Back at 0° the picture is the one before straightening, its file facts too.
void ImageDocument::replace_straightened(const QImage& result, const QImage& before,
                                         double degrees) {
    const bool reshaped_before = straighten_.active() ? straighten_.reshaped_before : reshaped_;
    replace_edited(result);
    straighten_ = StraightenSetting{before, degrees, reshaped_before};
    reshaped_ = reshaped_before || degrees != 0;
}

bool ImageDocument::push_undo_for_slider_change() {
    if (slider_run_active_) {
        return false;
    }
    const bool pushed = push_undo();
    slider_run_active_ = pushed;
    return pushed;
}

void ImageDocument::restore(const HistoryEntry& snapshot) {
    edited_image_ = snapshot.image;
    turned_ = snapshot.state.turned;
    reshaped_ = snapshot.state.reshaped;
    straighten_ = snapshot.state.straighten;
}

bool ImageDocument::can_apply_stored_orientation() const {
    return is_loaded() && !turned_ && needs_orientation_change(stored_orientation_);
}

ButtonStates ImageDocument::button_states() const {
    ButtonStates states;
    // A pasted picture can be saved from the paste on: it has no file yet.
    states.save = (dirty_ || paste_unsaved_) && !edited_image_.isNull();
    states.undo = !history_.empty();
    states.clear = !original_image_.isNull();
    states.reset = !original_image_.isNull();
    states.upright = can_apply_stored_orientation();
    return states;
}

}  // namespace vexlora
