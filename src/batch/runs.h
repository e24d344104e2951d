#pragma once
// The two forms' runs; each returns the exit status.

#include <QTextStream>

#include "batch/command_line.h"

namespace vexlora::batch {

inline constexpr int EXIT_ALL_WRITTEN = 0;
inline constexpr int EXIT_SOME_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
// Interrupted: 128 + the signal's number (interrupt.h).

QTextStream& error_stream();

int run_single_file(const Request& request);
int run_folder(const Request& request);

}  // namespace vexlora::batch
