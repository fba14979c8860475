#include "platform/Registry.h"

#include "platform/FileOutput.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorZel {
namespace {

std::mutex g_rootsMutex;
SRegistryRoots g_roots;

// Far beyond any value this program reads or writes (a library's path, a language's name), and
// as much as the Windows registry advises for one value.
constexpr uint64_t kValueLimit = 1 << 20;

std::string DefaultCurrentUserSoftware()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

std::string SoftwareFolder(RegistryHive hive)
{
    std::lock_guard lock(g_rootsMutex);
    if (hive == RegistryHive::CurrentUser)
        return g_roots.currentUserSoftware.empty() ? DefaultCurrentUserSoftware()
                                                   : g_roots.currentUserSoftware;
    return g_roots.localMachineSoftware.empty() ? std::string("/etc")
                                                : g_roots.localMachineSoftware;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

bool IsReadableFolder(const std::string& folder)
{
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(folder.c_str(), R_OK | X_OK) == 0;
}

} // namespace

RegistryKey RegistryKey::Hive(RegistryHive hive)
{
    return RegistryKey(hive, std::string());
}

std::optional<std::string> RegistryKey::SubKeyFolder(std::string_view path,
                                                     bool mustBeReadable) const
{
    std::string folder = m_folder;
    size_t position = 0;
    while (position < path.size()) {
        size_t end = path.find('\\', position);
        if (end == std::string_view::npos)
            end = path.size();
        std::string component(path.substr(position, end - position));
        position = end + 1;
        if (component.empty())
            continue;
        if (folder.empty()) {
            // Registry key names ignore case; only SOFTWARE exists below a hive here.
            if (strcasecmp(component.c_str(), "SOFTWARE") != 0)
                return std::nullopt;
            folder = SoftwareFolder(m_hive);
        } else {
            folder += '/' + component;
        }
        if (mustBeReadable && !IsReadableFolder(folder))
            return std::nullopt;
    }
    return folder;
}

std::optional<RegistryKey> RegistryKey::OpenSubKey(std::string_view path) const
{
    std::optional<std::string> folder = SubKeyFolder(path, true);
    if (!folder)
        return std::nullopt;
    return RegistryKey(m_hive, *folder);
}

std::optional<RegistryKey> RegistryKey::CreateSubKey(std::string_view path) const
{
    std::optional<std::string> folder = SubKeyFolder(path, false);
    if (!folder || folder->empty() || !CreateFolders(*folder))
        return std::nullopt;
    return RegistryKey(m_hive, *folder);
}

bool RegistryKey::SetValue(std::string_view name, std::string_view data) const
{
    if (m_folder.empty())
        return false;
    try {
        FileOutput file(m_folder + '/' + std::string(name), {.ownFile = true, .calls = {}});
        file.Write(data);
        file.Commit();
    } catch (const FileWriteError&) {
        return false;
    }
    return true;
}

bool RegistryKey::DeleteSubKeyTree(std::string_view path) const
{
    std::optional<std::string> folder = SubKeyFolder(path, false);
    if (!folder || *folder == m_folder)
        return false;
    nftw(folder->c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    struct stat info;
    return lstat(folder->c_str(), &info) != 0 && errno == ENOENT;
}

// Only a regular file at the name is a value, as only one is ever read: a link, a FIFO or a
// device there is no value at all, rather than one that reads as empty.
bool RegistryKey::HasValue(std::string_view name) const
{
    if (m_folder.empty())
        return false;
    struct stat info;
    return lstat((m_folder + '/' + std::string(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A value file is read without following a link, and only when it is a regular file within the
// limit: nothing in its place can make a read wait or fill the memory.
std::optional<std::string> RegistryKey::ReadValue(std::string_view name) const
{
    if (m_folder.empty())
        return std::nullopt;
    OwnFile file;
    if (file.Open(m_folder + '/' + std::string(name), kValueLimit) != EOwnFile::Opened)
        return std::nullopt;
    return file.ReadAll();
}

void SetRegistryRoots(const SRegistryRoots& roots)
{
    std::lock_guard lock(g_rootsMutex);
    g_roots = roots;
}

SRegistryRoots GetRegistryRoots()
{
    std::lock_guard lock(g_rootsMutex);
    return g_roots;
}

} // namespace QorZel
