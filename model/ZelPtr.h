#pragma once

#include "model/ZelBase.h"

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
        if (this != &other) {
            GiveUp();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    // Gives up the old object first, then takes the new one; the same object changes nothing.
    void Reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        GiveUp();
        m_object = object;
        Take();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Take()
    {
        if (m_object)
            static_cast<CZelBase*>(m_object)->m_refCount.fetch_add(1, std::memory_order_relaxed);
    }
    void GiveUp()
    {
        T* object = std::exchange(m_object, nullptr);
        if (object &&
            static_cast<CZelBase*>(object)->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete static_cast<CZelBase*>(object);
    }

    T* m_object = nullptr;
};

// Creates a document object in its default state, already held by a handle.
template <class T, class... Args> CZelPtr<T> MakeZel(Args&&... args)
{
    return CZelPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace QorZel
