#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace QorZel {
namespace {

using Test::ReadFileBytes;
using Test::TempDir;

struct stat StatOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

void WriteWhole(const std::string& path, const std::string& bytes,
                const SFileOutputOptions& options = {})
{
    FileOutput file(path, options);
    file.Write(bytes);
    file.Commit();
}

// The calls of the replacement that the system was asked for, each with the file it acted on:
// the folder and the temporary file are known by the descriptors their opens gave. Every call
// goes on to the system's own, unless a test put a failure in front of it.
class RecordedCalls
{
public:
    RecordedCalls()
    {
        SFileCalls system;
        m_calls.open = [this, system](const char* path, int flags) {
            int fd = system.open(path, flags);
            m_names[fd] = "folder";
            m_folder = path;
            return fd;
        };
        m_calls.openat = [this, system](int folder, const char* name, int flags, unsigned mode) {
            int fd = system.openat(folder, name, flags, mode);
            m_names[fd] = name;
            return fd;
        };
        m_calls.fchown = [this, system](int fd, unsigned owner, unsigned group) {
            std::string line =
                "fchown " + Name(fd) + " " + std::to_string(owner) + ":" + std::to_string(group);
            return Step(line, [&] { return system.fchown(fd, owner, group); });
        };
        m_calls.fchmod = [this, system](int fd, unsigned mode) {
            std::ostringstream octal;
            octal << std::oct << mode;
            return Step("fchmod " + Name(fd) + " 0" + octal.str(),
                        [&] { return system.fchmod(fd, mode); });
        };
        m_calls.fdatasync = [this, system](int fd) {
            return Step("fdatasync " + Name(fd), [&] { return system.fdatasync(fd); });
        };
        m_calls.fsync = [this, system](int fd) {
            return Step("fsync " + Name(fd), [&] { return system.fsync(fd); });
        };
        m_calls.renameat = [this, system](int from, const char* name, int to, const char* target) {
            return Step("renameat " + Name(from) + "/" + name + " " + Name(to) + "/" + target,
                        [&] { return system.renameat(from, name, to, target); });
        };
    }
    RecordedCalls(const RecordedCalls&) = delete;
    RecordedCalls& operator=(const RecordedCalls&) = delete;

    // The table for a file output; the calls it is asked for are logged here.
    SFileOutputOptions Options(bool ownFile = false) const { return {ownFile, m_calls}; }

    // Runs action just before the call whose log line starts with call, then the call itself.
    void Before(const std::string& call, std::function<void()> action)
    {
        m_before = {call, std::move(action)};
    }

    // Makes the call whose log line starts with call fail with error, without asking the system.
    void Fail(const std::string& call, int error) { m_failure = {call, error}; }

    // The whole replacement of target in its folder, as it must be asked for: the owner when the
    // target existed, the mode, the file's flush, the rename, and the folder's flush.
    std::vector<std::string> Replacement(const std::string& target, const struct stat* old,
                                         mode_t mode) const
    {
        std::string temporary = Temporary();
        std::vector<std::string> calls;
        if (old) {
            calls.push_back("fchown " + temporary + " " + std::to_string(old->st_uid) + ":" +
                            std::to_string(old->st_gid));
        }
        std::ostringstream octal;
        octal << std::oct << mode;
        calls.push_back("fchmod " + temporary + " 0" + octal.str());
        calls.push_back("fsync " + temporary);
        calls.push_back("renameat folder/" + temporary + " folder/" + target);
        calls.push_back("fsync folder");
        return calls;
    }

    // The temporary file's name, as it was made.
    std::string Temporary() const
    {
        for (const auto& [fd, name] : m_names) {
            if (name != "folder")
                return name;
        }
        return "(none)";
    }

    std::vector<std::string> m_log;
    std::string m_folder; // the path the folder was opened by

private:
    std::string Name(int fd) const
    {
        auto found = m_names.find(fd);
        return found == m_names.end() ? "fd " + std::to_string(fd) : found->second;
    }

    // Logs a call, runs what the test put before it, and makes it unless the test makes it fail.
    int Step(const std::string& line, const std::function<int()>& call)
    {
        m_log.push_back(line);
        if (m_before.second && line.rfind(m_before.first, 0) == 0)
            m_before.second();
        if (m_failure.second != 0 && line.rfind(m_failure.first, 0) == 0) {
            errno = m_failure.second;
            return -1;
        }
        return call();
    }

    SFileCalls m_calls;
    std::map<int, std::string> m_names;
    std::pair<std::string, std::function<void()>> m_before;
    std::pair<std::string, int> m_failure;
};

class FileCalls : public ::testing::Test
{
protected:
    TempDir m_dir;
    RecordedCalls m_calls;
};

TEST_F(FileCalls, ReplacingAFileFlushesItKeepsOwnerAndModeAndFlushesTheFolder)
{
    for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        RecordedCalls calls;
        std::string target = m_dir.Write("out.zel", "old");
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        struct stat old = StatOf(target);
        WriteWhole(target, "new", calls.Options());
        EXPECT_EQ(calls.m_log, calls.Replacement("out.zel", &old, mode));
        EXPECT_EQ(calls.m_folder, m_dir.Path());
        EXPECT_EQ(calls.Temporary().rfind(".zelcli-save-", 0), 0u);
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.zel"});
    }
}

TEST_F(FileCalls, ANewFileTakesTheUmaskAndNoOwner)
{
    mode_t oldMask = umask(027);
    std::string target = m_dir.File("new.zel");
    WriteWhole(target, "new", m_calls.Options());
    umask(oldMask);
    EXPECT_EQ(m_calls.m_log, m_calls.Replacement("new.zel", nullptr, 0640));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
}

TEST_F(FileCalls, ALinkedFileIsReplacedInItsOwnFolder)
{
    TempDir other;
    std::string real = other.Write("real.zel", "old");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    struct stat old = StatOf(real);
    std::string link = m_dir.File("link.zel");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    WriteWhole(link, "new", m_calls.Options());
    EXPECT_EQ(m_calls.m_log, m_calls.Replacement("real.zel", &old, 0600));
    EXPECT_EQ(m_calls.m_folder, other.Path());
    EXPECT_EQ(ReadFileBytes(real), "new");
}

// A file of the program's own is never reached through a link or written in place: whatever
// has its name gives way to the new file, and what a link names stays as it was.
TEST_F(FileCalls, AnOwnFileReplacesWhatHasItsName)
{
    TempDir other;
    std::string outside = other.Write("outside", "keep");
    std::string link = m_dir.File("link");
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    std::string fifo = m_dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {link, fifo}) {
        SCOPED_TRACE(target);
        WriteWhole(target, "new", {.ownFile = true, .calls = {}});
        struct stat info = {};
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadFileBytes(target), "new");
    }
    EXPECT_EQ(ReadFileBytes(outside), "keep");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"fifo", "link"}));
}

TEST_F(FileCalls, InPlaceTargetsAskForNoStep)
{
    FileOutput device("/dev/null", m_calls.Options());
    EXPECT_TRUE(device.WritesInPlace());
    device.Write("new");
    device.Commit();
    EXPECT_TRUE(m_calls.m_log.empty());
    EXPECT_FALSE(FileOutput(m_dir.File("out.zel")).WritesInPlace());
}

TEST_F(FileCalls, RootSavesAnotherUsersFileWithoutTakingItOver)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another owner";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    std::string target = m_dir.Write("out.zel", "old");
    ASSERT_EQ(chown(target.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    struct stat old = StatOf(target);
    WriteWhole(target, "new", m_calls.Options());
    EXPECT_EQ(m_calls.m_log, m_calls.Replacement("out.zel", &old, 0640));
    struct stat now = StatOf(target);
    EXPECT_EQ(now.st_uid, nobody);
    EXPECT_EQ(now.st_gid, nogroup);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_NE(now.st_ino, old.st_ino);
    EXPECT_EQ(ReadFileBytes(target), "new");
}

// A flush the system refuses fails the save. Before the rename the target stays as it was;
// after it the new content is in place, but not known to be on the disk, and the save says so.
struct SFlushFailure
{
    const char* when;
    std::string call;
    int error;
    bool fails;
    const char* content; // the target's afterwards
};

const SFlushFailure kFlushFailures[] = {
    {"the file's flush fails", "fsync .zelcli-save-", EIO, true, "old"},
    {"the folder's flush fails", "fsync folder", EIO, true, "new"},
    {"the disk is full at the folder's flush", "fsync folder", ENOSPC, true, "new"},
    {"the folder's file system keeps no flushes", "fsync folder", EINVAL, false, "new"},
};

TEST_F(FileCalls, AFailedFlushFailsTheSave)
{
    for (const SFlushFailure& row : kFlushFailures) {
        SCOPED_TRACE(row.when);
        RecordedCalls calls;
        calls.Fail(row.call, row.error);
        std::string target = m_dir.Write("out.zel", "old");
        bool failed = false;
        try {
            WriteWhole(target, "new", calls.Options());
        } catch (const FileWriteError& error) {
            failed = true;
            EXPECT_EQ(error.systemError, row.error); // the system's reason, for diagnostics
        }
        EXPECT_EQ(failed, row.fails);
        EXPECT_EQ(ReadFileBytes(target), row.content);
        EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.zel"});
    }
}

size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A save that fails before it has begun keeps nothing open, the target's folder included.
TEST_F(FileCalls, AFailedStartKeepsNothingOpen)
{
    std::string target = m_dir.Write("out.zel", "old");
    SFileOutputOptions refusing;
    refusing.calls.openat = [](int, const char*, int, unsigned) {
        errno = EACCES;
        return -1;
    };
    size_t before = OpenDescriptors();
    for (int i = 0; i < 3; ++i) {
        try {
            FileOutput output(target, refusing);
            ADD_FAILURE() << "the start did not fail";
        } catch (const FileWriteError& error) {
            EXPECT_EQ(error.systemError, EACCES);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

// A target at the end of a path near the system's limit: the temporary file's longer path
// would be too long, but every name is taken in the folder itself.
TEST_F(FileCalls, ATargetAtTheEndOfALongPathIsSaved)
{
    std::string folder = m_dir.Path();
    while (folder.size() < 4080) {
        size_t room = 4080 - folder.size() - 1;
        folder += '/';
        folder.append(std::min<size_t>(room, 200), 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << std::strerror(errno);
    }
    ASSERT_EQ(folder.size(), 4080u);
    std::string target = folder + "/x";
    for (const char* content : {"new", "newer"}) { // a new file, then a replaced one
        WriteWhole(target, content);
        EXPECT_EQ(ReadFileBytes(target), content);
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    struct stat info = {};
    EXPECT_NE(fstatat(fd, ".zelcli-save-", &info, 0), 0);
    close(fd);
}

// A signal that ends the process in the middle of a replacement: the forked child ends by it,
// and no temporary file is left; the target is either as it was or, once renamed, the new one.
struct SInterruptCase
{
    const char* when;
    int signal;
    std::string call; // the call it comes before; empty: while the bytes are written
    bool replaced = false;
};

const SInterruptCase kInterrupts[] = {
    {"interrupt while writing", SIGINT, ""},
    {"terminate while writing", SIGTERM, ""},
    {"hang-up while writing", SIGHUP, ""},
    {"interrupt before the owner", SIGINT, "fchown"},
    {"terminate before the mode", SIGTERM, "fchmod"},
    {"hang-up before the flush", SIGHUP, "fsync .zelcli-save-"},
    {"interrupt before the flush", SIGINT, "fsync .zelcli-save-"},
    // The rename and the record of it are one step to the handler: it sees the target replaced.
    {"terminate before the rename", SIGTERM, "renameat", true},
    {"terminate before the folder's flush", SIGTERM, "fsync folder", true},
};

int RunAndInterrupt(const std::string& target, const SInterruptCase& c)
{
    pid_t child = fork();
    if (child == 0) {
        // As in a terminal, whatever the test runner had set.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        RecordedCalls calls;
        if (!c.call.empty())
            calls.Before(c.call, [&] { raise(c.signal); });
        FileOutput file(target, calls.Options());
        file.Write(std::string(100000, 'n'));
        if (c.call.empty())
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
        std::string content = ReadFileBytes(target);
        EXPECT_EQ(content.size(), c.replaced ? 100000u : 3u);
        EXPECT_EQ(content.substr(0, 3), c.replaced ? "nnn" : "old");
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
    RecordedCalls calls;
    calls.Before("fsync .zelcli-save-", [&] {
        hupIgnored = ActionOf(SIGHUP).sa_handler == SIG_IGN;
        termWatched = ActionOf(SIGTERM).sa_handler != SIG_DFL;
    });
    WriteWhole(dir.File("out.zel"), "new", calls.Options());
    EXPECT_TRUE(hupIgnored);
    EXPECT_TRUE(termWatched);
    EXPECT_EQ(ActionOf(SIGHUP).sa_handler, SIG_IGN);
    EXPECT_EQ(ActionOf(SIGTERM).sa_handler, SIG_DFL);
    sigaction(SIGHUP, &savedHup, nullptr);
    sigaction(SIGTERM, &savedTerm, nullptr);
}

// A flush ahead fails on the thread it ran on, whose errno the save must report, not the one
// that commits.
class FlushAheadFailure : public ::testing::TestWithParam<bool>
{
protected:
    TempDir m_dir;
};

TEST_P(FlushAheadFailure, TheSaveGivesTheFlushesReason)
{
    SpeedKit kit = SpeedKit::Fast(GetParam() ? SpeedKit::Work::Threads : SpeedKit::Work::InLine);
    RecordedCalls calls;
    calls.Fail("fdatasync", EDQUOT);
    std::string target = m_dir.Write("out.zel", "old");
    try {
        FileOutput file(target, calls.Options(), kit);
        file.Write(std::string(FlushAhead::kStep, 'x'));
        errno = 0;
        file.Commit();
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(error.systemError, EDQUOT);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
}

// A flush that fails without a reason (errno 0) is a failure all the same.
TEST_P(FlushAheadFailure, AFlushWithoutAReasonStillFailsTheSave)
{
    SpeedKit kit = SpeedKit::Fast(GetParam() ? SpeedKit::Work::Threads : SpeedKit::Work::InLine);
    RecordedCalls calls;
    SFileOutputOptions options = calls.Options();
    options.calls.fdatasync = [](int) {
        errno = 0;
        return -1;
    };
    std::string target = m_dir.Write("out.zel", "old");
    try {
        FileOutput file(target, options, kit);
        file.Write(std::string(FlushAhead::kStep, 'x'));
        file.Commit();
        ADD_FAILURE() << "the save did not fail";
    } catch (const FileWriteError& error) {
        EXPECT_NE(error.systemError, 0);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
}

INSTANTIATE_TEST_SUITE_P(, FlushAheadFailure, ::testing::Values(true, false),
                         Test::ThreadsOrInLine);

} // namespace
} // namespace QorZel
