#pragma once
// Snapshots of the edited image, oldest first, within a memory budget.

#include <QImage>
#include <cstddef>
#include <deque>

namespace vexlora {

class UndoHistory {
  public:
    // The budget in bytes; the newest snapshot is always kept, even above it.
    explicit UndoHistory(std::size_t budget_bytes = default_budget_bytes());

    // 2 GiB, or VEXLORA_UNDO_BUDGET_MB when that is set to a positive number.
    static std::size_t default_budget_bytes();

    void push(const QImage& snapshot);
    QImage pop();  // precondition: !empty()
    void clear();

    bool empty() const { return snapshots_.empty(); }
    // Whether the budget has dropped a snapshot since the last clear: the oldest one kept is
    // then an edited picture, not the one the history started from.
    bool dropped_any() const { return dropped_any_; }
    std::size_t size() const { return snapshots_.size(); }
    std::size_t bytes() const { return bytes_; }
    const QImage& at(std::size_t index) const { return snapshots_.at(index); }

  private:
    std::deque<QImage> snapshots_;
    std::size_t bytes_ = 0;
    std::size_t budget_bytes_;
    bool dropped_any_ = false;
};

}  // namespace vexlora
