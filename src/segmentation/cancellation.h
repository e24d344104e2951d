#pragma once
// A request to stop a running computation, made from another thread (the progress dialog's
// "Cancel", a window closing, Ctrl+C in the batch tool). The computation installs a stopper that
// interrupts whatever it is blocked in; a request made before that runs the stopper at once.

#include <functional>
#include <mutex>
#include <stdexcept>

namespace vexlora {

// Thrown by a computation that stopped because it was asked to; never a failure to report.
struct Cancelled : std::runtime_error {
    Cancelled() : std::runtime_error("cancelled") {}
};

class Cancellation {
  public:
    void request();
    bool requested() const;
    // Throws Cancelled when a request has been made.
    void throw_if_requested() const;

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
    bool requested_ = false;
    std::function<void()> stop_;
};

}  // namespace vexlora
