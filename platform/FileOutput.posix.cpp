#include "platform/FileOutput.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace QorZel {
namespace {

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result = real;
    std::free(real);
    return result;
}

// The number of this process's open stream that a link names (the links in /proc/self/fd,
// which /dev/stdout and /dev/fd/N lead to, and in /proc/thread-self/fd), or -1. Such a link reads
// as "pipe:[N]" or as the name of a file that may since have been replaced, so it is never followed
// by hand.
int OwnStreamOf(const std::string& link)
{
    std::string name = link.substr(link.rfind('/') + 1);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
        name.size() > 9)
        return -1;
    std::string folder = RealPath(FolderOf(link));
    if (folder.empty() ||
        (folder != RealPath("/proc/self/fd") && folder != RealPath("/proc/thread-self/fd")))
        return -1;
    return std::atoi(name.c_str());
}

struct STarget
{
    std::string path; // the file the links finally name, even when it does not exist
    int stream = -1;  // the open stream it names, if any
};

// Follows symbolic links to the file they finally name.
STarget ResolveTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return {path};
        if (int stream = OwnStreamOf(path); stream >= 0)
            return {path, stream};
        char buffer[PATH_MAX];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length < 0)
            return {path};
        std::string link(buffer, static_cast<size_t>(length));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    throw FileWriteError(ELOOP);
}

mode_t CurrentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw FileWriteError{};
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// Temporary files that a terminating signal removes before the process ends. The table and
// the handlers change only while those signals are blocked, so the handler never sees them
// half-changed, and no file exists unrecorded.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kPendingSlots = 8;
char g_pending[kPendingSlots][PATH_MAX];
size_t g_pendingCount = 0;
struct sigaction g_previous[kEndingSignals.size()];

class EndingSignalsBlocked
{
public:
    EndingSignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kEndingSignals)
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

private:
    sigset_t m_old;
};

extern "C" void RemovePendingAndEnd(int signal)
{
    for (const char* path : g_pending) {
        if (path[0] != '\0')
            unlink(path);
    }
    // The default action ends the process once the handler returns and the signal unblocks.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Watches the ending signals that would otherwise end the process at once; an ignored signal
// or someone else's handler is left alone.
void InstallHandlers()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_DFL || (g_previous[i].sa_flags & SA_SIGINFO))
            continue;
        struct sigaction handler = {};
        handler.sa_handler = RemovePendingAndEnd;
        for (int signal : kEndingSignals)
            sigaddset(&handler.sa_mask, signal);
        sigaction(kEndingSignals[i], &handler, nullptr);
    }
}

void RestoreHandlers()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current;
        sigaction(kEndingSignals[i], nullptr, &current);
        if (current.sa_handler == RemovePendingAndEnd)
            sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
}

// Creates the temporary file beside the target and records it for the signal handler.
int CreatePending(std::string& pattern)
{
    EndingSignalsBlocked blocked;
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0 || pattern.size() >= PATH_MAX)
        return fd;
    for (char* slot : g_pending) {
        if (slot[0] != '\0')
            continue;
        std::memcpy(slot, pattern.c_str(), pattern.size() + 1);
        if (g_pendingCount++ == 0)
            InstallHandlers();
        break;
    }
    return fd;
}

// Forgets a temporary file, after removing it or after it took the target's name.
void ForgetPending(const std::string& path)
{
    for (char* slot : g_pending) {
        if (slot[0] == '\0' || path != slot)
            continue;
        slot[0] = '\0';
        if (--g_pendingCount == 0)
            RestoreHandlers();
        return;
    }
}

} // namespace

FileWriteError::FileWriteError() : systemError(errno) {}

FileOutput::FileOutput(const std::string& path, const SpeedKit& kit)
    : m_flushAhead([this] { return FlushWritten(); }, kit.Threads())
{
    if (path.empty())
        throw FileWriteError(ENOENT);
    STarget target = ResolveTarget(path);
    m_target = target.path;
    m_stream = target.stream;
    if (m_stream >= 0)
        return; // written in place
    struct stat info;
    if (stat(m_target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return; // written in place
        // A file the user may not write stays as it is, though its folder would allow a rename.
        if (access(m_target.c_str(), W_OK) != 0)
            throw FileWriteError{};
        m_mode = info.st_mode & 07777;
        m_keepOwner = true;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    } else {
        m_mode = 0666 & ~CurrentUmask();
    }
    std::string pattern = FolderOf(m_target) + "/.zelcli-save-XXXXXX";
    m_fd = CreatePending(pattern);
    if (m_fd < 0)
        throw FileWriteError{};
    m_temporary = pattern;
}

FileOutput::~FileOutput()
{
    m_flushAhead.Finish();
    if (m_fd >= 0)
        close(m_fd);
    if (m_committed || m_temporary.empty())
        return;
    EndingSignalsBlocked blocked;
    unlink(m_temporary.c_str());
    ForgetPending(m_temporary);
}

void FileOutput::OpenInPlace()
{
    if (m_stream >= 0) {
        // A copy of the descriptor, so the stream itself stays open for the lines that follow.
        m_fd = fcntl(m_stream, F_DUPFD_CLOEXEC, 0);
    } else {
        m_fd = open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat info;
        // A regular file put in the device's place since is never written in place.
        if (m_fd >= 0 && (fstat(m_fd, &info) != 0 || S_ISREG(info.st_mode))) {
            close(m_fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0)
        throw FileWriteError{};
}

void FileOutput::Write(std::string_view bytes)
{
    if (m_fd < 0)
        OpenInPlace();
    WriteAll(m_fd, bytes);
    if (WritesInPlace())
        return;
    // The disk starts on what is written so far, so the flush at the end has little left to do.
    sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    m_flushAhead.Written(bytes.size());
}

bool FileOutput::FlushWritten()
{
    return fdatasync(m_fd) == 0;
}

void FileOutput::Commit()
{
    bool flushedAhead = m_flushAhead.Finish();
    if (WritesInPlace()) {
        if (m_fd < 0)
            OpenInPlace();
        if (close(std::exchange(m_fd, -1)) != 0)
            throw FileWriteError{};
        m_committed = true;
        return;
    }
    if (m_keepOwner) {
        // Only root gives a file to another owner; for anyone else the content matters more.
        TakeFileStep(
            {.step = FileStep::Owner, .path = m_temporary, .owner = m_owner, .group = m_group},
            [&] { return fchown(m_fd, m_owner, m_group) == 0; });
    }
    if (!TakeFileStep({.step = FileStep::Mode, .path = m_temporary, .mode = m_mode},
                      [&] { return fchmod(m_fd, m_mode) == 0; }) ||
        !TakeFileStep({.step = FileStep::FlushFile, .path = m_temporary},
                      [&] { return flushedAhead && fsync(m_fd) == 0; }))
        throw FileWriteError{};
    if (close(std::exchange(m_fd, -1)) != 0)
        throw FileWriteError{};
    {
        EndingSignalsBlocked blocked;
        if (!TakeFileStep({FileStep::Replace, m_temporary, m_target},
                          [&] { return rename(m_temporary.c_str(), m_target.c_str()) == 0; }))
            throw FileWriteError{};
        m_committed = true;
        ForgetPending(m_temporary);
    }
    // The new name reaches the disk with its folder; the content is already there.
    std::string folder = FolderOf(m_target);
    TakeFileStep({.step = FileStep::FlushFolder, .path = folder}, [&] {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        fsync(fd);
        close(fd);
        return true;
    });
}

} // namespace QorZel
