#include "batch/interrupt.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "core/cancellation.h"
#include "core/exit_statuses.h"
#include "core/file_write.h"

namespace vexlora::batch {
namespace {

volatile std::sig_atomic_t requested = 0;  // the first signal's number

constexpr int STOPPING_SIGNALS[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

void on_interrupt(int signal_number) {
    if (requested == 0) {
        requested = signal_number;
    }
    // Set here, not by the thread below: a write between two blocks must not start the next.
    if (signal_number != SIGINT) {
        abandon_writes();
    }
}

// A signal handler may only set flags; this thread turns the request into a cancellation, which
// stops a forward pass within a fraction of a second.
void pass_interrupt_on() {
    while (requested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    interrupt_cancellation().request();
}

}  // namespace

void catch_interrupts() {
    for (const int signal_number : STOPPING_SIGNALS) {
        std::signal(signal_number, on_interrupt);
    }
    static const bool watching = [] {
        std::thread(pass_interrupt_on).detach();
        return true;
    }();
    (void)watching;
}

bool interrupt_requested() {
    return requested != 0;
}

int interrupted_exit_status() {
    return signal_exit_status(requested != 0 ? static_cast<int>(requested) : SIGINT);
}

Cancellation& interrupt_cancellation() {
    static Cancellation cancellation;
    return cancellation;
}

}  // namespace vexlora::batch
