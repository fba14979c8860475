#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace QorZel::Geometry {

// A point of a design profile: where two grade lines meet. A radius other than 0 rounds the
// corner with a quadratic parabola of curvature 1/|radius|; its sign is not used.
struct SProfilePoint
{
    double chainage = 0.0;
    double height = 0.0;
    double radius = 0.0;
};

// A design profile: grade lines between its points, their corners rounded. The rounding at a
// point reaches the tangent length T = |radius| x |g2 - g1| / 2 along each grade line.
class Profile
{
public:
    explicit Profile(std::vector<SProfilePoint> points);

    size_t Size() const { return m_points.size(); }
    const SProfilePoint& Point(size_t i) const { return m_points[i]; }
    // True when the chainages grow from point to point.
    bool InOrder() const { return m_inOrder; }

    // The grade of the line from point i to the next one, rise over run.
    double Grade(size_t line) const;
    // The tangent length of the rounding at a point; 0 where it has no rounding, at the first
    // and the last point, and where the lines meet without a corner.
    double TangentLength(size_t i) const;

    // The height at a chainage; none outside the points or when they are not in order. Where
    // two roundings overlap, the nearer point's rounding holds up to its own tangent point.
    std::optional<double> HeightAt(double chainage) const;

private:
    double RoundedHeight(size_t point, double chainage) const;

    std::vector<SProfilePoint> m_points;
    bool m_inOrder = true;
};

} // namespace QorZel::Geometry
