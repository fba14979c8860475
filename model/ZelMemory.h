#pragma once

#include <cstddef>

// Memory for document objects. A big document holds millions of small records; they come from
// large blocks, which huge pages may back, in classes of sizes without the heap's header on
// each, and a freed record is kept for the next one of its size on the thread that freed it.
// In a build with AddressSanitizer they come from the heap, so that it sees every misuse.
namespace QorZel {

void* AllocateZelObject(size_t size);
void FreeZelObject(void* object, size_t size) noexcept;

} // namespace QorZel
