#include "geometry/Arc.h"

#include <cmath>

namespace QorZel::Geometry {
namespace {

// sin(x) / x, without the loss of the quotient near 0.
double Sinc(double x)
{
    if (std::fabs(x) < 1e-4)
        return 1.0 - x * x / 6.0;
    return std::sin(x) / x;
}

} // namespace

bool Arc::Computable() const
{
    return std::isfinite(m_start.r) && std::isfinite(m_start.h) && std::isfinite(m_bearing) &&
           std::isfinite(m_length) && std::isfinite(m_curvature) &&
           std::isfinite(m_curvature * m_length);
}

// The chord runs along the mean of the two bearings; its length, 2 sin(k s / 2) / k, is
// written so that it stays exact for a radius of any size.
SPlanPose Arc::At(double distance) const
{
    double half = m_curvature * distance / 2.0;
    double chord = distance * Sinc(half);
    double along = m_bearing + half;
    SPlanPoint point{m_start.r + chord * std::sin(along), m_start.h + chord * std::cos(along)};
    return {point, m_bearing + 2.0 * half, m_curvature};
}

} // namespace QorZel::Geometry
