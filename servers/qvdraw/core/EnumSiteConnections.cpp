/*
 * Walks a drawing's live connection list and returns the callbacks whose site matches the filter,
 * or all of them for -1. Init must run before use, as the calls answer E_FAIL without an owner.
 * The cursor is an index into the owner's vector, not a copy, so records added later are seen and
 * a reallocation does no harm.
 */
#include "servers/qvdraw/core/EnumSiteConnections.h"

namespace qvdraw {

CEnumSiteConnections::~CEnumSiteConnections() = default;

HRESULT CEnumSiteConnections::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IEnumSiteConnections>())
        return Answer<IEnumSiteConnections>(this, pp);
    return E_NOINTERFACE;
}

void CEnumSiteConnections::FinalRelease()
{
    if (m_owner)
        m_owner->Release();
    m_owner = nullptr;
}

// The owner must not be null. Its reference is what keeps the list pointer valid until
// FinalRelease.
void CEnumSiteConnections::Init(LONG filter, const std::vector<ConnectionRecord>* list, IUnknown* owner)
{
    owner->AddRef();
    m_owner = owner;
    m_list = list;
    m_filter = filter;
    m_cursor = 0;
}

// Stops on a matching record or at the end of the list; a cursor already on a match stays put.
void CEnumSiteConnections::SkipToMatch()
{
    while (m_cursor < m_list->size() && !Matches(m_cursor))
        ++m_cursor;
}

// Exhaustion is tested before rgelt. With filter 3 over sites 3, 5, 3, a request for 5 stores two
// entries and returns S_FALSE.
STDMETHODIMP CEnumSiteConnections::Next(ULONG celt, IConnectionAdvise** rgelt, ULONG* pceltFetched)
{
    if (!m_owner)
        return E_FAIL;
    if (pceltFetched)
        *pceltFetched = 0;
    SkipToMatch();
    if (m_cursor >= m_list->size())
        return S_FALSE;
    if (celt && !rgelt)
        return E_INVALIDARG;
    ULONG i = 0;
    while (i < celt && m_cursor < m_list->size()) {
        IConnectionAdvise* a = (*m_list)[m_cursor].advise;
        // A record without an advise still takes a slot, as null; the others carry a reference the
        // caller must release.
        if (a)
            a->AddRef();
        rgelt[i++] = a;
        ++m_cursor;
        SkipToMatch();
    }
    if (pceltFetched)
        *pceltFetched = i;
    return i < celt ? S_FALSE : S_OK;
}

STDMETHODIMP CEnumSiteConnections::Skip(ULONG celt)
{
    if (!m_owner)
        return E_FAIL;
    SkipToMatch();
    if (m_cursor >= m_list->size())
        return S_FALSE;
    ULONG i = 0;
    while (i < celt && m_cursor < m_list->size()) {
        ++i;
        ++m_cursor;
        SkipToMatch();
    }
    return i < celt ? S_FALSE : S_OK;
}

STDMETHODIMP CEnumSiteConnections::Reset()
{
    if (!m_owner)
        return E_FAIL;
    // Record 0 need not match the filter; Next and Skip both call SkipToMatch before they use the
    // cursor.
    m_cursor = 0;
    return S_OK;
}

HRESULT NewSiteEnumerator(LONG filter, const std::vector<ConnectionRecord>* list, IUnknown* owner,
                          IEnumSiteConnections** ppEnum)
{
    if (!ppEnum)
        return E_INVALIDARG;
    *ppEnum = nullptr;
    ComObject<CEnumSiteConnections>* e = nullptr;
    HRESULT hr = NewObject<CEnumSiteConnections>(&e);
    if (FAILED(hr))
        return hr;
    e->Init(filter, list, owner);
    *ppEnum = e;
    return S_OK;
}

} // namespace qvdraw
