/*
 * Opens, reads, copies and locks files through POSIX descriptors, and works out the folders and
 * library names the program needs. OwnFile::Open checks the descriptor it got, not the name, and
 * records device, inode, size and modification time. ReadAll, Path and SameAs rely on that record,
 * so a successful Open has to come first. Reads give their own offset, so ReadAll and CopyTo share
 * no file position. CFileLock holds its lock for as long as its descriptor stays open.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel {

// Makes each parent in turn, then the path itself: "/a/b" tries "/a", then "/a/b". The search
// starts at 1 so that a leading slash yields no empty name.
bool CreateFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        // EEXIST also comes when a plain file has the name, which is why the whole path is checked
        // after the loop.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    // stat follows links, so a link to a folder passes here, while IsFolderItself refuses it.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFolderItself(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Opens without following a link at the name and without waiting for a FIFO's other end.
int OpenNotFollowing(const std::string& path, int flags, EOwnFile& result)
{
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        result = EOwnFile::Opened;
        return fd;
    }
    // O_NOFOLLOW gives ELOOP for a link at the last part of the path only; links among its parent
    // folders are still followed.
    if (errno == ENOENT)
        result = EOwnFile::Missing;
    else if (errno == ELOOP)
        result = EOwnFile::Link;
    else if (errno == ENXIO || errno == EISDIR)
        result = EOwnFile::NotRegular; // a FIFO without a reader, a socket, a folder
    else
        result = EOwnFile::Failed;
    return -1;
}

// As OpenNotFollowing, and only a regular file: anything else is closed again.
int OpenRegularNotFollowing(const std::string& path, int flags, struct stat& info, EOwnFile& result)
{
    int fd = OpenNotFollowing(path, flags, result);
    if (fd < 0)
        return fd;
    // Asked of the descriptor, so the answer holds for the opened file even if the name leads
    // elsewhere by now.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        return fd;
    close(fd);
    result = EOwnFile::NotRegular;
    return -1;
}

bool ReadAt(int fd, char* buffer, size_t size, uint64_t offset, size_t& got)
{
    ssize_t result;
    do {
        result = pread(fd, buffer, size, static_cast<off_t>(offset));
    } while (result < 0 && errno == EINTR);
    // True with got at 0 means the end of the file; a failure also leaves got at 0, but returns
    // false.
    got = result > 0 ? static_cast<size_t>(result) : 0;
    return result >= 0;
}

bool WriteAllTo(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        // write may take only a part: of 65536 bytes it takes 40000, and the next round offers the
        // other 25536.
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

OwnFile::~OwnFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

EOwnFile OwnFile::Open(const std::string& path, uint64_t limit)
{
    EOwnFile result;
    struct stat info;
    int fd = OpenRegularNotFollowing(path, O_RDONLY, info, result);
    if (fd < 0)
        return result;
    if (static_cast<uint64_t>(info.st_size) > limit) {
        close(fd);
        return EOwnFile::TooLarge;
    }
    // The file held before is let go only now, so an Open that fails leaves the object as it was.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    m_path = path;
    m_identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  static_cast<uint64_t>(info.st_size),
                  static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                      static_cast<uint64_t>(info.st_mtim.tv_nsec)};
    return EOwnFile::Opened;
}

std::optional<std::string> OwnFile::ReadAll() const
{
    std::string bytes(m_identity.size, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        size_t got = 0;
        // Nothing read before the recorded size is reached means the file has shrunk since Open.
        if (!ReadAt(m_fd, bytes.data() + done, bytes.size() - done, done, got) || got == 0)
            return std::nullopt;
        done += got;
    }
    // One byte more than the size it had: a file that grew is read no further.
    char more;
    size_t got = 0;
    if (!ReadAt(m_fd, &more, 1, done, got) || got != 0)
        return std::nullopt;
    return bytes;
}

// The /proc name reaches the open file even after its old name was given to another, but only
// within this process and while this object keeps the descriptor.
std::string OwnFile::Path() const
{
    // The descriptor's own name, where the system has one that leads to this file.
    std::string own = "/proc/self/fd/" + std::to_string(m_fd);
    struct stat info;
    if (stat(own.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_dev) == m_identity.device &&
        static_cast<uint64_t>(info.st_ino) == m_identity.file)
        return own;
    return m_path;
}

bool OwnFile::SameAs(const OwnFile& other) const
{
    // Size and time count too: one file changed between two Opens is not the same.
    return m_fd >= 0 && other.m_fd >= 0 && m_identity == other.m_identity;
}

// An open descriptor keeps nobody from replacing the name here, so there is nothing to let go.
void OwnFile::LetOthersReplace() {}

EOwnFile OwnFile::CopyTo(const std::string& path) const
{
    EOwnFile result;
    struct stat info;
    int fd = OpenRegularNotFollowing(path, O_WRONLY | O_CREAT, info, result);
    if (fd < 0)
        return result;
    // Emptied only after the target proved to be a regular file, which is why O_TRUNC is not among
    // the open flags.
    bool copied = ftruncate(fd, 0) == 0;
    char buffer[65536];
    for (uint64_t offset = 0; copied;) {
        size_t got = 0;
        copied = ReadAt(m_fd, buffer, sizeof buffer, offset, got);
        if (got == 0)
            break;
        copied = copied && WriteAllTo(fd, buffer, got);
        offset += got;
    }
    copied = copied && fsync(fd) == 0;
    // close stands first so that it runs after a failed copy too.
    if (close(fd) != 0 || !copied)
        return EOwnFile::Failed;
    return EOwnFile::Opened;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    // readlink writes no terminating zero, so the length has to be passed.
    std::string file(buffer, static_cast<size_t>(length));
    size_t slash = file.rfind('/');
    // "/opt/app/tool" gives "/opt/app"; "/tool" gives "/" instead of an empty string.
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string SharedLibraryFile(const std::string& folder, const std::string& stem)
{
    return folder + "/lib" + stem + ".so";
}

std::string ModuleFileContaining(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

std::string UserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

CFileLock::CFileLock(const std::string& path, EMode mode)
{
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_fd < 0)
        throw std::runtime_error("Cannot open the lock file " + path + ".");
    struct stat info;
    if (fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The destructor does not run when a constructor throws, so each failure closes the
        // descriptor itself.
        close(m_fd);
        throw std::runtime_error("The lock file " + path + " is not a regular file.");
    }
    int operation = mode == EMode::Shared ? LOCK_SH : LOCK_EX;
    // Waits until the lock is free; a signal may cut the wait short, and then it starts again.
    while (flock(m_fd, operation) != 0) {
        if (errno != EINTR) {
            close(m_fd);
            throw std::runtime_error("Cannot lock " + path + ".");
        }
    }
}

CFileLock::~CFileLock()
{
    close(m_fd); // gives up the lock
}

} // namespace QorZel
