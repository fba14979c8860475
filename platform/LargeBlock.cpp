#include "platform/LargeBlock.h"

#include "platform/LargeBlockMap.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace QorZel {
namespace {

constexpr size_t kSmallPage = 4096;

// Blocks kept ready ahead of use. Two: with one, the parsing thread and the reader take the
// same block often enough that one of them touches fresh pages itself; the blocks left over
// when the load ends count whole in its peak, since their pages were touched.
constexpr size_t kReadyAhead = 2;

} // namespace

class LargeBlockPrefetch::Supply
{
public:
    explicit Supply(size_t blockSize) : m_blockSize(blockSize), m_thread([this] { Run(); }) {}

    ~Supply()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        for (void* block : m_ready)
            FreeLargeBlock(block, m_blockSize);
    }

    size_t BlockSize() const { return m_blockSize; }

    // A ready block, or null when none is ready yet.
    void* Take()
    {
        void* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ready.empty())
                return nullptr;
            block = m_ready.front();
            m_ready.pop_front();
        }
        m_wake.notify_one();
        return block;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || m_ready.size() < kReadyAhead; });
            if (m_stopping)
                return;
            lock.unlock();
            void* block = MapBlock(m_blockSize);
            if (block) {
                PopulateBlock(block, m_blockSize);
                // A virtual machine may still charge the first write to each page: paid here too.
                auto* pages = static_cast<volatile char*>(block);
                for (size_t page = 0; page < m_blockSize; page += kSmallPage)
                    pages[page] = 0;
            }
            lock.lock();
            if (!block)
                return;
            m_ready.push_back(block);
        }
    }

    const size_t m_blockSize;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<void*> m_ready;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is there
};

namespace {

// The supply at work, if any; the mutex keeps it from going while a block is taken from it.
std::mutex g_supplyMutex;
LargeBlockPrefetch::Supply* g_supply = nullptr;

} // namespace

LargeBlockPrefetch::LargeBlockPrefetch(size_t blockSize) : m_supply(nullptr)
{
    std::lock_guard<std::mutex> lock(g_supplyMutex);
    if (g_supply)
        return; // another one is at work already
    try {
        m_supply = new Supply(blockSize);
    } catch (const std::system_error&) {
        return; // no thread to be had: blocks are made when they are asked for
    }
    g_supply = m_supply;
}

LargeBlockPrefetch::~LargeBlockPrefetch()
{
    if (!m_supply)
        return;
    {
        std::lock_guard<std::mutex> lock(g_supplyMutex);
        g_supply = nullptr;
    }
    delete m_supply;
}

size_t PrefetchedBlockSize()
{
    std::lock_guard<std::mutex> lock(g_supplyMutex);
    return g_supply ? g_supply->BlockSize() : 0;
}

namespace {

bool IsMappedBlockSize(size_t size)
{
    return size >= kSmallestMappedBlock && size <= kLargeBlockSize && (size & (size - 1)) == 0;
}

// Two blocks kept: the output's buffer and the block being written meanwhile.
std::mutex g_keptMutex;
SBlock g_kept[kKeptBlocks];
size_t g_keptCount = 0;

// A kept block whose size lies in [smallest, largest], taken from the kept ones; null data when
// none has.
SBlock TakeKept(size_t smallest, size_t largest)
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    for (size_t i = 0; i < g_keptCount; ++i) {
        SBlock block = g_kept[i];
        if (block.size < smallest || block.size > largest)
            continue;
        g_kept[i] = g_kept[--g_keptCount];
        return block;
    }
    return {nullptr, 0};
}

// Only blocks that FreeBlock would give back here are kept, so that any taker may.
bool Keep(void* block, size_t size)
{
    if (!IsMappedBlockSize(size))
        return false;
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_keptCount == kKeptBlocks)
        return false;
    g_kept[g_keptCount++] = {static_cast<char*>(block), size};
    return true;
}

void* MapOrThrow(size_t size)
{
    void* block = MapBlock(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* AllocateLargeBlock(size_t size)
{
    {
        std::lock_guard<std::mutex> lock(g_supplyMutex);
        if (g_supply && g_supply->BlockSize() == size) {
            if (void* block = g_supply->Take())
                return block;
        }
    }
    if (void* block = TakeKept(size, size).data)
        return block;
    return MapOrThrow(size);
}

void FreeLargeBlock(void* block, size_t size)
{
    if (!Keep(block, size))
        UnmapBlock(block, size);
}

SBlock AllocateBlockOfAnySize(size_t smallest, size_t freshSize)
{
    SBlock kept = TakeKept(smallest, kLargeBlockSize);
    if (kept.data)
        return kept;
    return {static_cast<char*>(MapOrThrow(freshSize)), freshSize};
}

void* AllocateBlock(size_t size)
{
    return IsMappedBlockSize(size) ? AllocateLargeBlock(size) : ::operator new(size);
}

void FreeBlock(void* block, size_t size)
{
    if (IsMappedBlockSize(size))
        FreeLargeBlock(block, size);
    else
        ::operator delete(block);
}

} // namespace QorZel
