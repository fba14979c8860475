#pragma once

#include "geometry/PlanPoint.h"

#include <cstddef>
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

    SPlanPoint Start() const { return m_start; }
    double Length() const { return m_length; }
    double StartCurvature() const { return m_startCurvature; }
    double EndCurvature() const { return m_endCurvature; }
    double Turning() const { return (m_startCurvature + m_endCurvature) * m_length / 2.0; }
    // False when a value is not finite or the curve winds too often to be computed.
    bool Computable() const { return !m_knots.empty(); }

    SPlanPose At(double distance) const;
    SPlanPose End() const { return At(m_length); }

    // The most a computable clothoid may turn, in radians: some 300 full turns, four times what
    // a radius of 10 m turns over 5 km.
    static constexpr double kMaxTurning = 2000.0;

private:
    double BearingAt(double distance) const;
    // The step from one distance to another within a piece, relative to the start.
    SPlanPoint Step(double from, double to) const;
    // Where piece i begins and ends; the last one ends at the length itself.
    double PieceStart(size_t i) const { return m_pieceLength * static_cast<double>(i); }
    double PieceEnd(size_t i) const
    {
        return i + 1 == m_pieces ? m_length : m_pieceLength * static_cast<double>(i + 1);
    }

    SPlanPoint m_start;
    double m_bearing;
    double m_length;
    double m_startCurvature;
    double m_endCurvature;
    double m_halfRate = 0.0; // half the change of curvature per unit of length
    size_t m_pieces = 0;
    double m_pieceLength = 0.0; // signed like the length
    // Where every kPiecesPerKnot-th piece starts, and the end, relative to the start; empty when
    // the curve cannot be computed. Kept sparse, so that a curve that winds often takes little
    // memory; a point costs at most that many pieces from its knot.
    static constexpr size_t kPiecesPerKnot = 16;
    std::vector<SPlanPoint> m_knots;
};

} // namespace QorZel::Geometry
