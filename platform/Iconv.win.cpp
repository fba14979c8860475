/*
 * Offers the iconv calls on top of the Windows code page functions, with UTF-8 and UTF-32LE as the
 * only targets. iconv_open chooses the decoder: DecodeUnicode for UTF-16 and UTF-32 input,
 * MultiByteToWideChar for the rest. iconv finds where a character ends by trying longer and longer
 * runs of bytes until DecodeOne accepts one, and Emit writes it out. The SConversion is the
 * descriptor itself; iconv only reads it, and iconv_close frees it.
 */
#include "platform/windows/iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct SCodePageName
{
    const char* name;
    unsigned codePage;
};

// Names as documents declare them; "windows-N", "cpN" and "ibmN" name code page N directly.
const SCodePageName kNames[] = {
    {"UTF-8", CP_UTF8},    {"UTF8", CP_UTF8},      {"US-ASCII", 20127},    {"ASCII", 20127},
    {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592},  {"ISO-8859-3", 28593},  {"ISO-8859-4", 28594},
    {"ISO-8859-5", 28595}, {"ISO-8859-6", 28596},  {"ISO-8859-7", 28597},  {"ISO-8859-8", 28598},
    {"ISO-8859-9", 28599}, {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605}, {"Latin1", 28591},
    {"Shift_JIS", 932},    {"SJIS", 932},          {"MS_Kanji", 932},      {"csShiftJIS", 932},
    {"x-sjis", 932},       {"EUC-JP", 20932},      {"EUC-KR", 51949},      {"GB2312", 936},
    {"GBK", 936},          {"GB18030", 54936},     {"Big5", 950},          {"KOI8-R", 20866},
    {"KOI8-U", 21866},     {"ISO-2022-JP", 50220}, {"UTF-16LE", 1200},     {"UTF-16BE", 1201},
    {"macintosh", 10000},
};

// When unitBytes is not 0, from and flags go unused and DecodeUnicode does the work.
struct SConversion
{
    unsigned from;
    bool toUtf8; // else UTF-32LE
    // The longest run of bytes tried for one character.
    unsigned maxLength;
    DWORD flags;
    unsigned unitBytes = 0; // UTF-16 or UTF-32, which the code page functions do not read
    bool bigEndian = false;
};

struct SUnicodeName
{
    const char* name;
    unsigned unitBytes;
    bool bigEndian;
};

// Searched before kNames, so with a supported target these names do not get as far as the code
// page numbers listed there.
const SUnicodeName kUnicodeNames[] = {
    {"UTF-16LE", 2, false},
    {"UTF-16BE", 2, true},
    {"UTF-32LE", 4, false},
    {"UTF-32BE", 4, true},
};

uint32_t Unit(const char* bytes, unsigned size, bool bigEndian)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
        // Takes the most significant byte first in either order: the little-endian bytes 41 30
        // give 0x3041.
        unsigned byte = static_cast<unsigned char>(bytes[bigEndian ? i : size - 1 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

// One UTF-16 or UTF-32 character of exactly length bytes.
bool DecodeUnicode(const SConversion& conversion, const char* bytes, unsigned length,
                   uint32_t& codePoint)
{
    unsigned size = conversion.unitBytes;
    // iconv tries lengths 1, 2, 3 and 4 in turn; those that end inside a unit are refused here.
    if (length % size != 0)
        return false;
    uint32_t first = Unit(bytes, size, conversion.bigEndian);
    if (size == 4) {
        codePoint = first;
        return length == 4 && first <= 0x10FFFF && (first < 0xD800 || first > 0xDFFF);
    }
    if (first < 0xD800 || first > 0xDFFF) {
        codePoint = first;
        return length == 2;
    }
    // A high surrogate is refused at length 2, which sends iconv on to length 4; a low surrogate
    // in first place is refused at both.
    if (length != 4 || first > 0xDBFF)
        return false;
    uint32_t second = Unit(bytes + 2, 2, conversion.bigEndian);
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. With a wrong second unit the value means
    // nothing, and the next line refuses it.
    codePoint = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    return second >= 0xDC00 && second <= 0xDFFF;
}

bool StartsWithNoCase(const char* text, const char* prefix, const char*& rest)
{
    size_t length = std::strlen(prefix);
    if (_strnicmp(text, prefix, length) != 0)
        return false;
    rest = text + length;
    return true;
}

// The table goes first, then the number after a known prefix: "cp1252" and "windows-1252" both
// give 1252. 0 means the name is unknown.
unsigned CodePageOf(const char* name)
{
    for (const SCodePageName& entry : kNames) {
        if (_stricmp(name, entry.name) == 0)
            return entry.codePage;
    }
    const char* number = nullptr;
    if (!StartsWithNoCase(name, "windows-", number) && !StartsWithNoCase(name, "cp", number) &&
        !StartsWithNoCase(name, "ibm", number))
        return 0;
    char* end = nullptr;
    unsigned long codePage = std::strtoul(number, &end, 10);
    // Refuses a prefix without digits, anything after the digits, and numbers beyond 65535.
    if (end == number || *end != '\0' || codePage == 0 || codePage > 65535)
        return 0;
    return static_cast<unsigned>(codePage);
}

// Code pages whose conversion takes no flags (stateful or symbol ones).
DWORD FlagsFor(unsigned codePage)
{
    // MultiByteToWideChar fails outright when given a flag the code page does not take. 54936 is
    // in the list but does take this one.
    if ((codePage >= 50220 && codePage <= 50229) || codePage == 52936 || codePage == 54936 ||
        (codePage >= 57002 && codePage <= 57011) || codePage == 65000 || codePage == 42)
        return codePage == 54936 ? MB_ERR_INVALID_CHARS : 0;
    return MB_ERR_INVALID_CHARS;
}

bool Emit(const SConversion& conversion, uint32_t codePoint, char*& out, size_t& outLeft)
{
    unsigned char bytes[4];
    size_t length = 4;
    if (!conversion.toUtf8) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(codePoint >> (8 * i));
    } else if (codePoint < 0x80) {
        bytes[0] = static_cast<unsigned char>(codePoint);
        length = 1;
    } else if (codePoint < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        length = 2;
    } else if (codePoint < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6.
        bytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    // Checked before anything is copied, so the output always ends on a whole character.
    if (outLeft < length)
        return false;
    std::memcpy(out, bytes, length);
    out += length;
    outLeft -= length;
    return true;
}

// The code point of exactly length bytes, when they form one character.
bool DecodeOne(const SConversion& conversion, const char* bytes, unsigned length,
               uint32_t& codePoint)
{
    if (conversion.unitBytes)
        return DecodeUnicode(conversion, bytes, length, codePoint);
    wchar_t wide[4];
    int units = MultiByteToWideChar(conversion.from, conversion.flags, bytes,
                                    static_cast<int>(length), wide, 4);
    // One unit must be a whole character, not half of a surrogate pair.
    if (units == 1 && !(wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) {
        codePoint = wide[0];
        return true;
    }
    // Two units count only as a surrogate pair; two separate characters are refused, so one call
    // never swallows both.
    if (units == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
        wide[1] <= 0xDFFF) {
        codePoint = 0x10000 + ((wide[0] - 0xD800u) << 10) + (wide[1] - 0xDC00u);
        return true;
    }
    return false;
}

} // namespace

iconv_t iconv_open(const char* toCode, const char* fromCode)
{
    bool toUtf8 = _stricmp(toCode, "UTF-8") == 0;
    for (const SUnicodeName& entry : kUnicodeNames) {
        if (_stricmp(fromCode, entry.name) == 0 && (toUtf8 || _stricmp(toCode, "UTF-32LE") == 0))
            return new SConversion{0, toUtf8, 4, 0, entry.unitBytes, entry.bigEndian};
    }
    unsigned from = CodePageOf(fromCode);
    CPINFO info;
    // GetCPInfo fails for a code page this system does not have, so a name from the table can
    // still be refused.
    if ((!toUtf8 && _stricmp(toCode, "UTF-32LE") != 0) || from == 0 || !GetCPInfo(from, &info)) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    unsigned maxLength = from == CP_UTF8 || from == 54936 ? 4 : info.MaxCharSize;
    return new SConversion{from, toUtf8, maxLength, FlagsFor(from)};
}

// in and out move on after each character, so after an error they stand at the first one not
// converted.
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    if (!in || !*in)
        return 0; // no shift state is kept between calls
    const auto& conversion = *static_cast<SConversion*>(cd);
    while (*inLeft > 0) {
        uint32_t codePoint = 0;
        unsigned length = 1;
        // The shortest accepted run wins: in UTF-8, E2 82 AC is refused at lengths 1 and 2 and
        // accepted at 3.
        while (length <= conversion.maxLength && length <= *inLeft &&
               !DecodeOne(conversion, *in, length, codePoint))
            ++length;
        if (length > conversion.maxLength || length > *inLeft) {
            // With fewer bytes left than the longest character, the input counts as cut off and
            // the caller may add more: a lone E2 at the end of UTF-8 gives EINVAL. With enough
            // bytes it is EILSEQ.
            errno = *inLeft < conversion.maxLength ? EINVAL : EILSEQ;
            return static_cast<size_t>(-1);
        }
        // The input has not moved yet, so a call with more room decodes the same character again.
        if (!Emit(conversion, codePoint, *out, *outLeft)) {
            errno = E2BIG;
            return static_cast<size_t>(-1);
        }
        *in += length;
        *inLeft -= length;
    }
    return 0;
}

int iconv_close(iconv_t cd)
{
    // Takes only what iconv_open made; its failure value of -1 is no object and must not come
    // here.
    delete static_cast<SConversion*>(cd);
    return 0;
}
