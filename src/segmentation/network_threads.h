#pragma once
// How the network's idle worker threads wait for the next part of a pass. Each program states
// it once, before its network is loaded: a session keeps the setting it was made with.

namespace vexlora {

enum class IdleNetworkWorkers {
    // They sleep at once, so they never take the CPU from the window between cut-outs.
    Sleep,
    // They spin between the parts of a pass and sleep when it ends, so the work after it has
    // every core; only where the machine has cores to spare (see idle_workers_spin).
    SpinDuringPasses,
};

void set_idle_network_workers(IdleNetworkWorkers workers);
IdleNetworkWorkers idle_network_workers();

// Whether a session made now spins: where `workers` asks for it and the load average over the
// last minute (`load`) is below half the `cores`. Spinning shortens a pass a little on an idle
// machine, but on a busy one the spinning workers take the CPU from the threads with work, which
// costs far more (bench_segmentation's BM_WarmFolderCutOutsVsBarePass measures the tool's
// setting, and with VEXLORA_BENCH_IDLE_WORKERS=sleep the editor's).
bool idle_workers_spin(IdleNetworkWorkers workers, double load, unsigned cores);
// The same for this process's setting and this machine now (never where the load is unknown).
bool idle_workers_spin_now();

}  // namespace vexlora
