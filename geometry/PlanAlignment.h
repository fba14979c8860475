#pragma once

#include "geometry/PlanElement.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace QorZel::Geometry {

// A horizontal alignment: its elements in order, the first starting at the begin chainage and
// each next one where the one before ends by length. Each element keeps its own start point, so
// a chain that does not join is still drawn element by element.
class PlanAlignment
{
public:
    explicit PlanAlignment(double beginChainage = 0.0) : m_begin(beginChainage) {}

    void Add(PlanElement element);

    size_t Size() const { return m_elements.size(); }
    const PlanElement& Element(size_t i) const { return m_elements[i]; }
    double StartChainage(size_t i) const { return m_starts[i]; }
    double BeginChainage() const { return m_begin; }
    double EndChainage() const { return m_starts.empty() ? m_begin : m_next; }
    bool Contains(double chainage) const
    {
        return chainage >= m_begin && chainage <= EndChainage();
    }

    // The element a chainage belongs to: the one that starts at or before it and ends after
    // it; on a boundary the one that starts there, at the end the last one. None outside the
    // alignment or where a length that is not positive leaves a hole.
    std::optional<size_t> ElementAt(double chainage) const;

    // The pose at a chainage of the element it belongs to.
    SPlanPose At(size_t element, double chainage) const
    {
        return m_elements[element].At(chainage - m_starts[element]);
    }

    // Finds the elements of chainages that mostly grow by walking on from the last one found,
    // so a run of them costs as many steps as chainages and elements together.
    class Walker
    {
    public:
        explicit Walker(const PlanAlignment& alignment) : m_alignment(alignment) {}
        std::optional<size_t> ElementAt(double chainage);
        // The steps taken so far, for a test that the walk stays linear.
        size_t Steps() const { return m_steps; }

    private:
        const PlanAlignment& m_alignment;
        size_t m_at = 0;
        size_t m_steps = 0;
    };

private:
    bool Covers(size_t element, double chainage) const;
    std::optional<size_t> Search(double chainage) const;

    double m_begin;
    double m_next = 0.0;   // where the next element would start
    bool m_ordered = true; // no length below 0, so the starts never fall
    std::vector<PlanElement> m_elements;
    std::vector<double> m_starts;
};

} // namespace QorZel::Geometry
