#include "platform/Worker.h"

#include <system_error>
#include <utility>

namespace QorZel {

Worker::Worker(bool threaded) : m_threaded(threaded) {}

Worker::~Worker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Worker::RunTask(std::function<void()>& task)
{
    try {
        task();
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = std::current_exception();
    }
}

void Worker::Post(std::function<void()> task)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_threaded && !m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            m_threaded = false; // no thread to be had: the work is done in line
        }
    }
    if (!m_threaded) {
        bool failed = m_failure != nullptr;
        lock.unlock();
        if (!failed)
            RunTask(task);
        return;
    }
    m_tasks.push_back(std::move(task));
    lock.unlock();
    m_changed.notify_all();
}

void Worker::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_tasks.empty() && !m_busy; });
    if (m_failure)
        std::rethrow_exception(m_failure);
}

// Runs every task posted, also those posted before the destructor asked it to stop, unless one
// failed.
void Worker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_tasks.empty() || m_stopping; });
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        if (m_failure) {
            m_changed.notify_all();
            continue;
        }
        m_busy = true;
        lock.unlock();
        RunTask(task);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace QorZel
