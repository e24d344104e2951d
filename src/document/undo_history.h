#pragma once
// Snapshots of the edited image, oldest first, within a memory budget that counts everything
// the document holds: the snapshots and whatever the caller holds besides them.

#include <QImage>
#include <cstddef>
#include <deque>
#include <vector>

namespace vexlora {

class UndoHistory {
  public:
    // The budget in bytes; the newest snapshot is always kept, even above it.
    explicit UndoHistory(std::size_t budget_bytes = default_budget_bytes());

    // 2 GiB, or VEXLORA_UNDO_BUDGET_MB when that is set to a positive number.
    static std::size_t default_budget_bytes();

    // Records a snapshot, then fits the budget counting the snapshots alone.
    void push(const QImage& snapshot);
    // Drops the oldest snapshots (the newest stays) while the pixels held exceed the budget:
    // the snapshots and `also_held`, each buffer once however many images share it, plus
    // `also_bytes`. Returns whether they now fit.
    bool fit(const std::vector<QImage>& also_held, std::size_t also_bytes = 0);
    QImage pop();  // precondition: !empty()
    void clear();

    bool empty() const { return snapshots_.empty(); }
    // Whether the budget has dropped a snapshot since the last clear: the oldest one kept is
    // then an edited picture, not the one the history started from.
    bool dropped_any() const { return dropped_any_; }
    std::size_t size() const { return snapshots_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t budget_bytes() const { return budget_bytes_; }
    const QImage& at(std::size_t index) const { return snapshots_.at(index); }

  private:
    std::deque<QImage> snapshots_;
    std::size_t bytes_ = 0;
    std::size_t budget_bytes_;
    bool dropped_any_ = false;
};

}  // namespace vexlora
