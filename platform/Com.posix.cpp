// The COM runtime and OLE automation functions that Windows provides, for this platform: one copy
// per process, which every executable exports so that a loaded in-process server shares it.
#include "platform/ComObject.h"
#include "platform/ComSupport.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QorZel {
namespace {

// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), what Windows returns for a server file it cannot load.
constexpr HRESULT kModuleNotFound = static_cast<HRESULT>(0x8007007E);

typedef HRESULT (*DllGetClassObjectFunction)(REFCLSID, REFIID, LPVOID*);

// Counted per thread: CoInitialize on one thread does not let another register classes or create
// objects.
thread_local unsigned long t_initializeCount = 0;
// Holds one reference, which GetErrorInfo passes on to its caller.
thread_local IErrorInfo* t_errorInfo = nullptr;

// One successful CoRegisterClassObject call. A class may be registered more than once; lookups
// take the earliest entry whose context fits.
struct SClassRegistration
{
    DWORD cookie;
    CLSID clsid;
    DWORD context;
    ComPtr<IUnknown> classObject;
};

// The mutex guards all the other members, and is not recursive: code that runs while it is held
// must not call a function that takes it.
struct SClassTable
{
    std::mutex mutex;
    std::vector<SClassRegistration> registrations;
    // Starts at 1, so that the first cookie differs from the 0 that a failed registration leaves
    // with its caller.
    DWORD nextCookie = 1;
    // Loaded servers stay loaded until the process ends.
    std::map<std::string, DllGetClassObjectFunction> servers;
};

SClassTable& Classes()
{
    static SClassTable* table = new SClassTable; // never destroyed: servers may outlive main
    return *table;
}

// The contexts are bit masks, and one shared bit is enough. The returned pointer is copied while
// the lock is held, so a revocation on another thread cannot take the object away from the caller.
ComPtr<IUnknown> FindRegisteredClass(REFCLSID clsid, DWORD context)
{
    SClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const SClassRegistration& registration : table.registrations) {
        if (registration.clsid == clsid && (registration.context & context) != 0)
            return registration.classObject;
    }
    return nullptr;
}

// The server file named by the class's InprocServer32 key, this user's before the machine's.
std::optional<std::string> FindServerFile(REFCLSID clsid)
{
    std::string path = "SOFTWARE\\Classes\\CLSID\\" + FormatGuid(clsid) + "\\InprocServer32";
    for (RegistryHive hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
        std::optional<RegistryKey> key = RegistryKey::Hive(hive).OpenSubKey(path);
        if (!key)
            continue;
        std::optional<std::string> value = key->ReadValue("@");
        // A key without the value does not end the search; the next hive is still tried.
        if (value)
            return std::string(value->c_str()); // a string value ends at its first zero byte
    }
    return std::nullopt;
}

// The lock is held across dlopen, so two threads asking for one file load it once. The static
// initialisers of a server run under that lock and therefore must not register, revoke or create
// classes. Only a successful load is recorded; a failed one is tried again at the next request.
HRESULT LoadServer(const std::string& file, DllGetClassObjectFunction& entry)
{
    SClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    auto known = table.servers.find(file);
    if (known != table.servers.end()) {
        entry = known->second;
        return S_OK;
    }
    // glibc takes an empty name as the main program, which would then be searched for the entry
    // point.
    if (file.empty())
        return kModuleNotFound;
    // RTLD_NOW makes a server with unresolved symbols fail here rather than in the middle of a
    // later call; RTLD_LOCAL keeps its symbols from being used to resolve those of libraries
    // loaded later.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return kModuleNotFound;
    entry = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    if (!entry)
        return CO_E_ERRORINDLL;
    table.servers.emplace(file, entry);
    return S_OK;
}

// Classes registered in this process come before server files, and once one is found its answer is
// final, even a failure. The registry is consulted only if the caller allows an in-process server.
// The entry point is called after LoadServer has let go of the lock, so a server may use the class
// functions from there.
HRESULT GetClassObject(REFCLSID clsid, DWORD context, ComPtr<IClassFactory>& factory)
{
    if (ComPtr<IUnknown> registered = FindRegisteredClass(clsid, context))
        return registered->QueryInterface(IID_IClassFactory, factory.ReceiveVoid());
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    std::optional<std::string> file = FindServerFile(clsid);
    if (!file)
        return REGDB_E_CLASSNOTREG;
    DllGetClassObjectFunction entry = nullptr;
    HRESULT loaded = LoadServer(*file, entry);
    if (FAILED(loaded))
        return loaded;
    return entry(clsid, IID_IClassFactory, factory.ReceiveVoid());
}

// The error information object that CreateErrorInfo hands out.
class CErrorInfo : public ComObject<IErrorInfo, ICreateErrorInfo>
{
public:
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return Copy(m_source, source); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override
    {
        return Copy(m_description, description);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) override
    {
        return Copy(m_helpFile, helpFile);
    }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Keep(source, m_source); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override
    {
        return Keep(description, m_description);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) override
    {
        return Keep(helpFile, m_helpFile);
    }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) override
    {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    // Each interface needs its own cast: the two bases lie at different addresses in the object,
    // and a void pointer can no longer be adjusted to the right one.
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IErrorInfo)
            return static_cast<IErrorInfo*>(this);
        if (iid == IID_ICreateErrorInfo)
            return static_cast<ICreateErrorInfo*>(this);
        return nullptr;
    }

    // Gives the caller a new BSTR to free with SysFreeString. A field never set comes out as an
    // empty BSTR, not null, since null here means that memory ran out.
    static HRESULT Copy(const std::u16string& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Stores a copy, so the caller keeps its own text; null empties the field.
    static HRESULT Keep(LPOLESTR text, std::u16string& field)
    {
        field = text ? std::u16string(text) : std::u16string();
        return S_OK;
    }

    GUID m_guid{};
    std::u16string m_source;
    std::u16string m_description;
    std::u16string m_helpFile;
    DWORD m_helpContext = 0;
};

// A BSTR's length in bytes stands in the four bytes before its first character.
struct SBStrHeader
{
    // Leaves out the terminating zero.
    uint32_t byteLength;
};

} // namespace
} // namespace QorZel

using namespace QorZel;

// S_FALSE is a success too, and means that the thread was initialized already. Each call adds one
// to the count, so each needs its own CoUninitialize.
STDAPI CoInitialize(LPVOID)
{
    return t_initializeCount++ == 0 ? S_OK : S_FALSE;
}

STDAPI_(void) CoUninitialize()
{
    // An extra call must not take the unsigned count below 0: it would wrap to a huge value and
    // the thread would pass for initialized.
    if (t_initializeCount > 0)
        --t_initializeCount;
}

// The flags of a registration are not examined: every registered class serves any number of
// objects.
STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD,
                             LPDWORD lpdwRegister)
{
    if (!lpdwRegister)
        return E_POINTER;
    *lpdwRegister = 0;
    if (t_initializeCount == 0)
        return CO_E_NOTINITIALIZED;
    if (!pUnk)
        return E_INVALIDARG;
    SClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    DWORD cookie = table.nextCookie++;
    table.registrations.push_back({cookie, rclsid, dwClsContext, ComPtr<IUnknown>(pUnk)});
    *lpdwRegister = cookie;
    return S_OK;
}

STDAPI CoRevokeClassObject(DWORD dwRegister)
{
    // The last release can run the object's destructor, which may call back into functions that
    // take the same lock. Declared before the lock, this pointer is destroyed after it.
    ComPtr<IUnknown> revoked; // released after the lock is gone
    SClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (auto it = table.registrations.begin(); it != table.registrations.end(); ++it) {
        if (it->cookie == dwRegister) {
            // Moved out first, since erase would otherwise release the object under the lock.
            revoked = std::move(it->classObject);
            table.registrations.erase(it);
            return S_OK;
        }
    }
    return CO_E_OBJNOTREG;
}

// The result is set to null before anything can fail, so the early returns leave no stale pointer.
// The class factory is needed just for this one call and is let go on return.
STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                        LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (t_initializeCount == 0)
        return CO_E_NOTINITIALIZED;
    ComPtr<IClassFactory> factory;
    HRESULT found = GetClassObject(rclsid, dwClsContext, factory);
    if (FAILED(found))
        return found;
    // Covers a server that reports success without handing over a factory.
    if (!factory)
        return E_NOINTERFACE;
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

// An object without IRunnableObject needs no start and counts as running.
STDAPI OleRun(LPUNKNOWN pUnknown)
{
    if (!pUnknown)
        return E_INVALIDARG;
    ComPtr<IRunnableObject> runnable;
    if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, runnable.ReceiveVoid())) || !runnable)
        return S_OK;
    return runnable->Run(nullptr);
}

// Header, characters and a final zero share one malloc block, and the result points past the
// header. For 3 characters of 2 bytes that is 4 + 4 * 2 = 12 bytes, with byteLength 6. Without a
// source text the characters are zeroed.
STDAPI_(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    // Keeps the byte length within 31 bits, so it fits the header: at most 0x3FFFFFFF characters
    // of 2 bytes.
    if (ui > 0x7FFFFFFF / sizeof(OLECHAR))
        return nullptr;
    size_t bytes = sizeof(SBStrHeader) + (static_cast<size_t>(ui) + 1) * sizeof(OLECHAR);
    auto* header = static_cast<SBStrHeader*>(std::malloc(bytes));
    if (!header)
        return nullptr;
    header->byteLength = static_cast<uint32_t>(ui * sizeof(OLECHAR));
    BSTR text = reinterpret_cast<BSTR>(header + 1);
    if (strIn)
        std::memcpy(text, strIn, ui * sizeof(OLECHAR));
    else
        std::memset(text, 0, ui * sizeof(OLECHAR));
    text[ui] = 0;
    return text;
}

STDAPI_(BSTR) SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    // Stops at the first zero; text with zeros inside has to go through SysAllocStringLen.
    UINT length = 0;
    while (psz[length] != 0)
        ++length;
    return SysAllocStringLen(psz, length);
}

STDAPI_(void) SysFreeString(BSTR bstrString)
{
    // Steps back over the header to the address malloc returned, so only strings from the
    // functions above may come here.
    if (bstrString)
        std::free(reinterpret_cast<SBStrHeader*>(bstrString) - 1);
}

STDAPI_(UINT) SysStringLen(BSTR pbstr)
{
    if (!pbstr)
        return 0;
    // Read from the header rather than counted, so zeros inside the text are included: 6 bytes
    // give 3.
    return (reinterpret_cast<SBStrHeader*>(pbstr) - 1)->byteLength / sizeof(OLECHAR);
}

STDAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = new (std::nothrow) CErrorInfo;
    // The allocation does not throw, so running out of memory reaches the caller as a result code.
    return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

STDAPI SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    // The new reference is taken before the old one is released, so setting the same object again
    // does not destroy it. Null just clears the thread's error.
    if (perrinfo)
        perrinfo->AddRef();
    if (IErrorInfo* earlier = std::exchange(t_errorInfo, perrinfo))
        earlier->Release();
    return S_OK;
}

STDAPI GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = t_errorInfo;
    // The reference moves to the caller without an AddRef, and the error is reported once: a
    // second call gives null and S_FALSE.
    t_errorInfo = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
