/*
 * Gives the program its file helpers on Windows: making a folder path, reading a file whole,
 * finding the program's folder and holding a lock on a file. They share no state, and each reports
 * failure in its own way: false, no value, "." or an exception. Paths are narrow strings in the
 * process's ANSI code page, as the system calls ending in A take them.
 */
#include "platform/FileSystem.h"

#include <windows.h>

#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <iterator>
#include <stdexcept>

namespace QorZel {

// Makes each leading part of the path in turn: "C:\a\b" skips "C:", then makes "C:\a" and
// "C:\a\b". Results are ignored because a folder that already exists also counts as a failure
// there; the attributes at the end decide.
bool CreateFolders(const std::string& path)
{
    for (size_t separator = path.find_first_of("\\/", 1);;
         separator = path.find_first_of("\\/", separator + 1)) {
        std::string folder = path.substr(0, separator);
        // A drive ("C:") needs no making.
        if (!(folder.size() == 2 && folder[1] == ':'))
            CreateDirectoryA(folder.c_str(), nullptr);
        if (separator == std::string::npos)
            break;
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

std::string ExecutableFolder()
{
    char file[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, file, sizeof file);
    // A path that does not fit is cut and reported with the full buffer size, so that length
    // counts as a failure too.
    if (length == 0 || length >= sizeof file)
        return ".";
    std::string path(file, length);
    return path.substr(0, path.find_last_of("\\/"));
}

CFileLock::CFileLock(const std::string& path, EMode mode)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Cannot open the lock file " + path + ".");
    OVERLAPPED whole = {};
    DWORD flags = mode == EMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is free. The range starts at
    // 0 and may reach past the end, so an empty file can be locked.
    if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        CloseHandle(file);
        throw std::runtime_error("Cannot lock " + path + ".");
    }
    // From here the descriptor owns the handle, and closing it closes both. Only when this fails
    // must the handle be closed directly.
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR);
    if (m_fd < 0) {
        CloseHandle(file);
        throw std::runtime_error("Cannot lock " + path + ".");
    }
}

CFileLock::~CFileLock()
{
    _close(m_fd); // gives up the lock
}

} // namespace QorZel
