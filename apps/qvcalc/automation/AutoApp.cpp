#include "apps/qvcalc/automation/AutoApp.h"

#include "apps/qvcalc/automation/AutoHooks.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/automation/AutoSheets.h"
#include "apps/qvcalc/automation/AutoVariant.h"
#include "apps/qvcalc/automation/EventPoint.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SView.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/FormAutomation.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"

#include <map>
#include <vector>

namespace calcauto {

namespace {

// The workbooks' objects, each holding the reference its workbook keeps.
std::map<const CSWorkbook*, CSAutoWorkbook*>& WorkbookObjects()
{
    static std::map<const CSWorkbook*, CSAutoWorkbook*> objects;
    return objects;
}

std::vector<CDocument*> OpenDocuments(CSMultiDocTemplate* t)
{
    std::vector<CDocument*> docs;
    if (t)
        for (POSITION pos = t->GetFirstDocPosition(); pos;)
            docs.push_back(t->GetNextDoc(pos));
    return docs;
}

// A path split as the C runtime's splitpath does: drive ("C:"), folder (with its last
// separator), file name and extension (with its dot).
struct PathParts {
    std::u16string drive, folder, name, ext;
};

PathParts SplitPath(std::u16string_view path)
{
    PathParts p;
    if (path.size() >= 2 && path[1] == u':') {
        p.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) {
        p.folder = path.substr(0, slash + 1);
        path.remove_prefix(slash + 1);
    }
    const size_t dot = path.rfind(u'.');
    if (dot != std::u16string_view::npos) {
        p.ext = path.substr(dot);
        path = path.substr(0, dot);
    }
    p.name = path;
    return p;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        // Either separator: the stand-in keeps Windows-style and Linux-style paths alike.
        if (x == u'/')
            x = u'\\';
        if (y == u'/')
            y = u'\\';
        if (x != y)
            return false;
    }
    return true;
}

// The template's own extension (".qzs").
std::u16string DefaultExtension(CSMultiDocTemplate* t)
{
    CString ext;
    if (t)
        t->GetDocString(ext, CDocTemplate::filterExt);
    std::u16string e(ext.GetString());
    const size_t semicolon = e.find(u';');
    if (semicolon != std::u16string::npos)
        e.resize(semicolon);
    if (e.empty())
        e = u".qzs";
    if (e[0] != u'.')
        e.insert(e.begin(), u'.');
    return e;
}

} // namespace

HRESULT AnswerApplication(IQVSApplication** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSAutoApp* app = CSModule::Get().GetApplication();
    return app ? app->QueryInterface(IID_IQVSApplication, reinterpret_cast<void**>(pVal)) : E_FAIL;
}

CSView* FindGridView(CSWorkbook* workbook)
{
    if (!workbook)
        return nullptr;
    for (POSITION pos = workbook->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(workbook->GetNextView(pos)))
            if (view->GetSpreadView())
                return view;
    return nullptr;
}

void ForgetWorkbook(const CSWorkbook* workbook) { CSAutoWorkbook::Forget(workbook); }

void ForgetAllWorkbooks()
{
    while (!WorkbookObjects().empty())
        CSAutoWorkbook::Forget(WorkbookObjects().begin()->first);
}

// ---- Application ----

CSAutoApp::CSAutoApp() : m_workbooks(Make<CSAutoWorkbooks>(nullptr)) {}

CSAutoApp::~CSAutoApp() = default;

CWnd* CSAutoApp::GetMainFrame() const
{
    // The frame object goes with its window: it is touched only while the window lives.
    return m_mainWindow && ::IsWindow(m_mainWindow) ? m_mainFrame : nullptr;
}

void CSAutoApp::Attach(CWnd* mainFrame, CSMultiDocTemplate* docTemplate, BOOL userControlled)
{
    m_mainFrame = mainFrame;
    m_mainWindow = mainFrame ? mainFrame->m_hWnd : nullptr;
    m_template = docTemplate;
    if (m_workbooks)
        m_workbooks->SetTemplate(docTemplate);
    m_showState = SW_SHOWMAXIMIZED;
    m_visible = m_userControl = userControlled ? TRUE : FALSE;
    if (m_userControl)
        CoLockObjectExternal(static_cast<IQVSApplication*>(this), TRUE, TRUE);
}

void CSAutoApp::ReleaseUserLock()
{
    if (!m_userControl)
        return;
    m_userControl = FALSE;
    CoLockObjectExternal(static_cast<IQVSApplication*>(this), FALSE, TRUE);
}

void CSAutoApp::FinalRelease()
{
    if (m_workbooks) {
        CSAutoWorkbooks* w = m_workbooks;
        m_workbooks = nullptr;
        w->Release();
    }
    CSModule& module = CSModule::Get();
    // The last client has gone from a program the user never took over: it closes.
    if (!m_userControl && !module.IsEnding() && GetMainFrame())
        GetMainFrame()->PostMessage(WM_CLOSE);
    module.OnApplicationGone(this);
    delete this;
}

void CSAutoApp::DropIfUnreferenced()
{
    if (RefCount() == 0)
        FinalRelease();
}

CSWorkbook* CSAutoApp::FindActiveWorkbook() const
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(GetMainFrame());
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    if (!child)
        return nullptr;
    CView* view = child->GetActiveView();
    CDocument* doc = view ? view->GetDocument() : child->GetActiveDocument();
    return dynamic_cast<CSWorkbook*>(doc);
}

STDMETHODIMP CSAutoApp::get_Visible(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_visible;
    return S_OK;
}

STDMETHODIMP CSAutoApp::put_Visible(LONG newVal)
{
    if (newVal == m_visible)
        return S_OK;
    if (GetMainFrame()) {
        HWND h = GetMainFrame()->m_hWnd;
        if (newVal) {
            ::ShowWindow(h, m_showState);
        } else {
            m_showState = ::IsIconic(h) ? SW_SHOWMINIMIZED : ::IsZoomed(h) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
            ::ShowWindow(h, SW_HIDE);
        }
    }
    m_visible = newVal;
    return S_OK;
}

STDMETHODIMP CSAutoApp::get_UserControl(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_userControl;
    return S_OK;
}

STDMETHODIMP CSAutoApp::put_UserControl(LONG newVal)
{
    if (newVal == m_userControl)
        return S_OK;
    const bool wasLocked = m_userControl != 0;
    m_userControl = newVal;
    // Only a lock taken here is given back, so that the count stays balanced.
    if (newVal && !wasLocked)
        CoLockObjectExternal(static_cast<IQVSApplication*>(this), TRUE, TRUE);
    else if (!newVal && wasLocked)
        CoLockObjectExternal(static_cast<IQVSApplication*>(this), FALSE, TRUE);
    return S_OK;
}

STDMETHODIMP CSAutoApp::get_WindowState(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    HWND h = GetMainFrame() ? m_mainWindow : nullptr;
    *pVal = h && ::IsZoomed(h) ? qvMaximized : h && ::IsIconic(h) ? qvMinimized : qvNormal;
    return S_OK;
}

STDMETHODIMP CSAutoApp::put_WindowState(LONG newVal)
{
    // A state outside the three names changes nothing (not even a show with the old state).
    if (newVal != qvNormal && newVal != qvMinimized && newVal != qvMaximized)
        return S_OK;
    if (newVal == qvNormal)
        m_showState = SW_SHOWNORMAL;
    else if (newVal == qvMinimized)
        m_showState = SW_SHOWMINIMIZED;
    else if (newVal == qvMaximized)
        m_showState = SW_SHOWMAXIMIZED;
    if (m_visible && GetMainFrame())
        ::ShowWindow(GetMainFrame()->m_hWnd, m_showState);
    return S_OK;
}

STDMETHODIMP CSAutoApp::get_ActiveWorkbook(IQVSWorkbook** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSWorkbook* wb = FindActiveWorkbook();
    return wb ? Answer(CSAutoWorkbook::Of(wb), pVal) : E_FAIL;
}

STDMETHODIMP CSAutoApp::get_Workbooks(IQVSWorkbooks** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return m_workbooks ? Answer(m_workbooks, pVal) : E_FAIL;
}

STDMETHODIMP CSAutoApp::get_ActiveCell(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSWorkbook* wb = FindActiveWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    CSView* view = FindGridView(wb);
    if (!sheet || !view)
        return E_FAIL;
    CSAutoWorkbook::Of(wb);
    const POINT a = view->GetSpreadView()->GetActiveCell();
    std::vector<CSRange> list{CSRange{int(a.x), int(a.y), int(a.x), int(a.y)}};
    return CSAutoRange::Create(wb, sheet, std::move(list), pVal);
}

STDMETHODIMP CSAutoApp::get_Selection(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSWorkbook* wb = FindActiveWorkbook();
    CSDoc* sheet = wb ? wb->GetActiveSheet() : nullptr;
    CSView* view = FindGridView(wb);
    if (!sheet || !view)
        return E_FAIL;
    CSAutoWorkbook::Of(wb);
    std::vector<CSRange> list;
    for (const CSRangeNodeView& node : view->GetSpreadView()->GetRangeList())
        list.push_back(CSRange{int(node.range.left), int(node.range.top), int(node.range.right), int(node.range.bottom)});
    return CSAutoRange::Create(wb, sheet, std::move(list), pVal);
}

STDMETHODIMP CSAutoApp::get_Range(VARIANT range, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    IQVSWorksheet* sheet = nullptr;
    HRESULT hr = get_ActiveSheet(&sheet);
    if (FAILED(hr))
        return hr;
    hr = sheet->get_Range(range, pVal);
    sheet->Release();
    return hr;
}

STDMETHODIMP CSAutoApp::get_Caption(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    CString text;
    if (GetMainFrame())
        GetMainFrame()->GetWindowText(text);
    *pVal = ToBstr(std::u16string_view(text.GetString(), size_t(text.GetLength())));
    return S_OK;
}

STDMETHODIMP CSAutoApp::get_ActiveSheet(IQVSWorksheet** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    IQVSWorkbook* book = nullptr;
    HRESULT hr = get_ActiveWorkbook(&book);
    if (FAILED(hr))
        return hr;
    hr = book->get_ActiveSheet(pVal);
    book->Release();
    return hr;
}

STDMETHODIMP CSAutoApp::get_Cells(IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    IQVSWorksheet* sheet = nullptr;
    HRESULT hr = get_ActiveSheet(&sheet);
    if (FAILED(hr))
        return hr;
    hr = sheet->get_Cells(pVal);
    sheet->Release();
    return hr;
}

STDMETHODIMP CSAutoApp::Quit()
{
    if (GetMainFrame())
        GetMainFrame()->SendMessage(WM_CLOSE, 0, 0);
    return S_OK;
}

STDMETHODIMP CSAutoApp::Calculate()
{
    IQVSWorkbooks* books = nullptr;
    HRESULT hr = get_Workbooks(&books);
    if (FAILED(hr))
        return hr;
    LONG count = 0;
    hr = books->get_Count(&count);
    if (FAILED(hr)) {
        books->Release();
        return hr;
    }
    HRESULT result = S_OK;
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVSWorkbook* book = nullptr;
        if (FAILED(books->get_Item(index, &book))) {
            result = E_FAIL;
            continue;
        }
        book->Calculate();
        book->Release();
    }
    books->Release();
    return result;
}

// ---- Workbooks ----

STDMETHODIMP CSAutoWorkbooks::get_Application(IQVSApplication** pVal) { return AnswerApplication(pVal); }

STDMETHODIMP CSAutoWorkbooks::get_Count(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = LONG(OpenDocuments(m_template).size());
    return S_OK;
}

HRESULT CSAutoWorkbooks::OpenWorkbook(const char16_t* path, IQVSWorkbook** pVal)
{
    *pVal = nullptr;
    CSAutoApp* app = CSModule::Get().GetApplication();
    LONG wasVisible = 0;
    if (app)
        app->get_Visible(&wasVisible);
    CDocument* doc = nullptr;
    // The application's open gives an opened file its window and finds one already open.
    if (path && *path)
        doc = AfxGetApp() ? AfxGetApp()->OpenDocumentFile(path) : m_template->OpenDocumentFile(path, TRUE);
    else if (m_template)
        doc = m_template->OpenDocumentFile(nullptr, TRUE);
    auto* wb = dynamic_cast<CSWorkbook*>(doc);
    if (!wb)
        return E_FAIL;
    const HRESULT hr = Answer(CSAutoWorkbook::Of(wb), pVal);
    if (wasVisible && app)
        app->put_UserControl(TRUE); // the user owns a program whose window shows
    return hr;
}

STDMETHODIMP CSAutoWorkbooks::Add(VARIANT templateFile, IQVSWorkbook** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    DerefVariant(templateFile);
    std::u16string path;
    if (IsMissing(templateFile))
        path = CSAppSettings::Get().templatePath + u"Normal.qxt";
    else if (templateFile.vt == VT_BSTR)
        path = FromBstr(templateFile.bstrVal);
    else
        return E_FAIL;
    if (!m_template)
        return E_FAIL;
    // A template that is not there makes no workbook (the new window would hold a blank one).
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return E_FAIL;
    m_template->m_templateFile = CString(path.c_str());
    m_template->m_ordinaryMode = 1;
    return OpenWorkbook(nullptr, pVal);
}

STDMETHODIMP CSAutoWorkbooks::Close()
{
    if (m_template)
        m_template->CloseAllDocuments(FALSE);
    return S_OK;
}

STDMETHODIMP CSAutoWorkbooks::Open(BSTR fileName, IQVSWorkbook** pVal)
{
    if (!pVal)
        return E_POINTER;
    const std::u16string path = FromBstr(fileName);
    if (path.empty()) {
        *pVal = nullptr;
        return E_FAIL;
    }
    return OpenWorkbook(path.c_str(), pVal);
}

STDMETHODIMP CSAutoWorkbooks::get__NewEnum(IUnknown** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    std::vector<VARIANT> items;
    for (CDocument* doc : OpenDocuments(m_template))
        if (auto* wb = dynamic_cast<CSWorkbook*>(doc)) {
            VARIANT v;
            VariantInit(&v);
            IQVSWorkbook* book = nullptr;
            if (SUCCEEDED(Answer(CSAutoWorkbook::Of(wb), &book))) {
                v.vt = VT_DISPATCH;
                v.pdispVal = book;
            }
            items.push_back(v);
        }
    return MakeVariantEnum(items, pVal);
}

STDMETHODIMP CSAutoWorkbooks::get_Item(VARIANT index, IQVSWorkbook** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    DerefVariant(index);
    const std::vector<CDocument*> docs = OpenDocuments(m_template);
    if (index.vt == VT_BSTR) {
        const PathParts want = SplitPath(FromBstr(index.bstrVal));
        if (want.name.empty())
            return E_FAIL;
        const std::u16string defaultExt = DefaultExtension(m_template);
        for (CDocument* doc : docs) {
            auto* wb = dynamic_cast<CSWorkbook*>(doc);
            if (!wb)
                continue;
            const std::u16string docPath(wb->GetPathName().GetString());
            bool match;
            if (!docPath.empty()) {
                const PathParts have = SplitPath(docPath);
                match = (want.drive.empty() || SameNoCase(want.drive, have.drive)) &&
                        (want.folder.empty() || SameNoCase(want.folder, have.folder)) &&
                        SameNoCase(want.name, have.name) && (want.ext.empty() || SameNoCase(want.ext, have.ext));
            } else {
                match = want.drive.empty() && want.folder.empty() &&
                        SameNoCase(std::u16string(wb->GetTitle().GetString()), want.name) &&
                        SameNoCase(want.ext, defaultExt);
            }
            if (match)
                return Answer(CSAutoWorkbook::Of(wb), pVal);
        }
        return E_FAIL;
    }
    LONG n = 0;
    if (!VariantToInt(index, n) || n < 1 || size_t(n) > docs.size())
        return E_FAIL;
    auto* wb = dynamic_cast<CSWorkbook*>(docs[size_t(n - 1)]);
    return wb ? Answer(CSAutoWorkbook::Of(wb), pVal) : E_FAIL;
}

// ---- Workbook ----

CSAutoWorkbook::CSAutoWorkbook(CSWorkbook* document) : m_document(document)
{
    // The application lives at least as long as any workbook object.
    if (CSAutoApp* app = CSModule::Get().GetApplication())
        CoLockObjectExternal(static_cast<IQVSApplication*>(app), TRUE, TRUE);
    m_events = new CSEventPoint(this, IID_IQVSWorkbookEvents);
    m_events->AddRef();
}

CSAutoWorkbook::~CSAutoWorkbook()
{
    m_events->Disconnect();
    m_events->Release();
    if (CSAutoApp* app = CSModule::Get().GetApplication())
        CoLockObjectExternal(static_cast<IQVSApplication*>(app), FALSE, TRUE);
}

CSAutoWorkbook* CSAutoWorkbook::Of(CSWorkbook* document)
{
    if (!document)
        return nullptr;
    auto& objects = WorkbookObjects();
    auto it = objects.find(document);
    if (it != objects.end())
        return it->second;
    auto* object = new (std::nothrow) CSAutoWorkbook(document);
    if (!object)
        return nullptr;
    object->AddRef();
    objects[document] = object;
    DWORD cookie = 0;
    if (SUCCEEDED(RegisterActiveObject(static_cast<IQVSWorkbook*>(object), CLSID_QVSWorkbook, ACTIVEOBJECT_WEAK, &cookie)))
        object->m_rotCookie = cookie;
    return object;
}

void CSAutoWorkbook::Forget(const CSWorkbook* document)
{
    auto& objects = WorkbookObjects();
    auto it = objects.find(document);
    if (it == objects.end())
        return;
    CSAutoWorkbook* object = it->second;
    objects.erase(it);
    CSAutoWorksheet::ForgetSheetsOf(document);
    object->m_document = nullptr;
    if (object->m_rotCookie) {
        RevokeActiveObject(object->m_rotCookie, nullptr);
        object->m_rotCookie = 0;
    }
    object->Release();
}

void* CSAutoWorkbook::Find(REFIID riid)
{
    if (riid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer*>(this);
    if (riid == IID_IProvideClassInfo)
        return static_cast<IProvideClassInfo*>(this);
    return CSAutoObject::Find(riid);
}

STDMETHODIMP CSAutoWorkbook::Close(VARIANT saveChanges, VARIANT fileName)
{
    (void)fileName;
    if (FAILED(Check()))
        return E_FAIL;
    DerefVariant(saveChanges);
    CSWorkbook* doc = m_document;
    BOOL saved = TRUE;
    if (saveChanges.vt == VT_BOOL) {
        if (saveChanges.boolVal)
            saved = doc->DoSave(doc->GetPathName().IsEmpty() ? nullptr : doc->GetPathName().GetString(), TRUE);
        else
            doc->SetModifiedFlag(FALSE);
    } else {
        saved = doc->DoSave(nullptr, TRUE);
    }
    // A save that failed or was cancelled keeps the workbook and its changes open.
    if (!saved)
        return E_FAIL;
    AddRef(); // the document's reference goes with it
    doc->OnCloseDocument();
    CSAutoApp* app = CSModule::Get().GetApplication();
    if (app && !app->IsUserControlled())
        app->put_Visible(FALSE);
    Release();
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Application(IQVSApplication** pVal) { return AnswerApplication(pVal); }

STDMETHODIMP CSAutoWorkbook::Save()
{
    if (FAILED(Check()))
        return E_FAIL;
    const CString path = m_document->GetPathName();
    return m_document->DoSave(path.IsEmpty() ? nullptr : path.GetString(), FALSE) ? S_OK : E_FAIL;
}

STDMETHODIMP CSAutoWorkbook::get_Saved(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    if (FAILED(Check()))
        return E_FAIL;
    *pVal = m_document->IsModified();
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::put_Saved(LONG newVal)
{
    if (FAILED(Check()))
        return E_FAIL;
    m_document->SetModifiedFlag(newVal);
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Worksheets(IQVSWorksheets** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    CSAutoWorksheets* sheets = Make<CSAutoWorksheets>(m_document);
    const HRESULT hr = Answer(sheets, pVal);
    if (sheets)
        sheets->Release();
    return hr;
}

STDMETHODIMP CSAutoWorkbook::get_ActiveSheet(IQVSWorksheet** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    CSDoc* sheet = m_document->GetSheetChecked(m_document->GetActiveSheetIndex());
    return sheet ? Answer(CSAutoWorksheet::Of(m_document, sheet), pVal) : E_FAIL;
}

STDMETHODIMP CSAutoWorkbook::Calculate()
{
    IQVSWorksheets* sheets = nullptr;
    HRESULT hr = get_Worksheets(&sheets);
    if (FAILED(hr))
        return hr;
    LONG count = 0;
    hr = sheets->get_Count(&count);
    if (FAILED(hr)) {
        sheets->Release();
        return hr;
    }
    HRESULT result = S_OK;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVSWorksheet* sheet = nullptr;
        if (FAILED(sheets->get_Item(index, &sheet))) {
            result = E_FAIL;
            continue;
        }
        sheet->Calculate();
        sheet->Release();
    }
    sheets->Release();
    return result;
}

STDMETHODIMP CSAutoWorkbook::SaveAs(BSTR fileName)
{
    if (FAILED(Check()))
        return E_FAIL;
    const std::u16string path = FromBstr(fileName);
    if (path.empty())
        return E_FAIL;
    return m_document->DoSave(path.c_str(), FALSE) ? S_OK : E_FAIL;
}

STDMETHODIMP CSAutoWorkbook::Activate()
{
    if (FAILED(Check()))
        return E_FAIL;
    for (POSITION pos = m_document->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSView*>(m_document->GetNextView(pos))) {
            if (CFrameWnd* frame = view->GetParentFrame())
                frame->ActivateFrame(-1);
            break;
        }
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Name(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    const CString title = m_document->GetTitle();
    *pVal = ToBstr(std::u16string_view(title.GetString(), size_t(title.GetLength())));
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Path(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    const CString path = m_document->GetPathName();
    *pVal = ToBstr(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Protected(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    if (FAILED(Check()))
        return E_FAIL;
    *pVal = m_document->IsProtected();
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::Protect(BSTR password)
{
    if (FAILED(Check()))
        return E_FAIL;
    if (m_document->IsProtected() && !m_document->GetPassword().empty())
        return S_FALSE;
    if (m_document->IsProtected())
        m_document->UnProtect(u"");
    const std::u16string text = FromBstr(password);
    m_document->Protect(text.c_str());
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::Unprotect(BSTR password)
{
    if (FAILED(Check()))
        return E_FAIL;
    if (!m_document->IsProtected())
        return S_OK;
    const std::u16string text = FromBstr(password);
    if (text != m_document->GetPassword())
        return S_FALSE;
    m_document->UnProtect(text.c_str());
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::get_Forms(IDispatch** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    CQVDocForMacros* macros = m_document->GetMacroPart();
    CQVMacroFormCollection* forms = macros ? macros->GetForms() : nullptr;
    *pVal = forms ? qvcore::NewFormCollectionDispatch(forms) : nullptr;
    return *pVal ? S_OK : E_FAIL;
}

STDMETHODIMP CSAutoWorkbook::DefineRange(BSTR name, BSTR definition, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    m_document->AddNameForReference(FromBstr(name), FromBstr(definition));
    return GetRange(name, pVal);
}

STDMETHODIMP CSAutoWorkbook::GetRange(BSTR name, IQVSRange** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    if (FAILED(Check()))
        return E_FAIL;
    const CSNamedRegion* region = m_document->GetNameManager().FindName(FromBstr(name));
    CSDoc* sheet = m_document->GetSheetChecked(m_document->GetActiveSheetIndex());
    if (!region || !sheet)
        return E_FAIL;
    std::vector<CSRange> list;
    for (int i = 0; i < region->areas.GetCount(); ++i) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (const CCRef* ref = region->areas.GetAt(i); ref && ref->GetRect(c1, r1, c2, r2))
            list.push_back(CSRange{c1, r1, c2, r2});
    }
    return CSAutoRange::Create(m_document, sheet, std::move(list), pVal);
}

STDMETHODIMP CSAutoWorkbook::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    auto* e = new (std::nothrow) CSPointEnum(m_events);
    *ppEnum = e;
    if (!e)
        return E_OUTOFMEMORY;
    e->AddRef();
    return S_OK;
}

STDMETHODIMP CSAutoWorkbook::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (riid != IID_IQVSWorkbookEvents)
        return CONNECT_E_NOCONNECTION;
    *ppCP = m_events;
    m_events->AddRef();
    return S_OK;
}

#pragma push_macro("GetClassInfo")
#undef GetClassInfo
STDMETHODIMP CSAutoWorkbook::GetClassInfo(ITypeInfo** ppTI)
{
    if (!ppTI)
        return E_POINTER;
    *ppTI = SpreadTypeInfo(CLSID_QVSWorkbook);
    return *ppTI ? S_OK : TYPE_E_CANTLOADLIBRARY;
}
#pragma pop_macro("GetClassInfo")

} // namespace calcauto
