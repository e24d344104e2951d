/*
 * Sets glibc's malloc arena limit: one arena unless GLIBC_TUNABLES already names arena_max, or
 * eight per core; without glibc both calls do nothing.
 */
#include "batch/malloc_arenas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexlora::batch {

void use_one_malloc_arena() {
#if defined(__linux__) && defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // A substring match is enough: any arena_max setting in the tunables leaves the user's limit
    // in place.
    if (tunables && std::strstr(tunables, "glibc.malloc.arena_max=")) {
        return;
    }
    mallopt(M_ARENA_MAX, 1);
#endif
}

void use_malloc_arenas_per_core() {
#ifdef __GLIBC__
    // hardware_concurrency may report 0; the max turns that into one core.
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    mallopt(M_ARENA_MAX, 8 * cores);
#endif
}

}  // namespace vexlora::batch
