#pragma once

#include <cstdint>

namespace QorZel {

// The kind codes that GetType returns, shared by horizontal and vertical alignment elements.
enum ZelElementKind : int32_t
{
    ZelKindArc = 0,
    ZelKindStraight = 1,
    ZelKindTransitionCurve = 2,
};

} // namespace QorZel
