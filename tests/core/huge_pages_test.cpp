#include "core/huge_pages.h"

#include <gtest/gtest.h>

namespace vexlora {
namespace {

#ifdef __linux__
constexpr std::size_t PICTURE = 5 * HUGE_PAGE_BYTES + 123;

struct KeptBlocksOff {
    ~KeptBlocksOff() { keep_handed_back_blocks(0); }
};

TEST(HugePageBlocks, AHandedBackBlockServesTheNextOfItsSizeOnlyWhileKept) {
    const KeptBlocksOff off;
    keep_handed_back_blocks(0);
    void* first = take_huge_page_block(PICTURE);
    ASSERT_NE(first, nullptr);
    hand_back_block(first, PICTURE);  // freed: nothing is kept yet

    keep_handed_back_blocks(2 * 6 * HUGE_PAGE_BYTES);  // two such blocks
    void* a = take_huge_page_block(PICTURE);
    void* b = take_huge_page_block(PICTURE);
    void* c = take_huge_page_block(PICTURE);
    hand_back_block(a, PICTURE);
    hand_back_block(b, PICTURE);
    hand_back_block(c, PICTURE);  // beyond the limit: freed
    void* other_size = take_huge_page_block(PICTURE + 2 * HUGE_PAGE_BYTES);
    EXPECT_NE(other_size, a);
    EXPECT_NE(other_size, b);
    hand_back_block(other_size, PICTURE + 2 * HUGE_PAGE_BYTES);  // beyond the limit: freed
    void* again = take_huge_page_block(PICTURE - 100);           // the same whole huge pages
    EXPECT_TRUE(again == a || again == b);
    static_cast<char*>(again)[PICTURE - 101] = 1;  // the whole block is there
    void* next = take_huge_page_block(PICTURE);
    EXPECT_TRUE((next == a || next == b) && next != again);
    hand_back_block(again, PICTURE - 100);
    hand_back_block(next, PICTURE);

    keep_handed_back_blocks(0);  // frees both
    hand_back_block(nullptr, PICTURE);
}
#endif

}  // namespace
}  // namespace vexlora
