// CCmdTarget's COM side: reference counting, interface maps, IDispatch over dispatch maps,
// IConnectionPointContainer over connection maps; CConnectionPoint; COleDispatchException.
#include "platform/mfc/Dispatch.h"

#include "platform/com/ComImpl.h"
#include "platform/win/WString.h"

#include <atomic>

namespace qvmfc {

OLECHAR* AllocBstr(const char16_t* text, int length) { return SysAllocStringLen(text, UINT(length)); }

// The parts every CCmdTarget may answer besides those of its interface map.
class AutomationParts {
public:
    explicit AutomationParts(CCmdTarget* o) : owner(o)
    {
        dispatch.parts = this;
        container.parts = this;
        inner.parts = this;
    }

    struct XDispatch final : IDispatch {
        AutomationParts* parts = nullptr;
        STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
        {
            return HRESULT(parts->owner->ExternalQueryInterface(&iid, ppv));
        }
        STDMETHODIMP_(ULONG) AddRef() override { return parts->owner->ExternalAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return parts->owner->ExternalRelease(); }
        STDMETHODIMP GetTypeInfoCount(UINT* p) override
        {
            if (!p)
                return E_POINTER;
            *p = parts->owner->GetDispatchTypeInfoCount();
            return S_OK;
        }
        STDMETHODIMP GetTypeInfo(UINT i, LCID lcid, ITypeInfo** pp) override
        {
            if (!pp)
                return E_POINTER;
            *pp = nullptr;
            if (i != 0 || parts->owner->GetDispatchTypeInfoCount() == 0)
                return DISP_E_BADINDEX;
            return parts->owner->GetDispatchTypeInfo(lcid, pp);
        }
        STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID, DISPID* ids) override;
        STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                            EXCEPINFO* excep, UINT* argErr) override;
    };

    struct XContainer final : IConnectionPointContainer {
        AutomationParts* parts = nullptr;
        STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
        {
            return HRESULT(parts->owner->ExternalQueryInterface(&iid, ppv));
        }
        STDMETHODIMP_(ULONG) AddRef() override { return parts->owner->ExternalAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return parts->owner->ExternalRelease(); }
        STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** pp) override;
        STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** pp) override;
    };

    struct XInner final : IUnknown {
        AutomationParts* parts = nullptr;
        STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
        {
            return HRESULT(parts->owner->InternalQueryInterface(&iid, ppv));
        }
        STDMETHODIMP_(ULONG) AddRef() override { return parts->owner->InternalAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return parts->owner->InternalRelease(); }
    };

    // The connection points of the object's connection maps, most derived first.
    std::vector<CConnectionPoint*> ConnectionPoints() const
    {
        std::vector<CConnectionPoint*> points;
        for (const AFX_CONNECTIONMAP* map = owner->GetConnectionMap(); map;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const AFX_CONNECTIONMAP_ENTRY* e = map->pEntry; e && e->piid; ++e)
                points.push_back(reinterpret_cast<CConnectionPoint*>(reinterpret_cast<BYTE*>(owner) + e->nOffset));
        return points;
    }

    // The entry of a dispatch id, and for members without one, the id of an entry.
    const AFX_DISPMAP_ENTRY* FindEntry(DISPID id) const
    {
        int depth = 0;
        for (const AFX_DISPMAP* map = owner->GetDispatchMap(); map;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr, ++depth) {
            int index = 0;
            for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && (e->lpszName || e->pfn); ++e) {
                if (!e->pfn) { // a default-member alias
                    if (id == DISPID_VALUE)
                        return FindByName(e->lpszName);
                    continue;
                }
                ++index;
                if (IdOf(e, index, depth) == id)
                    return e;
            }
        }
        return nullptr;
    }
    const AFX_DISPMAP_ENTRY* FindByName(const char* name, DISPID* idOut = nullptr) const
    {
        int depth = 0;
        for (const AFX_DISPMAP* map = owner->GetDispatchMap(); map;
             map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr, ++depth) {
            int index = 0;
            for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && (e->lpszName || e->pfn); ++e) {
                if (!e->pfn)
                    continue;
                ++index;
                if (e->lpszName && name && SameName(e->lpszName, name)) {
                    if (idOut)
                        *idOut = IdOf(e, index, depth);
                    return e;
                }
            }
        }
        return nullptr;
    }
    static DISPID IdOf(const AFX_DISPMAP_ENTRY* e, int index, int depth)
    {
        return e->lDispID != DISPID_UNKNOWN ? e->lDispID : DISPID(MAKELONG(WORD(index), WORD(depth)));
    }
    static bool SameName(const char* a, const char* b)
    {
        for (; *a && *b; ++a, ++b) {
            char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
            char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
            if (x != y)
                return false;
        }
        return *a == *b;
    }

    CCmdTarget* owner;
    bool automation = false;
    bool connections = false;
    XDispatch dispatch;
    XContainer container;
    XInner inner;
};

namespace {

// An ASCII copy of a UTF-16 name; false when it holds anything else.
bool AsciiName(const OLECHAR* name, std::string& out)
{
    out.clear();
    for (; name && *name; ++name) {
        if (*name > 0x7f)
            return false;
        out.push_back(char(*name));
    }
    return name != nullptr;
}

void FillExcepInfo(EXCEPINFO* ex, WORD code, HRESULT sc, const CString& description, const CString& source,
                   const CString& helpFile, DWORD helpContext)
{
    if (!ex)
        return;
    *ex = EXCEPINFO{};
    ex->wCode = code;
    ex->scode = code ? 0 : sc;
    ex->bstrDescription = description.IsEmpty() ? nullptr : description.AllocSysString();
    ex->bstrSource = source.IsEmpty() ? nullptr : source.AllocSysString();
    ex->bstrHelpFile = helpFile.IsEmpty() ? nullptr : helpFile.AllocSysString();
    ex->dwHelpContext = helpContext;
}

class ConnectionPointEnum final : public qvcom::ComImpl<IEnumConnectionPoints> {
public:
    explicit ConnectionPointEnum(std::vector<IConnectionPoint*> points, size_t pos = 0) : m_points(std::move(points)), m_pos(pos)
    {
        for (IConnectionPoint* p : m_points)
            p->AddRef();
    }
    ~ConnectionPointEnum() override
    {
        for (IConnectionPoint* p : m_points)
            p->Release();
    }
    STDMETHODIMP Next(ULONG n, LPCONNECTIONPOINT* out, ULONG* fetched) override
    {
        if (!out || (n > 1 && !fetched))
            return E_POINTER;
        ULONG got = 0;
        while (got < n && m_pos < m_points.size()) {
            out[got] = m_points[m_pos++];
            out[got++]->AddRef();
        }
        if (fetched)
            *fetched = got;
        return got == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override
    {
        size_t left = m_points.size() - m_pos;
        m_pos += n < left ? n : left;
        return n <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumConnectionPoints** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = new ConnectionPointEnum(m_points, m_pos);
        return S_OK;
    }

private:
    std::vector<IConnectionPoint*> m_points;
    size_t m_pos;
};

class ConnectionEnum final : public qvcom::ComImpl<IEnumConnections> {
public:
    explicit ConnectionEnum(std::vector<CONNECTDATA> items, size_t pos = 0) : m_items(std::move(items)), m_pos(pos)
    {
        for (CONNECTDATA& c : m_items)
            c.pUnk->AddRef();
    }
    ~ConnectionEnum() override
    {
        for (CONNECTDATA& c : m_items)
            c.pUnk->Release();
    }
    STDMETHODIMP Next(ULONG n, LPCONNECTDATA out, ULONG* fetched) override
    {
        if (!out || (n > 1 && !fetched))
            return E_POINTER;
        ULONG got = 0;
        while (got < n && m_pos < m_items.size()) {
            out[got] = m_items[m_pos++];
            out[got++].pUnk->AddRef();
        }
        if (fetched)
            *fetched = got;
        return got == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override
    {
        size_t left = m_items.size() - m_pos;
        m_pos += n < left ? n : left;
        return n <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumConnections** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = new ConnectionEnum(m_items, m_pos);
        return S_OK;
    }

private:
    std::vector<CONNECTDATA> m_items;
    size_t m_pos;
};

std::atomic<DWORD> g_nextCookie{1};

} // namespace

STDMETHODIMP AutomationParts::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID, DISPID* ids)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || n == 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < n; ++i)
        ids[i] = DISPID_UNKNOWN;
    std::string name;
    if (!AsciiName(names[0], name) || !parts->FindByName(name.c_str(), &ids[0]))
        return DISP_E_UNKNOWNNAME;
    return n == 1 ? S_OK : DISP_E_UNKNOWNNAME; // parameters have no names here
}

STDMETHODIMP AutomationParts::XDispatch::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* dp,
                                                VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none{};
    if (!dp)
        dp = &none;
    if (dp->cArgs < dp->cNamedArgs || (dp->cArgs && !dp->rgvarg))
        return E_INVALIDARG;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (dp->cNamedArgs > 1 || (dp->cNamedArgs == 1 && (!put || !dp->rgdispidNamedArgs ||
                                                       dp->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;
    const AFX_DISPMAP_ENTRY* e = parts->FindEntry(id);
    if (!e)
        return DISP_E_MEMBERNOTFOUND;
    const size_t declared = e->pbParams ? std::strlen(reinterpret_cast<const char*>(e->pbParams)) : 0;
    if (e->kind == disp::Method) {
        if (put || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        if ((flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_METHOD) && e->vt == VT_EMPTY)
            return DISP_E_MEMBERNOTFOUND;
        if (dp->cArgs > declared)
            return DISP_E_BADPARAMCOUNT;
    } else {
        if (!put && !(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
            return DISP_E_MEMBERNOTFOUND;
        if (dp->cArgs > declared + (put ? 1 : 0))
            return DISP_E_BADPARAMCOUNT;
        if (put && dp->cArgs < 1)
            return DISP_E_PARAMNOTOPTIONAL;
    }
    if (result)
        VariantInit(result);
    HRESULT hr;
    try {
        hr = e->pfn(parts->owner, e, flags, dp, result, argErr);
    } catch (COleDispatchException* ex) {
        FillExcepInfo(excep, ex->m_wCode, ex->m_scError, ex->m_strDescription, ex->m_strSource, ex->m_strHelpFile,
                      ex->m_dwHelpContext);
        ex->Delete();
        hr = DISP_E_EXCEPTION;
    } catch (COleException* ex) {
        hr = ex->m_sc;
        ex->Delete();
    } catch (CException* ex) {
        TCHAR text[256] = {};
        ex->GetErrorMessage(text, 256);
        FillExcepInfo(excep, 0, COleException::Process(ex), CString(text), CString(), CString(), 0);
        ex->Delete();
        hr = DISP_E_EXCEPTION;
    }
    if (FAILED(hr) && result)
        VariantClear(result);
    return hr;
}

STDMETHODIMP AutomationParts::XContainer::EnumConnectionPoints(IEnumConnectionPoints** pp)
{
    if (!pp)
        return E_POINTER;
    std::vector<IConnectionPoint*> points;
    for (CConnectionPoint* cp : parts->ConnectionPoints())
        points.push_back(cp->GetConnectionPointInterface());
    *pp = new ConnectionPointEnum(std::move(points));
    return S_OK;
}

STDMETHODIMP AutomationParts::XContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = nullptr;
    for (CConnectionPoint* cp : parts->ConnectionPoints())
        if (cp->GetIID() == iid) {
            *pp = cp->GetConnectionPointInterface();
            (*pp)->AddRef();
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

namespace disp {

VARTYPE ParamType(const BYTE* vts, size_t i)
{
    if (!vts)
        return VT_EMPTY;
    for (size_t k = 0; k < i; ++k)
        if (!vts[k])
            return VT_EMPTY;
    BYTE b = vts[i];
    return (b & VT_MFCBYREF) ? VARTYPE(VT_BYREF | (b & ~VT_MFCBYREF)) : VARTYPE(b);
}

HRESULT FetchArgument(DISPPARAMS* dp, UINT index, VARTYPE vt, ArgRole role, VARIANT* out, UINT* argErr)
{
    VariantInit(out);
    // The put value is the named argument (or, unnamed, the last); the others are positional,
    // last first in rgvarg.
    const UINT positional = dp->cArgs - dp->cNamedArgs;
    VARIANT* src = nullptr;
    UINT srcIndex = 0;
    if (role == PutValue) {
        if (dp->cNamedArgs == 0 && positional == 0)
            return DISP_E_PARAMNOTOPTIONAL;
        src = &dp->rgvarg[0];
    } else {
        const UINT indexArgs = role == PutIndex && dp->cNamedArgs == 0 && positional > 0 ? positional - 1 : positional;
        if (index < indexArgs) {
            srcIndex = dp->cArgs - 1 - index;
            src = &dp->rgvarg[srcIndex];
        }
    }
    if (!src || (src->vt == VT_ERROR && src->scode == DISP_E_PARAMNOTFOUND && vt != VT_VARIANT)) {
        if (vt == VT_VARIANT) {
            out->vt = VT_ERROR;
            out->scode = DISP_E_PARAMNOTFOUND;
            return S_OK;
        }
        return DISP_E_PARAMNOTOPTIONAL;
    }
    HRESULT hr;
    if (vt == VT_VARIANT) {
        hr = VariantCopyInd(out, src);
    } else if (vt & VT_BYREF) {
        // A reference must be one of the same type.
        if (src->vt != vt) {
            hr = DISP_E_TYPEMISMATCH;
        } else {
            *out = *src;
            out->vt = vt;
            hr = S_OK;
        }
    } else {
        hr = VariantChangeType(out, src, 0, vt == VT_EMPTY ? VARTYPE(VT_I4) : vt);
    }
    if (FAILED(hr)) {
        VariantInit(out);
        if (argErr)
            *argErr = srcIndex;
        return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

void ClearArguments(VARIANT* args, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (args[i].vt & VT_BYREF)
            VariantInit(&args[i]); // the caller's storage
        else
            VariantClear(&args[i]);
    }
}

} // namespace disp

} // namespace qvmfc

using qvmfc::AutomationParts;

// ---- CCmdTarget ----

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

static AutomationParts& PartsOf(CCmdTarget* t, std::unique_ptr<AutomationParts>& slot)
{
    if (!slot)
        slot = std::make_unique<AutomationParts>(t);
    return *slot;
}

void CCmdTarget::EnableAutomation() { PartsOf(this, m_automation).automation = true; }

void CCmdTarget::EnableConnections() { PartsOf(this, m_automation).connections = true; }

IDispatch* CCmdTarget::GetIDispatch(BOOL bAddRef)
{
    if (!m_automation || !m_automation->automation)
        return nullptr;
    IDispatch* d = &m_automation->dispatch;
    if (bAddRef)
        d->AddRef();
    return d;
}

CCmdTarget* PASCAL CCmdTarget::FromIDispatch(IDispatch* lpDispatch)
{
    auto* part = dynamic_cast<AutomationParts::XDispatch*>(lpDispatch);
    return part ? part->parts->owner : nullptr;
}

IUnknown* CCmdTarget::GetControllingUnknown()
{
    if (m_pOuterUnknown)
        return m_pOuterUnknown;
    return GetInterface(&IID_IUnknown);
}

IUnknown* CCmdTarget::GetInterface(const void* iid)
{
    const IID& want = *static_cast<const IID*>(iid);
    if (IUnknown* hooked = GetInterfaceHook(iid))
        return hooked;
    const bool unknown = want == IID_IUnknown;
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntry; e && e->piid; ++e)
            if (unknown || *e->piid == want)
                return reinterpret_cast<IUnknown*>(reinterpret_cast<BYTE*>(this) + e->nOffset);
    if (m_automation && m_automation->automation && (unknown || want == IID_IDispatch))
        return &m_automation->dispatch;
    if (m_automation && m_automation->connections && want == IID_IConnectionPointContainer)
        return &m_automation->container;
    if (unknown)
        return &PartsOf(this, m_automation).inner;
    return nullptr;
}

IUnknown* CCmdTarget::GetInterfaceHook(const void*) { return nullptr; }

DWORD CCmdTarget::InternalAddRef() { return DWORD(++m_dwRef); }

DWORD CCmdTarget::InternalRelease()
{
    if (m_dwRef == 0)
        return 0;
    LONG n = --m_dwRef;
    if (n == 0)
        OnFinalRelease();
    return DWORD(n);
}

DWORD CCmdTarget::InternalQueryInterface(const void* iid, void** ppvObj)
{
    if (!ppvObj)
        return DWORD(E_POINTER);
    IUnknown* part = GetInterface(iid);
    *ppvObj = part;
    if (!part)
        return DWORD(E_NOINTERFACE);
    part->AddRef(); // a hooked interface may belong to another object
    return DWORD(S_OK);
}

DWORD CCmdTarget::ExternalAddRef() { return m_pOuterUnknown ? m_pOuterUnknown->AddRef() : InternalAddRef(); }

DWORD CCmdTarget::ExternalRelease() { return m_pOuterUnknown ? m_pOuterUnknown->Release() : InternalRelease(); }

DWORD CCmdTarget::ExternalQueryInterface(const void* iid, void** ppvObj)
{
    if (m_pOuterUnknown)
        return DWORD(m_pOuterUnknown->QueryInterface(*static_cast<const IID*>(iid), ppvObj));
    return InternalQueryInterface(iid, ppvObj);
}

void CCmdTarget::OnFinalRelease() { delete this; }

void CCmdTarget::SetNotSupported() { AfxThrowOleException(DISP_E_MEMBERNOTFOUND); }

void CCmdTarget::GetNotSupported() { AfxThrowOleException(DISP_E_MEMBERNOTFOUND); }

UINT CCmdTarget::GetDispatchTypeInfoCount() { return 0; }

HRESULT CCmdTarget::GetDispatchTypeInfo(LCID, ITypeInfo** ppTypeInfo)
{
    if (ppTypeInfo)
        *ppTypeInfo = nullptr;
    return E_NOTIMPL;
}

const AFX_DISPMAP* PASCAL CCmdTarget::GetThisDispatchMap()
{
    static const AFX_DISPMAP_ENTRY entries[] = {{nullptr, DISPID_UNKNOWN, nullptr, VT_EMPTY, qvmfc::disp::Method, nullptr}};
    static const AFX_DISPMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }

const AFX_INTERFACEMAP* PASCAL CCmdTarget::GetThisInterfaceMap()
{
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, size_t(-1)}};
    static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

const AFX_CONNECTIONMAP* PASCAL CCmdTarget::GetThisConnectionMap()
{
    static const AFX_CONNECTIONMAP_ENTRY entries[] = {{nullptr, size_t(-1)}};
    static const AFX_CONNECTIONMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_CONNECTIONMAP* CCmdTarget::GetConnectionMap() const { return GetThisConnectionMap(); }

// ---- CConnectionPoint ----

IMPLEMENT_DYNAMIC(CConnectionPoint, CCmdTarget)

BEGIN_INTERFACE_MAP(CConnectionPoint, CCmdTarget)
    INTERFACE_PART(CConnectionPoint, IID_IConnectionPoint, ConnPt)
END_INTERFACE_MAP()

CConnectionPoint::CConnectionPoint() = default;

CConnectionPoint::~CConnectionPoint()
{
    for (Sink& s : m_sinks)
        s.pUnk->Release();
}

int CConnectionPoint::GetMaxConnections() { return -1; }

HRESULT CConnectionPoint::QuerySinkInterface(IUnknown* pUnkSink, void** ppInterface)
{
    return pUnkSink->QueryInterface(GetIID(), ppInterface);
}

void CConnectionPoint::OnAdvise(BOOL) {}

IConnectionPointContainer* CConnectionPoint::GetContainer()
{
    if (!m_pOwner)
        return nullptr;
    void* p = nullptr;
    m_pOwner->ExternalQueryInterface(&IID_IConnectionPointContainer, &p);
    return static_cast<IConnectionPointContainer*>(p);
}

POSITION CConnectionPoint::GetStartPosition() const
{
    return m_sinks.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

IUnknown* CConnectionPoint::GetNextConnection(POSITION& pos) const
{
    size_t i = size_t(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    if (!pos || i >= m_sinks.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_sinks.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 2)) : nullptr;
    return m_sinks[i].pUnk;
}

int CConnectionPoint::GetConnectionCount() const { return int(m_sinks.size()); }

IConnectionPoint* CConnectionPoint::GetConnectionPointInterface() { return &m_xConnPt; }

ULONG STDMETHODCALLTYPE CConnectionPoint::XConnPt::AddRef()
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    return pThis->m_pOwner ? pThis->m_pOwner->ExternalAddRef() : pThis->ExternalAddRef();
}

ULONG STDMETHODCALLTYPE CConnectionPoint::XConnPt::Release()
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    return pThis->m_pOwner ? pThis->m_pOwner->ExternalRelease() : pThis->ExternalRelease();
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::XConnPt::QueryInterface(REFIID iid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CConnectionPoint::XConnPt::GetConnectionInterface(IID* pIID)
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    if (!pIID)
        return E_POINTER;
    *pIID = pThis->GetIID();
    return S_OK;
}

STDMETHODIMP CConnectionPoint::XConnPt::GetConnectionPointContainer(IConnectionPointContainer** pp)
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    if (!pp)
        return E_POINTER;
    *pp = pThis->GetContainer();
    return *pp ? S_OK : E_FAIL;
}

STDMETHODIMP CConnectionPoint::XConnPt::Advise(IUnknown* sink, DWORD* cookie)
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    int max = pThis->GetMaxConnections();
    if (max >= 0 && pThis->GetConnectionCount() >= max)
        return CONNECT_E_ADVISELIMIT;
    void* itf = nullptr;
    if (FAILED(pThis->QuerySinkInterface(sink, &itf)) || !itf)
        return CONNECT_E_CANNOTCONNECT;
    DWORD c = qvmfc::g_nextCookie++;
    pThis->m_sinks.push_back({static_cast<IUnknown*>(itf), c});
    *cookie = c;
    pThis->OnAdvise(TRUE);
    return S_OK;
}

STDMETHODIMP CConnectionPoint::XConnPt::Unadvise(DWORD cookie)
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    for (auto it = pThis->m_sinks.begin(); it != pThis->m_sinks.end(); ++it)
        if (it->cookie == cookie) {
            IUnknown* p = it->pUnk;
            pThis->m_sinks.erase(it);
            p->Release();
            pThis->OnAdvise(FALSE);
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CConnectionPoint::XConnPt::EnumConnections(IEnumConnections** pp)
{
    METHOD_PROLOGUE(CConnectionPoint, ConnPt)
    if (!pp)
        return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (const Sink& s : pThis->m_sinks)
        items.push_back({s.pUnk, s.cookie});
    *pp = new qvmfc::ConnectionEnum(std::move(items));
    return S_OK;
}

// ---- COleDispatchException ----

IMPLEMENT_DYNAMIC(COleDispatchException, CException)

COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode), m_strDescription(lpszDescription ? lpszDescription : u""), m_dwHelpContext(nHelpID),
      m_scError(0)
{
}

COleDispatchException::~COleDispatchException() = default;

BOOL COleDispatchException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    lstrcpynW(lpszError, m_strDescription.GetString(), int(nMaxError));
    if (pnHelpContext)
        *pnHelpContext = m_dwHelpContext;
    return TRUE;
}

void AFXAPI AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}
