#pragma once
// The segmentation network's contract, in one place: what the published IS-Net model takes and
// gives, and the names of its files. The segmenter, the runtime session, the set-up tools and the
// batch tool's documentation all read these. No Qt here: the set-up's converter, which links only
// libonnx, reads the output name too.

namespace vexlora {

// The network's square input side; smaller inputs visibly lose parts of the subject.
inline constexpr int SEGMENTATION_INPUT_SIZE = 1024;
// The input is (v − mean) / std per channel, v the 8-bit value, as the published pipeline does.
inline constexpr double SEGMENTATION_INPUT_MEAN = 128.0;
inline constexpr double SEGMENTATION_INPUT_STD = 256.0;
// The graph output the component reads (a side × side probability plane); the set-up drops every
// other output with the nodes that only it needed. The one input is read from the model.
inline constexpr const char* SEGMENTATION_OUTPUT_NAME = "output";

// The prepared model, relative to the program's folder (BASE_DIR).
inline constexpr const char* SEGMENTATION_MODEL_FILE = "models/isnet.onnx";
// When set, names the model file instead.
inline constexpr const char* SEGMENTATION_MODEL_ENV = "VEXLORA_SEGMENTATION_MODEL";

// The graph optimised once at set-up lies beside the model under the model's base name with this
// ending: "isnet.onnx" → "isnet.optimized.onnx" (see model_files.h).
inline constexpr const char* SEGMENTATION_OPTIMIZED_ENDING = ".optimized.onnx";
// Beside it, the checksums of the model it was made from and of itself:
// "isnet.optimized.checksums".
inline constexpr const char* SEGMENTATION_OPTIMIZED_RECORD_ENDING = ".optimized.checksums";

}  // namespace vexlora
