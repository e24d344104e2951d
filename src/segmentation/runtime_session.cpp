#include "segmentation/runtime_session.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <thread>

#include "core/cancellation.h"
#include "segmentation/isnet_model.h"
#include "segmentation/model_files.h"
#include "segmentation/network_threads.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/optimized_graph_record.h"
#include "segmentation/probability_check.h"
#include "segmentation/runtime_memory.h"

namespace vexlora {
namespace {

// The optimised graph when it is the sound graph of this model, else nothing (the caller loads
// the model).
Ort::Session optimized_session_or_null(const QString& model) {
    if (!optimized_graph_matches(model, GraphCheck::AtLoad)) {
        return Ort::Session(nullptr);
    }
    try {
        return Ort::Session(runtime_environment(), native_path(optimized_model_path(model)).c_str(),
                            session_options(GraphOptimizationLevel::ORT_ENABLE_ALL));
    } catch (const Ort::Exception&) {
        return Ort::Session(nullptr);  // refused (damaged, another version): the plain model
    }
}

// The model file when it can be read, with the runtime loaded: before any of the runtime's objects
// exists, since even an empty one calls into the runtime when it is destroyed.
const QString& checked_model(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        throw model_error(path, QStringLiteral("is missing"));
    }
    if (!file.isReadable()) {
        throw model_error(path, QStringLiteral("cannot be read"));
    }
    ensure_onnx_runtime();
    return path;
}

// The session of the model at `path`, or of its optimised graph; `loaded_file` names which.
Ort::Session loaded_session(const QString& path, QString& loaded_file) {
    try {
        Ort::Session session = optimized_session_or_null(path);
        loaded_file = optimized_model_path(path);
        if (!session) {
            session = Ort::Session(runtime_environment(), native_path(path).c_str(),
                                   session_options(GraphOptimizationLevel::ORT_ENABLE_ALL));
            loaded_file = path;
        }
        return session;
    } catch (const Ort::Exception& error) {
        throw model_error(path, error);
    }
}

}  // namespace

Ort::Env& runtime_environment() {
    // Made on first use, which follows ensure_onnx_runtime; lives as long as the process (worker
    // threads of the runtime may still be winding down at exit), and so does its allocator.
    static Ort::Env* env = [] {
        auto* made = new Ort::Env(ORT_LOGGING_LEVEL_ERROR, "vexlora");
        if (OrtAllocator* allocator = runtime_allocator()) {
            Ort::ThrowOnError(Ort::GetApi().RegisterAllocator(*made, allocator));
        }
        return made;
    }();
    return *env;
}

Ort::SessionOptions session_options(GraphOptimizationLevel level) {
    Ort::SessionOptions options;
    const unsigned cores = std::thread::hardware_concurrency();
    options.SetIntraOpNumThreads(cores > 0 ? static_cast<int>(cores) : 1);
    options.SetInterOpNumThreads(1);
    options.SetGraphOptimizationLevel(level);
    // The program's choice (network_threads.h). Spinning stops when a pass ends: otherwise the
    // idle workers keep spinning after it, on the cores the work after the pass runs on.
    const bool spin = idle_workers_spin_now();
    options.AddConfigEntry("session.intra_op.allow_spinning", spin ? "1" : "0");
    options.AddConfigEntry("session.inter_op.allow_spinning", "0");
    if (spin) {
        options.AddConfigEntry("session.force_spinning_stop", "1");
    }
    // Without the arena each pass frees what it allocated, where the arena would keep growing
    // the process beyond what the passes need (bench_segmentation's
    // BM_FreshBatchProcessVsBareLoadAndFirstPass reports the peak memory). The environment's
    // allocator (runtime_memory.h) keeps that from costing page faults.
    options.DisableCpuMemArena();
    options.AddConfigEntry("session.use_env_allocators", "1");
    return options;
}

std::basic_string<ORTCHAR_T> native_path(const QString& path) {
#ifdef _WIN32
    return path.toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

std::runtime_error model_error(const QString& path, const Ort::Exception& error) {
    return model_error(
        path, QStringLiteral("could not be loaded (%1)").arg(QString::fromUtf8(error.what())));
}

RuntimeSession::RuntimeSession(const QString& path)
    : path_(checked_model(path)), session_(loaded_session(path_, loaded_file_)) {
    try {
        if (session_.GetInputCount() != 1) {
            throw model_error(path, QStringLiteral("is not the expected network (it has %1 inputs)")
                                        .arg(session_.GetInputCount()));
        }
        Ort::AllocatorWithDefaultOptions allocator;
        input_name_ = session_.GetInputNameAllocated(0, allocator).get();
    } catch (const Ort::Exception& error) {
        throw model_error(path, error);
    }
}

std::vector<float> RuntimeSession::run(std::vector<float>& input, int side, Cancellation* cancel) {
    const size_t plane = static_cast<size_t>(side) * static_cast<size_t>(side);
    if (input.size() != 3 * plane) {
        throw std::invalid_argument("the segmentation input has the wrong size");
    }
    Ort::RunOptions run_options;
    const Cancellation::Stopper stopper(cancel, [&run_options] { run_options.SetTerminate(); });
    if (cancel) {
        cancel->throw_if_requested();
    }
    try {
        const Ort::MemoryInfo memory =
            Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
        const int64_t shape[] = {1, 3, side, side};
        Ort::Value tensor =
            Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape, 4);
        const char* input_names[] = {input_name_.c_str()};
        const char* output_names[] = {SEGMENTATION_OUTPUT_NAME};
        std::optional<FirstPassMemory> first_pass;
        if (!has_run_) {
            first_pass.emplace();
        }
        std::vector<Ort::Value> outputs =
            session_.Run(run_options, input_names, &tensor, 1, output_names, 1);
        has_run_ = true;
        const Ort::TensorTypeAndShapeInfo info = outputs.at(0).GetTensorTypeAndShapeInfo();
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT ||
            info.GetElementCount() != plane) {
            throw std::runtime_error(
                "the segmentation model gave an output of an unexpected size or type");
        }
        const float* data = outputs.at(0).GetTensorData<float>();
        check_probabilities(data, plane, loaded_file_);
        return std::vector<float>(data, data + plane);
    } catch (const Ort::Exception& error) {
        if (cancel && cancel->requested()) {
            throw Cancelled();
        }
        throw std::runtime_error(std::string("The segmentation model failed to run: ") +
                                 error.what());
    }
}

}  // namespace vexlora
