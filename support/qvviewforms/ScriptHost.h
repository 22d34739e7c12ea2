// The form host's classes: the script site of a form (SECAScriptHost), the form document
// (SECScriptHostDoc) and the view that shows the form as child windows (SECScriptHostView).
// A form's controls are the script's named items; their events run `<name>_<event>`.
#pragma once

#include "platform/activescript/ActivScp.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/View.h"
#include "support/qvviewforms/FormDesign.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the host reports script errors to (the document carries one).
struct IActiveScriptErrorHandler {
    virtual ~IActiveScriptErrorHandler() = default;
    virtual void OnScriptError(const std::u16string& description, ULONG line) = 0;
};

class SECScriptHostDoc;
class SECScriptHostView;

namespace qvforms {
class FormItem;
}

class SECAScriptHost : public IActiveScriptSite {
public:
    explicit SECAScriptHost(IActiveScriptErrorHandler* pErrors);
    virtual ~SECAScriptHost();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetLCID(LCID* plcid) override;
    // The form's controls by name; E_FAIL (TYPE_E_ELEMENTNOTFOUND) for anything else.
    STDMETHODIMP GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem, ITypeInfo** ppti) override;
    STDMETHODIMP GetDocVersionString(BSTR* pbstrVersion) override;
    STDMETHODIMP OnScriptTerminate(const VARIANT* pvarResult, const EXCEPINFO* pexcepinfo) override;
    STDMETHODIMP OnStateChange(SCRIPTSTATE ssScriptState) override;
    STDMETHODIMP OnScriptError(IActiveScriptError* pscripterror) override;
    STDMETHODIMP OnEnterScript() override;
    STDMETHODIMP OnLeaveScript() override;

    // The engine of the language with this site; false when it cannot be made.
    bool CreateScriptEngine(bool jscript);
    // Adds the form's controls as named items.
    virtual HRESULT RequestItems();
    // Parses the text and starts the engine.
    HRESULT ParseAndRun(const std::u16string& script);
    virtual void DestroyScriptEngine();
    // Runs the procedure when the script has it; S_FALSE when it has not.
    HRESULT InvokeProcedure(const std::u16string& name);
    IActiveScript* GetEngine() const { return m_pScript; }
    void SetItems(const std::map<std::u16string, qvforms::FormItem*>* pItems) { m_pItems = pItems; }

protected:
    IActiveScript* m_pScript = nullptr;
    IActiveScriptParse* m_pParse = nullptr;
    IActiveScriptErrorHandler* m_pErrors;
    const std::map<std::u16string, qvforms::FormItem*>* m_pItems = nullptr;

private:
    std::set<std::u16string> m_added;
    ULONG m_cRef = 1;
};

class SECScriptHostDoc : public CDocument, public IActiveScriptErrorHandler {
    DECLARE_DYNCREATE(SECScriptHostDoc)
public:
    SECScriptHostDoc();
    ~SECScriptHostDoc() override;

    // Reads a design; nonzero when it opened. The title and form size are then the design's,
    // the views hold its controls and its script runs.
    virtual int OpenDocument(CFile* pFile, int bReserved = 0);
    virtual int OpenDocument(LPCTSTR lpszPath, int bReserved = 0);
    BOOL OnNewDocument() override;
    void DeleteContents() override;

    // The script site and engine with the form's controls as named items (the script is parsed
    // and started by the open); a failure code when no engine can be made.
    virtual HRESULT CreateScriptingModel();
    virtual void DestroyScriptingModel();
    virtual SECAScriptHost* CreateScriptHost(IActiveScriptErrorHandler* pErrors);
    SECAScriptHost* GetScriptHost() const { return m_pHost; }

    const qvforms::FormDesign* GetDesign() const { return m_design ? &*m_design : nullptr; }
    SIZE GetFormSize() const;
    const std::string& GetOpenError() const { return m_strOpenError; }
    // The view's controls, by name (the view fills them).
    std::map<std::u16string, qvforms::FormItem*>& Items() { return m_items; }
    // An event of a control: runs `<control>_<event>` when the script has it.
    void FireEvent(const std::u16string& control, const char16_t* event);

    void OnScriptError(const std::u16string& description, ULONG line) override;
    const std::vector<std::u16string>& GetScriptErrors() const { return m_errors; }

protected:
    std::optional<qvforms::FormDesign> m_design;
    SECAScriptHost* m_pHost = nullptr;
    std::map<std::u16string, qvforms::FormItem*> m_items;
    std::vector<std::u16string> m_errors;
    std::string m_strOpenError;
};

class SECScriptHostView : public CView {
    DECLARE_DYNCREATE(SECScriptHostView)
public:
    SECScriptHostView();
    ~SECScriptHostView() override;

    SECScriptHostDoc* GetFormDocument() const;
    // Makes the form's controls (ids from 1000 in design order) when a design is open.
    void OnInitialUpdate() override;
    void BuildControls();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDraw(CDC*) override {}

protected:
    virtual void OnFormDestroy();

private:
    void DestroyControls();
    std::vector<HWND> m_controls;
};
