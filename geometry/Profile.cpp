/*
 * Computes heights on grade lines whose corners are rounded by parabolas. HeightAt finds the line
 * under a chainage, then uses RoundedHeight within the tangent length of either end and the
 * straight grade elsewhere.
 */
#include "geometry/Profile.h"

#include <algorithm>
#include <cmath>

namespace QorZel::Geometry {

Profile::Profile(std::vector<SProfilePoint> points) : m_points(std::move(points))
{
    for (size_t i = 1; i < m_points.size(); ++i)
        m_inOrder = m_inOrder && m_points[i].chainage > m_points[i - 1].chainage;
}

// Needs a point after line and differing chainages; HeightAt calls it only once the order is known
// to hold.
double Profile::Grade(size_t line) const
{
    const SProfilePoint& a = m_points[line];
    const SProfilePoint& b = m_points[line + 1];
    return (b.height - a.height) / (b.chainage - a.chainage);
}

double Profile::TangentLength(size_t i) const
{
    // The end points have a line on one side only, so there is no change of grade to round.
    if (i == 0 || i + 1 >= m_points.size() || m_points[i].radius == 0.0)
        return 0.0;
    return std::fabs(m_points[i].radius) * std::fabs(Grade(i) - Grade(i - 1)) / 2.0;
}

// The parabola from the tangent point on the line before, where it leaves that line's grade
// g1, to the one on the line after, where it has reached g2.
double Profile::RoundedHeight(size_t point, double chainage) const
{
    // Needs a tangent length above 0, as it divides by it. With radius 1000 and grades 0.02 and
    // -0.02 the tangent length is 20; at the point itself the curve lies 0.04 / 80 x 20 x 20 = 0.2
    // below the corner.
    const SProfilePoint& p = m_points[point];
    double before = Grade(point - 1);
    double after = Grade(point);
    double tangent = TangentLength(point);
    double fromStart = chainage - (p.chainage - tangent);
    return p.height + before * (chainage - p.chainage) +
           (after - before) / (4.0 * tangent) * fromStart * fromStart;
}

std::optional<double> Profile::HeightAt(double chainage) const
{
    if (!m_inOrder || m_points.empty() || !(chainage >= m_points.front().chainage) ||
        !(chainage <= m_points.back().chainage))
        return std::nullopt;
    if (m_points.size() == 1)
        return m_points.front().height;
    auto after = std::upper_bound(m_points.begin(), m_points.end(), chainage,
                                  [](double c, const SProfilePoint& p) { return c < p.chainage; });
    // At the last chainage upper_bound gives the end, so the cap keeps the last line, not one past
    // it.
    size_t line = std::min(static_cast<size_t>(after - m_points.begin()), m_points.size() - 1) - 1;
    const SProfilePoint& a = m_points[line];
    const SProfilePoint& b = m_points[line + 1];
    double tangentA = TangentLength(line);
    // A tangent point itself counts as straight; both formulas agree there.
    if (tangentA > 0.0 && chainage < a.chainage + tangentA)
        return RoundedHeight(line, chainage);
    double tangentB = TangentLength(line + 1);
    if (tangentB > 0.0 && chainage > b.chainage - tangentB)
        return RoundedHeight(line + 1, chainage);
    return a.height + Grade(line) * (chainage - a.chainage);
}

} // namespace QorZel::Geometry
