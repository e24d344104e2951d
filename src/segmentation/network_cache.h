#pragma once
// The process's one copy of the segmentation network: loaded on first use (or by a preload),
// kept, and run by one thread at a time. The session itself is segmentation/runtime_session.h.

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace vexlora {

class Cancellation;
class RuntimeSession;

class NetworkCache {
  public:
    static NetworkCache& instance();

    // Loads the model at `path` unless it is already loaded, then runs one forward pass on a
    // 1 × 3 × side × side float tensor and returns the side × side output. A warm-up in progress
    // is stopped first: a real pass warms the network as well, and need not wait for a blank one.
    // Throws std::runtime_error naming the bad file and the set-up command when the runtime or
    // the model is missing or cannot be loaded; a failed load is retried on the next call.
    // Throws Cancelled when `cancel` (may be null) is requested before or during the run.
    std::vector<float> forward(const QString& path, std::vector<float>& input, int side,
                               Cancellation* cancel);

    // Loads the model unless it is already loaded. Throws like forward. The runtime's worker
    // threads are made here and keep this thread's scheduling priority.
    void load(const QString& path);
    // Runs passes on a blank input, so the next forward runs at the warm speed. Throws like
    // forward; `cancel` stops them, and so does a forward asked for meanwhile (it requests
    // `cancel`).
    void warm_up(const QString& path, int side, Cancellation& cancel);

    bool is_loaded(const QString& path);
    bool is_warming_up();

  private:
    NetworkCache();
    ~NetworkCache();
    RuntimeSession& session_for(const QString& path);
    // Waits for the network, looking at `cancel` (may be null) while another thread runs it.
    void lock(Cancellation* cancel);
    std::vector<float> run_locked(const QString& path, std::vector<float>& input, int side,
                                  Cancellation* cancel);

    std::timed_mutex mutex_;
    std::mutex warm_up_mutex_;  // guards warm_up_cancel_, which lives while warm_up runs
    Cancellation* warm_up_cancel_ = nullptr;
    std::unique_ptr<RuntimeSession> session_;
};

}  // namespace vexlora
