#include "app/background_preload.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vexlora {
namespace {

// For the warm-up alone. Windows and macOS honour the QThread priority; Linux ignores it for
// ordinary threads, where a nice value does the job (per thread there, and inherited by threads
// made afterwards, which is why the load runs before it).
void lower_this_threads_priority() {
    QThread::currentThread()->setPriority(QThread::LowestPriority);
#ifdef __linux__
    setpriority(PRIO_PROCESS, 0, 10);
#endif
}

}  // namespace

BackgroundPreload::BackgroundPreload(std::function<void()> load,
                                     std::function<void(Cancellation& cancel)> warm_up) {
    thread_.reset(QThread::create([this, load = std::move(load), warm_up = std::move(warm_up)] {
        try {
            load();
            lower_this_threads_priority();
            warm_up(cancel_);
        } catch (...) {
            // Silent on purpose: the first cut-out loads again and shows the failure.
        }
    }));
}

BackgroundPreload::~BackgroundPreload() {
    cancel_.request();
    thread_->wait();
}

void BackgroundPreload::start() {
    // Normal on every platform: the runtime's worker threads made by the load inherit it.
    thread_->start(QThread::NormalPriority);
}

bool BackgroundPreload::is_running() const {
    return thread_->isRunning();
}

}  // namespace vexlora
