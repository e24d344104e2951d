#include "segmentation/runtime_memory.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "imaging/huge_pages.h"

namespace vexlora {
namespace {

constexpr std::size_t ALIGNMENT = 64;  // what the runtime's kernels expect
constexpr std::size_t LARGE_BLOCK = 2 * HUGE_PAGE_BYTES;

// The memory itself; knows nothing of the runtime, so a reuse scope may start before it is loaded.
class HugePageBlocks {
  public:
    void begin_reuse() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++reuse_scopes_;
    }

    void end_reuse() {
        std::vector<void*> returned;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--reuse_scopes_ > 0) {
                return;
            }
            for (const auto& [memory, size] : kept_) {
                large_sizes_.erase(memory);
                returned.push_back(memory);
            }
            kept_.clear();
        }
        for (void* memory : returned) {
            std::free(memory);
        }
    }

    void* allocate(size_t size) {
        if (size < LARGE_BLOCK) {
            void* memory = std::aligned_alloc(
                ALIGNMENT, (std::max<size_t>(size, 1) + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT);
            if (!memory) {
                throw std::bad_alloc();  // as the runtime's own allocator: the pass fails, reported
            }
            return memory;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto fits = std::find_if(kept_.begin(), kept_.end(), [size](const auto& kept) {
                return kept.second == size;
            });
            if (fits != kept_.end()) {
                void* memory = fits->first;
                kept_.erase(fits);
                return memory;
            }
        }
        void* memory = allocate_on_huge_pages(size);
        if (!memory) {
            throw std::bad_alloc();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        large_sizes_.emplace(memory, size);
        return memory;
    }

    void release(void* memory) {
        if (!memory) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            const auto large = large_sizes_.find(memory);
            if (large != large_sizes_.end()) {
                if (reuse_scopes_ > 0) {
                    kept_.emplace_back(memory, large->second);
                    return;
                }
                large_sizes_.erase(large);
            }
        }
        std::free(memory);
    }

  private:
    std::mutex mutex_;
    int reuse_scopes_ = 0;
    std::unordered_map<void*, size_t> large_sizes_;
    std::vector<std::pair<void*, size_t>> kept_;
};

HugePageBlocks& blocks() {
    static HugePageBlocks* blocks = new HugePageBlocks;  // outlives the runtime's threads
    return *blocks;
}

struct HugePageAllocator : OrtAllocator {
    Ort::MemoryInfo info = Ort::MemoryInfo("Cpu", OrtDeviceAllocator, 0, OrtMemTypeDefault);

    HugePageAllocator() : OrtAllocator{} {
        version = ORT_API_VERSION;
        Alloc = [](OrtAllocator*, size_t size) { return blocks().allocate(size); };
        Reserve = Alloc;
        Free = [](OrtAllocator*, void* memory) { blocks().release(memory); };
        Info = [](const OrtAllocator* self) -> const OrtMemoryInfo* {
            return static_cast<const HugePageAllocator*>(self)->info;
        };
    }
};

}  // namespace

OrtAllocator& runtime_allocator() {
    static HugePageAllocator* allocator = new HugePageAllocator;
    return *allocator;
}

RuntimeMemoryReuse::RuntimeMemoryReuse() {
    blocks().begin_reuse();
}

RuntimeMemoryReuse::~RuntimeMemoryReuse() {
    blocks().end_reuse();
}

}  // namespace vexlora
