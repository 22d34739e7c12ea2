// CSEventPoint: one connection point of an automation object: sinks of one dispatch event
// interface in connection order, each called through IDispatch::Invoke when an event fires.
// CSVariantEnum: an IEnumVARIANT over its own copy of a list of values.
#pragma once

#include "platform/com/OcIdl.h"

#include <vector>

namespace calcauto {

class CSEventPoint final : public IConnectionPoint {
public:
    // `container` is not held: the container holds the point and outlives its use.
    CSEventPoint(IConnectionPointContainer* container, REFIID events);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // A sink without IDispatch or the event interface: CONNECT_E_CANNOTCONNECT.
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

    // Calls every sink connected now, in connection order, with the arguments (in the order
    // the event declares them); the last call's result. A sink that unadvises during the call
    // is not called again.
    HRESULT Fire(DISPID id, const std::vector<VARIANT>& args);
    size_t SinkCount() const { return m_sinks.size(); }
    // The container is going: the sinks are let go.
    void Disconnect();

private:
    ~CSEventPoint();
    struct Sink {
        DWORD cookie;
        IDispatch* sink;
    };
    ULONG m_refs = 0;
    IConnectionPointContainer* m_container;
    IID m_events;
    std::vector<Sink> m_sinks;
    DWORD m_nextCookie = 1;
};

// An enumerator of one connection point (the container's only one).
class CSPointEnum final : public IEnumConnectionPoints {
public:
    explicit CSPointEnum(IConnectionPoint* point);
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Next(ULONG count, LPCONNECTIONPOINT* points, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumConnectionPoints** ppEnum) override;

private:
    ~CSPointEnum();
    ULONG m_refs = 0;
    IConnectionPoint* m_point;
    ULONG m_pos = 0;
};

class CSVariantEnum final : public IEnumVARIANT {
public:
    // Copies the values.
    explicit CSVariantEnum(const std::vector<VARIANT>& values);
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    STDMETHODIMP Skip(ULONG celt) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumVARIANT** ppEnum) override;

private:
    ~CSVariantEnum();
    ULONG m_refs = 0;
    std::vector<VARIANT> m_values;
    size_t m_pos = 0;
};

// A new enumerator over the values as IUnknown (one reference), the values cleared; E_POINTER
// without an out argument.
HRESULT MakeVariantEnum(std::vector<VARIANT>& values, IUnknown** out);

} // namespace calcauto
