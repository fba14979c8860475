#pragma once

#include <cstddef>

// Memory for big structures that live for one load (a document's tree, its records), in blocks
// the system may back with huge pages: the first touch of a fresh page costs more than most of
// the work done on it, and a huge page is touched once where 512 small ones would be.
namespace QorZel {

inline constexpr size_t kLargeBlockSize = size_t(2) << 20;

// A block of size bytes, a multiple of kLargeBlockSize, aligned to it; throws std::bad_alloc.
void* AllocateLargeBlock(size_t size);

// Gives back a block from AllocateLargeBlock with the size it was asked for.
void FreeLargeBlock(void* block, size_t size);

// A block of size bytes for storage that grows block by block: a large block when it has
// exactly that size, else memory from the heap; throws std::bad_alloc. FreeBlock gives it back
// with the size it was asked for.
void* AllocateBlock(size_t size);
void FreeBlock(void* block, size_t size);

// While an object of this class lives, blocks of kLargeBlockSize are made ready ahead of use on
// a thread of its own, their pages already touched, so that the thread that takes them does not
// wait for the system to clear them. Blocks still ready when it goes are given back.
class LargeBlockPrefetch
{
public:
    LargeBlockPrefetch();
    ~LargeBlockPrefetch();
    LargeBlockPrefetch(const LargeBlockPrefetch&) = delete;
    LargeBlockPrefetch& operator=(const LargeBlockPrefetch&) = delete;

    class Supply;

private:
    Supply* m_supply;
};

} // namespace QorZel
