#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace QorZel {
namespace {

// Windows-1252 from 0x80 to 0x9F; the five undefined bytes stand for the C1 control of the same
// value.
const char32_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char32_t Expected1252(int byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighBlock[byte - 0x80] : static_cast<char32_t>(byte);
}

TEST(CodePage, NarrowToUnicode)
{
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(CodePointFromNarrow(static_cast<unsigned char>(byte)), Expected1252(byte));
    }
}

TEST(CodePage, UnicodeToNarrowInvertsEveryByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(NarrowFromCodePoint(Expected1252(byte)), static_cast<char>(byte));
    }
}

TEST(CodePage, CharactersWindows1252LacksBecomeQuestionMarks)
{
    // The C1 controls other than the five undefined bytes have a printable character in their
    // place, so they are lacking too.
    const char32_t lacking[] = {0x0080, 0x0082, 0x0091, 0x009F, 0x0100,  0x0131,  0x0391,
                                0x20AD, 0x2028, 0xFFFD, 0xFFFF, 0x1F600, 0x10FFFF};
    for (char32_t codePoint : lacking) {
        SCOPED_TRACE(static_cast<unsigned>(codePoint));
        EXPECT_EQ(NarrowFromCodePoint(codePoint), '?');
    }
}

struct SUtf8Case
{
    std::string utf8;
    std::string narrow;
};

const SUtf8Case kUtf8[] = {
    {"", ""},
    {"plain ASCII\t\n", "plain ASCII\t\n"},
    {std::string("a\0b", 3), std::string("a\0b", 3)},
    {"ung\xC3\xBCltig", "ung\xFCltig"},
    {"\xC3\xA4\xC3\xB6\xC3\x9F\xC3\xBF", "\xE4\xF6\xDF\xFF"},
    {"\xC2\xA0\xC2\xA9", "\xA0\xA9"},
    {"\xE2\x82\xAC!", "\x80!"},
    {"\xE2\x80\x9Equote\xE2\x80\x9C", "\x84quote\x93"},
    {"\xC5\xB8\xC5\xBD", "\x9F\x8E"},
    // The undefined bytes come back from their C1 controls.
    {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
    // One '?' per lacking character, whatever its UTF-8 length.
    {"\xC4\x80", "?"},
    {"\xE4\xB8\xAD\xE6\x96\x87", "??"},
    {"x\xF0\x9F\x98\x80y", "x?y"},
    {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "??"},
    {"\xC2\x80x", "?x"},
};

TEST(CodePage, Utf8ToNarrow)
{
    for (const SUtf8Case& row : kUtf8) {
        SCOPED_TRACE(row.utf8);
        EXPECT_EQ(NarrowFromUtf8(row.utf8), row.narrow);
    }
}

TEST(CodePage, NarrowToUtf8)
{
    std::string out = "kept:";
    AppendUtf8FromNarrow(out, "\x80\x81\xFCz\xA0");
    EXPECT_EQ(out, "kept:\xE2\x82\xAC\xC2\x81\xC3\xBCz\xC2\xA0");

    // Every narrow text survives the trip through Unicode.
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    std::string utf8;
    AppendUtf8FromNarrow(utf8, all);
    EXPECT_EQ(NarrowFromUtf8(utf8), all);
}

struct SConsoleCase
{
    std::string narrow;
    std::string cp850;
};

const SConsoleCase kConsole[] = {
    {"", ""},
    {"Line 1: \"x\" <>&", "Line 1: \"x\" <>&"},
    {"\xFC", "\x81"},                                 // ü
    {"\xE4\xF6\xC4\xD6\xDC", "\x84\x94\x8E\x99\x9A"}, // ä ö Ä Ö Ü
    {"\xDF", "\xE1"},                                 // ß
    {"\xE9\xE8\xC9", "\x82\x8A\x90"},                 // é è É
    {"\x83\xA3\xD7", "\x9F\x9C\x9E"},                 // ƒ £ ×
    {"\x80", "?"},                                    // €
    {"5 \x80!", "5 ?!"},
    {"Das Format des \"Version\"-Attributes ist ung\xFCltig.",
     "Das Format des \"Version\"-Attributes ist ung\x81ltig."},
};

TEST(CodePage, NarrowToConsole)
{
    for (const SConsoleCase& row : kConsole) {
        SCOPED_TRACE(row.narrow);
        EXPECT_EQ(Cp850FromNarrow(row.narrow), row.cp850);
    }
}

} // namespace
} // namespace QorZel
