#pragma once
// How the network's idle worker threads wait for the next part of a pass. Each program states
// it once, before its network is loaded: a session keeps the setting it was made with.

namespace vexlora {

enum class IdleNetworkWorkers {
    // They sleep at once, so they never take the CPU from the window between cut-outs.
    Sleep,
    // They spin between the parts of a pass (a pass runs about 8 % faster on 8 cores) and sleep
    // when it ends, so the work after it has every core.
    SpinDuringPasses,
};

void set_idle_network_workers(IdleNetworkWorkers workers);
IdleNetworkWorkers idle_network_workers();

}  // namespace vexlora
