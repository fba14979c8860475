#include "platform/FlushAhead.h"

#include <system_error>
#include <utility>

namespace QorZel {

FlushAhead::FlushAhead(std::function<bool()> flush) : m_flush(std::move(flush)) {}

FlushAhead::~FlushAhead()
{
    Finish();
}

void FlushAhead::Written(size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unflushed += bytes;
        if (m_unflushed < kStep || m_stopping || m_alone)
            return;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                m_alone = true;
            }
            return;
        }
    }
    m_wake.notify_one();
}

bool FlushAhead::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

void FlushAhead::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_unflushed >= kStep; });
        if (m_stopping)
            return;
        m_unflushed = 0;
        lock.unlock();
        bool flushed = m_flush();
        lock.lock();
        if (!flushed) {
            m_failed = true;
            return;
        }
    }
}

} // namespace QorZel
