/*
 * Turns LandXML text for numbers, angles and radii into doubles, with angles coming out in gon.
 * AngleUnitNamed picks the unit that GonFromAngleText takes; radians, grads and decimal degrees go
 * through ParseNumber and are scaled, while the dd.mmss form is split by its digits. Text that
 * does not fit gives nullopt, so a caller tests the result before using it.
 */
#include "landxml/Units.h"

#include "xml/XmlNames.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace QorZel::LandXml {
namespace {

// A full circle is 400 gon or 360 degrees, so 90 degrees become 100 gon.
constexpr double kGonPerDegree = 400.0 / 360.0;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bool AllDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// dd.mmss...: the digits after the point are two of minutes, two of seconds and the seconds'
// decimals; missing ones are zeros, as in the number they are.
std::optional<double> GonFromDegreesMinutesSeconds(std::string_view text)
{
    // The sign is set aside and applied to the finished sum: in "-0.3000" the whole degrees are 0
    // and could not carry it to the minutes.
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string fraction(point == std::string_view::npos ? "" : text.substr(point + 1));
    if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction))
        return std::nullopt;
    // "12.3" is padded to "3000", so it means 30 minutes and not 3. Four digits also keep the
    // substr calls below within range.
    fraction.resize(std::max<size_t>(fraction.size(), 4), '0');
    std::optional<double> degrees = ParseNumber(whole);
    double minutes = std::stod(fraction.substr(0, 2));
    double seconds = std::stod(fraction.substr(2, 2) + "." + fraction.substr(4) + "0");
    if (!degrees || minutes >= 60.0 || seconds >= 60.0)
        return std::nullopt;
    // 12.3045 gives 12 + 0.5 + 0.0125 = 12.5125 degrees, about 13.903 gon.
    double value = (*degrees + minutes / 60.0 + seconds / 3600.0) * kGonPerDegree;
    return negative ? -value : value;
}

} // namespace

std::optional<AngleUnit> AngleUnitNamed(std::string_view name)
{
    if (name == "radians")
        return AngleUnit::Radians;
    if (name == "grads")
        return AngleUnit::Grads;
    if (name == "decimal degrees")
        return AngleUnit::DecimalDegrees;
    if (name == "decimal dd.mm.ss")
        return AngleUnit::DegreesMinutesSeconds;
    return std::nullopt;
}

std::optional<double> GonFromAngleText(std::string_view text, AngleUnit unit)
{
    if (unit == AngleUnit::DegreesMinutesSeconds)
        return GonFromDegreesMinutesSeconds(TrimXmlSpace(text));
    std::optional<double> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    switch (unit) {
    case AngleUnit::Radians:
        return *value * 200.0 / std::numbers::pi;
    case AngleUnit::DecimalDegrees:
        return *value * kGonPerDegree;
    // Grads are gon already and need no scaling; the dd.mm.ss unit has returned above.
    default:
        return *value;
    }
}

std::optional<double> ParseNumber(std::string_view text)
{
    text = TrimXmlSpace(text);
    // from_chars takes a leading minus but no plus, which xs:double allows.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text[0] == '+')
        return std::nullopt;
    // from_chars would take "inf" and "nan", which are no numbers here.
    for (char c : text) {
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+')
            return std::nullopt;
    }
    double value = 0.0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Stopping early is a failure too: "1.5-2" parses as 1.5 and leaves "-2" behind.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ParseRadius(std::string_view text)
{
    if (EqualNoCase(TrimXmlSpace(text), "INF"))
        return 0.0;
    std::optional<double> radius = ParseNumber(text);
    // A written 0 is refused, so a returned 0 can only mean "INF".
    if (!radius || !(*radius > 0.0))
        return std::nullopt;
    return radius;
}

} // namespace QorZel::LandXml
