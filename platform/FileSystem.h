#pragma once

#include <cstdio>
#include <optional>
#include <string>

// Folders, whole-file reads, file locks and the places of files, for the stand-in host.
namespace QorZel {

// Creates the folder and every missing one above it, each for the user alone; true when the
// folder exists afterwards.
bool CreateFolders(const std::string& path);

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The bytes of an open file from where it stands to its end; nothing when a read fails.
std::optional<std::string> ReadToEnd(std::FILE* file);

// The folder of the running program's file.
std::string ExecutableFolder();

// The file of the shared library stem (its name without prefix or suffix) in folder:
// libSTEM.so here, STEM.dll on Windows.
std::string SharedLibraryFile(const std::string& folder, const std::string& stem);

// The file of the program or shared library that holds the code at address.
std::string ModuleFileContaining(const void* address);

// The folder where this user's programs keep their data: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share; %LOCALAPPDATA% on Windows.
std::string UserDataFolder();

// A lock on a file, held until the object goes; the file is created for the user when missing.
// Shared locks exclude only an exclusive one. Throws std::runtime_error when the lock file cannot
// be opened.
class CFileLock
{
public:
    enum class EMode
    {
        Shared,
        Exclusive,
    };
    CFileLock(const std::string& path, EMode mode);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace QorZel
