#pragma once

#include <cstddef>

// Memory for big structures that live for one load (a document's tree, its records), in blocks
// the system may back with huge pages: the first touch of a fresh page costs more than most of
// the work done on it, and a huge page is touched once where 512 small ones would be.
namespace QorZel {

inline constexpr size_t kLargeBlockSize = size_t(2) << 20;

// The smallest block AllocateBlock maps from the system rather than taking from the heap.
inline constexpr size_t kSmallestMappedBlock = size_t(64) << 10;

// A block of size bytes: one a prefetch has made ready or one given back lately, when either has
// that size, else fresh pages; a multiple of kLargeBlockSize comes aligned to it. Throws
// std::bad_alloc.
void* AllocateLargeBlock(size_t size);

// Gives back a block from AllocateLargeBlock with the size it was asked for. Up to kKeptBlocks
// blocks of the sizes AllocateBlock maps are kept for the next taker instead of going back to
// the system: their pages are touched already, so what is written next (the output that follows
// a load, which has just freed its tree) costs no fault for each fresh page.
void FreeLargeBlock(void* block, size_t size);
inline constexpr size_t kKeptBlocks = 2;

// A block for a buffer that can use any size from smallest to kLargeBlockSize: a kept block
// (see FreeLargeBlock) when one has such a size, else fresh pages, freshSize bytes, a power of
// two in that range. FreeBlock gives it back with the size it came with.
struct SBlock
{
    char* data;
    size_t size;
};
SBlock AllocateBlockOfAnySize(size_t smallest, size_t freshSize);

// A block of size bytes for storage that grows block by block: one a prefetch has made ready or
// one given back lately when it has their size, else fresh pages from the system when the size is a
// power of two from kSmallestMappedBlock to kLargeBlockSize, else memory from the heap; throws
// std::bad_alloc. FreeBlock gives it back with the size it was asked for.
void* AllocateBlock(size_t size);
void FreeBlock(void* block, size_t size);

// While an object of this class lives, blocks of one size are made ready ahead of use on a
// thread of its own, their pages already touched, so that the threads that take them do not
// wait for the system to map them: on a virtual machine the first touch of a small page can
// cost more than the work done on it. Blocks still ready when it goes are given back.
class LargeBlockPrefetch
{
public:
    // Blocks of blockSize bytes, a power of two from kSmallestMappedBlock to kLargeBlockSize;
    // only the largest may be backed by huge pages.
    explicit LargeBlockPrefetch(size_t blockSize = kLargeBlockSize);
    ~LargeBlockPrefetch();
    LargeBlockPrefetch(const LargeBlockPrefetch&) = delete;
    LargeBlockPrefetch& operator=(const LargeBlockPrefetch&) = delete;

    class Supply;

private:
    Supply* m_supply;
};

// The size of the blocks a prefetch at work makes ready; 0 when none is at work. Storage that
// can choose its block size takes this one to have its blocks made ready too.
size_t PrefetchedBlockSize();

} // namespace QorZel
