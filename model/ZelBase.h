#pragma once

#include "model/ZelMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QorZel {

template <class T> class CZelPtr;

// The base of every document class: a virtual destructor and a reference count, which only
// CZelPtr changes.
class CZelBase
{
public:
    CZelBase() = default;
    CZelBase(const CZelBase&) = delete;
    CZelBase& operator=(const CZelBase&) = delete;
    virtual ~CZelBase() = default;

    static void* operator new(size_t size) { return AllocateZelObject(size); }
    static void operator delete(void* object, size_t size) noexcept { FreeZelObject(object, size); }

protected:
    std::atomic<int32_t> m_refCount{0};

    template <class T> friend class CZelPtr;
};

} // namespace QorZel
