// The stand-in host as an in-process server: what a client's COM runtime asks it for, and the
// registration that regsvr32 asks it to write ("regsvr32 quarvel-standin.dll" for every user,
// "regsvr32 /n /i:user quarvel-standin.dll" for this user alone, /u to take either back).
#include "platform/FileSystem.h"
#include "standin-host/StandinObjects.h"
#include "standin-host/StandinRegistration.h"

#include <exception>

namespace {

using QorZel::RegistryHive;

HRESULT Register(RegistryHive hive)
{
    std::string library = QorZel::ModuleFileContaining(reinterpret_cast<const void*>(&Register));
    if (library.empty())
        return SELFREG_E_CLASS;
    try {
        QorZel::Standin::RegisterClasses(hive, library);
    } catch (const std::exception&) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT Unregister(RegistryHive hive)
{
    try {
        QorZel::Standin::UnregisterClasses(hive);
    } catch (const std::exception&) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

// regsvr32's /i:user.
bool NamesThisUser(LPCOLESTR commandLine)
{
    const char* user = "user";
    for (; commandLine && *commandLine && *user; ++commandLine, ++user) {
        if (*commandLine != *user && *commandLine != *user - 'a' + 'A')
            return false;
    }
    return commandLine && !*commandLine && !*user;
}

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return QorZel::Standin::GetStandinClassObject(rclsid, riid, ppv);
}

STDAPI DllRegisterServer()
{
    return Register(RegistryHive::LocalMachine);
}

STDAPI DllUnregisterServer()
{
    return Unregister(RegistryHive::LocalMachine);
}

STDAPI DllInstall(BOOL bInstall, LPCOLESTR pszCmdLine)
{
    RegistryHive hive =
        NamesThisUser(pszCmdLine) ? RegistryHive::CurrentUser : RegistryHive::LocalMachine;
    return bInstall ? Register(hive) : Unregister(hive);
}
