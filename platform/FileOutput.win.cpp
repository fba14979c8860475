#include "platform/FileOutput.h"
#include "platform/WideText.win.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <string>
#include <utility>

// Paths are narrow text in the ANSI code page, as a Windows program receives them; they reach
// the file system through the wide API exactly as the ANSI functions would pass them on.
namespace QorZel {
namespace {

std::wstring WidePath(const std::string& path)
{
    return WideFromNarrow(path);
}

constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The folder part of a path with its separator ("" for a bare name, "C:" for "C:name").
std::wstring FolderPrefix(const std::wstring& path)
{
    size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos)
        return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == L':')
        return path.substr(0, 2);
    return std::wstring();
}

// Disk files are replaced; devices (NUL, CON) and pipes are written in place, as is whatever
// cannot be opened to look at (the write then tells).
bool IsDiskFile(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    return disk;
}

// A new, empty file beside the target that nobody else can have opened or named.
HANDLE CreateTemporaryBeside(const std::wstring& target, std::wstring& name)
{
    std::wstring prefix = FolderPrefix(target) + L".zelcli-save-";
    unsigned seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        name = prefix + std::to_wstring(seed + attempt);
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    name.clear();
    return INVALID_HANDLE_VALUE;
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        unsigned chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(bytes.size());
        int written = _write(fd, bytes.data(), chunk);
        if (written <= 0)
            throw FileWriteError{};
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace

FileWriteError::FileWriteError() : systemError(static_cast<int>(GetLastError())) {}

SFileCalls::SFileCalls()
    : flushFileBuffers([](void* file) { return static_cast<int>(FlushFileBuffers(file)); }),
      moveFileEx([](const wchar_t* from, const wchar_t* to, unsigned long flags) {
          return static_cast<int>(MoveFileExW(from, to, flags));
      })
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
        throw FileWriteError(ERROR_PATH_NOT_FOUND);
    m_target = path;
    std::wstring target = WidePath(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !options.ownFile && !IsDiskFile(target))
        return; // written in place
    // A read-only file stays as it is, though its folder would allow a replace.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw FileWriteError(ERROR_ACCESS_DENIED);
    std::wstring temporary;
    HANDLE file = CreateTemporaryBeside(target, temporary);
    if (file == INVALID_HANDLE_VALUE)
        throw FileWriteError{};
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
    if (m_fd < 0) {
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        throw FileWriteError{};
    }
    m_temporary = NarrowFromWide(temporary);
}

FileOutput::~FileOutput()
{
    m_flushAhead.Finish();
    if (m_fd >= 0)
        _close(m_fd);
    if (!m_committed && !m_temporary.empty())
        DeleteFileW(WidePath(m_temporary).c_str());
}

void FileOutput::OpenInPlace()
{
    m_fd = _wopen(WidePath(m_target).c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
    if (m_fd < 0)
        throw FileWriteError{};
}

void FileOutput::Write(std::string_view bytes)
{
    if (m_fd < 0)
        OpenInPlace();
    WriteAll(m_fd, bytes);
    if (!WritesInPlace())
        m_flushAhead.Written(bytes.size());
}

int FileOutput::FlushWritten()
{
    if (m_calls.flushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(m_fd))) != 0)
        return 0;
    // A failure stays one where the call left no reason.
    DWORD reason = GetLastError();
    return reason != 0 ? static_cast<int>(reason) : ERROR_WRITE_FAULT;
}

void FileOutput::Commit()
{
    int flushAheadFailure = m_flushAhead.Finish();
    if (WritesInPlace()) {
        if (m_fd < 0)
            OpenInPlace();
        if (_close(std::exchange(m_fd, -1)) != 0)
            throw FileWriteError{};
        m_committed = true;
        return;
    }
    std::wstring target = WidePath(m_target);
    // The flush ahead failed on its own thread, whose reason it kept.
    if (flushAheadFailure != 0)
        throw FileWriteError(flushAheadFailure);
    if (int failure = FlushWritten(); failure != 0)
        throw FileWriteError(failure);
    if (_close(std::exchange(m_fd, -1)) != 0)
        throw FileWriteError{};
    std::wstring temporary = WidePath(m_temporary);
    // An existing target's attributes (hidden, system, archive) stay with the name, as its
    // permission bits do elsewhere.
    DWORD old = GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(temporary.c_str(), old & kCarriedAttributes);
    // One rename that replaces the target and reaches the disk before it returns.
    if (!m_calls.moveFileEx(temporary.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileWriteError{};
    m_committed = true;
}

} // namespace QorZel
