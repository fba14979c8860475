/*
 * Chains elements by their lengths into a list of start chainages and looks chainages up in it.
 * Search is binary while no length has broken the order and linear otherwise, and Covers has the
 * last word on each hit. Walker keeps its place between calls and falls back to Search.
 */
#include "geometry/PlanAlignment.h"

#include <algorithm>

namespace QorZel::Geometry {

void PlanAlignment::Add(PlanElement element)
{
    double start = m_elements.empty() ? m_begin : m_next;
    // A NaN length fails this comparison too, and one failure turns the binary search off for
    // good.
    m_ordered = m_ordered && element.Length() >= 0.0;
    m_next = start + element.Length();
    m_starts.push_back(start);
    m_elements.push_back(std::move(element));
}

bool PlanAlignment::Covers(size_t element, double chainage) const
{
    double end = element + 1 < m_starts.size() ? m_starts[element + 1] : m_next;
    if (chainage >= m_starts[element] && chainage < end)
        return true;
    // The last element also owns its end; negative lengths can put m_next before m_begin, where
    // that end does not count.
    return element + 1 == m_elements.size() && chainage == m_next && chainage >= m_begin;
}

std::optional<size_t> PlanAlignment::Search(double chainage) const
{
    if (m_ordered) {
        // Of equal starts, left by a zero length, the last wins: starts 0, 100, 100 and chainage
        // 100 give index 2.
        auto after = std::upper_bound(m_starts.begin(), m_starts.end(), chainage);
        if (after == m_starts.begin())
            return std::nullopt;
        size_t i = static_cast<size_t>(after - m_starts.begin()) - 1;
        return Covers(i, chainage) ? std::optional<size_t>(i) : std::nullopt;
    }
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (Covers(i, chainage))
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> PlanAlignment::ElementAt(double chainage) const
{
    if (m_elements.empty())
        return std::nullopt;
    return Search(chainage);
}

std::optional<size_t> PlanAlignment::Walker::ElementAt(double chainage)
{
    const PlanAlignment& a = m_alignment;
    if (a.m_elements.empty())
        return std::nullopt;
    // A step back or a NaN chainage needs a new search, counted as one step; a miss leaves m_at
    // unchanged.
    if (!a.m_ordered || !(chainage >= a.m_starts[m_at])) {
        ++m_steps;
        std::optional<size_t> found = a.Search(chainage);
        if (found)
            m_at = *found;
        return found;
    }
    while (m_at + 1 < a.m_starts.size() && a.m_starts[m_at + 1] <= chainage) {
        ++m_at;
        ++m_steps;
    }
    ++m_steps;
    return a.Covers(m_at, chainage) ? std::optional<size_t>(m_at) : std::nullopt;
}

} // namespace QorZel::Geometry
