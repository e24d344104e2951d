#pragma once
// vexlora-batch's exit statuses, each with what it tells a script: the runs return them, and
// --help and the man page list them from here.

#include <csignal>

#include "core/exit_statuses.h"

namespace vexlora::batch {

#ifdef SIGHUP
inline constexpr int HANG_UP_SIGNAL = SIGHUP;
#else
inline constexpr int HANG_UP_SIGNAL = 1;  // POSIX's number, for a system without the signal
#endif

inline constexpr int EXIT_ALL_WRITTEN = 0;
inline constexpr int EXIT_SOME_FAILED = 1;
using vexlora::EXIT_USAGE;
// A run a signal stopped (interrupt.h returns them).
inline constexpr int EXIT_INTERRUPTED = signal_exit_status(SIGINT);
inline constexpr int EXIT_TERMINATED = signal_exit_status(SIGTERM);
inline constexpr int EXIT_HUNG_UP = signal_exit_status(HANG_UP_SIGNAL);

struct ExitStatusDeclaration {
    int code;
    const char* meaning;
};

inline constexpr ExitStatusDeclaration EXIT_STATUSES[] = {
    {EXIT_ALL_WRITTEN, "every picture was written"},
    {EXIT_SOME_FAILED, "a picture could not be read, processed or written"},
    {EXIT_USAGE, "the command line was refused; nothing was read or written"},
    {EXIT_INTERRUPTED, "interrupted by Ctrl+C"},
    {EXIT_TERMINATED, "stopped by SIGTERM (as timeout sends); a write in progress is abandoned"},
    {EXIT_HUNG_UP, "stopped by SIGHUP (the terminal closed); a write in progress is abandoned"},
};

}  // namespace vexlora::batch
