#pragma once
// glibc gives each thread that allocates its own malloc arena. With the picture's large blocks
// on huge pages, a thread's own arena keeps clearing fresh 2 MB pages (a quarter of a load's
// profile), so the network loaded on a thread took about twice as long as with one arena for
// all (bench_batch). The batch tool loads it on a thread while it reads the picture, so it takes
// one arena; the editor's parallel tone steps were slower with one (bench_tone), so it does not.

namespace vexlora {

// Called first thing in the batch engine, before a second thread exists. A user's own
// glibc.malloc.arena_max in GLIBC_TUNABLES stands.
void use_one_malloc_arena();

}  // namespace vexlora
