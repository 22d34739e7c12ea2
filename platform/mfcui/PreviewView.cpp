#include "platform/mfcui/View.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/PreviewDC.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <iterator>

namespace {

// The bar's buttons, in order.
constexpr UINT kBarButtons[] = {AFX_ID_PREVIEW_PRINT,  AFX_ID_PREVIEW_NEXT,    AFX_ID_PREVIEW_PREV,
                                AFX_ID_PREVIEW_NUMPAGE, AFX_ID_PREVIEW_ZOOMIN, AFX_ID_PREVIEW_ZOOMOUT,
                                AFX_ID_PREVIEW_CLOSE};
// The program's strings when it has them: the one/two pages button and the page description.
constexpr UINT kIdsOnePage = 0xF0E1, kIdsTwoPage = 0xF0E2, kIdsPageDesc = 0xEF1F;

int SafeMulDiv(int v, int n, int d) { return d == 0 ? v : MulDiv(v, n, d); }

// A button's text: the program's prompt string after its line break, else the usual words.
CString ButtonText(UINT id)
{
    CString prompt;
    if (prompt.LoadString(id)) {
        const int cut = prompt.Find(u'\n');
        if (cut >= 0 && cut + 1 < prompt.GetLength())
            return prompt.Mid(cut + 1);
    }
    switch (id) {
    case AFX_ID_PREVIEW_PRINT:
        return u"Print...";
    case AFX_ID_PREVIEW_NEXT:
        return u"Next Page";
    case AFX_ID_PREVIEW_NUMPAGE:
        return u"Two Page";
    case AFX_ID_PREVIEW_PREV:
        return u"Prev Page";
    case AFX_ID_PREVIEW_ZOOMIN:
        return u"Zoom In";
    case AFX_ID_PREVIEW_ZOOMOUT:
        return u"Zoom Out";
    case AFX_ID_PREVIEW_CLOSE:
        return u"Close";
    default:
        return CString();
    }
}

CString LoadedOr(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

} // namespace

// The preview's bar: a row of push buttons above the pages, enabled by the preview's route.
class CPreviewBar : public CControlBar {
public:
    enum { kButtonWidth = 80, kButtonHeight = 22, kGap = 4 };

    BOOL CreateBar(CFrameWnd* frame)
    {
        m_dwStyle = CBRS_TOP;
        if (!CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                            AFX_IDW_PREVIEW_BAR))
            return FALSE;
        int x = kGap;
        for (size_t i = 0; i < std::size(kBarButtons); ++i, x += kButtonWidth + kGap) {
            auto* button = new CButton; // deleted with the bar
            m_buttons[i] = button;
            button->Create(ButtonText(kBarButtons[i]), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                           CRect(x, kGap, x + kButtonWidth, kGap + kButtonHeight), this, kBarButtons[i]);
            button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetTextFont()), 0);
        }
        return TRUE;
    }
    ~CPreviewBar() override
    {
        for (CButton* b : m_buttons)
            delete b;
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL) override
    {
        return CSize(bStretch ? 32767 : int(std::size(kBarButtons)) * (kButtonWidth + kGap) + kGap,
                     kButtonHeight + 2 * kGap + 1);
    }
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override
    {
        UpdateChildControls(pTarget, bDisableIfNoHndler);
    }
    void SetButtonText(UINT id, const CString& text)
    {
        for (size_t i = 0; i < std::size(kBarButtons); ++i)
            if (kBarButtons[i] == id && m_buttons[i] && m_buttons[i]->m_hWnd) {
                CString now;
                m_buttons[i]->GetWindowText(now);
                if (now != text)
                    m_buttons[i]->SetWindowText(text);
            }
    }
    // A button's window; null for another id.
    CButton* Button(UINT id) const
    {
        for (size_t i = 0; i < std::size(kBarButtons); ++i)
            if (kBarButtons[i] == id)
                return m_buttons[i];
        return nullptr;
    }

private:
    CButton* m_buttons[std::size(kBarButtons)] = {};
};

IMPLEMENT_DYNCREATE(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPreviewView::CPreviewView() { qvmfc::SetViewAutoDelete(this); }

CPreviewView::~CPreviewView()
{
    delete m_pPreviewDC;
    delete m_pPreviewInfo; // with its dialog and the printer DC
}

// ---- starting ----

BOOL CPreviewView::SetPrintView(CView* pPrintView)
{
    if (pPrintView == nullptr || m_pPreviewInfo != nullptr)
        return FALSE;
    m_pPrintView = pPrintView;
    m_pPreviewInfo = new CPrintInfo;
    m_pPreviewInfo->m_pPD->m_pd.Flags |= PD_PRINTSETUP;
    m_pPreviewInfo->m_pPD->m_pd.Flags &= ~DWORD(PD_RETURNDC);
    m_pPreviewInfo->m_bPreview = TRUE;
    m_pPreviewDC = new CPreviewDC;
    if (!pPrintView->OnPreparePrinting(m_pPreviewInfo))
        return FALSE;
    // A view that prepared no printer previews on the default one.
    if (m_pPreviewInfo->m_pPD->m_pd.hDC == nullptr && !pPrintView->DoPreparePrinting(m_pPreviewInfo))
        return FALSE;
    m_hPrinterDC = m_pPreviewInfo->m_pPD->m_pd.hDC;
    if (m_hPrinterDC == nullptr)
        return FALSE;
    m_pPreviewDC->SetAttribDC(m_hPrinterDC);
    m_pPreviewDC->m_bPrinting = TRUE;
    m_sizePrinterPPI = CSize(std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSX)),
                             std::max(1, ::GetDeviceCaps(m_hPrinterDC, LOGPIXELSY)));
    if (HDC screen = ::GetDC(m_hWnd)) {
        m_sizeScreenPPI = CSize(std::max(1, ::GetDeviceCaps(screen, LOGPIXELSX)),
                                std::max(1, ::GetDeviceCaps(screen, LOGPIXELSY)));
        const int saved = ::SaveDC(m_hPrinterDC);
        m_pPreviewDC->SetOutputDC(screen);
        pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
        m_pPreviewDC->ReleaseOutputDC();
        ::RestoreDC(m_hPrinterDC, saved);
        ::ReleaseDC(m_hWnd, screen);
    }
    m_nPages = std::clamp(m_pPreviewInfo->m_nNumPreviewPages, 1U, m_nMaxPages);
    m_nZoomOutPages = m_nPages;
    SetPageScrollBar();
    SetCurrentPage(m_pPreviewInfo->m_nCurPage, TRUE);
    CreateToolBar();
    return TRUE;
}

// ---- the bar ----

void CPreviewView::CreateToolBar()
{
    CFrameWnd* frame = GetParentFrame();
    if (m_pToolBar != nullptr || frame == nullptr || frame->m_hWnd == nullptr)
        return;
    auto* bar = new CPreviewBar;
    if (!bar->CreateBar(frame)) {
        delete bar;
        return;
    }
    bar->m_bAutoDelete = TRUE;
    m_pToolBar = bar;
    UpdateToolBar();
    frame->RecalcLayout();
}

void CPreviewView::UpdateToolBar()
{
    if (m_pToolBar == nullptr || m_pToolBar->m_hWnd == nullptr)
        return;
    // The button offers the other count: two pages while one is shown.
    m_pToolBar->SetButtonText(AFX_ID_PREVIEW_NUMPAGE, m_nPages == 1 ? LoadedOr(kIdsTwoPage, u"Two Page")
                                                                    : LoadedOr(kIdsOnePage, u"One Page"));
    if (CFrameWnd* frame = GetParentFrame())
        m_pToolBar->OnUpdateCmdUI(frame, FALSE);
}

void CPreviewView::OnDestroy()
{
    if (m_pToolBar != nullptr && m_pToolBar->m_hWnd != nullptr)
        m_pToolBar->DestroyWindow(); // deletes itself
    m_pToolBar = nullptr;
    CView::OnDestroy();
}

CString CPreviewView::PageDescription() const
{
    if (m_pPreviewInfo == nullptr)
        return CString();
    CString desc = m_pPreviewInfo->m_strPageDesc;
    if (desc.IsEmpty())
        desc = LoadedOr(kIdsPageDesc, u"Page %u\nPages %u-%u\n");
    const int cut = desc.Find(u'\n');
    CString out;
    const UINT last = std::min(m_nCurrentPage + m_nPages - 1, m_pPreviewInfo->GetMaxPage());
    if (m_nPages == 1 || last == m_nCurrentPage || cut < 0) {
        out.Format((cut < 0 ? desc : desc.Left(cut)).GetString(), m_nCurrentPage);
    } else {
        CString second = desc.Mid(cut + 1);
        if (const int end = second.Find(u'\n'); end >= 0)
            second = second.Left(end);
        out.Format(second.GetString(), m_nCurrentPage, last);
    }
    return out;
}

// ---- pages ----

void CPreviewView::SetPageScrollBar()
{
    if (m_hWnd == nullptr || m_pPreviewInfo == nullptr)
        return;
    const UINT first = m_pPreviewInfo->GetMinPage(), last = m_pPreviewInfo->GetMaxPage();
    if (last >= 0x8000 || last - first > 0x7FFF || last <= first) {
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    ShowScrollBar(SB_VERT, TRUE);
    SetScrollRange(SB_VERT, int(first), int(last), FALSE);
    SetScrollPos(SB_VERT, int(m_nCurrentPage), TRUE);
}

void CPreviewView::ClearRatios()
{
    for (PageInfo& p : m_pageInfo)
        p.sizeScaleRatio = CSize(0, 0);
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL bClearRatios)
{
    if (m_pPreviewInfo == nullptr)
        return;
    const UINT first = m_pPreviewInfo->GetMinPage(), last = std::max(first, m_pPreviewInfo->GetMaxPage());
    m_nCurrentPage = std::clamp(nPage, first, last);
    if (m_nZoomState == ZoomOut && m_hWnd != nullptr)
        SetScrollPos(SB_VERT, int(m_nCurrentPage), TRUE);
    if (bClearRatios)
        ClearRatios();
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

CRect CPreviewView::PageRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_nPages) || m_pageInfo[nIndex].sizeScaleRatio.cy == 0)
        return CRect();
    CRect r = m_pageInfo[nIndex].rectScreen;
    if (m_nZoomState != ZoomOut)
        r.OffsetRect(-m_ptScroll.x, -m_ptScroll.y);
    return r;
}

void CPreviewView::PositionPage(int nIndex)
{
    PageInfo& p = m_pageInfo[nIndex];
    CRect client;
    GetClientRect(&client);
    CSize size(client.Width(), client.Height());
    const UINT last = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 1;
    if (m_nZoomState == ZoomOut && last > 1 && last != 0xFFFF && !(GetStyle() & WS_VSCROLL))
        size.cx -= ::GetSystemMetrics(SM_CXVSCROLL);
    m_nSecondPageOffset = (size.cx - kMargin) / 2;
    const CSize area(m_nPages == 2 ? (size.cx - 3 * kMargin) / 2 : size.cx - 2 * kMargin, size.cy - 2 * kMargin);
    // Height decides unless the width then no longer fits.
    if (p.sizeUnscaled.cx <= 0 || p.sizeUnscaled.cy <= 0 || area.cx <= 0 || area.cy <= 0)
        p.sizeZoomOutRatio = CSize(1, 1);
    else if (MulDiv(p.sizeUnscaled.cx, area.cy, p.sizeUnscaled.cy) > area.cx)
        p.sizeZoomOutRatio = CSize(area.cx, p.sizeUnscaled.cx);
    else
        p.sizeZoomOutRatio = CSize(area.cy, p.sizeUnscaled.cy);
    const int n = p.sizeZoomOutRatio.cx, d = p.sizeZoomOutRatio.cy;
    const bool paperLarger = n < d;
    switch (m_nZoomState) {
    case ZoomMiddle:
        p.sizeScaleRatio = paperLarger ? CSize((n + d) / 2, d) : CSize((3 * n - d) / 2, d);
        break;
    case ZoomIn:
        p.sizeScaleRatio = paperLarger ? CSize(1, 1) : CSize(2 * n - d, d);
        break;
    default:
        p.sizeScaleRatio = p.sizeZoomOutRatio;
        break;
    }
    const CSize scaled(SafeMulDiv(p.sizeUnscaled.cx, p.sizeScaleRatio.cx, p.sizeScaleRatio.cy),
                       SafeMulDiv(p.sizeUnscaled.cy, p.sizeScaleRatio.cx, p.sizeScaleRatio.cy));
    p.rectScreen = CRect(kMargin, kMargin, scaled.cx + kMargin + kShadow, scaled.cy + kMargin + kShadow);
    if (m_nZoomState == ZoomOut) {
        p.rectScreen.OffsetRect((area.cx - p.rectScreen.Width()) / 2 - 1, (area.cy - p.rectScreen.Height()) / 2 - 1);
        if (nIndex == 1)
            p.rectScreen.OffsetRect(m_nSecondPageOffset, 0);
    } else if (nIndex == 0) {
        SetPictureScroll(CSize(p.rectScreen.Width() + 2 * kMargin, p.rectScreen.Height() + 2 * kMargin));
    }
}

// ---- scrolling of a zoomed page ----

void CPreviewView::SetPictureScroll(CSize sizePicture)
{
    m_sizePicture = sizePicture;
    CRect client;
    GetClientRect(&client);
    for (int bar : {SB_HORZ, SB_VERT}) {
        const int total = bar == SB_HORZ ? sizePicture.cx : sizePicture.cy;
        const int page = bar == SB_HORZ ? client.Width() : client.Height();
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = std::max(0, total - 1);
        si.nPage = UINT(std::max(0, page));
        si.nPos = bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y;
        ShowScrollBar(bar, total > page);
        SetScrollInfo(bar, &si, TRUE);
    }
    ScrollPictureTo(m_ptScroll);
}

void CPreviewView::ScrollPictureTo(CPoint pt)
{
    CRect client;
    GetClientRect(&client);
    pt.x = std::clamp(pt.x, LONG(0), std::max(LONG(0), LONG(m_sizePicture.cx - client.Width())));
    pt.y = std::clamp(pt.y, LONG(0), std::max(LONG(0), LONG(m_sizePicture.cy - client.Height())));
    if (pt == m_ptScroll)
        return;
    m_ptScroll = pt;
    SetScrollPos(SB_HORZ, int(pt.x), TRUE);
    SetScrollPos(SB_VERT, int(pt.y), TRUE);
    Invalidate(TRUE);
}

// ---- commands ----

BOOL CPreviewView::IsCommandEnabled(UINT nID) const
{
    if (m_pPreviewInfo == nullptr)
        return nID == AFX_ID_PREVIEW_CLOSE;
    const UINT first = m_pPreviewInfo->GetMinPage(), last = m_pPreviewInfo->GetMaxPage();
    switch (nID) {
    case AFX_ID_PREVIEW_CLOSE:
    case AFX_ID_PREVIEW_PRINT:
        return TRUE;
    case AFX_ID_PREVIEW_NUMPAGE:
        return m_nZoomState == ZoomOut && m_nMaxPages != 1 && (last > 1 || m_nPages > 1);
    case AFX_ID_PREVIEW_NEXT:
        return m_nCurrentPage + m_nPages - 1 < last;
    case AFX_ID_PREVIEW_PREV:
        return m_nCurrentPage > first;
    case AFX_ID_PREVIEW_ZOOMIN:
        return m_nZoomState != ZoomIn;
    case AFX_ID_PREVIEW_ZOOMOUT:
        return m_nZoomState != ZoomOut;
    default:
        return FALSE;
    }
}

void CPreviewView::RunCommand(UINT nID)
{
    switch (nID) {
    case AFX_ID_PREVIEW_CLOSE:
        OnPreviewClose();
        break;
    case AFX_ID_PREVIEW_NUMPAGE:
        m_nPages = m_nPages == 1 ? 2 : 1;
        m_nZoomOutPages = m_nPages;
        SetCurrentPage(m_nCurrentPage, TRUE);
        break;
    case AFX_ID_PREVIEW_NEXT:
        SetCurrentPage(m_nCurrentPage + 1, TRUE);
        break;
    case AFX_ID_PREVIEW_PREV:
        SetCurrentPage(m_nCurrentPage - 1, TRUE);
        break;
    case AFX_ID_PREVIEW_PRINT: {
        // The print command reaches the print view once the preview is gone.
        CWnd* main = AfxGetMainWnd();
        const HWND target = main != nullptr && main->m_hWnd != nullptr ? main->m_hWnd : m_pPrintView->m_hWnd;
        OnPreviewClose();
        if (target != nullptr)
            ::PostMessageW(target, WM_COMMAND, ID_FILE_PRINT, 0);
        break;
    }
    case AFX_ID_PREVIEW_ZOOMIN:
        SetZoomState(m_nZoomState + 1, 0, CPoint(0, 0));
        break;
    case AFX_ID_PREVIEW_ZOOMOUT:
        SetZoomState(m_nZoomState - 1, 0, CPoint(0, 0));
        break;
    default:
        break;
    }
    // A clicked button keeps no focus: the keys stay the preview's.
    if (nID != AFX_ID_PREVIEW_CLOSE && nID != AFX_ID_PREVIEW_PRINT && m_hWnd != nullptr)
        SetFocus();
}

BOOL CPreviewView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= AFX_ID_PREVIEW_CLOSE && nID <= AFX_ID_PREVIEW_ZOOMOUT) {
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra != nullptr) {
            static_cast<CCmdUI*>(pExtra)->Enable(IsCommandEnabled(nID));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (pHandlerInfo == nullptr && IsCommandEnabled(nID))
                RunCommand(nID);
            return TRUE;
        }
    }
    // While the preview stands, the print view's own commands wait.
    if (nID == ID_FILE_PRINT_PREVIEW)
        return FALSE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPreviewView::OnPreviewClose()
{
    if (m_pPrintView != nullptr) {
        m_pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, POINT{0, 0}, this);
        return; // the preview is gone
    }
    DestroyWindow();
}

// ---- zoom ----

void CPreviewView::SetZoomState(int nNewState, int nPage, CPoint point)
{
    nNewState = std::clamp(nNewState, int(ZoomOut), int(ZoomIn));
    if (nNewState == m_nZoomState)
        return;
    m_nZoomState = nNewState;
    if (nNewState == ZoomOut) {
        m_nPages = m_nZoomOutPages;
        m_ptScroll = CPoint(0, 0);
        m_sizePicture = CSize(0, 0);
        ShowScrollBar(SB_HORZ, FALSE);
        SetPageScrollBar();
        SetCurrentPage(m_nCurrentPage, TRUE);
        UpdateToolBar();
        return;
    }
    // Zoomed in: the clicked page alone, the clicked point in the middle.
    const PageInfo before = m_pageInfo[std::clamp(nPage, 0, int(kMaxPages) - 1)];
    if (nPage > 0)
        SetCurrentPage(m_nCurrentPage + UINT(nPage), FALSE);
    m_nPages = 1;
    m_pageInfo[0].sizeUnscaled = before.sizeUnscaled;
    ClearRatios();
    if (before.sizeUnscaled.cx > 0 && before.sizeUnscaled.cy > 0) {
        PositionPage(0);
        const CRect now = m_pageInfo[0].rectScreen;
        CRect client;
        GetClientRect(&client);
        CPoint centre(now.CenterPoint());
        if (before.rectScreen.Width() > 0 && before.rectScreen.Height() > 0 && point != CPoint(0, 0))
            centre = CPoint(now.left + SafeMulDiv(point.x - before.rectScreen.left, now.Width(), before.rectScreen.Width()),
                            now.top + SafeMulDiv(point.y - before.rectScreen.top, now.Height(), before.rectScreen.Height()));
        ScrollPictureTo(CPoint(centre.x - client.Width() / 2, centre.y - client.Height() / 2));
    }
    UpdateToolBar();
    Invalidate(TRUE);
}

// ---- painting ----

BOOL CPreviewView::OnEraseBkgnd(CDC* pDC)
{
    if (pDC == nullptr)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    return TRUE;
}

void CPreviewView::OnDraw(CDC* pDC)
{
    if (pDC == nullptr || m_pPrintView == nullptr || m_pPreviewInfo == nullptr || m_hPrinterDC == nullptr)
        return;
    const HDC screen = pDC->GetSafeHdc();
    const CPoint origin = m_nZoomState == ZoomOut ? CPoint(0, 0) : CPoint(-m_ptScroll.x, -m_ptScroll.y);
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    for (UINT i = 0; i < m_nPages; ++i) {
        const int printerState = ::SaveDC(m_hPrinterDC);
        const int screenState = ::SaveDC(screen);
        m_pPreviewDC->SetOutputDC(screen);
        m_pPreviewInfo->m_nCurPage = m_nCurrentPage + i;
        const bool inRange = m_nCurrentPage + i <= m_pPreviewInfo->GetMaxPage();
        if (inRange)
            m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
        CRect draw(0, 0, ::GetDeviceCaps(m_hPrinterDC, HORZRES), ::GetDeviceCaps(m_hPrinterDC, VERTRES));
        ::DPtoLP(m_hPrinterDC, reinterpret_cast<POINT*>(&draw), 2);
        m_pPreviewInfo->m_rectDraw = draw;
        PageInfo& p = m_pageInfo[i];
        if (p.sizeScaleRatio.cy == 0) {
            POINT phys{0, 0};
            if (::Escape(m_hPrinterDC, GETPHYSPAGESIZE, 0, nullptr, &phys) <= 0 || phys.x <= 0 || phys.y <= 0)
                phys = POINT{::GetDeviceCaps(m_hPrinterDC, HORZRES), ::GetDeviceCaps(m_hPrinterDC, VERTRES)};
            p.sizeUnscaled = CSize(MulDiv(phys.x, m_sizeScreenPPI.cx, m_sizePrinterPPI.cx),
                                   MulDiv(phys.y, m_sizeScreenPPI.cy, m_sizePrinterPPI.cy));
            PositionPage(int(i));
        }
        // The sheet: a frame, white paper and a shadow, in screen pixels.
        CRect page = p.rectScreen;
        page.OffsetRect(origin);
        const CRect paper(page.left, page.top, page.right - kShadow, page.bottom - kShadow);
        {
            const int saved = ::SaveDC(screen);
            ::SetMapMode(screen, MM_TEXT);
            ::SetViewportOrgEx(screen, 0, 0, nullptr);
            ::SetWindowOrgEx(screen, 0, 0, nullptr);
            HPEN frame = ::CreatePen(PS_SOLID, 2, ::GetSysColor(COLOR_WINDOWFRAME));
            HPEN shadow = ::CreatePen(PS_SOLID, kShadow, ::GetSysColor(COLOR_BTNSHADOW));
            ::SelectObject(screen, ::GetStockObject(WHITE_BRUSH));
            ::SelectObject(screen, frame);
            ::Rectangle(screen, paper.left, paper.top, paper.right, paper.bottom);
            ::SelectObject(screen, shadow);
            ::MoveToEx(screen, paper.right + 1, paper.top + kShadow, nullptr);
            ::LineTo(screen, paper.right + 1, paper.bottom + 1);
            ::LineTo(screen, paper.left + kShadow, paper.bottom + 1);
            ::RestoreDC(screen, saved);
            ::DeleteObject(frame);
            ::DeleteObject(shadow);
        }
        if (!m_pPreviewInfo->m_bContinuePrinting || !inRange) {
            m_pPreviewDC->ReleaseOutputDC();
            ::RestoreDC(screen, screenState);
            ::RestoreDC(m_hPrinterDC, printerState);
            // Not even the first page prints: back by one.
            if (i == 0 && m_nCurrentPage > 1)
                SetCurrentPage(m_nCurrentPage - 1, TRUE);
            break;
        }
        // The page printed on the paper: laid out on the printer, drawn on the screen at the
        // page's scale, its corner at the paper's and clipped to it.
        if (paper.Width() > 2 && paper.Height() > 2) {
            if (HRGN clip = ::CreateRectRgn(paper.left + 1, paper.top + 1, paper.right - 1, paper.bottom - 1)) {
                ::ExtSelectClipRgn(screen, clip, RGN_AND);
                ::DeleteObject(clip);
            }
            POINT offset{0, 0};
            if (::Escape(m_hPrinterDC, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0)
                offset = POINT{0, 0};
            m_pPreviewDC->PrinterDPtoScreenDP(&offset);
            m_pPreviewDC->SetScaleRatio(p.sizeScaleRatio.cx, p.sizeScaleRatio.cy);
            m_pPreviewDC->SetTopLeftOffset(CSize(offset.x + paper.left + 1, offset.y + paper.top + 1));
            m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
        }
        m_pPreviewDC->ReleaseOutputDC();
        ::RestoreDC(screen, screenState);
        ::RestoreDC(m_hPrinterDC, printerState);
    }
    m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
    UpdateToolBar();
    if (CFrameWnd* frame = GetParentFrame(); frame != nullptr && m_hWnd != nullptr)
        frame->SetMessageText(PageDescription());
}

// ---- input ----

void CPreviewView::OnLButtonDown(UINT, CPoint point)
{
    for (int i = 0; i < int(m_nPages); ++i) {
        if (!PageRect(i).PtInRect(point))
            continue;
        // Out, middle, in, and out again; the point is kept in the picture.
        CPoint at = point;
        if (m_nZoomState != ZoomOut)
            at.Offset(m_ptScroll);
        SetZoomState(m_nZoomState == ZoomIn ? int(ZoomOut) : m_nZoomState + 1, i, at);
        return;
    }
}

BOOL CPreviewView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_hWnd != nullptr &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        OnPreviewClose();
        return TRUE;
    }
    return CView::PreTranslateMessage(pMsg);
}

void CPreviewView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    case VK_ESCAPE:
        OnPreviewClose();
        return;
    case VK_NEXT:
        OnVScroll(SB_PAGEDOWN, 0, nullptr);
        return;
    case VK_PRIOR:
        OnVScroll(SB_PAGEUP, 0, nullptr);
        return;
    case VK_DOWN:
        OnVScroll(SB_LINEDOWN, 0, nullptr);
        return;
    case VK_UP:
        OnVScroll(SB_LINEUP, 0, nullptr);
        return;
    case VK_HOME:
        OnVScroll(SB_TOP, 0, nullptr);
        return;
    case VK_END:
        OnVScroll(SB_BOTTOM, 0, nullptr);
        return;
    default:
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CPreviewView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_nZoomState == ZoomOut) {
        ClearRatios();
        Invalidate(TRUE);
        return;
    }
    if (m_sizePicture.cx > 0)
        SetPictureScroll(m_sizePicture);
}

void CPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (m_pPreviewInfo == nullptr)
        return;
    if (m_nZoomState != ZoomOut) {
        CRect client;
        GetClientRect(&client);
        const int line = std::max(1, client.Height() / 10), page = std::max(1, client.Height());
        int y = m_ptScroll.y;
        switch (nSBCode) {
        case SB_LINEDOWN: y += line; break;
        case SB_LINEUP: y -= line; break;
        case SB_PAGEDOWN: y += page; break;
        case SB_PAGEUP: y -= page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: y = int(nPos); break;
        case SB_TOP: y = 0; break;
        case SB_BOTTOM: y = m_sizePicture.cy; break;
        default: return;
        }
        ScrollPictureTo(CPoint(m_ptScroll.x, y));
        return;
    }
    (void)pScrollBar;
    const UINT first = m_pPreviewInfo->GetMinPage(), last = m_pPreviewInfo->GetMaxPage();
    const UINT step = std::max(1U, (last - first + 9) / 10);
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
        SetCurrentPage(m_nCurrentPage > step ? m_nCurrentPage - step : 1, TRUE);
        break;
    case SB_THUMBPOSITION:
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

void CPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (m_nZoomState == ZoomOut)
        return;
    CRect client;
    GetClientRect(&client);
    const int line = std::max(1, client.Width() / 10), page = std::max(1, client.Width());
    int x = m_ptScroll.x;
    switch (nSBCode) {
    case SB_LINERIGHT: x += line; break;
    case SB_LINELEFT: x -= line; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = int(nPos); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = m_sizePicture.cx; break;
    default: return;
    }
    ScrollPictureTo(CPoint(x, m_ptScroll.y));
}
