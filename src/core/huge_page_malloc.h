#pragma once
// Touching a fresh 4 KiB page costs a fault, so a process that decodes, segments and encodes a
// 12-megapixel picture spends a large share of its time in page faults (bench_batch).
// glibc puts its large blocks on transparent huge pages only when told so before the process
// starts (the tunable glibc.malloc.hugetlb=1), so the programs start themselves again once with
// it, before anything else happens.

#include <optional>
#include <string>

namespace vexlora {

// How many malloc arenas: one per thread (glibc's default), or one for all. On huge pages a
// thread's own arena keeps clearing fresh 2 MB pages (a quarter of a load's profile), so the
// network loaded on a thread took about twice as long (bench_batch); one arena avoids that but
// slowed the editor's parallel tone steps (bench_tone), so only the batch tool, which loads on a
// thread while it reads the picture, takes it.
enum class MallocArenas { PER_THREAD, ONE };

// GLIBC_TUNABLES (`current`, null when unset) with the huge-page setting added (and, for ONE, a
// single arena unless it names a number of arenas), or nothing when a huge-page setting is
// already there: the user's own choice stands, and a restarted process does not restart again.
std::optional<std::string> tunables_with_huge_pages(const char* current, MallocArenas arenas);

// Where the kernel gives huge pages on request and the environment lacks the setting, runs this
// program again with it (same process, same arguments); returns when it cannot or need not.
void restart_with_huge_page_malloc(char** argv, MallocArenas arenas);

}  // namespace vexlora
