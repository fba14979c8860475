#include "platform/BlockMap.h"

#include <cstdint>
#include <windows.h>

namespace QorZel {

void* MapBlock(size_t size)
{
    if (size % kLargeBlockSize)
        return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // An aligned address is found by reserving room to spare and giving it back; another thread
    // may take it in between, so a few tries.
    for (int attempt = 0; attempt < 8; ++attempt) {
        void* area = VirtualAlloc(nullptr, size + kLargeBlockSize, MEM_RESERVE, PAGE_NOACCESS);
        if (!area)
            return nullptr;
        uintptr_t start = reinterpret_cast<uintptr_t>(area);
        uintptr_t aligned = (start + kLargeBlockSize - 1) & ~(uintptr_t(kLargeBlockSize) - 1);
        VirtualFree(area, 0, MEM_RELEASE);
        void* block = VirtualAlloc(reinterpret_cast<void*>(aligned), size, MEM_RESERVE | MEM_COMMIT,
                                   PAGE_READWRITE);
        if (block)
            return block;
    }
    return nullptr;
}

void PopulateBlock(void*, size_t)
{
    // Committed pages are mapped at their first touch; there is nothing cheaper to ask for.
}

void UnmapBlock(void* block, size_t)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace QorZel
