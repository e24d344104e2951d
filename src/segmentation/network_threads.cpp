/*
 * Holds a process-wide choice of how idle network workers behave, atomically, with Sleep as the
 * default. idle_workers_spin_now lets them spin only in SpinDuringPasses mode and when the
 * one-minute load is under half the cores.
 */
#include "segmentation/network_threads.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace vexlora {
namespace {

std::atomic<IdleNetworkWorkers>& setting() {
    static std::atomic<IdleNetworkWorkers> workers{IdleNetworkWorkers::Sleep};
    return workers;
}

}  // namespace

void set_idle_network_workers(IdleNetworkWorkers workers) {
    setting() = workers;
}

IdleNetworkWorkers idle_network_workers() {
    return setting();
}

// For example, with 8 cores a load of 3.5 spins and 4.0 does not. A negative load, or a core count
// of 0, never spins.
bool idle_workers_spin(IdleNetworkWorkers workers, double load, unsigned cores) {
    return workers == IdleNetworkWorkers::SpinDuringPasses && load >= 0 && load < cores / 2.0;
}

bool idle_workers_spin_now() {
    if (idle_network_workers() != IdleNetworkWorkers::SpinDuringPasses) {
        return false;
    }
#if defined(__unix__) || defined(__APPLE__)
    double load = 0;
    // Reads one sample, the one-minute average; when it cannot be read the workers do not spin.
    if (getloadavg(&load, 1) != 1) {
        return false;
    }
    return idle_workers_spin(idle_network_workers(), load, std::thread::hardware_concurrency());
#else
    return false;
#endif
}

}  // namespace vexlora
