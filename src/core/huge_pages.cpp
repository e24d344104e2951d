#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vexlora {

void advise_huge_pages(void* data, std::ptrdiff_t size) {
#ifdef __linux__
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    constexpr std::uintptr_t page = HUGE_PAGE_BYTES;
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

void* allocate_on_huge_pages(std::size_t bytes) {
#ifdef __linux__
    const std::size_t rounded = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    void* memory = std::aligned_alloc(HUGE_PAGE_BYTES, rounded);
    if (memory) {
        advise_huge_pages(memory, static_cast<std::ptrdiff_t>(rounded));
    }
    return memory;
#else
    // Elsewhere the aligned allocation differs per platform (MSVC has no std::aligned_alloc)
    // and the hint does nothing: callers use their usual allocation.
    (void)bytes;
    return nullptr;
#endif
}

LargeBuffer allocate_large_buffer(std::size_t bytes) {
    void* memory = bytes >= 2 * HUGE_PAGE_BYTES ? allocate_on_huge_pages(bytes) : nullptr;
    if (!memory) {
        memory = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!memory) {
        throw std::bad_alloc();
    }
    return LargeBuffer(static_cast<std::uint8_t*>(memory));
}

}  // namespace vexlora
