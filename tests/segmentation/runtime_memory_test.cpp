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

constexpr size_t PASS_BLOCK = size_t(8) << 20;

TEST(RuntimeMemory, ALaterPassReusesTheBlocksThePassBeforeItFreedButNotTheFirstPasss) {
    ensure_onnx_runtime();
    OrtAllocator* allocator = runtime_allocator();
    if (!allocator) {
        GTEST_SKIP() << "the runtime's own allocation serves on this platform";
    }
    for (const bool first_pass : {false, true}) {
        SCOPED_TRACE(first_pass ? "a session's first pass" : "a later pass");
        {
            const KeptRuntimeBlocks cut_out;
            void* freed = nullptr;
            {
                std::optional<FirstPassMemory> first;
                if (first_pass) {
                    first.emplace();
                }
                freed = allocator->Alloc(allocator, PASS_BLOCK);
                std::memset(freed, 7, PASS_BLOCK);
                allocator->Free(allocator, freed);
            }
            {
                const KeptRuntimeBlocks inner;  // a nested keeper returns nothing of the outer's
            }
            EXPECT_EQ(kept_runtime_bytes(), first_pass ? 0 : PASS_BLOCK);
            void* other_size = allocator->Alloc(allocator, 2 * PASS_BLOCK);
            if (!first_pass) {
                // A kept block is never handed out for another size; one that went back to the
                // system may legitimately come back at the same address.
                EXPECT_NE(other_size, freed);
            }
            void* again = allocator->Alloc(allocator, PASS_BLOCK);
            if (!first_pass) {
                EXPECT_EQ(again, freed);
                EXPECT_EQ(static_cast<const unsigned char*>(again)[PASS_BLOCK - 1], 7);
            }
            EXPECT_EQ(kept_runtime_bytes(), 0U);
            allocator->Free(allocator, again);
            allocator->Free(allocator, other_size);
            EXPECT_EQ(kept_runtime_bytes(), 3 * PASS_BLOCK);
        }
        EXPECT_EQ(kept_runtime_bytes(), 0U);  // the cut-out's end returns them
    }
    void* small = allocator->Alloc(allocator, 1000);  // the C library's
    EXPECT_NE(small, nullptr);
    allocator->Free(allocator, small);
    EXPECT_EQ(kept_runtime_bytes(), 0U);
}

}  // namespace
}  // namespace vexlora
