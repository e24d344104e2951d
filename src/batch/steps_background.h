#pragma once
// Which segmentation component the background steps run. By default the network beside the
// program; a test puts a fake in its place to check the steps' results without the network.

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "batch/command_line.h"
#include "segmentation/runtime_memory.h"

namespace vexlora {
class ForegroundSegmenter;
}

namespace vexlora::batch {

// nullptr: back to the network. Set before any step runs, never during a run.
void use_background_segmenter(std::shared_ptr<ForegroundSegmenter> segmenter);
// The component the steps run: the substitute if one is set, else the network, made on first
// use (BASE_DIR/models/isnet.onnx, as for the editor).
ForegroundSegmenter& background_segmenter();

// Loads the network on a thread of its own while the first picture is read, when a step cuts
// out and no substitute is set, unless the first cut-out checks the picture first
// (first_cut_out_checks_picture); destroying it waits for the load. A failed load says nothing
// here: the step loads again and reports the failure. While it lives, the runtime's large blocks
// are kept from one cut-out to the next, so a folder's later pictures touch no fresh pages in
// the passes, where each picture's first pass would otherwise fault in its activations afresh
// (bench_segmentation's BM_WarmFolderCutOutsVsBarePass counts the faults per cut-out).
class BackgroundNetworkLoad {
  public:
    explicit BackgroundNetworkLoad(const std::vector<PlannedStep>& steps);
    ~BackgroundNetworkLoad();
    BackgroundNetworkLoad(const BackgroundNetworkLoad&) = delete;
    BackgroundNetworkLoad& operator=(const BackgroundNetworkLoad&) = delete;

  private:
    std::optional<KeptRuntimeBlocks> kept_blocks_;
    std::thread thread_;
};

}  // namespace vexlora::batch
