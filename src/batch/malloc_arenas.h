#pragma once
// glibc gives each thread that allocates its own malloc arena. With the picture's large blocks
// on huge pages, a thread's own arena keeps clearing fresh 2 MB pages, so the network loaded on
// a thread of its own is slow (bench_segmentation, BM_FreshBatchProcessVsBareLoadAndFirstPass,
// measures a fresh process's load and first pass). The tool loads it on a thread while it reads
// the picture, so it takes one arena; the editor's parallel tone steps are slower with one
// (bench_tone), so the editor keeps glibc's arenas.

namespace vexlora::batch {

// Called first thing in the engine, before a second thread exists. A user's own
// glibc.malloc.arena_max in GLIBC_TUNABLES stands.
void use_one_malloc_arena();
// glibc's own limit again, 8 arenas a core, for pictures in flight on every core: with one
// arena every block they take would wait for it.
void use_malloc_arenas_per_core();

}  // namespace vexlora::batch
