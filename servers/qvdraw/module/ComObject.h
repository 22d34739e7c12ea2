// The server's COM object frames: a class T answers its own interfaces through
// `InternalQueryInterface` (IUnknown included, as its primary interface, without a reference) and
// may have `FinalConstruct` / `FinalRelease`; the frames add reference counting, the module lock
// and aggregation.
#pragma once

#include "servers/qvdraw/module/Module.h"

#include <atomic>
#include <new>
#include <utility>

namespace qvdraw {

// Defaults that classes hide when they need them.
class ComRoot {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
};

// A standalone object.
template <class T>
class ComObject final : public T {
public:
    template <class... A>
    explicit ComObject(A&&... a) : T(std::forward<A>(a)...)
    {
        ModuleLock();
    }
    ~ComObject() override
    {
        this->FinalRelease();
        ModuleUnlock();
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        HRESULT hr = this->InternalQueryInterface(iid, pp);
        if (SUCCEEDED(hr))
            static_cast<IUnknown*>(*pp)->AddRef();
        return hr;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

// An object aggregated by an outer unknown: its interfaces delegate to the outer one; the inner
// unknown that the outer one keeps counts and answers for the object itself.
template <class T>
class AggObject final : public T {
public:
    class Inner final : public IUnknown {
    public:
        explicit Inner(AggObject* self) : m_self(self) {}
        STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
        {
            if (!pp)
                return E_POINTER;
            *pp = nullptr;
            if (iid == IID_IUnknown) {
                *pp = static_cast<IUnknown*>(this);
                AddRef();
                return S_OK;
            }
            HRESULT hr = m_self->InternalQueryInterface(iid, pp);
            if (SUCCEEDED(hr))
                static_cast<IUnknown*>(*pp)->AddRef();
            return hr;
        }
        STDMETHOD_(ULONG, AddRef)() override { return ++m_self->m_refs; }
        STDMETHOD_(ULONG, Release)() override
        {
            ULONG n = --m_self->m_refs;
            if (n == 0)
                delete m_self;
            return n;
        }

    private:
        AggObject* m_self;
    };

    template <class... A>
    explicit AggObject(IUnknown* outer, A&&... a) : T(std::forward<A>(a)...), m_outer(outer), m_inner(this)
    {
        ModuleLock();
    }
    ~AggObject() override
    {
        this->FinalRelease();
        ModuleUnlock();
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override { return m_outer->QueryInterface(iid, pp); }
    STDMETHOD_(ULONG, AddRef)() override { return m_outer->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_outer->Release(); }
    IUnknown* InnerUnknown() { return &m_inner; }

private:
    IUnknown* m_outer;
    Inner m_inner;
    std::atomic<ULONG> m_refs{0};
};

// A new standalone object of T with one reference held by *out; E_OUTOFMEMORY or the error of
// FinalConstruct.
template <class T, class... A>
HRESULT NewObject(ComObject<T>** out, A&&... a)
{
    *out = nullptr;
    auto* p = new (std::nothrow) ComObject<T>(std::forward<A>(a)...);
    if (!p)
        return E_OUTOFMEMORY;
    p->AddRef();
    HRESULT hr = p->FinalConstruct();
    if (FAILED(hr)) {
        p->Release();
        return hr;
    }
    *out = p;
    return S_OK;
}

// A class factory's creation: aggregated when there is an outer unknown (IUnknown only).
template <class T>
HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = nullptr;
    if (!outer) {
        ComObject<T>* p = nullptr;
        HRESULT hr = NewObject<T>(&p);
        if (FAILED(hr))
            return hr;
        hr = p->QueryInterface(iid, pp);
        p->Release();
        return hr;
    }
    if (iid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    auto* p = new (std::nothrow) AggObject<T>(outer);
    if (!p)
        return E_OUTOFMEMORY;
    IUnknown* inner = p->InnerUnknown();
    inner->AddRef();
    HRESULT hr = p->FinalConstruct();
    if (FAILED(hr)) {
        inner->Release();
        return hr;
    }
    *pp = inner;
    return S_OK;
}

// Answers an interface the class derives from.
template <class I, class T>
HRESULT Answer(T* self, void** pp)
{
    *pp = static_cast<I*>(self);
    return S_OK;
}

} // namespace qvdraw
