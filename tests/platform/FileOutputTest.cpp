#include "platform/FileOutput.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace QorZel {

std::ostream& operator<<(std::ostream& out, const SFileStep& step)
{
    const char* const names[] = {"Owner", "Mode", "FlushFile", "Replace", "FlushFolder"};
    out << names[static_cast<int>(step.step)] << " " << step.path;
    if (!step.target.empty())
        out << " -> " << step.target;
    if (step.step == FileStep::Owner)
        out << " " << step.owner << ":" << step.group;
    if (step.step == FileStep::Mode)
        out << " 0" << std::oct << step.mode << std::dec;
    return out;
}

namespace {

using Test::ReadFileBytes;
using Test::TempDir;

struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    FileOutput file(path);
    file.Write(bytes);
    file.Commit();
}

// Records every step of the replacements made while it lives.
class FileSteps : public ::testing::Test
{
protected:
    FileSteps()
    {
        WatchFileSteps([this](const SFileStep& step) { m_steps.push_back(step); });
    }
    ~FileSteps() override { WatchFileSteps(nullptr); }

    // The temporary file the steps acted on: a new name beside the target.
    std::string Temporary() const
    {
        if (m_steps.empty())
            return "(no step)";
        return m_steps.front().path;
    }

    // The whole sequence of a replacement of target in folder, with the owner step when the
    // target existed.
    std::vector<SFileStep> Expected(const std::string& folder, const std::string& target,
                                    const struct stat* old, mode_t mode) const
    {
        std::string temporary = Temporary();
        std::vector<SFileStep> steps;
        if (old) {
            steps.push_back({.step = FileStep::Owner,
                             .path = temporary,
                             .owner = old->st_uid,
                             .group = old->st_gid});
        }
        steps.push_back({.step = FileStep::Mode, .path = temporary, .mode = mode});
        steps.push_back({.step = FileStep::FlushFile, .path = temporary});
        steps.push_back({FileStep::Replace, temporary, target});
        steps.push_back({.step = FileStep::FlushFolder, .path = folder});
        return steps;
    }

    TempDir m_dir;
    std::vector<SFileStep> m_steps;
};

TEST_F(FileSteps, ReplacingAFileFlushesItKeepsOwnerAndModeAndFlushesTheFolder)
{
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        m_steps.clear();
        std::string target = m_dir.Write("out.zel", "old");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        struct stat old = StatOf(target);
        WriteWhole(target, "new");
        EXPECT_EQ(m_steps, Expected(m_dir.Path(), target, &old, mode));
        EXPECT_EQ(Temporary().rfind(m_dir.Path() + "/.zelcli-save-", 0), 0u);
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.zel"});
    }
}

TEST_F(FileSteps, ANewFileTakesTheUmaskAndNoOwner)
{
    mode_t oldMask = umask(027);
    std::string target = m_dir.File("new.zel");
    WriteWhole(target, "new");
    umask(oldMask);
    EXPECT_EQ(m_steps, Expected(m_dir.Path(), target, nullptr, 0640));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
}

TEST_F(FileSteps, ALinkedFileIsReplacedInItsOwnFolder)
{
    TempDir other;
    std::string real = other.Write("real.zel", "old");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    struct stat old = StatOf(real);
    std::string link = m_dir.File("link.zel");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    WriteWhole(link, "new");
    EXPECT_EQ(m_steps, Expected(other.Path(), real, &old, 0600));
    EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST_F(FileSteps, InPlaceTargetsTakeNoStep)
{
    FileOutput device("/dev/null");
    EXPECT_TRUE(device.WritesInPlace());
    device.Write("new");
    device.Commit();
    EXPECT_TRUE(m_steps.empty());
    EXPECT_FALSE(FileOutput(m_dir.File("out.zel")).WritesInPlace());
}

TEST_F(FileSteps, RootSavesAnotherUsersFileWithoutTakingItOver)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another owner";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    std::string target = m_dir.Write("out.zel", "old");
    ASSERT_EQ(chown(target.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    struct stat old = StatOf(target);
    WriteWhole(target, "new");
    EXPECT_EQ(m_steps, Expected(m_dir.Path(), target, &old, 0640));
    struct stat now = StatOf(target);
    EXPECT_EQ(now.st_uid, nobody);
    EXPECT_EQ(now.st_gid, nogroup);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(ReadFileBytes(target), "new");
}

// A signal that ends the process in the middle of a replacement: the forked child ends by it,
// and neither a temporary file nor a changed target is left.
struct SInterruptCase
{
    const char* when;
    int signal;
    std::optional<FileStep> step; // nullopt: while the bytes are written
};

const SInterruptCase kInterrupts[] = {
    {"interrupt while writing", SIGINT, std::nullopt},
    {"terminate while writing", SIGTERM, std::nullopt},
    {"hang-up while writing", SIGHUP, std::nullopt},
    {"interrupt before the owner", SIGINT, FileStep::Owner},
    {"terminate before the mode", SIGTERM, FileStep::Mode},
    {"hang-up before the flush", SIGHUP, FileStep::FlushFile},
    {"interrupt before the flush", SIGINT, FileStep::FlushFile},
};

int RunAndInterrupt(const std::string& target, const SInterruptCase& c)
{
    pid_t child = fork();
    if (child == 0) {
        // As in a terminal, whatever the test runner had set.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        WatchFileSteps([&](const SFileStep& step) {
            if (c.step == step.step)
                raise(c.signal);
        });
        FileOutput file(target);
        file.Write(std::string(100000, 'n'));
        if (!c.step)
            raise(c.signal);
        file.Commit();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(FileOutputSignals, AnEndingSignalLeavesNoTemporaryFile)
{
    for (const SInterruptCase& c : kInterrupts) {
        SCOPED_TRACE(c.when);
        TempDir dir;
        std::string target = dir.Write("out.zel", "old");
        EXPECT_EQ(RunAndInterrupt(target, c), c.signal);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.zel"});
        EXPECT_EQ(ReadFileBytes(target), "old");
    }
}

struct sigaction ActionOf(int signal)
{
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action;
}

// The handlers live only as long as a temporary file; an ignored signal stays ignored.
TEST(FileOutputSignals, HandlersAreRestoredAndIgnoredSignalsLeftAlone)
{
    TempDir dir;
    struct sigaction savedHup = ActionOf(SIGHUP);
    struct sigaction savedTerm = ActionOf(SIGTERM);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    bool hupIgnored = false;
    bool termWatched = false;
    WatchFileSteps([&](const SFileStep& step) {
        if (step.step != FileStep::FlushFile)
            return;
        hupIgnored = ActionOf(SIGHUP).sa_handler == SIG_IGN;
        termWatched = ActionOf(SIGTERM).sa_handler != SIG_DFL;
    });
    WriteWhole(dir.File("out.zel"), "new");
    WatchFileSteps(nullptr);
    EXPECT_TRUE(hupIgnored);
    EXPECT_TRUE(termWatched);
    EXPECT_EQ(ActionOf(SIGHUP).sa_handler, SIG_IGN);
    EXPECT_EQ(ActionOf(SIGTERM).sa_handler, SIG_DFL);
    sigaction(SIGHUP, &savedHup, nullptr);
    sigaction(SIGTERM, &savedTerm, nullptr);
}

} // namespace
} // namespace QorZel
