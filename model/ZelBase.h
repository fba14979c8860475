#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QorZel {

template <class T> class CZelPtr;
class SpeedKit;

// The base of every document class: a virtual destructor and a reference count, which only
// CZelPtr changes. A record comes from the heap, or packed into the memory of a fast kit, which
// outlives it (see MakeZelIn); the handle that gives up the last reference gives it back where it
// came from.
class CZelBase
{
public:
    CZelBase() = default;
    CZelBase(const CZelBase&) = delete;
    CZelBase& operator=(const CZelBase&) = delete;
    virtual ~CZelBase() = default;

protected:
    std::atomic<int32_t> m_refCount{0};

private:
    // Destroys the object and gives its memory back.
    static void Destroy(CZelBase* object) noexcept;
    // Places a new object in the kit's records when it packs them, else on the heap.
    static void* Allocate(SpeedKit& kit, size_t size, uint8_t& grains);

    // The size of its place among a kit's records in units of 16 bytes; 0 for the heap. It fits
    // in the room the reference count leaves beside it.
    uint8_t m_kitGrains = 0;

    template <class T> friend class CZelPtr;
    template <class T, class... Args> friend CZelPtr<T> MakeZelIn(SpeedKit& kit, Args&&... args);
};

} // namespace QorZel
