#include "libs/qvcore/macros/RunMacro.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/controls/VariantConversion.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/macros/AutoObjects.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/com/ComDef.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <string>

#pragma push_macro("GetClassInfo")
#undef GetClassInfo

const IID qvcore::IID_IQVRunMacro = qvcom::ParseGuidLiteral("FF7047D2-4031-11D3-A254-0020AF44316C");

namespace {

IQVRunMacro* g_kept = nullptr; // the auto-delete manager holds its reference

// The modules of the global macros for the global title, else of the first open document
// whose macro title is the name; null when none.
CMFMacroModuleCollection* ModulesOf(const CString& document)
{
    CString globalTitle;
    globalTitle.LoadString(23452);
    if (!globalTitle.IsEmpty() && document.CompareNoCase(globalTitle) == 0) {
        CQVGlobalMacros* global = qvcore::macros::GetGlobalMacros();
        return global ? global->GetMacroModules() : nullptr;
    }
    CObArray docs;
    if (CQVApp* app = QVGetApp())
        app->GetOpenDocuments(docs);
    for (INT_PTR i = 0; i < docs.GetSize(); ++i)
        if (auto* doc = dynamic_cast<CQVDoc*>(docs[i]))
            if (doc->GetMacroPart()->GetTitle().CompareNoCase(document) == 0)
                return doc->GetMacroPart()->GetMacroModules();
    return nullptr;
}

} // namespace

IQVRunMacro* CQVRunMacro::GetRunMacro()
{
    CQVAutoDeleteManager* manager = GetAppAutoDeleteManager();
    if (manager == nullptr)
        return new CQVRunMacro();
    if (g_kept == nullptr || !manager->FindInterface(g_kept)) {
        g_kept = new CQVRunMacro();
        manager->AddInterface(g_kept); // takes the first reference
    }
    g_kept->AddRef();
    return g_kept;
}

CQVRunMacro::~CQVRunMacro()
{
    if (m_pTypeInfo)
        m_pTypeInfo->Release();
    if (g_kept == this)
        g_kept = nullptr;
}

STDMETHODIMP CQVRunMacro::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == qvcore::IID_IQVRunMacro)
        *ppv = static_cast<IQVRunMacro*>(this);
    else if (riid == IID_IProvideClassInfo)
        *ppv = static_cast<IProvideClassInfo*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CQVRunMacro::AddRef() { return ++m_cRef; }

STDMETHODIMP_(ULONG) CQVRunMacro::Release()
{
    const ULONG left = --m_cRef;
    if (left == 0)
        delete this;
    return left;
}

ITypeInfo* CQVRunMacro::TypeInfo()
{
    if (m_pTypeInfo == nullptr)
        m_pTypeInfo = qvcore::GetFrameworkTypeInfo(qvcore::IID_IQVRunMacro);
    return m_pTypeInfo;
}

STDMETHODIMP CQVRunMacro::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CQVRunMacro::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo == nullptr)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* info = TypeInfo();
    if (info == nullptr)
        return TYPE_E_CANTLOADLIBRARY;
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
}

STDMETHODIMP CQVRunMacro::GetClassInfo(ITypeInfo** ppTI) { return GetTypeInfo(0, 0, ppTI); }

STDMETHODIMP CQVRunMacro::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    if (rgszNames == nullptr || rgDispId == nullptr || cNames == 0)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (rgszNames[0] != nullptr && lstrcmpiW(rgszNames[0], u"run") == 0) {
        rgDispId[0] = kDispidRun;
    } else {
        rgDispId[0] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    if (cNames > 1) {
        for (UINT i = 1; i < cNames; ++i)
            rgDispId[i] = DISPID_UNKNOWN;
        AfxMessageBox(23467, MB_OK);
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP CQVRunMacro::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (dispIdMember != kDispidRun && dispIdMember != DISPID_VALUE)
        return DISP_E_MEMBERNOTFOUND;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (pDispParams == nullptr)
        return E_INVALIDARG;
    if (pDispParams->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    if (!(wFlags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    const UINT count = pDispParams->cArgs;
    if (count < 2 || pDispParams->rgvarg == nullptr)
        return DISP_E_BADPARAMCOUNT;
    // Arguments come last first: the document name is the array's last element.
    _bstr_t document, macro;
    if (!Variant2String(pDispParams->rgvarg[count - 1], document, nullptr)) {
        if (puArgErr)
            *puArgErr = count - 1;
        return DISP_E_TYPEMISMATCH;
    }
    if (!Variant2String(pDispParams->rgvarg[count - 2], macro, nullptr)) {
        if (puArgErr)
            *puArgErr = count - 2;
        return DISP_E_TYPEMISMATCH;
    }
    CMFMacroModuleCollection* modules = ModulesOf(CString(static_cast<const WCHAR*>(document)));
    if (modules == nullptr) {
        AfxMessageBox(23420, MB_OK);
        if (pVarResult)
            VariantClear(pVarResult);
        return S_OK;
    }
    DISPPARAMS rest{pDispParams->rgvarg, nullptr, count - 2, 0};
    std::u16string name(static_cast<const WCHAR*>(macro));
    return modules->InvokeMacros(name.data(), riid, lcid, wFlags, &rest, pVarResult, pExcepInfo, puArgErr);
}

STDMETHODIMP CQVRunMacro::Run(BSTR DocName, BSTR MacroName, VARIANT* pSucceeded)
{
    VARIANT args[2];
    args[1].vt = VT_BSTR; // the document, last first
    args[1].bstrVal = DocName;
    args[0].vt = VT_BSTR;
    args[0].bstrVal = MacroName;
    DISPPARAMS params{args, nullptr, 2, 0};
    UINT argErr = 0;
    return Invoke(kDispidRun, IID_NULL, 0, DISPATCH_METHOD, &params, pSucceeded, nullptr, &argErr);
}

#pragma pop_macro("GetClassInfo")
