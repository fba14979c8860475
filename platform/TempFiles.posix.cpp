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

bool IsFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSeparator(std::string folder)
{
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::optional<std::string> GetTempFolder()
{
    const char* named = std::getenv("TMPDIR");
    if (named && IsFolder(named))
        return WithSeparator(named);
    std::string fallback;
    {
        std::lock_guard lock(g_fallbackMutex);
        fallback = g_fallback;
    }
    if (IsFolder(fallback))
        return WithSeparator(fallback);
    return std::nullopt;
}

void SetTempFolderFallback(const std::string& folder)
{
    std::lock_guard lock(g_fallbackMutex);
    g_fallback = folder.empty() ? "/tmp" : folder;
}

ENewFile CreateNewPrivateFile(const std::string& path)
{
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? ENewFile::Taken : ENewFile::Failed;
    // The user's umask narrows the mode further; the file is meant to be 0600 exactly.
    bool privateMode = fchmod(fd, 0600) == 0;
    close(fd);
    if (privateMode)
        return ENewFile::Created;
    unlink(path.c_str());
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
