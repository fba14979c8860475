#pragma once

#include <optional>
#include <string>
#include <string_view>

// A read-only, folder-backed stand-in for the Windows registry: a key is a folder, a value is a
// file whose bytes are the value's data. HKEY_CURRENT_USER\SOFTWARE is $XDG_CONFIG_HOME
// (default $HOME/.config), HKEY_LOCAL_MACHINE\SOFTWARE is /etc.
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

    // True when the value exists; reads nothing.
    bool HasValue(std::string_view name) const;

    // The value's bytes, or nothing when it cannot be read.
    std::optional<std::string> ReadValue(std::string_view name) const;

private:
    RegistryKey(RegistryHive hive, std::string folder) : m_hive(hive), m_folder(std::move(folder))
    {
    }

    RegistryHive m_hive;
    std::string m_folder; // empty for the hive itself
};

// The folders behind the two SOFTWARE keys. Empty fields take the defaults; tests point them at
// folders of their own.
struct SRegistryRoots
{
    std::string currentUserSoftware;
    std::string localMachineSoftware;
};
void SetRegistryRoots(const SRegistryRoots& roots);
SRegistryRoots GetRegistryRoots();

} // namespace QorZel
