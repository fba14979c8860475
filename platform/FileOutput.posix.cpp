#include "platform/FileOutput.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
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

// Six letters or digits for a temporary name, a new draw for each attempt.
std::string RandomSuffix(uint64_t& state)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    state += 0x9E3779B97F4A7C15u; // splitmix64
    uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    std::string suffix;
    for (int i = 0; i < 6; ++i, bits /= 62)
        suffix += kLetters[bits % 62];
    return suffix;
}

uint64_t RandomSeed(const void* object)
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t nanoseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return nanoseconds ^ (static_cast<uint64_t>(getpid()) << 40) ^
           reinterpret_cast<uintptr_t>(object);
}

} // namespace

FileWriteError::FileWriteError() : systemError(errno) {}

SFileCalls::SFileCalls()
    : open([](const char* path, int flags) { return ::open(path, flags); }),
      openat([](int folder, const char* name, int flags, unsigned mode) {
          return ::openat(folder, name, flags, static_cast<mode_t>(mode));
      }),
      fchown([](int fd, unsigned owner, unsigned group) { return ::fchown(fd, owner, group); }),
      fchmod([](int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }),
      fdatasync(::fdatasync), fsync(::fsync), renameat(::renameat), unlinkat(::unlinkat)
{
}

FileOutput::FileOutput(const std::string& path, const SpeedKit& kit)
    : FileOutput(path, SFileOutputOptions{}, kit)
{
}

FileOutput::FileOutput(const std::string& path, const SFileOutputOptions& options,
                       const SpeedKit& kit)
    : m_calls(options.calls), m_flushAhead([this] { return FlushWritten(); }, kit.Threads())
{
    if (path.empty())
        throw FileWriteError(ENOENT);
    STarget target = options.ownFile ? STarget{path} : ResolveTarget(path);
    m_target = target.path;
    m_stream = target.stream;
    if (m_stream >= 0)
        return; // written in place
    OpenFolder();
    try {
        PrepareReplace(options.ownFile);
    } catch (...) {
        close(m_folder); // no destructor runs for an object that was never made
        throw;
    }
}

// Decides between writing in place and replacing, and for a replace makes the temporary file.
void FileOutput::PrepareReplace(bool ownFile)
{
    struct stat info;
    int follow = ownFile ? AT_SYMLINK_NOFOLLOW : 0;
    bool exists = fstatat(m_folder, m_name.c_str(), &info, follow) == 0;
    if (exists && !S_ISREG(info.st_mode) && !ownFile)
        return; // written in place
    if (exists && S_ISREG(info.st_mode)) {
        // A file the user may not write stays as it is, though its folder would allow a rename.
        if (faccessat(m_folder, m_name.c_str(), W_OK, 0) != 0)
            throw FileWriteError{};
        m_mode = info.st_mode & 07777;
        m_keepOwner = true;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    } else {
        m_mode = 0666 & ~CurrentUmask();
    }
    CreateTemporary();
}

FileOutput::~FileOutput()
{
    m_flushAhead.Finish();
    if (m_fd >= 0)
        close(m_fd);
    if (!m_committed && !m_temporary.empty()) {
        EndingSignalsBlocked blocked;
        m_calls.unlinkat(m_folder, m_temporary.c_str(), 0);
        m_removal.Forget();
    }
    if (m_folder >= 0)
        close(m_folder);
}

// Every name is taken in the folder itself, so a target is reachable wherever its path is, even
// where a longer path beside it would not be. A folder that may be written but not read is
// still used; it is only not flushed.
void FileOutput::OpenFolder()
{
    size_t slash = m_target.rfind('/');
    m_name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::string folder = FolderOf(m_target);
    m_folder = m_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_folderFlushable = m_folder >= 0;
    if (m_folder < 0)
        m_folder = m_calls.open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        throw FileWriteError{};
}

// A new file beside the target, recorded for the signal handler as it is made.
void FileOutput::CreateTemporary()
{
    uint64_t random = RandomSeed(this);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = ".zelcli-save-" + RandomSuffix(random);
        EndingSignalsBlocked blocked;
        m_fd = m_calls.openat(m_folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporary = name;
            m_removal.Record(m_folder, name);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw FileWriteError{};
}

void FileOutput::OpenInPlace()
{
    if (m_stream >= 0) {
        // A copy of the descriptor, so the stream itself stays open for the lines that follow.
        m_fd = fcntl(m_stream, F_DUPFD_CLOEXEC, 0);
    } else {
        m_fd = openat(m_folder, m_name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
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

int FileOutput::FlushWritten()
{
    if (m_calls.fdatasync(m_fd) == 0)
        return 0;
    // A failure stays one where the call left no reason.
    return errno != 0 ? errno : EIO;
}

void FileOutput::Commit()
{
    int flushAheadFailure = m_flushAhead.Finish();
    if (WritesInPlace()) {
        if (m_fd < 0)
            OpenInPlace();
        if (close(std::exchange(m_fd, -1)) != 0)
            throw FileWriteError{};
        m_committed = true;
        return;
    }
    // Only root gives a file to another owner; for anyone else the content matters more.
    if (m_keepOwner)
        m_calls.fchown(m_fd, m_owner, m_group);
    if (m_calls.fchmod(m_fd, m_mode) != 0)
        throw FileWriteError{};
    // The flush ahead failed on its own thread, whose reason it kept.
    if (flushAheadFailure != 0)
        throw FileWriteError(flushAheadFailure);
    if (m_calls.fsync(m_fd) != 0)
        throw FileWriteError{};
    if (close(std::exchange(m_fd, -1)) != 0)
        throw FileWriteError{};
    Replace();
}

void FileOutput::Replace()
{
    {
        EndingSignalsBlocked blocked;
        if (m_calls.renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0)
            throw FileWriteError{};
        m_committed = true;
        m_removal.Forget();
    }
    // The new name reaches the disk with its folder; until it has, the save has not succeeded.
    // A file system that keeps no folder flushes of its own says so with EINVAL.
    if (m_folderFlushable && m_calls.fsync(m_folder) != 0 && errno != EINVAL)
        throw FileWriteError{};
}

} // namespace QorZel
