// The script external object of the messaging pages (window.external): twenty methods by name,
// each forwarding to the message system. It lives inside the message system, which never gives
// its own reference away, so the browsers' references never delete it.
#pragma once

#include "platform/com/OaIdl.h"

#include <atomic>
#include <string>

class CMessagingSystem;

class CJavascriptExt final : public IDispatch {
public:
    CJavascriptExt() = default;
    CJavascriptExt(const CJavascriptExt&) = delete;
    CJavascriptExt& operator=(const CJavascriptExt&) = delete;

    void SetMessagingSystem(CMessagingSystem* system) { m_system = system; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Never deletes: the message system owns the object.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    // The methods have the ids 1 to 20 in the table's order; names compare without case.
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    CMessagingSystem* m_system = nullptr;
    std::atomic<ULONG> m_refs{1};
};
