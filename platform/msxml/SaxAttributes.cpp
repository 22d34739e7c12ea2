/*
 * Keeps an ordered list of XML attributes, each held as five UTF-16 strings, and hands them out by
 * index. The list is filled through addAttribute with BSTRs or directly through Add, which the SAX
 * reader uses, and clear empties it for the next element. The getters share one lookup, Field,
 * which returns pointers into the stored strings instead of copies. Those pointers must therefore
 * be used before the list is changed again.
 */
#include "platform/msxml/internal/MsXmlObjects.h"

#include "platform/com/OleAuto.h"

#include <climits>
#include <new>

namespace qvmsxml {

namespace {

std::u16string FromBstr(BSTR s)
{
    // The length comes from the BSTR itself, so embedded null characters survive; a null BSTR
    // counts as an empty string.
    return s ? std::u16string(s, SysStringLen(s)) : std::u16string();
}

} // namespace

SaxAttributes::~SaxAttributes() = default;

STDMETHODIMP SaxAttributes::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IMXAttributes)
        *ppv = static_cast<IMXAttributes*>(this);
    else if (riid == IID_ISAXAttributes)
        *ppv = static_cast<ISAXAttributes*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) SaxAttributes::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) SaxAttributes::Release()
{
    ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP SaxAttributes::addAttribute(BSTR strURI, BSTR strLocalName, BSTR strQName,
                                         BSTR strType, BSTR strValue)
{
    // getLength and the getters count in int, so the list may not grow beyond what an int can
    // index.
    if (m_items.size() >= static_cast<size_t>(INT_MAX))
        return E_OUTOFMEMORY;
    Add(FromBstr(strURI), FromBstr(strLocalName), FromBstr(strQName), FromBstr(strType),
        FromBstr(strValue));
    return S_OK;
}

STDMETHODIMP SaxAttributes::clear()
{
    m_items.clear();
    return S_OK;
}

STDMETHODIMP SaxAttributes::getLength(int* pnLength)
{
    if (!pnLength)
        return E_POINTER;
    *pnLength = static_cast<int>(m_items.size());
    return S_OK;
}

// The pointer to member picks which of the five strings is returned, so the index check and the
// handling of the out pointers exist once for the five getters.
HRESULT SaxAttributes::Field(int index, std::u16string Attribute::*field, const WCHAR** text,
                             int* length)
{
    if (!text || !length)
        return E_POINTER;
    // With three attributes the indexes 0 to 2 are good; -1 and 3 clear both outputs and fail.
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        *text = nullptr;
        *length = 0;
        return E_INVALIDARG;
    }
    // Taken by reference: c_str() has to point into the stored item, as a local copy would be gone
    // on return.
    const std::u16string& s = m_items[static_cast<size_t>(index)].*field;
    *text = s.c_str();
    *length = static_cast<int>(s.size());
    return S_OK;
}

STDMETHODIMP SaxAttributes::getURI(int nIndex, const WCHAR** ppwchUri, int* pcchUri)
{
    return Field(nIndex, &Attribute::uri, ppwchUri, pcchUri);
}

STDMETHODIMP SaxAttributes::getLocalName(int nIndex, const WCHAR** ppwchLocalName, int* pcchLocalName)
{
    return Field(nIndex, &Attribute::localName, ppwchLocalName, pcchLocalName);
}

STDMETHODIMP SaxAttributes::getQName(int nIndex, const WCHAR** ppwchQName, int* pcchQName)
{
    return Field(nIndex, &Attribute::qName, ppwchQName, pcchQName);
}

STDMETHODIMP SaxAttributes::getType(int nIndex, const WCHAR** ppwchType, int* pcchType)
{
    return Field(nIndex, &Attribute::type, ppwchType, pcchType);
}

STDMETHODIMP SaxAttributes::getValue(int nIndex, const WCHAR** ppwchValue, int* pcchValue)
{
    return Field(nIndex, &Attribute::value, ppwchValue, pcchValue);
}

void SaxAttributes::Add(std::u16string uri, std::u16string localName, std::u16string qName,
                        std::u16string type, std::u16string value)
{
    m_items.push_back({std::move(uri), std::move(localName), std::move(qName), std::move(type),
                       std::move(value)});
}

HRESULT CreateSaxAttributes(REFIID riid, void** ppv)
{
    auto* object = new (std::nothrow) SaxAttributes;
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

} // namespace qvmsxml
