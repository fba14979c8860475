#pragma once

#include <optional>
#include <string>
#include <string_view>

// The registry: on Windows the system's own; elsewhere a folder-backed stand-in for it, where a
// key is a folder, a value is a file whose bytes are the value's data and a key's default value is
// the file "@" (the name "@" means the default value on Windows too, as .reg files write it).
// HKEY_CURRENT_USER\SOFTWARE is $XDG_CONFIG_HOME (default $HOME/.config),
// HKEY_LOCAL_MACHINE\SOFTWARE is /etc. ZelCli only reads it; the stand-in host writes its class
// registrations.
namespace QorZel {

enum class RegistryHive
{
    CurrentUser,
    LocalMachine,
};

class RegistryKey
{
public:
    // The hive itself; only its "SOFTWARE" key has a folder behind it.
    static RegistryKey Hive(RegistryHive hive);

    // Opens a key below this one; path components are separated by backslashes. Fails when a
    // component is missing or its folder cannot be read.
    std::optional<RegistryKey> OpenSubKey(std::string_view path) const;

    // True when the value exists (in a folder: a regular file, not a link); reads nothing.
    bool HasValue(std::string_view name) const;

    // The value's bytes, or nothing when it cannot be read.
    std::optional<std::string> ReadValue(std::string_view name) const;

    // Opens a key below this one, creating every missing key on the way.
    std::optional<RegistryKey> CreateSubKey(std::string_view path) const;

    // Stores a value's bytes through a safe replace; false when they could not be stored.
    bool SetValue(std::string_view name, std::string_view data) const;

    // Deletes a key below this one with its subkeys and values; true when it is gone.
    bool DeleteSubKeyTree(std::string_view path) const;

private:
    // The folder of a key below this one; nothing for a path outside SOFTWARE. With
    // mustBeReadable, every folder on the way must exist and be readable.
    std::optional<std::string> SubKeyFolder(std::string_view path, bool mustBeReadable) const;

    RegistryKey(RegistryHive hive, std::string folder) : m_hive(hive), m_folder(std::move(folder))
    {
    }

    RegistryHive m_hive;
    std::string m_folder; // empty for the hive itself
};

// The folders behind the two SOFTWARE keys where the registry is made of folders (not on Windows).
// Empty fields take the defaults; tests point them at folders of their own.
struct SRegistryRoots
{
    std::string currentUserSoftware;
    std::string localMachineSoftware;
};
void SetRegistryRoots(const SRegistryRoots& roots);
SRegistryRoots GetRegistryRoots();

} // namespace QorZel
