// The host stages interrupted by a signal that ends the process, as Ctrl-C, kill or a closed
// terminal ends a run: the exchange file goes with the process, whatever was written into it.
#include "host/HostStages.h"

#include "TestSupport.h"
#include "host/FakeHost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace QorZel::Test {
namespace {

const std::string kContent =
    "<objects><RoadConstruction><Alignments><Alignment name=\"North\"/></Alignments>"
    "</RoadConstruction></objects>";

struct SSignalCase
{
    const char* when;
    bool read; // /rv, else /wv
    const char* call;
    int signal;
};

const SSignalCase kSignals[] = {
    {"/rv: terminate once the host has exported", true, "Export", SIGTERM},
    {"/rv: interrupt once the host has exported", true, "Export", SIGINT},
    {"/wv: terminate once the host has imported", false, "Import", SIGTERM},
    {"/wv: hang-up once the host has imported", false, "Import", SIGHUP},
    {"/wv: terminate before the file is made", false, "GetModuleData", SIGTERM},
};

// Runs the stage in a child that the signal ends after the host's call; how the child ended.
int RunAndSignal(const SSignalCase& c)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // As in a terminal, whatever the test runner had set.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        FakeHost host;
        host.script.exported = kContent;
        host.script.afterCall = [&](const std::string& call) {
            if (call == c.call)
                raise(c.signal);
        };
        CZelDocument document;
        if (!LoadText(document, kContent).empty())
            _exit(2);
        StdoutCapture quiet;
        if (c.read)
            ReadFromHost(document);
        else
            WriteToHost(document);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(HostStageSignals, AnEndingSignalRemovesTheExchangeFile)
{
    for (const SSignalCase& c : kSignals) {
        SCOPED_TRACE(c.when);
        TempDir temp;
        EnvironmentScope tmpdir(kTempFolderVariable, temp.Path());
        EXPECT_EQ(RunAndSignal(c), c.signal);
        EXPECT_EQ(temp.Entries(), std::vector<std::string>{});
    }
}

// Without a signal, a failed stage still leaves the file the host or the save wrote.
TEST(HostStageSignals, AFailedStageStillLeavesTheWrittenFile)
{
    TempDir temp;
    EnvironmentScope tmpdir(kTempFolderVariable, temp.Path());
    FakeHost host;
    host.script.failingCall = "Import";
    CZelDocument document;
    ASSERT_EQ(LoadText(document, kContent), "");
    {
        StdoutCapture quiet;
        EXPECT_FALSE(WriteToHost(document));
    }
    host.UninitialiseCom();
    EXPECT_EQ(temp.Entries().size(), 1u);
}

} // namespace
} // namespace QorZel::Test
