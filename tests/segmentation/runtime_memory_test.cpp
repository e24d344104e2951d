// The runtime's large blocks: kept for the next pass of a cut-out, never across cut-outs, and
// never from a session's first pass.
#include <onnxruntime_cxx_api.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "segmentation/onnx_runtime.h"
#include "segmentation/runtime_memory.h"

namespace vexlora {
namespace {

// Above the C library's largest mapping threshold, so a block made afresh is always fresh pages.
constexpr size_t PASS_BLOCK = size_t(48) << 20;
constexpr unsigned char MARK = 7;

// Frees a marked block inside a cut-out and asks for one of the same size again: whether it is
// the same block with its contents.
bool freed_block_comes_back(bool in_first_pass) {
    OrtAllocator* allocator = runtime_allocator();
    const KeptRuntimeBlocks cut_out;
    void* freed = nullptr;
    {
        std::optional<FirstPassMemory> first_pass;
        if (in_first_pass) {
            first_pass.emplace();
        }
        freed = allocator->Alloc(allocator, PASS_BLOCK);
        std::memset(freed, MARK, PASS_BLOCK);
        allocator->Free(allocator, freed);
    }
    {
        const KeptRuntimeBlocks inner;  // a nested keeper returns nothing of the outer one's
    }
    void* other_size = allocator->Alloc(allocator, 2 * PASS_BLOCK);
    EXPECT_NE(other_size, freed);
    void* again = allocator->Alloc(allocator, PASS_BLOCK);
    const bool same = again == freed && static_cast<const unsigned char*>(again)[PASS_BLOCK - 1] ==
                                            MARK;  // not made afresh
    allocator->Free(allocator, again);
    allocator->Free(allocator, other_size);
    return same;
}

TEST(RuntimeMemory, ALaterPassReusesTheBlocksThePassBeforeItFreedButNotTheFirstPasss) {
    ensure_onnx_runtime();
    if (!runtime_allocator()) {
        GTEST_SKIP() << "the runtime's own allocation serves on this platform";
    }
    EXPECT_TRUE(freed_block_comes_back(false));
    EXPECT_FALSE(freed_block_comes_back(true));
    void* small = runtime_allocator()->Alloc(runtime_allocator(), 1000);  // the C library's
    runtime_allocator()->Free(runtime_allocator(), small);
}

}  // namespace
}  // namespace vexlora
