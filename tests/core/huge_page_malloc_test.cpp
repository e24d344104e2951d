#include "core/huge_page_malloc.h"

#include <gtest/gtest.h>

namespace vexlora {
namespace {

TEST(HugePageMalloc, TheSettingsAreAddedOnceAndAUsersOwnChoiceStands) {
    struct Case {
        const char* current;
        MallocArenas arenas;
        std::optional<std::string> wanted;
    };
    constexpr MallocArenas PER_THREAD = MallocArenas::PER_THREAD;
    constexpr MallocArenas ONE = MallocArenas::ONE;
    const Case cases[] = {
        {nullptr, PER_THREAD, "glibc.malloc.hugetlb=1"},
        {"", PER_THREAD, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", PER_THREAD, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {nullptr, ONE, "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
        {"glibc.malloc.tcache_count=0", ONE,
         "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
        // The user's own number of arenas stands.
        {"glibc.malloc.arena_max=2", ONE, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // Already there (a restarted process, or the user's own value): no restart.
        {"glibc.malloc.hugetlb=1", PER_THREAD, std::nullopt},
        {"glibc.malloc.hugetlb=0", ONE, std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ONE, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tunables_with_huge_pages(c.current, c.arenas), c.wanted)
            << (c.current ? c.current : "(unset)");
    }
}

}  // namespace
}  // namespace vexlora
