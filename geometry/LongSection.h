#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace QorZel::Geometry {

struct SLongSectionPoint
{
    double chainage = 0.0;
    double height = 0.0;
};

// A measured line along the alignment, such as the existing ground: its points joined by
// straight lines.
class LongSection
{
public:
    explicit LongSection(std::vector<SLongSectionPoint> points);

    size_t Size() const { return m_points.size(); }
    const SLongSectionPoint& Point(size_t i) const { return m_points[i]; }
    // True when the chainages grow from point to point.
    bool InOrder() const { return m_inOrder; }

    // The height at a chainage; none outside the points or when they are not in order.
    std::optional<double> HeightAt(double chainage) const;

private:
    std::vector<SLongSectionPoint> m_points;
    bool m_inOrder = true;
};

} // namespace QorZel::Geometry
