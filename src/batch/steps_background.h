#pragma once
// Which segmentation component the background steps run. By default the network beside the
// program; a test puts a fake in its place to check the steps' results without the network.

#include <memory>

namespace vexlora {
class ForegroundSegmenter;
}

namespace vexlora::batch {

// nullptr: back to the network. Set before any step runs, never during a run.
void use_background_segmenter(std::shared_ptr<ForegroundSegmenter> segmenter);
// The component the steps run: the substitute if one is set, else the network, made on first
// use (BASE_DIR/models/isnet.onnx, as for the editor).
ForegroundSegmenter& background_segmenter();

}  // namespace vexlora::batch
