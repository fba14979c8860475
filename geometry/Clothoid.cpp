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
    double bound = std::max(std::fabs(startCurvature), std::fabs(endCurvature)) * std::fabs(length);
    if (!(bound <= kMaxTurning))
        return;
    if (length != 0.0)
        m_halfRate = (endCurvature - startCurvature) / (2.0 * length);
    size_t pieces = std::max<size_t>(1, static_cast<size_t>(std::ceil(bound / kMaxTurnPerPiece)));
    m_pieceLength = length / static_cast<double>(pieces);
    m_knots.reserve(pieces + 1);
    m_knots.push_back({0.0, 0.0});
    for (size_t i = 0; i < pieces; ++i) {
        // Each piece from its own ends, so no rounding of the distances adds up.
        double from = m_pieceLength * static_cast<double>(i);
        double to = i + 1 == pieces ? length : m_pieceLength * static_cast<double>(i + 1);
        SPlanPoint step = Step(from, to);
        m_knots.push_back({m_knots.back().r + step.r, m_knots.back().h + step.h});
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
    return {sum.r * half, sum.h * half};
}

SPlanPose Clothoid::At(double distance) const
{
    double curvature = m_startCurvature + 2.0 * m_halfRate * distance;
    if (m_knots.empty())
        return {{NAN, NAN}, NAN, curvature};
    size_t pieces = m_knots.size() - 1;
    double where = m_pieceLength != 0.0 ? distance / m_pieceLength : 0.0;
    size_t piece = std::isfinite(where) && where > 0.0
                       ? std::min(pieces - 1, static_cast<size_t>(std::min(where, 1e18)))
                       : 0;
    double from = m_pieceLength * static_cast<double>(piece);
    // The end of a piece is its knot, as the next piece starts from it.
    const SPlanPoint& knot = m_knots[piece];
    SPlanPoint step = distance == m_length
                          ? SPlanPoint{m_knots.back().r - knot.r, m_knots.back().h - knot.h}
                          : Step(from, distance);
    SPlanPoint point{m_start.r + (knot.r + step.r), m_start.h + (knot.h + step.h)};
    return {point, BearingAt(distance), curvature};
}

} // namespace QorZel::Geometry
