#include "document/undo_history.h"

#include <QtGlobal>

namespace vexlora {
namespace {

std::size_t image_bytes(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

}  // namespace

UndoHistory::UndoHistory(std::size_t budget_bytes) : budget_bytes_(budget_bytes) {}

std::size_t UndoHistory::default_budget_bytes() {
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("VEXLORA_UNDO_BUDGET_MB").toLongLong(&ok);
    const qint64 chosen = ok && mb > 0 ? mb : 2048;
    return static_cast<std::size_t>(chosen) * 1024 * 1024;
}

void UndoHistory::push(const QImage& snapshot) {
    clear_redo();
    snapshots_.push_back(snapshot);
    bytes_ += image_bytes(snapshot);
    trim(Kept::Undo);
}

QImage UndoHistory::pop() {
    QImage last = snapshots_.back();
    snapshots_.pop_back();
    bytes_ -= image_bytes(last);
    return last;
}

void UndoHistory::clear() {
    snapshots_.clear();
    redo_.clear();
    bytes_ = 0;
    dropped_any_ = false;
}

QImage UndoHistory::step_back(const QImage& current) {
    QImage previous = pop();
    redo_.push_back(current);
    bytes_ += image_bytes(current);
    trim(Kept::Redo);
    return previous;
}

QImage UndoHistory::step_forward(const QImage& current) {
    QImage next = redo_.back();
    redo_.pop_back();
    bytes_ -= image_bytes(next);
    snapshots_.push_back(current);
    bytes_ += image_bytes(current);
    trim(Kept::Undo);
    return next;
}

void UndoHistory::clear_redo() {
    for (const QImage& snapshot : redo_) {
        bytes_ -= image_bytes(snapshot);
    }
    redo_.clear();
}

// Over the budget, the snapshots farthest from the current picture go first: the oldest undo
// ones, then the last of a redo run. The one just recorded stays, so the step just taken can be
// taken back.
void UndoHistory::trim(Kept kept) {
    const std::size_t undo_floor = kept == Kept::Undo ? 1 : 0;
    const std::size_t redo_floor = kept == Kept::Redo ? 1 : 0;
    while (bytes_ > budget_bytes_) {
        if (snapshots_.size() > undo_floor) {
            bytes_ -= image_bytes(snapshots_.front());
            snapshots_.pop_front();
            dropped_any_ = true;
        } else if (redo_.size() > redo_floor) {
            bytes_ -= image_bytes(redo_.front());
            redo_.pop_front();
        } else {
            break;
        }
    }
}

}  // namespace vexlora
