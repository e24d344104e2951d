#include "imaging/huge_pages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vexlora {

void advise_huge_pages(void* data, std::ptrdiff_t size) {
#ifdef __linux__
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = (first + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t end = (first + static_cast<std::uintptr_t>(size)) & ~(HUGE_PAGE - 1);
    if (size > 0 && end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace vexlora
