#pragma once
// Saves the prepared network's graph as ONNX Runtime optimises it, beside the model (see
// optimized_model_path in segmentation/model_files.h), so the program loads it in about half the
// time.

#include <QString>

namespace vexlora {

// Writes the optimised graph of `model_path` to a partial file first, renamed over the old one
// once complete (no partial file is left on failure), then its record (the model's checksum and
// its own, optimized_graph_record.h). Throws std::runtime_error naming the model and the set-up
// command when the model is missing or refused, or naming the file that cannot be read or
// written.
void write_optimized_model(const QString& model_path);

}  // namespace vexlora
