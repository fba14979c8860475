#pragma once

#include "geometry/PlanPoint.h"

namespace QorZel::Geometry {

// A straight line from its start along one bearing.
class Straight
{
public:
    Straight(SPlanPoint start, double bearing, double length)
        : m_start(start), m_bearing(bearing), m_length(length)
    {
    }

    SPlanPoint Start() const { return m_start; }
    double Length() const { return m_length; }
    double StartCurvature() const { return 0.0; }
    double EndCurvature() const { return 0.0; }
    // The change of bearing from start to end, in radians.
    double Turning() const { return 0.0; }
    bool Computable() const;

    SPlanPose At(double distance) const;
    SPlanPose End() const { return At(m_length); }

private:
    SPlanPoint m_start;
    double m_bearing;
    double m_length;
};

} // namespace QorZel::Geometry
