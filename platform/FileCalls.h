#pragma once

#include <functional>

namespace QorZel {

// The system calls by which a finished temporary file replaces its target, one entry each and
// each the system's own unless a test puts another in its place: to see what the system was
// asked, in which order, or to make one call fail. Each file output holds a table of its own.
#ifdef _WIN32
struct SFileCalls
{
    SFileCalls(); // the system's calls

    // FlushFileBuffers: the file's bytes reach the disk.
    std::function<int(void* file)> flushFileBuffers;
    // MoveFileExW: the file takes the target's name.
    std::function<int(const wchar_t* from, const wchar_t* to, unsigned long flags)> moveFileEx;
};
#else
struct SFileCalls
{
    SFileCalls(); // the system's calls

    // The target's folder, opened once: every name below is taken relative to it.
    std::function<int(const char* path, int flags)> open;
    // The temporary file, made new in the folder.
    std::function<int(int folder, const char* name, int flags, unsigned mode)> openat;
    std::function<int(int fd, unsigned owner, unsigned group)> fchown;
    std::function<int(int fd, unsigned mode)> fchmod;
    // The flushes made while the file is written.
    std::function<int(int fd)> fdatasync;
    // The flush of the whole file before it is renamed, and of the folder after.
    std::function<int(int fd)> fsync;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to)> renameat;
    std::function<int(int folder, const char* name, int flags)> unlinkat;
};
#endif

} // namespace QorZel
