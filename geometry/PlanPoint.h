#pragma once

// Points and directions in the plan. R is the easting and H the northing, in the file's one
// length unit; a bearing is in radians, clockwise from grid north, so that (sin, cos) of it is
// the unit step along it in (R, H).
namespace QorZel::Geometry {

struct SPlanPoint
{
    double r = 0.0;
    double h = 0.0;
};

// Where an element stands at a distance along it.
struct SPlanPose
{
    SPlanPoint point;
    double bearing = 0.0;   // radians
    double curvature = 0.0; // 1/radius; + turns right, the bearing grows
};

// The point at an offset from a pose, + to the right of the direction of travel.
SPlanPoint OffsetPoint(const SPlanPose& pose, double offset);

} // namespace QorZel::Geometry
