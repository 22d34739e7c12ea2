/*
 * Keeps the sinks of one event interface in a vector and calls them in turn when the container
 * fires an event. Advise stores the reference it gets from the sink's QueryInterface and returns
 * the slot number plus one as the cookie; Unadvise empties the slot but keeps it, so the other
 * cookies stay valid. Lifetime belongs to the container: AddRef and Release go to it, and its
 * pointer is not counted.
 */
#include "servers/qvchart/control/ConnectionPoint.h"

#include "platform/win/Locale.h"

namespace qvchart {

CConnectionPoint::CConnectionPoint(REFIID eventsIid, IUnknown* container) : m_iid(eventsIid), m_container(container)
{
}

CConnectionPoint::~CConnectionPoint()
{
    for (IDispatch* sink : m_sinks)
        if (sink)
            sink->Release();
}

STDMETHODIMP CConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CConnectionPoint::AddRef() { return m_container->AddRef(); }
STDMETHODIMP_(ULONG) CConnectionPoint::Release() { return m_container->Release(); }

STDMETHODIMP CConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    return m_container->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(ppCPC));
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    // The queried pointer is later cast from void to IDispatch, so m_iid must name a
    // dispinterface, whose pointer is an IDispatch pointer. The reference QueryInterface added is
    // the one the slot keeps.
    void* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(m_iid, &sink)) || !sink) {
        if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, &sink)) || !sink)
            return CONNECT_E_CANNOTCONNECT;
    }
    m_sinks.push_back(static_cast<IDispatch*>(sink));
    *pdwCookie = DWORD(m_sinks.size());
    return S_OK;
}

// After cookies 1, 2 and 3, Unadvise(2) empties slot 1 and the next Advise returns 4.
STDMETHODIMP CConnectionPoint::Unadvise(DWORD dwCookie)
{
    if (dwCookie == 0 || dwCookie > m_sinks.size() || !m_sinks[dwCookie - 1])
        return CONNECT_E_NOCONNECTION;
    IDispatch* sink = m_sinks[dwCookie - 1];
    // The slot is emptied before Release, because Release may run the sink's own code and that
    // code may call back in here.
    m_sinks[dwCookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

// The variants are copied bit by bit, so strings and objects in them still belong to the caller.
void CConnectionPoint::Fire(DISPID dispid, const VARIANT* args, UINT count)
{
    // Invoke takes the arguments last to first.
    std::vector<VARIANTARG> reversed(args, args + count);
    std::vector<VARIANTARG> params(reversed.rbegin(), reversed.rend());
    // A sink may unadvise (or advise more) during its call: walk by index over the slots that
    // existed when firing began.
    const size_t n = m_sinks.size();
    for (size_t i = 0; i < n && i < m_sinks.size(); ++i) {
        IDispatch* sink = m_sinks[i];
        if (!sink)
            continue;
        sink->AddRef();
        DISPPARAMS dp{params.empty() ? nullptr : params.data(), nullptr, count, 0};
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        sink->Release();
    }
}

size_t CConnectionPoint::SinkCount() const
{
    size_t n = 0;
    for (IDispatch* sink : m_sinks)
        n += sink != nullptr;
    return n;
}

} // namespace qvchart
