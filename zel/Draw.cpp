/*
 * Turns a road document into the plain structures that the drawing code takes, and writes them as
 * SVG for the draw command. Control runs from RunDraw through DrawnRoadOf to DrawnAlignmentOf,
 * which converts the plan, gradients and long sections, and calls AddStations only when the caller
 * wants cross sections. Text is turned into UTF-8 on the way.
 */
#include "zel/Draw.h"

#include "draw/Drawing.h"
#include "zel/Load.h"
#include "zel/Road.h"
#include "zel/Text.h"
#include "zel/Zel.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace QorZel::Zel {
namespace {

// Every cross section's horizon gathered at its chainages.
void AddStations(const CZelCrossSects& sects, Draw::SDrawnAlignment& drawn)
{
    // Keyed by chainage, so that cross sections with a station at the same value share one entry,
    // and the loop at the end yields them in ascending order. Two sections with a station at 120
    // give one SStation with two horizons, indexes 0 and 1.
    std::map<double, Draw::SStation> stations;
    for (const auto& sect : sects.crossSects) {
        size_t index = drawn.crossSections.size();
        drawn.crossSections.push_back(Utf8(sect->name));
        for (const auto& station : sect->stations) {
            // A NaN key would break the ordering that std::map relies on, so such stations are
            // dropped before the lookup.
            if (!station->horizon || !std::isfinite(station->name))
                continue;
            Draw::SStationHorizon horizon{index, Utf8(station->horizon->name), {}};
            for (const auto& p : station->horizon->points)
                horizon.points.push_back({p->offSet, p->height});
            Draw::SStation& at = stations[station->name];
            at.chainage = station->name;
            at.horizons.push_back(std::move(horizon));
        }
    }
    for (auto& [chainage, station] : stations)
        drawn.stations.push_back(std::move(station));
}

Draw::SDrawnAlignment DrawnAlignmentOf(const CZelAlignment& a, bool stations)
{
    Draw::SDrawnAlignment drawn;
    drawn.name = Utf8(a.name);
    drawn.fullName = Utf8(a.fullName);
    if (a.alignmentPoly)
        drawn.plan.emplace(PlanAlignmentOf(*a.alignmentPoly));
    for (const auto& gradient : a.gradients)
        drawn.gradients.push_back({Utf8(gradient->name), ProfileOf(*gradient)});
    for (const auto& longSect : a.longSects)
        drawn.longSections.push_back({Utf8(longSect->name), LongSectionOf(*longSect)});
    // Without stations the names of the cross sections stay out too, since AddStations fills both.
    if (stations && a.crossSects)
        AddStations(*a.crossSects, drawn);
    return drawn;
}

} // namespace

Draw::SDrawnRoad DrawnRoadOf(const std::string& path, const CZelObjects& objects,
                             const std::optional<std::string>& alignment, bool stations)
{
    Draw::SDrawnRoad road;
    road.title = path;
    if (alignment) {
        road.alignments.push_back(
            DrawnAlignmentOf(FindAlignment(path, objects, *alignment), stations));
        return road;
    }
    for (const auto& a : AlignmentsOf(objects))
        road.alignments.push_back(DrawnAlignmentOf(*a, stations));
    return road;
}

int RunDraw(const SOptions& options, Results& results, SpeedKit& kit,
            CZelPtr<CZelObjects>& document)
{
    const std::string& path = options.operands[0];
    document = LoadOrFail(path, false, kit).objects;
    results.Write(Draw::DrawingSvg(DrawnRoadOf(path, *document, options.alignment, false)));
    return kExitDone;
}

} // namespace QorZel::Zel
