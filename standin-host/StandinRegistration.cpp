/*
 * Keeps one registry entry for each class in kStandinClasses. Registering and removing walk that
 * list within one hive and throw at the first failure, so the classes handled before it stay
 * changed. Lookup checks both hives and stops at the first default value.
 */
#include "standin-host/StandinRegistration.h"

#include "platform/ComSupport.h"
#include "standin-host/StandinObjects.h"

#include <stdexcept>

namespace QorZel::Standin {
namespace {

std::string ClassKeyPath(const CLSID& clsid)
{
    return "SOFTWARE\\Classes\\CLSID\\" + FormatGuid(clsid);
}

} // namespace

void RegisterClasses(RegistryHive hive, const std::string& library)
{
    for (const CLSID* clsid : kStandinClasses) {
        std::string path = ClassKeyPath(*clsid) + "\\InprocServer32";
        auto key = RegistryKey::Hive(hive).CreateSubKey(path);
        if (!key || !key->SetValue("@", library))
            throw std::runtime_error("Cannot write the registration " + path + ".");
    }
}

void UnregisterClasses(RegistryHive hive)
{
    for (const CLSID* clsid : kStandinClasses) {
        std::string path = ClassKeyPath(*clsid);
        // The whole class key goes, not just the InprocServer32 key that registering fills.
        if (!RegistryKey::Hive(hive).DeleteSubKeyTree(path))
            throw std::runtime_error("Cannot remove the registration " + path + ".");
    }
}

std::string RegisteredServer(const CLSID& clsid)
{
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        auto key = RegistryKey::Hive(hive).OpenSubKey(ClassKeyPath(clsid) + "\\InprocServer32");
        if (!key)
            continue;
        // A key without a default value does not end the search: the machine's hive is still
        // asked.
        if (auto value = key->ReadValue("@"))
            return value->c_str();
    }
    return std::string();
}

} // namespace QorZel::Standin
