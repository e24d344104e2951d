#include "app/background_preload.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace vexlora {
namespace {

// Linux ignores QThread priorities for ordinary threads; a nice value does the job (per thread
// on Linux, and inherited by threads made afterwards).
void lower_this_threads_priority() {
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
    thread_->start(QThread::LowestPriority);
}

bool BackgroundPreload::is_running() const {
    return thread_->isRunning();
}

}  // namespace vexlora
