/*
 * Converts Windows-1252 text to and from Unicode by plain arithmetic and one 32-entry table, and
 * to code page 850 through a table that iconv fills on first use. UTF-8 input is decoded character
 * by character and handed to NarrowFromCodePoint; on the way out each byte goes through
 * CodePointFromNarrow and AppendUtf8. The code page 850 table is the only state kept between
 * calls, and it does not change once built.
 */
#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <iconv.h>

namespace QorZel {
namespace {

// 0x80 to 0x9F are the only bytes where Windows-1252 differs from ISO-8859-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough because the values come from CodePointFromNarrow and stay below 0x10000:
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        return;
    }
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// Built once from the system's own code page 850 converter, so no table is kept by hand.
std::array<char, 256> BuildCp850Table()
{
    std::array<char, 256> table{};
    iconv_t cd = iconv_open("CP850", "UTF-32LE");
    for (int b = 0; b < 256; ++b) {
        // A high byte keeps '?' when the converter cannot be opened or has no single byte for it.
        table[b] = b < 0x80 ? static_cast<char>(b) : '?';
        if (b < 0x80 || cd == reinterpret_cast<iconv_t>(-1))
            continue;
        uint32_t cp = CodePointFromNarrow(static_cast<unsigned char>(b));
        // Lowest byte first, to match the UTF-32LE named in iconv_open whatever the byte order of
        // the machine.
        unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                               static_cast<unsigned char>(cp >> 16), 0};
        char out[8];
        char* inPtr = reinterpret_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        // Puts the converter back in its initial state, so that a failed byte cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            outPtr - out == 1)
            table[b] = out[0];
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return table;
}

} // namespace

char32_t CodePointFromNarrow(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// The ranges that map to themselves go first; the rest is searched in the table, where the index
// gives the byte: 0x2122 stands at index 25, so the result is 0x99.
char NarrowFromCodePoint(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string NarrowFromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Keeps the payload bits of the lead byte: 0xE2 has length 3, so the mask is 0x3F >> 2 =
        // 0x0F and 2 remains.
        char32_t cp = lead & (0x3F >> (length - 1));
        // A sequence cut off by the end of the text is not read past it; the step by length then
        // ends the outer loop.
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(NarrowFromCodePoint(cp));
        i += length;
    }
    return out;
}

void AppendUtf8FromNarrow(std::string& out, std::string_view narrow)
{
    for (char c : narrow)
        AppendUtf8(out, CodePointFromNarrow(static_cast<unsigned char>(c)));
}

std::string Cp850FromNarrow(std::string_view narrow)
{
    static const std::array<char, 256> table = BuildCp850Table();
    std::string out;
    out.reserve(narrow.size());
    for (char c : narrow)
        out.push_back(table[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace QorZel
