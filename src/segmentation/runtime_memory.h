#pragma once
// The runtime's CPU memory. Without its arena (which would keep a 12-megapixel cut-out's process
// at 1.3-1.4 GB instead of 0.95) each pass allocates its buffers afresh; on small pages their
// faults cost as much as the pass itself, so large blocks sit on memory advised for huge pages.
// Two passes in a row (the second look, the warm-up) may share their blocks: the second one
// then touches no fresh memory.

struct OrtAllocator;

namespace vexlora {

// The allocator the runtime's environment is given, made on first use (once the runtime library
// is loaded); lives as long as the process.
OrtAllocator& runtime_allocator();

// While one of these exists, large blocks the runtime frees are kept for its next pass; when
// the last one ends they go back to the system, so the memory is held only between the passes.
class RuntimeMemoryReuse {
  public:
    RuntimeMemoryReuse();
    ~RuntimeMemoryReuse();
    RuntimeMemoryReuse(const RuntimeMemoryReuse&) = delete;
    RuntimeMemoryReuse& operator=(const RuntimeMemoryReuse&) = delete;
};

}  // namespace vexlora
