#pragma once
// Where an edit's computation runs: the window's busy runner (a worker thread behind a progress
// dialog), or the calling thread in tests and tools without a window.

#include <QString>
#include <functional>

namespace vexlora {

class EditRunner {
  public:
    virtual ~EditRunner() = default;

    // Runs work to completion and returns on the calling thread; an exception thrown by work is
    // rethrown here. `operation` names the work for the user ("Removing background"). A run the
    // user may stop belongs in a second method beside this one; this one always runs to the end.
    virtual void run(const QString& operation, const std::function<void()>& work) = 0;
};

}  // namespace vexlora
