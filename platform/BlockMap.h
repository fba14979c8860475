#pragma once

#include <cstddef>

namespace QorZel {

// The size of the largest blocks, and of a huge page.
inline constexpr size_t kLargeBlockSize = size_t(2) << 20;

// Fresh pages from the system, size bytes; null when the system has none. A multiple of
// kLargeBlockSize comes aligned to it and may be backed by huge pages. UnmapBlock gives either
// back to the system.
void* MapBlock(size_t size);
void UnmapBlock(void* block, size_t size);

// Asks the system to map every page of a block from MapBlock in one go, where it can: on a
// virtual machine that costs far less than a fault for each page at its first touch. Only
// advice: a page left out is mapped when it is touched.
void PopulateBlock(void* block, size_t size);

} // namespace QorZel
