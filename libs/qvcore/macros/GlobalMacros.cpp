#include "libs/qvcore/macros/GlobalMacros.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/automation/Automation.h"
#include "libs/qvcore/macros/FormAutomation.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "libs/qvcore/macros/RunMacro.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstring>

namespace {

// {B8D7BAE1-093B-11CF-85AA-00608CF6711A}: the framework's own type library.
constexpr GUID kFrameworkLibrary = {0xB8D7BAE1, 0x093B, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}};

// Kept for the process: the engines read the list when they start.
ClassLibraryGUID g_libraries[2];
CQVGlobalMacros::ApplicationProvider g_applicationProvider = nullptr;

} // namespace

CQVGlobalMacros::CQVGlobalMacros()
{
    SetVisibleFlag(1);
    SetGlobalFlag(1);
}

CQVGlobalMacros::~CQVGlobalMacros()
{
    if (CMFNamedObjectsMap::GetIMFNamedObjects() == this)
        CMFNamedObjectsMap::SetIMFNamedObjects(nullptr);
}

CString CQVGlobalMacros::GetTitle()
{
    static const CString title(u"Application");
    return title;
}

int CQVGlobalMacros::OnInitInstance()
{
    InitMacroDll();
    return 1;
}

HRESULT CQVGlobalMacros::InitMacroDll()
{
    g_libraries[0] = ClassLibraryGUID{kFrameworkLibrary, 0, 5};
    GUID program{};
    if (CQVApp* app = QVGetApp())
        program = app->GetApplicationLibraryIID();
    g_libraries[1] = ClassLibraryGUID{program, 0, 5}; // always 5.0, whatever the program said
    const GUID none{};
    CMFNamedObjectsMap::SetTypeLibraries(g_libraries, std::memcmp(&program, &none, sizeof none) != 0 ? 2 : 1);
    CMFNamedObjectsMap::SetIMFNamedObjects(this);
    return S_OK;
}

HRESULT CQVGlobalMacros::InitMacroDll2()
{
    if (CQVApp* app = QVGetApp())
        CMFMacroMgr::GetTheMFMacroMgr()->SetMultiDocTemplateForSyntaxEdit(app->GetSyntaxEditDocTemplate());
    return S_OK;
}

int CQVGlobalMacros::OnExitInstance()
{
    StopAllScriptEngines();
    CMFNamedObjectsMap::SetIMFNamedObjects(nullptr);
    SetMacroModules(nullptr);
    return 1;
}

void CQVGlobalMacros::SetApplicationProvider(ApplicationProvider provider) { g_applicationProvider = provider; }

int CQVGlobalMacros::AutoObjectNameToInt(const CString& name)
{
    static const struct {
        const char16_t* name;
        int number;
    } kTable[] = {{u"RunMacro", 4}, {u"Windows", 1}, {u"Forms", 2}, {u"ReturnVal", 3}};
    for (const auto& entry : kTable)
        if (lstrcmpiW(name, entry.name) == 0)
            return entry.number;
    return 0;
}

HRESULT CQVGlobalMacros::GetGlobalAutoObjects(CMFBaseDocForMacros*, CStringArray& plain, CStringArray& sources)
{
    plain.Add(u"Windows");
    plain.Add(u"Forms");
    plain.Add(u"RunMacro");
    sources.Add(u"ReturnVal");
    return CMFBaseDocForMacros::GetGlobalAutoObjects(plain, sources);
}

HRESULT CQVGlobalMacros::GetGlobalAutoObjectIUnknown(CMFBaseDocForMacros*, const CString& name, int kind,
                                                    IUnknown** ppOut)
{
    if (ppOut == nullptr)
        return E_POINTER;
    *ppOut = nullptr;
    IDispatch* object = nullptr;
    if (g_applicationProvider && lstrcmpiW(name, u"Application") == 0) {
        IDispatch* application = g_applicationProvider();
        if (application == nullptr)
            return CO_E_OBJNOTREG;
        HRESULT hr = application->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOut));
        application->Release();
        return hr;
    }
    switch (AutoObjectNameToInt(name)) {
    case 1:
        if (CQVWindowsCollection* windows = CQVWindowsCollection::GetWindowsCollection())
            object = windows->GetIDispatch(FALSE);
        break;
    case 3:
        if (CQVReturnVal* value = CQVReturnVal::Get())
            object = value->GetIDispatch(FALSE);
        break;
    case 4:
        if (IQVRunMacro* run = CQVRunMacro::GetRunMacro()) {
            HRESULT hr = run->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOut));
            run->Release();
            return hr;
        }
        return CO_E_OBJNOTREG;
    case 2:
        if (IDispatch* forms = qvcore::NewFormCollectionDispatch(qvcore::macros::GetAppMacroForms())) {
            HRESULT hr = forms->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOut));
            forms->Release();
            return hr;
        }
        return CO_E_OBJNOTREG;
    default:
        return CMFBaseDocForMacros::GetGlobalAutoObjectIUnknown(name, kind, ppOut);
    }
    if (object == nullptr)
        return CO_E_OBJNOTREG;
    return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppOut));
}

HRESULT CQVGlobalMacros::GetApplicationObject(IUnknown** ppOut)
{
    IMFNamedObjects* provider = CMFNamedObjectsMap::GetIMFNamedObjects();
    if (provider == nullptr)
        provider = this;
    HRESULT hr = provider->GetGlobalAutoObjectIUnknown(this, u"Application", 1, ppOut);
    if (FAILED(hr))
        hr = provider->GetGlobalAutoObjectIUnknown(this, u"Application", 0, ppOut);
    return hr;
}

HRESULT CQVGlobalMacros::GetApplicationObject(IDispatch** ppOut)
{
    if (ppOut == nullptr)
        return E_POINTER;
    *ppOut = nullptr;
    IUnknown* unknown = nullptr;
    HRESULT hr = GetApplicationObject(&unknown);
    if (FAILED(hr) || unknown == nullptr)
        return FAILED(hr) ? hr : E_FAIL;
    hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppOut));
    unknown->Release();
    return hr;
}

HRESULT CQVGlobalMacros::GetTypeInfo_Application(ITypeInfo** ppOut)
{
    if (ppOut == nullptr)
        return E_POINTER;
    CQVApp* app = QVGetApp();
    ITypeInfo* info = app ? app->GetTypeInfo_Application() : nullptr;
    *ppOut = info;
    if (info == nullptr)
        return TYPE_E_CANTLOADLIBRARY;
    info->AddRef(); // the caller's reference
    return S_OK;
}

// ---- the shared global macro store ----

CQVMacroDoc::CQVMacroDoc()
{
    SetGlobalFlag(0);
    SetMultiAppGlobalFlag(1);
    SetVisibleFlag(1);
    m_strTitle = u".Global!!";
}

CQVMacroDoc::~CQVMacroDoc() = default;

void CQVMacroDoc::SetTitle(LPCTSTR lpszTitle)
{
    if (lpszTitle != nullptr)
        m_strTitle = lpszTitle;
}

bool CQVMacroDoc::SetMacroCollection(CMFMacroModuleCollection* pCollection)
{
    if (pCollection != nullptr)
        SetMacroModules(pCollection);
    return true;
}
