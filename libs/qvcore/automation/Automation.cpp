/*
 * Exposes the program to automation clients through COM objects built on CCmdTarget. One
 * process-wide object holds a return value and named values grouped by form; another walks the MDI
 * child windows and hands them out by index or through an enumerator. Both are created on first
 * request, keep their construction reference in a static pointer and give it up in
 * ReleaseProcessObject. Type information comes from the framework's type library, which also
 * drives late-bound calls on the return value object. Form controls and window wrappers are
 * reached through the hooks of seams::Get().
 */
#include "libs/qvcore/automation/Automation.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleDispatchDriver.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include "platform/mfc/AfxResource.h"
#include "platform/user/Mdi.h"

#include <new>
#include <vector>

#undef GetClassInfo // IProvideClassInfo::GetClassInfo below

using namespace qvcore;

const GUID qvcore::LIBID_QVCore = qvcom::ParseGuidLiteral("B8D7BAE1-093B-11CF-85AA-00608CF6711A");
const IID qvcore::IID_IQVWindowsCollection = qvcom::ParseGuidLiteral("98D2CC84-CB11-11D2-8F24-0020AF44316C");
const IID qvcore::IID_IQVWindow = qvcom::ParseGuidLiteral("EE64DC61-CCB5-11D2-8F24-0020AF44316C");
const IID qvcore::IID_IQVReturnVal = qvcom::ParseGuidLiteral("1EE630E7-128C-11D3-8435-0020AF44316C");
const IID qvcore::DIID__IQVReturnValEvents = qvcom::ParseGuidLiteral("C8A948C0-3DC7-11D3-A254-0020AF44316C");
const CLSID qvcore::CLSID_QVReturnVal = qvcom::ParseGuidLiteral("7E2B5F37-AB20-4A57-BA16-79FB0B60B52E");
const CLSID qvcore::CLSID_Windows = qvcom::ParseGuidLiteral("B037F7F2-CE88-4C12-8F6F-A3BDBFFA6109");

// Tries the registered library, version 5.0, and then the one inside qvcore.dll; REGKIND_NONE
// loads that one without registering it. The caller owns the returned reference, and null means
// that neither could be loaded.
ITypeLib* qvcore::GetFrameworkTypeLib()
{
    ITypeLib* lib = nullptr;
    if (SUCCEEDED(LoadRegTypeLib(LIBID_QVCore, 5, 0, 0, &lib)) && lib)
        return lib;
    lib = nullptr;
    if (SUCCEEDED(LoadTypeLibEx(u"qvcore.dll", REGKIND_NONE, &lib)) && lib)
        return lib;
    return nullptr;
}

// The library is released here after the lookup, while the returned type info carries its own
// reference, which the caller must release or keep.
ITypeInfo* qvcore::GetFrameworkTypeInfo(REFGUID guid)
{
    ITypeLib* lib = GetFrameworkTypeLib();
    if (!lib)
        return nullptr;
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfoOfGuid(guid, &info)))
        info = nullptr;
    lib->Release();
    return info;
}

// ---- DualHandleException ----

HRESULT DualHandleException(REFIID riidSource, const CException* pAnyException)
{
    // Turns an exception into an HRESULT and leaves the details in the thread's error object,
    // where a caller through the vtable can fetch them. If the error object can't be created, that
    // failure code is returned instead of the exception's.
    ICreateErrorInfo* create = nullptr;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr))
        return hr;
    CWinApp* app = AfxGetApp();
    const CString appName = app && app->m_pszAppName ? CString(app->m_pszAppName) : CString();
    GUID guid = GUID_NULL;
    CString description, helpFile, source = appName;
    DWORD helpContext = 0;
    if (auto* dispatch = dynamic_cast<const COleDispatchException*>(pAnyException)) {
        guid = riidSource;
        // Dispatch codes are placed from 0x200 upwards in the interface facility, so m_wCode 5
        // becomes 0x80040205.
        hr = HRESULT(0x80040200u + dispatch->m_wCode);
        description = dispatch->m_strDescription;
        helpContext = dispatch->m_dwHelpContext;
        helpFile = dispatch->m_strHelpFile;
        // The application's help file stands in only when the exception names a help context but
        // no file, since a context number means nothing without one.
        if (helpFile.IsEmpty() && helpContext != 0 && app && app->m_pszHelpFilePath)
            helpFile = app->m_pszHelpFilePath;
        if (!dispatch->m_strSource.IsEmpty())
            source = dispatch->m_strSource;
    } else {
        // Everything that is not a dispatch exception ends up here, a null pointer included. Only
        // running out of memory gets its own code and text, and the GUID stays GUID_NULL.
        const bool memory = dynamic_cast<const CMemoryException*>(pAnyException) != nullptr;
        hr = memory ? E_OUTOFMEMORY : E_UNEXPECTED;
        WCHAR text[256] = {};
        ::LoadStringW(AfxGetResourceHandle(), memory ? 61706 : 61704, text, 256);
        description = text;
    }
    create->SetGUID(guid);
    create->SetDescription(const_cast<LPOLESTR>(static_cast<LPCWSTR>(description)));
    create->SetHelpContext(helpContext);
    create->SetHelpFile(helpFile.IsEmpty() ? nullptr : const_cast<LPOLESTR>(static_cast<LPCWSTR>(helpFile)));
    create->SetSource(const_cast<LPOLESTR>(static_cast<LPCWSTR>(source)));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
        // SetErrorInfo takes its own reference, so both local ones are released afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

// ---- CQVEnumVariant ----

IMPLEMENT_DYNCREATE(CQVEnumVariant, CCmdTarget)

BEGIN_INTERFACE_MAP(CQVEnumVariant, CCmdTarget)
    INTERFACE_PART(CQVEnumVariant, IID_IEnumVARIANT, EnumVARIANT)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CQVEnumVariant, EnumVARIANT)

CQVEnumVariant::CQVEnumVariant() { AfxOleLockApp(); }

// The array belongs to the enumerator that was first given it. A clone merely borrows it and holds
// a reference on the enumerator it was cloned from, so it must release that reference and leave
// the values alone.
CQVEnumVariant::~CQVEnumVariant()
{
    if (m_pClonedFrom) {
        m_pClonedFrom->ExternalRelease();
    } else if (m_pContents) {
        for (int i = 0; i < m_nCount; ++i)
            VariantClear(&m_pContents[i]);
        delete[] m_pContents;
    }
    // Pairs with the lock taken in the constructor, which keeps the application from ending while
    // a client still holds an enumerator.
    AfxOleUnlockApp();
}

// For an enumerator that is not a clone, the array must come from new[] and its elements must be
// valid VARIANTs, because the destructor clears the first nCount and then deletes the array.
void CQVEnumVariant::SetContents(VARIANT* pContents, int nCount, int nIndex)
{
    m_pContents = pContents;
    m_nCount = nCount;
    m_nIndex = nIndex;
}

// Adds no reference: the caller passes on the one the object was constructed with.
IEnumVARIANT* CQVEnumVariant::GetEnumInterface() { return &m_xEnumVARIANT; }

HRESULT STDMETHODCALLTYPE CQVEnumVariant::XEnumVARIANT::Next(ULONG celt, VARIANT* rgvar, ULONG* pceltFetched)
{
    METHOD_PROLOGUE(CQVEnumVariant, EnumVARIANT)
    if (pceltFetched)
        *pceltFetched = 0;
    // The comparison comes before the subtraction so that an index at or past the end gives 0.
    // With 5 values, index 3 and celt 4, 2 remain, so 2 are copied, the index becomes 5 and the
    // result is S_FALSE.
    const ULONG remaining = ULONG(pThis->m_nCount > pThis->m_nIndex ? pThis->m_nCount - pThis->m_nIndex : 0);
    const ULONG k = celt < remaining ? celt : remaining;
    // VariantCopy frees what its target holds, so the caller's uninitialised array has to be made
    // empty first.
    for (ULONG i = 0; i < k; ++i)
        VariantInit(&rgvar[i]);
    for (ULONG i = 0; i < k; ++i) {
        // On a failed copy the values already handed out are taken back. The index has not moved
        // and the fetched count is still 0, so the call leaves the position as it was.
        if (FAILED(VariantCopy(&rgvar[i], &pThis->m_pContents[pThis->m_nIndex + int(i)]))) {
            for (ULONG j = 0; j < i; ++j)
                VariantClear(&rgvar[j]);
            return E_OUTOFMEMORY;
        }
    }
    pThis->m_nIndex += int(k);
    if (pceltFetched)
        *pceltFetched = k;
    return k < celt ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE CQVEnumVariant::XEnumVARIANT::Skip(ULONG celt)
{
    METHOD_PROLOGUE(CQVEnumVariant, EnumVARIANT)
    const ULONG remaining = ULONG(pThis->m_nCount > pThis->m_nIndex ? pThis->m_nCount - pThis->m_nIndex : 0);
    // Skipping too far stops at the end: with 2 values left, Skip(3) moves the index to the count
    // and returns S_FALSE.
    if (celt > remaining) {
        pThis->m_nIndex = pThis->m_nCount;
        return S_FALSE;
    }
    pThis->m_nIndex += int(celt);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVEnumVariant::XEnumVARIANT::Reset()
{
    METHOD_PROLOGUE(CQVEnumVariant, EnumVARIANT)
    pThis->m_nIndex = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVEnumVariant::XEnumVARIANT::Clone(IEnumVARIANT** ppenum)
{
    METHOD_PROLOGUE(CQVEnumVariant, EnumVARIANT)
    if (!ppenum)
        return E_POINTER;
    *ppenum = nullptr;
    // With nothrow a failed allocation gives null, which becomes an error code instead of an
    // exception crossing the COM call.
    auto* clone = new (std::nothrow) CQVEnumVariant;
    if (!clone)
        return E_OUTOFMEMORY;
    // The clone starts at the current position and then moves on its own. The reference taken
    // below keeps the shared array alive for as long as the clone exists.
    clone->SetContents(pThis->m_pContents, pThis->m_nCount, pThis->m_nIndex);
    clone->m_pClonedFrom = pThis;
    pThis->ExternalAddRef();
    *ppenum = clone->GetEnumInterface(); // the new object's one reference
    return S_OK;
}

// ---- CCmdTargetPlus ----

IMPLEMENT_DYNAMIC(CCmdTargetPlus, CCmdTarget)

BEGIN_CONNECTION_MAP(CCmdTargetPlus, CCmdTarget)
    CONNECTION_PART(CCmdTargetPlus, IID_NULL, EventConnPt)
END_CONNECTION_MAP()

BEGIN_INTERFACE_MAP(CCmdTargetPlus, CCmdTarget)
    INTERFACE_PART(CCmdTargetPlus, IID_IProvideClassInfo, ProvideClassInfo)
    INTERFACE_PART(CCmdTargetPlus, IID_IProvideClassInfo2, ProvideClassInfo)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CCmdTargetPlus, ProvideClassInfo)

CCmdTargetPlus::CCmdTargetPlus()
{
    // These two calls give the object its IDispatch and its connection point container; without
    // the second, no client could attach an event sink.
    EnableAutomation();
    EnableConnections();
}

CCmdTargetPlus::~CCmdTargetPlus() = default;

// The connection map above carries IID_NULL only as a placeholder. The real event interface is
// looked up at call time through m_piidEvents, which a derived class sets in its constructor.
REFIID CCmdTargetPlus::XEventConnPt::GetIID()
{
    auto* owner = static_cast<CCmdTargetPlus*>(m_pOwner);
    return owner && owner->m_piidEvents ? *owner->m_piidEvents : IID_NULL;
}

// A sink that does not know the event interface is still accepted if it offers IDispatch, which is
// enough because FireEvent reaches sinks through Invoke.
HRESULT CCmdTargetPlus::XEventConnPt::QuerySinkInterface(IUnknown* pUnkSink, void** ppInterface)
{
    if (SUCCEEDED(pUnkSink->QueryInterface(GetIID(), ppInterface)) && *ppInterface)
        return S_OK;
    return pUnkSink->QueryInterface(IID_IDispatch, ppInterface);
}

// Calls each connected sink in turn and ignores what it returns, so one failing sink does not keep
// the event from the others. By the IDispatch convention, args holds the last argument first.
void CCmdTargetPlus::FireEvent(DISPID dispid, VARIANT* args, UINT count)
{
    for (POSITION pos = m_xEventConnPt.GetStartPosition(); pos;) {
        auto* sink = static_cast<IDispatch*>(m_xEventConnPt.GetNextConnection(pos));
        if (!sink)
            continue;
        DISPPARAMS params{args, nullptr, count, 0};
        VARIANT result;
        VariantInit(&result);
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        // A sink may return a string or an object, which belongs to this side and has to be freed.
        VariantClear(&result);
    }
}

HRESULT STDMETHODCALLTYPE CCmdTargetPlus::XProvideClassInfo::GetClassInfo(ITypeInfo** ppTI)
{
    METHOD_PROLOGUE(CCmdTargetPlus, ProvideClassInfo)
    if (!ppTI)
        return E_POINTER;
    *ppTI = GetFrameworkTypeInfo(pThis->GetClassID());
    // The reference obtained from GetFrameworkTypeInfo passes straight to the caller.
    return *ppTI ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT STDMETHODCALLTYPE CCmdTargetPlus::XProvideClassInfo::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    METHOD_PROLOGUE(CCmdTargetPlus, ProvideClassInfo)
    if (!pGUID)
        return E_POINTER;
    // Only the default event interface can be asked for; another kind yields GUID_NULL and
    // E_INVALIDARG.
    if (dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *pGUID = pThis->m_piidEvents ? *pThis->m_piidEvents : IID_NULL;
        return S_OK;
    }
    *pGUID = GUID_NULL;
    return E_INVALIDARG;
}

// ---- CQVReturnVal ----

VARIANT CQVReturnVal::s_value = {};
// Stands for the object's construction reference, which ReleaseProcessObject gives back. The
// destructor sets it to null, so a later Get creates a new object.
CQVReturnVal* CQVReturnVal::s_pObject = nullptr;

// The map below answers IID_IDispatch with the ReturnVal part, so late-bound calls go to the
// Invoke of that part instead of a CCmdTarget dispatch map.
IMPLEMENT_DYNCREATE(CQVReturnVal, CCmdTargetPlus)

BEGIN_INTERFACE_MAP(CQVReturnVal, CCmdTargetPlus)
    INTERFACE_PART(CQVReturnVal, IID_IDispatch, ReturnVal)
    INTERFACE_PART(CQVReturnVal, qvcore::IID_IQVReturnVal, ReturnVal)
    INTERFACE_PART(CQVReturnVal, IID_IProvideMultipleClassInfo, MultipleClassInfo)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CQVReturnVal, ReturnVal)
QV_IMPLEMENT_PART_IUNKNOWN(CQVReturnVal, MultipleClassInfo)

CQVReturnVal::CQVReturnVal()
{
    // Connection point and class info read these pointers on demand, so they must be set before a
    // client can connect.
    m_piidEvents = &DIID__IQVReturnValEvents;
    m_piidPrimary = &IID_IQVReturnVal;
}

// The named values die with the object. The unnamed value is static and is cleared in
// ReleaseProcessObject or Clear instead.
CQVReturnVal::~CQVReturnVal()
{
    for (auto& form : m_store)
        for (auto& value : form.second)
            VariantClear(&value.second);
    if (m_pTypeInfo)
        m_pTypeInfo->Release();
    if (s_pObject == this)
        s_pObject = nullptr;
}

CLSID CQVReturnVal::GetClassID() const { return CLSID_QVReturnVal; }

// Returns the object without adding a reference, so callers must not release it.
CQVReturnVal* CQVReturnVal::Get()
{
    if (!s_pObject)
        s_pObject = new CQVReturnVal;
    return s_pObject;
}

// A client may hold further references, in which case the object outlives this call; the unnamed
// value is emptied either way.
void CQVReturnVal::ReleaseProcessObject()
{
    if (s_pObject)
        s_pObject->ExternalRelease();
    VariantClear(&s_value);
}

IQVReturnVal* CQVReturnVal::GetReturnValInterface() { return &m_xReturnVal; }

// The type info is loaded once and kept until the destructor. A failed load is not remembered, so
// the next call tries again.
ITypeInfo* CQVReturnVal::TypeInfo()
{
    if (!m_pTypeInfo)
        m_pTypeInfo = GetFrameworkTypeInfo(IID_IQVReturnVal);
    return m_pTypeInfo;
}

// This is a plain copy of the structure: a string or object in it still belongs to s_value, so the
// caller must not clear it and must not use it after the value changes.
VARIANT CQVReturnVal::GetValue() const { return s_value; }

// The target is initialised and not cleared, so it must not hold anything on entry. When the form
// or name is missing it stays VT_EMPTY; on success the caller owns a copy and has to clear it.
bool CQVReturnVal::GetNamed(const CString& form, const CString& name, VARIANT* pValue) const
{
    VariantInit(pValue);
    auto f = m_store.find(std::u16string(static_cast<LPCWSTR>(form)));
    if (f == m_store.end())
        return false;
    auto v = f->second.find(std::u16string(static_cast<LPCWSTR>(name)));
    if (v == f->second.end())
        return false;
    return SUCCEEDED(VariantCopy(pValue, &v->second));
}

void CQVReturnVal::SetNamed(const CString& form, const CString& name, const VARIANT& value)
{
    // Indexing creates the form and the name when they are missing. A new slot starts zeroed,
    // which is VT_EMPTY, so the clear below has nothing to free in it.
    VARIANT& slot = m_store[std::u16string(static_cast<LPCWSTR>(form))][std::u16string(static_cast<LPCWSTR>(name))];
    VariantClear(&slot);
    VariantCopy(&slot, &value);
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* info = pThis->TypeInfo();
    if (!info)
        return TYPE_E_ELEMENTNOTFOUND;
    // The cached pointer keeps its reference, so the caller needs one of its own.
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                                                  DISPID* rgDispId)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    ITypeInfo* info = pThis->TypeInfo();
    // Names are resolved from the type library, so the ids match those Invoke expects.
    return info ? info->GetIDsOfNames(rgszNames, cNames, rgDispId) : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags,
                                                           DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                                           EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    ITypeInfo* info = pThis->TypeInfo();
    if (!info)
        return E_UNEXPECTED;
    // The type info translates the dispatch id into a call on this interface's vtable. Late-bound
    // and early-bound callers therefore run the same methods below, and the order of those methods
    // has to agree with the type library.
    return info->Invoke(static_cast<IQVReturnVal*>(this), dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo,
                        puArgErr);
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::get__Item(VARIANT* pValue)
{
    if (!pValue)
        return E_POINTER;
    VariantInit(pValue);
    // The caller receives its own copy, which a later assignment or Clear does not touch.
    return VariantCopy(pValue, &s_value);
}

// The passed value stays the caller's. The old value is released first, so a failed copy does not
// bring it back, and no event is fired in that case.
HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::put__Item(VARIANT value)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    VariantClear(&s_value);
    HRESULT hr = VariantCopy(&s_value, &value);
    if (FAILED(hr))
        return hr;
    // The event goes out after the new value is in place, so a sink that reads it back sees the
    // new one.
    pThis->FireEvent(1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::Clear()
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    for (auto& form : pThis->m_store)
        for (auto& value : form.second)
            VariantClear(&value.second);
    // A VARIANT has no destructor, so emptying the map alone would leak the strings and objects in
    // it; that is why the values are cleared first. No event is fired for this.
    pThis->m_store.clear();
    VariantClear(&s_value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::get_Var(BSTR name, VARIANT* pValue)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    if (!pValue)
        return E_POINTER;
    // Free variables share the store with form data, under a reserved form key. An unknown name is
    // not an error: the caller gets VT_EMPTY and S_OK. A null name counts as the empty name, as is
    // usual for a BSTR.
    pThis->GetNamed(ReservedFormKey(), CString(name ? name : u""), pValue);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::put_Var(BSTR name, VARIANT value)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    pThis->SetNamed(ReservedFormKey(), CString(name ? name : u""), value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::get_FData(BSTR formName, BSTR controlName, VARIANT* pValue)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    if (!pValue)
        return E_POINTER;
    // As with the variables, an unknown form or control gives VT_EMPTY and S_OK.
    pThis->GetNamed(CString(formName ? formName : u""), CString(controlName ? controlName : u""), pValue);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::put_FData(BSTR formName, BSTR controlName, VARIANT value)
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    pThis->SetNamed(CString(formName ? formName : u""), CString(controlName ? controlName : u""), value);
    return S_OK;
}

// Copies the current form's control values into the store, where they replace earlier values of
// the same names. Names stored before but absent from the form now are kept.
HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::SaveData()
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    CString form;
    std::vector<std::pair<CString, VARIANT>> controls;
    if (!seams::Get().currentFormValues(form, controls))
        return E_UNEXPECTED;
    for (auto& control : controls) {
        pThis->SetNamed(form, control.first, control.second);
        // SetNamed stored a copy, so the value obtained from the hook is freed here.
        VariantClear(&control.second);
    }
    return S_OK;
}

// The opposite of SaveData. The form's present values are fetched merely to learn its name and its
// controls; a control without a stored value keeps what it shows, and stored names without a
// control are passed over.
HRESULT STDMETHODCALLTYPE CQVReturnVal::XReturnVal::LoadData()
{
    METHOD_PROLOGUE(CQVReturnVal, ReturnVal)
    CString form;
    std::vector<std::pair<CString, VARIANT>> controls;
    if (!seams::Get().currentFormValues(form, controls))
        return E_UNEXPECTED;
    for (auto& control : controls) {
        VARIANT value;
        // GetNamed initialises the value itself, and it needs clearing only after a hit because
        // otherwise it is empty.
        if (pThis->GetNamed(form, control.first, &value)) {
            seams::Get().setCurrentFormValue(control.first, value);
            VariantClear(&value);
        }
        VariantClear(&control.second);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XMultipleClassInfo::GetClassInfo(ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    *ppTI = GetFrameworkTypeInfo(CLSID_QVReturnVal);
    return *ppTI ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XMultipleClassInfo::GetGUID(DWORD dwGuidKind, GUID* pGUID)
{
    if (!pGUID)
        return E_POINTER;
    if (dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *pGUID = DIID__IQVReturnValEvents;
        return S_OK;
    }
    *pGUID = GUID_NULL;
    return E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XMultipleClassInfo::GetMultiTypeInfoCount(ULONG* pcti)
{
    if (!pcti)
        return E_POINTER;
    *pcti = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQVReturnVal::XMultipleClassInfo::GetInfoOfIndex(ULONG iti, DWORD dwFlags,
                                                                           ITypeInfo** pptiCoClass, DWORD* pdwTIFlags,
                                                                           ULONG* pcdispidReserved, IID* piidPrimary,
                                                                           IID* piidSource)
{
    // GetMultiTypeInfoCount reports one class, so 0 is the only valid index.
    if (iti != 0)
        return E_INVALIDARG;
    // Each flag is handled separately, so one call can ask for several results; a requested result
    // whose pointer is null is skipped.
    if ((dwFlags & MULTICLASSINFO_GETTYPEINFO) && pptiCoClass) {
        *pptiCoClass = GetFrameworkTypeInfo(CLSID_QVReturnVal);
        if (pdwTIFlags)
            *pdwTIFlags = 0;
    }
    if ((dwFlags & MULTICLASSINFO_GETNUMRESERVEDDISPIDS) && pcdispidReserved)
        *pcdispidReserved = 0;
    if ((dwFlags & MULTICLASSINFO_GETIIDPRIMARY) && piidPrimary)
        *piidPrimary = IID_IQVReturnVal;
    if ((dwFlags & MULTICLASSINFO_GETIIDSOURCE) && piidSource)
        *piidSource = DIID__IQVReturnValEvents;
    return S_OK;
}

// ---- CQVWindowsCollection ----

CQVWindowsCollection* CQVWindowsCollection::s_pObject = nullptr;

// In the map below, SetNotSupported makes the properties read-only. Item has id 0, the default
// member, so a script can index the collection directly, and DISPID_NEWENUM is what a For Each
// loop asks for.
IMPLEMENT_DYNAMIC(CQVWindowsCollection, CCmdTarget)

BEGIN_DISPATCH_MAP(CQVWindowsCollection, CCmdTarget)
    DISP_PROPERTY_EX_ID(CQVWindowsCollection, "Count", 1, GetWindowCount, SetNotSupported, VT_I4)
    DISP_PROPERTY_EX_ID(CQVWindowsCollection, "Application", 2, GetApplication, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX_ID(CQVWindowsCollection, "Parent", 3, GetParent, SetNotSupported, VT_DISPATCH)
    DISP_FUNCTION_ID(CQVWindowsCollection, "_NewEnum", DISPID_NEWENUM, Get_NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_FUNCTION_ID(CQVWindowsCollection, "Item", 0, GetItemFromWindowCollection, VT_DISPATCH, VTS_VARIANT)
    DISP_FUNCTION_ID(CQVWindowsCollection, "Arrange", 4, Arrange, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION_ID(CQVWindowsCollection, "CloseAll", 10, CloseAll, VT_EMPTY, VTS_VARIANT)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CQVWindowsCollection, CCmdTarget)
    INTERFACE_PART(CQVWindowsCollection, IID_IProvideClassInfo, ProvideClassInfo)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CQVWindowsCollection, ProvideClassInfo)

CQVWindowsCollection::CQVWindowsCollection(CMDIFrameWnd* pFrame) : m_pFrame(pFrame) { EnableAutomation(); }

CQVWindowsCollection::~CQVWindowsCollection()
{
    if (m_pTypeInfo)
        m_pTypeInfo->Release();
    if (s_pObject == this)
        s_pObject = nullptr;
}

// The frame is looked up once, when the object is created. If the main window is not an MDI frame
// at that moment, the pointer stays null: the collection then counts no windows and Arrange does
// nothing. The returned pointer carries no extra reference.
CQVWindowsCollection* CQVWindowsCollection::GetWindowsCollection()
{
    if (!s_pObject)
        s_pObject = new CQVWindowsCollection(dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()));
    return s_pObject;
}

void CQVWindowsCollection::ReleaseProcessObject()
{
    if (s_pObject)
        s_pObject->ExternalRelease();
}

HRESULT STDMETHODCALLTYPE CQVWindowsCollection::XProvideClassInfo::GetClassInfo(ITypeInfo** ppTI)
{
    METHOD_PROLOGUE(CQVWindowsCollection, ProvideClassInfo)
    if (!ppTI)
        return E_POINTER;
    // Loaded on first use and kept for the destructor to release, hence the AddRef for the caller
    // below.
    if (!pThis->m_pTypeInfo)
        pThis->m_pTypeInfo = GetFrameworkTypeInfo(IID_IQVWindowsCollection);
    *ppTI = pThis->m_pTypeInfo;
    if (!*ppTI)
        return TYPE_E_ELEMENTNOTFOUND;
    (*ppTI)->AddRef();
    return S_OK;
}

// Gives the starting point for the walks below. If the active child is of another class, the
// topmost CQVChildWnd is taken instead; with no active child the result is null and the collection
// appears empty.
CQVChildWnd* CQVWindowsCollection::GetActiveQVChildWnd()
{
    if (!m_pFrame || !m_pFrame->m_hWndMDIClient)
        return nullptr;
    CWnd* active = m_pFrame->MDIGetActive();
    if (auto* child = dynamic_cast<CQVChildWnd*>(active))
        return child;
    return active ? GetNextQVChildWnd(static_cast<CQVChildWnd*>(nullptr)) : nullptr;
}

CQVChildWnd* CQVWindowsCollection::GetNextQVChildWnd(CQVChildWnd* pChild)
{
    if (!m_pFrame)
        return nullptr;
    HWND client = m_pFrame->m_hWndMDIClient;
    // Null starts at the top child of the MDI client; otherwise the walk goes on just below the
    // given window in z-order.
    HWND next = pChild ? ::GetWindow(pChild->m_hWnd, GW_HWNDNEXT) : ::GetWindow(client, GW_CHILD);
    for (; next; next = ::GetWindow(next, GW_HWNDNEXT))
        if (::GetParent(next) == client)
            if (auto* child = dynamic_cast<CQVChildWnd*>(CWnd::FromHandlePermanent(next)))
                return child;
    return nullptr;
}

// Counts by the same walk that Item and the enumerator use, so the three agree as long as no
// window is opened, closed or activated in between.
long CQVWindowsCollection::GetWindowCount()
{
    long count = 0;
    for (CQVChildWnd* child = GetActiveQVChildWnd(); child; child = GetNextQVChildWnd(child))
        ++count;
    return count;
}

// Creating the wrapper gives one reference and the query adds another. The first is released,
// which leaves the caller with exactly one, or destroys the wrapper if the query failed.
IDispatch* CQVWindowsCollection::GetInterfaceToItem(CQVChildWnd* pChild)
{
    IDispatch* window = seams::Get().createAutoWindow(pChild);
    if (!window)
        return nullptr;
    IDispatch* result = nullptr;
    if (FAILED(window->QueryInterface(IID_IQVWindow, reinterpret_cast<void**>(&result))))
        result = nullptr;
    window->Release();
    return result;
}

IDispatch* CQVWindowsCollection::GetItemFromWindowCollection(const VARIANT& index)
{
    long n = 0;
    // Indexes start at 0 with the active window and go down the z-order: index 2 means two steps
    // from the active one. The same index can thus name another window after an activation.
    if (!seams::Get().variantToIndex(index, n) || n < 0)
        AfxThrowOleException(E_UNEXPECTED);
    CQVChildWnd* child = GetActiveQVChildWnd();
    for (long i = 0; child && i < n; ++i)
        child = GetNextQVChildWnd(child);
    IDispatch* item = child ? GetInterfaceToItem(child) : nullptr;
    // An index past the last window ends the loop with a null child and raises the same error as a
    // wrapper that could not be created.
    if (!item)
        AfxThrowOleException(E_UNEXPECTED);
    return item;
}

// Takes a snapshot: the wrappers are made now, so windows opened later do not appear in the
// enumeration.
IUnknown* CQVWindowsCollection::Get_NewEnum()
{
    std::vector<IDispatch*> items;
    for (CQVChildWnd* child = GetActiveQVChildWnd(); child; child = GetNextQVChildWnd(child))
        if (IDispatch* item = GetInterfaceToItem(child))
            items.push_back(item);
    // With no windows there is still a one-element array, but the count passed on is 0, so its
    // uninitialised element is neither read nor cleared.
    auto* contents = new VARIANT[items.size() ? items.size() : 1];
    for (size_t i = 0; i < items.size(); ++i) {
        VariantInit(&contents[i]);
        contents[i].vt = VT_DISPATCH;
        // The reference moves from the vector into the VARIANT without an AddRef, and the
        // enumerator's destructor gives it back through VariantClear.
        contents[i].pdispVal = items[i];
    }
    auto* enumerator = new CQVEnumVariant;
    enumerator->SetContents(contents, int(items.size()));
    return enumerator->GetEnumInterface();
}

// Accepts whatever converts to an integer, so the string "2" cascades too. Values that don't
// convert and numbers outside 1 to 5 leave the windows as they are.
void CQVWindowsCollection::Arrange(const VARIANT& style)
{
    VARIANT v;
    VariantInit(&v);
    if (!m_pFrame || FAILED(VariantChangeType(&v, &style, 0, VT_I4)))
        return;
    switch (v.lVal) {
    case 2: m_pFrame->MDICascade(); break;
    case 3: m_pFrame->MDITile(MDITILE_HORIZONTAL); break;
    case 5: m_pFrame->MDIIconArrange(); break;
    // Styles 1 and 4 share the vertical tiling.
    case 1:
    case 4: m_pFrame->MDITile(MDITILE_VERTICAL); break;
    default: break;
    }
}

void CQVWindowsCollection::CloseAll(const VARIANT& choice)
{
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &choice, 0, VT_I4)))
        return;
    // The choice is checked before the first window is touched, so a bad number shows the message
    // and closes nothing.
    if (v.lVal < 1 || v.lVal > 3) {
        AfxMessageBox(23435);
        return;
    }
    for (CQVChildWnd* child = GetActiveQVChildWnd(); child;) {
        // The next window is found first, because closing the document can destroy this child and
        // with it the place in the z-order.
        CQVChildWnd* next = GetNextQVChildWnd(child);
        CView* view = child->GetActiveView();
        auto* doc = view ? dynamic_cast<CQVDoc*>(view->GetDocument()) : nullptr;
        // A document that does not close ends the whole run, and the windows not yet reached stay
        // open. Children without a view or with another kind of document are passed over.
        if (doc && !doc->Close(int(v.lVal)))
            break;
        child = next;
    }
}

IDispatch* CQVWindowsCollection::GetApplication()
{
    CWinApp* app = AfxGetApp();
    // TRUE adds a reference for the caller, as a returned automation object needs.
    return app ? app->GetIDispatch(TRUE) : nullptr;
}

// The collection sits directly below the application, so both properties give the same object.
IDispatch* CQVWindowsCollection::GetParent() { return GetApplication(); }
