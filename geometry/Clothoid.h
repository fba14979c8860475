#pragma once

#include "geometry/PlanPoint.h"

#include <vector>

namespace QorZel::Geometry {

// A clothoid: its curvature changes linearly along its length from the start curvature to the
// end curvature, either of them 0 or of either sign. The point at a distance is the integral
// of the unit step along the bearing, taken by Gauss-Legendre quadrature over pieces short
// enough to turn at most a radian each, which keeps it exact to well below a micrometre on
// elements of any length.
class Clothoid
{
public:
    Clothoid(SPlanPoint start, double bearing, double length, double startCurvature,
             double endCurvature);

    double Length() const { return m_length; }
    double StartCurvature() const { return m_startCurvature; }
    double EndCurvature() const { return m_endCurvature; }
    double Turning() const { return (m_startCurvature + m_endCurvature) * m_length / 2.0; }
    // False when a value is not finite or the curve winds too often to be computed.
    bool Computable() const { return !m_knots.empty(); }

    SPlanPose At(double distance) const;
    SPlanPose End() const { return At(m_length); }

    // The most a computable clothoid may turn, in radians: some 3,000 full turns.
    static constexpr double kMaxTurning = 20000.0;

private:
    double BearingAt(double distance) const;
    // The step from one distance to another within a piece, relative to the start.
    SPlanPoint Step(double from, double to) const;

    SPlanPoint m_start;
    double m_bearing;
    double m_length;
    double m_startCurvature;
    double m_endCurvature;
    double m_halfRate = 0.0;    // half the change of curvature per unit of length
    double m_pieceLength = 0.0; // signed like the length
    // The points where the pieces start, and the end, relative to the start; empty when the
    // curve cannot be computed.
    std::vector<SPlanPoint> m_knots;
};

} // namespace QorZel::Geometry
