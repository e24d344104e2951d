#include "segmentation/network_threads.h"

#include <atomic>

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

}  // namespace vexlora
