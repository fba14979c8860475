#include "platform/BlockPool.h"

#include "platform/BlockArena.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace QorZel {
namespace {

// Storage big enough for a prefetch, and the block size it makes ready.
constexpr uint64_t kBigStorage = 64 << 20;

// Blocks of the prefetch's size, more of them than are made ready ahead, with blocks of other
// sizes between them, from either pool, with or without a prefetch: each is writable and keeps
// what was written to it, and a large one from pages is aligned for huge pages.
TEST(BlockPool, BlocksKeepTheirBytes)
{
    struct SCase
    {
        const char* name;
        BlockPool::Memory memory;
        std::optional<bool> prefetchThreaded; // none: no prefetch
    };
    const SCase cases[] = {
        {"heap", BlockPool::Memory::Heap, std::nullopt},
        {"heap, prefetch asked for", BlockPool::Memory::Heap, true},
        {"pages", BlockPool::Memory::Pages, std::nullopt},
        {"pages, prefetch on a thread", BlockPool::Memory::Pages, true},
        {"pages, prefetch in line", BlockPool::Memory::Pages, false},
    };
    const size_t others[] = {1000, kSmallestMappedBlock / 2, kSmallestMappedBlock * 3,
                             kSmallestMappedBlock, 3 * kLargeBlockSize};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPool pool(c.memory);
        std::optional<BlockPool::Prefetch> prefetch;
        if (c.prefetchThreaded)
            prefetch.emplace(pool, kBigStorage, *c.prefetchThreaded);
        std::vector<std::pair<char*, size_t>> blocks;
        for (int i = 0; i < 15; ++i) {
            size_t size = i % 3 == 2 ? others[i / 3] : kLargeBlockSize;
            char* block = pool.Allocate(size);
            if (c.memory == BlockPool::Memory::Pages && !kAddressSanitizer &&
                size % kLargeBlockSize == 0) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockSize, 0u);
            }
            std::memset(block, i, size);
            blocks.emplace_back(block, size);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            auto [block, size] = blocks[i];
            EXPECT_EQ(block[0], static_cast<char>(i));
            EXPECT_EQ(block[size - 1], static_cast<char>(i));
            pool.Free(block, size);
        }
    }
}

// Only a pool of pages prefetches, only on a thread, only for big storage, and only one prefetch
// at a time: the first stays in charge.
TEST(BlockPool, WhoPrefetches)
{
    struct SCase
    {
        const char* name;
        BlockPool::Memory memory;
        bool threaded;
        uint64_t storage;
        size_t prefetched;
        size_t secondAlone; // what a second prefetch makes ready, when the first makes nothing
    };
    const SCase cases[] = {
        {"pages, on a thread", BlockPool::Memory::Pages, true, kBigStorage, kLargeBlockSize, 0},
        {"pages, 8 MB", BlockPool::Memory::Pages, true, 8 << 20, 256 << 10, 0},
        {"pages, in line", BlockPool::Memory::Pages, false, kBigStorage, 0, 0},
        {"pages, small storage", BlockPool::Memory::Pages, true, 1 << 20, 0, 256 << 10},
        {"heap", BlockPool::Memory::Heap, true, kBigStorage, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPool pool(c.memory);
        {
            BlockPool::Prefetch prefetch(pool, c.storage, c.threaded);
            EXPECT_EQ(pool.PrefetchedBlockSize(), c.prefetched);
            {
                BlockPool::Prefetch second(pool, 8 << 20, c.threaded);
                EXPECT_EQ(pool.PrefetchedBlockSize(), c.prefetched ? c.prefetched : c.secondAlone);
            }
            EXPECT_EQ(pool.PrefetchedBlockSize(), c.prefetched);
        }
        EXPECT_EQ(pool.PrefetchedBlockSize(), 0u);
    }
}

// Blocks given back to a pool of pages serve the next takers of their size, as many as are
// kept; a buffer that can use any size takes one that is large enough, else fresh memory of the
// size it asks for. (A block given back beyond those kept goes to the system, which may hand its
// address out again.)
TEST(BlockPool, BlocksGivenBackServeTheNextTakers)
{
    const size_t size = 4 * kSmallestMappedBlock;
    const size_t fresh = 2 * size;
    BlockPool pool(BlockPool::Memory::Pages);
    std::vector<char*> given;
    for (size_t i = 0; i < kKeptBlocks + 1; ++i)
        given.push_back(pool.Allocate(size));
    for (char* block : given)
        pool.Free(block, size);
    auto isKept = [&](const char* block) {
        return std::find(given.begin(), given.begin() + kKeptBlocks, block) !=
               given.begin() + kKeptBlocks;
    };

    std::vector<SBlock> taken;
    taken.push_back(pool.AllocateAnySize(2 * size, fresh));
    EXPECT_EQ(taken.back().size, fresh); // the kept ones are too small
    taken.push_back(pool.AllocateAnySize(size, fresh));
    EXPECT_EQ(taken.back().size, size);
    EXPECT_TRUE(isKept(taken.back().data));
    for (size_t i = 1; i < kKeptBlocks; ++i) {
        taken.push_back({pool.Allocate(size), size});
        EXPECT_TRUE(isKept(taken.back().data));
    }
    taken.push_back(pool.AllocateAnySize(size, fresh));
    EXPECT_EQ(taken.back().size, fresh); // none left
    for (SBlock block : taken) {
        std::memset(block.data, 1, block.size);
        pool.Free(block.data, block.size);
    }
}

// A plain pool keeps nothing, and a pool of pages keeps only the sizes any taker may use.
TEST(BlockPool, WhatIsKept)
{
    {
        BlockPool heap(BlockPool::Memory::Heap);
        heap.Free(heap.Allocate(kLargeBlockSize), kLargeBlockSize);
        SBlock block = heap.AllocateAnySize(kSmallestMappedBlock, kSmallestMappedBlock);
        EXPECT_EQ(block.size, kSmallestMappedBlock);
        heap.Free(block.data, block.size);
    }
    BlockPool pages(BlockPool::Memory::Pages);
    pages.Free(pages.Allocate(3 * kLargeBlockSize), 3 * kLargeBlockSize);
    pages.Free(pages.Allocate(3 * kSmallestMappedBlock), 3 * kSmallestMappedBlock);
    SBlock block = pages.AllocateAnySize(kSmallestMappedBlock, kLargeBlockSize);
    EXPECT_EQ(block.size, kLargeBlockSize);
    pages.Free(block.data, block.size);
}

// Pieces of every size, small ones and ones that take a block of their own, keep their bytes;
// aligned pieces are aligned; a shrunk piece gives its end to the next one.
TEST(BlockArena, PiecesKeepTheirBytes)
{
    for (BlockPool::Memory memory : {BlockPool::Memory::Heap, BlockPool::Memory::Pages}) {
        BlockPool pool(memory);
        BlockArena arena(pool);
        std::vector<std::pair<char*, size_t>> pieces;
        for (size_t i = 0; i < 2000; ++i) {
            size_t size = i % 100 == 99 ? 300000 : 1 + i % 250;
            char* piece =
                i % 2 ? static_cast<char*>(arena.AllocateAligned(size)) : arena.Allocate(size);
            if (i % 2) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(piece) % alignof(std::max_align_t), 0u);
            }
            std::memset(piece, static_cast<int>(i), size);
            pieces.emplace_back(piece, size);
        }
        char* shrunk = arena.Allocate(100);
        arena.Shrink(shrunk, 10);
        char* next = arena.Allocate(5);
        EXPECT_LE(next, shrunk + 10 + 16);
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto [piece, size] = pieces[i];
            EXPECT_TRUE(std::all_of(piece, piece + size, [&](char c) {
                return c == static_cast<char>(i);
            })) << i;
        }
    }
}

// How many pieces of size bytes follow one another in the arena's block that is filled next,
// once the block being filled is full.
size_t PiecesInNextBlock(BlockArena& arena, size_t size, char* last, ptrdiff_t stride)
{
    char* piece = arena.Allocate(size);
    for (; piece - last == stride; piece = arena.Allocate(size))
        last = piece;
    size_t count = 1;
    for (char* next = arena.Allocate(size); next - piece == stride; next = arena.Allocate(size)) {
        piece = next;
        ++count;
    }
    return count;
}

// A piece that takes a block of its own is no step in the growth of the blocks filled: the block
// after the first is twice its size, however many such pieces came between.
TEST(BlockArena, APieceOfItsOwnDoesNotGrowTheNextBlock)
{
    constexpr size_t kPiece = 1000;
    BlockPool pool;
    BlockArena arena(pool);
    char* first = arena.Allocate(kPiece);
    char* second = arena.Allocate(kPiece);
    ptrdiff_t stride = second - first;
    arena.Allocate(100000); // more than a quarter of the next block, however large
    arena.Allocate(100000);
    size_t count = PiecesInNextBlock(arena, kPiece, second, stride);
    EXPECT_GT(count, (size_t{64} << 10) / static_cast<size_t>(stride));
    EXPECT_LE(count, (size_t{128} << 10) / static_cast<size_t>(stride));
}

} // namespace
} // namespace QorZel
