#include "platform/FlushAhead.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace QorZel {
namespace {

// A flush that a test can watch: each call is counted, can be held until released, and answers
// what the test chose.
struct SWatchedFlush
{
    std::atomic<int> calls = 0;
    std::atomic<bool> returned = false;
    bool result = true;
    std::promise<void> called;
    std::shared_future<void> release;

    std::function<bool()> Function()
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
    EXPECT_TRUE(ahead.Finish());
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
    EXPECT_TRUE(ahead.Finish());
    EXPECT_GE(flush.calls, 1);
}

// The end's own flush may not report a fault that an earlier flush of the same file saw.
TEST_P(FlushAheadBothWays, FailedFlushFailsTheEnd)
{
    SWatchedFlush flush;
    flush.result = false;
    FlushAhead ahead(flush.Function(), GetParam());
    ahead.Written(FlushAhead::kStep);
    flush.called.get_future().wait();
    ahead.Written(2 * FlushAhead::kStep);
    EXPECT_FALSE(ahead.Finish());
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
    EXPECT_TRUE(finished.get());
    EXPECT_TRUE(flush.returned);
}

} // namespace
} // namespace QorZel
