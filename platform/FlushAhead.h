#pragma once

#include "platform/Worker.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace QorZel {

// Flushes a file to the disk while it is still being written, each time a few more megabytes
// have been written, so that the flush that ends the writing finds little left to do: on a
// worker of its own, or in line when there is no thread for it, which costs the same flushes
// without the overlap. A file that never grows that far is never flushed here. The flushes only
// bring the disk's work forward: the caller still flushes the whole file at its end, and a flush
// that failed here makes Finish fail, since the system may not report the same fault twice.
class FlushAhead
{
public:
    // The bytes written between two flushes: small enough that the disk works while the file
    // grows, large enough that the flushes, each with a fixed cost of its own, stay few.
    static constexpr size_t kStep = size_t{2} << 20;

    // flush brings the file's bytes written so far to the disk; it returns 0, or the system's
    // reason when it failed, taken on the thread that ran it.
    FlushAhead(std::function<int()> flush, bool threaded);
    ~FlushAhead();
    FlushAhead(const FlushAhead&) = delete;
    FlushAhead& operator=(const FlushAhead&) = delete;

    // Counts bytes just written; once enough are unflushed, they are flushed, unless a flush is
    // under way still.
    void Written(size_t bytes);

    // Waits for a flush under way; 0, or the system's reason a flush failed.
    int Finish();

private:
    struct SFlushFailed
    {
        int reason;
    };

    std::function<int()> m_flush;
    size_t m_unflushed = 0;
    std::atomic<bool> m_flushing = false;
    Worker m_worker; // last: it goes first, once its flush is done
};

} // namespace QorZel
