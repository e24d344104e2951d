#pragma once
// Touching a fresh 4 KiB page costs a fault, so a process that decodes, segments and encodes a
// 12-megapixel picture spends a large share of its time in page faults (bench_batch).
// glibc puts its large blocks on transparent huge pages only when told so before the process
// starts (the tunable glibc.malloc.hugetlb=1), so the editor starts itself again once with it,
// before anything else happens. (The batch tool, where start-up time counts, places its large
// buffers on huge pages itself: core/huge_pages.h.)

#include <optional>
#include <string>

namespace vexlora {

// GLIBC_TUNABLES (`current`, null when unset) with the huge-page setting added, or nothing when
// a huge-page setting is already there: the user's own choice stands, and a restarted process
// does not restart again.
std::optional<std::string> tunables_with_huge_pages(const char* current);

// Where the kernel gives huge pages on request and the environment lacks the setting, runs this
// program again with it (same process, same arguments); returns when it cannot or need not.
void restart_with_huge_page_malloc(char** argv);

}  // namespace vexlora
