#pragma once
// ONNX Runtime is loaded when first needed rather than linked, so that a missing, truncated or
// foreign library is an ordinary, reportable failure of the background tools instead of a
// program that cannot start. The library is looked up by its soname through the program's run
// path: beside the program (the set-up copies it there) or in the system's library folders.

namespace vexlora {

inline constexpr const char* ONNX_RUNTIME_LIBRARY = "libonnxruntime.so.1";

// Loads the library once per process and initialises the C++ API for this version's headers.
// Throws std::runtime_error naming the library and the set-up command; a failure is retried on
// the next call (the user may have run the set-up meanwhile). Thread-safe.
void ensure_onnx_runtime();

}  // namespace vexlora
