/*
 * Shows the pages of a print job on screen by letting the sheet window print them into a scaling
 * preview device context. SetPrintView has to come first: it obtains the job information, has the
 * sheet prepare and begin printing, and notes resolutions and page count. OnDraw then measures and
 * places each page whose scale ratio is zero and prints it. That zero ratio is the shared signal
 * to lay out again, set by page changes and by resizing while zoomed out. Page steps go through
 * SetCurrentPage and zoom changes through SetZoomState, whether they come from the bar, the keys
 * or the mouse.
 */
#include "apps/qvcalc/printing/PrintPreviewView.h"

#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/PreviewDC.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>

namespace {

constexpr UINT kCmdPrint = 57607;
constexpr int kMagnifyCursor = 30978;

// MulDiv returns -1 for a zero denominator; a ratio that is not known yet leaves the value
// unscaled instead.
int SafeMulDiv(int v, int n, int d) { return d == 0 ? v : MulDiv(v, n, d); }

} // namespace

IMPLEMENT_DYNCREATE(CSPrintPreviewView, CScrollView)

BEGIN_MESSAGE_MAP(CSPrintPreviewView, CScrollView)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CSPrintPreviewView::CSPrintPreviewView() { qvmfc::SetViewAutoDelete(this); }

CSPrintPreviewView::~CSPrintPreviewView()
{
    if (m_hMagnifyCursor != nullptr) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        ::DestroyCursor(m_hMagnifyCursor);
    }
}

// ---- ratios ----

CSize CSPrintPreviewView::FitRatio(CSize area, CSize page)
{
    // A page without a size would divide by zero below, so it gets the neutral ratio.
    if (page.cx <= 0 || page.cy <= 0)
        return CSize(1, 1);
    // Height decides unless the width then no longer fits.
    if (MulDiv(page.cx, area.cy, page.cy) > area.cx)
        return CSize(area.cx, page.cx);
    // An 850 by 1100 page in an 800 by 600 area would be 464 wide at full height, which fits, so
    // the ratio is 600:1100. In a 400 by 600 area 464 is too wide and the ratio becomes 400:850.
    return CSize(area.cy, page.cy);
}

// The middle state lies halfway between the fit and the largest scale. A page shrunk to fit grows
// to 1:1: a fit of 600:1100 gives 850:1100, then 1:1. A page already enlarged by the fit gains the
// same excess again: 1200:1000 gives 1300:1000, then 1400:1000.
CSize CSPrintPreviewView::ScaleRatio(int zoomState, CSize fit)
{
    const int n = fit.cx, d = fit.cy;
    switch (zoomState) {
    case ZoomMiddle:
        return n < d ? CSize((n + d) / 2, d) : CSize((3 * n - d) / 2, d);
    case ZoomIn:
        return n < d ? CSize(1, 1) : CSize(2 * n - d, d);
    default:
        return fit;
    }
}

// ---- starting ----

BOOL CSPrintPreviewView::SetPrintView(CSView* view)
{
    if (view == nullptr)
        return FALSE;
    m_pPrintView = view;
    m_pInfo = view->TakePendingPrintInfo();
    if (!m_pInfo)
        m_pInfo = std::make_unique<CSPrintInfo>();
    CSPrintDlg* dlg = m_pInfo->GetPrintDlg();
    dlg->m_nIDHelp = 28681;
    dlg->m_pd.Flags |= PD_PRINTSETUP;
    dlg->m_pd.Flags &= ~DWORD(PD_RETURNDC);
    // Set before the sheet prepares, so that its preparation already sees a preview.
    m_pInfo->m_bPreview = TRUE;
    if (!view->OnSheetPreparePrinting(m_pInfo.get()))
        return FALSE;
    // Read only after the preparation. Pages are laid out on this device context, so without it
    // there is no preview.
    HDC printer = dlg->m_pd.hDC;
    if (printer == nullptr)
        return FALSE;
    // Only the resolution is wanted from the screen; if no device context is available, the 96 dpi
    // defaults stand.
    if (HDC screen = ::GetDC(nullptr)) {
        m_screenDpi = CSize(::GetDeviceCaps(screen, LOGPIXELSX), ::GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    // Both values are divisors when OnDraw converts page sizes, hence at least 1.
    m_printerDpi = CSize(std::max(1, ::GetDeviceCaps(printer, LOGPIXELSX)), std::max(1, ::GetDeviceCaps(printer, LOGPIXELSY)));
    view->OnSheetBeginPrinting(printer, m_pInfo.get());
    const int first = WORD(m_pInfo->GetMinPage()), last = WORD(m_pInfo->GetMaxPage());
    // A job of pages 1 to 5 starts with two pages shown, a job of one page with one. An inverted
    // range still gives one.
    m_nPages = UINT(std::clamp(last - first + 1, 1, int(m_nMaxPages)));
    // Kept apart from m_nPages, which drops to 1 while zoomed in, so that zooming out can restore
    // it.
    m_nZoomOutPages = m_nPages;
    // The range goes in before SetCurrentPage sets the position within it.
    SetPageScrollBar();
    SetCurrentPage(m_pInfo->m_nCurPage, TRUE);
    if (m_pInfo->m_strPageDesc.IsEmpty())
        m_pInfo->m_strPageDesc.LoadString(CSSTR_PREVIEW_PAGEDESC);
    CreateToolBar();
    return TRUE;
}

// ---- the tool bar ----

namespace {

// The buttons in their order on the bar.
constexpr UINT kBarButtons[] = {CSID_PREVIEW_PRINT, CSID_PREVIEW_NEXT,   CSID_PREVIEW_PREV, CSID_PREVIEW_NUMPAGE,
                                CSID_PREVIEW_ZOOMIN, CSID_PREVIEW_ZOOMOUT, CSID_PREVIEW_CLOSE};

// The short text of a command: the part of its prompt after the line break.
CString ButtonText(UINT id)
{
    CString prompt;
    prompt.LoadString(id);
    const int cut = prompt.Find(u'\n');
    // A command string holds the status bar text, a line break and the short text; without a break
    // the entire string serves.
    return cut >= 0 ? prompt.Mid(cut + 1) : prompt;
}

} // namespace

void CSPrintPreviewView::CreateToolBar()
{
    CFrameWnd* frame = GetParentFrame();
    // A second call changes nothing, and without a frame the preview runs with m_pToolBar null,
    // which the other methods check for.
    if (m_pToolBar != nullptr || frame == nullptr || frame->m_hWnd == nullptr)
        return;
    auto* bar = new CToolBar;
    if (!bar->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, CSID_PREVIEW_BAR)) {
        // The bar does not yet delete itself at this point, so a failed creation is cleaned up by
        // hand. Once m_bAutoDelete is set, the object belongs to its window and must not be
        // deleted here.
        delete bar;
        return;
    }
    bar->m_bAutoDelete = TRUE;
    bar->SetButtons(kBarButtons, int(std::size(kBarButtons)));
    for (int i = 0; i < int(std::size(kBarButtons)); ++i)
        bar->SetButtonText(i, ButtonText(kBarButtons[i]));
    m_pToolBar = bar;
    UpdateToolBar();
    frame->RecalcLayout();
}

void CSPrintPreviewView::UpdateToolBar()
{
    if (m_pToolBar == nullptr || m_pToolBar->m_hWnd == nullptr)
        return;
    CString text;
    text.LoadString(NumPageTextId());
    const int index = m_pToolBar->CommandToIndex(CSID_PREVIEW_NUMPAGE);
    // This runs after every completed paint, so the text is set only when it differs, which spares
    // the bar needless redrawing.
    if (index >= 0 && m_pToolBar->GetButtonText(index) != text)
        m_pToolBar->SetButtonText(index, text);
    // Refreshes the enabled state of the buttons; queries routed to this view are answered by
    // OnCmdMsg through IsCommandEnabled.
    if (CFrameWnd* frame = GetParentFrame())
        m_pToolBar->OnUpdateCmdUI(frame, FALSE);
}

void CSPrintPreviewView::OnDestroy()
{
    // The frame owns the bar; it goes with the preview and the frame lays out without it.
    if (m_pToolBar != nullptr && m_pToolBar->m_hWnd != nullptr) {
        CFrameWnd* frame = GetParentFrame();
        // Destroying the window also deletes the bar object, so the pointer is not used again and
        // is cleared below.
        m_pToolBar->DestroyWindow();
        if (frame != nullptr && frame->m_hWnd != nullptr)
            frame->DelayRecalcLayout();
    }
    m_pToolBar = nullptr;
    CScrollView::OnDestroy();
}

CString CSPrintPreviewView::GetPageDescription() const
{
    if (!m_pInfo || m_pInfo->m_strPageDesc.IsEmpty())
        return CString();
    const CString& desc = m_pInfo->m_strPageDesc;
    const int cut = desc.Find(u'\n');
    CString out;
    // The part before the first line break takes one page number, the next part two. A description
    // without a break is used as the single-page form even while two pages are shown.
    if (m_nPages == 1 || cut < 0) {
        out.Format((cut < 0 ? desc : desc.Left(cut)).GetString(), m_nCurrentPage);
    } else {
        CString second = desc.Mid(cut + 1);
        if (const int end = second.Find(u'\n'); end >= 0)
            second = second.Left(end);
        // With page 5 of 5 current the second place stays empty, so the text names 5 and 5, not 5
        // and 6.
        const UINT last = std::min(m_nCurrentPage + 1, UINT(WORD(m_pInfo->GetMaxPage())));
        out.Format(second.GetString(), m_nCurrentPage, last);
    }
    return out;
}

void CSPrintPreviewView::SetPageScrollBar()
{
    if (m_hWnd == nullptr || !m_pInfo)
        return;
    const UINT first = m_pInfo->GetMinPage(), last = m_pInfo->GetMaxPage();
    // The bar counts pages, so a job of one page needs none, and a job whose last page exceeds the
    // signed 16-bit range gets none. If last is below first, the unsigned difference wraps to a
    // huge number and ends here as well.
    if (last >= 0x8000 || last - first > 0x7FFF || last <= first) {
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    ShowScrollBar(SB_VERT, TRUE);
    SetScrollRange(SB_VERT, int(first), int(last), FALSE);
    SetScrollPos(SB_VERT, int(m_nCurrentPage), TRUE);
}

// A zero denominator makes OnDraw measure and place the page again; until then PageAt ignores its
// outdated rectangle.
void CSPrintPreviewView::ClearRatios()
{
    for (PageInfo& p : m_pageInfo)
        p.sizeScaleRatio = CSize(0, 0);
}

void CSPrintPreviewView::SetCurrentPage(UINT page, BOOL clearRatios)
{
    if (!m_pInfo)
        return;
    // Callers may pass a page beyond either end. Raising the upper bound to the first page keeps
    // the bounds in order, which std::clamp requires, even for an empty range.
    m_nCurrentPage = std::clamp(page, m_pInfo->GetMinPage(), std::max(m_pInfo->GetMinPage(), m_pInfo->GetMaxPage()));
    // Only when zoomed out does the vertical bar stand for page numbers; zoomed in it holds the
    // scroll offset and must be left alone.
    if (m_nZoomState == ZoomOut && m_hWnd != nullptr)
        SetScrollPos(SB_VERT, int(m_nCurrentPage), TRUE);
    if (clearRatios)
        ClearRatios();
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

// ---- commands ----

BOOL CSPrintPreviewView::IsCommandEnabled(UINT id) const
{
    if (!m_pInfo)
        return id == CSID_PREVIEW_CLOSE;
    const UINT first = m_pInfo->GetMinPage(), last = m_pInfo->GetMaxPage();
    switch (id) {
    case CSID_PREVIEW_CLOSE:
    case CSID_PREVIEW_PRINT:
        return TRUE;
    case CSID_PREVIEW_NUMPAGE:
        return m_nZoomState == ZoomOut && m_nMaxPages != 1 && (last > 1 || m_nPages > 1);
    case CSID_PREVIEW_NEXT:
        // Compares the last page on show with the end of the job: with pages 4 and 5 of 5 shown, 4
        // + 2 - 1 is 5 and there is no next page.
        return m_nCurrentPage + m_nPages - 1 < last;
    case CSID_PREVIEW_PREV:
        return m_nCurrentPage > first;
    case CSID_PREVIEW_ZOOMIN:
        return m_nZoomState != ZoomIn;
    case CSID_PREVIEW_ZOOMOUT:
        return m_nZoomState != ZoomOut;
    default:
        return FALSE;
    }
}

BOOL CSPrintPreviewView::RunCommand(UINT id)
{
    // The range test relies on the command ids running without a gap from close to zoom out.
    if (id < CSID_PREVIEW_CLOSE || id > CSID_PREVIEW_ZOOMOUT || !IsCommandEnabled(id))
        return FALSE;
    switch (id) {
    case CSID_PREVIEW_CLOSE:
        OnPreviewClose();
        break;
    case CSID_PREVIEW_NUMPAGE:
        m_nPages = m_nPages == 1 ? 2 : 1;
        // The command is enabled only when zoomed out, so both counts can be changed together.
        m_nZoomOutPages = m_nPages;
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileInt(u"Settings", u"PreviewPages", int(m_nPages));
        SetCurrentPage(m_nCurrentPage, TRUE);
        break;
    case CSID_PREVIEW_NEXT:
        SetCurrentPage(m_nCurrentPage + 1, TRUE);
        break;
    case CSID_PREVIEW_PREV:
        SetCurrentPage(m_nCurrentPage - 1, TRUE);
        break;
    case CSID_PREVIEW_PRINT: {
        // The print command runs on the sheet window once the preview is gone.
        CWnd* target = AfxGetMainWnd();
        // The window handle is fetched before closing, because the view and its members may be
        // gone afterwards. The command is posted, not sent, so that it runs after this handler has
        // returned.
        HWND hwnd = target != nullptr && target->m_hWnd != nullptr ? target->m_hWnd
                                                                   : (m_pPrintView ? m_pPrintView->m_hWnd : nullptr);
        m_pInfo->m_nCurPage = m_nCurrentPage;
        OnPreviewClose();
        if (hwnd != nullptr)
            ::PostMessageW(hwnd, WM_COMMAND, kCmdPrint, 0);
        break;
    }
    case CSID_PREVIEW_ZOOMIN:
        // A button has no clicked point, so the first shown page and the origin stand in for it.
        SetZoomState(m_nZoomState + 1, 0, CPoint(0, 0));
        break;
    case CSID_PREVIEW_ZOOMOUT:
        SetZoomState(m_nZoomState - 1, 0, CPoint(0, 0));
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CSPrintPreviewView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= CSID_PREVIEW_CLOSE && nID <= CSID_PREVIEW_ZOOMOUT) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra != nullptr) {
            static_cast<CCmdUI*>(pExtra)->Enable(IsCommandEnabled(nID));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // When handler information is passed, MFC only asks whether a handler exists, so the
            // command must not run.
            if (pHandlerInfo == nullptr)
                RunCommand(nID);
            return TRUE;
        }
    }
    return CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Callers must not touch the view after this call. Without a sheet window to take over, the view
// destroys its own window.
void CSPrintPreviewView::OnPreviewClose()
{
    if (m_pPrintView != nullptr) {
        m_pPrintView->OnSheetEndPrintPreview(this);
        return; // the view is gone
    }
    DestroyWindow();
}

// ---- zoom ----

void CSPrintPreviewView::SetZoomState(int state, int page, CPoint point)
{
    // Stepping past either end is clamped to the current state and then does nothing.
    state = std::clamp(state, int(ZoomOut), int(ZoomIn));
    if (state == m_nZoomState)
        return;
    m_nZoomState = state;
    if (state == ZoomOut) {
        m_nPages = m_nZoomOutPages;
        // The picture goes back to its origin while the scroll bars still describe it; after that
        // the vertical bar returns to counting pages.
        ScrollToDevicePosition(POINT{0, 0});
        ShowScrollBar(SB_HORZ, FALSE);
        SetPageScrollBar();
        SetCurrentPage(m_nCurrentPage, TRUE);
        return;
    }
    // Zoomed in: the clicked page alone, centred on the clicked point.
    const PageInfo before = m_pageInfo[std::clamp(page, 0, int(kMaxPages) - 1)];
    // A click on the second page makes that page current: with 3 and 4 on show, clicking 4 leaves
    // page 4 alone. The ratios are cleared further down in any case.
    if (page > 0)
        SetCurrentPage(m_nCurrentPage + UINT(page), FALSE);
    m_nPages = 1;
    // A single page is drawn from slot 0, so the clicked page's size moves there and the page can
    // be placed at once. If its size is not known yet, the cleared ratio leaves the measuring to
    // OnDraw.
    m_pageInfo[0].sizeUnscaled = before.sizeUnscaled;
    ClearRatios();
    if (before.sizeUnscaled.cx > 0 && before.sizeUnscaled.cy > 0) {
        PositionPage(0);
        // The point keeps its relative place on the page: a click 50 pixels into a page 200 wide
        // lands 200 pixels into the same page at 800 wide.
        const CRect now = m_pageInfo[0].rectScreen;
        if (before.rectScreen.Width() > 0 && before.rectScreen.Height() > 0)
            CenterOnPoint(CPoint(now.left + SafeMulDiv(point.x - before.rectScreen.left, now.Width(), before.rectScreen.Width()),
                                 now.top + SafeMulDiv(point.y - before.rectScreen.top, now.Height(), before.rectScreen.Height())));
    }
    Invalidate(TRUE);
}

// ---- layout and painting ----

void CSPrintPreviewView::PositionPage(int index)
{
    PageInfo& p = m_pageInfo[index];
    CRect client;
    GetClientRect(&client);
    CSize size(client.Width(), client.Height());
    const UINT last = m_pInfo ? m_pInfo->GetMaxPage() : 1;
    if (m_nZoomState == ZoomOut && last > 1 && last != 0xFFFF)
        size.cx -= ::GetSystemMetrics(SM_CXVSCROLL);
    m_nSecondPageOffset = (size.cx - kMargin) / 2;
    // Two pages share the width with three margins. A width of 1000 gives (1000 - 24) / 2 = 488
    // for each, and the second page starts 496 further right, which is one page area plus one
    // margin.
    m_sizePageArea = CSize(m_nPages == 2 ? (size.cx - 3 * kMargin) / 2 : size.cx - 2 * kMargin, size.cy - 2 * kMargin);
    p.sizeZoomOutRatio = FitRatio(m_sizePageArea, p.sizeUnscaled);
    p.sizeScaleRatio = ScaleRatio(m_nZoomState, p.sizeZoomOutRatio);
    const CSize scaled(SafeMulDiv(p.sizeUnscaled.cx, p.sizeScaleRatio.cx, p.sizeScaleRatio.cy),
                       SafeMulDiv(p.sizeUnscaled.cy, p.sizeScaleRatio.cx, p.sizeScaleRatio.cy));
    // The rectangle includes the shadow at the right and bottom; PrintPageInto takes it off again
    // to find the paper.
    p.rectScreen = CRect(kMargin, kMargin, scaled.cx + kMargin + kShadow, scaled.cy + kMargin + kShadow);
    if (m_nZoomState == ZoomOut) {
        // Only zoomed-out pages are centred in their area. A zoomed page starts at the margin and
        // is moved by scrolling.
        p.rectScreen.OffsetRect((m_sizePageArea.cx - scaled.cx) / 2 - 1, (m_sizePageArea.cy - scaled.cy) / 2 - 1);
        if (index == 1)
            p.rectScreen.OffsetRect(m_nSecondPageOffset, 0);
    } else if (index == 0) {
        // Zoomed in, the scrollable size is the page with margins on both sides. A page step is
        // the client size and a line step a tenth of it, at least one pixel.
        const CSize total(p.rectScreen.Width() + 2 * kMargin, p.rectScreen.Height() + 2 * kMargin);
        SetScrollSizes(MM_TEXT, total, CSize(client.Width(), client.Height()),
                       CSize(std::max(1, client.Width() / 10), std::max(1, client.Height() / 10)));
    }
}

CRect CSPrintPreviewView::PageRect(int index) const
{
    if (index < 0 || index >= int(m_nPages))
        return CRect();
    return m_pageInfo[index].rectScreen;
}

int CSPrintPreviewView::PageAt(CPoint point) const
{
    for (int i = 0; i < int(m_nPages); ++i)
        if (m_pageInfo[i].sizeScaleRatio.cy != 0 && m_pageInfo[i].rectScreen.PtInRect(point))
            return i;
    return -1;
}

void CSPrintPreviewView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_nZoomState == ZoomOut) {
        CView::OnPrepareDC(pDC, pInfo); // no scrolling: the bar counts pages
        return;
    }
    CScrollView::OnPrepareDC(pDC, pInfo);
}

BOOL CSPrintPreviewView::OnEraseBkgnd(CDC* pDC)
{
    if (pDC == nullptr)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    return TRUE;
}

// Expects a page already placed by PositionPage. A page too small to hold content gets its frame
// only and still counts as done; a missing printer gives FALSE after the frame is drawn.
BOOL CSPrintPreviewView::PrintPageInto(HDC dc, int index)
{
    PageInfo& p = m_pageInfo[index];
    const CRect inner(p.rectScreen.left, p.rectScreen.top, p.rectScreen.right - kShadow, p.rectScreen.bottom - kShadow);
    // The frame, the white page and its shadow.
    HPEN frame = ::CreatePen(PS_SOLID, 2, ::GetSysColor(COLOR_WINDOWFRAME));
    // The old pen and brush are kept so they can be selected back before the new pens are deleted,
    // as GDI objects must not be deleted while selected.
    HGDIOBJ oldPen = ::SelectObject(dc, frame);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
    HPEN shadow = ::CreatePen(PS_SOLID, kShadow, ::GetSysColor(COLOR_BTNSHADOW));
    ::SelectObject(dc, shadow);
    ::MoveToEx(dc, inner.right + 1, inner.top + kShadow, nullptr);
    ::LineTo(dc, inner.right + 1, inner.bottom + 1);
    ::LineTo(dc, inner.left + kShadow, inner.bottom + 1);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(frame);
    ::DeleteObject(shadow);
    // The page printed through the preview DC: laid out on the printer, drawn on the screen
    // scaled by the page's ratio, its corner at the page's corner and clipped to the page.
    if (p.sizeScaleRatio.cx <= 0 || p.sizeScaleRatio.cy <= 0 || inner.Width() <= 2 || inner.Height() <= 2)
        return TRUE;
    HDC printer = m_pInfo->GetPrintDlg()->m_pd.hDC;
    if (printer == nullptr)
        return FALSE;
    // Saves the clipping and whatever the sheet's printing changes in the output context. The clip
    // lies one pixel inside the paper so that content does not run over the frame.
    const int save = ::SaveDC(dc);
    ::IntersectClipRect(dc, inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
    // The preview context takes its offset in device units, so the corner is converted, which also
    // brings in the scroll position when zoomed in.
    POINT corner{inner.left, inner.top};
    ::LPtoDP(dc, &corner, 1);
    {
        // The inner block ends the preview context before the output context it draws on is
        // restored.
        CPreviewDC preview;
        // Measurements are taken from the printer and drawing goes to the screen, so the layout
        // matches the printed page.
        preview.SetAttribDC(printer);
        preview.SetOutputDC(dc);
        preview.m_bPrinting = TRUE;
        preview.SetScaleRatio(p.sizeScaleRatio.cx, p.sizeScaleRatio.cy);
        preview.SetTopLeftOffset(CSize(corner.x, corner.y));
        m_pPrintView->OnSheetPrint(&preview, m_pInfo.get());
    }
    ::RestoreDC(dc, save);
    return TRUE;
}

void CSPrintPreviewView::OnDraw(CDC* pDC)
{
    if (pDC == nullptr || !m_pInfo || m_pPrintView == nullptr)
        return;
    HDC dc = pDC->GetSafeHdc();
    HDC printer = m_pInfo->GetPrintDlg()->m_pd.hDC;
    const UINT last = m_pInfo->GetMaxPage();
    for (int i = 0; i < int(m_nPages); ++i) {
        m_pInfo->m_nCurPage = m_nCurrentPage + UINT(i);
        // With the last page current and two places shown, the second place stays empty.
        if (m_pInfo->m_nCurPage > last)
            break;
        // The sheet can clear m_bContinuePrinting here to say that this page does not exist.
        m_pPrintView->OnSheetPrepareDC(printer, m_pInfo.get());
        if (!m_pInfo->m_bContinuePrinting) {
            // Not even the first page prints: back by one.
            if (i == 0 && m_nCurrentPage > 1) {
                // This invalidates the view, so the next paint tries the page before, and so on
                // until one prints or page 1 is reached.
                SetCurrentPage(m_nCurrentPage - 1, TRUE);
                return;
            }
            break;
        }
        PageInfo& p = m_pageInfo[i];
        if (p.sizeScaleRatio.cy == 0) {
            // The physical paper size is preferred, as it includes the unprintable border; the
            // printable area is the fallback.
            POINT phys{0, 0};
            if (printer == nullptr || ::Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &phys) <= 0)
                phys = POINT{::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES)};
            // Printer pixels become screen pixels of the same length: 5100 at 600 dpi is 8.5
            // inches, or 816 at 96 dpi.
            p.sizeUnscaled = CSize(MulDiv(phys.x, m_screenDpi.cx, m_printerDpi.cx), MulDiv(phys.y, m_screenDpi.cy, m_printerDpi.cy));
            PositionPage(i);
        }
        PrintPageInto(dc, i);
    }
    // The loop moved the job's page on; the first page shown is put back.
    m_pInfo->m_nCurPage = m_nCurrentPage;
    UpdateToolBar();
    // The status bar is the main frame's when the preview stands in a document's frame.
    CFrameWnd* frame = GetParentFrame();
    if (frame != nullptr && frame->GetMessageBar() == nullptr)
        if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            frame = main;
    if (frame != nullptr && m_hWnd != nullptr)
        frame->SetMessageText(GetPageDescription());
}

// ---- input ----

void CSPrintPreviewView::ClickAt(CPoint point)
{
    CPoint at = point;
    // Zoomed-in page rectangles are in coordinates of the whole picture, so the scroll position is
    // added before testing: client x 100 scrolled by 300 is 400.
    if (m_nZoomState != ZoomOut)
        at.Offset(GetDeviceScrollPosition());
    const int page = PageAt(at);
    if (page < 0)
        return;
    SetZoomState(m_nZoomState == ZoomIn ? int(ZoomOut) : m_nZoomState + 1, page, at);
}

void CSPrintPreviewView::OnLButtonDown(UINT, CPoint point) { ClickAt(point); }

BOOL CSPrintPreviewView::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    if (nHitTest != HTCLIENT)
        return FALSE;
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    CPoint at(p);
    if (m_nZoomState != ZoomOut)
        at.Offset(GetDeviceScrollPosition());
    // The magnifier appears only where a click would enlarge. At the largest zoom a click goes
    // back out, so the arrow stays.
    if (m_nZoomState != ZoomIn && PageAt(at) >= 0) {
        if (m_hMagnifyCursor == nullptr)
            m_hMagnifyCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMagnifyCursor));
        ::SetCursor(m_hMagnifyCursor);
    } else {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
    return TRUE;
}

void CSPrintPreviewView::OnSize(UINT nType, int cx, int cy)
{
    // Zoomed out, the fit depends on the client size, so the pages are laid out again on the next
    // paint and no scrolling is involved.
    if (m_nZoomState == ZoomOut) {
        ClearRatios();
        Invalidate(TRUE);
        return;
    }
    CScrollView::OnSize(nType, cx, cy);
    // Zoomed in, the page keeps its scale; only the scroll steps follow the new client size.
    const CSize total = GetTotalSize();
    SetScrollSizes(MM_TEXT, total, CSize(cx, cy), CSize(std::max(1, cx / 10), std::max(1, cy / 10)));
}

void CSPrintPreviewView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    // Returns at once, since the view may no longer exist after closing.
    case VK_ESCAPE:
        OnPreviewClose();
        return;
    // The keys go through the scroll handler, so they share its clamping and its change of meaning
    // when zoomed in.
    case VK_NEXT: OnVScroll(SB_PAGEDOWN, 0, nullptr); return;
    case VK_PRIOR: OnVScroll(SB_PAGEUP, 0, nullptr); return;
    case VK_DOWN: OnVScroll(SB_LINEDOWN, 0, nullptr); return;
    case VK_UP: OnVScroll(SB_LINEUP, 0, nullptr); return;
    case VK_HOME: OnVScroll(SB_TOP, 0, nullptr); return;
    case VK_END: OnVScroll(SB_BOTTOM, 0, nullptr); return;
    default: CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CSPrintPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (m_nZoomState != ZoomOut || !m_pInfo) {
        CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    const UINT first = m_pInfo->GetMinPage(), last = m_pInfo->GetMaxPage();
    // A page step is a tenth of the job rounded up: pages 1 to 25 give (24 + 9) / 10 = 3, pages 1
    // to 5 give 1.
    const UINT step = (last - first + 9) / 10;
    switch (nSBCode) {
    case SB_LINEDOWN:
        SetCurrentPage(m_nCurrentPage + 1, TRUE);
        break;
    case SB_LINEUP:
        SetCurrentPage(m_nCurrentPage > 1 ? m_nCurrentPage - 1 : 1, TRUE);
        break;
    case SB_PAGEDOWN:
        SetCurrentPage(m_nCurrentPage + step, TRUE);
        break;
    case SB_PAGEUP:
        // Page numbers are unsigned, so page 2 less a step of 3 would wrap to a huge number and
        // clamp to the last page instead of the first.
        SetCurrentPage(m_nCurrentPage > step ? m_nCurrentPage - step : 1, TRUE);
        break;
    case SB_THUMBPOSITION:
        // The bar's range is the page numbers themselves, so the position is the page. Only
        // releasing the thumb turns pages; tracking messages fall to the default.
        SetCurrentPage(nPos, TRUE);
        break;
    case SB_TOP:
        SetCurrentPage(first, TRUE);
        break;
    case SB_BOTTOM:
        SetCurrentPage(last, TRUE);
        break;
    default:
        break;
    }
}

void CSPrintPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Zoomed out, the pages are fitted to the window, so horizontal scrolling is ignored.
    if (m_nZoomState != ZoomOut)
        CScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
}
