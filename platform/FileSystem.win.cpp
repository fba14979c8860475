#include "platform/FileSystem.h"

#include <windows.h>

#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <stdexcept>

namespace QorZel {
namespace {

std::string ModuleFile(HMODULE module)
{
    char file[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, file, sizeof file);
    if (length == 0 || length >= sizeof file)
        return std::string();
    return std::string(file, length);
}

} // namespace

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

std::string ExecutableFolder()
{
    std::string program = ModuleFile(nullptr);
    size_t separator = program.find_last_of("\\/");
    return separator == std::string::npos ? "." : program.substr(0, separator);
}

std::string SharedLibraryFile(const std::string& folder, const std::string& stem)
{
    return folder + "\\" + stem + ".dll";
}

std::string ModuleFileContaining(const void* address)
{
    HMODULE module = nullptr;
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
    if (length > 0 && length < sizeof folder)
        return std::string(folder, length);
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder)))
        return folder;
    return ".";
}

CFileLock::CFileLock(const std::string& path, EMode mode)
{
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("Cannot open the lock file " + path + ".");
    OVERLAPPED whole = {};
    DWORD flags = mode == EMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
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
