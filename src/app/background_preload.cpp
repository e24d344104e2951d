#include "app/background_preload.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vexlora {
namespace {

// Linux ignores QThread priorities for ordinary threads; a nice value does the job (per thread
// on Linux, and inherited by the runtime's worker threads, which then yield to the window).
void lower_this_threads_priority() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, 0, 10);
#endif
}

}  // namespace

BackgroundPreload::BackgroundPreload(std::function<void(Cancellation& cancel)> load) {
    thread_.reset(QThread::create([this, load = std::move(load)] {
        lower_this_threads_priority();
        try {
            load(cancel_);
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
    thread_->start(QThread::LowestPriority);
}

bool BackgroundPreload::is_running() const {
    return thread_->isRunning();
}

}  // namespace vexlora
