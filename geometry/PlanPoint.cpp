#include "geometry/PlanPoint.h"

#include <cmath>

namespace QorZel::Geometry {

// To the right is a quarter turn clockwise from the direction of travel.
SPlanPoint OffsetPoint(const SPlanPose& pose, double offset)
{
    return {pose.point.r + offset * std::cos(pose.bearing),
            pose.point.h - offset * std::sin(pose.bearing)};
}

} // namespace QorZel::Geometry
