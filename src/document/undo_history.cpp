#include "document/undo_history.h"

#include <QtGlobal>
#include <unordered_set>

namespace vexlora {
namespace {

std::size_t image_bytes(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

// Copies of one picture share its pixels (copy-on-write): the first snapshot of a history is
// the original itself, a slider's result is the renderer's buffer. Each buffer counts once.
std::size_t distinct_bytes(const std::deque<QImage>& snapshots, const std::vector<QImage>& others) {
    std::unordered_set<qint64> seen;
    std::size_t total = 0;
    const auto count = [&seen, &total](const QImage& image) {
        if (!image.isNull() && seen.insert(image.cacheKey()).second) {
            total += image_bytes(image);
        }
    };
    for (const QImage& image : others) {
        count(image);
    }
    for (const QImage& image : snapshots) {
        count(image);
    }
    return total;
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
    fit({});
}

bool UndoHistory::fit(const std::vector<QImage>& also_held, std::size_t also_bytes) {
    while (distinct_bytes(snapshots_, also_held) + also_bytes > budget_bytes_) {
        if (snapshots_.size() <= 1) {
            return false;
        }
        bytes_ -= image_bytes(snapshots_.front());
        snapshots_.pop_front();
        dropped_any_ = true;
    }
    return true;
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
