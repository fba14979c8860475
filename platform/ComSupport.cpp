/*
 * Carries COM failures across the boundary between HRESULTs and C++ exceptions. ReportError leaves
 * a description with the thread before a server method returns; after the call, CheckCall collects
 * it and throws a CComError, whose Description converts the text.
 */
#include "platform/ComSupport.h"

#include <cstdio>

namespace QorZel {

std::string CComError::Description() const
{
    if (!m_info)
        return std::string();
    CBStr description;
    if (FAILED(m_info->GetDescription(description.Receive())))
        return std::string();
    return description.Narrow();
}

void RaiseComError(HRESULT result)
{
    throw CComError(result);
}

void CheckCall(HRESULT result, IUnknown* object, REFIID iid)
{
    if (SUCCEEDED(result))
        return;
    // The thread's error information is taken only if the object vouches for this interface, since
    // it might otherwise stem from an unrelated earlier call.
    ComPtr<IErrorInfo> info;
    ComPtr<ISupportErrorInfo> support;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, support.ReceiveVoid())) &&
        support && support->InterfaceSupportsErrorInfo(iid) == S_OK)
        GetErrorInfo(0, info.Receive());
    throw CComError(result, std::move(info));
}

HRESULT ReportError(HRESULT result, const std::string& description)
{
    ComPtr<ICreateErrorInfo> create;
    // Without an error object the description is lost, but the caller still gets result.
    if (FAILED(CreateErrorInfo(create.Receive())) || !create)
        return result;
    CBStr text(description);
    create->SetDescription(text.Get());
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid())))
        SetErrorInfo(0, info.Get());
    return result;
}

std::string FormatGuid(const GUID& guid)
{
    // 32 digits, 4 hyphens, 2 braces and the terminating zero make 39.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

CBStr::CBStr(std::string_view narrow) : m_text(AllocBStrFromNarrow(narrow))
{
    if (!m_text)
        RaiseComError(E_OUTOFMEMORY);
}

std::string CBStr::Narrow() const
{
    return NarrowFromBStr(m_text);
}

} // namespace QorZel
