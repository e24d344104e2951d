// The options every session is made with follow the program's choice for the network's idle
// workers; a program that states nothing gets sleeping workers, as the editor needs.
#include <onnxruntime_cxx_api.h>

#include <gtest/gtest.h>

#include "segmentation/network_threads.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/runtime_session.h"

namespace vexlora {
namespace {

TEST(RuntimeSession, IdleWorkersSpinOnlyWhereTheProgramAsksAndStopWhenAPassEnds) {
    ensure_onnx_runtime();
    EXPECT_EQ(idle_network_workers(), IdleNetworkWorkers::Sleep);
    struct Case {
        IdleNetworkWorkers workers;
        const char* intra_spinning;
        const char* stop_after_pass;  // "" where it is not set
    };
    const Case cases[] = {
        {IdleNetworkWorkers::Sleep, "0", ""},
        {IdleNetworkWorkers::SpinDuringPasses, "1", "1"},
    };
    for (const Case& c : cases) {
        set_idle_network_workers(c.workers);
        const Ort::SessionOptions options = session_options(GraphOptimizationLevel::ORT_ENABLE_ALL);
        EXPECT_EQ(options.GetConfigEntry("session.intra_op.allow_spinning"), c.intra_spinning);
        EXPECT_EQ(options.GetConfigEntry("session.inter_op.allow_spinning"), "0");
        EXPECT_EQ(options.HasConfigEntry("session.force_spinning_stop"), *c.stop_after_pass != 0);
        if (*c.stop_after_pass) {
            EXPECT_EQ(options.GetConfigEntry("session.force_spinning_stop"), c.stop_after_pass);
        }
    }
    set_idle_network_workers(IdleNetworkWorkers::Sleep);
}

}  // namespace
}  // namespace vexlora
