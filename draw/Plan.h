#pragma once

#include "draw/Road.h"
#include "draw/Svg.h"

#include <string>
#include <vector>

// The plan: every alignment's elements, north up, at one scale.
namespace QorZel::Draw {

// A point of a drawing, in pixels from its top left corner.
// Where the plan puts a point of the road: easting to the right, northing up.
struct SPlanView
{
    double scale = 1.0; // pixels per unit of length
    double r0 = 0.0;    // the easting and northing at the drawing's top left corner
    double h0 = 0.0;
    double width = 0.0;
    double height = 0.0;

    SPixel At(const Geometry::SPlanPoint& p) const
    {
        return {(p.r - r0) * scale, (h0 - p.h) * scale};
    }
};

// The view that fits every plan of the road into the width, and at most maxHeight pixels high.
SPlanView PlanViewOf(const SDrawnRoad& road, double width, double maxHeight);

// The points a clothoid is drawn through: no point of it lies further from the line through
// them than tolerance pixels at the scale.
std::vector<Geometry::SPlanPoint> ClothoidPoints(const Geometry::PlanElement& clothoid,
                                                 double scale, double tolerance);

// The plan as an <svg> element of the view's size, without a style of its own.
std::string PlanSvg(const SDrawnRoad& road, const SPlanView& view, double x = 0.0, double y = 0.0);

} // namespace QorZel::Draw
