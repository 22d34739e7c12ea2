// The objects of the msxml6 server and what they share. Internal to platform_msxml.
#pragma once

#include "platform/msxml/MsXml.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace qvmsxml {

// Live objects and server locks, for DllCanUnloadNow.
extern std::atomic<LONG> g_serverRefs;

// Counts one live object of the server for its lifetime.
struct ServerRef {
    ServerRef() { ++g_serverRefs; }
    ~ServerRef() { --g_serverRefs; }
    ServerRef(const ServerRef&) = delete;
    ServerRef& operator=(const ServerRef&) = delete;
};

// IDispatch of the dual interfaces: no type information is offered.
template <class I>
class DispatchStub : public I {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// SAXAttributes: a list that IMXAttributes edits and ISAXAttributes reads; the reader also
// hands one to startElement.
class SaxAttributes final : public DispatchStub<IMXAttributes>, public ISAXAttributes {
public:
    SaxAttributes() = default;
    ~SaxAttributes();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP addAttribute(BSTR strURI, BSTR strLocalName, BSTR strQName, BSTR strType,
                              BSTR strValue) override;
    STDMETHODIMP clear() override;

    STDMETHODIMP getLength(int* pnLength) override;
    STDMETHODIMP getURI(int nIndex, const WCHAR** ppwchUri, int* pcchUri) override;
    STDMETHODIMP getLocalName(int nIndex, const WCHAR** ppwchLocalName, int* pcchLocalName) override;
    STDMETHODIMP getQName(int nIndex, const WCHAR** ppwchQName, int* pcchQName) override;
    STDMETHODIMP getType(int nIndex, const WCHAR** ppwchType, int* pcchType) override;
    STDMETHODIMP getValue(int nIndex, const WCHAR** ppwchValue, int* pcchValue) override;

    void Add(std::u16string uri, std::u16string localName, std::u16string qName,
             std::u16string type, std::u16string value);

private:
    struct Attribute {
        std::u16string uri, localName, qName, type, value;
    };
    HRESULT Field(int index, std::u16string Attribute::*field, const WCHAR** text, int* length);

    std::atomic<ULONG> m_refs{1};
    std::vector<Attribute> m_items;
    ServerRef m_server;
};

HRESULT CreateSaxXmlReader(REFIID riid, void** ppv);
HRESULT CreateMxXmlWriter(REFIID riid, void** ppv);
HRESULT CreateSaxAttributes(REFIID riid, void** ppv);

} // namespace qvmsxml
