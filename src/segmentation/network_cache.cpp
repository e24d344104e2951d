#include "segmentation/network_cache.h"

#include <onnxruntime_cxx_api.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/cancellation.h"
#include "segmentation/model_preparation.h"
#include "segmentation/onnx_runtime.h"
#include "segmentation/setup_hint.h"

namespace vexlora {
namespace {

// How often a cut-out waiting for another one (or the preload) looks at its cancellation.
constexpr std::chrono::milliseconds LOCK_POLL{50};
// The runtime's first two passes touch fresh activation buffers page by page; after two, a pass
// runs at the steady speed.
constexpr int WARM_UP_PASSES = 2;

std::runtime_error model_error(const QString& path, const QString& reason) {
    return std::runtime_error(QStringLiteral("The segmentation model %1 %2; %3.")
                                  .arg(QDir::toNativeSeparators(path), reason,
                                       QString::fromLatin1(SEGMENTATION_SETUP_HINT))
                                  .toStdString());
}

Ort::Env& environment() {
    // Created after the runtime is loaded; lives as long as the process (worker threads of the
    // runtime may still be winding down at exit).
    static Ort::Env* env = new Ort::Env(ORT_LOGGING_LEVEL_ERROR, "vexlora");
    return *env;
}

Ort::SessionOptions session_options(GraphOptimizationLevel level) {
    Ort::SessionOptions options;
    const unsigned cores = std::thread::hardware_concurrency();
    options.SetIntraOpNumThreads(cores > 0 ? static_cast<int>(cores) : 1);
    options.SetInterOpNumThreads(1);
    options.SetGraphOptimizationLevel(level);
    // Idle worker threads sleep at once instead of spinning, so they never take CPU from the
    // window between cut-outs.
    options.AddConfigEntry("session.intra_op.allow_spinning", "0");
    options.AddConfigEntry("session.inter_op.allow_spinning", "0");
    // Without the arena each pass frees what it allocated: with it, a second pass (the second
    // look) grew the process to 1.44 GB on a 12-megapixel cut-out, against 1.0 GB without, for
    // the same CPU time.
    options.DisableCpuMemArena();
    return options;
}

#ifdef _WIN32
std::wstring native_path(const QString& path) {
    return path.toStdWString();
}
#else
std::string native_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
#endif

// The optimised graph when it is there and up to date, else nothing (the caller loads the model).
Ort::Session optimized_session_or_null(const QString& model) {
    const QFileInfo optimized(optimized_model_path(model));
    if (!optimized.isFile() || optimized.lastModified() < QFileInfo(model).lastModified()) {
        return Ort::Session(nullptr);
    }
    try {
        return Ort::Session(environment(), native_path(optimized.filePath()).c_str(),
                            session_options(GraphOptimizationLevel::ORT_ENABLE_ALL));
    } catch (const Ort::Exception&) {
        return Ort::Session(nullptr);  // refused (damaged, another version): the plain model
    }
}

std::runtime_error ort_model_error(const QString& path, const Ort::Exception& error) {
    return model_error(
        path, QStringLiteral("could not be loaded (%1)").arg(QString::fromUtf8(error.what())));
}

}  // namespace

QString optimized_model_path(const QString& model_path) {
    const QFileInfo model(model_path);
    return model.dir().filePath(model.completeBaseName() + QStringLiteral(".optimized.onnx"));
}

void write_optimized_model(const QString& model_path) {
    if (!QFileInfo(model_path).isFile()) {
        throw model_error(model_path, QStringLiteral("is missing"));
    }
    ensure_onnx_runtime();
    const QString target = optimized_model_path(model_path);
    const QString partial = target + QStringLiteral(".partial");
    try {
        Ort::SessionOptions options = session_options(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        const auto partial_native = native_path(partial);
        options.SetOptimizedModelFilePath(partial_native.c_str());
        Ort::Session(environment(), native_path(model_path).c_str(), options);
    } catch (const Ort::Exception& error) {
        QFile::remove(partial);
        throw ort_model_error(model_path, error);
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)).toStdString());
    }
}

struct NetworkCache::Session {
    QString path;
    Ort::Session session{nullptr};
    std::string input_name;
};

NetworkCache::NetworkCache() = default;
NetworkCache::~NetworkCache() = default;

NetworkCache& NetworkCache::instance() {
    // Never destroyed: a preload may still run on its thread while the process exits.
    static NetworkCache* cache = new NetworkCache;
    return *cache;
}

void NetworkCache::lock(Cancellation* cancel) {
    while (!mutex_.try_lock_for(LOCK_POLL)) {
        if (cancel) {
            cancel->throw_if_requested();
        }
    }
}

NetworkCache::Session& NetworkCache::session_for(const QString& path) {
    if (session_ && session_->path == path) {
        return *session_;
    }
    session_.reset();
    const QFileInfo file(path);
    if (!file.isFile()) {
        throw model_error(path, QStringLiteral("is missing"));
    }
    if (!file.isReadable()) {
        throw model_error(path, QStringLiteral("cannot be read"));
    }
    ensure_onnx_runtime();
    auto loaded = std::make_unique<Session>();
    try {
        loaded->session = optimized_session_or_null(path);
        if (!loaded->session) {
            loaded->session = Ort::Session(environment(), native_path(path).c_str(),
                                           session_options(GraphOptimizationLevel::ORT_ENABLE_ALL));
        }
        if (loaded->session.GetInputCount() != 1) {
            throw model_error(path, QStringLiteral("is not the expected network (it has %1 inputs)")
                                        .arg(loaded->session.GetInputCount()));
        }
        Ort::AllocatorWithDefaultOptions allocator;
        loaded->input_name = loaded->session.GetInputNameAllocated(0, allocator).get();
    } catch (const Ort::Exception& error) {
        throw ort_model_error(path, error);
    }
    loaded->path = path;
    session_ = std::move(loaded);
    return *session_;
}

std::vector<float> NetworkCache::run(Session& session, std::vector<float>& input, int side,
                                     Cancellation* cancel) {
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
        const char* input_names[] = {session.input_name.c_str()};
        const char* output_names[] = {MODEL_OUTPUT_NAME};
        std::vector<Ort::Value> outputs =
            session.session.Run(run_options, input_names, &tensor, 1, output_names, 1);
        const Ort::TensorTypeAndShapeInfo info = outputs.at(0).GetTensorTypeAndShapeInfo();
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT ||
            info.GetElementCount() != plane) {
            throw std::runtime_error(
                "the segmentation model gave an output of an unexpected size or type");
        }
        const float* data = outputs.at(0).GetTensorData<float>();
        return std::vector<float>(data, data + plane);
    } catch (const Ort::Exception& error) {
        if (cancel && cancel->requested()) {
            throw Cancelled();
        }
        throw std::runtime_error(std::string("The segmentation model failed to run: ") +
                                 error.what());
    }
}

std::vector<float> NetworkCache::forward(const QString& path, std::vector<float>& input, int side,
                                         Cancellation* cancel) {
    lock(cancel);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    if (cancel) {
        cancel->throw_if_requested();
    }
    return run(session_for(path), input, side, cancel);
}

void NetworkCache::load(const QString& path) {
    lock(nullptr);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    session_for(path);
}

void NetworkCache::warm_up(const QString& path, int side, Cancellation* cancel) {
    std::vector<float> blank(3 * static_cast<size_t>(side) * static_cast<size_t>(side), 0.0f);
    for (int pass = 0; pass < WARM_UP_PASSES; ++pass) {
        forward(path, blank, side, cancel);
    }
}

bool NetworkCache::is_loaded(const QString& path) {
    lock(nullptr);
    const std::lock_guard<std::timed_mutex> guard(mutex_, std::adopt_lock);
    return session_ && session_->path == path;
}

}  // namespace vexlora
