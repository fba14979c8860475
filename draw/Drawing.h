#pragma once

#include "draw/Road.h"

#include <string>

namespace QorZel::Draw {

inline constexpr double kDrawingWidth = 960.0;
inline constexpr double kPlanHeight = 720.0;  // at most
inline constexpr double kDrawingTitle = 30.0; // the plan stands below it

// One SVG document: the plan of every alignment, and below it the profile of each alignment
// that has one.
std::string DrawingSvg(const SDrawnRoad& road);

} // namespace QorZel::Draw
