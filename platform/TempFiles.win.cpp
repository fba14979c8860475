#include "platform/TempFiles.h"

#include <windows.h>

namespace QorZel {

std::optional<std::string> GetTempFolder()
{
    char folder[261] = {};
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return std::nullopt;
    return std::string(folder, length);
}

void SetTempFolderFallback(const std::string&)
{
    // The system's own rules (TMP, TEMP, the user's profile, the Windows folder) always give one.
}

ENewFile CreateNewPrivateFile(const std::string& path, RemovedOnEndingSignal*)
{
    // The user's temporary folder already lets no one else in; the new file inherits that.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return ENewFile::Created;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
        GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return ENewFile::Taken;
    return ENewFile::Failed;
}

void RemoveFile(const std::string& path)
{
    DeleteFileA(path.c_str());
}

void RemoveFileIfEmpty(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        info.nFileSizeHigh == 0 && info.nFileSizeLow == 0)
        DeleteFileA(path.c_str());
}

} // namespace QorZel
