// A connection point for one event dispinterface, embedded in its container object: its
// reference counting is the container's, and events reach every sink through IDispatch::Invoke.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"

#include <vector>

namespace qvchart {

class CConnectionPoint final : public IConnectionPoint {
public:
    // `container` is the owner's controlling unknown (not counted: the point lives inside it).
    CConnectionPoint(REFIID eventsIid, IUnknown* container);
    ~CConnectionPoint();
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // CONNECT_E_CANNOTCONNECT when the sink answers neither the events interface nor IDispatch.
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

    const IID& EventsIid() const { return m_iid; }
    // Calls method `dispid` of every sink in connection order with `args` given first to last
    // (each sink held for its call); the sinks' results are ignored.
    void Fire(DISPID dispid, const VARIANT* args, UINT count);
    size_t SinkCount() const;

private:
    IID m_iid;
    IUnknown* m_container;
    std::vector<IDispatch*> m_sinks; // slot i has cookie i + 1; null once unadvised
};

} // namespace qvchart
