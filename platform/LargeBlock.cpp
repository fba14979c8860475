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

// Blocks kept ready ahead of use: enough to cover the time the thread needs for the next one,
// few enough that the ones left over take little memory.
constexpr size_t kReadyAhead = 2;

} // namespace

class LargeBlockPrefetch::Supply
{
public:
    Supply() : m_thread([this] { Run(); }) {}

    ~Supply()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        for (void* block : m_ready)
            FreeLargeBlock(block, kLargeBlockSize);
    }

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
            auto* block = static_cast<volatile char*>(MapLargeBlock(kLargeBlockSize));
            for (size_t page = 0; block && page < kLargeBlockSize; page += kSmallPage)
                block[page] = 0;
            lock.lock();
            if (!block)
                return;
            m_ready.push_back(const_cast<char*>(block));
        }
    }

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

LargeBlockPrefetch::LargeBlockPrefetch() : m_supply(nullptr)
{
    std::lock_guard<std::mutex> lock(g_supplyMutex);
    if (g_supply)
        return; // another one is at work already
    try {
        m_supply = new Supply;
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

void* AllocateLargeBlock(size_t size)
{
    if (size == kLargeBlockSize) {
        std::lock_guard<std::mutex> lock(g_supplyMutex);
        if (void* block = g_supply ? g_supply->Take() : nullptr)
            return block;
    }
    void* block = MapLargeBlock(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* AllocateBlock(size_t size)
{
    return size == kLargeBlockSize ? AllocateLargeBlock(size) : ::operator new(size);
}

void FreeBlock(void* block, size_t size)
{
    if (size == kLargeBlockSize)
        FreeLargeBlock(block, size);
    else
        ::operator delete(block);
}

} // namespace QorZel
