/*
 * Plays the host in process: one object class implements the host interfaces and answers for those
 * in its role list, and one factory per registered class id creates such objects. A creation goes
 * from COM through the factory to an object, whose methods hand out further objects. All of them
 * share the script of one FakeHost by reference: they take their answers from it and record their
 * calls in it, so it must outlive them. FakeHost registers the factories and balances the thread's
 * COM initialisation count around them.
 */
#include "host/FakeHost.h"

#include "TestSupport.h"
#include "platform/ComObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace QorZel::Test {
namespace {

// The one module id GetModuleData accepts. A caller gets it from get_ModuleId, so passing on a
// different id shows up as a failure.
constexpr GUID kFakeModuleId = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

using Script = SFakeHostScript;

// What an object appears to be depends on m_roles alone: the class implements all these
// interfaces, but FindInterface refuses a host interface that is not in the list.
class CFakeObject : public ComObject<IHostApplication, IHostDocument, IHostDocumentModules,
                                     IHostRoadModule, IHostRouteSet, IHostRoute, IHostRouteImport,
                                     ISupportErrorInfo, IRunnableObject>
{
public:
    CFakeObject(Script& script, std::vector<IID> roles, std::string name, HRESULT runResult = S_OK)
        : m_script(script), m_roles(std::move(roles)), m_name(std::move(name)),
          m_runResult(runResult)
    {
    }

    // What every host object answers; ZelCli never asks.
    HRESULT STDMETHODCALLTYPE get_Application(IHostApplication**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR*) override { return E_NOTIMPL; }

    // With no document open the call still succeeds and gives a null pointer, so a caller has to
    // check both. Otherwise the new object's first reference passes to the caller.
    HRESULT STDMETHODCALLTYPE get_ActiveDocument(IHostDocument** document) override
    {
        return Call("get_ActiveDocument", [&] {
            *document = m_script.documentOpen
                            ? static_cast<IHostDocument*>(NewDocument("open document"))
                            : nullptr;
        });
    }

    HRESULT STDMETHODCALLTYPE Activate() override
    {
        return Call("Activate", [] {});
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        return Call("Close", [] {});
    }
    HRESULT STDMETHODCALLTYPE put_Title(BSTR title) override
    {
        return Call("put_Title", [&] { m_script.newDocumentTitle = NarrowFromBStr(title); });
    }

    HRESULT STDMETHODCALLTYPE get_ModuleCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ModuleId(LONG, GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetModuleData(GUID moduleId, IUnknown** data) override
    {
        // This check comes before Call, so a wrong id is not recorded in the script and does not
        // trigger failingCall.
        if (!(moduleId == kFakeModuleId))
            return E_INVALIDARG;
        return Call("GetModuleData", [&] {
            // The data object inherits the document's name, which is how Import can record the
            // document it went into. With both flags off it is still an object, but offers neither
            // interface.
            std::vector<IID> roles;
            if (m_script.moduleDataOffersRouteSet)
                roles.push_back(IID_IHostRouteSet);
            if (m_script.moduleDataOffersImport)
                roles.push_back(IID_IHostRouteImport);
            *data = m_script.moduleDataPresent ? New(roles, m_name) : nullptr;
        });
    }

    HRESULT STDMETHODCALLTYPE get_ModuleId(GUID* moduleId) override
    {
        return Call("get_ModuleId", [&] { *moduleId = kFakeModuleId; });
    }

    HRESULT STDMETHODCALLTYPE get_ActiveRoute(IUnknown** route) override
    {
        return Call("get_ActiveRoute", [&] {
            switch (m_script.activeRoute) {
            case Script::EActiveRoute::None:
                *route = nullptr;
                break;
            case Script::EActiveRoute::Route:
                *route = New({IID_IHostRoute}, "route");
                break;
            // Unlike None, this gives a pointer that is not null, and the failure shows only when
            // it is queried for IHostRoute.
            case Script::EActiveRoute::NotARoute:
                *route = New({}, "not a route");
                break;
            }
        });
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Item(LONG, IUnknown**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE get_AlignmentCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AlignmentName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Export(BSTR path) override
    {
        // Call decides about the failure, so writing ahead of it leaves a file on disk although
        // the export reports E_FAIL.
        if (m_script.exportWritesBeforeFailing)
            WriteFileBytes(NarrowFromBStr(path), m_script.exported);
        return Call("Export", [&] { WriteFileBytes(NarrowFromBStr(path), m_script.exported); });
    }

    HRESULT STDMETHODCALLTYPE get_FileExtension(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Import(BSTR path, LONG* routeIndex) override
    {
        // The bytes and the mode are taken during the call, because a stage that succeeds has
        // removed its file before a test can look.
        return Call("Import", [&] {
            std::string file = NarrowFromBStr(path);
            m_script.importedInto = m_name;
            m_script.importedBytes = ReadFileBytes(file);
            // With an error code passed in, status reports a problem there instead of throwing
            // through a COM method.
            std::error_code error;
            m_script.importedMode =
                static_cast<unsigned>(std::filesystem::status(file, error).permissions());
            *routeIndex = 0;
        });
    }

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return IsRole(iid) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
    // For a document made by the factory this is the script's newDocumentRun; the other objects
    // keep the default S_OK.
    HRESULT STDMETHODCALLTYPE Run(IBindCtx*) override { return m_runResult; }
    BOOL STDMETHODCALLTYPE IsRunning() override { return TRUE; }
    HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

    CFakeObject* NewDocument(const std::string& name, HRESULT runResult = S_OK)
    {
        std::vector<IID> roles;
        // The name keeps IHostDocument on the open document even when newDocumentIsDocument is
        // false, so that flag affects only documents the factory creates.
        if (m_script.newDocumentIsDocument || name == "open document")
            roles.push_back(IID_IHostDocument);
        if (m_script.documentOffersModules)
            roles.push_back(IID_IHostDocumentModules);
        return new CFakeObject(m_script, roles, name, runResult);
    }

private:
    IUnknown* New(std::vector<IID> roles, const std::string& name)
    {
        // The class has several interface bases, each with its own IUnknown, so the conversion
        // goes through one named base to be unambiguous.
        return static_cast<IHostApplication*>(new CFakeObject(m_script, std::move(roles), name));
    }

    // Records the call; the failing one reports the fake host's error information.
    HRESULT Call(const char* name, const std::function<void()>& work)
    {
        // Recording comes first, so a call that is told to fail is listed too. Its work is then
        // skipped and its output arguments stay untouched.
        m_script.calls.push_back(name);
        if (m_script.failingCall == name)
            return ReportError(E_FAIL, kFakeHostError);
        work();
        if (m_script.afterCall)
            m_script.afterCall(name);
        return S_OK;
    }

    bool IsRole(REFIID iid) const
    {
        for (const IID& role : m_roles) {
            if (role == iid)
                return true;
        }
        return false;
    }

    void* FindInterface(REFIID iid) override
    {
        // These two are answered ahead of the role check, so even an object with an empty role
        // list offers them.
        if (iid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo*>(this);
        if (iid == IID_IRunnableObject)
            return static_cast<IRunnableObject*>(this);
        if (!IsRole(iid))
            return nullptr;
        // The result travels as void*, so each branch must cast to the exact interface: every base
        // has its own function table, and a plain this could lead the caller to the wrong one.
        if (iid == IID_IHostApplication)
            return static_cast<IHostApplication*>(this);
        if (iid == IID_IHostDocument)
            return static_cast<IHostDocument*>(this);
        if (iid == IID_IHostDocumentModules)
            return static_cast<IHostDocumentModules*>(this);
        if (iid == IID_IHostRoadModule)
            return static_cast<IHostRoadModule*>(this);
        if (iid == IID_IHostRouteSet)
            return static_cast<IHostRouteSet*>(this);
        if (iid == IID_IHostRoute)
            return static_cast<IHostRoute*>(this);
        if (iid == IID_IHostRouteImport)
            return static_cast<IHostRouteImport*>(this);
        return nullptr;
    }

    Script& m_script;
    std::vector<IID> m_roles;
    std::string m_name;
    HRESULT m_runResult;
};

class CFakeFactory : public ComObject<IClassFactory>
{
public:
    CFakeFactory(Script& script, const CLSID& clsid) : m_script(script), m_clsid(clsid) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        *object = nullptr;
        // Recorded before the outcome is known, so a refused creation is in the list as well.
        m_script.calls.push_back("create " + FormatGuid(m_clsid));
        // Only failure codes stop here. A success code such as S_FALSE goes on to create the
        // object and is returned with it below.
        if (m_clsid == CLSID_HostDocument && FAILED(m_script.newDocumentCreated))
            return m_script.newDocumentCreated;
        // The local pointer owns the first reference and QueryInterface adds the caller's. On
        // return the caller is the sole owner, or the object is destroyed if the query failed.
        ComPtr<IUnknown> created = ComPtr<IUnknown>::Adopt(Create());
        HRESULT queried = created->QueryInterface(iid, object);
        // A failed query outranks the scripted code: S_FALSE is returned only together with an
        // object.
        if (m_clsid == CLSID_HostDocument && SUCCEEDED(queried))
            return m_script.newDocumentCreated;
        return queried;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    IHostApplication* Create()
    {
        if (m_clsid == CLSID_HostApplication)
            return new CFakeObject(m_script, {IID_IHostApplication}, "application");
        if (m_clsid == CLSID_HostRoadModule)
            return new CFakeObject(m_script, {IID_IHostRoadModule}, "road module");
        // NewDocument is a member function, so a temporary object on the stack lends it the
        // script. It is never handed out, so nobody counts references on it.
        CFakeObject prototype(m_script, {}, "");
        return prototype.NewDocument("new document", m_script.newDocumentRun);
    }

    void* FindInterface(REFIID iid) override
    {
        return iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }

    Script& m_script;
    CLSID m_clsid;
};

} // namespace

FakeHost::FakeHost() : m_holdsCom(OnWindows())
{
    // S_OK means that this call was the first on the thread; S_FALSE would reveal a count left
    // over from earlier.
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << "a test before this one left COM initialised";
    RegisterClasses();
    // The system's COM revokes the classes once its count on the thread falls to zero; there the
    // fake host keeps one count of its own while it lives.
    if (!m_holdsCom)
        CoUninitialize();
}

FakeHost::~FakeHost()
{
    // The qualified name selects the free function. The member of the same name would keep the
    // fake host's own count and might register the classes again.
    Test::UninitialiseCom();
    // Revoking needs COM initialised, so one count is taken for the loop and given back after it.
    CoInitialize(nullptr);
    for (DWORD cookie : m_cookies)
        CoRevokeClassObject(cookie);
    CoUninitialize();
}

void FakeHost::RegisterClasses()
{
    // On a second registration the old cookies belong to classes COM has already dropped.
    m_cookies.clear();
    for (const CLSID* clsid :
         {&CLSID_HostApplication, &CLSID_HostDocument, &CLSID_HostRoadModule}) {
        // COM holds its own reference to a registered factory, so this one may end with each
        // round.
        auto factory = ComPtr<IClassFactory>::Adopt(new CFakeFactory(script, *clsid));
        DWORD cookie = 0;
        EXPECT_EQ(CoRegisterClassObject(*clsid, factory.Get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        m_cookies.push_back(cookie);
    }
}

bool FakeHost::ComIsInitialised()
{
    if (!m_holdsCom)
        return Test::ComIsInitialised();
    // Asking takes one count away: with the fake host's own count alone left, it falls to zero
    // and takes the classes with it, so they are registered anew.
    CoUninitialize();
    // Either way the count ends where it began. From 3, it drops to 2 and S_FALSE brings it back
    // to 3. From 1, it drops to 0, S_OK brings it back to 1, and the classes must be registered
    // again.
    if (CoInitialize(nullptr) == S_FALSE)
        return true;
    RegisterClasses();
    return false;
}

void FakeHost::UninitialiseCom()
{
    // Each round takes one count away, until none is left or, on Windows, only the fake host's
    // own.
    while (ComIsInitialised())
        CoUninitialize();
}

ComPtr<IUnknown> MakeFakeHostObject(SFakeHostScript& script, std::vector<IID> roles,
                                    const std::string& name)
{
    // This bypasses the factory, so the script gets no "create" entry and no class needs to be
    // registered.
    return ComPtr<IUnknown>::Adopt(
        static_cast<IHostApplication*>(new CFakeObject(script, std::move(roles), name)));
}

} // namespace QorZel::Test
