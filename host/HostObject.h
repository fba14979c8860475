#pragma once

#include "platform/ComSupport.h"

namespace QorZel {

// Creates the host class clsid, puts it into the running state and queries its interface iid
// into object. Stops at the first result other than S_OK and returns it; S_OK when all went well.
HRESULT TryCreateHostObject(REFCLSID clsid, REFIID iid, void** object);

// Creates the host class clsid, runs it and returns its interface iid. A class that lacks the
// interface (E_NOINTERFACE) gives null; any other failure raises the COM error.
ComPtr<IUnknown> CreateHostObject(REFCLSID clsid, REFIID iid);

// The interface iid of from: null when from is null or lacks it (E_NOINTERFACE); any other
// failure raises the COM error.
ComPtr<IUnknown> QueryHostInterface(IUnknown* from, REFIID iid);

// The typed forms; T is the interface that iid names.
template <class T> ComPtr<T> CreateHostObject(REFCLSID clsid, REFIID iid)
{
    return ComPtr<T>::Adopt(static_cast<T*>(CreateHostObject(clsid, iid).Detach()));
}

template <class T, class U> ComPtr<T> QueryHostInterface(const ComPtr<U>& from, REFIID iid)
{
    return ComPtr<T>::Adopt(static_cast<T*>(QueryHostInterface(from.Get(), iid).Detach()));
}

} // namespace QorZel
