#include "segmentation/runtime_memory.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/huge_pages.h"

namespace vexlora {
namespace {

#ifdef __linux__
constexpr std::size_t ALIGNMENT = 64;  // what the runtime's kernels expect
constexpr std::size_t LARGE = 2 * HUGE_PAGE_BYTES;

// The large blocks handed out (with their sizes, which the runtime does not give back) and those
// freed while blocks are kept.
class LargeBlocks {
  public:
    // A kept block of exactly `size` (a pass's plan asks for the same sizes again), else null.
    void* reuse(std::size_t size) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = std::find_if(kept_.begin(), kept_.end(),
                                        [size](const auto& block) { return block.second == size; });
        if (found == kept_.end()) {
            return nullptr;
        }
        void* memory = found->first;
        kept_.erase(found);
        in_use_.emplace(memory, size);
        return memory;
    }

    void handed_out(void* memory, std::size_t size) {
        const std::lock_guard<std::mutex> lock(mutex_);
        in_use_.emplace(memory, size);
    }

    // True when `memory` is a large block and is kept for a later pass; else the caller frees it.
    bool kept_when_freed(void* memory) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = in_use_.find(memory);
        if (found == in_use_.end()) {
            return false;
        }
        const bool keeping = keepers_ > 0 && first_passes_ == 0;
        if (keeping) {
            kept_.emplace_back(*found);
        }
        in_use_.erase(found);
        return keeping;
    }

    void first_pass(int change) {
        const std::lock_guard<std::mutex> lock(mutex_);
        first_passes_ += change;
    }

    std::size_t kept_bytes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::size_t bytes = 0;
        for (const auto& block : kept_) {
            bytes += block.second;
        }
        return bytes;
    }

    void start_keeping() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++keepers_;
    }

    // When the last keeper ends, every kept block is returned.
    void stop_keeping() {
        std::vector<std::pair<void*, std::size_t>> returned;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--keepers_ == 0) {
                returned.swap(kept_);
            }
        }
        for (const auto& block : returned) {
            std::free(block.first);
        }
    }

  private:
    std::mutex mutex_;
    std::unordered_map<void*, std::size_t> in_use_;
    std::vector<std::pair<void*, std::size_t>> kept_;
    int keepers_ = 0;
    int first_passes_ = 0;
};

LargeBlocks& large_blocks() {
    static LargeBlocks* blocks = new LargeBlocks;  // outlives the runtime's threads
    return *blocks;
}

void* allocate(size_t size) {
    if (size >= LARGE) {
        if (void* memory = large_blocks().reuse(size)) {
            return memory;
        }
        void* memory = allocate_on_huge_pages(size);
        if (!memory) {
            throw std::bad_alloc();  // as the runtime's own allocator: the pass fails, reported
        }
        large_blocks().handed_out(memory, size);
        return memory;
    }
    void* memory = std::aligned_alloc(
        ALIGNMENT, (std::max<size_t>(size, 1) + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT);
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

void release(void* memory) {
    if (memory && !large_blocks().kept_when_freed(memory)) {
        std::free(memory);
    }
}

struct HugePageAllocator : OrtAllocator {
    Ort::MemoryInfo info = Ort::MemoryInfo("Cpu", OrtDeviceAllocator, 0, OrtMemTypeDefault);

    HugePageAllocator() : OrtAllocator{} {
        version = ORT_API_VERSION;
        Alloc = [](OrtAllocator*, size_t size) { return allocate(size); };
        Reserve = Alloc;
        Free = [](OrtAllocator*, void* memory) { release(memory); };
        Info = [](const OrtAllocator* self) -> const OrtMemoryInfo* {
            return static_cast<const HugePageAllocator*>(self)->info;
        };
    }
};
#endif

}  // namespace

#ifdef __linux__
OrtAllocator* runtime_allocator() {
    static HugePageAllocator* allocator = new HugePageAllocator;  // outlives the runtime's threads
    return allocator;
}

KeptRuntimeBlocks::KeptRuntimeBlocks() {
    large_blocks().start_keeping();
}

KeptRuntimeBlocks::~KeptRuntimeBlocks() {
    large_blocks().stop_keeping();
}

FirstPassMemory::FirstPassMemory() {
    large_blocks().first_pass(+1);
}

std::size_t kept_runtime_bytes() {
    return large_blocks().kept_bytes();
}

FirstPassMemory::~FirstPassMemory() {
    large_blocks().first_pass(-1);
}
#else
OrtAllocator* runtime_allocator() {
    return nullptr;
}

KeptRuntimeBlocks::KeptRuntimeBlocks() = default;
KeptRuntimeBlocks::~KeptRuntimeBlocks() = default;
FirstPassMemory::FirstPassMemory() = default;
FirstPassMemory::~FirstPassMemory() = default;

std::size_t kept_runtime_bytes() {
    return 0;
}
#endif

}  // namespace vexlora
