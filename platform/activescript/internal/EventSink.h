// The events of a named item added with SCRIPTITEM_ISSOURCE: a sink of the item's default
// source interface (found through the class's type information) connected at the object's
// connection point. Each event runs the script's procedure "<item>_<event>" when the script
// has one; other events are answered and ignored.
#pragma once

#include "platform/com/OaIdl.h"

#include <string>

struct IConnectionPoint;

namespace qvscript {

class EngineBase;

class EventSink final : public IDispatch {
public:
    // The sink connected to the object; null when the object offers no source interface in
    // its class information or no connection point for it.
    static EventSink* Connect(EngineBase* engine, const std::u16string& item, IUnknown* object, ITypeInfo* classInfo);
    // Ends the connection; later events find no engine and do nothing.
    void Disconnect();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* ei,
                        UINT* argErr) override;

private:
    EventSink(EngineBase* engine, std::u16string item, ITypeInfo* source, const IID& iid);
    ~EventSink();

    ULONG m_refs = 1;
    EngineBase* m_engine;
    std::u16string m_item;
    ITypeInfo* m_source; // held
    IID m_iid;
    IConnectionPoint* m_point = nullptr; // held while connected
    DWORD m_cookie = 0;
};

} // namespace qvscript
