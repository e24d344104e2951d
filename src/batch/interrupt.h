#pragma once
// Ctrl+C, SIGTERM and SIGHUP as requests: the run finishes or abandons the picture in progress and
// stops, so no temporary file is left behind. SIGTERM (timeout(1), a shutdown) and SIGHUP (the
// terminal closed) also abandon a write in progress: nobody is waiting for its result.

namespace vexlora {
class Cancellation;
}

namespace vexlora::batch {

// From now on SIGINT, SIGTERM and SIGHUP only set the request, and a cut-out in progress is
// stopped; SIGTERM and SIGHUP abandon writes at once (file_write.h).
void catch_interrupts();
bool interrupt_requested();
// 128 + the number of the first signal that asked to stop (130 for SIGINT), as shells report a
// process that signal ended.
int interrupted_exit_status();
// Requested soon after the signal; long computations (the cut-out) watch it.
Cancellation& interrupt_cancellation();

}  // namespace vexlora::batch
