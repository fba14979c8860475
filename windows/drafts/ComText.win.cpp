// BSTR text and narrow text in the process's ANSI code page, by the system's own conversions. A
// character the code page lacks becomes '?' (one for a character beyond the basic plane).
#include "platform/ComSupport.h"

#include <string>

namespace QorZel {

std::string NarrowFromBStr(BSTR text)
{
    std::wstring wide(text ? text : L"", SysStringLen(text));
    size_t out = 0;
    for (size_t i = 0; i < wide.size(); ++i, ++out) {
        bool pair = wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size() &&
                    wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
        wide[out] = pair ? L'?' : wide[i];
        i += pair;
    }
    wide.resize(out);
    if (wide.empty())
        return std::string();
    int length = static_cast<int>(wide.size());
    int narrow = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                     "?", nullptr);
    std::string result(static_cast<size_t>(narrow), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, result.data(), narrow,
                        "?", nullptr);
    return result;
}

BSTR AllocBStrFromNarrow(std::string_view narrow)
{
    int length = static_cast<int>(narrow.size());
    int wide = length ? MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0) : 0;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (text && wide)
        MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, text, wide);
    return text;
}

} // namespace QorZel
