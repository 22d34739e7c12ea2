#include "platform/mfcui/View.h"

#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/PrintFileName.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/Splitter.h"
#include "platform/mfcui/WinApp.h"
#include "platform/gdi/PrintHook.h"
#include "platform/user/TestInput.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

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
        qvmfc::InstallFrameHosts();
}

BOOL CView::IsSelected(const CObject*) const { return FALSE; }

CScrollBar* CView::GetScrollBarCtrl(int nBar) const
{
    if (m_hWnd == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return nullptr;
    if (GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
        return nullptr; // the view's own bar
    const int nID = ::GetDlgCtrlID(m_hWnd);
    if (nID < AFX_IDW_PANE_FIRST || nID > AFX_IDW_PANE_LAST)
        return nullptr;
    // A pane's id names its row and column: the bar of that column or row.
    const int pane = nID - AFX_IDW_PANE_FIRST;
    const int nIDScroll = nBar == SB_HORZ ? int(AFX_IDW_HSCROLL_FIRST) + pane % 16 : int(AFX_IDW_VSCROLL_FIRST) + pane / 16;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent == nullptr || dynamic_cast<CSplitterWnd*>(FromHandlePermanent(hParent)) == nullptr)
        return nullptr;
    return dynamic_cast<CScrollBar*>(FromHandlePermanent(::GetDlgItem(hParent, nIDScroll)));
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

void CView::OnActivateView(BOOL, CView*, CView*) {}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr && m_pDocument == nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDraw(CDC*) {}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

DROPEFFECT CView::OnDragEnter(COleDataObject*, DWORD, CPoint) { return 0; }
DROPEFFECT CView::OnDragOver(COleDataObject*, DWORD, CPoint) { return 0; }
void CView::OnDragLeave() {}
BOOL CView::OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT CView::OnDragScroll(DWORD, CPoint) { return 0; }

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a known page count only the first page is printed.
    if (pInfo != nullptr)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* pApp = AfxGetApp();
    if (pInfo == nullptr || pInfo->m_pPD == nullptr)
        return FALSE;
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    pd.nFromPage = WORD(pInfo->GetMinPage());
    pd.nToPage = WORD(std::min<UINT>(pInfo->GetMaxPage(), 0xFFFF));
    if (pInfo->m_bPreview || pInfo->m_bDirect || pInfo->m_bDocObject) {
        if (pd.hDC == nullptr) {
            if (pApp == nullptr) {
                // No application to hold a printer: the dialog's own defaults.
                if (!pInfo->m_pPD->GetDefaults())
                    return FALSE;
            } else if (!pApp->GetPrinterDeviceDefaults(&pd) && pApp->DoPrintDialog(pInfo->m_pPD) != IDOK) {
                return FALSE;
            }
            if (pd.hDC == nullptr && pInfo->m_pPD->CreatePrinterDC() == nullptr)
                return FALSE;
        }
    } else {
        INT_PTR result = pApp != nullptr ? pApp->DoPrintDialog(pInfo->m_pPD) : pInfo->m_pPD->DoModal();
        if (result != IDOK)
            return FALSE;
    }
    // The PDF printer names a job after the document's file, not after its (shortened) title.
    if (pd.hDC != nullptr && m_pDocument != nullptr)
        qv::gdi::SetPrintJobDocument(pd.hDC, m_pDocument->GetPathName());
    return pd.hDC != nullptr;
}

namespace {
BOOL CALLBACK ViewAbortProc(HDC, int) { return TRUE; } // no status dialog to cancel headless

// The main window is disabled while a job runs and enabled again however it ends.
class MainWindowDisabled {
public:
    MainWindowDisabled()
    {
        CWinApp* app = AfxGetApp();
        m_hWnd = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
        if (m_hWnd != nullptr)
            ::EnableWindow(m_hWnd, FALSE);
    }
    ~MainWindowDisabled()
    {
        if (m_hWnd != nullptr)
            ::EnableWindow(m_hWnd, TRUE);
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    HWND m_hWnd;
};

void ReportPrintFailure()
{
    CString text;
    if (!text.LoadString(AFX_IDP_FAILED_TO_START_PRINT))
        text = u"Could not start print job.";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_START_PRINT);
}

} // namespace

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    const MSG* pMsg = GetCurrentMessage();
    if (pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT) {
        CWinApp* pApp = AfxGetApp();
        CCommandLineInfo* pCmdInfo = pApp ? pApp->m_pCmdInfo : nullptr;
        if (pCmdInfo != nullptr && pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            printInfo.m_pPD->m_pd.hDC = ::CreateDCW(pCmdInfo->m_strDriverName, pCmdInfo->m_strPrinterName,
                                                    pCmdInfo->m_strPortName, nullptr);
            if (printInfo.m_pPD->m_pd.hDC == nullptr) {
                ReportPrintFailure();
                return;
            }
        }
        printInfo.m_bDirect = TRUE;
    }
    if (!OnPreparePrinting(&printInfo) || printInfo.m_pPD->m_pd.hDC == nullptr)
        return;

    CString strOutput;
    if ((printInfo.m_pPD->m_pd.Flags & PD_PRINTTOFILE) != 0 && !printInfo.m_bDocObject && !qvmfc::PromptPrintToFileName(strOutput))
        return;

    CString strTitle;
    if (m_pDocument != nullptr)
        strTitle = m_pDocument->GetTitle();
    else if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->GetWindowText(strTitle);
    if (strTitle.GetLength() > 31)
        strTitle = strTitle.Left(31);
    DOCINFOW docInfo{};
    docInfo.cbSize = sizeof(docInfo);
    docInfo.lpszDocName = strTitle;
    docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : strOutput.GetString();

    CDC dcPrint;
    if (!printInfo.m_bDocObject) {
        dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
        dcPrint.m_bPrinting = TRUE;
    }
    OnBeginPrinting(&dcPrint, &printInfo);
    if (!printInfo.m_bDocObject)
        dcPrint.SetAbortProc(ViewAbortProc);

    BOOL bError = FALSE;
    {
        MainWindowDisabled disabled;
        if (!printInfo.m_bDocObject) {
            printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
            if (printInfo.m_nJobNumber <= 0) {
                bError = TRUE;
            }
        }
        if (bError) {
            // nothing was started
        } else if (printInfo.m_bDocObject) {
            OnPrepareDC(&dcPrint, &printInfo);
            OnPrint(&dcPrint, &printInfo);
        } else {
            // The range the dialog chose, kept inside the document's pages.
            UINT nMin = printInfo.GetMinPage(), nMax = printInfo.GetMaxPage();
            UINT nStart = std::clamp(printInfo.GetFromPage(), nMin, std::max(nMin, nMax));
            UINT nEnd = std::clamp(printInfo.GetToPage(), nMin, std::max(nMin, nMax));
            int nStep = nEnd >= nStart ? 1 : -1;
            for (printInfo.m_nCurPage = nStart;; printInfo.m_nCurPage += nStep) {
                OnPrepareDC(&dcPrint, &printInfo);
                if (!printInfo.m_bContinuePrinting)
                    break;
                printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
                dcPrint.DPtoLP(&printInfo.m_rectDraw);
                if (dcPrint.StartPage() <= 0) {
                    bError = TRUE;
                    break;
                }
                // StartPage resets the DC's attributes.
                OnPrepareDC(&dcPrint, &printInfo);
                OnPrint(&dcPrint, &printInfo);
                if (dcPrint.EndPage() <= 0) {
                    bError = TRUE;
                    break;
                }
                // OnPrint may have learnt the page count only now.
                nMax = printInfo.GetMaxPage();
                if (nStep > 0 && nEnd > nMax)
                    nEnd = std::max(nMin, nMax);
                if (nStep > 0 ? printInfo.m_nCurPage >= nEnd : printInfo.m_nCurPage <= nEnd)
                    break;
            }
        }
        if (!printInfo.m_bDocObject && printInfo.m_nJobNumber > 0) {
            if (bError)
                dcPrint.AbortDoc();
            else if (dcPrint.EndDoc() <= 0)
                bError = TRUE; // the file could not be written: none is left
        }
    }
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.Detach(); // CPrintInfo deletes the DC
    if (bError && !qv::gdi::PrintJobRefused(printInfo.m_pPD->m_pd.hDC))
        ReportPrintFailure();
}

void CView::OnFilePrintPreview()
{
    auto* state = new CPrintPreviewState;
    if (!DoPrintPreview(0, this, RUNTIME_CLASS(CPreviewView), state))
        delete state;
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState)
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame || !frame->m_hWnd || !pPrintView || !pPreviewViewClass || !pState)
        return FALSE;
    CObject* made = pPreviewViewClass->CreateObject();
    auto* preview = dynamic_cast<CPreviewView*>(made);
    if (!preview) {
        delete made;
        return FALSE;
    }
    if (pState->nIDMainPane == 0)
        pState->nIDMainPane = AFX_IDW_PANE_FIRST;
    if (pState->hWndFocus == nullptr)
        pState->hWndFocus = ::GetFocus();
    frame->OnSetPreviewMode(TRUE, pState);
    preview->m_pPrintView = pPrintView;
    preview->m_pPreviewState = pState;
    preview->m_nIDResource = nIDResource;
    // The frame's main pane (the MDI client or the view) steps aside; the preview takes its id,
    // so that the frame's layout gives it the room left by the bars.
    CRect rect(0, 0, 0, 0);
    if (HWND pane = ::GetDlgItem(frame->m_hWnd, int(pState->nIDMainPane))) {
        ::GetWindowRect(pane, &rect);
        ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowLongPtrW(pane, GWLP_ID, LONG_PTR(AFX_IDW_PANE_SAVE));
        ::ShowWindow(pane, SW_HIDE);
    }
    CCreateContext context;
    context.m_pCurrentDoc = pPrintView->GetDocument();
    context.m_pCurrentFrame = frame;
    if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, frame, pState->nIDMainPane, &context)) {
        if (HWND pane = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_SAVE)) {
            ::SetWindowLongPtrW(pane, GWLP_ID, LONG_PTR(pState->nIDMainPane));
            ::ShowWindow(pane, SW_SHOW);
        }
        frame->OnSetPreviewMode(FALSE, pState);
        return FALSE;
    }
    preview->m_pOrigView = frame->GetActiveView();
    frame->SetActiveView(preview);
    if (!preview->SetPrintView(pPrintView)) {
        preview->OnPreviewClose();
        return TRUE;
    }
    frame->RecalcLayout();
    preview->Invalidate(TRUE);
    preview->SetFocus();
    return TRUE;
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView)
{
    if (pInfo)
        OnEndPrinting(pDC, pInfo);
    CPrintPreviewState* state = pView ? pView->m_pPreviewState : nullptr;
    const HWND focus = state ? state->hWndFocus : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame && frame->m_hWnd && pView) {
        CView* old = pView->m_pOrigView;
        frame->SetActiveView(old != pView ? old : nullptr, FALSE);
    }
    if (pView) {
        pView->m_pPreviewState = nullptr;
        pView->DestroyWindow();
    }
    if (frame && frame->m_hWnd) {
        if (HWND pane = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_SAVE)) {
            ::SetWindowLongPtrW(pane, GWLP_ID, LONG_PTR(state && state->nIDMainPane ? state->nIDMainPane : AFX_IDW_PANE_FIRST));
            ::ShowWindow(pane, SW_SHOW);
        }
        frame->OnSetPreviewMode(FALSE, state);
        frame->RecalcLayout();
        // The status bar's message pane held the preview's page: the idle message again.
        frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
    delete state;
    // The keyboard goes back where it was before the preview, else to the view previewed.
    if (focus && ::IsWindow(focus) && ::IsWindowVisible(focus))
        ::SetFocus(focus);
    else if (m_hWnd && ::IsWindowVisible(m_hWnd))
        SetFocus();
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_WINDOW + 1)));
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}
