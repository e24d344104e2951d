#pragma once
// A fresh 48 MB buffer (one 12-megapixel RGBA picture) costs a page fault per 4 KB page: as
// long as a whole pass of most operations (bench_memory). Asking the kernel for transparent huge
// pages before the first write cuts that several-fold. Only a hint; nothing happens elsewhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vexlora {

// The size of a transparent huge page on x86-64.
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t(2) << 20;

// On the whole huge pages inside the block; for a fresh allocation before its first write (a
// page already touched stays small until the kernel gathers it).
void advise_huge_pages(void* data, std::ptrdiff_t size);

// `bytes` (rounded up to whole huge pages) aligned for them and advised, freed with std::free;
// null when memory is short, and on platforms without the hint (the caller allocates as usual).
void* allocate_on_huge_pages(std::size_t bytes);

// Blocks for large pictures that are handed back are kept, up to `bytes` in all, for the next
// request of the same size: their pages are already faulted in and zeroed, which for a run of
// same-sized photos is otherwise a large share of each one's time. 0 (the start) keeps none and
// frees what was kept. A kept block's old contents stay: its taker must write every byte it reads.
void keep_handed_back_blocks(std::size_t bytes);

// A block of `bytes` (rounded up to whole huge pages), advised, from the kept ones where one of
// that size is there; null when memory is short or on platforms without the hint. It goes back
// with hand_back_block(block, bytes), the same `bytes`.
void* take_huge_page_block(std::size_t bytes);
void hand_back_block(void* block, std::size_t bytes) noexcept;

struct FreeWithStdFree {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using LargeBuffer = std::unique_ptr<std::uint8_t[], FreeWithStdFree>;

// A buffer for `bytes`, on huge pages where it spans several of them and the platform has the
// hint, else from malloc; throws std::bad_alloc when memory is short.
LargeBuffer allocate_large_buffer(std::size_t bytes);

}  // namespace vexlora
