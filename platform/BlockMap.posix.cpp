#include "platform/BlockMap.h"

#include <cstdint>
#include <sys/mman.h>

namespace QorZel {

namespace {

void* MapPages(size_t size)
{
    void* area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return area == MAP_FAILED ? nullptr : area;
}

} // namespace

void* MapBlock(size_t size)
{
    if (size % kLargeBlockSize)
        return MapPages(size);
    // Mapped with room to spare, then trimmed to a block aligned to the huge page size.
    size_t mapped = size + kLargeBlockSize;
    void* area = MapPages(mapped);
    if (!area)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(area);
    uintptr_t aligned = (start + kLargeBlockSize - 1) & ~(uintptr_t(kLargeBlockSize) - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    size_t tail = start + mapped - (aligned + size);
    if (tail)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE); // only advice: small pages serve as well
    return block;
}

void PopulateBlock(void* block, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    madvise(block, size, MADV_POPULATE_WRITE); // older kernels refuse it: touching maps the pages
#else
    (void)block;
    (void)size;
#endif
}

void UnmapBlock(void* block, size_t size)
{
    munmap(block, size);
}

} // namespace QorZel
