#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "core/exit_statuses.h"
#include "core/file_write.h"
#include "ui/shell/busy_runner.h"
#include "ui/shell/main_window.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace vexlora {

#ifdef Q_OS_UNIX
namespace {

// SIGHUP: the terminal the editor was started from closed, or the user logged out.
constexpr int TERMINATION_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof(TERMINATION_SIGNALS) / sizeof(TERMINATION_SIGNALS[0]);

// [0] is written by the handler, [1] read on the GUI thread.
int signal_sockets[2] = {-1, -1};
struct sigaction previous_actions[SIGNAL_COUNT];

void on_termination_signal(int signal_number) {
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(signal_sockets[0], &byte, 1);
    errno = saved_errno;
}

void close_signal_sockets() {
    for (int& socket : signal_sockets) {
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
    }
}

}  // namespace
#endif

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    if (signal_sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_sockets) != 0) {
        return;  // without the sockets the signals keep their default action
    }
    for (const int socket : signal_sockets) {
        ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    }
    // The handler never waits, even if signals were to fill the socket.
    ::fcntl(signal_sockets[0], F_SETFL, ::fcntl(signal_sockets[0], F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(signal_sockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::take_signal);

    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls (a worker's write) carry on; a second signal has the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        sigaction(TERMINATION_SIGNALS[i], nullptr, &previous_actions[i]);
        // A signal ignored from the start stays ignored: `nohup vexlora` outlives the terminal.
        if (previous_actions[i].sa_handler != SIG_IGN) {
            sigaction(TERMINATION_SIGNALS[i], &action, nullptr);
        }
    }
#endif
}

TerminationSignals::~TerminationSignals() {
#ifdef Q_OS_UNIX
    if (!notifier_) {
        return;
    }
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        sigaction(TERMINATION_SIGNALS[i], &previous_actions[i], nullptr);
    }
    delete notifier_;
    close_signal_sockets();
#endif
}

void TerminationSignals::take_signal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    if (::read(signal_sockets[1], &byte, 1) == 1) {
        emit received(byte);
    }
#endif
}

void end_editor_for_signal(BusyRunner& runner, int signal_number) {
    abandon_writes();
    runner.cancel();
    QCoreApplication::exit(signal_exit_status(signal_number));
}

void end_editor_on_termination_signals(AdvancedVexlora& window) {
    auto* termination = new TerminationSignals(&window);
    QObject::connect(termination, &TerminationSignals::received, &window,
                     [&window](int signal_number) {
                         end_editor_for_signal(window.busy_runner(), signal_number);
                     });
}

}  // namespace vexlora
