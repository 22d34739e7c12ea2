// Interface smart pointer (tracked or untracked), also the query of a cast, and the
// policy smart pointer for counted objects that are not entities.
#pragma once

#include "libs/qvo/core/Entity.h"

#include <utility>

namespace qvo {

struct TRACKRC {};
struct NORC {};
struct null_type {};

template <class I, class RC = TRACKRC, class X = null_type>
class TPtr : public ISmartPtr {
    template <class, class, class>
    friend class TPtr;
    static constexpr bool tracked = std::is_same_v<RC, TRACKRC>;

public:
    TPtr() = default;
    TPtr(std::nullptr_t) {}
    TPtr(I* target) : m_p(target)
    {
        if constexpr (tracked)
            if (m_p)
                m_p->add_ref();
    }
    TPtr(const TPtr& other) : TPtr(other.m_p) {}
    TPtr(TPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    // Conversion to a base interface (never a cast to another interface: casts use a query).
    template <class J, class XJ>
        requires(std::is_convertible_v<J*, I*> && !std::is_same_v<J, I>)
    TPtr(const TPtr<J, RC, XJ>& other) : TPtr(static_cast<I*>(other.get()))
    {
    }
    virtual ~TPtr() { reset(); }

    TPtr& operator=(const TPtr& other)
    {
        if (this != &other && m_p != other.m_p) {
            I* old = m_p;
            m_p = other.m_p;
            if constexpr (tracked) {
                if (m_p)
                    m_p->add_ref();
                if (old)
                    old->release();
            }
        }
        return *this;
    }
    TPtr& operator=(TPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    LONG interface_id() const override { return interface_id_of<I>(); }

    result32 assign_entity(I_entity* entity) override
    {
        reset();
        I* target = nullptr;
        if (entity) {
            if constexpr (std::is_same_v<I, I_entity>)
                target = entity;
            else
                target = dynamic_cast<I*>(entity);
        }
        m_p = target;
        if constexpr (tracked)
            if (m_p)
                m_p->add_ref();
        return m_p ? ok : failed;
    }

    void reset()
    {
        I* old = std::exchange(m_p, nullptr);
        if constexpr (tracked)
            if (old)
                old->release();
    }
    // Gives up the pointer without releasing it.
    I* detach() { return std::exchange(m_p, nullptr); }

    I* get() const { return m_p; }
    I* operator->() const { return m_p; }
    I& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return m_p == nullptr; }

private:
    I* m_p = nullptr;
};

template <class I, class RC, class X, class J, class RC2, class X2>
bool operator==(const TPtr<I, RC, X>& a, const TPtr<J, RC2, X2>& b)
{
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
}

// Casts an entity to interface I with a fresh query; empty when it lacks I.
template <class I, class J, class RC, class X>
TPtr<I> query(const TPtr<J, RC, X>& from)
{
    TPtr<I> q;
    if (from)
        from->cast(q);
    return q;
}
template <class I>
TPtr<I> query(I_entity* from)
{
    TPtr<I> q;
    if (from)
        from->cast(q);
    return q;
}

// Same object (compared by identity); two empty pointers are the same.
inline bool same_entity(I_entity* a, I_entity* b)
{
    if (!a || !b)
        return a == b;
    return a->identity() == b->identity();
}

// ---- counted objects that are not entities ----

struct buildin_refcount_ownership {};
struct delete_storage {};

class I_ref_count {
public:
    virtual ~I_ref_count();
    virtual LONG add_ref() = 0;
    virtual LONG release() = 0;
};

template <class T, class Ownership = buildin_refcount_ownership, class Storage = delete_storage>
class smart_pointer {
public:
    smart_pointer() = default;
    smart_pointer(T* p) : m_p(p)
    {
        if (m_p)
            m_p->add_ref();
    }
    smart_pointer(const smart_pointer& o) : smart_pointer(o.m_p) {}
    smart_pointer(smart_pointer&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~smart_pointer()
    {
        if (m_p)
            m_p->release();
    }
    smart_pointer& operator=(smart_pointer o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// A counted COM pointer that only passes through the core. The counting calls are bound
// where a pointer is taken in, so the core can copy and drop it without knowing the type.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TComPtr(U* p) : m_p(p), m_add([](T* q) { static_cast<U*>(q)->AddRef(); }), m_release([](T* q) {
                          static_cast<U*>(q)->Release();
                      })
    {
        if (m_p)
            m_add(m_p);
    }
    TComPtr(const TComPtr& o) : m_p(o.m_p), m_add(o.m_add), m_release(o.m_release)
    {
        if (m_p)
            m_add(m_p);
    }
    ~TComPtr()
    {
        if (m_p)
            m_release(m_p);
    }
    TComPtr& operator=(TComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        std::swap(m_add, o.m_add);
        std::swap(m_release, o.m_release);
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
    void (*m_add)(T*) = nullptr;
    void (*m_release)(T*) = nullptr;
};

} // namespace qvo
