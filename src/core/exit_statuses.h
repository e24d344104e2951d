#pragma once
// The exit statuses the editor and vexlora-batch share.

namespace vexlora {

// The command line was refused.
inline constexpr int EXIT_USAGE = 2;

// As shells report a process that a signal ended: 128 + its number.
constexpr int signal_exit_status(int signal_number) {
    return 128 + signal_number;
}

}  // namespace vexlora
