// Running macro forms: the registry of the forms that run now (CQVActiveForms, a stack: a form's
// script may run another form), the dialog that hosts one (CDlgEmpty, template 23123, whose
// control 55124 the form's view takes over) and the framework's form document, view and script
// site, which give a form's script the named objects and type libraries of its document's
// macros.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/Dialog.h"
#include "support/qvviewforms/ScriptHost.h"

#include "libs/qvmcommon/macros/ScriptEngine.h"

#include <vector>

class CFile;
class CQVDocForMacros;
class CQVMacroForm;
class CQVScriptHostDoc;
class CQVScriptHostView;
class CDlgEmpty;

// What the hosting dialog asks of the registry.
struct IQVCurrentForm4CDlgEmpty {
    virtual int GetActiveCount() = 0;
    // The top record's fields; CInvalidArgException when no form runs.
    virtual CQVScriptHostDoc*& GetTopDocumentSlot() = 0;
    virtual CQVScriptHostView*& GetTopViewSlot() = 0;
    virtual CWnd*& GetTopParentSlot() = 0;
    virtual CDlgEmpty*& GetTopDialogSlot() = 0;
    virtual void OnFormInitialized(CDlgEmpty* pDialog, int opened) = 0;
    // 0 when the dialog had a record (it is taken out); 1 otherwise.
    virtual int OnDialogDestroyed(CDlgEmpty* pDialog) = 0;

protected:
    ~IQVCurrentForm4CDlgEmpty() = default;
};

// What a form asks of the registry.
struct IQVCurrentForm4CQVMacroForm {
    virtual int GetActiveCount() = 0;
    // Runs the design modally; returns when the form's dialog has closed. S_OK.
    virtual HRESULT RunForm(const BYTE* data, UINT size, const CString* name, CWnd* parent, CQVMacroForm* form) = 0;
    // Only the top form stops (E_UNEXPECTED for another running one); TYPE_E_ELEMENTNOTFOUND
    // when none runs.
    virtual HRESULT StopForm(CQVMacroForm* form) = 0;
    virtual HRESULT CloseTopForm() = 0;

protected:
    ~IQVCurrentForm4CQVMacroForm() = default;
};

struct CQVActiveFormData {
    CQVScriptHostDoc* document = nullptr;
    CQVScriptHostView* view = nullptr;
    CQVMacroForm* form = nullptr; // compared only: the form may go while it runs
    DWORD formId = 0;
    CDlgEmpty* dialog = nullptr;
    CWnd* parent = nullptr;
    int opened = 0;
};

class CQVActiveForms : public CObject, public IQVCurrentForm4CDlgEmpty, public IQVCurrentForm4CQVMacroForm {
public:
    // Made on first use; the application's auto-delete manager deletes it at exit.
    static CQVActiveForms* GetTheQVActiveForms();
    ~CQVActiveForms() override;

    int GetActiveCount() override { return int(m_records.size()); }
    CQVScriptHostDoc*& GetTopDocumentSlot() override;
    CQVScriptHostView*& GetTopViewSlot() override;
    CWnd*& GetTopParentSlot() override;
    CDlgEmpty*& GetTopDialogSlot() override;
    void OnFormInitialized(CDlgEmpty* pDialog, int opened) override;
    int OnDialogDestroyed(CDlgEmpty* pDialog) override;

    HRESULT RunForm(const BYTE* data, UINT size, const CString* name, CWnd* parent, CQVMacroForm* form) override;
    HRESULT StopForm(CQVMacroForm* form) override;
    HRESULT CloseTopForm() override;

    // Ends that form's dialog with 0; TYPE_E_ELEMENTNOTFOUND when it does not run.
    HRESULT CloseForm(CQVMacroForm* form);
    CDlgEmpty* GetFormDialog(CQVMacroForm* form) const;
    CDlgEmpty* GetTopDialog() const;
    CQVScriptHostDoc* GetTopDocument() const;
    // The macro part the running form belongs to (null for a global form); E_UNEXPECTED when
    // the document runs no form.
    HRESULT GetFormDocContext(CQVScriptHostDoc* pDocument, CQVDocForMacros** ppOut) const;
    bool IsRunning(const CQVMacroForm* form) const;

private:
    CQVActiveForms() = default;
    CQVActiveFormData& Top();
    std::vector<CQVActiveFormData> m_records;
};

class CDlgEmpty : public CDialog {
public:
    enum { IDD = 23123, IDC_PLACEHOLDER = 55124 };
    CDlgEmpty(CFile* pFile, const CString& path, IQVCurrentForm4CDlgEmpty* pOwner, CWnd* pParent);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    CFile* m_pFile;
    IQVCurrentForm4CDlgEmpty* m_pOwner;
    CString m_strPath;
};

class CQVFromScriptHost : public SECAScriptHost {
public:
    CQVFromScriptHost(CQVScriptHostDoc* pDocument, IActiveScriptErrorHandler* pErrors);
    ~CQVFromScriptHost() override;

    STDMETHODIMP GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem, ITypeInfo** ppti) override;
    // The form's controls, then (once) the named objects of the form's macros.
    HRESULT RequestItems() override;
    void DestroyScriptEngine() override;
    HRESULT AddTypeLibrariesToEngine();

private:
    CQVScriptHostDoc* m_pDocument;
    CMFNamedObjectsMap m_namedObjects;
    bool m_bNamedAdded = false;
};

class CQVScriptHostDoc : public SECScriptHostDoc {
    DECLARE_DYNCREATE(CQVScriptHostDoc)
public:
    HRESULT CreateScriptingModel() override;
    SECAScriptHost* CreateScriptHost(IActiveScriptErrorHandler* pErrors) override;
};

class CQVScriptHostView : public SECScriptHostView {
    DECLARE_DYNCREATE(CQVScriptHostView)
protected:
    // The scripting model goes, the document's contents with it, and the document too.
    void OnFormDestroy() override;
    void PostNcDestroy() override;
};
