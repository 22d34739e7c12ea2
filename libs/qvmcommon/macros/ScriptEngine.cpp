#include "libs/qvmcommon/macros/ScriptEngine.h"

#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/parser/QVParser.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/win/WString.h"

namespace {

constexpr LCID kSystemDefault = 0x800;

void ClearExcepInfo(EXCEPINFO& ei)
{
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    ei = EXCEPINFO{};
}

CString BstrText(BSTR b) { return b ? CString(b, int(SysStringLen(b))) : CString(); }

} // namespace

// ---- the named objects ----

IMFNamedObjects* CMFNamedObjectsMap::m_pIMFNamedObjects = nullptr;
std::vector<ClassLibraryGUID> CMFNamedObjectsMap::m_arrGlobalTypeLibraries;

CMFNamedObjectsMap::CMFNamedObjectsMap()
{
    for (auto& row : m_maps)
        for (auto& m : row)
            m.InitHashTable(10);
}

CMFNamedObjectsMap::~CMFNamedObjectsMap() { EmptyAllMaps(); }

HRESULT CMFNamedObjectsMap::SetIMFNamedObjects(IMFNamedObjects* pProvider)
{
    m_pIMFNamedObjects = pProvider;
    return S_OK;
}

HRESULT CMFNamedObjectsMap::SetTypeLibraries(const ClassLibraryGUID* pLibraries, int count)
{
    m_arrGlobalTypeLibraries.clear();
    for (int i = 0; pLibraries && i < count; ++i)
        m_arrGlobalTypeLibraries.push_back(pLibraries[i]);
    return S_OK;
}

HRESULT CMFNamedObjectsMap::GetApplicationObject(IUnknown** ppOut)
{
    if (ppOut)
        *ppOut = nullptr;
    return m_pIMFNamedObjects ? m_pIMFNamedObjects->GetApplicationObject(ppOut) : E_FAIL;
}

HRESULT CMFNamedObjectsMap::GetTypeInfo_Application(ITypeInfo** ppOut)
{
    if (ppOut)
        *ppOut = nullptr;
    return m_pIMFNamedObjects ? m_pIMFNamedObjects->GetTypeInfo_Application(ppOut) : E_FAIL;
}

CMapStringToPtr& CMFNamedObjectsMap::GetMap(int owner, int kind) { return m_maps[owner ? 1 : 0][kind ? 1 : 0]; }

int CMFNamedObjectsMap::IsInGlobalDocContext() const { return !m_pDocument || m_pDocument->IsGlobal(); }

void CMFNamedObjectsMap::AddItem(const CString& name, int owner, int kind, IUnknown* pUnknown)
{
    GetMap(owner, kind).SetAt(name, pUnknown);
}

void CMFNamedObjectsMap::Init(CMFBaseDocForMacros* pDocument)
{
    if (m_bInit)
        EmptyAllMaps();
    m_pDocument = pDocument;
    m_bInit = TRUE;
    if (m_pIMFNamedObjects) {
        CStringArray plain, sources;
        m_pIMFNamedObjects->GetGlobalAutoObjects(pDocument, plain, sources);
        for (INT_PTR i = 0; i < plain.GetSize(); ++i)
            AddItem(plain.GetAt(i), 1, 0, nullptr);
        for (INT_PTR i = 0; i < sources.GetSize(); ++i)
            AddItem(sources.GetAt(i), 1, 1, nullptr);
    }
    if (!IsInGlobalDocContext()) {
        CStringArray plain, sources;
        pDocument->GetGlobalAutoObjects(plain, sources);
        for (INT_PTR i = 0; i < plain.GetSize(); ++i)
            AddItem(plain.GetAt(i), 0, 0, nullptr);
        for (INT_PTR i = 0; i < sources.GetSize(); ++i)
            AddItem(sources.GetAt(i), 0, 1, nullptr);
    }
}

void CMFNamedObjectsMap::EmptyMap(CMapStringToPtr& map)
{
    // The map holds exactly one reference of its own for each object it fetched.
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString key;
        void* value = nullptr;
        map.GetNextAssoc(pos, key, value);
        if (value)
            static_cast<IUnknown*>(value)->Release();
    }
    map.RemoveAll();
}

void CMFNamedObjectsMap::EmptyAllMaps()
{
    if (!m_bInit)
        return;
    m_bInit = FALSE;
    for (auto& row : m_maps)
        for (auto& m : row)
            EmptyMap(m);
    m_pDocument = nullptr;
}

HRESULT CMFNamedObjectsMap::AddAllItemsIntoScript(IActiveScript* pScript)
{
    HRESULT hr = pScript->AddNamedItem(u"Application", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS);
    if (FAILED(hr))
        return hr;
    const int order[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (const auto& ok : order) {
        CMapStringToPtr& map = GetMap(ok[0], ok[1]);
        DWORD flags = ok[1] ? (SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE) : SCRIPTITEM_ISVISIBLE;
        POSITION pos = map.GetStartPosition();
        while (pos) {
            CString key;
            void* value = nullptr;
            map.GetNextAssoc(pos, key, value);
            hr = pScript->AddNamedItem(key, flags);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

HRESULT CMFNamedObjectsMap::AddTypeLibrariesIntoScript(IActiveScript* pScript)
{
    for (const auto& lib : m_arrGlobalTypeLibraries) {
        try {
            HRESULT hr = pScript->AddTypeLib(lib.libid, lib.wMajor, lib.wMinor, 0);
            if (hr == TYPE_E_CANTLOADLIBRARY) {
                AfxMessageBox(QvLoadString(1531), MB_OK | MB_ICONEXCLAMATION);
                return E_UNEXPECTED;
            }
            if (FAILED(hr)) {
                AfxMessageBox(QvLoadString(1532), MB_OK | MB_ICONEXCLAMATION);
                return E_UNEXPECTED;
            }
        } catch (CException* e) {
            e->Delete();
            AfxMessageBox(QvLoadString(1533), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    return S_OK;
}

int CMFNamedObjectsMap::LookupNamedItem(const CString& name, int& owner, int& kind, IUnknown** ppOut)
{
    if (ppOut)
        *ppOut = nullptr;
    for (int ow = IsInGlobalDocContext() ? 1 : 0; ow <= 1; ++ow) {
        for (int k = 0; k < 2; ++k) {
            void* value = nullptr;
            if (GetMap(ow, k).Lookup(name, value)) {
                owner = ow;
                kind = k;
                if (value && ppOut) {
                    static_cast<IUnknown*>(value)->AddRef();
                    *ppOut = static_cast<IUnknown*>(value);
                }
                return 1;
            }
        }
    }
    return 0;
}

IUnknown* CMFNamedObjectsMap::GetNamedObjectIUnknown(const CString& name, int owner, int kind, bool* pFetched)
{
    if (pFetched)
        *pFetched = false;
    void* stored = nullptr;
    if (GetMap(owner, kind).Lookup(name, stored) && stored)
        return static_cast<IUnknown*>(stored);
    IUnknown* object = nullptr;
    if (owner == 1) {
        if (m_pIMFNamedObjects)
            m_pIMFNamedObjects->GetGlobalAutoObjectIUnknown(m_pDocument, name, kind, &object);
    } else if (m_pDocument) {
        m_pDocument->GetGlobalAutoObjectIUnknown(name, kind, &object);
    }
    if (object) {
        object->AddRef(); // the map's own
        AddItem(name, owner, kind, object);
        if (pFetched)
            *pFetched = true;
    }
    return object;
}

// ---- the engine host ----

CMFScriptEngine::CMFScriptEngine(CMFMacroModule* pModule) : m_pModule(pModule) {}

CMFScriptEngine::~CMFScriptEngine()
{
    if (m_bRunning)
        StopScriptEngine();
    DestroyEngine();
    ClearExcepInfo(m_excep);
}

void CMFScriptEngine::ShowFailure(CException* e)
{
    if (e) {
        e->ReportError(MB_OK | MB_ICONEXCLAMATION);
        e->Delete();
    } else {
        AfxMessageBox(QvLoadString(1536), MB_OK | MB_ICONEXCLAMATION);
    }
}

int CMFScriptEngine::CreateEngine(CMFBaseDocForMacros* pDocument, QVMACRO_SCRIPT language)
{
    m_pDocument = pDocument;
    const CLSID& clsid = language != QVMACRO_JSCRIPT ? CLSID_VBScript : CLSID_JScript;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                reinterpret_cast<void**>(&m_pScript))) ||
        !m_pScript) {
        m_pScript = nullptr;
        return 0;
    }
    bool ok = SUCCEEDED(m_pScript->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_pParse))) &&
              m_pParse && SUCCEEDED(m_pScript->SetScriptSite(static_cast<IActiveScriptSite*>(&m_xSite))) &&
              SUCCEEDED(m_pParse->InitNew()) && SUCCEEDED(m_namedObjects.AddTypeLibrariesIntoScript(m_pScript));
    if (ok) {
        m_namedObjects.Init(pDocument);
        ok = SUCCEEDED(m_namedObjects.AddAllItemsIntoScript(m_pScript));
    }
    if (!ok) {
        DestroyEngine();
        return 0;
    }
    return 1;
}

void CMFScriptEngine::DestroyEngine()
{
    if (m_pParse) {
        m_pParse->Release();
        m_pParse = nullptr;
    }
    if (m_pScript) {
        m_pScript->Close();
        m_pScript->Release();
        m_pScript = nullptr;
    }
    m_namedObjects.EmptyAllMaps();
    m_pDocument = nullptr;
}

void CMFScriptEngine::ParseAndCorrectScriptTextBeforeEngine(CString& text)
{
    CQVParser parser;
    m_insertedBreaks.clear();
    parser.ExpandWithStatements(text, &m_insertedBreaks);
    m_strExpanded = text;
}

HRESULT CMFScriptEngine::StartScriptEngine(CMFBaseDocForMacros* pDocument, const CString& text, int& errorFound,
                                           QVMACRO_SCRIPT language)
{
    m_bError = FALSE;
    errorFound = 0;
    try {
        if (!CreateEngine(pDocument, language))
            ThrowCStringException(0, UINT(1540));
        CString code = text;
        ParseAndCorrectScriptTextBeforeEngine(code);
        EXCEPINFO ei{};
        HRESULT hr = m_pParse->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
        if (hr == DISP_E_EXCEPTION) {
            CString msg;
            msg.Format(u"%s%s", QvLoadString(1529).GetString(), BstrText(ei.bstrDescription).GetString());
            ClearExcepInfo(ei);
            AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
            DestroyEngine();
            return E_UNEXPECTED;
        }
        ClearExcepInfo(ei);
        if (FAILED(hr)) {
            errorFound = m_bError;
            DestroyEngine();
            return E_UNEXPECTED;
        }
        m_bError = FALSE;
        hr = m_pScript->SetScriptState(SCRIPTSTATE_CONNECTED);
        if (SUCCEEDED(hr)) {
            m_bRunning = TRUE;
            errorFound = m_bError;
            return S_OK;
        }
        m_pScript->Close();
        m_bRunning = FALSE;
        DestroyEngine();
        return E_UNEXPECTED;
    } catch (CException* e) {
        ShowFailure(e);
    } catch (...) {
        ShowFailure(nullptr);
    }
    m_bRunning = FALSE;
    DestroyEngine();
    return E_UNEXPECTED;
}

HRESULT CMFScriptEngine::StopScriptEngine()
{
    if (!m_bRunning)
        return S_OK;
    m_bRunning = FALSE;
    HRESULT hr = S_OK;
    try {
        hr = m_pScript ? m_pScript->Close() : S_OK;
    } catch (CException* e) {
        ShowFailure(e);
        hr = E_UNEXPECTED;
    } catch (...) {
        ShowFailure(nullptr);
        hr = E_UNEXPECTED;
    }
    DestroyEngine();
    return SUCCEEDED(hr) ? S_OK : E_UNEXPECTED;
}

HRESULT CMFScriptEngine::ExecuteMacro(const CString& name)
{
    if (!m_bRunning || !m_pScript)
        return S_OK;
    IDispatch* disp = nullptr;
    HRESULT hr = m_pScript->GetScriptDispatch(nullptr, &disp);
    if (FAILED(hr) || !disp)
        return FAILED(hr) ? hr : E_FAIL;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name.GetString())};
    DISPID id = 0;
    hr = disp->GetIDsOfNames(IID_NULL, names, 1, kSystemDefault, &id);
    if (SUCCEEDED(hr)) {
        DISPPARAMS none{};
        EXCEPINFO ei{};
        HRESULT call = disp->Invoke(id, IID_NULL, kSystemDefault, DISPATCH_METHOD, &none, nullptr, &ei, nullptr);
        ClearExcepInfo(ei);
        hr = FAILED(call) ? SCRIPT_E_REPORTED : S_OK;
    }
    disp->Release();
    return hr;
}

int CMFScriptEngine::RunScriptOnce(CMFBaseDocForMacros* pDocument, const CString& text, const CString& name,
                                   int report, QVMACRO_SCRIPT language)
{
    int errorFound = 0;
    if (!m_bRunning) {
        HRESULT hr = StartScriptEngine(pDocument, text, errorFound, language);
        if (errorFound && report)
            ReportForError(text);
        if (FAILED(hr))
            return 0;
    }
    HRESULT hr = ExecuteMacro(name);
    if (!errorFound && FAILED(hr) && report)
        ReportForError(text);
    StopScriptEngine();
    return SUCCEEDED(hr) ? 1 : 0;
}

HRESULT CMFScriptEngine::InvokeFunction(LPOLESTR name, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* pParams,
                                        VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!m_pScript)
        return E_UNEXPECTED;
    IDispatch* disp = nullptr;
    HRESULT hr = m_pScript->GetScriptDispatch(nullptr, &disp);
    if (FAILED(hr) || !disp)
        return FAILED(hr) ? hr : E_FAIL;
    DISPID id = 0;
    hr = disp->GetIDsOfNames(IID_NULL, &name, 1, lcid, &id);
    if (SUCCEEDED(hr))
        disp->Invoke(id, IID_NULL, lcid, wFlags, pParams, pResult, pExcepInfo, puArgErr);
    disp->Release();
    return hr;
}

void CMFScriptEngine::RecordError(IActiveScriptError* pError)
{
    ClearExcepInfo(m_excep);
    pError->GetExceptionInfo(&m_excep);
    if (m_excep.pfnDeferredFillIn) {
        m_excep.pfnDeferredFillIn(&m_excep);
        m_excep.pfnDeferredFillIn = nullptr;
    }
    m_dwContext = 0;
    m_nLine = 0;
    m_nCharPos = 0;
    pError->GetSourcePosition(&m_dwContext, &m_nLine, &m_nCharPos);
    BSTR line = nullptr;
    pError->GetSourceLineText(&line);
    m_strSourceLine = BstrText(line);
    SysFreeString(line);
    m_bError = TRUE;
}

void CMFScriptEngine::LocateErrorLine(const CString& text, int line, int& lineInProcedure, CString& procedure,
                                      int* pOffset)
{
    lineInProcedure = 0;
    procedure.Empty();
    int pos = 0;
    int n = text.GetLength();
    for (int i = 0; i <= line && pos < n; ++i) {
        int lf = text.Find(u'\n', pos);
        int end = lf < 0 ? n : lf + 1;
        CString current = text.Mid(pos, end - pos);
        current.TrimRight(u"\r\n");
        current.TrimLeft();
        if (current.GetLength() >= 4 && _wcsnicmp(current.GetString(), u"sub ", 4) == 0) {
            procedure = current.Mid(4);
            lineInProcedure = 0;
        } else if (current.GetLength() >= 7 && _wcsnicmp(current.GetString(), u"end sub", 7) == 0) {
            procedure.Empty();
            lineInProcedure = 0;
        } else {
            ++lineInProcedure;
        }
        pos = end;
    }
    if (pOffset)
        *pOffset = pos;
}

int CMFScriptEngine::GetErrorInfo(const CString& text, CErrorReport& report)
{
    if (!m_bError)
        return 0;
    // The engine saw the text after the With expansion: its line is mapped back.
    int line = CQVParser::MapExpandedLine(m_strExpanded, m_insertedBreaks, int(m_nLine));
    report.context = m_dwContext;
    report.line = DWORD(line);
    report.position = m_nCharPos;
    report.description = BstrText(m_excep.bstrDescription);
    report.scode = m_excep.scode;
    report.sourceLine = m_strSourceLine;
    CString original;
    int ls = 0, le = 0;
    CString normalised = text;
    if (CStringProcessor::GetLineRange(normalised, line, original, ls, le) == 0 && !m_insertedBreaks.empty())
        report.sourceLine = original;
    LocateErrorLine(text, line, report.lineInProcedure, report.procedure, &report.lineOffset);
    return 1;
}

int CMFScriptEngine::ReportForError(const CString& text)
{
    CErrorReport r;
    if (!GetErrorInfo(text, r))
        return 0;
    CString msg;
    QvFormatString(msg, 1535, r.description.GetString(), r.lineInProcedure, r.sourceLine.GetString(), r.procedure.GetString(),
               int(r.scode & 0xFFFF), r.scode);
    int answer = AfxMessageBox(msg, MB_YESNO | MB_ICONEXCLAMATION);
    if (answer == IDYES) {
        CMFMacroMgr* mgr = CMFMacroMgr::GetTheMFMacroMgr();
        mgr->ProcessEditMacroText(nullptr);
        mgr->GoToError(m_pModule, r.lineOffset);
    }
    return answer;
}

int CMFScriptEngine::TestScriptSyntax(const CString& text, int quiet, int& errorFound, CErrorReport& report, int)
{
    CMFScriptEngine engine(nullptr);
    if (!engine.CreateEngine(nullptr, QVMACRO_VBSCRIPT))
        return 0;
    engine.m_bError = FALSE;
    CString code = text;
    engine.ParseAndCorrectScriptTextBeforeEngine(code);
    EXCEPINFO ei{};
    HRESULT hr = engine.m_pParse->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
    if (hr == DISP_E_EXCEPTION) {
        if (!quiet) {
            CString msg;
            msg.Format(u"%s%s", QvLoadString(1529).GetString(), BstrText(ei.bstrDescription).GetString());
            AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
        }
        ClearExcepInfo(ei);
        return 0;
    }
    ClearExcepInfo(ei);
    if (FAILED(hr)) {
        if (engine.m_bError) {
            errorFound = 1;
            engine.GetErrorInfo(text, report);
            if (!quiet)
                engine.ReportForError(text);
        }
        return 0;
    }
    return 1;
}

// ---- the site ----

STDMETHODIMP CMFScriptEngine::XSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *ppv = static_cast<IActiveScriptSite*>(this);
    } else if (riid == IID_IActiveScriptSiteWindow) {
        *ppv = static_cast<IActiveScriptSiteWindow*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP CMFScriptEngine::XSite::OnScriptError(IActiveScriptError* pError)
{
    if (pError)
        m_outer.RecordError(pError);
    return S_OK;
}

STDMETHODIMP CMFScriptEngine::XSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** ppUnk, ITypeInfo** ppTi)
{
    if (mask & SCRIPTINFO_ITYPEINFO) {
        if (!ppTi)
            return E_INVALIDARG;
        *ppTi = nullptr;
    }
    if (mask & SCRIPTINFO_IUNKNOWN) {
        if (!ppUnk)
            return E_INVALIDARG;
        *ppUnk = nullptr;
    }
    if (!name)
        return E_INVALIDARG;
    if (_wcsicmp(name, u"Application") == 0) {
        if (mask & SCRIPTINFO_ITYPEINFO) {
            CMFNamedObjectsMap::GetTypeInfo_Application(ppTi);
            if (!*ppTi)
                return E_FAIL;
        }
        if (mask & SCRIPTINFO_IUNKNOWN) {
            CMFNamedObjectsMap::GetApplicationObject(ppUnk);
            if (!*ppUnk) {
                if (ppTi && *ppTi) {
                    reinterpret_cast<IUnknown*>(*ppTi)->Release();
                    *ppTi = nullptr;
                }
                return E_FAIL;
            }
        }
        return S_OK;
    }
    CMFNamedObjectsMap& map = m_outer.m_namedObjects;
    int owner = 0, kind = 0;
    IUnknown* object = nullptr;
    if (!map.LookupNamedItem(name, owner, kind, &object))
        return TYPE_E_ELEMENTNOTFOUND;
    if (!object) {
        // A fetched object comes with the provider's reference; a stored one with none.
        bool fetched = false;
        object = map.GetNamedObjectIUnknown(name, owner, kind, &fetched);
        if (!object)
            return E_FAIL;
        if (!fetched)
            object->AddRef();
    }
    HRESULT hr = S_OK;
    if (mask & SCRIPTINFO_ITYPEINFO) {
        // Type information comes from the object's class information.
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr) && (mask & SCRIPTINFO_IUNKNOWN)) {
        object->AddRef();
        *ppUnk = object;
    }
    object->Release();
    return hr;
}

STDMETHODIMP CMFScriptEngine::XSite::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    CWinThread* thread = AfxGetThread();
    if (!thread || !thread->m_pMainWnd || !thread->m_pMainWnd->GetSafeHwnd())
        return E_FAIL;
    *phwnd = thread->m_pMainWnd->GetSafeHwnd();
    return S_OK;
}

STDMETHODIMP CMFScriptEngine::XSite::EnableModeless(BOOL fEnable)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return E_FAIL;
    if (app->m_pMainWnd)
        app->m_pMainWnd->EnableWindow(fEnable);
    return S_OK;
}
