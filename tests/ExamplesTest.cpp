#include "TestSupport.h"

#include <gtest/gtest.h>

namespace QorZel::Test {
namespace {

// The sample that `make run` loads is saved in exactly the checked-in canonical form, and that
// form is a fixed point: loading and saving it again changes nothing.
TEST(Examples, SampleRoadSavesToItsExpectedForm)
{
    TempDir dir;
    std::string expected = ReadFileBytes(SourcePath("examples/sample-road.expected.zel"));

    SRunResult first =
        RunZelCli({"/l", SourcePath("examples/sample-road.zel"), "/s", dir.File("first.zel")});
    ASSERT_EQ(first.exitCode, 0) << first.out;
    EXPECT_EQ(ReadFileBytes(dir.File("first.zel")), expected);

    SRunResult second = RunZelCli({"/l", dir.File("first.zel"), "/s", dir.File("second.zel")});
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(ReadFileBytes(dir.File("second.zel")), expected);
}

} // namespace
} // namespace QorZel::Test
