/*
 * Runs the caller's flush through m_worker, one at a time, as written bytes add up; Finish turns a
 * thrown failure into its reason.
 */
#include "platform/FlushAhead.h"

#include <utility>

namespace QorZel {

FlushAhead::FlushAhead(std::function<int()> flush, bool threaded)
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
    // When a flush is still running, the count is kept, so the next call tries again.
    if (m_unflushed < kStep || m_flushing.exchange(true))
        return;
    m_unflushed = 0;
    m_worker.Post([this] {
        int reason = m_flush();
        m_flushing = false;
        if (reason != 0)
            throw SFlushFailed{reason};
    });
}

int FlushAhead::Finish()
{
    try {
        m_worker.Wait();
    } catch (const SFlushFailed& failed) {
        return failed.reason;
    }
    return 0;
}

} // namespace QorZel
