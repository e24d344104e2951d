#pragma once
// The process's one copy of the segmentation network: loaded on first use (or by a preload),
// kept, and run by one thread at a time. ONNX Runtime stays inside this unit's source.

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace vexlora {

class Cancellation;

// The graph optimised once at set-up (at the extended level, which is machine-independent),
// beside the model: "isnet.onnx" → "isnet.optimized.onnx". Loading it halves the load; it is
// used only when newer than the model, and the plain model is loaded when it is refused.
QString optimized_model_path(const QString& model_path);
// Writes that file for `model_path` (replacing it atomically). Throws like a load.
void write_optimized_model(const QString& model_path);

class NetworkCache {
  public:
    static NetworkCache& instance();

    // Loads the model at `path` unless it is already loaded, then runs one forward pass on a
    // 1 × 3 × side × side float tensor and returns the side × side output named "output".
    // Throws std::runtime_error naming the bad file and the set-up command when the runtime or
    // the model is missing or cannot be loaded; a failed load is retried on the next call.
    // Throws Cancelled when `cancel` (may be null) is requested before or during the run.
    std::vector<float> forward(const QString& path, std::vector<float>& input, int side,
                               Cancellation* cancel);

    // Loads the model unless it is already loaded. Throws like forward. The runtime's worker
    // threads are made here and keep this thread's scheduling priority.
    void load(const QString& path);
    // Runs passes on a blank input, so the next forward runs at the warm speed. Throws like
    // forward; `cancel` (may be null) stops them.
    void warm_up(const QString& path, int side, Cancellation* cancel);

    bool is_loaded(const QString& path);

  private:
    struct Session;
    NetworkCache();
    ~NetworkCache();
    Session& session_for(const QString& path);
    std::vector<float> run(Session& session, std::vector<float>& input, int side,
                           Cancellation* cancel);
    void lock(Cancellation* cancel);

    std::timed_mutex mutex_;
    std::unique_ptr<Session> session_;
};

}  // namespace vexlora
