#pragma once
// The stop request of the computation running on this thread. The kernels check it between rows
// (parallel_rows does for every kernel it runs), so a long edit can be cancelled without any
// operation knowing where the request comes from; without a flag nothing is checked.

#include <atomic>
#include <stdexcept>

namespace vexlora {

// Thrown by a computation that stopped because it was asked to; never a failure to report.
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelled") {}
};

// While it lives, `requested` (may be null) is the calling thread's stop flag; scopes nest.
class StopFlagScope {
  public:
    explicit StopFlagScope(const std::atomic<bool>* requested);
    ~StopFlagScope();
    StopFlagScope(const StopFlagScope&) = delete;
    StopFlagScope& operator=(const StopFlagScope&) = delete;

  private:
    const std::atomic<bool>* previous_;
};

// The calling thread's stop flag, or null.
const std::atomic<bool>* current_stop_flag();

inline bool stop_requested(const std::atomic<bool>* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

}  // namespace vexlora
