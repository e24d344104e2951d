#pragma once
// SIGTERM, SIGINT and SIGHUP end the editor as a close does, not mid-write: a signal handler may do
// almost nothing, so it only writes the signal's number to a socket whose other end the GUI
// thread watches (the self-pipe pattern), and the GUI thread does the rest.

#include <QObject>

class QSocketNotifier;

namespace vexlora {

class AdvancedVexlora;
class BusyRunner;

// While it lives, SIGTERM, SIGINT and SIGHUP are announced on the thread that made it (POSIX;
// elsewhere it does nothing). After the first, each signal has its default action again, so a
// second one ends the process at once. A signal ignored when it is made stays ignored (nohup, a
// background job). One at a time per process.
class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;  // restores the handlers it replaced

  signals:
    void received(int signal_number);

  private:
    void take_signal();

    QSocketNotifier* notifier_ = nullptr;
};

// How the editor ends on such a signal: every file being written is abandoned (its temporary
// file removed, none published), a cancellable computation is cancelled, and the application
// leaves its event loops with the exit status 128 + the signal's number. No prompt is shown.
void end_editor_for_signal(BusyRunner& runner, int signal_number);

// A TerminationSignals owned by the window whose signals end the editor that way.
void end_editor_on_termination_signals(AdvancedVexlora& window);

}  // namespace vexlora
