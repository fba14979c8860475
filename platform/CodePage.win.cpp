/*
 * Each text conversion widens from the source code page and narrows into the target one, and both
 * steps call the system twice: once to measure, once to fill a string of that size. Text that is
 * pure ASCII skips both steps where UTF-8 or code page 850 is involved. The single-character
 * functions use the same system tables, so they follow the process's code page too. Nothing is
 * kept between calls.
 */
#include "platform/CodePage.h"
#include "platform/WideText.win.h"

#include <windows.h>

#include <algorithm>

// Narrow text is in the process's ANSI code page; every conversion goes through UTF-16 with the
// system's own tables, and a character a code page lacks becomes '?' (never a look-alike).
namespace QorZel {
namespace {

constexpr unsigned kConsoleCodePage = 850;

// True for empty text as well, which the callers then pass through unchanged.
bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::wstring Widen(unsigned codePage, std::string_view text)
{
    // The system call reports a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    int length = static_cast<int>(text.size());
    int wide = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), wide);
    return out;
}

// A character outside the basic plane is one character: one '?' for it, not one per half.
void ReplaceSurrogatePairs(std::wstring& wide)
{
    auto isHigh = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    // Compacts in place: out never gets ahead of i, so no unit is overwritten before it is read.
    // The units 0041 D83D DE00 0042 become "A?B"; a half without its partner is copied as it is.
    size_t out = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (isHigh(wide[i]) && i + 1 < wide.size() && isLow(wide[i + 1])) {
            wide[out++] = L'?';
            ++i;
            continue;
        }
        wide[out++] = wide[i];
    }
    wide.resize(out);
}

// Takes its text by value because the surrogate pairs are replaced in it before the length is
// measured.
std::string Narrow(unsigned codePage, std::wstring wide)
{
    if (wide.empty())
        return std::string();
    // Without this flag the system would put a similar-looking character in place of a missing one
    // instead of the fallback.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char* fallback = "?";
    if (codePage == CP_UTF8) {
        flags = 0; // UTF-8 has every character and takes neither option
        fallback = nullptr;
    } else {
        ReplaceSurrogatePairs(wide);
    }
    int length = static_cast<int>(wide.size());
    int narrow =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, fallback, nullptr);
    std::string out(static_cast<size_t>(narrow), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), narrow, fallback,
                        nullptr);
    return out;
}

} // namespace

std::wstring WideFromNarrow(std::string_view narrow)
{
    return Widen(CP_ACP, narrow);
}

std::string NarrowFromWide(std::wstring_view wide)
{
    return Narrow(CP_ACP, std::wstring(wide));
}

char32_t CodePointFromNarrow(unsigned char byte)
{
    char narrow = static_cast<char>(byte);
    // Stays '?' if the call writes nothing.
    wchar_t wide = L'?';
    MultiByteToWideChar(CP_ACP, 0, &narrow, 1, &wide, 1);
    return static_cast<char32_t>(wide);
}

char NarrowFromCodePoint(char32_t codePoint)
{
    // Such a character needs two UTF-16 units and would be cut to a wrong one by the cast below.
    if (codePoint > 0xFFFF)
        return '?';
    std::string narrow = Narrow(CP_ACP, std::wstring(1, static_cast<wchar_t>(codePoint)));
    // A double-byte ANSI code page can give two bytes, which do not fit the single char returned.
    return narrow.size() == 1 ? narrow[0] : '?';
}

std::string NarrowFromUtf8(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return Narrow(CP_ACP, Widen(CP_UTF8, utf8));
}

void AppendUtf8FromNarrow(std::string& out, std::string_view narrow)
{
    if (IsAscii(narrow)) {
        out.append(narrow);
        return;
    }
    out += Narrow(CP_UTF8, Widen(CP_ACP, narrow));
}

std::string Cp850FromNarrow(std::string_view narrow)
{
    if (IsAscii(narrow))
        return std::string(narrow);
    return Narrow(kConsoleCodePage, Widen(CP_ACP, narrow));
}

} // namespace QorZel
