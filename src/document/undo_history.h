#pragma once
// Snapshots of the edited image, oldest first, and the pictures an undo stepped back from (to be
// redone), within a memory budget that counts everything the document holds: these snapshots
// and whatever the caller holds besides them.

#include <QImage>
#include <cstddef>
#include <deque>
#include <vector>

#include "imaging/picture.h"

namespace vexlora {

// The straighten angle while straightening is the last kind of edit: a setting over the picture
// as it was before straightening, as the tone settings are over the original. Any other edit
// fixes the angle into the picture, and the setting is empty again.
struct StraightenSetting {
    QImage before;  // null: no angle is pending
    double degrees = 0;
    PictureChanges changes_before;  // what the edits up to `before` had changed
    bool active() const { return !before.isNull(); }
};

// A snapshot's pixels, what the edits up to it had changed (imaging/picture.h) and the straighten
// angle it shows, restored together by undo and redo so a written file's orientation tag matches
// its pixels and the slider shows the picture's angle.
struct HistoryEntry {
    QImage image;
    PictureChanges changes;
    StraightenSetting straighten = {};
};

class UndoHistory {
  public:
    // The budget in bytes; the newest snapshot is always kept, even above it.
    explicit UndoHistory(std::size_t budget_bytes = default_budget_bytes());

    // 2 GiB, or VEXLORA_UNDO_BUDGET_MB when that is set to a positive number.
    static std::size_t default_budget_bytes();

    // A new change: what could be redone belongs to another branch and is gone. Then fits the
    // budget counting the snapshots alone.
    void push(const QImage& snapshot, PictureChanges changes = {},
              StraightenSetting straighten = {});
    // Drops the snapshots farthest from the current picture (the one the last step recorded
    // stays) while the pixels held exceed the budget: the undo and redo snapshots and
    // `also_held`, each buffer once however many images share it, plus `also_bytes`. Returns
    // whether they now fit.
    bool fit(const std::vector<QImage>& also_held, std::size_t also_bytes = 0);
    HistoryEntry pop();  // precondition: !empty()
    void clear();

    // Undo: `current` is kept for redo and the newest snapshot comes back. Precondition: !empty().
    HistoryEntry step_back(const HistoryEntry& current);
    // Redo: `current` becomes the newest snapshot again and the picture undone last comes back.
    // Precondition: can_redo().
    HistoryEntry step_forward(const HistoryEntry& current);
    void clear_redo();
    bool can_redo() const { return !redo_.empty(); }
    std::size_t redo_size() const { return redo_.size(); }

    bool empty() const { return snapshots_.empty(); }
    // Whether the budget has dropped a snapshot since the last clear: the oldest one kept is
    // then an edited picture, not the one the history started from.
    bool dropped_any() const { return dropped_any_; }
    std::size_t size() const { return snapshots_.size(); }
    // Undo and redo snapshots together.
    std::size_t bytes() const { return bytes_; }
    std::size_t budget_bytes() const { return budget_bytes_; }
    const QImage& at(std::size_t index) const { return snapshots_.at(index).image; }

  private:
    enum class Kept { Undo, Redo };  // the side whose newest snapshot survives any trim
    std::size_t held_bytes(const std::vector<QImage>& also_held) const;
    bool trim(const std::vector<QImage>& also_held, std::size_t also_bytes);

    std::deque<HistoryEntry> snapshots_;
    std::deque<HistoryEntry> redo_;  // back: the next to redo
    std::size_t bytes_ = 0;
    std::size_t budget_bytes_;
    bool dropped_any_ = false;
    Kept kept_ = Kept::Undo;
};

}  // namespace vexlora
