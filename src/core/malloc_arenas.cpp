/*
 * Limits glibc's malloc to one arena for the whole process unless GLIBC_TUNABLES already sets
 * arena_max; elsewhere it does nothing.
 */
#include "core/malloc_arenas.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexlora {

void use_one_malloc_arena() {
#if defined(__linux__) && defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.arena_max=")) {
        return;
    }
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vexlora
