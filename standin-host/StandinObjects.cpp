#include "standin-host/StandinObjects.h"

#include "host/HostInterfaces.h"
#include "platform/ComObject.h"
#include "platform/ComSupport.h"
#include "standin-host/StandinState.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace QorZel::Standin {

const CLSID* const kStandinClasses[3] = {&CLSID_HostApplication, &CLSID_HostDocument,
                                         &CLSID_HostRoadModule};

namespace {

// Runs a method's work: an exception becomes its HRESULT, a message becomes this thread's error
// information. Nothing may leave a COM call as an exception.
template <class Work> HRESULT Guard(Work&& work)
{
    SetErrorInfo(0, nullptr); // a failure reports its own information, never an earlier one
    try {
        work();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        return ReportError(E_FAIL, error.what());
    } catch (const CComError& error) {
        return error.Result();
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The target of an out parameter, cleared; a null one fails the call with E_POINTER.
template <class T> T& Out(T* out)
{
    if (!out)
        throw CComError(E_POINTER);
    *out = T{};
    return *out;
}

BSTR NewBStr(const std::string& text)
{
    return CBStr(text).Detach();
}

// A new object handed out as its interface Role.
template <class Role, class Object> Role* Hand(Object* object)
{
    return static_cast<Role*>(object);
}

// What every stand-in object shares: error information for all its roles, the application and
// the state it works on.
template <class Role, class... More>
class CStandinObject : public ComObject<Role, More..., ISupportErrorInfo>
{
public:
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return FindRole(iid) ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_Application(IHostApplication** application) override;

protected:
    explicit CStandinObject(CStateStore store) : m_store(std::move(store)) {}

    // The pointer to the host interface iid, or null.
    virtual void* FindRole(REFIID iid) = 0;

    const CStateStore m_store;

private:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo*>(this);
        if (iid == IID_IHostObject)
            return static_cast<IHostObject*>(static_cast<Role*>(this));
        return FindRole(iid);
    }
};

class CApplication : public CStandinObject<IHostApplication>
{
public:
    explicit CApplication(CStateStore store) : CStandinObject(std::move(store)) {}

    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) override
    {
        return Guard([&] { Out(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Guard([&] { Out(name) = NewBStr("Quarvel"); });
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override
    {
        return Guard([&] { Out(id) = NewBStr("Application"); });
    }
    HRESULT STDMETHODCALLTYPE get_ActiveDocument(IHostDocument** document) override;

private:
    void* FindRole(REFIID iid) override
    {
        return iid == IID_IHostApplication ? static_cast<IHostApplication*>(this) : nullptr;
    }
};

template <class Role, class... More>
HRESULT CStandinObject<Role, More...>::get_Application(IHostApplication** application)
{
    return Guard([&] { Out(application) = Hand<IHostApplication>(new CApplication(m_store)); });
}

// An object that belongs to one document; it fails once the document is closed.
template <class Role, class... More> class CDocumentPart : public CStandinObject<Role, More...>
{
protected:
    CDocumentPart(CStateStore store, unsigned documentId)
        : CStandinObject<Role, More...>(std::move(store)), m_documentId(documentId)
    {
    }

    // The state, read again only when it changed, and the document in it; fails once the
    // document is closed.
    struct SDocumentNow
    {
        std::shared_ptr<const SState> state;
        const SDocument& document;
    };
    SDocumentNow ReadDocument() const
    {
        std::shared_ptr<const SState> state = this->m_store.Read();
        const SDocument& document = state->Document(m_documentId);
        return {std::move(state), document};
    }

    const unsigned m_documentId;
};

class CRoute : public CDocumentPart<IHostRoute>
{
public:
    CRoute(CStateStore store, unsigned documentId, unsigned routeId)
        : CDocumentPart(std::move(store), documentId), m_routeId(routeId)
    {
    }

    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Guard(
            [&] { Out(name) = NewBStr(m_store.Read()->Route(m_documentId, m_routeId).name); });
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override
    {
        return Guard([&] { Out(id) = NewBStr(std::to_string(m_routeId)); });
    }
    HRESULT STDMETHODCALLTYPE get_AlignmentCount(LONG* count) override
    {
        return Guard([&] { Out(count) = static_cast<LONG>(AlignmentNames().size()); });
    }
    HRESULT STDMETHODCALLTYPE get_AlignmentName(LONG index, BSTR* name) override
    {
        return Guard([&] {
            Out(name);
            const std::vector<std::string>& names = AlignmentNames();
            if (index < 0 || static_cast<size_t>(index) >= names.size())
                throw CComError(E_INVALIDARG);
            *name = NewBStr(names[static_cast<size_t>(index)]);
        });
    }
    HRESULT STDMETHODCALLTYPE Activate() override
    {
        return Guard([&] { m_store.ActivateRoute(m_documentId, m_routeId); });
    }
    HRESULT STDMETHODCALLTYPE Export(BSTR path) override
    {
        return Guard([&] { m_store.Export(m_documentId, m_routeId, NarrowFromBStr(path)); });
    }

private:
    void* FindRole(REFIID iid) override
    {
        return iid == IID_IHostRoute ? static_cast<IHostRoute*>(this) : nullptr;
    }

    // A route's content never changes, so its names are read once.
    const std::vector<std::string>& AlignmentNames()
    {
        if (!m_alignmentNames)
            m_alignmentNames = m_store.AlignmentNames(m_documentId, m_routeId);
        return *m_alignmentNames;
    }

    const unsigned m_routeId;
    std::optional<std::vector<std::string>> m_alignmentNames;
};

// The road module's data in a document: its routes, and the import of new ones.
class CRoadData : public CDocumentPart<IHostRouteSet, IHostRouteImport>
{
public:
    CRoadData(CStateStore store, unsigned documentId) : CDocumentPart(std::move(store), documentId)
    {
    }

    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Guard([&] { Out(name) = NewBStr("Road"); });
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override
    {
        return Guard([&] { Out(id) = NewBStr(FormatGuid(kRoadModuleId)); });
    }

    HRESULT STDMETHODCALLTYPE get_ActiveRoute(IUnknown** route) override
    {
        return Guard([&] {
            Out(route);
            unsigned active = ReadDocument().document.activeRoute;
            if (active != 0)
                *route = Hand<IHostRoute>(new CRoute(m_store, m_documentId, active));
        });
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override
    {
        return Guard(
            [&] { Out(count) = static_cast<LONG>(ReadDocument().document.routes.size()); });
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IUnknown** route) override
    {
        return Guard([&] {
            Out(route);
            SDocumentNow now = ReadDocument();
            const std::vector<SRoute>& routes = now.document.routes;
            if (index < 0 || static_cast<size_t>(index) >= routes.size())
                throw CComError(E_INVALIDARG);
            unsigned routeId = routes[static_cast<size_t>(index)].id;
            *route = Hand<IHostRoute>(new CRoute(m_store, m_documentId, routeId));
        });
    }

    HRESULT STDMETHODCALLTYPE get_FileExtension(BSTR* extension) override
    {
        return Guard([&] { Out(extension) = NewBStr(".zel"); });
    }
    HRESULT STDMETHODCALLTYPE Import(BSTR path, LONG* routeIndex) override
    {
        return Guard([&] {
            Out(routeIndex) = static_cast<LONG>(m_store.Import(m_documentId, NarrowFromBStr(path)));
        });
    }

private:
    void* FindRole(REFIID iid) override
    {
        if (iid == IID_IHostRouteSet)
            return static_cast<IHostRouteSet*>(this);
        if (iid == IID_IHostRouteImport)
            return static_cast<IHostRouteImport*>(this);
        return nullptr;
    }
};

// A document, which also answers for the data its modules keep in it.
class CDocument : public CDocumentPart<IHostDocument, IHostDocumentModules>
{
public:
    CDocument(CStateStore store, unsigned documentId) : CDocumentPart(std::move(store), documentId)
    {
    }

    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) override
    {
        return Guard([&] { Out(parent) = Hand<IHostApplication>(new CApplication(m_store)); });
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Guard([&] { Out(name) = NewBStr(ReadDocument().document.title); });
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override
    {
        return Guard([&] { Out(id) = NewBStr(std::to_string(m_documentId)); });
    }

    HRESULT STDMETHODCALLTYPE Activate() override
    {
        return Guard([&] { m_store.Activate(m_documentId); });
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        return Guard([&] { m_store.Close(m_documentId); });
    }
    HRESULT STDMETHODCALLTYPE put_Title(BSTR title) override
    {
        return Guard([&] { m_store.SetTitle(m_documentId, NarrowFromBStr(title)); });
    }

    HRESULT STDMETHODCALLTYPE get_ModuleCount(LONG* count) override
    {
        return Guard([&] {
            ReadDocument();
            Out(count) = 1;
        });
    }
    HRESULT STDMETHODCALLTYPE get_ModuleId(LONG index, GUID* moduleId) override
    {
        return Guard([&] {
            Out(moduleId);
            ReadDocument();
            if (index != 0)
                throw CComError(E_INVALIDARG);
            *moduleId = kRoadModuleId;
        });
    }
    HRESULT STDMETHODCALLTYPE GetModuleData(GUID moduleId, IUnknown** data) override
    {
        return Guard([&] {
            Out(data);
            ReadDocument();
            if (!(moduleId == kRoadModuleId))
                throw std::runtime_error("The module " + FormatGuid(moduleId) +
                                         " keeps no data in documents.");
            *data = Hand<IHostRouteSet>(new CRoadData(m_store, m_documentId));
        });
    }

private:
    void* FindRole(REFIID iid) override
    {
        if (iid == IID_IHostDocument)
            return static_cast<IHostDocument*>(this);
        if (iid == IID_IHostDocumentModules)
            return static_cast<IHostDocumentModules*>(this);
        return nullptr;
    }
};

HRESULT CRoute::get_Parent(IUnknown** parent)
{
    return Guard([&] { Out(parent) = Hand<IHostRouteSet>(new CRoadData(m_store, m_documentId)); });
}

HRESULT CRoadData::get_Parent(IUnknown** parent)
{
    return Guard([&] { Out(parent) = Hand<IHostDocument>(new CDocument(m_store, m_documentId)); });
}

HRESULT CApplication::get_ActiveDocument(IHostDocument** document)
{
    return Guard([&] {
        Out(document);
        unsigned open = m_store.Read()->openDocument;
        if (open != 0)
            *document = Hand<IHostDocument>(new CDocument(m_store, open));
    });
}

class CRoadModule : public CStandinObject<IHostRoadModule>
{
public:
    explicit CRoadModule(CStateStore store) : CStandinObject(std::move(store)) {}

    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** parent) override
    {
        return Guard([&] { Out(parent) = Hand<IHostApplication>(new CApplication(m_store)); });
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Guard([&] { Out(name) = NewBStr("Road"); });
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override
    {
        return Guard([&] { Out(id) = NewBStr(FormatGuid(kRoadModuleId)); });
    }
    HRESULT STDMETHODCALLTYPE get_ModuleId(GUID* moduleId) override
    {
        return Guard([&] { Out(moduleId) = kRoadModuleId; });
    }

private:
    void* FindRole(REFIID iid) override
    {
        return iid == IID_IHostRoadModule ? static_cast<IHostRoadModule*>(this) : nullptr;
    }
};

class CClassFactory : public ComObject<IClassFactory>
{
public:
    explicit CClassFactory(const CLSID& clsid) : m_clsid(clsid) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateStandinObject(m_clsid, iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    void* FindInterface(REFIID iid) override
    {
        return iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    }

    const CLSID m_clsid;
};

bool IsStandinClass(REFCLSID clsid)
{
    for (const CLSID* known : kStandinClasses) {
        if (*known == clsid)
            return true;
    }
    return false;
}

} // namespace

HRESULT CreateStandinObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsStandinClass(clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IUnknown> created;
    HRESULT result = Guard([&] {
        CStateStore store = CStateStore::ForUser();
        if (clsid == CLSID_HostApplication)
            created = ComPtr<IUnknown>::Adopt(Hand<IHostApplication>(new CApplication(store)));
        else if (clsid == CLSID_HostRoadModule)
            created = ComPtr<IUnknown>::Adopt(Hand<IHostRoadModule>(new CRoadModule(store)));
        else
            created = ComPtr<IUnknown>::Adopt(
                Hand<IHostDocument>(new CDocument(store, store.NewDocument(""))));
    });
    if (FAILED(result))
        return result;
    return created->QueryInterface(iid, object);
}

HRESULT GetStandinClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsStandinClass(clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory =
        ComPtr<IClassFactory>::Adopt(new (std::nothrow) CClassFactory(clsid));
    if (!factory)
        return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, object);
}

} // namespace QorZel::Standin
