#pragma once
// Loads the segmentation network on a background thread once the window shows, so the first
// cut-out runs at the warm speed: the load at the normal priority, the warm-up passes after it
// at a low one. A cut-out asked for during the load waits for it (the network is shared and
// run by one thread at a time); one asked for during the warm-up stops it. A failed preload says
// nothing; the cut-out then tries again and reports the failure.

#include <QThread>
#include <functional>
#include <memory>

#include "core/cancellation.h"

namespace vexlora {

class BackgroundPreload {
  public:
    // `load` runs at the normal priority: the runtime's worker threads it makes keep it, and
    // every later cut-out runs on them. `warm_up` then runs at a low priority.
    BackgroundPreload(std::function<void()> load,
                      std::function<void(Cancellation& cancel)> warm_up);
    // Stops what can be stopped (the warm-up passes) and waits for the thread.
    ~BackgroundPreload();
    BackgroundPreload(const BackgroundPreload&) = delete;
    BackgroundPreload& operator=(const BackgroundPreload&) = delete;

    void start();
    bool is_running() const;

  private:
    Cancellation cancel_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace vexlora
