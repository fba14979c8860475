/*
 * Gives poses along a line of constant bearing and checks that its values are finite.
 */
#include "geometry/Straight.h"

#include <cmath>

namespace QorZel::Geometry {

bool Straight::Computable() const
{
    return std::isfinite(m_start.r) && std::isfinite(m_start.h) && std::isfinite(m_bearing) &&
           std::isfinite(m_length);
}

// The distance is not limited to the length; beyond it the line simply runs on.
SPlanPose Straight::At(double distance) const
{
    SPlanPoint point{m_start.r + distance * std::sin(m_bearing),
                     m_start.h + distance * std::cos(m_bearing)};
    return {point, m_bearing, 0.0};
}

} // namespace QorZel::Geometry
