#pragma once
// A request to stop a running computation, made from another thread (the progress dialog's
// "Cancel", a window closing, Ctrl+C in the batch tool). The computation installs a stopper that
// interrupts whatever it is blocked in; a request made before that runs the stopper at once.

#include <atomic>
#include <functional>
#include <mutex>

#include "core/stop_flag.h"  // Cancelled, and the flag the image kernels check

namespace vexlora {

class Cancellation {
  public:
    void request();
    bool requested() const;
    // Throws Cancelled when a request has been made.
    void throw_if_requested() const;
    // Set once a request is made: what a StopFlagScope hands to the image kernels.
    const std::atomic<bool>& flag() const { return requested_; }

    // While a Stopper lives, a request calls `stop` (from the requesting thread), at most once.
    class Stopper {
      public:
        Stopper(Cancellation* cancellation, std::function<void()> stop);
        ~Stopper();
        Stopper(const Stopper&) = delete;
        Stopper& operator=(const Stopper&) = delete;

      private:
        Cancellation* cancellation_;
    };

  private:
    mutable std::mutex mutex_;
    std::atomic<bool> requested_{false};
    std::function<void()> stop_;
};

}  // namespace vexlora
