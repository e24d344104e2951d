#pragma once
// Where an edit's computation runs: the window's busy runner (a worker thread behind a progress
// dialog), or the calling thread in tests and tools without a window.

#include <QString>
#include <functional>

#include "core/cancellation.h"

namespace vexlora {

class EditRunner {
  public:
    virtual ~EditRunner() = default;

    // Runs work to completion and returns on the calling thread; an exception thrown by work is
    // rethrown here. `operation` names the work for the user ("Removing background").
    virtual void run(const QString& operation, const std::function<void()>& work) = 0;

    // As run, for work the user may stop: work watches the Cancellation it is handed. When a stop
    // was asked for, this throws Cancelled once work has returned, whatever work made of it.
    // A runner without a way to ask (no dialog, no Ctrl+C) runs the work to its end.
    virtual void run_cancellable(const QString& operation,
                                 const std::function<void(Cancellation& cancel)>& work) {
        run(operation, [&work] {
            Cancellation never_asked;
            work(never_asked);
        });
    }
};

}  // namespace vexlora
