/*
 * Reads the host's settings from the registry and chooses the installation language name from
 * them. ReadLanguageSetting asks the current user's key first and the local machine's key second,
 * through the query and read methods of CSettingsKey.
 */
#include "messages/SettingsKey.h"

#include <cstring>
#include <stdexcept>

namespace QorZel {

bool CSettingsKey::KeyExists() const
{
    auto parent = RegistryKey::Hive(m_root).OpenSubKey(m_parentPath);
    return parent && parent->OpenSubKey(m_keyName);
}

bool CSettingsKey::ValueExists(const std::string& name) const
{
    auto parent = RegistryKey::Hive(m_root).OpenSubKey(m_parentPath);
    if (!parent)
        return false;
    auto key = parent->OpenSubKey(m_keyName);
    return key && key->HasValue(name);
}

std::string CSettingsKey::ReadString(const std::string& name) const
{
    // The parent path ends in a backslash, so joining the two gives a full path.
    auto key = RegistryKey::Hive(m_root).OpenSubKey(m_parentPath + m_keyName);
    if (!key)
        throw std::runtime_error("The settings key cannot be opened.");
    if (!key->HasValue(name))
        throw std::runtime_error("The settings value cannot be queried.");
    // A value of any type counts up to its first zero byte; an unreadable one is empty.
    auto data = key->ReadValue(name);
    if (!data)
        return std::string();
    // The size bounds the search, so data without a zero byte is taken whole.
    return std::string(data->c_str(), strnlen(data->c_str(), data->size()));
}

std::string CSettingsKey::ReadStringOr(const std::string& name, const std::string& fallback) const
{
    try {
        return ReadString(name);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string ReadLanguageSetting()
{
    CSettingsKey user(RegistryHive::CurrentUser);
    // Existence decides, not readability: a user value that exists but fails to read does not lead
    // on to the machine's value.
    if (user.KeyExists() && user.ValueExists("Language"))
        return user.ReadStringOr("Language", "");
    return CSettingsKey(RegistryHive::LocalMachine).ReadStringOr("InstallLanguage", "");
}

} // namespace QorZel
