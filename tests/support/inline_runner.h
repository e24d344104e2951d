#pragma once
// An EditRunner that runs the work on the calling thread and remembers the operations' names.

#include <QStringList>

#include "core/cancellation.h"
#include "document/edit_runner.h"

namespace vexlora::test {

class InlineRunner : public EditRunner {
  public:
    QStringList operations;

    void run(const QString& operation, const std::function<void()>& work) override {
        operations << operation;
        work();
    }

    // `cancel_before_return` plays the user pressing "Cancel" while the work runs.
    bool cancel_before_return = false;

    void run_cancellable(const QString& operation,
                         const std::function<void(Cancellation& cancel)>& work) override {
        operations << operation;
        Cancellation cancellation;
        if (cancel_before_return) {
            cancellation.request();
        }
        work(cancellation);
        if (cancellation.requested()) {
            throw Cancelled();
        }
    }
};

}  // namespace vexlora::test
