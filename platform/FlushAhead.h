#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace QorZel {

// Flushes a file to the disk on a thread of its own while the file is still being written, each
// time a few more megabytes have been written, so that the flush that ends the writing finds
// little left to do. A file that never grows that far starts no thread. The flushes only bring
// the disk's work forward: the caller still flushes the whole file at its end, and a flush that
// failed here makes Finish fail, since the system may not report the same fault twice.
class FlushAhead
{
public:
    // The bytes written between two flushes: small enough that the disk works while the file
    // grows, large enough that the flushes, each with a fixed cost of its own, stay few.
    static constexpr size_t kStep = size_t{2} << 20;

    // flush brings the file's bytes written so far to the disk; false when it failed.
    explicit FlushAhead(std::function<bool()> flush);
    ~FlushAhead();
    FlushAhead(const FlushAhead&) = delete;
    FlushAhead& operator=(const FlushAhead&) = delete;

    // Counts bytes just written; once enough are unflushed, the thread flushes them.
    void Written(size_t bytes);

    // Stops, waiting for a flush under way; false when a flush failed.
    bool Finish();

private:
    void Run();

    std::function<bool()> m_flush;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    size_t m_unflushed = 0;
    bool m_stopping = false;
    bool m_failed = false;
    bool m_alone = false; // no thread could be started: the end flushes everything
    std::thread m_thread;
};

} // namespace QorZel
