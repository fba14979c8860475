/*
 * Opens, reads, copies and locks files through Win32 handles, and finds folders and modules.
 * OpenNotFollowing opens an entry and sorts out what it is; OwnFile::Open then hands the handle to
 * a C runtime descriptor, which owns it from there on, and ReadAll and CopyTo borrow it back.
 * LetOthersReplace closes the descriptor but leaves path and identity, so Path and SameAs still
 * answer afterwards, while ReadAll and CopyTo have to run before it. CFileLock keeps its locked
 * handle in a descriptor in the same way.
 */
#include "platform/FileSystem.h"

#include <windows.h>

#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <utility>

namespace QorZel {
namespace {

// A null module stands for the program itself. A length that fills the buffer means the name was
// cut, and a cut name is given up as empty.
std::string ModuleFile(HMODULE module)
{
    char file[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, file, sizeof file);
    if (length == 0 || length >= sizeof file)
        return std::string();
    return std::string(file, length);
}

} // namespace

// What CreateDirectoryA returns is not looked at, since it also fails for folders that exist; the
// attributes of the whole path decide at the end. "C:\a\b" skips "C:", then tries "C:\a" and
// "C:\a\b".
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

bool IsFolderItself(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Links to folders and junctions are reparse points that carry the folder attribute too, so
    // both bits are needed to tell them apart.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

// Opens the entry itself, a reparse point too, and tells what it is. Sharing for reading only,
// the name can be neither renamed nor removed nor written while the file is open.
HANDLE OpenNotFollowing(const std::string& path, DWORD access, DWORD creation, EOwnFile& result)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened at all, and would come out
    // as Failed instead of NotRegular.
    HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, creation,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        result = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EOwnFile::Missing
                                                                                : EOwnFile::Failed;
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info;
    result = EOwnFile::Opened;
    if (!GetFileInformationByHandle(file, &info))
        result = EOwnFile::Failed;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        result = EOwnFile::Link;
    else if (GetFileType(file) != FILE_TYPE_DISK ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        result = EOwnFile::NotRegular;
    // The caller gets an open handle only together with Opened; in the other cases there is
    // nothing for it to close.
    if (result == EOwnFile::Opened)
        return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

uint64_t Combined(DWORD high, DWORD low)
{
    // Widened before the shift, which would otherwise exceed 32 bits: high 1 and low 5 give
    // 4294967301.
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool ReadAt(HANDLE file, char* buffer, DWORD size, uint64_t offset, DWORD& got)
{
    // With an OVERLAPPED the read starts at the given offset, wherever the file pointer stands:
    // offset 0x100000005 becomes Offset 5 and OffsetHigh 1.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    got = 0;
    // Reading at the end of the file this way fails with ERROR_HANDLE_EOF, which counts as success
    // with got at 0.
    return ReadFile(file, buffer, size, &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
}

} // namespace

OwnFile::~OwnFile()
{
    if (m_fd >= 0)
        _close(m_fd);
}

EOwnFile OwnFile::Open(const std::string& path, uint64_t limit)
{
    EOwnFile result;
    HANDLE file = OpenNotFollowing(path, GENERIC_READ, OPEN_EXISTING, result);
    if (file == INVALID_HANDLE_VALUE)
        return result;
    BY_HANDLE_FILE_INFORMATION info;
    GetFileInformationByHandle(file, &info);
    SIdentity identity = {
        info.dwVolumeSerialNumber, Combined(info.nFileIndexHigh, info.nFileIndexLow),
        Combined(info.nFileSizeHigh, info.nFileSizeLow),
        Combined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
    if (identity.size > limit) {
        CloseHandle(file);
        return EOwnFile::TooLarge;
    }
    // On success _close closes the handle as well, so CloseHandle must not be called on it any
    // more; on failure the handle is still ours.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return EOwnFile::Failed;
    }
    // The file held before is closed only once the new one has passed every check.
    if (m_fd >= 0)
        _close(m_fd);
    m_fd = fd;
    m_path = path;
    m_identity = identity;
    return EOwnFile::Opened;
}

std::optional<std::string> OwnFile::ReadAll() const
{
    // Borrowed from the descriptor: it must not be closed here.
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(m_fd));
    std::string bytes(m_identity.size, '\0');
    uint64_t done = 0;
    while (done < bytes.size()) {
        uint64_t left = bytes.size() - done;
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so one call asks for 1 GiB at most: a file of 2.5 GiB
        // needs at least three.
        if (!ReadAt(file, bytes.data() + done, left > 0x40000000u ? 0x40000000u : DWORD(left), done,
                    got) ||
            got == 0)
            return std::nullopt;
        done += got;
    }
    char more;
    DWORD got = 0;
    // A byte past the recorded size means the file has grown, and the result is dropped.
    if (!ReadAt(file, &more, 1, done, got) || got != 0)
        return std::nullopt;
    return bytes;
}

std::string OwnFile::Path() const
{
    // The open handle keeps the name from being renamed or removed meanwhile.
    return m_path;
}

bool OwnFile::SameAs(const OwnFile& other) const
{
    // Looks at the path, not the descriptor, since the identity has to count after
    // LetOthersReplace too.
    return !m_path.empty() && !other.m_path.empty() && m_identity == other.m_identity;
}

// A file open for reading only cannot be replaced here: the identity, with its size and the
// time it was written to a tenth of a microsecond, stands for it.
void OwnFile::LetOthersReplace()
{
    // The -1 keeps the destructor, or a second call, from closing the descriptor again.
    if (m_fd >= 0)
        _close(std::exchange(m_fd, -1));
}

EOwnFile OwnFile::CopyTo(const std::string& path) const
{
    EOwnFile result;
    HANDLE to = OpenNotFollowing(path, GENERIC_WRITE, OPEN_ALWAYS, result);
    if (to == INVALID_HANDLE_VALUE)
        return result;
    HANDLE from = reinterpret_cast<HANDLE>(_get_osfhandle(m_fd));
    // The new handle stands at position 0, so this empties the file, and only after it proved to
    // be a regular one.
    bool copied = SetEndOfFile(to) != 0;
    char buffer[65536];
    for (uint64_t offset = 0; copied;) {
        DWORD got = 0;
        copied = ReadAt(from, buffer, sizeof buffer, offset, got);
        // got is 0 at the end and after a failed read alike; copied tells the two apart.
        if (got == 0)
            break;
        DWORD written = 0;
        copied = copied && WriteFile(to, buffer, got, &written, nullptr) && written == got;
        offset += got;
    }
    copied = copied && FlushFileBuffers(to);
    CloseHandle(to);
    return copied ? EOwnFile::Opened : EOwnFile::Failed;
}

std::string ExecutableFolder()
{
    std::string program = ModuleFile(nullptr);
    size_t separator = program.find_last_of("\\/");
    // "C:\app\tool.exe" gives "C:\app"; an unknown program name has no separator and gives the
    // current folder.
    return separator == std::string::npos ? "." : program.substr(0, separator);
}

std::string SharedLibraryFile(const std::string& folder, const std::string& stem)
{
    return folder + "\\" + stem + ".dll";
}

std::string ModuleFileContaining(const void* address)
{
    HMODULE module = nullptr;
    // The first flag makes the second argument an address inside the module instead of a name,
    // hence the cast; the other one takes no reference, so none has to be released.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return std::string();
    return ModuleFile(module);
}

std::string UserDataFolder()
{
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", folder, sizeof folder);
    // For a value that does not fit, the call returns the size it needs, so such a length goes on
    // to the shell's folder.
    if (length > 0 && length < sizeof folder)
        return std::string(folder, length);
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder)))
        return folder;
    return ".";
}

CFileLock::CFileLock(const std::string& path, EMode mode)
{
    // Shared for reading and writing so that others can open the file too and wait at the lock,
    // instead of failing here.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Cannot open the lock file " + path + ".");
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(file);
        throw std::runtime_error("The lock file " + path + " is not a regular file.");
    }
    OVERLAPPED whole = {};
    DWORD flags = mode == EMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    // Waits until the lock is granted, as no flag asks to fail at once. The range starts at 0 and
    // has the greatest length, so it covers an empty file too.
    if (!LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        CloseHandle(file);
        throw std::runtime_error("Cannot lock " + path + ".");
    }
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
