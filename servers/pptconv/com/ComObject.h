// Reference counting for the filter's single-threaded objects: a plain count, and the module
// held for the object's life.
#pragma once

#include "servers/pptconv/com/Module.h"

#include "platform/com/Unknwn.h"

namespace pptconv {

class ComObjectBase {
public:
    ComObjectBase() { ModuleLock(); }
    virtual ~ComObjectBase();
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    ULONG AddRefImpl() { return ++m_refs; }
    ULONG ReleaseImpl()
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }

private:
    ULONG m_refs = 1;
};

// A counted reference that releases on destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* adopt) : m_p(adopt) {}
    Ref(const Ref& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    Ref& operator=(const Ref& o)
    {
        if (o.m_p)
            o.m_p->AddRef();
        Reset();
        m_p = o.m_p;
        return *this;
    }
    ~Ref() { Reset(); }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    // Adds a reference to p and holds it.
    static Ref Share(T* p)
    {
        if (p)
            p->AddRef();
        return Ref(p);
    }
    T** Out() { Reset(); return &m_p; }
    void** OutVoid() { Reset(); return reinterpret_cast<void**>(&m_p); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* Detach() { T* p = m_p; m_p = nullptr; return p; }

private:
    T* m_p = nullptr;
};

// Queries p for Q; empty when p is null or does not answer.
template <class Q>
Ref<Q> QueryRef(IUnknown* p)
{
    Ref<Q> out;
    if (p && FAILED(p->QueryInterface(qvcom::uuid_of<Q>(), out.OutVoid())))
        out.Reset();
    return out;
}

} // namespace pptconv
