#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writing SVG: numbers in pixels with one decimal, texts escaped, and the style every drawing
// shares.
namespace QorZel::Draw {

// A coordinate or length in pixels, one decimal, no "-0".
std::string Px(double value);

// A point on a drawing, in pixels from its top left corner.
struct SPixel
{
    double x = 0.0;
    double y = 0.0;
};

// A step of path data: the command letter and the point, "M12.5 40".
std::string PathStep(char command, double x, double y);

// The path data of a line through the points: "M" to the first, "L" to each next.
std::string PolylineData(const std::vector<SPixel>& points);

// UTF-8 text for XML content and attribute values.
std::string XmlText(std::string_view utf8);

// A label on a drawing: a number with as many decimals as a step of that size needs.
std::string Label(double value, double step);

// A chainage as road design writes it, km+metres: 1+250, 0+012.5.
std::string ChainageLabel(double chainage, double step);

// The multiples of step from least to greatest, for the ticks of an axis; none where there would
// be more than a thousand or they cannot be told apart (far from 0 with a small step).
std::vector<double> Ticks(double least, double greatest, double step);

// The smallest of 1, 2, 5 times a power of ten that is at least value (above 0).
double NiceStep(double value);

// The classes of every drawing: element kinds, lines of the profile and cross sections, texts.
extern const char* const kDrawingStyle;

// An <svg> element of that size in pixels; Close ends it. Nested, it is placed at x, y.
std::string SvgOpen(double width, double height, double x = 0.0, double y = 0.0,
                    bool outermost = false);
inline constexpr std::string_view kSvgClose = "</svg>\n";

// Elements of a drawing.
std::string SvgFrame(double width, double height); // a frame around a drawing of that size
std::string SvgLine(double x1, double y1, double x2, double y2, std::string_view cls);
std::string SvgText(double x, double y, std::string_view utf8, std::string_view cls,
                    double rotate = 0.0);

// The colour of the nth line of a kind (a long section, a cross section), as a class name.
std::string SeriesClass(size_t n);
inline constexpr size_t kSeriesColours = 6;

} // namespace QorZel::Draw
