#include "document/undo_history.h"

#include <QtGlobal>
#include <unordered_set>
#include <utility>

namespace vexlora {
namespace {

std::size_t image_bytes(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

// Copies of one picture share its pixels (copy-on-write): the first snapshot of a history is
// the original itself, a slider's result is the renderer's buffer, a straighten run's pictures
// share the one they turn. Each buffer counts once.
class DistinctBytes {
  public:
    void add(const QImage& image) {
        if (!image.isNull() && seen_.insert(image.cacheKey()).second) {
            total_ += image_bytes(image);
        }
    }
    void add_all(const std::vector<QImage>& images) {
        for (const QImage& image : images) {
            add(image);
        }
    }
    void add_all(const std::deque<HistoryEntry>& snapshots) {
        for (const HistoryEntry& snapshot : snapshots) {
            add(snapshot.image);
            add(snapshot.straighten.before);
        }
    }
    std::size_t total() const { return total_; }

  private:
    std::unordered_set<qint64> seen_;
    std::size_t total_ = 0;
};

}  // namespace

UndoHistory::UndoHistory(std::size_t budget_bytes) : budget_bytes_(budget_bytes) {}

std::size_t UndoHistory::default_budget_bytes() {
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("VEXLORA_UNDO_BUDGET_MB").toLongLong(&ok);
    const qint64 chosen = ok && mb > 0 ? mb : 2048;
    return static_cast<std::size_t>(chosen) * 1024 * 1024;
}

void UndoHistory::push(const QImage& snapshot, PictureChanges changes,
                       StraightenSetting straighten) {
    clear_redo();
    snapshots_.push_back(HistoryEntry{snapshot, changes, std::move(straighten)});
    bytes_ += image_bytes(snapshot);
    kept_ = Kept::Undo;
    trim({}, 0);
}

bool UndoHistory::fit(const std::vector<QImage>& also_held, std::size_t also_bytes) {
    return trim(also_held, also_bytes);
}

HistoryEntry UndoHistory::pop() {
    HistoryEntry last = snapshots_.back();
    snapshots_.pop_back();
    bytes_ -= image_bytes(last.image);
    return last;
}

void UndoHistory::clear() {
    snapshots_.clear();
    redo_.clear();
    bytes_ = 0;
    dropped_any_ = false;
}

HistoryEntry UndoHistory::step_back(const HistoryEntry& current) {
    HistoryEntry previous = pop();
    redo_.push_back(current);
    bytes_ += image_bytes(current.image);
    kept_ = Kept::Redo;
    trim({}, 0);
    return previous;
}

HistoryEntry UndoHistory::step_forward(const HistoryEntry& current) {
    HistoryEntry next = redo_.back();
    redo_.pop_back();
    bytes_ -= image_bytes(next.image);
    snapshots_.push_back(current);
    bytes_ += image_bytes(current.image);
    kept_ = Kept::Undo;
    trim({}, 0);
    return next;
}

void UndoHistory::clear_redo() {
    for (const HistoryEntry& snapshot : redo_) {
        bytes_ -= image_bytes(snapshot.image);
    }
    redo_.clear();
}

std::size_t UndoHistory::held_bytes(const std::vector<QImage>& also_held) const {
    DistinctBytes held;
    held.add_all(also_held);
    held.add_all(snapshots_);
    held.add_all(redo_);
    return held.total();
}

// Over the budget, the snapshots farthest from the current picture go first: the oldest undo
// ones, then the last of a redo run. The one the last step recorded stays, so that step can be
// taken back.
bool UndoHistory::trim(const std::vector<QImage>& also_held, std::size_t also_bytes) {
    const std::size_t undo_floor = kept_ == Kept::Undo ? 1 : 0;
    const std::size_t redo_floor = kept_ == Kept::Redo ? 1 : 0;
    while (held_bytes(also_held) + also_bytes > budget_bytes_) {
        if (snapshots_.size() > undo_floor) {
            bytes_ -= image_bytes(snapshots_.front().image);
            snapshots_.pop_front();
            dropped_any_ = true;
        } else if (redo_.size() > redo_floor) {
            bytes_ -= image_bytes(redo_.front().image);
            redo_.pop_front();
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace vexlora
