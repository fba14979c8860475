#include "platform/BlockPool.h"

#include "platform/Sanitizers.h"

#include <algorithm>
#include <new>

namespace QorZel {
namespace {

constexpr size_t kSmallPage = 4096;

// Blocks kept ready ahead. Two: with one, the parsing thread and the reader take the same block
// often enough that one of them touches fresh pages itself; the blocks left over when the load
// ends count whole in its peak, since their pages were touched.
constexpr size_t kReadyAhead = 2;

// A prefetch pays for itself from storage of this size: below it, a load's memory is mostly
// touched before the prefetch's own thread has started.
constexpr uint64_t kPrefetchFrom = 4 << 20;

bool IsPowerOfTwo(size_t size)
{
    return size != 0 && (size & (size - 1)) == 0;
}

// Sizes a pool keeps for the next taker: the ones that any taker of a size from that range may
// use, whatever it asked for.
bool IsKeptSize(size_t size)
{
    return size >= kSmallestMappedBlock && size <= kLargeBlockSize && IsPowerOfTwo(size);
}

char* MapOrThrow(size_t size)
{
    void* block = MapBlock(size);
    if (!block)
        throw std::bad_alloc();
    return static_cast<char*>(block);
}

} // namespace

BlockPool::BlockPool(Memory memory)
    : m_pages(memory == Memory::Pages && !kAddressSanitizer), m_keeps(memory == Memory::Pages)
{
}

BlockPool::~BlockPool()
{
    for (size_t i = 0; i < m_keptCount; ++i) {
        UnpoisonMemory(m_kept[i].data, m_kept[i].size);
        Release(m_kept[i].data, m_kept[i].size);
    }
}

bool BlockPool::IsMapped(size_t size) const
{
    return m_pages && (IsKeptSize(size) || size % kLargeBlockSize == 0);
}

bool BlockPool::Keeps(size_t size) const
{
    return m_keeps && IsKeptSize(size);
}

char* BlockPool::Fresh(size_t size)
{
    if (IsMapped(size))
        return MapOrThrow(size);
    return static_cast<char*>(::operator new(size));
}

// A fresh block with its pages touched, so that its taker pays for none; null when the system
// has no memory.
char* BlockPool::FreshReady(size_t size)
{
    char* block = nullptr;
    try {
        block = Fresh(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (IsMapped(size))
        PopulateBlock(block, size);
    // A virtual machine may still charge the first write to each page: paid here too.
    auto* pages = reinterpret_cast<volatile char*>(block);
    for (size_t page = 0; page < size; page += kSmallPage)
        pages[page] = 0;
    return block;
}

void BlockPool::Release(char* block, size_t size)
{
    if (IsMapped(size))
        UnmapBlock(block, size);
    else
        ::operator delete(block);
}

size_t BlockPool::BlockSizeFor(uint64_t bytes)
{
    if (bytes >= (uint64_t(32) << 20))
        return kLargeBlockSize;
    size_t size = 4096;
    while (2 * size < kLargeBlockSize && 2 * size * 32 <= bytes)
        size *= 2;
    return size;
}

size_t BlockPool::PrefetchedBlockSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_prefetch ? m_prefetch->m_blockSize : 0;
}

char* BlockPool::TakeReady(size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_prefetch || m_prefetch->m_blockSize != size)
        return nullptr;
    return m_prefetch->Take();
}

// A kept block whose size lies in [smallest, largest], or none.
SBlock BlockPool::TakeKept(size_t smallest, size_t largest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_keptCount; ++i) {
        SBlock block = m_kept[i];
        if (block.size < smallest || block.size > largest)
            continue;
        m_kept[i] = m_kept[--m_keptCount];
        UnpoisonMemory(block.data, block.size);
        return block;
    }
    return {};
}

char* BlockPool::Allocate(size_t size)
{
    if (char* ready = TakeReady(size))
        return ready;
    if (char* kept = TakeKept(size, size).data)
        return kept;
    return Fresh(size);
}

void BlockPool::Free(char* block, size_t size)
{
    if (Keeps(size)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_keptCount < kKeptBlocks) {
            PoisonMemory(block, size);
            m_kept[m_keptCount++] = {block, size};
            return;
        }
    }
    Release(block, size);
}

SBlock BlockPool::AllocateAnySize(size_t smallest, size_t freshSize)
{
    SBlock kept = TakeKept(smallest, kLargeBlockSize);
    if (kept.data)
        return kept;
    return {Fresh(freshSize), freshSize};
}

BlockPool::Prefetch::Prefetch(BlockPool& pool, uint64_t bytes, bool threaded)
    : m_pool(pool), m_blockSize(BlockSizeFor(bytes)), m_worker(threaded)
{
    if (!threaded || !pool.m_keeps || bytes < kPrefetchFrom || !IsKeptSize(m_blockSize) ||
        pool.PrefetchedBlockSize())
        return;
    for (size_t i = 0; i < kReadyAhead; ++i)
        MakeOneReady();
    // Without a thread of its own the blocks were made here, which is as good as anywhere: the
    // takers make the next ones themselves.
    if (!m_worker.Threaded())
        return;
    std::lock_guard<std::mutex> lock(pool.m_mutex);
    if (pool.m_prefetch)
        return; // another one started meanwhile
    pool.m_prefetch = this;
    m_serving = true;
}

BlockPool::Prefetch::~Prefetch()
{
    if (m_serving) {
        std::lock_guard<std::mutex> lock(m_pool.m_mutex);
        m_pool.m_prefetch = nullptr;
    }
    try {
        m_worker.Wait();
    } catch (...) {
        // a block that could not be made ready was not made
    }
    for (char* block : m_ready)
        m_pool.Free(block, m_blockSize);
}

void BlockPool::Prefetch::MakeOneReady()
{
    m_worker.Post([this] {
        char* block = m_pool.FreshReady(m_blockSize);
        if (!block)
            return; // the takers map their own, or fail as they would have
        std::lock_guard<std::mutex> lock(m_pool.m_mutex);
        m_ready.push_back(block);
    });
}

char* BlockPool::Prefetch::Take()
{
    if (m_ready.empty())
        return nullptr;
    char* block = m_ready.front();
    m_ready.pop_front();
    MakeOneReady();
    return block;
}

} // namespace QorZel
