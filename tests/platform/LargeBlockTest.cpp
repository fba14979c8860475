#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace QorZel {
namespace {

// Blocks come aligned and writable, more of them than are made ready ahead, with or without a
// prefetch at work, and two prefetches at once leave the first one in charge.
TEST(LargeBlock, BlocksAreAlignedAndWritableWithAndWithoutPrefetch)
{
    for (bool prefetching : {false, true}) {
        SCOPED_TRACE(prefetching ? "prefetch" : "no prefetch");
        std::optional<LargeBlockPrefetch> prefetch;
        std::optional<LargeBlockPrefetch> second;
        if (prefetching) {
            prefetch.emplace();
            second.emplace();
        }
        std::vector<char*> blocks;
        for (int i = 0; i < 12; ++i) {
            auto* block = static_cast<char*>(AllocateLargeBlock(kLargeBlockSize));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockSize, 0u);
            std::memset(block, i, kLargeBlockSize);
            blocks.push_back(block);
        }
        auto* large = static_cast<char*>(AllocateLargeBlock(3 * kLargeBlockSize));
        std::memset(large, 7, 3 * kLargeBlockSize);
        FreeLargeBlock(large, 3 * kLargeBlockSize);
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i][kLargeBlockSize - 1], static_cast<char>(i));
            FreeLargeBlock(blocks[i], kLargeBlockSize);
        }
    }
}

} // namespace
} // namespace QorZel
