#include "platform/mfcui/View.h"

#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

struct ViewHostAccess {
    static void Update(CView* view, CView* sender, LPARAM hint, CObject* pHint) { view->OnUpdate(sender, hint, pHint); }
    static void SetDocument(CView* view, CDocument* doc) { view->m_pDocument = doc; }
};

namespace {
const qvmfc::DocumentHost kViewHost = {
    &ViewHostAccess::Update,
    &ViewHostAccess::SetDocument,
    nullptr,
    nullptr,
    [](LPCTSTR path) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path);
    },
    [](CString& name, UINT, DWORD, BOOL bOpen, CDocTemplate*) -> BOOL {
        return qvmfc::PromptFileNameHeadless(name, bOpen);
    },
};
} // namespace

namespace qvmfc {
BOOL PromptFileNameHeadless(CString& fileName, BOOL bOpenFileDialog)
{
    const char16_t* title = bOpenFileDialog ? u"Open" : u"Save As";
    HeadlessAnswer answer;
    if (HeadlessScriptTake(title, fileName.GetString(), &answer)) {
        if (answer.button != 1 /* IDOK */ || answer.values.empty())
            return FALSE;
        fileName = answer.values.front().second.c_str();
        return TRUE;
    }
    HeadlessLog(std::u16string(u"file dialog \"") + title + u"\" cancelled: no one to answer it");
    return FALSE;
}
} // namespace qvmfc

CView::CView() : m_pDocument(nullptr)
{
    if (qvmfc::GetDocumentHost() == nullptr)
        qvmfc::SetDocumentHost(&kViewHost);
}

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr && m_pDocument == nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}
