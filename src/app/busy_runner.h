#pragma once
// Runs a long computation on a worker thread while the window keeps painting. The caller waits
// in a local event loop, so the edit operation's code stays in its natural order; user input is
// held back meanwhile, and a modal progress dialog names the operation once it takes a while.

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

#include "document/edit_runner.h"

class QWidget;

namespace vexlora {

class BusyRunner : public QObject, public EditRunner {
    Q_OBJECT
  public:
    static constexpr int DIALOG_DELAY_MS = 300;

    explicit BusyRunner(QWidget* window);

    // Runs work on a worker thread and returns on the calling (GUI) thread once it is done;
    // an exception thrown by work is rethrown here.
    void run(const QString& operation, const std::function<void()>& work) override;

    bool is_busy() const { return busy_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    bool busy_ = false;
};

}  // namespace vexlora
