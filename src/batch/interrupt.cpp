#include "batch/interrupt.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "core/cancellation.h"

namespace vexlora::batch {
namespace {

volatile std::sig_atomic_t requested = 0;

void on_interrupt(int) {
    requested = 1;
}

// A signal handler may only set a flag; this thread turns the flag into a cancellation, which
// stops a forward pass within a fraction of a second.
void pass_interrupt_on() {
    while (requested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    interrupt_cancellation().request();
}

}  // namespace

void catch_interrupts() {
    std::signal(SIGINT, on_interrupt);
    static const bool watching = [] {
        std::thread(pass_interrupt_on).detach();
        return true;
    }();
    (void)watching;
}

bool interrupt_requested() {
    return requested != 0;
}

Cancellation& interrupt_cancellation() {
    static Cancellation cancellation;
    return cancellation;
}

}  // namespace vexlora::batch
