// BSTR text and narrow text in the process's ANSI code page, by the system's own conversions.
#include "platform/ComSupport.h"
#include "platform/WideText.win.h"

#include <string>

namespace QorZel {

std::string NarrowFromBStr(BSTR text)
{
    return NarrowFromWide(std::wstring_view(text ? text : L"", SysStringLen(text)));
}

BSTR AllocBStrFromNarrow(std::string_view narrow)
{
    std::wstring wide = WideFromNarrow(narrow);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace QorZel
