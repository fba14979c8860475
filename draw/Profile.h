#pragma once

#include "draw/Plan.h"
#include "draw/Road.h"

#include <string>
#include <vector>

// The profile of an alignment: its gradients' grade lines with their roundings, its long
// sections as lines, chainage along and height up, heights exaggerated.
namespace QorZel::Draw {

// Whether an alignment has a profile to draw: a gradient or a long section.
bool HasProfile(const SDrawnAlignment& alignment);

// The points of a line left after leaving out those that lie within tolerance pixels of the
// line through the ones kept (Douglas and Peucker); the first and the last stay.
std::vector<SPixel> Simplified(const std::vector<SPixel>& points, double tolerance);

// The vertical exaggeration that lets heights spread over the room: 1, 2, 5, 10, 20, 50, ...
// times, the largest that fits, and at least 1.
double Exaggeration(double fitting);

inline constexpr double kProfileHeight = 320.0;

// The profile as an <svg> element of that width and kProfileHeight, placed at x, y.
std::string ProfileSvg(const SDrawnAlignment& alignment, double width, double x = 0.0,
                       double y = 0.0);

} // namespace QorZel::Draw
