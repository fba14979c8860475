#include "format/Values.h"

#include "platform/Locale.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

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

// strtod in the classic locale; from_chars first, since it gives the same correctly rounded
// result for plain decimal text and is much faster.
double ConvertDouble(const char* text, const char*& end)
{
    if ((*text >= '0' && *text <= '9') || *text == '.') {
        double value;
        auto [ptr, ec] = std::from_chars(text, text + std::char_traits<char>::length(text), value);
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

std::string FormatDouble(double value, int precision, bool fixed)
{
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
