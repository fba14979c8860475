/*
 * Converts numbers to and from text and cuts text at delimiters. The parsers refuse a zero not
 * written with a leading 0 and anything but blanks after the number. Doubles pass through a chain
 * of converters, the fastest first, each handing on what it cannot take. FormatDouble works the
 * same way: an empty result from FormatFixedSix sends the value on to the general route. SplitText
 * calls NextToken until the position becomes npos.
 */
#include "format/Values.h"

#include "platform/Locale.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QorZel {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* text)
{
    while (IsBlank(*text))
        ++text;
    return text;
}

bool OnlyBlanksFollow(const char* text)
{
    return *SkipBlanks(text) == '\0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits with an optional point and at most 19 digits, nearly every number of a ZEL
// file: they make an integer that a double holds exactly, and one division by an exact power
// of ten rounds correctly, so the result is strtod's. False for anything else.
bool ConvertPlainDecimal(const char* text, double& value, const char*& end)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t digits = 0;
    const char* p = text;
    for (; IsDigit(*p); ++p)
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    ptrdiff_t count = p - text;
    ptrdiff_t decimals = 0;
    if (*p == '.') {
        const char* fraction = ++p;
        for (; IsDigit(*p); ++p)
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        decimals = p - fraction;
        count += decimals;
    }
    // Up to 19 digits fit in 64 bits, so the count drops any sum that wrapped around and keeps
    // decimals inside the table. For 12.5 the digits are 125 with one decimal, and 125 / 10 gives
    // 12.5.
    if (count == 0 || count > 19 || digits > (uint64_t(1) << 53) || *p == 'e' || *p == 'E' ||
        *p == 'x' || *p == 'X')
        return false;
    value = static_cast<double>(digits) / kPowersOfTen[decimals];
    end = p;
    return true;
}

// strtod in the classic locale; plain decimals and from_chars first, since they give the same
// correctly rounded result for plain decimal text and are much faster.
double ConvertDouble(const char* text, const char*& end)
{
    double plain;
    if (ConvertPlainDecimal(text, plain, end))
        return plain;
    if (IsDigit(*text) || *text == '.') {
        double value;
        auto [ptr, ec] = std::from_chars(text, text + std::char_traits<char>::length(text), value);
        // from_chars reads 0x1A as 0 and stops at the x, where strtod reads a hexadecimal number,
        // so such text goes on to StrtodClassic, as does a value out of range.
        if (ec == std::errc() && *ptr != 'x' && *ptr != 'X') {
            end = ptr;
            return value;
        }
    }
    char* stop;
    double value = StrtodClassic(text, &stop);
    end = stop;
    return value;
}

} // namespace

bool ParseDouble(const char* text, double& value)
{
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    // Taken after the sign, so -0 counts as a written zero, while .0 and text without a number,
    // which also give 0, are refused below.
    char first = *p;
    const char* end;
    double result = ConvertDouble(p, end);
    value = result;
    if (result == 0.0 && first != '0')
        return false;
    if (!OnlyBlanksFollow(end))
        return false;
    if (negative)
        value = -value;
    return true;
}

bool ParseInt(const char* text, int& value)
{
    char first = *SkipBlanks(text);
    char* end;
    errno = 0;
    long result = strtol(text, &end, 10);
    if (result > INT_MAX)
        result = INT_MAX;
    if (result < INT_MIN)
        result = INT_MIN;
    // Here the sign itself is the first character, so -0 is refused, unlike in ParseDouble. Empty
    // text ends here too, since strtol gives 0 for it.
    if (result == 0 && first != '0')
        return false;
    if (!OnlyBlanksFollow(end))
        return false;
    value = static_cast<int>(result);
    return true;
}

bool ParseUidText(const char* text, ZelUid& uid)
{
    char first = *SkipBlanks(text);
    char* end;
    unsigned long long result = strtoull(text, &end, 10);
    if (result == 0 && first != '0')
        return false;
    if (!OnlyBlanksFollow(end))
        return false;
    uid = result;
    return true;
}

// The digits of 00 to 99, two by two.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes two digits, 00 to 99, before p and returns where they start.
char* PutTwoDigits(char* p, uint32_t twoDigits)
{
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + 2 * twoDigits, 2);
    return p;
}

std::string_view FormatFixedSix(double value, SixDecimalsBuffer& buffer)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (exponent == 0x7FF)
        return {};
    if (exponent == 0)
        exponent = 1; // subnormal
    else
        mantissa |= uint64_t(1) << 52;
    // value = mantissa * 2^-shift; millionths = value * 10^6 rounded to nearest, ties to even.
    int shift = 1075 - exponent;
    // The 1075 is the exponent bias 1023 plus the 52 fraction bits, so 1.0 has mantissa 2^52 and
    // shift 52.
    unsigned __int128 millionths;
    if (shift <= 0) {
        if (shift < -10)
            return {};
        millionths = static_cast<unsigned __int128>(mantissa << -shift) * 1000000u;
    } else if (shift >= 128) {
        // The value is below 2^-75 here, far under half a millionth, and shifting a 128-bit
        // integer by 128 or more is undefined.
        millionths = 0;
    } else {
        unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 1000000u;
        millionths = scaled >> shift;
        // The remainder decides the rounding: 0.0078125 is 7812.5 millionths, a tie that stays at
        // the even 7812, while 0.0234375 is 23437.5 and goes up to 23438.
        unsigned __int128 rest = scaled - (millionths << shift);
        unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (millionths & 1)))
            ++millionths;
    }
    if (millionths >> 63)
        return {};
    // The text is built backwards from the buffer's end. Below 2^63 millionths the whole part has
    // at most 13 digits, so with sign, point and decimals it takes at most 21 of the 32
    // characters.
    char* end = buffer + sizeof buffer;
    char* p = end;
    uint64_t whole = static_cast<uint64_t>(millionths) / 1000000;
    uint32_t fraction = static_cast<uint32_t>(static_cast<uint64_t>(millionths) % 1000000);
    // Three pairs whatever the value, which keeps the leading zeros: 7812 is written as 12, 78 and
    // 00 and reads 007812.
    for (int i = 0; i < 3; ++i, fraction /= 100)
        p = PutTwoDigits(p, fraction % 100);
    *--p = '.';
    while (whole >= 100) {
        p = PutTwoDigits(p, static_cast<uint32_t>(whole % 100));
        whole /= 100;
    }
    if (whole >= 10)
        p = PutTwoDigits(p, static_cast<uint32_t>(whole));
    else
        *--p = static_cast<char>('0' + whole);
    // Taken from the sign bit, so -0.0 and negative values that round to zero keep their minus, as
    // in printf.
    if (bits >> 63)
        *--p = '-';
    // The view points into the caller's buffer and has no terminating null.
    return {p, static_cast<size_t>(end - p)};
}

std::string FormatDouble(double value, int precision, bool fixed)
{
    if (fixed && precision == 6) {
        SixDecimalsBuffer six;
        if (std::string_view text = FormatFixedSix(value, six); !text.empty())
            return std::string(text);
    }
    // Holds the longest fixed double at 20 decimals: sign, 309 digits, point and 20 more make 331.
    char buffer[400];
    if (fixed && precision >= 0 && precision <= 20) {
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::fixed, precision);
        if (ec == std::errc())
            return std::string(buffer, ptr);
    }
    const char* format = fixed ? "%.*f" : "%.*g";
    int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (length >= 0 && static_cast<size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string FormatInt(int32_t value)
{
    return std::to_string(value);
}

std::string FormatUid(ZelUid uid)
{
    return std::to_string(uid);
}

void NextToken(const std::string& text, const std::string& delimiters, std::string& token,
               size_t& position)
{
    if (!delimiters.empty() && position < text.size()) {
        size_t found = text.find_first_of(delimiters, position);
        if (found != std::string::npos) {
            token = text.substr(position, found - position);
            position = found + 1;
            return;
        }
    }
    // A text that ends in a delimiter leaves the position at its size, so one more call gives a
    // last, empty piece.
    token = position < text.size() ? text.substr(position) : std::string();
    position = std::string::npos;
}

std::vector<std::string> SplitText(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    size_t position = 0;
    while (position != std::string::npos) {
        std::string token;
        NextToken(text, delimiters, token, position);
        pieces.push_back(std::move(token));
    }
    return pieces;
}

} // namespace QorZel
