/*
 * Lays out registered controls as a dialog changes size, and keeps the dialog's size and position
 * in the application's profile. Controls are registered through SetControlInfo before
 * OnInitDialog, which records their starting rectangles and then applies the saved values. OnSize
 * works out new rectangles from that starting state, while OnPaint and OnNcHitTest provide the
 * corner grip. OnSize and OnMovingMsg note what changed, and OnDestroy writes back just that part.
 */
#include "libs/qvmcommon/ui/ResizingDialog.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <cmath>

namespace {
// The bottom-right sizing border of WM_NCHITTEST.
constexpr LRESULT kHitBottomRight = 17;
} // namespace

BEGIN_MESSAGE_MAP(CMFResizingDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_MESSAGE(WM_MOVING, &CMFResizingDialog::OnMovingMsg)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFResizingDialog::CMFResizingDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent), m_nTemplate(nIDTemplate) {}

CMFResizingDialog::~CMFResizingDialog() = default;

void CMFResizingDialog::SetControlInfo(WORD nID, const CResizeParam& param)
{
    m_ids.push_back(nID);
    m_params.push_back(param);
}

// Flags 3, for example, gives dMoveX and dMoveY of 1, so the control keeps its size and its
// distance from the bottom-right corner.
void CMFResizingDialog::SetControlInfo(WORD nID, int flags)
{
    CResizeParam p;
    p.dMoveX = (flags & 1) ? 1.0 : 0.0;
    p.dMoveY = (flags & 2) ? 1.0 : 0.0;
    p.dGrowX = (flags & 4) ? 1.0 : 0.0;
    p.dGrowY = (flags & 8) ? 1.0 : 0.0;
    SetControlInfo(nID, p);
}

// The number is written in hexadecimal: template 130 gives "Dialog82".
void CMFResizingDialog::GetDialogProfileEntry(CString& section) { section.Format(u"Dialog%x", m_nTemplate); }

// Fractions are cut towards zero, and the far edges follow the near ones so that moving alone
// keeps the size. With left 10, right 60, dMoveX and dGrowX of 0.5 and dx 5, left becomes 12 and
// right 60 + 2 + 2 = 64. Starting from the initial rectangle keeps rounding from adding up over
// many resizes.
RECT CMFResizingDialog::Layout(const RECT& r, const CResizeParam& p, int dx, int dy)
{
    RECT out;
    out.left = r.left + LONG(std::trunc(dx * p.dMoveX));
    out.top = r.top + LONG(std::trunc(dy * p.dMoveY));
    out.right = r.right + (out.left - r.left) + LONG(std::trunc(dx * p.dGrowX));
    out.bottom = r.bottom + (out.top - r.top) + LONG(std::trunc(dy * p.dGrowY));
    return out;
}

void CMFResizingDialog::GetOriginalCtrlSize()
{
    // A control that isn't found still gets an entry, an empty one, so that the indexes match
    // those of m_ids and m_params.
    m_initial.assign(m_ids.size(), RECT{});
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (CWnd* w = GetDlgItem(m_ids[i])) {
            RECT r;
            w->GetWindowRect(&r);
            ScreenToClient(&r);
            m_initial[i] = r;
        }
    }
}

int CMFResizingDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_minSize = SIZE{lpCreateStruct->cx, lpCreateStruct->cy};
    return 0;
}

BOOL CMFResizingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Must come before the SetWindowPos calls below: they send WM_SIZE at once, and OnSize needs
    // the starting rectangles and client size.
    GetOriginalCtrlSize();
    RECT rc;
    GetClientRect(&rc);
    m_nInitialWidth = rc.right - rc.left;
    m_nInitialHeight = rc.bottom - rc.top;
    if (m_minSize.cx == 0 && m_minSize.cy == 0) {
        RECT wr;
        GetWindowRect(&wr);
        m_minSize = SIZE{wr.right - wr.left, wr.bottom - wr.top};
    }
    CString section;
    GetDialogProfileEntry(section);
    CWinApp* app = AfxGetApp();
    if (app && m_bRememberSize) {
        int cx = int(app->GetProfileInt(section, u"CX", 0));
        int cy = int(app->GetProfileInt(section, u"CY", 0));
        // A missing entry reads as 0 and so gives the minimum size; a saved 300 with a minimum of
        // 400 gives 400.
        cx = std::max<int>(cx, m_minSize.cx);
        cy = std::max<int>(cy, m_minSize.cy);
        SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (app && m_bSavePosition) {
        int x = int(app->GetProfileInt(section, u"X", 0));
        int y = int(app->GetProfileInt(section, u"Y", 0));
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The size and position applied from the profile are no user change.
    m_bResized = FALSE;
    m_moved = POINT{0, 0};
    return FALSE;
}

void CMFResizingDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    if (m_minSize.cx || m_minSize.cy) {
        lpMMI->ptMinTrackSize.x = m_minSize.cx;
        lpMMI->ptMinTrackSize.y = m_minSize.cy;
        return;
    }
    CDialog::OnGetMinMaxInfo(lpMMI);
}

void CMFResizingDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    // Both are 0 until OnInitDialog has measured the client area, so a WM_SIZE during creation
    // moves no control.
    if (m_nInitialWidth || m_nInitialHeight) {
        m_bResized = TRUE;
        int dx = cx - m_nInitialWidth, dy = cy - m_nInitialHeight;
        // An id registered after OnInitDialog has no entry in m_initial and is left alone.
        for (size_t i = 0; i < m_ids.size() && i < m_initial.size(); ++i) {
            const CResizeParam& p = m_params[i];
            if (p.dMoveX == 0 && p.dMoveY == 0 && p.dGrowX == 0 && p.dGrowY == 0)
                continue;
            CWnd* w = GetDlgItem(m_ids[i]);
            if (!w)
                continue;
            RECT old;
            w->GetWindowRect(&old);
            ScreenToClient(&old);
            InvalidateRect(&old, TRUE);
            RECT r = Layout(m_initial[i], p, dx, dy);
            w->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    if (m_bShowGrip)
        InvalidateRect(&m_gripRect, TRUE);
}

void CMFResizingDialog::OnPaint()
{
    // Built even without a grip, because its BeginPaint validates the update region; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_bShowGrip)
        return;
    RECT rc;
    GetClientRect(&rc);
    int w = GetSystemMetrics(SM_CXHSCROLL), h = GetSystemMetrics(SM_CYVSCROLL);
    m_gripRect = RECT{rc.right - w, rc.bottom - h, rc.right, rc.bottom};
    dc.DrawFrameControl(&m_gripRect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

LRESULT CMFResizingDialog::OnNcHitTest(CPoint point)
{
    LRESULT hit = CDialog::OnNcHitTest(point);
    if (hit == HTCLIENT && m_bShowGrip) {
        RECT wr;
        GetWindowRect(&wr);
        int w = GetSystemMetrics(SM_CXHSCROLL), h = GetSystemMetrics(SM_CYVSCROLL);
        // The point and the window rectangle are both in screen coordinates. Reporting a sizing
        // corner in place of the client area lets Windows run the resize itself.
        if (point.x >= wr.right - w && point.x < wr.right && point.y >= wr.bottom - h && point.y < wr.bottom)
            return kHitBottomRight;
    }
    return hit;
}

LRESULT CMFResizingDialog::OnMovingMsg(WPARAM, LPARAM lParam)
{
    // The point serves as a marker that the dialog was moved; OnDestroy saves the window's real
    // position.
    if (m_bSavePosition && lParam) {
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        m_moved = POINT{r->left, r->top};
    }
    return TRUE;
}

void CMFResizingDialog::OnDestroy()
{
    bool writeSize = m_bRememberSize && m_bResized;
    bool writePos = m_bSavePosition && (m_moved.x != 0 || m_moved.y != 0);
    if (writeSize || writePos) {
        RECT wr;
        GetWindowRect(&wr);
        CString section;
        GetDialogProfileEntry(section);
        if (CWinApp* app = AfxGetApp()) {
            if (writeSize) {
                app->WriteProfileInt(section, u"CX", int(wr.right - wr.left));
                app->WriteProfileInt(section, u"CY", int(wr.bottom - wr.top));
            }
            if (writePos) {
                app->WriteProfileInt(section, u"X", int(wr.left));
                app->WriteProfileInt(section, u"Y", int(wr.top));
            }
        }
    }
    // With the minimum at zero, OnGetMinMaxInfo falls back to the default limits until OnCreate
    // sets a new one.
    m_minSize = SIZE{0, 0};
    m_bResized = FALSE;
    m_moved = POINT{0, 0};
    CDialog::OnDestroy();
}
