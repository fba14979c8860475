#include "platform/FileInput.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace QorZel {

FileInput::~FileInput()
{
    if (m_fd >= 0)
        _close(m_fd);
}

// The C runtime's ANSI open, in binary mode: the path reaches the file system as an ANSI
// program's would, and no line ends are translated.
bool FileInput::Open(const std::string& path)
{
    m_fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (m_fd < 0)
        return false;
    struct _stat64 info;
    if (_fstat64(m_fd, &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFDIR) {
        _close(m_fd);
        m_fd = -1;
        return false;
    }
    m_sizeHint = (info.st_mode & _S_IFMT) == _S_IFREG ? static_cast<uint64_t>(info.st_size) : 0;
    return true;
}

bool FileInput::Read(char* buffer, size_t size, size_t& got)
{
    unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    int read = _read(m_fd, buffer, chunk);
    got = read > 0 ? static_cast<size_t>(read) : 0;
    return read >= 0;
}

} // namespace QorZel
