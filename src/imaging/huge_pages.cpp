/*
 * Advises the Linux kernel to back with huge pages the part of a buffer that covers whole huge
 * pages. On other systems it does nothing.
 */
#include "imaging/huge_pages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vexlora {

void advise_huge_pages(void* data, std::ptrdiff_t size) {
#ifdef __linux__
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    constexpr std::uintptr_t page = HUGE_PAGE_BYTES;
    // Start rounds up and end rounds down to HUGE_PAGE_BYTES boundaries, so only pages lying
    // wholly inside the buffer are advised. A buffer without one whole page advises nothing.
    const std::uintptr_t start = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + static_cast<std::uintptr_t>(size)) & ~(page - 1);
    if (size > 0 && end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace vexlora
