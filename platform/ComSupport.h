#pragma once

// What a COM client needs beyond the raw calls: an owning interface pointer, the COM error, owned
// BSTRs with the narrow text conversion, and error information for a server to report.

#include "platform/Com.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace QorZel {

// Raises the COM error for result, without error information.
[[noreturn]] void RaiseComError(HRESULT result);

// An owning interface pointer. Using it while it is null raises the COM error for E_POINTER,
// as a missing interface would on first use.
template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit ComPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Adopts the reference the caller holds (a new object, an out parameter already filled).
    static ComPtr Adopt(T* object)
    {
        ComPtr pointer;
        pointer.m_object = object;
        return pointer;
    }

    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    // Hands the reference to the caller, as an out parameter does.
    T* Detach() { return std::exchange(m_object, nullptr); }
    // The address for an out parameter; the earlier object is given up first.
    T** Receive()
    {
        Reset();
        return &m_object;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    T* Get() const { return m_object; }
    T* operator->() const
    {
        if (!m_object)
            RaiseComError(E_POINTER);
        return m_object;
    }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// The exception a failed COM call raises. It is deliberately no std::exception: the stages tell it
// apart from the messages they print.
class CComError
{
public:
    explicit CComError(HRESULT result, ComPtr<IErrorInfo> info = nullptr)
        : m_result(result), m_info(std::move(info))
    {
    }

    HRESULT Result() const { return m_result; }
    // The called object's error information; null when it reported none.
    const ComPtr<IErrorInfo>& Info() const { return m_info; }
    // The error information's description as narrow text; empty without one.
    std::string Description() const;

private:
    HRESULT m_result;
    ComPtr<IErrorInfo> m_info;
};

// Raises the COM error when result is a failure of a call through the interface iid of object,
// with the object's error information when the object reports it through ISupportErrorInfo.
void CheckCall(HRESULT result, IUnknown* object, REFIID iid);

// Stores a narrow description as this thread's error information (for a server) and returns
// result, so that a method can end with `return ReportError(E_FAIL, text);`.
HRESULT ReportError(HRESULT result, const std::string& description);

// The registry text form of a GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
std::string FormatGuid(const GUID& guid);

template <class T> void CheckCall(HRESULT result, const ComPtr<T>& object, REFIID iid)
{
    CheckCall(result, object.Get(), iid);
}

// An owned BSTR.
class CBStr
{
public:
    CBStr() = default;
    // Converts narrow text (the system's code page) to UTF-16; raises E_OUTOFMEMORY.
    explicit CBStr(std::string_view narrow);
    CBStr(CBStr&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    CBStr& operator=(CBStr&& other) noexcept
    {
        std::swap(m_text, other.m_text);
        return *this;
    }
    ~CBStr() { SysFreeString(m_text); }

    BSTR Get() const { return m_text; }
    BSTR* Receive()
    {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }
    // Hands the string to the caller, as an out parameter does.
    BSTR Detach() { return std::exchange(m_text, nullptr); }
    std::string Narrow() const;

private:
    BSTR m_text = nullptr;
};

// The narrow text (the system's code page) of a BSTR; a null BSTR is the empty text.
std::string NarrowFromBStr(BSTR text);

// A new BSTR holding narrow text converted to UTF-16; null when memory runs out.
BSTR AllocBStrFromNarrow(std::string_view narrow);

} // namespace QorZel
