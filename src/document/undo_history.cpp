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
    snapshots_.push_back(snapshot);
    bytes_ += image_bytes(snapshot);
    while (snapshots_.size() > 1 && bytes_ > budget_bytes_) {
        bytes_ -= image_bytes(snapshots_.front());
        snapshots_.pop_front();
        dropped_any_ = true;
    }
}

QImage UndoHistory::pop() {
    QImage last = snapshots_.back();
    snapshots_.pop_back();
    bytes_ -= image_bytes(last);
    return last;
}

void UndoHistory::clear() {
    snapshots_.clear();
    bytes_ = 0;
    dropped_any_ = false;
}

}  // namespace vexlora
