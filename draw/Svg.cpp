/*
 * Builds SVG markup as strings and works out the numbers and labels that go into it. Coordinates
 * pass through Px, so paths and elements share one rounding rule, and text content passes through
 * XmlText. A label takes the step as well as the value, because DecimalsFor turns the step into
 * the number of decimals. The functions keep no state between calls; each returns a fragment for
 * the caller to join.
 */
#include "draw/Svg.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace QorZel::Draw {

std::string Px(double value)
{
    if (!std::isfinite(value))
        return "0";
    // A value such as -0.04 rounds to -0.0, which equals 0.0, so the test below gives "0" and not
    // "-0".
    double rounded = std::round(value * 10.0) / 10.0;
    if (rounded == 0.0)
        return "0";
    char text[48];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 1);
    std::string out(text, error == std::errc() ? end : text);
    if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0)
        out.resize(out.size() - 2);
    return out;
}

std::string PathStep(char command, double x, double y)
{
    std::string step(1, command);
    step.append(Px(x)).append(" ").append(Px(y));
    return step;
}

std::string PolylineData(const std::vector<SPixel>& points)
{
    std::string data;
    for (size_t i = 0; i < points.size(); ++i)
        data += PathStep(i == 0 ? 'M' : 'L', points[i].x, points[i].y);
    return data;
}

std::string XmlText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // be negative there, count as below 0x20 and turn into spaces.
        default:
            // Control characters have no place in XML 1.0 text.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

namespace {

// 10 to a whole power, as exact as a double holds it on every system's library.
double PowerOfTen(int exponent)
{
    double power = 1.0;
    for (int i = 0; i < std::abs(exponent) && i < 400; ++i)
        power *= 10.0;
    return exponent >= 0 ? power : 1.0 / power;
}

// Tries 0, 1, 2 and more decimals until the scaled step is whole within 1e-6: 0.25 becomes 2.5,
// then 25, so it needs 2 decimals. A step that is never whole stops at 6.
int DecimalsFor(double step)
{
    int decimals = 0;
    while (decimals < 6 &&
           std::fabs(step * PowerOfTen(decimals) - std::round(step * PowerOfTen(decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

std::string Fixed(double value, int decimals)
{
    char text[400];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, error == std::errc() ? end : text);
    // Text made of zeros alone, such as "-0.00", loses its minus sign.
    if (out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, out[0] == '-' ? 1 : 0);
    return out;
}

} // namespace

std::string Label(double value, double step)
{
    return Fixed(value, DecimalsFor(step));
}

std::string ChainageLabel(double chainage, double step)
{
    if (!std::isfinite(chainage))
        return {};
    int decimals = DecimalsFor(step);
    double scale = PowerOfTen(decimals);
    // Rounds to whole units of the last decimal before splitting off the kilometres, so that a
    // carry reaches them: 999.96 with step 0.1 is 10000 units and gives 1+000.0, not 0+1000.0.
    double units = std::round(std::fabs(chainage) * scale);
    double km = std::floor(units / (1000.0 * scale));
    double metres = (units - km * 1000.0 * scale) / scale;
    std::string m = Fixed(metres, decimals);
    size_t whole = m.find('.') == std::string::npos ? m.size() : m.find('.');
    if (whole < 3)
        m.insert(0, 3 - whole, '0');
    // units is 0 when the value rounds away, so -0.04 with step 0.1 gives 0+000.0 without a sign.
    std::string sign = chainage < 0.0 && units > 0.0 ? "-" : "";
    return sign + Fixed(km, 0) + "+" + m;
}

std::vector<double> Ticks(double least, double greatest, double step)
{
    std::vector<double> ticks;
    double first = std::ceil(least / step);
    double last = std::floor(greatest / step);
    // A step of 0 gives infinity or NaN here, and so no ticks. The last test catches numbers so
    // large that adding 1 changes nothing, where the loop below would never end.
    if (!std::isfinite(first) || !std::isfinite(last) || !(last - first < 1000.0) ||
        first + 1.0 == first)
        return ticks;
    // Multiplying k each time keeps rounding errors from adding up along the axis. From 12 to 47
    // with step 10, k runs from 2 to 4.
    for (double k = first; k <= last; ++k)
        ticks.push_back(k * step);
    return ticks;
}

double NiceStep(double value)
{
    if (!(value > 0.0) || !std::isfinite(value))
        return 1.0;
    // For 37 the power is 10, and 50 is the first candidate not below it. The small tolerance lets
    // a value that rounding pushed just above 20 still give 20.
    double power = PowerOfTen(static_cast<int>(std::floor(std::log10(value))));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= value * (1.0 - 1e-12))
            return factor * power;
    }
    return 10.0 * power;
}

// SeriesClass returns s0 to s5 and then starts again at s0, so the number of these classes must
// match kSeriesColours.
const char* const kDrawingStyle =
    "<style>"
    "text{font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif;font-size:11px;"
    "fill:#222}"
    ".k0,.k1,.k2,.gl,.s0,.s1,.s2,.s3,.s4,.s5{fill:none;stroke-linejoin:round;"
    "stroke-linecap:round}"
    ".k0{stroke:#2166ac;stroke-width:2.5}.k1{stroke:#d6604d;stroke-width:2.5}"
    ".k2{stroke:#1a9850;stroke-width:2.5}"
    ".bd{stroke:#222;stroke-width:1.2}.tk{stroke:#555;stroke-width:1}"
    ".bad{stroke:#c00;stroke-width:1.5;fill:none}"
    ".ax{stroke:#444;stroke-width:1;fill:none}.gr{stroke:#ddd;stroke-width:1}"
    ".al{stroke:#777;stroke-width:1;stroke-dasharray:4 3}"
    ".gl{stroke:#111;stroke-width:2}.tan{stroke:#999;stroke-width:1;stroke-dasharray:3 3;"
    "fill:none}"
    ".pvi{fill:#fff;stroke:#111;stroke-width:1.2}"
    ".s0{stroke:#8c510a;stroke-width:1.5}.s1{stroke:#01665e;stroke-width:1.5}"
    ".s2{stroke:#762a83;stroke-width:1.5}.s3{stroke:#b35806;stroke-width:1.5}"
    ".s4{stroke:#4d9221;stroke-width:1.5}.s5{stroke:#c51b7d;stroke-width:1.5}"
    ".nt{fill:#222;stroke:none}.fr{fill:#fff;stroke:#bbb;stroke-width:1}"
    ".t{font-size:13px;font-weight:bold}.n{font-size:12px;font-weight:bold}"
    ".sm{font-size:9px}.m{text-anchor:middle}.e{text-anchor:end}"
    "</style>\n";

std::string SvgOpen(double width, double height, double x, double y, bool outermost)
{
    // Rounded up so that a fractional size does not cut off the edge. The viewBox has the same
    // size, so one unit is one pixel.
    std::string w = Px(std::ceil(width));
    std::string h = Px(std::ceil(height));
    std::string open = "<svg ";
    if (outermost)
        open += "xmlns=\"http://www.w3.org/2000/svg\" ";
    if (x != 0.0 || y != 0.0)
        open += "x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" ";
    return open + "width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
}

std::string SvgFrame(double width, double height)
{
    // The half-pixel inset keeps the 1 pixel stroke of class fr inside the drawing: at width 100
    // its centre runs from 0.5 to 99.5.
    return "<rect class=\"fr\" x=\"0.5\" y=\"0.5\" width=\"" + Px(width - 1) + "\" height=\"" +
           Px(height - 1) + "\"/>\n";
}

std::string SvgLine(double x1, double y1, double x2, double y2, std::string_view cls)
{
    return "<path class=\"" + std::string(cls) + "\" d=\"M" + Px(x1) + " " + Px(y1) + "L" + Px(x2) +
           " " + Px(y2) + "\"/>\n";
}

std::string SvgText(double x, double y, std::string_view utf8, std::string_view cls, double rotate)
{
    std::string text = "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"";
    if (!cls.empty())
        text += " class=\"" + std::string(cls) + "\"";
    // Turns about the text's own anchor point, so x and y mean the same with and without rotation.
    if (rotate != 0.0)
        text += " transform=\"rotate(" + Px(rotate) + " " + Px(x) + " " + Px(y) + ")\"";
    return text + ">" + XmlText(utf8) + "</text>\n";
}

std::string SeriesClass(size_t n)
{
    std::string cls = "s";
    return cls.append(std::to_string(n % kSeriesColours));
}

} // namespace QorZel::Draw
