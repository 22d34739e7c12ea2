// The top of the automation object model: the one Application object of the process, the
// Workbooks collection over the workbook template, and one Workbook object per open workbook.
#pragma once

#include "apps/qvcalc/automation/AutoObject.h"
#include "platform/com/OcIdl.h"

#include <string>

class CWnd;
class CSWorkbook;
class CSDoc;
class CSMultiDocTemplate;
class CSView;

namespace calcauto {

class CSEventPoint;

class CSAutoWorkbooks;
class CSAutoWorkbook;

class CSAutoApp final : public CSAutoObject<IQVSApplication> {
public:
    CSAutoApp();

    // Start-up's hand-over (see CSModule::AttachApplication).
    void Attach(CWnd* mainFrame, CSMultiDocTemplate* docTemplate, BOOL userControlled);
    // The main frame while its window exists (the object may outlive it).
    CWnd* GetMainFrame() const;
    CSMultiDocTemplate* GetTemplate() const { return m_template; }
    BOOL IsUserControlled() const { return m_userControl; }
    // The user saved everything at the end: the user's lock goes.
    void ReleaseUserLock();
    // Ends an object no client or lock holds (the module's end).
    void DropIfUnreferenced();
    // The active workbook of the main frame's active child window; null when there is none.
    CSWorkbook* FindActiveWorkbook() const;

    STDMETHODIMP get_Visible(LONG* pVal) override;
    STDMETHODIMP put_Visible(LONG newVal) override;
    STDMETHODIMP get_UserControl(LONG* pVal) override;
    STDMETHODIMP put_UserControl(LONG newVal) override;
    STDMETHODIMP get_WindowState(LONG* pVal) override;
    STDMETHODIMP put_WindowState(LONG newVal) override;
    STDMETHODIMP get_ActiveWorkbook(IQVSWorkbook** pVal) override;
    STDMETHODIMP get_Workbooks(IQVSWorkbooks** pVal) override;
    STDMETHODIMP get_ActiveCell(IQVSRange** pVal) override;
    STDMETHODIMP get_Selection(IQVSRange** pVal) override;
    STDMETHODIMP get_Range(VARIANT range, IQVSRange** pVal) override;
    STDMETHODIMP get_Caption(BSTR* pVal) override;
    STDMETHODIMP get_ActiveSheet(IQVSWorksheet** pVal) override;
    STDMETHODIMP get_Cells(IQVSRange** pVal) override;
    STDMETHODIMP Quit() override;
    STDMETHODIMP Calculate() override;

protected:
    ~CSAutoApp() override;
    void FinalRelease() override;

private:
    CWnd* m_mainFrame = nullptr;
    HWND m_mainWindow = nullptr;
    BOOL m_visible = FALSE;
    BOOL m_userControl = FALSE;
    int m_showState = 3;
    CSAutoWorkbooks* m_workbooks = nullptr;
    CSMultiDocTemplate* m_template = nullptr;
};

class CSAutoWorkbooks final : public CSAutoObject<IQVSWorkbooks> {
public:
    explicit CSAutoWorkbooks(CSMultiDocTemplate* docTemplate) : m_template(docTemplate) {}
    void SetTemplate(CSMultiDocTemplate* docTemplate) { m_template = docTemplate; }

    STDMETHODIMP get_Application(IQVSApplication** pVal) override;
    STDMETHODIMP get_Count(LONG* pVal) override;
    STDMETHODIMP Add(VARIANT templateFile, IQVSWorkbook** pVal) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP Open(BSTR fileName, IQVSWorkbook** pVal) override;
    STDMETHODIMP get__NewEnum(IUnknown** pVal) override;
    STDMETHODIMP get_Item(VARIANT index, IQVSWorkbook** pVal) override;

private:
    HRESULT OpenWorkbook(const char16_t* path, IQVSWorkbook** pVal);
    CSMultiDocTemplate* m_template;
};

class CSAutoWorkbook final : public CSAutoObject<IQVSWorkbook>, public IConnectionPointContainer, public IProvideClassInfo {
public:
    // A workbook's object: made on first use, kept while the workbook lives.
    static CSAutoWorkbook* Of(CSWorkbook* document);
    // The workbook is going: its object lets go of it, leaves the running-object table and
    // drops the workbook's reference.
    static void Forget(const CSWorkbook* document);
    // The workbook while it lives (null for an object whose workbook has gone).
    CSWorkbook* GetDocument() const { return m_document; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return CSAutoObject::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return CSAutoObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CSAutoObject::Release(); }

    STDMETHODIMP Close(VARIANT saveChanges, VARIANT fileName) override;
    STDMETHODIMP get_Application(IQVSApplication** pVal) override;
    STDMETHODIMP Save() override;
    STDMETHODIMP get_Saved(LONG* pVal) override;
    STDMETHODIMP put_Saved(LONG newVal) override;
    STDMETHODIMP get_Worksheets(IQVSWorksheets** pVal) override;
    STDMETHODIMP get_ActiveSheet(IQVSWorksheet** pVal) override;
    STDMETHODIMP Calculate() override;
    STDMETHODIMP SaveAs(BSTR fileName) override;
    STDMETHODIMP Activate() override;
    STDMETHODIMP get_Name(BSTR* pVal) override;
    STDMETHODIMP get_Path(BSTR* pVal) override;
    STDMETHODIMP get_Protected(LONG* pVal) override;
    STDMETHODIMP Protect(BSTR password) override;
    STDMETHODIMP Unprotect(BSTR password) override;
    STDMETHODIMP get_Forms(IDispatch** pVal) override;
    STDMETHODIMP DefineRange(BSTR name, BSTR definition, IQVSRange** pVal) override;
    STDMETHODIMP GetRange(BSTR name, IQVSRange** pVal) override;

    // IConnectionPointContainer: one point for the workbook events (clients may advise; no
    // event is fired).
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
    // IProvideClassInfo: the Workbook coclass.
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
#pragma pop_macro("GetClassInfo")

protected:
    ~CSAutoWorkbook() override;
    void* Find(REFIID riid) override;

private:
    explicit CSAutoWorkbook(CSWorkbook* document);
    // E_FAIL once the workbook has gone.
    HRESULT Check() const { return m_document ? S_OK : E_FAIL; }

    CSWorkbook* m_document;
    DWORD m_rotCookie = 0;
    CSEventPoint* m_events = nullptr;
};

// The application object, or null (every object's Application member answers it).
HRESULT AnswerApplication(IQVSApplication** pVal);
// The workbook's first sheet window showing a worksheet grid; null when there is none.
CSView* FindGridView(CSWorkbook* workbook);

} // namespace calcauto
