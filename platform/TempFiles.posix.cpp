#include "platform/TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel {
namespace {

std::mutex g_fallbackMutex;
std::string g_fallback = "/tmp";

// Whether others than the user (and root) are kept from renaming or removing entries of the
// folder: it belongs to the user or root, and it is not writable by everyone unless sticky.
bool KeepsOthersOut(const struct stat& folder)
{
    if (folder.st_uid != 0 && folder.st_uid != geteuid())
        return false;
    return !(folder.st_mode & S_IWOTH) || (folder.st_mode & S_ISVTX);
}

// The folder at path, without links, when it and every folder above it keep others out: a
// private folder inside one that everyone may write can itself be renamed away.
std::optional<std::string> UsableFolder(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string real = resolved;
    std::free(resolved);
    struct stat info;
    if (stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    for (std::string folder = real;;) {
        if (stat(folder.c_str(), &info) != 0 || !KeepsOthersOut(info))
            return std::nullopt;
        if (folder == "/")
            return real == "/" ? real : real + '/';
        size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

} // namespace

std::optional<std::string> GetTempFolder()
{
    const char* named = std::getenv("TMPDIR");
    if (std::optional<std::string> folder = UsableFolder(named ? named : ""))
        return folder;
    std::string fallback;
    {
        std::lock_guard lock(g_fallbackMutex);
        fallback = g_fallback;
    }
    return UsableFolder(fallback);
}

void SetTempFolderFallback(const std::string& folder)
{
    std::lock_guard lock(g_fallbackMutex);
    g_fallback = folder.empty() ? "/tmp" : folder;
}

ENewFile CreateNewPrivateFile(const std::string& path, RemovedOnEndingSignal* removal)
{
    int fd;
    int error = 0;
    {
        EndingSignalsBlocked blocked;
        do {
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        error = errno;
        if (fd >= 0 && removal)
            removal->Record(path);
    }
    if (fd < 0)
        return error == EEXIST ? ENewFile::Taken : ENewFile::Failed;
    // The user's umask narrows the mode further; the file is meant to be 0600 exactly.
    bool privateMode = fchmod(fd, 0600) == 0;
    close(fd);
    if (privateMode)
        return ENewFile::Created;
    EndingSignalsBlocked blocked;
    unlink(path.c_str());
    if (removal)
        removal->Forget();
    return ENewFile::Failed;
}

void RemoveFile(const std::string& path)
{
    unlink(path.c_str());
}

void RemoveFileIfEmpty(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        unlink(path.c_str());
}

} // namespace QorZel
