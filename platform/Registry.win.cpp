#include "platform/Registry.h"

#include <windows.h>

// The real registry. A key object holds its path only: every operation opens the key afresh and
// closes it before returning, so no handle outlives a call.
namespace QorZel {
namespace {

HKEY HiveHandle(RegistryHive hive)
{
    return hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// "@" names a key's default value, as .reg files write it; the API names it by the empty text.
std::string ValueName(std::string_view name)
{
    return name == "@" ? std::string() : std::string(name);
}

// The path of a key below folder; empty components (a trailing backslash) name no key of their
// own.
std::string SubKeyPath(const std::string& folder, std::string_view path)
{
    std::string full = folder;
    size_t position = 0;
    while (position < path.size()) {
        size_t end = path.find('\\', position);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > position) {
            if (!full.empty())
                full += '\\';
            full.append(path.substr(position, end - position));
        }
        position = end + 1;
    }
    return full;
}

// Closes the key it was given when it goes.
class OpenKey
{
public:
    OpenKey(RegistryHive hive, const std::string& path, REGSAM access)
    {
        if (RegOpenKeyExA(HiveHandle(hive), path.c_str(), 0, access, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~OpenKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    explicit operator bool() const { return m_key != nullptr; }
    HKEY Handle() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

RegistryKey RegistryKey::Hive(RegistryHive hive)
{
    return RegistryKey(hive, std::string());
}

std::optional<RegistryKey> RegistryKey::OpenSubKey(std::string_view path) const
{
    std::string full = SubKeyPath(m_folder, path);
    if (!OpenKey(m_hive, full, KEY_READ))
        return std::nullopt;
    return RegistryKey(m_hive, full);
}

bool RegistryKey::HasValue(std::string_view name) const
{
    OpenKey key(m_hive, m_folder, KEY_QUERY_VALUE);
    return key && RegQueryValueExA(key.Handle(), ValueName(name).c_str(), nullptr, nullptr, nullptr,
                                   nullptr) == ERROR_SUCCESS;
}

std::optional<std::string> RegistryKey::ReadValue(std::string_view name) const
{
    OpenKey key(m_hive, m_folder, KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    std::string valueName = ValueName(name);
    DWORD size = 0;
    if (RegQueryValueExA(key.Handle(), valueName.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::string data(size, '\0');
    if (RegQueryValueExA(key.Handle(), valueName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return data;
}

std::optional<RegistryKey> RegistryKey::CreateSubKey(std::string_view path) const
{
    std::string full = SubKeyPath(m_folder, path);
    HKEY key;
    if (full.empty() || RegCreateKeyExA(HiveHandle(m_hive), full.c_str(), 0, nullptr, 0,
                                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    RegCloseKey(key);
    return RegistryKey(m_hive, full);
}

// Values are stored as text; the registry writes each value whole.
bool RegistryKey::SetValue(std::string_view name, std::string_view data) const
{
    OpenKey key(m_hive, m_folder, KEY_SET_VALUE);
    std::string text(data);
    return key && !m_folder.empty() &&
           RegSetValueExA(key.Handle(), ValueName(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteSubKeyTree(std::string_view path) const
{
    std::string full = SubKeyPath(m_folder, path);
    if (full == m_folder)
        return false;
    LSTATUS deleted = RegDeleteTreeA(HiveHandle(m_hive), full.c_str());
    if (deleted == ERROR_SUCCESS)
        deleted = RegDeleteKeyA(HiveHandle(m_hive), full.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

} // namespace QorZel
