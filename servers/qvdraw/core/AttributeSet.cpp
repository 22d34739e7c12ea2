#include "servers/qvdraw/core/AttributeSet.h"

#include "platform/com/ObjBase.h"
#include "platform/win/WFormat.h"

#include <cstring>
#include <vector>

namespace qvdraw {

namespace {

enum class Rule { Unchanged, CountedUnknown, OwnedText, OwnedBlock };

struct ValueRule {
    LONG id;
    Rule rule;
};

// The table ends at the first id that is not positive. 192 and 197 (text art's text and face)
// and 325, 326 (geometry blocks) are owned copies, so no value outlives its set or dangles.
constexpr ValueRule kRules[] = {
    {128, Rule::Unchanged},   {192, Rule::OwnedText},   {197, Rule::OwnedText},
    {325, Rule::OwnedBlock},  {326, Rule::OwnedBlock},  {3001, Rule::CountedUnknown},
    {0, Rule::Unchanged},
};

const ValueRule* RuleOf(LONG id)
{
    for (const ValueRule* r = kRules; r->id > 0; ++r)
        if (r->id == id)
            return r;
    return nullptr;
}

bool Owns(LONG_PTR value) { return value != 0 && value != -1; }

// The value as stored: a reference or copy of its own.
LONG_PTR CopyIn(const ValueRule* r, LONG_PTR value)
{
    if (!r || !Owns(value))
        return value;
    switch (r->rule) {
    case Rule::Unchanged:
        return value;
    case Rule::CountedUnknown:
        reinterpret_cast<IUnknown*>(value)->AddRef();
        return value;
    case Rule::OwnedText: {
        const char16_t* text = reinterpret_cast<const char16_t*>(value);
        size_t n = 0;
        while (text[n])
            ++n;
        auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((n + 1) * sizeof(char16_t)));
        if (!copy)
            return 0;
        std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
        return reinterpret_cast<LONG_PTR>(copy);
    }
    case Rule::OwnedBlock: {
        const BYTE* block = reinterpret_cast<const BYTE*>(value);
        INT32 bytes = 0;
        std::memcpy(&bytes, block, 4);
        if (bytes < 0)
            return 0;
        auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(size_t(bytes) + 4));
        if (!copy)
            return 0;
        std::memcpy(copy, block, size_t(bytes) + 4);
        return reinterpret_cast<LONG_PTR>(copy);
    }
    }
    return value;
}

// A read: the reader gets a reference of its own to a counted interface; owned texts and blocks
// are lent, valid while the entry stays.
LONG_PTR CopyOut(const ValueRule* r, LONG_PTR value)
{
    if (r && r->rule == Rule::CountedUnknown && Owns(value))
        reinterpret_cast<IUnknown*>(value)->AddRef();
    return value;
}

void ReleaseValue(const ValueRule* r, LONG_PTR value)
{
    if (!r || !Owns(value))
        return;
    switch (r->rule) {
    case Rule::Unchanged:
        break;
    case Rule::CountedUnknown:
        reinterpret_cast<IUnknown*>(value)->Release();
        break;
    case Rule::OwnedText:
    case Rule::OwnedBlock:
        CoTaskMemFree(reinterpret_cast<void*>(value));
        break;
    }
}

} // namespace

bool AttributeHasValueRule(LONG id) { return RuleOf(id) != nullptr; }

// ---- store ----

CAttributeSetImpl::~CAttributeSetImpl()
{
    for (const ValueRule* r = kRules; r->id > 0; ++r) {
        auto it = m_entries.find(r->id);
        if (it != m_entries.end())
            ReleaseValue(r, it->second);
    }
}

void CAttributeSetImpl::Set(LONG id, LONG_PTR value)
{
    const ValueRule* r = RuleOf(id);
    auto it = m_entries.find(id);
    LONG_PTR stored = value == -1 ? value : CopyIn(r, value);
    if (it == m_entries.end()) {
        m_entries.emplace(id, stored);
        return;
    }
    if (it->second != -1)
        ReleaseValue(r, it->second);
    it->second = stored;
}

bool CAttributeSetImpl::Get(LONG id, bool lookInParent, LONG_PTR& value) const
{
    return lookInParent ? GetWithParent(id, value) : GetOwn(id, value);
}

bool CAttributeSetImpl::GetOwn(LONG id, LONG_PTR& value) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        value = -1;
        return false;
    }
    value = it->second == -1 ? -1 : CopyOut(RuleOf(id), it->second);
    return true;
}

bool CAttributeSetImpl::GetWithParent(LONG id, LONG_PTR& value) const
{
    if (m_entries.count(id))
        return GetOwn(id, value);
    if (m_parent)
        return m_parent->GetWithParent(id, value);
    value = -1;
    return false;
}

void CAttributeSetImpl::Remove(LONG id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    // A removed entry lets go of what it holds; leaving it would leak the reference or copy.
    ReleaseValue(RuleOf(id), it->second);
    m_entries.erase(it);
}

void CAttributeSetImpl::Combine(const CAttributeSetImpl& other, LONG operation)
{
    switch (operation) {
    case 0:
        for (const auto& [id, value] : other.m_entries)
            Set(id, value);
        break;
    case 1:
        for (const auto& [id, value] : other.m_entries)
            Remove(id);
        break;
    case 2: {
        std::vector<LONG> drop;
        for (const auto& [id, value] : m_entries)
            if (!other.m_entries.count(id))
                drop.push_back(id);
        for (LONG id : drop)
            Remove(id);
        break;
    }
    case 3:
        for (const auto& [id, value] : other.m_entries)
            if (!m_entries.count(id))
                Set(id, value);
        break;
    case 4:
        if (!m_entries.empty()) {
            std::vector<LONG> drop;
            for (const auto& [id, value] : m_entries) {
                LONG_PTR theirs = -1;
                const bool found = other.Get(id, true, theirs);
                if (!found || theirs != value)
                    drop.push_back(id);
                // The read took a reference of its own for a counted value.
                if (found)
                    ReleaseValue(RuleOf(id) && RuleOf(id)->rule == Rule::CountedUnknown ? RuleOf(id) : nullptr,
                                 theirs);
            }
            for (LONG id : drop)
                Remove(id);
        } else {
            if (other.m_parent)
                for (const auto& [id, value] : other.m_parent->m_entries)
                    Set(id, value);
            for (const auto& [id, value] : other.m_entries)
                Set(id, value);
        }
        break;
    case 5:
        Clear();
        for (const auto& [id, value] : other.m_entries)
            Set(id, value);
        break;
    default:
        break;
    }
}

void CAttributeSetImpl::Clear()
{
    for (const auto& [id, value] : m_entries)
        ReleaseValue(RuleOf(id), value);
    m_entries.clear();
}

// ---- COM set ----

CAttributeSet::CAttributeSet() : m_store(new CAttributeSetImpl) {}

CAttributeSet::~CAttributeSet() { delete m_store; }

HRESULT CAttributeSet::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == qvcom::uuid_of<IAttributeSet>())
        return Answer<IAttributeSet>(this, pp);
    if (iid == qvcom::uuid_of<IAttributeSetInternal>())
        return Answer<IAttributeSetInternal>(this, pp);
    if (iid == qvcom::uuid_of<ISupportErrorInfo>())
        return Answer<ISupportErrorInfo>(this, pp);
    return E_NOINTERFACE;
}

void CAttributeSet::FinalRelease()
{
    // Entries first: a counted value may be the parent chain's own.
    delete m_store;
    m_store = nullptr;
    if (m_parent) {
        m_parent->Release();
        m_parent = nullptr;
    }
}

STDMETHODIMP CAttributeSet::GetParentSet(IAttributeSet** ppParent)
{
    if (!ppParent)
        return E_POINTER;
    *ppParent = m_parent;
    return S_OK;
}

STDMETHODIMP CAttributeSet::SetParentSet(IAttributeSet* pParent)
{
    if (m_parent)
        m_parent->Release();
    m_parent = nullptr;
    m_store->SetParentStore(nullptr);
    if (!pParent)
        return S_OK;
    IAttributeSetInternal* internal = nullptr;
    if (FAILED(pParent->QueryInterface(qvcom::uuid_of<IAttributeSetInternal>(), reinterpret_cast<void**>(&internal))))
        return E_NOINTERFACE;
    LONG_PTR data = 0;
    internal->GetSetData(&data);
    internal->Release();
    pParent->AddRef();
    m_parent = pParent;
    m_store->SetParentStore(reinterpret_cast<CAttributeSetImpl*>(data));
    return S_OK;
}

STDMETHODIMP CAttributeSet::GetAttribute1(LONG id, LONG_PTR* pValue)
{
    if (!pValue)
        return E_POINTER;
    return m_store->GetOwn(id, *pValue) ? S_OK : S_FALSE;
}

STDMETHODIMP CAttributeSet::GetAttribute2(LONG id, LONG_PTR* pValue)
{
    if (!pValue)
        return E_POINTER;
    return m_store->GetWithParent(id, *pValue) ? S_OK : S_FALSE;
}

STDMETHODIMP CAttributeSet::GetAttribute(LONG id, LONG bLookInParent, LONG_PTR* pValue)
{
    return bLookInParent ? GetAttribute2(id, pValue) : GetAttribute1(id, pValue);
}

STDMETHODIMP CAttributeSet::SetAttribute(LONG id, LONG_PTR value)
{
    m_store->Set(id, value);
    return S_OK;
}

STDMETHODIMP CAttributeSet::RemoveAttribute(LONG id)
{
    m_store->Remove(id);
    return S_OK;
}

STDMETHODIMP CAttributeSet::Combine(IAttributeSet* pSet, LONG Operation)
{
    if (!pSet)
        return E_POINTER;
    IAttributeSetInternal* internal = nullptr;
    if (FAILED(pSet->QueryInterface(qvcom::uuid_of<IAttributeSetInternal>(), reinterpret_cast<void**>(&internal))))
        return E_NOINTERFACE;
    LONG_PTR data = 0;
    internal->GetSetData(&data);
    internal->Release();
    auto* other = reinterpret_cast<CAttributeSetImpl*>(data);
    if (other == m_store) {
        // Combining a set with itself: work from a copy so the walk never runs over what it edits.
        CAttributeSetImpl copy;
        copy.Combine(*other, 0);
        copy.SetParentStore(other->GetParentStore());
        m_store->Combine(copy, Operation);
        return S_OK;
    }
    m_store->Combine(*other, Operation);
    return S_OK;
}

STDMETHODIMP CAttributeSet::Clone(IAttributeSet** ppSet)
{
    if (!ppSet)
        return E_POINTER;
    *ppSet = nullptr;
    IAttributeSet* set = nullptr;
    HRESULT hr = NewAttributeSet(&set);
    if (FAILED(hr))
        return hr;
    set->Combine(this, 0);
    IAttributeSet* parent = nullptr;
    GetParentSet(&parent);
    set->SetParentSet(parent);
    *ppSet = set;
    return S_OK;
}

STDMETHODIMP CAttributeSet::_dump(LONG bLookInParent)
{
    for (const auto& [id, value] : m_store->Entries()) {
        char16_t line[1024];
        wsprintfW(line, u"%8xd - %8x\n", unsigned(id), unsigned(value));
        DebugOutput(line);
    }
    return bLookInParent ? S_FALSE : S_OK;
}

STDMETHODIMP CAttributeSet::Clear()
{
    m_store->Clear();
    return S_OK;
}

STDMETHODIMP CAttributeSet::_NewEnum(IUnknown** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    if (!m_store)
        return E_FAIL;
    ComObject<CEnumAttributes>* e = nullptr;
    HRESULT hr = NewObject<CEnumAttributes>(&e);
    if (FAILED(hr))
        return hr;
    e->Init(this, m_store);
    *ppEnum = static_cast<IEnumAttributes*>(e);
    return S_OK;
}

STDMETHODIMP CAttributeSet::GetSetData(LONG_PTR* pData)
{
    if (!pData)
        return E_POINTER;
    *pData = reinterpret_cast<LONG_PTR>(m_store);
    return S_OK;
}

STDMETHODIMP CAttributeSet::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == qvcom::uuid_of<IAttributeSet>() || riid == qvcom::uuid_of<IAttributeSetInternal>() ? S_OK
                                                                                                        : S_FALSE;
}

HRESULT NewAttributeSet(IAttributeSet** ppSet)
{
    *ppSet = nullptr;
    ComObject<CAttributeSet>* set = nullptr;
    HRESULT hr = NewObject<CAttributeSet>(&set);
    if (FAILED(hr))
        return hr;
    *ppSet = set;
    return S_OK;
}

// ---- enumerator ----

CEnumAttributes::~CEnumAttributes() = default;

HRESULT CEnumAttributes::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IEnumAttributes>())
        return Answer<IEnumAttributes>(this, pp);
    return E_NOINTERFACE;
}

void CEnumAttributes::FinalRelease()
{
    if (m_set)
        m_set->Release();
    m_set = nullptr;
}

void CEnumAttributes::Init(IAttributeSet* set, CAttributeSetImpl* store)
{
    set->AddRef();
    m_set = set;
    m_store = store;
    Reset();
}

bool CEnumAttributes::Position(std::map<LONG, LONG_PTR>::const_iterator& it) const
{
    const auto& entries = m_store->Entries();
    it = m_started ? entries.upper_bound(m_current) : entries.begin();
    return it != entries.end();
}

STDMETHODIMP CEnumAttributes::Next(ULONG celt, LONG* rgIds, ULONG* pcFetched)
{
    if (pcFetched)
        *pcFetched = 0;
    std::map<LONG, LONG_PTR>::const_iterator it;
    if (!Position(it))
        return S_FALSE;
    if (!rgIds && celt)
        return E_POINTER;
    const auto end = m_store->Entries().end();
    ULONG n = 0;
    for (; n < celt && it != end; ++n, ++it) {
        rgIds[n] = it->first;
        m_started = true;
        m_current = it->first;
    }
    if (pcFetched)
        *pcFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumAttributes::Skip(ULONG celt)
{
    std::map<LONG, LONG_PTR>::const_iterator it;
    if (!Position(it))
        return S_FALSE;
    const auto end = m_store->Entries().end();
    ULONG n = 0;
    for (; n < celt && it != end; ++n, ++it) {
        m_started = true;
        m_current = it->first;
    }
    return n == celt ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumAttributes::Reset()
{
    m_started = false;
    m_current = 0;
    return S_OK;
}

STDMETHODIMP CEnumAttributes::Clone(IEnumAttributes**) { return E_NOTIMPL; }

} // namespace qvdraw
