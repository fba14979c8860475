#include "platform/CodePage.h"
#include "platform/Console.h"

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

// Code page 850 for each byte of the upper half of Windows-1252, as the two code page charts
// give them: the character a 1252 byte stands for, found in the 850 chart. Of 0x80 to 0x9F only
// "ƒ" (0x83) is in code page 850; every character Windows-1252 holds from 0xA0 on is.
const unsigned char kCp850OfUpperHalf[128] = {
    '?',  '?',  '?',  0x9F, '?',  '?',  '?',  '?',  // 0x80
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // 0x88
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // 0x90
    '?',  '?',  '?',  '?',  '?',  '?',  '?',  '?',  // 0x98
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, // 0xA0
    0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE, // 0xA8
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, // 0xB0
    0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8, // 0xB8
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, // 0xC0
    0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8, // 0xC8
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, // 0xD0
    0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1, // 0xD8
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, // 0xE0
    0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B, // 0xE8
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, // 0xF0
    0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98, // 0xF8
};

TEST(CodePage, ConsoleConversionOfTheWholeUpperHalf)
{
    std::string narrow;
    std::string expected;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        char cp850 = static_cast<char>(kCp850OfUpperHalf[byte - 0x80]);
        EXPECT_EQ(ConvertToConsoleText(std::string(1, static_cast<char>(byte))),
                  std::string(1, cp850));
        narrow.push_back(static_cast<char>(byte));
        expected.push_back(cp850);
    }
    EXPECT_EQ(ConvertToConsoleText(narrow), expected);
}

} // namespace
} // namespace QorZel
