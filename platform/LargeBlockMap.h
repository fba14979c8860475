#pragma once

#include <cstddef>

namespace QorZel {

// A fresh block of size bytes from the system, aligned to kLargeBlockSize; null when the system
// has none. FreeLargeBlock gives it back.
void* MapLargeBlock(size_t size);

} // namespace QorZel
