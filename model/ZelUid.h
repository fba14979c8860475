#pragma once

#include <cstdint>
#include <limits>

namespace QorZel {

using ZelUid = uint64_t;

// A UID field holding NoUid has no UID and is not written.
constexpr ZelUid NoUid = std::numeric_limits<ZelUid>::max();

} // namespace QorZel
