#pragma once

#include "geometry/PlanPoint.h"

#include <vector>

namespace QorZel::Geometry {

// A point of a cross section: an offset from the alignment, + to the right of the direction of
// travel, and an absolute height.
struct SCrossSectionPoint
{
    double offset = 0.0;
    double height = 0.0;
};

// A cross-section station: the points of one horizon at a chainage.
struct SCrossSectionStation
{
    double chainage = 0.0;
    std::vector<SCrossSectionPoint> points;
};

// Where a station's point lies in the plan, given the alignment's pose at its chainage.
inline SPlanPoint PlanPointOf(const SPlanPose& pose, const SCrossSectionPoint& point)
{
    return OffsetPoint(pose, point.offset);
}

} // namespace QorZel::Geometry
