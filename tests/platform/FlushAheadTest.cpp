#include "platform/FlushAhead.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>

namespace QorZel {
namespace {

// A flush that a test can watch: each call is counted, can be held until released, and answers
// what the test chose (0, or the reason it failed).
struct SWatchedFlush
{
    std::atomic<int> calls = 0;
    std::atomic<bool> returned = false;
    int result = 0;
    std::promise<void> called;
    std::shared_future<void> release;

    std::function<int()> Function()
    {
        return [this] {
            if (calls++ == 0)
                called.set_value();
            if (release.valid())
                release.wait();
            returned = true;
            return result;
        };
    }
};

class FlushAheadBothWays : public ::testing::TestWithParam<bool>
{
};

TEST_P(FlushAheadBothWays, FileShorterThanAStepIsLeftToTheEnd)
{
    SWatchedFlush flush;
    FlushAhead ahead(flush.Function(), GetParam());
    for (int i = 0; i < 3; ++i)
        ahead.Written(FlushAhead::kStep / 4);
    ahead.Written(FlushAhead::kStep / 4 - 1);
    EXPECT_EQ(ahead.Finish(), 0);
    EXPECT_EQ(flush.calls, 0);
}

TEST_P(FlushAheadBothWays, FlushesWhileWritingGoesOn)
{
    SWatchedFlush flush;
    FlushAhead ahead(flush.Function(), GetParam());
    for (int i = 0; i < 4; ++i)
        ahead.Written(FlushAhead::kStep / 4);
    flush.called.get_future().wait();
    ahead.Written(FlushAhead::kStep);
    EXPECT_EQ(ahead.Finish(), 0);
    EXPECT_GE(flush.calls, 1);
}

// The end's own flush may not report a fault that an earlier flush of the same file saw.
TEST_P(FlushAheadBothWays, FailedFlushFailsTheEnd)
{
    SWatchedFlush flush;
    flush.result = EIO;
    FlushAhead ahead(flush.Function(), GetParam());
    ahead.Written(FlushAhead::kStep);
    flush.called.get_future().wait();
    ahead.Written(2 * FlushAhead::kStep);
    EXPECT_EQ(ahead.Finish(), EIO); // the reason the failed flush saw, on whatever thread
    EXPECT_EQ(flush.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(, FlushAheadBothWays, ::testing::Values(true, false),
                         Test::ThreadsOrInLine);

// The file is closed right after Finish: no flush may still be at work on it then.
TEST(FlushAhead, FinishWaitsForTheFlushUnderWay)
{
    SWatchedFlush flush;
    std::promise<void> release;
    flush.release = release.get_future().share();
    FlushAhead ahead(flush.Function(), true);
    ahead.Written(FlushAhead::kStep);
    flush.called.get_future().wait();
    auto finished = std::async(std::launch::async, [&] { return ahead.Finish(); });
    release.set_value();
    EXPECT_EQ(finished.get(), 0);
    EXPECT_TRUE(flush.returned);
}

} // namespace
} // namespace QorZel
