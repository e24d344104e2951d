#pragma once
// The two forms' runs; each returns the exit status.

#include <QTextStream>

#include "batch/command_line.h"
#include "batch/exit_statuses.h"

namespace vexlora::batch {

QTextStream& error_stream();

int run_single_file(const Request& request);
int run_folder(const Request& request);

}  // namespace vexlora::batch
