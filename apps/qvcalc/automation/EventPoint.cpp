/*
 * Carries an automation object's events to its listeners and gives COM clients enumerators over
 * connection points and value lists. Advise turns a client's sink into a counted IDispatch under a
 * cookie, Fire calls the connected sinks through Invoke, and Unadvise or Disconnect gives the
 * references back. The reference-counted classes start at a count of zero, so whoever creates one
 * must AddRef it before use, as the Clone methods and MakeVariantEnum do. The enumerators keep a
 * position that Next and Skip advance, Reset rewinds and Clone carries over.
 */
#include "apps/qvcalc/automation/EventPoint.h"

#include "platform/com/OleAuto.h"

#include <algorithm>
#include <new>

namespace calcauto {

// ---- CSEventPoint ----

CSEventPoint::CSEventPoint(IConnectionPointContainer* container, REFIID events) : m_container(container), m_events(events) {}

CSEventPoint::~CSEventPoint() { Disconnect(); }

STDMETHODIMP CSEventPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CSEventPoint::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CSEventPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_events;
    return S_OK;
}

STDMETHODIMP CSEventPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = m_container;
    // After Disconnect there is no container to hand out; the caller's pointer has already been
    // set to null by then.
    if (!m_container)
        return E_UNEXPECTED;
    m_container->AddRef();
    return S_OK;
}

STDMETHODIMP CSEventPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    IDispatch* sink = nullptr;
    // The event interface is asked for first and plain IDispatch second, so a sink that implements
    // only IDispatch can connect too. Either way the reference gained here is the one m_sinks owns
    // until Unadvise or Disconnect.
    if (FAILED(pUnkSink->QueryInterface(m_events, reinterpret_cast<void**>(&sink))) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
        return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = m_nextCookie++;
    m_sinks.push_back({*pdwCookie, sink});
    return S_OK;
}

STDMETHODIMP CSEventPoint::Unadvise(DWORD dwCookie)
{
    auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.cookie == dwCookie; });
    if (it == m_sinks.end())
        return CONNECT_E_NOCONNECTION;
    IDispatch* sink = it->sink;
    // The entry leaves the list before the sink is released, because the release may run the
    // sink's own code, which could call back into this point and change m_sinks, leaving the
    // iterator invalid.
    m_sinks.erase(it);
    sink->Release();
    return S_OK;
}

STDMETHODIMP CSEventPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT CSEventPoint::Fire(DISPID id, const std::vector<VARIANT>& args)
{
    // DISPPARAMS hold the arguments last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // The reversed list is a bitwise copy, so the values stay the caller's to clear. With
    // arguments {a, b}, element 0 is b and element 1 is a.
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // Cookies are noted first and looked up again before each call, since a sink may connect or
    // disconnect others while it runs. One removed before its turn is skipped; one added during
    // the event waits for the next.
    std::vector<DWORD> cookies;
    for (const Sink& s : m_sinks)
        cookies.push_back(s.cookie);
    HRESULT last = S_OK;
    for (DWORD cookie : cookies) {
        auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.cookie == cookie; });
        if (it == m_sinks.end())
            continue;
        IDispatch* sink = it->sink;
        // The extra reference keeps the sink alive through Invoke even if it unadvises itself
        // there, which drops the list's reference.
        sink->AddRef();
        last = sink->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }
    // A failing sink does not stop the others, and its result is lost if a later sink is called.
    // Without sinks the result is S_OK.
    return last;
}

void CSEventPoint::Disconnect()
{
    std::vector<Sink> sinks;
    // Swapping empties m_sinks before any release runs, so a sink that calls Unadvise from its
    // release finds no connection instead of altering the list being walked.
    sinks.swap(m_sinks);
    for (const Sink& s : sinks)
        s.sink->Release();
    m_container = nullptr;
}

// ---- CSPointEnum ----

CSPointEnum::CSPointEnum(IConnectionPoint* point) : m_point(point) { m_point->AddRef(); }

CSPointEnum::~CSPointEnum() { m_point->Release(); }

STDMETHODIMP CSPointEnum::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumConnectionPoints)
        return E_NOINTERFACE;
    *ppv = static_cast<IEnumConnectionPoints*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CSPointEnum::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CSPointEnum::Next(ULONG count, LPCONNECTIONPOINT* points, ULONG* fetched)
{
    if (!points)
        return E_POINTER;
    ULONG n = 0;
    if (count > 0 && m_pos == 0) {
        points[0] = m_point;
        m_point->AddRef();
        m_pos = 1;
        n = 1;
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CSPointEnum::Skip(ULONG count)
{
    const ULONG before = m_pos;
    // The position is 0 or 1, as there is one point. From 0, Skip(1) moves to 1 and gives S_OK;
    // Skip(2) also stops at 1 but gives S_FALSE, having moved one of two.
    m_pos = std::min<ULONG>(1, m_pos + count);
    return m_pos - before == count ? S_OK : S_FALSE;
}

STDMETHODIMP CSPointEnum::Reset()
{
    m_pos = 0;
    return S_OK;
}

STDMETHODIMP CSPointEnum::Clone(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto* copy = new (std::nothrow) CSPointEnum(m_point);
    *ppEnum = copy;
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_pos = m_pos;
    copy->AddRef();
    return S_OK;
}

// ---- CSVariantEnum ----

CSVariantEnum::CSVariantEnum(const std::vector<VARIANT>& values) : m_values(values.size())
{
    for (size_t i = 0; i < values.size(); ++i) {
        // VariantCopy clears its destination first, so the destination must already be a valid,
        // empty VARIANT.
        VariantInit(&m_values[i]);
        VariantCopy(&m_values[i], &values[i]);
    }
}

CSVariantEnum::~CSVariantEnum()
{
    for (VARIANT& v : m_values)
        VariantClear(&v);
}

STDMETHODIMP CSVariantEnum::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IEnumVARIANT)
        return E_NOINTERFACE;
    *ppv = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CSVariantEnum::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CSVariantEnum::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    if (!rgVar)
        return E_POINTER;
    ULONG n = 0;
    while (n < celt && m_pos < m_values.size()) {
        VariantInit(&rgVar[n]);
        VariantCopy(&rgVar[n], &m_values[m_pos]);
        ++n;
        ++m_pos;
    }
    if (pCeltFetched)
        *pCeltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

STDMETHODIMP CSVariantEnum::Skip(ULONG celt)
{
    // With five values and the position at 3, two are left: Skip(4) moves to 5 and gives S_FALSE,
    // while Skip(2) gives S_OK.
    const size_t left = m_values.size() - m_pos;
    m_pos += std::min<size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
}

STDMETHODIMP CSVariantEnum::Reset()
{
    m_pos = 0;
    return S_OK;
}

STDMETHODIMP CSVariantEnum::Clone(IEnumVARIANT** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto* copy = new (std::nothrow) CSVariantEnum(m_values);
    *ppEnum = copy;
    if (!copy)
        return E_OUTOFMEMORY;
    copy->m_pos = m_pos;
    copy->AddRef();
    return S_OK;
}

HRESULT MakeVariantEnum(std::vector<VARIANT>& values, IUnknown** out)
{
    HRESULT hr = S_OK;
    if (!out) {
        hr = E_POINTER;
    } else {
        auto* e = new (std::nothrow) CSVariantEnum(values);
        *out = e;
        if (e)
            e->AddRef();
        else
            hr = E_OUTOFMEMORY;
    }
    // The caller's values are cleared on failure as well, so the caller has nothing to free
    // whatever the result.
    for (VARIANT& v : values)
        VariantClear(&v);
    values.clear();
    return hr;
}

} // namespace calcauto
