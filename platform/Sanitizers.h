#pragma once

#include <cstddef>

// What the sanitizers need to see memory that the program hands out itself: blocks the system
// would not report on come from the heap in a sanitized build, and memory that is not in use is
// poisoned, so that a write past an object or a read of a freed one is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef ZEL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace QorZel {

#ifdef ZEL_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
inline void PoisonMemory(const void* bytes, size_t size)
{
    ASAN_POISON_MEMORY_REGION(bytes, size);
}
inline void UnpoisonMemory(const void* bytes, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
}
#else
inline constexpr bool kAddressSanitizer = false;
inline void PoisonMemory(const void*, size_t) {}
inline void UnpoisonMemory(const void*, size_t) {}
#endif

} // namespace QorZel
