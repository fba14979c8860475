#include "platform/FlushAhead.h"

#include <utility>

namespace QorZel {

FlushAhead::FlushAhead(std::function<bool()> flush, bool threaded)
    : m_flush(std::move(flush)), m_worker(threaded)
{
}

FlushAhead::~FlushAhead()
{
    Finish();
}

void FlushAhead::Written(size_t bytes)
{
    m_unflushed += bytes;
    if (m_unflushed < kStep || m_flushing.exchange(true))
        return;
    m_unflushed = 0;
    m_worker.Post([this] {
        bool flushed = m_flush();
        m_flushing = false;
        if (!flushed)
            throw SFlushFailed{};
    });
}

bool FlushAhead::Finish()
{
    try {
        m_worker.Wait();
    } catch (const SFlushFailed&) {
        return false;
    }
    return true;
}

} // namespace QorZel
