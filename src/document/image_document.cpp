#include "document/image_document.h"

#include <utility>

#include "imaging/orientation.h"

namespace vexlora {

void ImageDocument::load(const QString& path, Picture picture) {
    current_image_path_ = path;
    pasted_ = paste_unsaved_ = false;
    loaded_ = std::move(picture);
    edited_ = loaded_;  // copy-on-write: an independent value from the first change on
    straighten_ = {};
    history_.clear();
    dirty_ = false;
    end_slider_run();
}

void ImageDocument::load_pasted(const QImage& image) {
    load(QString(), Picture(image));
    pasted_ = paste_unsaved_ = true;
}

void ImageDocument::clear() {
    current_image_path_.clear();
    pasted_ = paste_unsaved_ = false;
    loaded_ = Picture();
    edited_ = Picture();
    straighten_ = {};
    history_.clear();
    dirty_ = false;
    end_slider_run();
}

void ImageDocument::reset_edits() {
    edited_ = loaded_;  // back as stored
    straighten_ = {};
    history_.clear();
    dirty_ = false;
    reset_tone();
    end_slider_run();
}

bool ImageDocument::push_undo() {
    end_slider_run();
    if (edited_.pixels().isNull()) {
        return false;
    }
    history_.push(edited_.pixels(), edited_.changes(), straighten_);
    fit_budget();
    return true;
}

bool ImageDocument::fit_budget(const std::vector<QImage>& also_held, std::size_t also_bytes) {
    std::vector<QImage> held = also_held;
    held.push_back(loaded_.pixels());
    held.push_back(edited_.pixels());
    held.push_back(straighten_.before);
    return history_.fit(held, also_bytes);
}

bool ImageDocument::undo_last_change() {
    end_slider_run();
    if (history_.empty()) {
        return false;
    }
    restore(history_.step_back(current_entry()));
    // At the bottom of the history the picture is unedited only if no snapshot was dropped.
    dirty_ = !history_.empty() || history_.dropped_any();
    return true;
}

bool ImageDocument::redo_last_change() {
    if (!history_.can_redo()) {
        return false;
    }
    end_slider_run();
    restore(history_.step_forward(current_entry()));
    dirty_ = true;
    return true;
}

void ImageDocument::replace_edited(const QImage& result, PictureChanges made) {
    history_.clear_redo();  // already so after a snapshot; a slider run's later steps take none
    edited_.replace_pixels(result, made);
    straighten_ = {};
    dirty_ = true;
}

// Back at 0° the picture is the one before straightening, its file facts too.
void ImageDocument::replace_straightened(const QImage& result, const QImage& before,
                                         double degrees) {
    const PictureChanges changes_before =
        straighten_.active() ? straighten_.changes_before : edited_.changes();
    replace_edited(result);
    edited_.restore(result, degrees != 0 ? changes_before | CHANGES_GEOMETRY : changes_before);
    straighten_ = StraightenSetting{before, degrees, changes_before};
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
    edited_.restore(snapshot.image, snapshot.changes);
    straighten_ = snapshot.straighten;
}

bool ImageDocument::can_apply_stored_orientation() const {
    return is_loaded() && needs_orientation_change(edited_.orientation_to_apply());
}

ButtonStates ImageDocument::button_states() const {
    ButtonStates states;
    // A pasted picture can be saved from the paste on: it has no file yet.
    states.save = (dirty_ || paste_unsaved_) && !edited_.pixels().isNull();
    states.undo = !history_.empty();
    states.clear = !loaded_.pixels().isNull();
    states.reset = !loaded_.pixels().isNull();
    states.upright = can_apply_stored_orientation();
    return states;
}

}  // namespace vexlora
