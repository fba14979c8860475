#include "platform/FileOutput.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel {
namespace {

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows symbolic links to the file they finally name, even when that file does not exist.
std::string ResolveLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (length < 0)
            return path;
        std::string link(buffer, static_cast<size_t>(length));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    throw FileWriteError{};
}

mode_t CurrentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

FileOutput::FileOutput(const std::string& path)
{
    if (path.empty())
        throw FileWriteError{};
    m_target = ResolveLinks(path);
    struct stat info;
    if (stat(m_target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return; // written in place on Commit
        // A file the user may not write stays as it is, though its folder would allow a rename.
        if (access(m_target.c_str(), W_OK) != 0)
            throw FileWriteError{};
        m_mode = info.st_mode & 07777;
        m_keepOwner = true;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    } else {
        m_mode = 0666 & ~CurrentUmask();
    }
    std::string pattern = FolderOf(m_target) + "/.zelcli-save-XXXXXX";
    m_fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw FileWriteError{};
    m_temporary = pattern;
}

FileOutput::~FileOutput()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_committed && !m_temporary.empty())
        unlink(m_temporary.c_str());
}

void FileOutput::WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw FileWriteError{};
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void FileOutput::Write(std::string_view bytes)
{
    if (m_temporary.empty()) {
        m_inPlaceBytes.append(bytes);
        return;
    }
    WriteAll(m_fd, bytes);
}

void FileOutput::Commit()
{
    if (m_temporary.empty()) {
        int fd = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            throw FileWriteError{};
        try {
            WriteAll(fd, m_inPlaceBytes);
        } catch (const FileWriteError&) {
            close(fd);
            throw;
        }
        if (close(fd) != 0)
            throw FileWriteError{};
        m_committed = true;
        return;
    }
    if (m_keepOwner && fchown(m_fd, m_owner, m_group) != 0) {
        // Only the owner's own files keep their owner; the content matters more.
    }
    if (fchmod(m_fd, m_mode) != 0 || fsync(m_fd) != 0)
        throw FileWriteError{};
    int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        throw FileWriteError{};
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw FileWriteError{};
    m_committed = true;
    // The new name reaches the disk with its folder; the content is already there.
    int folder = open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

} // namespace QorZel
