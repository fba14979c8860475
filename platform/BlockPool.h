#pragma once

#include "platform/BlockMap.h"
#include "platform/Worker.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace QorZel {

// The smallest block a pool of pages maps from the system rather than taking from the heap.
inline constexpr size_t kSmallestMappedBlock = size_t(64) << 10;

// A pool of pages keeps this many blocks given back for the next taker.
inline constexpr size_t kKeptBlocks = 2;

struct SBlock
{
    char* data = nullptr;
    size_t size = 0;
};

// Blocks of memory for storage that grows block by block and lives for one load or one save (a
// document's tree, its records, its output). A plain pool is the heap and nothing more. A pool of
// pages, for a run that asks for speed, takes the blocks of the sizes it maps (powers of two from
// kSmallestMappedBlock to kLargeBlockSize, and multiples of kLargeBlockSize, which huge pages may
// back) from the system, keeps the last ones given back for the next taker, since their pages
// are touched already (the output that follows a load, which has just freed its tree), and can
// have blocks made ready ahead while a big document loads (see Prefetch). In a build with
// AddressSanitizer its blocks come from the heap and kept blocks are poisoned, so that an overrun
// is reported. Safe to use from several threads at once.
class BlockPool
{
public:
    enum class Memory
    {
        Heap,
        Pages,
    };

    explicit BlockPool(Memory memory = Memory::Heap);
    ~BlockPool(); // gives back the kept blocks
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of size bytes: one a prefetch has made ready or one kept, when either has that
    // size, else fresh memory. Throws std::bad_alloc.
    char* Allocate(size_t size);

    // Gives back a block with the size it was asked for.
    void Free(char* block, size_t size);

    // A block for a buffer that can use any size from smallest to kLargeBlockSize: a kept one
    // when one has such a size, else freshSize bytes. Free takes it back with the size it came
    // with.
    SBlock AllocateAnySize(size_t smallest, size_t freshSize);

    // The size of the blocks for storage that will take about bytes in all: a power of two of
    // about a sixty-fourth of it, so that the last block, partly used, costs little, from 4 KiB
    // up; large blocks, which huge pages may back, from 32 MiB.
    static size_t BlockSizeFor(uint64_t bytes);

    // The size of the blocks a prefetch at work makes ready; 0 when none is at work. Storage
    // that can choose its block size takes this one to have its blocks made ready too.
    size_t PrefetchedBlockSize() const;

    class Prefetch;

private:
    bool IsMapped(size_t size) const;
    bool Keeps(size_t size) const;
    char* Fresh(size_t size);
    char* FreshReady(size_t size);
    void Release(char* block, size_t size);
    char* TakeReady(size_t size);
    SBlock TakeKept(size_t smallest, size_t largest);

    const bool m_pages; // blocks of the mapped sizes come from the system
    const bool m_keeps; // blocks given back are kept for the next taker
    mutable std::mutex m_mutex;
    SBlock m_kept[kKeptBlocks];
    size_t m_keptCount = 0;
    Prefetch* m_prefetch = nullptr; // the one at work, if any
};

// While it lives, blocks of one size are made ready ahead of use on a worker of its own, their
// pages touched, so that the threads that take them from the pool do not wait for the system
// to map them: on a virtual machine the first touch of a small page can cost more than the work
// done on it. Only a pool of pages prefetches (from the heap too, in a build with
// AddressSanitizer), only one prefetch at a time, and only on a thread
// of its own: in line, a block is best made when it is asked for. Blocks still ready when it
// goes are given back to the pool.
class BlockPool::Prefetch
{
public:
    // Blocks for storage that will take about bytes in all (see BlockSizeFor); nothing is made
    // ready for less than a few megabytes, which would not pay for it.
    Prefetch(BlockPool& pool, uint64_t bytes, bool threaded);
    ~Prefetch();
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

private:
    friend class BlockPool;
    void MakeOneReady();
    char* Take(); // under the pool's mutex

    BlockPool& m_pool;
    const size_t m_blockSize;
    bool m_serving = false;    // the pool takes its blocks from here
    std::deque<char*> m_ready; // under the pool's mutex
    Worker m_worker;           // last: it goes first, once its work is done
};

} // namespace QorZel
