// CMFScriptEngine hosts one Active Scripting engine for one macro module (or, for a syntax
// test, for a text alone); CMFNamedObjectsMap holds the named objects its scripts see.
#pragma once

#include "libs/qvmcommon/macros/MacroInterfaces.h"
#include "libs/qvmcommon/macros/MacroTypes.h"
#include "platform/activescript/ActivScp.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Map.h"

#include <vector>

class CMFBaseDocForMacros;
class CMFMacroModule;

struct ClassLibraryGUID {
    GUID libid;
    WORD wMinor;
    WORD wMajor;
};

class CMFNamedObjectsMap : public CObject {
public:
    CMFNamedObjectsMap();
    ~CMFNamedObjectsMap() override;

    static HRESULT SetIMFNamedObjects(IMFNamedObjects* pProvider);
    static IMFNamedObjects* GetIMFNamedObjects() { return m_pIMFNamedObjects; }
    static HRESULT SetTypeLibraries(const ClassLibraryGUID* pLibraries, int count);
    static const std::vector<ClassLibraryGUID>& GetTypeLibrariesForTesting() { return m_arrGlobalTypeLibraries; }
    static HRESULT GetApplicationObject(IUnknown** ppOut);
    static HRESULT GetTypeInfo_Application(ITypeInfo** ppOut);

    void Init(CMFBaseDocForMacros* pDocument);
    void EmptyAllMaps();
    HRESULT AddAllItemsIntoScript(IActiveScript* pScript);
    HRESULT AddTypeLibrariesIntoScript(IActiveScript* pScript);
    // 1 with owner (0 document, 1 application), kind (0 plain, 1 event source) and the stored
    // object (one reference added when not null); 0 and null for an unknown name.
    int LookupNamedItem(const CString& name, int& owner, int& kind, IUnknown** ppOut);
    // The stored object, else the one fetched from its owner (kept with a reference of the
    // map's own); the caller gets no reference for a stored one, the owner's for a fetched one.
    IUnknown* GetNamedObjectIUnknown(const CString& name, int owner, int kind, bool* pFetched = nullptr);
    int IsInit() const { return m_bInit; }
    int IsInGlobalDocContext() const;

private:
    CMapStringToPtr& GetMap(int owner, int kind);
    void AddItem(const CString& name, int owner, int kind, IUnknown* pUnknown);
    void EmptyMap(CMapStringToPtr& map);

    CMapStringToPtr m_maps[2][2];
    CMFBaseDocForMacros* m_pDocument = nullptr;
    BOOL m_bInit = FALSE;

    static IMFNamedObjects* m_pIMFNamedObjects;
    static std::vector<ClassLibraryGUID> m_arrGlobalTypeLibraries;
};

class CMFScriptEngine : public CCmdTarget, public IMFScriptEngineInvoke {
public:
    struct CErrorReport {
        DWORD context = 0;
        DWORD line = 0;
        int position = 0;
        int lineOffset = 0;
        CString sourceLine;
        int lineInProcedure = 0;
        CString procedure;
        CString description;
        int scode = 0;
    };

    explicit CMFScriptEngine(CMFMacroModule* pModule = nullptr);
    ~CMFScriptEngine() override;

    HRESULT StartScriptEngine(CMFBaseDocForMacros* pDocument, const CString& text, int& errorFound,
                              QVMACRO_SCRIPT language);
    HRESULT StopScriptEngine();
    int IsScriptEngineRuning() const { return m_bRunning; }
    int ErrorInScript() const { return m_bError; }
    HRESULT ExecuteMacro(const CString& name);
    int RunScriptOnce(CMFBaseDocForMacros* pDocument, const CString& text, const CString& name, int report,
                      QVMACRO_SCRIPT language);
    HRESULT InvokeFunction(LPOLESTR name, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pParams,
                           VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    int GetErrorInfo(const CString& text, CErrorReport& report);
    int ReportForError(const CString& text);
    static int TestScriptSyntax(const CString& text, int quiet, int& errorFound, CErrorReport& report, int unused = 0);
    // Splits With statements on dotted objects; the breaks it adds are kept for mapping error
    // lines back to the text.
    void ParseAndCorrectScriptTextBeforeEngine(CString& text);
    // Walks the lines of text up to line: the procedure the line is in ("sub " headers), the
    // line counted from its header, and the offset just past the line.
    static void LocateErrorLine(const CString& text, int line, int& lineInProcedure, CString& procedure,
                                int* pOffset);
    CMFMacroModule* GetModule() const { return m_pModule; }
    CMFNamedObjectsMap& GetNamedObjects() { return m_namedObjects; }

private:
    int CreateEngine(CMFBaseDocForMacros* pDocument, QVMACRO_SCRIPT language);
    void DestroyEngine();
    void RecordError(IActiveScriptError* pError);
    void ShowFailure(CException* e);

    class XSite final : public IActiveScriptSite, public IActiveScriptSiteWindow {
    public:
        explicit XSite(CMFScriptEngine& outer) : m_outer(outer) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
        STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
        STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
        STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** ppUnk, ITypeInfo** ppTi) override;
        STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
        STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
        STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
        STDMETHODIMP OnScriptError(IActiveScriptError* pError) override;
        STDMETHODIMP OnEnterScript() override { return S_OK; }
        STDMETHODIMP OnLeaveScript() override { return S_OK; }
        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP EnableModeless(BOOL fEnable) override;

    private:
        CMFScriptEngine& m_outer;
        ULONG m_refs = 0;
    } m_xSite{*this};

    CMFMacroModule* m_pModule;
    BOOL m_bRunning = FALSE;
    BOOL m_bError = FALSE;
    IActiveScript* m_pScript = nullptr;
    IActiveScriptParse* m_pParse = nullptr;
    CMFBaseDocForMacros* m_pDocument = nullptr;
    CMFNamedObjectsMap m_namedObjects;
    // The last error, as the engine reported it.
    EXCEPINFO m_excep{};
    DWORD m_dwContext = 0;
    ULONG m_nLine = 0;
    LONG m_nCharPos = 0;
    CString m_strSourceLine;
    // The text the engine got, and the line breaks the With expansion added to it.
    CString m_strExpanded;
    std::vector<int> m_insertedBreaks;
};
