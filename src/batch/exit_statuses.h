#pragma once
// vexlora-batch's exit statuses, each with what it tells a script: the runs return them, and
// --help and the man page list them from here.

namespace vexlora::batch {

inline constexpr int EXIT_ALL_WRITTEN = 0;
inline constexpr int EXIT_SOME_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_INTERRUPTED = 130;  // as shells report a process ended by SIGINT

struct ExitStatusDeclaration {
    int code;
    const char* meaning;
};

inline constexpr ExitStatusDeclaration EXIT_STATUSES[] = {
    {EXIT_ALL_WRITTEN, "every picture was written"},
    {EXIT_SOME_FAILED, "a picture could not be read, processed or written"},
    {EXIT_USAGE, "the command line was refused; nothing was read or written"},
    {EXIT_INTERRUPTED, "interrupted by Ctrl+C"},
};

}  // namespace vexlora::batch
