#pragma once

#include <cstddef>

namespace QorZel {

// Fresh pages from the system, size bytes; null when the system has none. A multiple of
// kLargeBlockSize comes aligned to it and may be backed by huge pages. FreeLargeBlock gives
// either back.
void* MapBlock(size_t size);

} // namespace QorZel
