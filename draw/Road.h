#pragma once

#include "geometry/CrossSection.h"
#include "geometry/LongSection.h"
#include "geometry/PlanAlignment.h"
#include "geometry/Profile.h"

#include <optional>
#include <string>
#include <vector>

// What a drawing shows: the road as geometry with its names (UTF-8), never a file.
namespace QorZel::Draw {

struct SNamedProfile
{
    std::string name;
    Geometry::Profile profile;
};

struct SNamedLongSection
{
    std::string name;
    Geometry::LongSection section;
};

// The horizon one cross section has at a chainage.
struct SStationHorizon
{
    size_t crossSection = 0; // its index in SDrawnAlignment::crossSections
    std::string horizon;
    std::vector<Geometry::SCrossSectionPoint> points;
};

// Every cross section's horizon at one chainage.
struct SStation
{
    double chainage = 0.0;
    std::vector<SStationHorizon> horizons;
};

struct SDrawnAlignment
{
    std::string name;
    std::string fullName;
    std::optional<Geometry::PlanAlignment> plan; // none without a horizontal alignment
    std::vector<SNamedProfile> gradients;
    std::vector<SNamedLongSection> longSections;
    std::vector<std::string> crossSections; // their names
    std::vector<SStation> stations;         // in chainage order
};

struct SDrawnRoad
{
    std::string title; // what the drawing is of, such as the file's name
    std::vector<SDrawnAlignment> alignments;
};

} // namespace QorZel::Draw
