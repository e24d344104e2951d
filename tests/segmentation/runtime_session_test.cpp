// The network's idle workers: a program that states nothing gets sleeping workers, as the editor
// needs; the batch tool's spin only where the machine has cores to spare, and then stop when a
// pass ends. The options every session is made with follow that.
#include <onnxruntime_cxx_api.h>

#include <gtest/gtest.h>

#include "segmentation/network_threads.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/runtime_session.h"

namespace vexlora {
namespace {

TEST(NetworkThreads, WorkersSpinOnlyWhereAskedAndTheMachineHasCoresToSpare) {
    EXPECT_EQ(idle_network_workers(), IdleNetworkWorkers::Sleep);
    struct Case {
        IdleNetworkWorkers workers;
        double load;
        unsigned cores;
        bool spins;
    };
    const Case cases[] = {
        {IdleNetworkWorkers::Sleep, 0.0, 8, false},
        {IdleNetworkWorkers::SpinDuringPasses, 0.0, 8, true},
        {IdleNetworkWorkers::SpinDuringPasses, 3.9, 8, true},
        {IdleNetworkWorkers::SpinDuringPasses, 4.0, 8, false},
        {IdleNetworkWorkers::SpinDuringPasses, 16.0, 8, false},
        {IdleNetworkWorkers::SpinDuringPasses, 0.0, 0, false},  // the count is unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idle_workers_spin(c.workers, c.load, c.cores), c.spins)
            << c.load << " on " << c.cores;
    }
}

TEST(RuntimeSession, SessionsSpinAsTheProgramsSettingSaysAndStopWhenAPassEnds) {
    ensure_onnx_runtime();
    for (const IdleNetworkWorkers workers :
         {IdleNetworkWorkers::Sleep, IdleNetworkWorkers::SpinDuringPasses}) {
        set_idle_network_workers(workers);
        const Ort::SessionOptions options = session_options(GraphOptimizationLevel::ORT_ENABLE_ALL);
        const bool spins = options.GetConfigEntry("session.intra_op.allow_spinning") == "1";
        if (workers == IdleNetworkWorkers::Sleep) {
            EXPECT_EQ(options.GetConfigEntry("session.intra_op.allow_spinning"), "0");
        }
        EXPECT_EQ(options.GetConfigEntry("session.inter_op.allow_spinning"), "0");
        EXPECT_EQ(options.HasConfigEntry("session.force_spinning_stop"), spins);
        if (spins) {
            EXPECT_EQ(options.GetConfigEntry("session.force_spinning_stop"), "1");
        }
    }
    set_idle_network_workers(IdleNetworkWorkers::Sleep);
}

}  // namespace
}  // namespace vexlora
