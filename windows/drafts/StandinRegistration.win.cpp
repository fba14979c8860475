// Registration of the stand-in host as a Windows in-process server, as regsvr32 asks for it:
// "regsvr32 quarvel-standin.dll" for every user (below HKEY_CLASSES_ROOT), "regsvr32 /n
// /i:user quarvel-standin.dll" for this user only, /u to take either back.
#include "platform/ComSupport.h"
#include "standin-host/StandinObjects.h"

#include <windows.h>

#include <string>

namespace {

// The file of this library, wherever it was loaded from.
std::wstring LibraryPath()
{
    // Looks the module up by an address inside it, since a null module would name the program that
    // loaded the library, such as regsvr32. The reference count is left alone, so nothing has to
    // be released.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LibraryPath), &self);
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    // A path that was cut comes back with length MAX_PATH and becomes an empty string, which
    // RegisterBelow turns into a failure instead of registering half a path.
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring ClassKey(const CLSID& clsid)
{
    // Widening character by character is right only for ASCII, which the text of a GUID is.
    std::string text = QorZel::FormatGuid(clsid);
    return L"CLSID\\" + std::wstring(text.begin(), text.end());
}

bool SetText(HKEY key, const wchar_t* name, const std::wstring& text)
{
    // The size is in bytes and includes the closing null: "Apartment" takes (9 + 1) * 2 = 20. A
    // null name sets the key's default value.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// classes: HKEY_CLASSES_ROOT, or this user's Software\Classes.
HRESULT RegisterBelow(HKEY classes)
{
    std::wstring library = LibraryPath();
    if (library.empty())
        return SELFREG_E_CLASS;
    for (const CLSID* clsid : QorZel::Standin::kStandinClasses) {
        HKEY server;
        std::wstring path = ClassKey(*clsid) + L"\\InprocServer32";
        // Creates the missing keys on the way or opens those already there, so registering again
        // just overwrites the values.
        if (RegCreateKeyExW(classes, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &server,
                            nullptr) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        bool written = SetText(server, nullptr, library) &&
                       SetText(server, L"ThreadingModel", L"Apartment");
        // Closed before the result is looked at, so that a failed write does not leave the key
        // open.
        RegCloseKey(server);
        if (!written)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT UnregisterBelow(HKEY classes)
{
    for (const CLSID* clsid : QorZel::Standin::kStandinClasses) {
        std::wstring path = ClassKey(*clsid);
        LSTATUS deleted = RegDeleteTreeW(classes, path.c_str());
        if (deleted == ERROR_SUCCESS)
            deleted = RegDeleteKeyW(classes, path.c_str());
        // A class that is not there counts as removed, so unregistering twice still succeeds.
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

// This user's classes, below HKEY_CURRENT_USER\Software\Classes.
template <class Work> HRESULT WithUserClasses(Work work)
{
    HKEY classes;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &classes, nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    HRESULT result = work(classes);
    RegCloseKey(classes);
    return result;
}

} // namespace

STDAPI DllRegisterServer()
{
    return RegisterBelow(HKEY_CLASSES_ROOT);
}

STDAPI DllUnregisterServer()
{
    return UnregisterBelow(HKEY_CLASSES_ROOT);
}

STDAPI DllInstall(BOOL install, PCWSTR commandLine)
{
    // Anything but "user", in whatever case, acts like plain registration for every user.
    if (!commandLine || _wcsicmp(commandLine, L"user") != 0)
        return install ? DllRegisterServer() : DllUnregisterServer();
    return WithUserClasses(install ? RegisterBelow : UnregisterBelow);
}
