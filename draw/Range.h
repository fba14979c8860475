#pragma once

#include <algorithm>
#include <cmath>

namespace QorZel::Draw {

// The least and greatest of the finite values added; what a drawing must hold in view.
struct SRange
{
    double least = INFINITY;
    double greatest = -INFINITY;

    void Add(double value)
    {
        if (!std::isfinite(value))
            return;
        least = std::min(least, value);
        greatest = std::max(greatest, value);
    }
    bool Empty() const { return !(least <= greatest); }
    double Span() const { return greatest - least; }
};

} // namespace QorZel::Draw
