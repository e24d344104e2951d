/*
 * Bounds and schedules the folder form's concurrent work. default_in_flight_limits and
 * admission_bytes choose the caps and the cost a picture is charged before it starts.
 * InFlightBudget counts pictures and bytes under one mutex, and its admit blocks until a picture
 * fits. run_in_order starts workers that each admit a picture, prepare it and park its ticket,
 * while the calling thread settles pictures strictly by index and releases each ticket. A false
 * settle or an exception stops the budget, so blocked workers return and can be joined.
 */
#include "batch/folder_pipeline.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "batch/standard_streams.h"
#include "imaging/codecs/declared_size.h"
#include "imaging/working_image.h"

namespace vexlora::batch {

InFlightLimits default_in_flight_limits(bool cuts_out) {
    bool given = false;
    // qEnvironmentVariableIntValue sets `given` only when the variable parses as an integer; an
    // unparsable value or one below 1 falls through to the core count.
    const int cap = qEnvironmentVariableIntValue("VEXLORA_BATCH_IN_FLIGHT", &given);
    if (given && cap >= 1) {
        return InFlightLimits{cap, IN_FLIGHT_PIXEL_BYTES};
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, hence max(1, …). For example, 8 cores give 16 pictures,
    // or 8 when a step cuts out; 0 cores give 1.
    return InFlightLimits{std::max(1, cuts_out ? cores : 2 * cores), IN_FLIGHT_PIXEL_BYTES};
}

qint64 admission_bytes(const QString& input) {
    // The allocation limit is in MiB; shifting left by 20 turns it into bytes.
    constexpr qint64 LARGEST_PICTURE_BYTES = qint64{ALLOCATION_LIMIT_MB} << 20;
    const std::optional<DeclaredSize> declared =
        is_standard_stream(input) ? std::nullopt : declared_picture_size(input);
    return declared ? declared->decoded_bytes() : LARGEST_PICTURE_BYTES;
}

InFlightBudget::InFlightBudget(InFlightLimits limits) : limits_(limits) {}

bool InFlightBudget::fits(qint64 bytes) const {
    // The picture cap is checked first; max(1, …) keeps a limit of 0 or below from blocking every
    // admit forever.
    if (pictures_ >= std::max(1, limits_.pictures)) {
        return false;
    }
    // An empty budget admits any size, so one oversized picture still runs alone. Otherwise 600
    // MiB in flight plus a 500 MiB estimate exceeds the 1 GiB cap and must wait.
    return pictures_ == 0 || bytes_ + bytes <= limits_.bytes;
}

// Called only with mutex_ already held, by admit and resize.
void InFlightBudget::note_peaks() {
    peak_pictures_ = std::max(peak_pictures_, pictures_);
    peak_bytes_ = std::max(peak_bytes_, bytes_);
}

bool InFlightBudget::admit(qint64 bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is rechecked after each notify from resize, release or stop, so spurious
    // wakeups are harmless.
    freed_.wait(lock, [&] { return stopped_ || fits(bytes); });
    if (stopped_) {
        return false;
    }
    ++pictures_;
    bytes_ += bytes;
    note_peaks();
    return true;
}

// Growth is recorded even past the cap, since only admit enforces limits; shrinking notifies
// because another picture may now fit.
void InFlightBudget::resize(qint64 from, qint64 to) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        bytes_ += to - from;
        note_peaks();
    }
    freed_.notify_all();
}

void InFlightBudget::release(qint64 bytes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Must pair with a successful admit and pass the ticket's current bytes, so earlier
        // resizes net out to zero.
        --pictures_;
        bytes_ -= bytes;
    }
    freed_.notify_all();
}

void InFlightBudget::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // stopped_ is never cleared, so every admit after stop returns false at once.
        stopped_ = true;
    }
    freed_.notify_all();
}

int InFlightBudget::peak_pictures() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peak_pictures_;
}

qint64 InFlightBudget::peak_bytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return peak_bytes_;
}

void InFlightTicket::resize(qint64 bytes) {
    // The budget is given the old share before bytes_ is overwritten; the ticket always holds its
    // current share.
    budget_.resize(bytes_, bytes);
    bytes_ = bytes;
}

namespace {

// What the workers and the settling thread share.
class OrderedRun {
  public:
    // done_ has one slot per index, null until that picture's prepare has returned.
    OrderedRun(int count, InFlightBudget& budget, const OrderedStages& stages)
        : count_(count), budget_(budget), stages_(stages), done_(static_cast<size_t>(count)) {}

    void work() {
        for (;;) {
            int index = 0;
            std::unique_ptr<InFlightTicket> ticket;
            {
                // Let in one at a time, so pictures start in input order.
                const std::lock_guard<std::mutex> lock(admission_);
                // Checked under admission_ so that no new index is handed out after stop.
                if (stopping_ || next_ >= count_) {
                    return;
                }
                index = next_++;
                const qint64 estimate = stages_.estimate_bytes(index);
                // admit blocks while admission_ is held, so other workers queue behind it and
                // pictures are admitted strictly in index order, even when a later one is small.
                if (!budget_.admit(estimate)) {
                    return;
                }
                ticket = std::make_unique<InFlightTicket>(budget_, estimate);
            }
            // Runs outside both locks, so prepares of different pictures overlap.
            stages_.prepare(index, *ticket);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                done_[static_cast<size_t>(index)] = std::move(ticket);
            }
            prepared_.notify_all();
        }
    }

    void settle_in_order() {
        for (int index = 0; index < count_; ++index) {
            std::unique_ptr<InFlightTicket> ticket;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Waits for exactly this index; later pictures may already be prepared and keep
                // holding their bytes meanwhile.
                prepared_.wait(lock, [&] { return done_[static_cast<size_t>(index)] != nullptr; });
                ticket = std::move(done_[static_cast<size_t>(index)]);
            }
            const bool go_on = stages_.settle(index);
            // Released before the break, so a stopping settle still returns its bytes.
            budget_.release(ticket->bytes());
            if (!go_on) {
                break;
            }
        }
        // Reached on break and after the last index alike. Workers blocked in admit wake and
        // refuse, and those finishing a prepare see stopping_ and return.
        stop();
    }

    // No picture starts any more; pictures in flight finish their prepare and are dropped.
    void stop() {
        // Atomic because it is written without admission_ but read under it.
        stopping_ = true;
        budget_.stop();
    }

  private:
    const int count_;
    InFlightBudget& budget_;
    const OrderedStages& stages_;
    std::mutex admission_;
    // Guarded by admission_.
    int next_ = 0;
    std::atomic<bool> stopping_{false};
    // Guards done_ and pairs with prepared_.
    std::mutex mutex_;
    std::condition_variable prepared_;
    std::vector<std::unique_ptr<InFlightTicket>> done_;  // set once that picture is prepared
};

}  // namespace

void run_in_order(int count, InFlightBudget& budget, const OrderedStages& stages) {
    if (count <= 0) {
        return;
    }
    OrderedRun run(count, budget, stages);
    std::vector<std::thread> workers;
    // No more threads than pictures or the picture cap: count 3 with a cap of 16 starts 3 workers.
    const int worker_count = std::max(1, std::min(count, budget.limits().pictures));
    workers.reserve(static_cast<size_t>(worker_count));
    for (int i = 0; i < worker_count; ++i) {
        workers.emplace_back([&run] { run.work(); });
    }
    const auto join_all = [&workers] {
        for (std::thread& worker : workers) {
            worker.join();
        }
    };
    // If settle throws, the budget is stopped before joining, so workers blocked in admit wake;
    // otherwise join would wait on them forever.
    try {
        run.settle_in_order();
    } catch (...) {
        run.stop();
        join_all();
        throw;
    }
    // On the normal path settle_in_order has already called stop.
    join_all();
}

}  // namespace vexlora::batch
