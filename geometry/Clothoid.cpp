/*
 * Computes points on a curve whose curvature changes linearly with distance, by integrating the
 * sine and cosine of its bearing. The constructor cuts the length into pieces and stores the
 * running sum at every kPiecesPerKnot-th one; At starts from such a knot and adds the steps still
 * needed. Input that is not finite or turns too much leaves no knots, and At then gives NaN for
 * point and bearing.
 */
#include "geometry/Clothoid.h"

#include <algorithm>
#include <cmath>

namespace QorZel::Geometry {
namespace {

// Ten-point Gauss-Legendre: on a piece that turns at most a radian it integrates the step to
// the last bit of a double.
constexpr double kNodes[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                              0.8650633666889845, 0.9739065285171717};
constexpr double kWeights[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                                0.1494513491505806, 0.0666713443086881};

constexpr double kMaxTurnPerPiece = 1.0;

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

Clothoid::Clothoid(SPlanPoint start, double bearing, double length, double startCurvature,
                   double endCurvature)
    : m_start(start), m_bearing(bearing), m_length(length), m_startCurvature(startCurvature),
      m_endCurvature(endCurvature)
{
    if (!AllFinite({start.r, start.h, bearing, length, startCurvature, endCurvature}))
        return;
    // Linear curvature is largest in size at one of the ends, so this bounds the turning and,
    // through it, the number of pieces.
    double bound = std::max(std::fabs(startCurvature), std::fabs(endCurvature)) * std::fabs(length);
    if (!(bound <= kMaxTurning))
        return;
    // Half the curvature's rate of change, as BearingAt needs it: from 0 to 0.01 over 100 it is
    // 0.00005, and the full length turns 0.5.
    if (length != 0.0)
        m_halfRate = (endCurvature - startCurvature) / (2.0 * length);
    m_pieces = std::max<size_t>(1, static_cast<size_t>(std::ceil(bound / kMaxTurnPerPiece)));
    m_pieceLength = length / static_cast<double>(m_pieces);
    m_knots.reserve(m_pieces / kPiecesPerKnot + 2);
    // Each piece from its own ends, so no rounding of the distances adds up.
    SPlanPoint at{0.0, 0.0};
    m_knots.push_back(at);
    for (size_t i = 0; i < m_pieces; ++i) {
        SPlanPoint step = Step(PieceStart(i), PieceEnd(i));
        at = {at.r + step.r, at.h + step.h};
        // The last piece gets a knot even off the regular spacing, because At takes the back knot
        // as the end.
        if ((i + 1) % kPiecesPerKnot == 0 || i + 1 == m_pieces)
            m_knots.push_back(at);
    }
}

double Clothoid::BearingAt(double distance) const
{
    return m_bearing + distance * (m_startCurvature + distance * m_halfRate);
}

SPlanPoint Clothoid::Step(double from, double to) const
{
    double middle = (from + to) / 2.0;
    double half = (to - from) / 2.0;
    SPlanPoint sum;
    for (int i = 0; i < 5; ++i) {
        for (double node : {middle - half * kNodes[i], middle + half * kNodes[i]}) {
            double bearing = BearingAt(node);
            sum.r += kWeights[i] * std::sin(bearing);
            sum.h += kWeights[i] * std::cos(bearing);
        }
    }
    // The nodes span -1 to 1, so the sum is scaled by half the interval; a backward step has a
    // negative half and comes out reversed.
    return {sum.r * half, sum.h * half};
}

SPlanPose Clothoid::At(double distance) const
{
    double curvature = m_startCurvature + 2.0 * m_halfRate * distance;
    if (m_knots.empty())
        return {{NAN, NAN}, NAN, curvature};
    // The end is the last knot, whichever way it is asked for.
    SPlanPoint at = m_knots.back();
    if (distance != m_length) {
        double where = m_pieceLength != 0.0 ? distance / m_pieceLength : 0.0;
        // Capped before the cast, as converting a double too large for size_t is undefined.
        // Distances outside the curve extend its first or last piece.
        size_t piece = std::isfinite(where) && where > 0.0
                           ? std::min(m_pieces - 1, static_cast<size_t>(std::min(where, 1e18)))
                           : 0;
        size_t knot = piece / kPiecesPerKnot;
        at = m_knots[knot];
        for (size_t i = knot * kPiecesPerKnot; i < piece; ++i) {
            SPlanPoint step = Step(PieceStart(i), PieceEnd(i));
            at = {at.r + step.r, at.h + step.h};
        }
        SPlanPoint step = Step(PieceStart(piece), distance);
        at = {at.r + step.r, at.h + step.h};
    }
    return {{m_start.r + at.r, m_start.h + at.h}, BearingAt(distance), curvature};
}

} // namespace QorZel::Geometry
