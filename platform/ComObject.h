#pragma once

#include "platform/Com.h"

#include <atomic>
#include <tuple>

namespace QorZel {

// Reference counting and QueryInterface for a class that implements the COM interfaces Is. The
// class names the interfaces it offers in FindInterface; IUnknown is the first of Is.
template <class... Is> class ComObject : public Is...
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this))
                                   : FindInterface(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    using First = std::tuple_element_t<0, std::tuple<Is...>>;

    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // The pointer to the interface iid (IUnknown aside), or null when the object lacks it.
    virtual void* FindInterface(REFIID iid) = 0;

private:
    std::atomic<ULONG> m_references{1};
};

} // namespace QorZel
