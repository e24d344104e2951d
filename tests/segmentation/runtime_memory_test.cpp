// The runtime's large blocks: kept for the next pass of a cut-out, never across cut-outs.
#include <onnxruntime_cxx_api.h>

#include <gtest/gtest.h>

#include <cstring>

#include "segmentation/onnx_runtime.h"
#include "segmentation/runtime_memory.h"

namespace vexlora {
namespace {

constexpr size_t PASS_BLOCK = size_t(8) << 20;

TEST(RuntimeMemory, APassReusesTheBlocksTheOneBeforeItFreedUntilTheCutOutEnds) {
    ensure_onnx_runtime();
    OrtAllocator* allocator = runtime_allocator();
    if (!allocator) {
        GTEST_SKIP() << "the runtime's own allocation serves on this platform";
    }
    const KeptRuntimeBlocks cut_out;
    void* first = allocator->Alloc(allocator, PASS_BLOCK);
    std::memset(first, 7, PASS_BLOCK);
    allocator->Free(allocator, first);
    {
        const KeptRuntimeBlocks inner;  // a nested keeper returns nothing of the outer one's
    }
    void* other_size = allocator->Alloc(allocator, 2 * PASS_BLOCK);
    EXPECT_NE(other_size, first);
    void* again = allocator->Alloc(allocator, PASS_BLOCK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(static_cast<const unsigned char*>(again)[PASS_BLOCK - 1], 7);  // not made afresh
    allocator->Free(allocator, again);
    allocator->Free(allocator, other_size);
    void* small = allocator->Alloc(allocator, 1000);  // small blocks are the C library's
    allocator->Free(allocator, small);
}

}  // namespace
}  // namespace vexlora
