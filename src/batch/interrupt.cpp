#include "batch/interrupt.h"

#include <csignal>

namespace vexlora::batch {
namespace {

volatile std::sig_atomic_t requested = 0;

void on_interrupt(int) {
    requested = 1;
}

}  // namespace

void catch_interrupts() {
    std::signal(SIGINT, on_interrupt);
}

bool interrupt_requested() {
    return requested != 0;
}

}  // namespace vexlora::batch
