/*
 * Checks tunables_with_huge_pages, which takes the current tunables string, or null when unset,
 * and returns that string with the hugetlb setting added, or nullopt when a hugetlb setting is
 * already present, whatever its value.
 */
#include "core/huge_page_malloc.h"

#include <gtest/gtest.h>

namespace vexlora {
namespace {

TEST(HugePageMalloc, TheSettingIsAddedOnceAndAUsersOwnChoiceStands) {
    struct Case {
        const char* current;
        std::optional<std::string> wanted;
    };
    // An existing list gets the setting appended after a colon.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // Already there (a restarted process, or the user's own value): no restart.
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tunables_with_huge_pages(c.current), c.wanted)
            << (c.current ? c.current : "(unset)");
    }
}

}  // namespace
}  // namespace vexlora
