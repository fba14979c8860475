/*
 * Reads a file through a POSIX descriptor, which Open must store before Read can use it and the
 * destructor closes.
 */
#include "platform/FileInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel {

FileInput::~FileInput()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FileInput::Open(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return false;
    }
    // Stored only once the checks pass, so a failed Open leaves the object unchanged.
    m_fd = fd;
    m_sizeHint = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
}

bool FileInput::Read(char* buffer, size_t size, size_t& got)
{
    ssize_t result;
    // A signal arriving before any data fails read with EINTR, so the call is repeated.
    do {
        result = read(m_fd, buffer, size);
    } while (result < 0 && errno == EINTR);
    got = result > 0 ? static_cast<size_t>(result) : 0;
    return result >= 0;
}

} // namespace QorZel
