/*
 * Draws the stations of an alignment as small SVG pictures that can be compared with each other.
 * StationSvgs picks the stations to show, ScaleOf derives one scale from all of them, and
 * StationSvg then draws each with it. Across, they share the same range; in height, each is
 * centred on its own middle, so only height differences compare. Points with a non-finite offset
 * or height are left out throughout.
 */
#include "draw/CrossSections.h"

#include "draw/Profile.h"
#include "draw/Range.h"
#include "draw/Svg.h"

#include <algorithm>
#include <cmath>

namespace QorZel::Draw {
namespace {

// Margins in pixels around the plot, with room for the labels.
constexpr double kLeft = 44.0;
constexpr double kRight = 8.0;
constexpr double kTop = 22.0;
constexpr double kBottom = 20.0;

bool Finite(const Geometry::SCrossSectionPoint& p)
{
    return std::isfinite(p.offset) && std::isfinite(p.height);
}

// One scale across for all stations of an alignment, and one for heights, each station
// centred on its own heights.
struct SStationScale
{
    // This range stays when no station has a point to draw.
    double offsetLeast = -10.0;
    double offsetGreatest = 10.0;
    double sx = 1.0;
    double sy = 1.0;
    double exaggeration = 1.0;
};

// The offsets and heights of a station's points that can be drawn.
void AddPoints(const SStation& station, SRange& offsets, SRange& heights)
{
    for (const SStationHorizon& h : station.horizons) {
        for (const auto& p : h.points) {
            if (!Finite(p))
                continue;
            offsets.Add(p.offset);
            heights.Add(p.height);
        }
    }
}

// Takes the greatest height span of any single station, not the span over all, so a climbing road
// does not flatten its stations.
SStationScale ScaleOf(const std::vector<const SStation*>& stations)
{
    SRange offsets;
    double span = 0.0;
    for (const SStation* station : stations) {
        SRange heights;
        AddPoints(*station, offsets, heights);
        if (!heights.Empty())
            span = std::max(span, heights.Span());
    }
    SStationScale scale;
    if (!offsets.Empty()) {
        // The alignment always in view.
        scale.offsetLeast = std::min(offsets.least, 0.0);
        scale.offsetGreatest = std::max(offsets.greatest, 0.0);
    }
    // At least 1 m, so that points all on the alignment do not divide by zero.
    double width = std::max(scale.offsetGreatest - scale.offsetLeast, 1.0);
    scale.sx = (kStationWidth - kLeft - kRight) / width;
    double room = kStationHeight - kTop - kBottom;
    // The argument is the stretch at which the tallest station fills the plot. Offsets from -30 to
    // 30 give sx = 176 / 60 = 2.93, and a span of 10 m then gives 108 / 10 / 2.93 = 3.7.
    scale.exaggeration = Exaggeration(room / std::max(span, 0.1) / scale.sx);
    scale.sy = scale.sx * scale.exaggeration;
    return scale;
}

std::string StationSvg(const SStation& station, const SStationScale& scale)
{
    SRange offsets;
    SRange heights;
    AddPoints(station, offsets, heights);
    double middle = heights.Empty() ? 0.0 : (heights.least + heights.greatest) / 2.0;
    double plotTop = kTop;
    double plotBottom = kStationHeight - kBottom;
    double centre = (plotTop + plotBottom) / 2.0;
    auto x = [&](double offset) { return kLeft + (offset - scale.offsetLeast) * scale.sx; };
    // SVG counts y downwards, hence the minus.
    auto y = [&](double height) { return centre - (height - middle) * scale.sy; };

    std::string out = SvgOpen(kStationWidth, kStationHeight);
    out += SvgFrame(kStationWidth, kStationHeight);
    out += SvgText(kStationWidth / 2.0, 14.0, ChainageLabel(station.chainage, 0.001), "n m");
    out += SvgLine(kLeft, plotBottom, kStationWidth - kRight, plotBottom, "ax");
    out += SvgLine(kLeft, plotTop, kLeft, plotBottom, "ax");
    out += SvgLine(x(0.0), plotTop, x(0.0), plotBottom, "al");
    // The offset covered by 40 pixels, as a measure for the tick spacing.
    double step = NiceStep(40.0 / scale.sx);
    for (double at : Ticks(scale.offsetLeast, scale.offsetGreatest, step)) {
        out += SvgLine(x(at), plotBottom, x(at), plotBottom + 3.0, "ax");
        out += SvgText(x(at), plotBottom + 13.0, Label(at, step), "sm m");
    }
    if (!heights.Empty()) {
        double hstep = NiceStep(24.0 / scale.sy);
        // The inverse of y at the plot's lower and upper edge.
        double lowest = middle - (plotBottom - centre) / scale.sy;
        double highest = middle + (centre - plotTop) / scale.sy;
        for (double at : Ticks(lowest, highest, hstep)) {
            out += SvgLine(kLeft - 3.0, y(at), kLeft, y(at), "ax");
            out += SvgText(kLeft - 5.0, y(at) + 3.0, Label(at, hstep), "sm e");
        }
    }
    for (const SStationHorizon& h : station.horizons) {
        // A skipped point leaves no gap: its neighbours are joined directly.
        std::vector<SPixel> points;
        for (const auto& p : h.points) {
            if (Finite(p))
                points.push_back({x(p.offset), y(p.height)});
        }
        if (!points.empty())
            out += "<path class=\"" + SeriesClass(h.crossSection) + "\" d=\"" +
                   PolylineData(points) + "\"/>\n";
    }
    out += kSvgClose;
    return out;
}

} // namespace

SStationDrawings StationSvgs(const SDrawnAlignment& alignment)
{
    SStationDrawings result;
    size_t count = alignment.stations.size();
    // Rounds up so that at most kMostStations remain: 500 stations give 739 / 240 = 3, and 167 are
    // drawn.
    result.every = count > kMostStations ? (count + kMostStations - 1) / kMostStations : 1;
    std::vector<const SStation*> shown;
    for (size_t i = 0; i < count; i += result.every)
        shown.push_back(&alignment.stations[i]);
    SStationScale scale = ScaleOf(shown);
    result.exaggeration = scale.exaggeration;
    for (const SStation* station : shown)
        result.drawings.push_back(StationSvg(*station, scale));
    return result;
}

} // namespace QorZel::Draw
