/*
 * Hands out large blocks aligned to 2 MiB huge pages and rounded up to whole ones, advising the
 * kernel to back them with huge pages, and keeps handed-back blocks in a process-wide cache for
 * reuse. take_huge_page_block and hand_back_block round the same byte count the same way, so a
 * block returns to the cache under the size it was taken for and is reused only by a request of
 * exactly that rounded size. The cache holds at most the limit set by keep_handed_back_blocks,
 * guarded by one mutex.
 */
#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vexlora {
namespace {

// Example: 3 MiB becomes 4 MiB, 4 MiB stays 4 MiB, and 0 stays 0.
std::size_t whole_huge_pages(std::size_t bytes) {
    return (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
}

}  // namespace

void advise_huge_pages(void* data, std::ptrdiff_t size) {
#ifdef __linux__
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    constexpr std::uintptr_t page = HUGE_PAGE_BYTES;
    // Only whole huge pages inside the block are advised: start rounds up and end rounds down, so
    // a 4 MiB block starting 1 MiB past a boundary advises just the one page from 2 MiB to 4 MiB.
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
    const std::size_t rounded = whole_huge_pages(bytes);
    // aligned_alloc needs a size that is a multiple of the alignment, which the rounding gives.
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

namespace {

struct KeptBlock {
    void* memory;
    std::size_t bytes;
};

class KeptBlocks {
  public:
    void set_limit(std::size_t bytes) {
        std::vector<KeptBlock> dropped;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            limit_ = bytes;
            // Blocks over the new limit are dropped newest first and freed only after the lock is
            // released.
            while (kept_bytes_ > limit_) {
                dropped.push_back(blocks_.back());
                kept_bytes_ -= blocks_.back().bytes;
                blocks_.pop_back();
            }
        }
        for (const KeptBlock& block : dropped) {
            std::free(block.memory);
        }
    }

    void* take(std::size_t rounded) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Searches newest first and takes only an exact size match; a kept 6 MiB block never
        // serves a 4 MiB request.
        for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
            if (block->bytes == rounded) {
                void* memory = block->memory;
                kept_bytes_ -= rounded;
                // next(block).base() is the forward iterator to the element the reverse iterator
                // points at.
                blocks_.erase(std::next(block).base());
                return memory;
            }
        }
        return nullptr;
    }

    // False when the block is not kept (the caller frees it).
    bool keep(void* memory, std::size_t rounded) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        // With a limit of 0 nothing is kept, so every handed-back block is freed by the caller.
        if (kept_bytes_ + rounded > limit_) {
            return false;
        }
        // push_back may throw; catching it keeps the noexcept promise and leaves the block to the
        // caller to free.
        try {
            blocks_.push_back(KeptBlock{memory, rounded});
        } catch (...) {
            return false;
        }
        kept_bytes_ += rounded;
        return true;
    }

  private:
    std::mutex mutex_;
    std::vector<KeptBlock> blocks_;
    std::size_t kept_bytes_ = 0;
    std::size_t limit_ = 0;
};

KeptBlocks& kept_blocks() {
    static KeptBlocks* blocks = new KeptBlocks;  // never destroyed: images may outlive statics
    return *blocks;
}

}  // namespace

void keep_handed_back_blocks(std::size_t bytes) {
    kept_blocks().set_limit(bytes);
}

void* take_huge_page_block(std::size_t bytes) {
    void* kept = kept_blocks().take(whole_huge_pages(bytes));
    return kept ? kept : allocate_on_huge_pages(bytes);
}

void hand_back_block(void* block, std::size_t bytes) noexcept {
    if (block && !kept_blocks().keep(block, whole_huge_pages(bytes))) {
        std::free(block);
    }
}

LargeBuffer allocate_large_buffer(std::size_t bytes) {
    // Only buffers of at least 4 MiB go on huge pages; smaller ones and failed huge-page
    // allocations use malloc, asked for at least 1 byte so that a zero-byte request does not come
    // back null and throw.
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
