/*
 * Runs ZelCli with its output closed and checks that load and save still do their work, and that
 * the exit code alone still tells success (0) from a failed load (2).
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

TEST(ClosedOutput, StagesStillRunAndTheExitCodeStillTells)
{
    TempDir dir;
    std::string in = dir.Write("in.zel", "<objects Version=\"1.2\"/>");
    std::string out = dir.File("out.zel");

    EXPECT_EQ(RunZelCliWithClosedOutput({"/l", in, "/s", out}), 0);
    EXPECT_EQ(ReadFileBytes(out), std::string(kSavedHead) + "<objects Version=\"1.2\"/>\n");

    EXPECT_EQ(RunZelCliWithClosedOutput({"/l", dir.File("missing.zel"), "/s", out}), 2);
}

} // namespace
} // namespace QorZel::Test
