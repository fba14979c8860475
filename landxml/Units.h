#pragma once

#include <optional>
#include <string_view>

// The units a LandXML file names in its "Units" element, and its numbers as text.
namespace QorZel::LandXml {

inline constexpr std::string_view kNamespace = "http://www.landxml.org/schema/LandXML-1.2";

// The angular units of LandXML 1.2, for directions and angles alike.
enum class AngleUnit
{
    Radians,
    Grads,
    DecimalDegrees,
    DegreesMinutesSeconds, // "decimal dd.mm.ss": 12.3045 is 12 degrees 30 minutes 45 seconds
};

// The unit of that name ("radians", "grads", "decimal degrees", "decimal dd.mm.ss").
std::optional<AngleUnit> AngleUnitNamed(std::string_view name);

// An angle or direction written in the unit, in gon; none when the text is no such angle.
std::optional<double> GonFromAngleText(std::string_view text, AngleUnit unit);

// A number of LandXML (xs:double), blanks around it allowed; none when it is not one or not
// finite.
std::optional<double> ParseNumber(std::string_view text);

// A radius: a number, or "INF" for an infinite one, which comes back as 0, the way ZEL writes
// it; a radius of 0 is none. Its sign is not its own: it comes from "rot".
std::optional<double> ParseRadius(std::string_view text);

} // namespace QorZel::LandXml
