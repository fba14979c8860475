/*
 * Pins down how numbers are read from text and written to it, and how text is split at delimiters.
 * Tables hold the exact results for chosen inputs, refused ones included. Reading and writing of
 * doubles is also compared, on random and extreme inputs, with a second way to the same answer: a
 * plain strtod rule for reading, printf and to_chars for writing. These comparisons look at exact
 * bits or characters, so a difference in the last digit or in the sign of a zero fails.
 */
#include "format/Values.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <system_error>

namespace QorZel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct SDoubleCase
{
    const char* text;
    bool ok;
    double value = 0;
};

// A result of zero is accepted if the first character after the sign is "0". So "0.0" passes while
// ".0" is refused, and "1e-400", which underflows to zero, is refused as well. Overflow is no
// failure: "1e400" gives infinity.
const SDoubleCase kDoubles[] = {
    {"12.5", true, 12.5},
    {" \t12.5\t ", true, 12.5},
    {" +5 ", true, 5},
    {"-7.25", true, -7.25},
    {"1e3", true, 1000},
    {"1E-2", true, 0.01},
    {"0x1p3", true, 8},
    {"0x10", true, 16},
    {"-0x10", true, -16},
    {"inf", true, kInf},
    {"-Infinity", true, -kInf},
    {"1e400", true, kInf},
    {"0", true, 0},
    {"00", true, 0},
    {"0.0", true, 0},
    {"0e5", true, 0},
    {".5", true, 0.5},
    {"5.", true, 5},
    {"-.5", true, -0.5},
    // Only the sign is taken before the conversion; what follows is read as strtod reads it.
    {"- 5", true, -5},
    {"--5", true, 5},
    {"+-5", true, -5},
    {".0", false},
    {"-.0", false},
    {"1,5", false},
    {"12a", false},
    {"1e", false},
    {"0x", false},
    {"1\n", false},
    {"1 2", false},
    {"", false},
    {"   ", false},
    {"-", false},
    {"+", false},
    {".", false},
    {"- 0", false},
    {"1e-400", false},
    {"abc", false},
};

TEST(ParseDouble, Table)
{
    for (const SDoubleCase& c : kDoubles) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        double value = -123;
        ASSERT_EQ(ParseDouble(c.text, value), c.ok);
        // After a refusal the value is left unchecked; the integer parsers below promise more and
        // leave it untouched.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(ParseDouble, SignedZeroKeepsItsSign)
{
    double value = 1;
    ASSERT_TRUE(ParseDouble("-0", value));
    EXPECT_EQ(value, 0);
    // Negative and positive zero compare equal, so the sign bit has to be asked for.
    EXPECT_TRUE(std::signbit(value));
    ASSERT_TRUE(ParseDouble("+0", value));
    EXPECT_FALSE(std::signbit(value));
}

TEST(ParseDouble, NotANumberIsANumber)
{
    double value = 0;
    ASSERT_TRUE(ParseDouble(" nan ", value));
    // NaN equals nothing, not even itself, so this case cannot stand in the table.
    EXPECT_TRUE(std::isnan(value));
}

// The rule written out step by step with the C library's own strtod, to compare against.
bool ReferenceParseDouble(const char* text, double& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The sign is taken here and strtod may take another: for "--5" it returns -5, which is
    // negated to 5.
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    char c = *p;
    char* end;
    value = StrtodClassic(p, &end);
    // strtod also returns zero when it converts nothing, as for "abc"; the first character tells
    // that from a written zero. "0x" gets past this test, but its "x" is left over and is refused
    // below.
    if (value == 0.0 && c != '0')
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    // Negating after the conversion turns the zero of "-0" into negative zero.
    if (negative)
        value = -value;
    return true;
}

// Short random texts built from the characters that matter to a number, so that the fast
// path for plain decimals cannot drift from strtod unnoticed.
TEST(ParseDouble, AgreesWithTheRuleOnRandomTexts)
{
    // The digits come about three times over so that many of the texts are real numbers, while the
    // rest still gives broken exponents, hex forms and stray blanks.
    static const char kAlphabet[] = "0123456789012345678901234567890..eE+-  \txXpPaAfFni,";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> length(0, 14);
    // sizeof counts the closing NUL: 51 characters make 52, and the last valid index is 50.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        for (size_t n = length(random); n > 0; --n)
            text += kAlphabet[pick(random)];
        double expected = 0;
        double actual = 0;
        bool expectedOk = ReferenceParseDouble(text.c_str(), expected);
        bool actualOk = ParseDouble(text.c_str(), actual);
        ASSERT_EQ(actualOk, expectedOk) << "text \"" << text << "\"";
        // NaN results may differ in sign and payload bits, so for them it is enough that both
        // sides accept the text.
        if (expectedOk && !std::isnan(expected)) {
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0)
                << "text \"" << text << "\": " << actual << " instead of " << expected;
        }
    }
}

TEST(ParseDouble, AgreesWithTheRuleOnLongAndExtremeDecimals)
{
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
    // 9007199254740992. A text that rounds to zero but starts with another digit is refused, so
    // there just the refusal is compared.
    const char* const texts[] = {
        "2.2250738585072011e-308", // just below the smallest normal number
        "4.9406564584124654e-324", // the smallest subnormal number
        "2.4703282292062327e-324", // half of it: rounds to zero
        "1.7976931348623157e308",
        "1.7976931348623159e308", // rounds up beyond the largest number
        "0.1000000000000000055511151231257827021181583404541015625",
        "9007199254740993",
        "123456789012345678901234567890123456789012345678901234567890e-40",
        "0.000000000000000000000000000000000000000000000000000000000000000001",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        double expected = 0;
        double actual = 0;
        bool expectedOk = ReferenceParseDouble(text, expected);
        ASSERT_EQ(ParseDouble(text, actual), expectedOk);
        if (expectedOk) {
            EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
        }
    }
}

struct SIntCase
{
    const char* text;
    bool ok;
    int value = 0;
};

// Values out of range clamp to the nearest limit instead of failing. A zero with a sign is
// refused, unlike "-0" for ParseDouble, and the number must follow its sign directly.
const SIntCase kInts[] = {
    {"42", true, 42},
    {" \t-3\t ", true, -3},
    {"+7", true, 7},
    {"007", true, 7},
    {"0", true, 0},
    {"00", true, 0},
    {"2147483647", true, INT_MAX},
    {"2147483648", true, INT_MAX},
    {"99999999999", true, INT_MAX},
    {"-2147483648", true, INT_MIN},
    {"-99999999999", true, INT_MIN},
    {"999999999999999999999999999", true, INT_MAX},
    {"4.2", false},
    {"", false},
    {" ", false},
    {"+0", false},
    {"-0", false},
    {"0x10", false},
    {"12a", false},
    {"1 2", false},
    {"1\n", false},
    {"- 5", false},
    {"-", false},
    {"1e3", false},
};

TEST(ParseInt, Table)
{
    for (const SIntCase& c : kInts) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        int value = -123;
        ASSERT_EQ(ParseInt(c.text, value), c.ok);
        // A refused text leaves the caller's value as it was, so a default set beforehand
        // survives.
        EXPECT_EQ(value, c.ok ? c.value : -123);
    }
}

struct SUidCase
{
    const char* text;
    bool ok;
    ZelUid value = 0;
};

constexpr ZelUid kMaxUid = std::numeric_limits<ZelUid>::max();

// A minus sign wraps around as in unsigned arithmetic, so "-1" is the largest value and "-2" one
// less, while too large a number clamps to the largest.
const SUidCase kUids[] = {
    {"0", true, 0},
    {"00042", true, 42},
    {" \t17\t ", true, 17},
    {"+5", true, 5},
    {"18446744073709551615", true, kMaxUid},
    {"18446744073709551616", true, kMaxUid},
    {"99999999999999999999999999", true, kMaxUid},
    {"-1", true, kMaxUid},
    {"-2", true, kMaxUid - 1},
    {"12abc", false},
    {"1.5", false},
    {"", false},
    {"  ", false},
    {"+0", false},
    {"-0", false},
    {"0x1F", false},
};

TEST(ParseUidText, Table)
{
    for (const SUidCase& c : kUids) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        ZelUid value = 123;
        ASSERT_EQ(ParseUidText(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 123u);
    }
}

struct SFormatCase
{
    double value;
    // Digits after the point in the fixed form, significant digits in the general one.
    int precision;
    bool fixed;
    const char* text;
};

// The sign survives rounding to zero, and a tie goes to the even digit: 2.5 without decimals is
// "2". In the general form 0.0001 is still written out, while 0.00001 takes an exponent.
const SFormatCase kFormats[] = {
    {0, 6, true, "0.000000"},
    {-1.25, 6, true, "-1.250000"},
    {12.5, 6, true, "12.500000"},
    {3.14159265, 6, true, "3.141593"},
    {12.3456789, 6, true, "12.345679"},
    {1e20, 6, true, "100000000000000000000.000000"},
    {-0.0, 6, true, "-0.000000"},
    {0.0000004, 6, true, "0.000000"},
    {-0.0000004, 6, true, "-0.000000"},
    {2.5, 0, true, "2"},
    {kInf, 6, true, "inf"},
    {-kInf, 6, true, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), 6, true, "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), 6, true, "-nan"},
    {12.5, 6, false, "12.5"},
    {1234567, 6, false, "1.23457e+06"},
    {0.0001, 6, false, "0.0001"},
    {0.00001, 6, false, "1e-05"},
    {1e20, 6, false, "1e+20"},
    {-0.0, 6, false, "-0"},
    {kInf, 6, false, "inf"},
    {1.0 / 3, 25, true, "0.3333333333333333148296163"},
};

TEST(FormatDouble, Table)
{
    for (const SFormatCase& c : kFormats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDouble(c.value, c.precision, c.fixed), c.text);
    }
}

std::string Printf(const char* format, int precision, double value)
{
    // The longest %f of a double has 309 integer digits.
    char text[512];
    // snprintf returns the full length even when it has to cut, so the buffer must hold the whole
    // text. The largest precision used is 17: sign, 309 digits, point and 17 decimals make 328
    // characters.
    int length = std::snprintf(text, sizeof text, format, precision, value);
    return std::string(text, static_cast<size_t>(length));
}

// The general notation as to_chars gives it, which shares no code with printf: with a precision
// it is defined as %.*g in the classic locale.
std::string General(double value, int precision)
{
    char text[64];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    // An ASSERT would not compile here, as it returns without a value.
    EXPECT_EQ(error, std::errc());
    return std::string(text, end);
}

// Random bit patterns reach every exponent, the huge and the subnormal ones included.
TEST(FormatDouble, EqualsPrintfOnRandomDoubles)
{
    std::mt19937_64 random(7151);
    std::uniform_real_distribution<double> ordinary(-1e7, 1e7);
    for (int round = 0; round < 30000; ++round) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Evenly spread exponents make most bit patterns huge or tiny, so odd rounds take a value
        // of everyday size.
        if (round % 2)
            value = ordinary(random);
        // C libraries differ in the sign they print for NaN; the table holds the program's form.
        if (std::isnan(value))
            continue;
        ASSERT_EQ(FormatDouble(value, 6, true), Printf("%.*f", 6, value)) << "bits " << bits;
        // Runs from 0 to 17. As 18 is even, odd precisions meet the everyday values and even ones
        // the bit patterns.
        int precision = static_cast<int>(round % 18);
        ASSERT_EQ(FormatDouble(value, precision, true), Printf("%.*f", precision, value))
            << "bits " << bits << " precision " << precision;
        ASSERT_EQ(FormatDouble(value, precision, false), General(value, precision))
            << "bits " << bits << " precision " << precision;
    }
}

// The short way of the six-decimal form works from the value's exact binary form; halfway
// cases (k / 2^n with k odd) must round to even as printf rounds them, and values near its
// limit of 9.2e12 must agree whichever way they take.
TEST(FormatDouble, SixDecimalsEqualPrintfOnHalfwayAndBorderValues)
{
    std::mt19937_64 random(20261216);
    for (int round = 0; round < 200000; ++round) {
        // The "| 1" applies after the remainder and makes k odd; n runs from 7 to 46. With n = 7
        // the seventh decimal is a final 5, a true tie: 1/128 = 0.0078125 must give 0.007812.
        double halfway = std::ldexp(static_cast<double>(random() % (uint64_t(1) << 40) | 1),
                                    -static_cast<int>(7 + random() % 40));
        // Within 10000 on either side of the limit, in steps of 0.001.
        double border = 9.2e12 + static_cast<double>(random() % 20000000) / 1000 - 10000;
        double decimal =
            static_cast<double>(static_cast<int64_t>(random() % 20000000000000)) / 1000000 - 1e7;
        for (double value : {halfway, -halfway, border, -border, decimal}) {
            ASSERT_EQ(FormatDouble(value, 6, true), Printf("%.*f", 6, value))
                << "value " << std::hexfloat << value;
        }
    }
    for (double value : {0.0078125, 0.0000005, 2.5e-7, 9.2e12, 9223372036854.775, 4.9e-324}) {
        EXPECT_EQ(FormatDouble(value, 6, true), Printf("%.*f", 6, value)) << value;
    }
}

struct SSplitCase
{
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
};

// Every character of the delimiters splits on its own, and n splits give n + 1 pieces, empty ones
// included. So an empty text is one empty piece, not none.
const SSplitCase kSplits[] = {
    {"1.2", ".", {"1", "2"}},
    {"", ".", {""}},
    {"1.", ".", {"1", ""}},
    {".1", ".", {"", "1"}},
    {"1..2", ".", {"1", "", "2"}},
    {".", ".", {"", ""}},
    {"12", ".", {"12"}},
    {"12:30:45", ":", {"12", "30", "45"}},
    {"a.b:c", ".:", {"a", "b", "c"}},
    {"a.b", "", {"a.b"}},
};

TEST(SplitText, Table)
{
    for (const SSplitCase& c : kSplits) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" at \"" + c.delimiters + "\"");
        EXPECT_EQ(SplitText(c.text, c.delimiters), c.pieces);
    }
}

TEST(NextToken, StepsThroughPiecesAndEndsWithTheEndMarker)
{
    const std::string text = "4.10";
    std::string token = "old";
    size_t position = 0;
    NextToken(text, ".", token, position);
    EXPECT_EQ(token, "4");
    // Just past the point at index 1, where the next call goes on.
    EXPECT_EQ(position, 2u);
    NextToken(text, ".", token, position);
    EXPECT_EQ(token, "10");
    EXPECT_EQ(position, std::string::npos);
}

TEST(NextToken, PositionAtOrBeyondTheEndGivesAnEmptyLastPiece)
{
    // The start equal to the length is what a trailing delimiter leaves behind: after the point of
    // "1." the position is 2, and one empty piece is still due.
    for (size_t start : {size_t(3), size_t(9), std::string::npos}) {
        SCOPED_TRACE(start);
        std::string token = "old";
        size_t position = start;
        NextToken("abc", ".", token, position);
        EXPECT_EQ(token, "");
        EXPECT_EQ(position, std::string::npos);
    }
}

} // namespace
} // namespace QorZel
