#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace QorZel {

// Runs tasks one after another, in the order they were posted, on a thread of its own; or in
// line, inside Post, when it is made so or when the system has no thread to give. Either way a
// task that throws keeps every later task from running, and its exception reaches the caller at
// the next Wait, so the code that posts reads the same both ways and a test or a debugger can
// turn the threads off.
class Worker
{
public:
    explicit Worker(bool threaded);
    // Waits for the tasks still to run; what they throw is dropped.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(std::function<void()> task);

    // Returns once every task posted has run; throws what the first failing one threw.
    void Wait();

    // Whether the tasks run on a thread of their own: false when made so, or once the system
    // had no thread to give.
    bool Threaded() const { return m_threaded; }

private:
    void Run();
    void RunTask(std::function<void()>& task); // catches into m_failure

    bool m_threaded;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false; // a task is running on the thread
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // started with the first task
};

} // namespace QorZel
