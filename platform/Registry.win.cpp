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
    // Empty components (a trailing backslash) name no key of their own.
    std::string full = m_folder;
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
    if (!OpenKey(m_hive, full, KEY_READ))
        return std::nullopt;
    return RegistryKey(m_hive, full);
}

bool RegistryKey::HasValue(std::string_view name) const
{
    OpenKey key(m_hive, m_folder, KEY_QUERY_VALUE);
    return key && RegQueryValueExA(key.Handle(), std::string(name).c_str(), nullptr, nullptr,
                                   nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::string> RegistryKey::ReadValue(std::string_view name) const
{
    OpenKey key(m_hive, m_folder, KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    std::string valueName(name);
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

} // namespace QorZel
