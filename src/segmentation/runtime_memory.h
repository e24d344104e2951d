#pragma once
// The runtime's CPU memory. Without its arena (which would keep a 12-megapixel cut-out's process
// at 1.3-1.4 GB instead of 1.0) each pass allocates its buffers afresh; on small pages their
// faults cost as much as the pass itself, so large blocks sit on memory advised for huge pages.

#include <cstddef>

struct OrtAllocator;

namespace vexlora {

// The allocator the runtime's environment is given, made on first use (once the runtime library
// is loaded); lives as long as the process. Null where there are no huge pages to ask for: the
// runtime's own allocation serves there.
OrtAllocator* runtime_allocator();

// While one lives, the large blocks a pass frees are kept for the next pass, which then touches
// no fresh pages (page faults over a pass's blocks show in bench_segmentation); they are returned
// when it ends,
// so nothing is held between cut-outs.
class KeptRuntimeBlocks {
  public:
    KeptRuntimeBlocks();
    ~KeptRuntimeBlocks();
    KeptRuntimeBlocks(const KeptRuntimeBlocks&) = delete;
    KeptRuntimeBlocks& operator=(const KeptRuntimeBlocks&) = delete;
};

// The bytes kept now (none outside a cut-out's passes).
std::size_t kept_runtime_bytes();

// Around a session's first pass, which plans its memory as it goes: it frees dozens of blocks
// that no later pass asks for again, so none of them is kept.
class FirstPassMemory {
  public:
    FirstPassMemory();
    ~FirstPassMemory();
    FirstPassMemory(const FirstPassMemory&) = delete;
    FirstPassMemory& operator=(const FirstPassMemory&) = delete;
};

}  // namespace vexlora
