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

bool CreateFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string file(buffer, static_cast<size_t>(length));
    size_t slash = file.rfind('/');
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
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throw std::runtime_error("Cannot open the lock file " + path + ".");
    int operation = mode == EMode::Shared ? LOCK_SH : LOCK_EX;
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
