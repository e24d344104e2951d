#pragma once
// Ctrl+C as a request: the folder form finishes or abandons the picture in progress and stops.

namespace vexlora::batch {

// From now on SIGINT only sets the request.
void catch_interrupts();
bool interrupt_requested();

}  // namespace vexlora::batch
