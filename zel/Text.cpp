/*
 * Formats numbers and text for messages, CSV and JSON. Numbers have six decimals in fixed
 * notation, and Number gives empty text for what is not finite, which callers use as the sign of a
 * missing value. Quoted and JsonString share one escaping loop and differ only in how they write
 * control characters without a short escape.
 */
#include "zel/Text.h"

#include "geometry/Angles.h"
#include "platform/CodePage.h"

#include <charconv>
#include <cmath>

namespace QorZel::Zel {
namespace {

// Every control character, and the ones a reader would take for the text's end.
template <class Escape> std::string Escaped(std::string_view utf8, Escape escape)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        // The test is on the unsigned byte: bytes from 0x80 up pass unchanged, which keeps UTF-8
        // sequences whole, whereas a signed char would make them negative.
        if (byte >= 0x20 && c != '"' && c != '\\' && byte != 0x7F) {
            out += c;
            continue;
        }
        out += escape(byte);
    }
    return out;
}

std::string Hex(unsigned char byte, const char* prefix, int digits)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text = prefix;
    // Highest digit first: byte 0x1F with 4 digits gives "001f".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += kDigits[(byte >> shift) & 0xF];
    return text;
}

} // namespace

std::string Number(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[400]; // room for the largest double in fixed notation
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // A tiny negative value such as -0.0000001 rounds to this.
    if (text == "-0.000000")
        return "0.000000";
    return text;
}

std::string Figure(double value)
{
    return std::isfinite(value) ? Number(value) : "not finite";
}

std::string Gon(double gon)
{
    std::string text = Number(Geometry::NormalGon(gon));
    // The angle is normalized before rounding, so 399.9999999 would print as a full circle.
    return text == "400.000000" ? "0.000000" : text;
}

std::string Utf8(std::string_view narrow)
{
    std::string text;
    AppendUtf8FromNarrow(text, narrow);
    return text;
}

namespace {

// The escape of a byte both forms share, or empty for one they escape each in their own way.
std::string CommonEscape(unsigned char byte)
{
    switch (byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        return {};
    }
}

} // namespace

std::string Quoted(std::string_view utf8)
{
    std::string text = "\"";
    text += Escaped(utf8, [](unsigned char byte) {
        std::string escape = CommonEscape(byte);
        return escape.empty() ? Hex(byte, "\\x", 2) : escape;
    });
    return text += '"';
}

std::string JsonString(std::string_view utf8)
{
    std::string text = "\"";
    text += Escaped(utf8, [](unsigned char byte) {
        std::string escape = CommonEscape(byte);
        return escape.empty() ? Hex(byte, "\\u", 4) : escape;
    });
    return text += '"';
}

std::string CsvField(std::string_view utf8)
{
    // Only a field with a separator, quote or line break is quoted; a"b becomes "a""b".
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(utf8);
    std::string field = "\"";
    for (char c : utf8) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + "\"";
}

std::string Count(size_t count, std::string_view one, std::string_view many)
{
    // Zero takes the plural.
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace QorZel::Zel
