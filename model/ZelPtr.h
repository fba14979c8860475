#pragma once

#include "model/ZelBase.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace QorZel {

// The owning handle of a document object; null means the object is absent. The handle that
// gives up the last reference deletes the object, and with it the object's own subtree.
template <class T> class CZelPtr
{
public:
    CZelPtr() = default;
    CZelPtr(T* object) : m_object(object) { Take(); }
    CZelPtr(const CZelPtr& other) : m_object(other.m_object) { Take(); }
    CZelPtr(CZelPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CZelPtr(const CZelPtr<U>& other) : m_object(other.Get())
    {
        Take();
    }
    ~CZelPtr() { GiveUp(); }

    CZelPtr& operator=(const CZelPtr& other)
    {
        Reset(other.m_object);
        return *this;
    }
    CZelPtr& operator=(CZelPtr&& other) noexcept
    {
        Replace(std::exchange(other.m_object, nullptr));
        return *this;
    }

    // Takes the new object before the old one goes: the new one may be owned by the old one
    // alone, as a child is when a handle moves down the tree.
    void Reset(T* object = nullptr)
    {
        Take(object);
        Replace(object);
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    static void Take(T* object)
    {
        if (object)
            static_cast<CZelBase*>(object)->m_refCount.fetch_add(1, std::memory_order_relaxed);
    }
    void Take() { Take(m_object); }
    // Installs an object whose reference is already taken and gives up the old one.
    void Replace(T* object)
    {
        T* old = std::exchange(m_object, object);
        if (old &&
            static_cast<CZelBase*>(old)->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            CZelBase::Destroy(old);
    }
    void GiveUp() { Replace(nullptr); }

    T* m_object = nullptr;
};

// Creates a document object on the heap, already held by a handle.
template <class T, class... Args> CZelPtr<T> MakeZel(Args&&... args)
{
    return CZelPtr<T>(new T(std::forward<Args>(args)...));
}

// Creates a document object with the kit's memory for records, already held by a handle. The
// kit must outlive it: a fast kit packs records into blocks that go with the kit.
template <class T, class... Args> CZelPtr<T> MakeZelIn(SpeedKit& kit, Args&&... args)
{
    uint8_t grains = 0;
    void* place = CZelBase::Allocate(kit, sizeof(T), grains);
    if (!grains)
        return MakeZel<T>(std::forward<Args>(args)...);
    T* object = new (place) T(std::forward<Args>(args)...); // a kit's place needs no undoing
    static_cast<CZelBase*>(object)->m_kitGrains = grains;
    return CZelPtr<T>(object);
}

} // namespace QorZel
