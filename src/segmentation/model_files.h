#pragma once
// Where the segmentation network's files lie (their names are in isnet_model.h).

#include <QString>
#include <stdexcept>

namespace vexlora {

// The prepared model: the file SEGMENTATION_MODEL_ENV names when it is set, else
// SEGMENTATION_MODEL_FILE in `program_directory` (BASE_DIR).
QString segmentation_model_path(const QString& program_directory);

// The graph optimised once at set-up (at the extended level, which is machine-independent),
// beside the model: "isnet.onnx" → "isnet.optimized.onnx". Loading it halves the load; it is
// used only when it is the sound graph of this model (see optimized_graph_record.h), and the
// plain model is loaded when it is not or the runtime refuses it.
QString optimized_model_path(const QString& model_path);

// What the optimised graph was made from, written beside it when it is made:
// "isnet.onnx" → "isnet.optimized.checksums".
QString optimized_record_path(const QString& model_path);

// The failure of a model file: names it, the reason and the set-up command.
std::runtime_error model_error(const QString& path, const QString& reason);

}  // namespace vexlora
