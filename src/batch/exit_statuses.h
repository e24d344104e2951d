#pragma once
// vexlora-batch's exit statuses, each with what it tells a script: the runs return them, and
// --help and the man page list them from here.

namespace vexlora::batch {

inline constexpr int EXIT_ALL_WRITTEN = 0;
inline constexpr int EXIT_SOME_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
// As shells report a process ended by a signal: 128 + its number (interrupt.h returns them).
inline constexpr int EXIT_INTERRUPTED = 128 + 2;  // SIGINT
inline constexpr int EXIT_TERMINATED = 128 + 15;  // SIGTERM
inline constexpr int EXIT_HUNG_UP = 128 + 1;      // SIGHUP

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
