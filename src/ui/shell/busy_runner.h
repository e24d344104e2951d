#pragma once
// Runs a long computation on a worker thread while the window keeps painting. The caller waits
// in a local event loop, so the edit operation's code stays in its natural order; user input to
// the window is discarded meanwhile, and a modal progress dialog names the operation once it
// takes a while.

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

#include "document/edit_runner.h"

class QWidget;

namespace vexlora {

class Cancellation;

class BusyRunner : public QObject, public EditRunner {
    Q_OBJECT
  public:
    static constexpr int DIALOG_DELAY_MS = 300;

    explicit BusyRunner(QWidget* window);

    // Runs work on a worker thread and returns on the calling (GUI) thread once it is done;
    // an exception thrown by work is rethrown here.
    void run(const QString& operation, const std::function<void()>& work) override;

    // As run, with a "Cancel" button on the progress dialog: a click (or cancel()) requests the
    // Cancellation handed to work, which is expected to stop soon by throwing Cancelled; run
    // then waits for it and throws Cancelled.
    void run_cancellable(const QString& operation,
                         const std::function<void(Cancellation& cancel)>& work) override;

    bool is_busy() const { return busy_; }
    // Requests cancellation of a cancellable run in progress; false when there is none.
    bool cancel();

  signals:
    // A run has ended (done, failed or cancelled), back on the GUI thread.
    void finished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run_with(const QString& operation, const std::function<void()>& work,
                  Cancellation* cancel);

    QWidget* window_;
    QWidget* progress_ = nullptr;  // the running operation's dialog, whose controls still act
    bool busy_ = false;
    Cancellation* cancel_ = nullptr;
};

}  // namespace vexlora
