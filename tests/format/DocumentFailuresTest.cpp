/*
 * Runs the built program through RunZelCli with a load path and a save path, and compares its
 * whole output and exit code with text put together from LoadLine, SaveLine and kFailureLine. A
 * run prints the load line and its result, and goes on to the save line only after a successful
 * load. The expected codes are 2 for a failed load, 4 for a failed save and 0 when both succeed.
 * The fixture's out.zel starts with old bytes, so a test can also tell whether a target was
 * touched.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Load and save failures as the built program reports them: the stage lines and the exit code.
namespace QorZel::Test {
namespace {

std::string LoadLine(const std::string& path)
{
    return "Loading ZEL document from file path \"" + path + "\"...\n";
}

std::string SaveLine(const std::string& path)
{
    return "Saving ZEL document to file path \"" + path + "\"...\n";
}

const char* const kFailureLine = "Failure. Error message:\n";

class DocumentFailures : public ::testing::Test
{
protected:
    // Declared before m_in and m_out, whose initializers write into this folder; members are built
    // in the order of their declaration.
    TempDir m_dir;
    std::string m_in = m_dir.Write("in.zel", "<objects Version=\"1.0\"/>");
    std::string m_out = m_dir.Write("out.zel", "old bytes\n");
};

TEST_F(DocumentFailures, LoadFailuresEndTheRunWithExitCode2)
{
    struct SCase
    {
        std::string path;
        const char* message;
    };
    const SCase cases[] = {
        {m_dir.Write("upper.zel", "<Objects/>"), "The \"objects\" node could not be found.\n"},
        {m_dir.Write("dtd.zel", "<!DOCTYPE objects><objects/>"),
         "Failed to load the XML document.\n"},
        {m_dir.Path(), "Failed to load the XML document.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        SRunResult result = RunZelCli({"/l", c.path, "/s", m_out});
        // The expected text ends with the load error and has no save line, so the run has to stop
        // before the save stage.
        EXPECT_EQ(result.out, LoadLine(c.path) + kFailureLine + c.message);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(ReadFileBytes(m_out), "old bytes\n");
    }
}

TEST_F(DocumentFailures, SaveFailuresEndTheRunWithExitCode4)
{
    // Each target fails for its own reason: a missing folder, a place where no folder can be made,
    // a full device and a path below a regular file.
    const std::string paths[] = {m_dir.File("missing/out.zel"), "/proc/zelcli-none/out.zel",
                                 "/dev/full", m_in + "/out.zel"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        SRunResult result = RunZelCli({"/l", m_in, "/s", path});
        EXPECT_EQ(result.out, LoadLine(m_in) + "Success.\n" + SaveLine(path) + kFailureLine +
                                  "Failed to save the XML document.\n");
        EXPECT_EQ(result.exitCode, 4);
    }
    // The missing folder was not created, and no partial file was left behind.
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"in.zel", "out.zel"}));
}

// A writer's message wins over any fault of the target, and no target is touched.
TEST_F(DocumentFailures, RejectedSaveReportsTheWritersMessageWhateverTheTarget)
{
    std::string bad = m_dir.Write(
        "bad.zel", "<objects><LastModified time=\"24:00:00\" date=\"2020-01-01\"/></objects>");
    std::vector<std::string> targets = {
        m_out, m_dir.File("missing/out.zel"), "", m_dir.Path(), m_in + "/out.zel", NullDevice(),
    };
    if (!OnWindows()) {
        std::string loop = m_dir.File("loop.zel");
        std::filesystem::create_symlink("loop.zel", loop);
        targets.insert(targets.end(), {loop, "/dev/full", "/dev/stdout"});
    }
    if (!AccessIsUnchecked()) {
        std::string locked = m_dir.Write("locked.zel", "old bytes\n");
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        targets.push_back(locked);
    }
    // Listed after the link and the locked file are made, so that both count as expected entries.
    std::vector<std::string> entries = m_dir.Entries();
    for (const std::string& path : targets) {
        // The brackets keep the empty path visible in a failure report.
        SCOPED_TRACE("[" + path + "]");
        SRunResult result = RunZelCli({"/l", bad, "/s", path});
        EXPECT_EQ(result.out, LoadLine(bad) + "Success.\n" + SaveLine(path) + kFailureLine +
                                  "The \"time\" attribute  is invalid.\n");
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_EQ(m_dir.Entries(), entries);
    }
    EXPECT_EQ(ReadFileBytes(m_out), "old bytes\n");
}

TEST_F(DocumentFailures, SaveToABareNameWritesIntoTheWorkingFolder)
{
    // The last argument is the folder in which the run resolves its bare names.
    SRunResult result = RunZelCli({"/l", "in.zel", "/s", "out.zel"}, "English", m_dir.Path());
    EXPECT_EQ(result.out, LoadLine("in.zel") + "Success.\n" + SaveLine("out.zel") + "Success.\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(m_out), std::string(kSavedHead) + "<objects Version=\"1.0\"/>\n");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"in.zel", "out.zel"}));
}

} // namespace
} // namespace QorZel::Test
