/*
 * Allocates the buffer for an operation's result. On Linux, a valid size of at least four huge
 * pages (8 MiB) gets its own buffer, aligned to 2 MiB, rounded up to a multiple of it and advised
 * for huge pages; the QImage built over it is given release and the pointer as its cleanup.
 * Smaller or non-positive sizes, and other platforms, use allocate_working_image.
 */
#include "imaging/result_image.h"

#include <cstdlib>
#include <new>

#include "imaging/working_image.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vexlora {

#if defined(__linux__)
namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

void release(void* memory) {
    std::free(memory);
}

}  // namespace

QImage allocate_result_image(int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || bytes < 4 * HUGE_PAGE) {
        return allocate_working_image(width, height);
    }
    // aligned_alloc needs the size to be a multiple of the alignment: 9 MiB rounds up to 10 MiB.
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!memory) {
        throw std::bad_alloc();
    }
    madvise(memory, rounded, MADV_HUGEPAGE);  // advice only: refused, the pages stay small
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(stride),
                 WORKING_FORMAT, release, memory);
    if (image.isNull()) {
        std::free(memory);
        throw std::bad_alloc();
    }
    return image;
}

#else

QImage allocate_result_image(int width, int height) {
    return allocate_working_image(width, height);
}

#endif

}  // namespace vexlora
