#include "host/HostObject.h"

namespace QorZel {
namespace {

// Create, run, query: each step's result goes to goOn, which tells whether to take the next.
HRESULT CreateRunQuery(REFCLSID clsid, REFIID iid, void** object, bool (*goOn)(HRESULT))
{
    *object = nullptr;
    ComPtr<IUnknown> unknown;
    HRESULT result =
        CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.ReceiveVoid());
    if (!goOn(result))
        return result;
    result = OleRun(unknown.Get());
    if (!goOn(result))
        return result;
    return unknown->QueryInterface(iid, object);
}

// A missing interface is a null pointer, found out when it is used; other failures raise.
ComPtr<IUnknown> NullOrRaise(HRESULT result, IUnknown* object)
{
    ComPtr<IUnknown> adopted = ComPtr<IUnknown>::Adopt(object);
    if (result == E_NOINTERFACE)
        return nullptr;
    if (FAILED(result))
        RaiseComError(result);
    return adopted;
}

} // namespace

HRESULT TryCreateHostObject(REFCLSID clsid, REFIID iid, void** object)
{
    return CreateRunQuery(clsid, iid, object, [](HRESULT result) { return result == S_OK; });
}

ComPtr<IUnknown> CreateHostObject(REFCLSID clsid, REFIID iid)
{
    void* object = nullptr;
    HRESULT result =
        CreateRunQuery(clsid, iid, &object, [](HRESULT step) { return SUCCEEDED(step); });
    return NullOrRaise(result, static_cast<IUnknown*>(object));
}

ComPtr<IUnknown> QueryHostInterface(IUnknown* from, REFIID iid)
{
    if (!from)
        return nullptr;
    void* object = nullptr;
    HRESULT result = from->QueryInterface(iid, &object);
    return NullOrRaise(result, static_cast<IUnknown*>(object));
}

} // namespace QorZel
