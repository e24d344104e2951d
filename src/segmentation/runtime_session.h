#pragma once
// ONNX Runtime's side of the segmentation network: the options every session is made with, a
// session loaded from a model file, and one forward pass that a cancellation terminates. Only
// sources include this (the network cache, the set-up's optimiser), so the runtime's headers stay
// out of every other unit.

#include <onnxruntime_cxx_api.h>

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

#include "segmentation/model_files.h"

namespace vexlora {

class Cancellation;

// The process's runtime environment, made on first use (after the runtime library is loaded).
Ort::Env& runtime_environment();

// The options of every session; `level` is how far the runtime optimises the graph.
Ort::SessionOptions session_options(GraphOptimizationLevel level);

// A file name as the runtime takes it.
std::basic_string<ORTCHAR_T> native_path(const QString& path);

// The failure of a model the runtime refused (the general form is in model_files.h).
std::runtime_error model_error(const QString& path, const Ort::Exception& error);

class RuntimeSession {
  public:
    // Loads the model at `path`, or the optimised graph beside it when that is the sound graph
    // of this model (see optimized_graph_record.h). Loads the runtime library first. Throws
    // model_error when the file is missing, unreadable, refused or not the expected network.
    explicit RuntimeSession(const QString& path);

    const QString& path() const { return path_; }
    // The file the network was loaded from: the model or its optimised graph.
    const QString& loaded_file() const { return loaded_file_; }

    // One forward pass on a 1 × 3 × side × side float tensor; returns the side × side output.
    // Throws Cancelled when `cancel` (may be null) is requested before or during the pass (the
    // pass is terminated), std::runtime_error when the runtime fails, and model_error naming the
    // loaded file when the output is not a probability everywhere (check_probabilities).
    std::vector<float> run(std::vector<float>& input, int side, Cancellation* cancel);

  private:
    QString path_;         // first: checking it loads the runtime the members below need
    QString loaded_file_;  // before the session, which sets it
    Ort::Session session_;
    std::string input_name_;
    bool has_run_ = false;
};

}  // namespace vexlora
