/*
 * Interpolates heights linearly between measured points. The constructor checks once that the
 * chainages strictly grow, and HeightAt relies on that for its binary search and its division.
 */
#include "geometry/LongSection.h"

#include <algorithm>

namespace QorZel::Geometry {

LongSection::LongSection(std::vector<SLongSectionPoint> points) : m_points(std::move(points))
{
    for (size_t i = 1; i < m_points.size(); ++i)
        m_inOrder = m_inOrder && m_points[i].chainage > m_points[i - 1].chainage;
}

std::optional<double> LongSection::HeightAt(double chainage) const
{
    // The comparisons are negated so that a NaN chainage, which fails both, also gives no height.
    if (!m_inOrder || m_points.empty() || !(chainage >= m_points.front().chainage) ||
        !(chainage <= m_points.back().chainage))
        return std::nullopt;
    auto after =
        std::upper_bound(m_points.begin(), m_points.end(), chainage,
                         [](double c, const SLongSectionPoint& p) { return c < p.chainage; });
    // Only the chainage of the last point itself gets here.
    if (after == m_points.end())
        return m_points.back().height;
    const SLongSectionPoint& b = *after;
    const SLongSectionPoint& a = *(after - 1);
    return a.height + (b.height - a.height) * (chainage - a.chainage) / (b.chainage - a.chainage);
}

} // namespace QorZel::Geometry
