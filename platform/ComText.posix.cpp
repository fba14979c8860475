// BSTR text and narrow text (Windows-1252) in both directions. Every narrow byte has a character
// of its own, so a narrow text, a file path among them, survives the trip through a BSTR.
#include "platform/CodePage.h"
#include "platform/ComSupport.h"

#include <string>

namespace QorZel {

std::string NarrowFromBStr(BSTR text)
{
    std::string narrow;
    UINT length = SysStringLen(text);
    narrow.reserve(length);
    for (UINT i = 0; i < length; ++i) {
        char16_t unit = text[i];
        if (unit < 0xD800 || unit >= 0xE000) {
            narrow += NarrowFromCodePoint(unit);
            continue;
        }
        // A character beyond the basic plane, which the code page lacks: one '?' for the pair.
        if (unit < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
        narrow += '?';
    }
    return narrow;
}

BSTR AllocBStrFromNarrow(std::string_view narrow)
{
    std::u16string wide;
    wide.reserve(narrow.size());
    for (unsigned char byte : narrow)
        wide += static_cast<char16_t>(CodePointFromNarrow(byte));
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace QorZel
