#pragma once
// How the user sets up what the segmentation component needs; every failure to find or load the
// model or the runtime names it.

namespace vexlora {

inline constexpr const char* SEGMENTATION_SETUP_HINT =
    "run `make run` (or `scripts/fetch-onnxruntime` and `scripts/fetch-model <bin-dir>`) to set "
    "it up";

}  // namespace vexlora
