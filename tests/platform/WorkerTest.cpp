/*
 * Runs the same sequences of tasks through a Worker made with true, which uses a thread of its
 * own, and with false, which runs each task inside Post. Results are gathered in plain local
 * variables that the tasks capture by reference, so the tests read them only after Wait has
 * returned, after the worker is gone, or in line after Post. Together they pin down the order of
 * tasks, where they run, what a throwing task does to later ones, and what destruction waits for.
 */
#include "platform/Worker.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace QorZel {
namespace {

class WorkerBothWays : public ::testing::TestWithParam<bool>
{
};

TEST_P(WorkerBothWays, TasksRunInTheOrderPosted)
{
    Worker worker(GetParam());
    std::vector<int> ran;
    for (int i = 0; i < 1000; ++i)
        worker.Post([&ran, i] { ran.push_back(i); });
    worker.Wait();
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ran[i], i);
}

// A failure reaches the one who waits, every time it waits, and no later task runs.
TEST_P(WorkerBothWays, FailureStopsTheLaterTasksAndReachesWait)
{
    Worker worker(GetParam());
    std::vector<int> ran;
    worker.Post([&] { ran.push_back(1); });
    worker.Post([&] { throw std::runtime_error("failed"); });
    worker.Post([&] { ran.push_back(3); });
    EXPECT_THROW(worker.Wait(), std::runtime_error);
    // Posting after the failure has already been reported does not start the worker afresh: this
    // task is dropped too, and the next Wait throws again.
    worker.Post([&] { ran.push_back(4); });
    EXPECT_THROW(worker.Wait(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<int>{1});
}

// In line, a task has run when Post returns, on the caller's thread; else on another thread.
TEST_P(WorkerBothWays, TasksRunWhereTheyShould)
{
    bool threaded = GetParam();
    Worker worker(threaded);
    std::thread::id where;
    bool done = false;
    worker.Post([&] {
        where = std::this_thread::get_id();
        done = true;
    });
    // Only in line may this be read before Wait; with a thread the task could be writing it at
    // this moment.
    if (!threaded) {
        EXPECT_TRUE(done);
    }
    worker.Wait();
    EXPECT_EQ(worker.Threaded(), threaded);
    EXPECT_EQ(where != std::this_thread::get_id(), threaded);
}

TEST_P(WorkerBothWays, GoingAwayWaitsForThePostedTasks)
{
    // Declared outside the block so that it outlives the worker. There is no Wait: the sleeps make
    // it likely that tasks are still pending at the closing brace, and the destructor alone must
    // see them through.
    std::atomic<int> ran = 0;
    {
        Worker worker(GetParam());
        for (int i = 0; i < 3; ++i) {
            worker.Post([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++ran;
            });
        }
    }
    EXPECT_EQ(ran, 3);
}

INSTANTIATE_TEST_SUITE_P(, WorkerBothWays, ::testing::Values(true, false), Test::ThreadsOrInLine);

} // namespace
} // namespace QorZel
