#pragma once
// The one picture being edited: original, edited copy, undo history, unsaved-changes flag and
// tone settings. Pure state and rules; the edit session (edit_session.h) announces its changes.

#include <QImage>
#include <QString>

#include "document/tone_settings.h"
#include "document/undo_history.h"
#include "imaging/picture.h"

namespace vexlora {

struct ButtonStates {
    bool save = false;
    bool undo = false;
    bool clear = false;
    bool reset = false;
    bool upright = false;  // the stored orientation can still be applied
    bool operator==(const ButtonStates& o) const {
        return save == o.save && undo == o.undo && clear == o.clear && reset == o.reset &&
               upright == o.upright;
    }
};

class ImageDocument {
  public:
    explicit ImageDocument(std::size_t undo_budget_bytes = UndoHistory::default_budget_bytes())
        : history_(undo_budget_bytes) {}

    const QString& current_image_path() const { return current_image_path_; }
    const QImage& original_image() const { return loaded_.pixels(); }
    const QImage& edited_image() const { return edited_.pixels(); }
    // The edited pixels with the loaded file's facts and what the edits since changed: what a
    // tool is given and what every written file is made from.
    const Picture& edited_picture() const { return edited_; }
    const UndoHistory& history() const { return history_; }
    bool is_dirty() const { return dirty_; }
    const ToneSettings& tone() const { return tone_; }

    // The stored orientation tag asks for a change that no edit since the load (or the last
    // reset) has made or overtaken.
    bool can_apply_stored_orientation() const;

    // A pasted picture is loaded without a source file: its path is empty, and what a file load
    // writes beside its source goes through Save As instead.
    bool is_loaded() const {
        return !loaded_.pixels().isNull() && (!current_image_path_.isEmpty() || pasted_);
    }
    bool is_pasted() const { return pasted_; }

    // Replaces the whole document with a freshly decoded picture (already in working form) and
    // the facts its file records.
    void load(const QString& path, Picture picture);
    // The same for a picture taken from the clipboard: no source file, no facts.
    void load_pasted(const QImage& image);
    void clear();
    // Back to the original; the snapshots are gone. Precondition: is_loaded().
    void reset_edits();
    void set_tone(const ToneSettings& tone) { tone_ = tone; }
    void reset_tone() { tone_ = ToneSettings{}; }

    // Records the edited image as it stands, within the budget; returns false when there is none.
    bool push_undo();
    // Fits the undo budget to everything held: original, edited, snapshots and `also_held` (the
    // tone renderer's buffers), plus `also_bytes` (the previews). The oldest snapshots go first
    // and the newest stays; returns whether it all fits now.
    bool fit_budget(const std::vector<QImage>& also_held = {}, std::size_t also_bytes = 0);
    // Restores the newest snapshot; returns false when the history is empty.
    bool undo_last_change();
    // Takes the last undo back: the picture it replaced returns and the document is dirty.
    // Returns false when nothing was undone since the last change.
    bool redo_last_change();
    // The result of an edit becomes the edited image, with what the edit's declaration says it
    // changes; the document is dirty and nothing can be redone. It fixes a pending straighten
    // angle into the picture.
    void replace_edited(const QImage& result, PictureChanges made = PIXELS_ONLY);

    // The straighten angle the edited picture shows while straightening is the last kind of
    // edit (empty otherwise), and the picture a new angle turns: the one before straightening.
    const StraightenSetting& straighten() const { return straighten_; }
    const QImage& picture_before_straightening() const {
        return straighten_.active() ? straighten_.before : edited_.pixels();
    }
    // A straighten's result replaces the edited image as replace_edited does, and the angle
    // stays a setting over `before` (picture_before_straightening() when the edit began). Any
    // angle but 0 changes the picture's geometry; 0 gives back what `before` had changed.
    void replace_straightened(const QImage& result, const QImage& before, double degrees);
    void mark_saved() { dirty_ = paste_unsaved_ = false; }

    // Consecutive slider changes share one snapshot: the first change of a run records the
    // picture it replaces, the later ones record nothing. Any other change ends the run.
    bool push_undo_for_slider_change();
    void end_slider_run() { slider_run_active_ = false; }

    ButtonStates button_states() const;

  private:
    HistoryEntry current_entry() const {
        return HistoryEntry{edited_.pixels(), edited_.changes(), straighten_};
    }
    void restore(const HistoryEntry& snapshot);

    QString current_image_path_;
    Picture loaded_;  // as decoded: nothing changed
    Picture edited_;
    UndoHistory history_;
    bool dirty_ = false;
    ToneSettings tone_;
    bool slider_run_active_ = false;
    bool pasted_ = false;
    bool paste_unsaved_ = false;  // a pasted picture exists nowhere else until it is saved
    StraightenSetting straighten_;
};

}  // namespace vexlora
