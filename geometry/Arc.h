/*
 * Keeps an arc as its start, bearing, length and curvature, from which At computes each pose
 * afresh.
 */
#pragma once

#include "geometry/PlanPoint.h"

namespace QorZel::Geometry {

// A circular arc of constant curvature: + turns right.
class Arc
{
public:
    Arc(SPlanPoint start, double bearing, double length, double curvature)
        : m_start(start), m_bearing(bearing), m_length(length), m_curvature(curvature)
    {
    }

    SPlanPoint Start() const { return m_start; }
    double Length() const { return m_length; }
    double StartCurvature() const { return m_curvature; }
    double EndCurvature() const { return m_curvature; }
    double Turning() const { return m_curvature * m_length; }
    bool Computable() const;

    SPlanPose At(double distance) const;
    SPlanPose End() const { return At(m_length); }

private:
    SPlanPoint m_start;
    // In radians: 0 points along +h and grows towards +r, since At adds the sine to r and the
    // cosine to h.
    double m_bearing;
    double m_length;
    double m_curvature;
};

} // namespace QorZel::Geometry
