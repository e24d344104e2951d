#pragma once
// An EditRunner that runs the work on the calling thread and remembers the operations' names.

#include <QStringList>

#include "document/edit_runner.h"

namespace vexlora::test {

class InlineRunner : public EditRunner {
  public:
    QStringList operations;

    void run(const QString& operation, const std::function<void()>& work) override {
        operations << operation;
        work();
    }
};

}  // namespace vexlora::test
