#pragma once
// The one picture being edited: original, edited copy, undo history, unsaved-changes flag and
// tone settings. Pure state and rules; the window refreshes its widgets after each change.

#include <QImage>
#include <QString>

#include "document/tone_settings.h"
#include "document/undo_history.h"

namespace vexlora {

struct ButtonStates {
    bool save = false;
    bool undo = false;
    bool clear = false;
    bool reset = false;
    bool operator==(const ButtonStates& o) const {
        return save == o.save && undo == o.undo && clear == o.clear && reset == o.reset;
    }
};

class ImageDocument {
  public:
    QString current_image_path;
    QImage original_image;
    QImage edited_image;
    UndoHistory history;
    bool dirty = false;
    ToneSettings tone;

    bool is_loaded() const { return !original_image.isNull() && !current_image_path.isEmpty(); }

    // Replaces the whole document with a freshly decoded picture (already in working form).
    void load(const QString& path, const QImage& image);
    void clear();
    // Back to the original; the snapshots are gone. Precondition: is_loaded().
    void reset_edits();
    void reset_tone() { tone = ToneSettings{}; }

    // Records the edited image as it stands; returns false when there is none.
    bool push_undo();
    // Restores the newest snapshot; returns false when the history is empty.
    bool undo_last_change();
    // The result of an edit becomes the edited image, and the document is dirty.
    void replace_edited(const QImage& result);
    void mark_dirty() { dirty = true; }
    void mark_saved() { dirty = false; }

    // Consecutive slider changes share one snapshot: the first change of a run records the
    // picture it replaces, the later ones record nothing. Any other change ends the run.
    bool push_undo_for_slider_change();
    void end_slider_run() { slider_run_active_ = false; }

    ButtonStates button_states() const;

  private:
    bool slider_run_active_ = false;
};

}  // namespace vexlora
