#pragma once

#include "draw/Road.h"

#include <string>
#include <vector>

// The stations of an alignment's cross sections as small drawings of one size and scale: offset
// across, height up, the alignment marked, each cross section's horizon in its colour.
namespace QorZel::Draw {

inline constexpr double kStationWidth = 228.0;
inline constexpr double kStationHeight = 150.0;
// More stations than this are shown as every second, third, ... of them.
inline constexpr size_t kMostStations = 240;

struct SStationDrawings
{
    std::vector<std::string> drawings; // an <svg> element each, in chainage order
    double exaggeration = 1.0;
    size_t every = 1; // every how many stations one is drawn
};

SStationDrawings StationSvgs(const SDrawnAlignment& alignment);

} // namespace QorZel::Draw
