#include "model/ZelMemory.h"

#include "platform/LargeBlock.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_OBJECTS_FROM_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_OBJECTS_FROM_THE_HEAP 1
#endif
#endif

namespace QorZel {

#ifdef ZEL_OBJECTS_FROM_THE_HEAP

// Under AddressSanitizer every object comes from the heap, so that each one is checked alone.
void* AllocateZelObject(size_t size)
{
    return ::operator new(size);
}

void FreeZelObject(void* object, size_t) noexcept
{
    ::operator delete(object);
}

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 16; // sizes up to 256 bytes; bigger objects come from the heap

struct SFreeObject
{
    SFreeObject* next;
};

// The first block of a thread is small, each next one twice as big up to a large block, so a
// small document takes little memory and a big one takes large blocks.
constexpr size_t kFirstBlockSize = 64 << 10;

struct SThreadPool
{
    SFreeObject* free[kClasses] = {};
    char* next = nullptr;
    size_t left = 0;
    size_t nextBlockSize = kFirstBlockSize;
};

// Blocks go to the threads for good: freed objects are kept for reuse, never given back. While
// blocks are made ready ahead, for a big load, they come in that size.
void TakeBlock(SThreadPool& pool)
{
    size_t size = PrefetchedBlockSize();
    if (size == 0) {
        size = pool.nextBlockSize;
        pool.nextBlockSize = std::min(2 * size, kLargeBlockSize);
    }
    pool.next = static_cast<char*>(AllocateBlock(size));
    pool.left = size;
}

thread_local SThreadPool t_pool;

size_t ClassOf(size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

} // namespace

void* AllocateZelObject(size_t size)
{
    if (size == 0 || size > kClasses * kGrain)
        return ::operator new(size);
    SThreadPool& pool = t_pool;
    size_t sizeClass = ClassOf(size);
    if (SFreeObject* object = pool.free[sizeClass]) {
        pool.free[sizeClass] = object->next;
        return object;
    }
    size_t rounded = (sizeClass + 1) * kGrain;
    if (pool.left < rounded)
        TakeBlock(pool);
    void* object = pool.next;
    pool.next += rounded;
    pool.left -= rounded;
    return object;
}

void FreeZelObject(void* object, size_t size) noexcept
{
    if (size == 0 || size > kClasses * kGrain) {
        ::operator delete(object);
        return;
    }
    SThreadPool& pool = t_pool;
    size_t sizeClass = ClassOf(size);
    auto* freed = static_cast<SFreeObject*>(object);
    freed->next = pool.free[sizeClass];
    pool.free[sizeClass] = freed;
}

#endif

} // namespace QorZel
