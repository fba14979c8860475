#pragma once

#include "platform/Registry.h"

#include <string>

namespace QorZel {

// The host's settings key, opened afresh by every operation: parent path, then key name.
class CSettingsKey
{
public:
    explicit CSettingsKey(RegistryHive root) : m_root(root) {}

    bool KeyExists() const;
    bool ValueExists(const std::string& name) const;
    // Throws std::runtime_error when the key or the value cannot be opened.
    std::string ReadString(const std::string& name) const;
    std::string ReadStringOr(const std::string& name, const std::string& fallback) const;

private:
    RegistryHive m_root;
    std::string m_parentPath = "SOFTWARE\\";
    std::string m_keyName = "Torvask\\Quarvel";
};

// The installation language name: the user's "Language" value when it exists, else the
// machine's "InstallLanguage"; empty when neither can be read.
std::string ReadLanguageSetting();

} // namespace QorZel
