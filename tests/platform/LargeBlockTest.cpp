#include "platform/LargeBlock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace QorZel {
namespace {

// Blocks of the prefetch's size, more of them than are made ready ahead, with blocks of other
// sizes between them: all writable, a large one aligned, each keeping what was written to it,
// with or without a prefetch at work; two prefetches at once leave the first one in charge.
TEST(LargeBlock, BlocksAreWritableWithAndWithoutPrefetch)
{
    struct SCase
    {
        const char* name;
        size_t prefetched; // 0: no prefetch
        size_t taken;
    };
    const SCase cases[] = {
        {"no prefetch, large blocks", 0, kLargeBlockSize},
        {"no prefetch, small mapped blocks", 0, kSmallestMappedBlock},
        {"large blocks made ready", kLargeBlockSize, kLargeBlockSize},
        {"small blocks made ready", 4 * kSmallestMappedBlock, 4 * kSmallestMappedBlock},
        {"other blocks than those made ready", 4 * kSmallestMappedBlock, kLargeBlockSize},
    };
    // Sizes from the heap and from the system's pages alike.
    const size_t others[] = {1000, kSmallestMappedBlock / 2, kSmallestMappedBlock * 3,
                             kSmallestMappedBlock * 2};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<LargeBlockPrefetch> prefetch;
        std::optional<LargeBlockPrefetch> second;
        if (c.prefetched) {
            prefetch.emplace(c.prefetched);
            second.emplace(kSmallestMappedBlock);
        }
        EXPECT_EQ(PrefetchedBlockSize(), c.prefetched);
        std::vector<std::pair<char*, size_t>> blocks;
        for (int i = 0; i < 12; ++i) {
            size_t size = i % 3 == 2 ? others[i / 3] : c.taken;
            auto* block = static_cast<char*>(AllocateBlock(size));
            if (size == kLargeBlockSize) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockSize, 0u);
            }
            std::memset(block, i, size);
            blocks.emplace_back(block, size);
        }
        auto* large = static_cast<char*>(AllocateLargeBlock(3 * kLargeBlockSize));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % kLargeBlockSize, 0u);
        std::memset(large, 7, 3 * kLargeBlockSize);
        FreeLargeBlock(large, 3 * kLargeBlockSize);
        for (size_t i = 0; i < blocks.size(); ++i) {
            auto [block, size] = blocks[i];
            EXPECT_EQ(block[0], static_cast<char>(i));
            EXPECT_EQ(block[size - 1], static_cast<char>(i));
            FreeBlock(block, size);
        }
        second.reset();
        EXPECT_EQ(PrefetchedBlockSize(), c.prefetched);
    }
    EXPECT_EQ(PrefetchedBlockSize(), 0u);
}

// Blocks given back serve the next takers of their size, as many as are kept; a buffer that can
// use any size takes one that is large enough, else fresh pages of the size it asks for. (A
// block given back beyond those kept goes to the system, which may hand its address out again.)
TEST(LargeBlock, BlocksGivenBackServeTheNextTakers)
{
    const size_t size = 4 * kSmallestMappedBlock;
    const size_t fresh = 2 * size;
    QorZel::Test::NoKeptBlocks noneKept;
    std::vector<char*> given;
    for (size_t i = 0; i < kKeptBlocks + 1; ++i)
        given.push_back(static_cast<char*>(AllocateBlock(size)));
    for (char* block : given)
        FreeBlock(block, size);
    auto isKept = [&](const char* block) {
        return std::find(given.begin(), given.begin() + kKeptBlocks, block) !=
               given.begin() + kKeptBlocks;
    };

    std::vector<SBlock> taken;
    taken.push_back(AllocateBlockOfAnySize(2 * size, fresh));
    EXPECT_EQ(taken.back().size, fresh); // the kept ones are too small
    taken.push_back(AllocateBlockOfAnySize(size, fresh));
    EXPECT_EQ(taken.back().size, size);
    EXPECT_TRUE(isKept(taken.back().data));
    for (size_t i = 1; i < kKeptBlocks; ++i) {
        taken.push_back({static_cast<char*>(AllocateBlock(size)), size});
        EXPECT_TRUE(isKept(taken.back().data));
    }
    taken.push_back(AllocateBlockOfAnySize(size, fresh));
    EXPECT_EQ(taken.back().size, fresh); // none left
    for (SBlock block : taken) {
        std::memset(block.data, 1, block.size);
        FreeBlock(block.data, block.size);
    }
}

// Blocks that FreeBlock would take from the heap, or larger than a large block, are not kept.
TEST(LargeBlock, OnlyMappedSizesAreKept)
{
    QorZel::Test::NoKeptBlocks noneKept;
    FreeLargeBlock(AllocateLargeBlock(3 * kLargeBlockSize), 3 * kLargeBlockSize);
    FreeLargeBlock(AllocateLargeBlock(3 * kSmallestMappedBlock), 3 * kSmallestMappedBlock);
    SBlock block = AllocateBlockOfAnySize(kSmallestMappedBlock, kLargeBlockSize);
    EXPECT_EQ(block.size, kLargeBlockSize);
    FreeBlock(block.data, block.size);
}

} // namespace
} // namespace QorZel
