#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Folders, whole-file reads, file locks and the places of files, for the stand-in host.
namespace QorZel {

// Creates the folder and every missing one above it, each for the user alone; true when the
// folder exists afterwards.
bool CreateFolders(const std::string& path);

// True when path names a folder itself, not a link to one.
bool IsFolderItself(const std::string& path);

// How a file was opened without following a link at its name.
enum class EOwnFile
{
    Opened,
    Missing,
    Link,       // a symbolic link (on Windows, any reparse point)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,
    Failed,
};

// A regular file opened for reading without following a link at its name, so that nothing put in
// its place (a link, a FIFO, a device that never ends) is read, and held open while the object
// lives: the program's own files, which no user names.
class OwnFile
{
public:
    OwnFile() = default;
    ~OwnFile();
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // Opens path; a file of more than limit bytes is refused.
    EOwnFile Open(const std::string& path, uint64_t limit);

    // The whole file; nothing when a read fails or the file is no longer the size it had.
    std::optional<std::string> ReadAll() const;

    // A path that reaches this very file, whatever became of its name since it was opened.
    std::string Path() const;

    // True when other was opened on this same file, unchanged in between.
    bool SameAs(const OwnFile& other) const;

    // For a file kept only to be compared with SameAs: closed where an open file keeps others
    // from replacing it (Windows), its identity kept; elsewhere it stays open, so that no other
    // file can take its identity meanwhile. ReadAll, Path and CopyTo are no longer for it.
    void LetOthersReplace();

    // Puts the file's bytes into the file at path in place of what it held: a link at that name
    // is not followed, and only a regular file is written (a new one is made where none is).
    EOwnFile CopyTo(const std::string& path) const;

private:
    struct SIdentity
    {
        uint64_t device = 0;
        uint64_t file = 0;
        uint64_t size = 0;
        uint64_t modified = 0;
        bool operator==(const SIdentity&) const = default;
    };

    int m_fd = -1;
    std::string m_path;
    SIdentity m_identity;
};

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
// be opened, or is a link or anything but a regular file.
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
