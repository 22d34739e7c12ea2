// Reference-counted records of the presentation model and the owning smart pointer over the
// model's MFC-counted objects (slides).
#pragma once

#include "platform/win/WinDef.h"

#include <atomic>
#include <utility>

// A record that deletes itself when the last reference goes; handed out with the count at 1.
class CPRefCount {
public:
    CPRefCount() = default;
    CPRefCount(const CPRefCount&) = delete;
    CPRefCount& operator=(const CPRefCount&) = delete;
    virtual ~CPRefCount();

    LONG AddRef() { return ++m_count; }
    LONG Release()
    {
        LONG left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    LONG RefCount() const { return m_count; }

private:
    std::atomic<LONG> m_count{1};
};

// Adapts an element counted in MFC's way (ExternalAddRef / ExternalRelease) or as a
// CPRefCount (AddRef / Release) to the smart pointer.
template <class T>
struct CPRefCountT2 {
    static void AddRef(T* p)
    {
        if constexpr (requires { p->ExternalAddRef(); })
            p->ExternalAddRef();
        else
            p->AddRef();
    }
    static void Release(T* p)
    {
        if constexpr (requires { p->ExternalRelease(); })
            p->ExternalRelease();
        else
            p->Release();
    }
};

// Owning pointer: copying adds a reference, destruction releases one; null allowed.
template <class T>
class CPSmartPtr {
public:
    CPSmartPtr() = default;
    CPSmartPtr(T* p) : m_p(p) // NOLINT: takes a new reference, as the model's pointers do
    {
        if (m_p)
            CPRefCountT2<T>::AddRef(m_p);
    }
    CPSmartPtr(const CPSmartPtr& o) : CPSmartPtr(o.m_p) {}
    CPSmartPtr(CPSmartPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    CPSmartPtr(const CPSmartPtr<U>& o) : CPSmartPtr(static_cast<T*>(o.get()))
    {
    }
    ~CPSmartPtr() { reset(); }
    CPSmartPtr& operator=(CPSmartPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    // Takes over a reference the caller already owns.
    static CPSmartPtr Adopt(T* p)
    {
        CPSmartPtr s;
        s.m_p = p;
        return s;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(m_p, nullptr); }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            CPRefCountT2<T>::Release(p);
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const CPSmartPtr& o) const { return m_p == o.m_p; }
    bool operator==(const T* p) const { return m_p == p; }

private:
    T* m_p = nullptr;
};
