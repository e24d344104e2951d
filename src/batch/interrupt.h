#pragma once
// Ctrl+C as a request: the folder form finishes or abandons the picture in progress and stops.

namespace vexlora {
class Cancellation;
}

namespace vexlora::batch {

// From now on SIGINT only sets the request, and a cut-out in progress is stopped.
void catch_interrupts();
bool interrupt_requested();
// Requested soon after SIGINT; long computations (the cut-out) watch it.
Cancellation& interrupt_cancellation();

}  // namespace vexlora::batch
