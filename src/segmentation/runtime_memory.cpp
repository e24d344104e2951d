#include "segmentation/runtime_memory.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "imaging/huge_pages.h"

namespace vexlora {

#ifdef __linux__
namespace {

constexpr std::size_t ALIGNMENT = 64;  // what the runtime's kernels expect

void* allocate(size_t size) {
    void* memory = size >= 2 * HUGE_PAGE_BYTES
                       ? allocate_on_huge_pages(size)
                       : std::aligned_alloc(ALIGNMENT, (std::max<size_t>(size, 1) + ALIGNMENT - 1) /
                                                           ALIGNMENT * ALIGNMENT);
    if (!memory) {
        throw std::bad_alloc();  // as the runtime's own allocator: the pass fails, reported
    }
    return memory;
}

struct HugePageAllocator : OrtAllocator {
    Ort::MemoryInfo info = Ort::MemoryInfo("Cpu", OrtDeviceAllocator, 0, OrtMemTypeDefault);

    HugePageAllocator() : OrtAllocator{} {
        version = ORT_API_VERSION;
        Alloc = [](OrtAllocator*, size_t size) { return allocate(size); };
        Reserve = Alloc;
        Free = [](OrtAllocator*, void* memory) { std::free(memory); };
        Info = [](const OrtAllocator* self) -> const OrtMemoryInfo* {
            return static_cast<const HugePageAllocator*>(self)->info;
        };
    }
};

}  // namespace

OrtAllocator* runtime_allocator() {
    static HugePageAllocator* allocator = new HugePageAllocator;  // outlives the runtime's threads
    return allocator;
}
#else
OrtAllocator* runtime_allocator() {
    return nullptr;
}
#endif

}  // namespace vexlora
