/*
 * Shows tips loaded from the string table and draws them itself. The constructor loads and
 * shuffles them, opening the dialog picks the first one, and the button picks another and repaints
 * just the text parts, while WM_PAINT draws the frame as well. The position in the order is a
 * static counter that carries over from one dialog to the next. The start-up switch is read from
 * the profile on construction and written back on OK.
 */
#include "apps/qvwrite/dialogs/TipDlg.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <random>

namespace {
constexpr UINT kTipCount = 14801;
constexpr UINT kFirstTip = 14912;
constexpr UINT kHeading = 14716;
constexpr int kMaxTips = 1000;

// Gives the control's rectangle in the dialog's client coordinates, which is what Paint draws in.
// A missing control yields an all-zero rectangle.
RECT ChildRect(HWND dlg, int id)
{
    RECT r{};
    if (HWND h = ::GetDlgItem(dlg, id)) {
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}
} // namespace

// Only the position is shared, not the order: each dialog shuffles anew, so a tip may come up
// again in the next one.
int& CWTipDlg::Counter()
{
    static int counter = 0;
    return counter;
}

// Without a stored value, or without an application object, the answer is no.
BOOL CWTipDlg::ShowAtStartup()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->GetProfileInt(u"Tip", u"StartUp", 0) != 0;
}

CWTipDlg::CWTipDlg(CWnd* pParent) : CXHelpDialog(IDD, pParent)
{
    m_bStartup = ShowAtStartup();
    CString count;
    count.LoadString(kTipCount);
    // A count that is no number, or none, gives no tips.
    const int n = std::clamp(_wtoi(count.GetString()), 0, kMaxTips);
    // The tips have consecutive ids: a count of 3 loads 14912 to 14914.
    for (int i = 0; i < n; ++i) {
        CString tip;
        tip.LoadString(kFirstTip + UINT(i));
        m_tips.emplace_back(tip.GetString());
    }
    // The shuffle works on indexes and leaves m_tips in loading order. Swapping keeps every index
    // exactly once, and with no tips the loop does not run, so there is no division by zero.
    m_order.resize(m_tips.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
    std::minstd_rand random(static_cast<unsigned>(std::random_device{}()));
    for (size_t i = 0; i < m_order.size(); ++i)
        std::swap(m_order[i], m_order[random() % m_order.size()]);
}

CWTipDlg::~CWTipDlg() = default;

void CWTipDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 55386, m_bStartup);
}

void CWTipDlg::NextTip()
{
    if (m_order.empty()) {
        m_strTip.clear();
        return;
    }
    const int n = int(m_order.size());
    // Brings the shared counter into this dialog's range, whatever it held before: with 5 tips, 7
    // becomes 2 and -1 becomes 4.
    Counter() = ((Counter() % n) + n) % n;
    m_strTip = m_tips[size_t(m_order[size_t(Counter())])];
    // Moves on after the tip is taken, so the counter names the one to show next; after the last
    // it wraps to 0.
    Counter() = (Counter() + 1) % n;
}

BOOL CWTipDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    NextTip();
    return TRUE;
}

// The flag must be fetched from the check box before it is written. This is the one place that
// stores it, so leaving without OK keeps the old setting.
void CWTipDlg::OnOK()
{
    UpdateData(TRUE);
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(u"Tip", u"StartUp", m_bStartup);
    CXHelpDialog::OnOK();
}

BOOL CWTipDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 55383 && HIWORD(wParam) == BN_CLICKED) {
        // Draws at once on the window's own device context instead of waiting for WM_PAINT, and
        // leaves out the frame, which has not changed.
        NextTip();
        HDC dc = ::GetDC(m_hWnd);
        Paint(dc, false);
        ::ReleaseDC(m_hWnd, dc);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// With full false, the background, band and line are left alone and just the heading text and the
// tip are drawn.
void CWTipDlg::Paint(HDC dc, bool full)
{
    const RECT heading = ChildRect(m_hWnd, 55384);
    const RECT tip = ChildRect(m_hWnd, 55385);
    const RECT picture = ChildRect(m_hWnd, 14239);
    if (full) {
        HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        FillRect(dc, &heading, window);
        RECT band = heading;
        // The band ends 10 before the tip's left edge: heading at 10 and tip at 60 give 10 to 50.
        // The maximum keeps its width from going negative.
        band.right = std::max(band.left, tip.left - 10);
        FillRect(dc, &band, shadow);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, heading.left, picture.bottom + 6, nullptr);
        LineTo(dc, heading.right, picture.bottom + 6);
        // The pen has to leave the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
        DeleteObject(window);
        DeleteObject(shadow);
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HFONT title = CreateFontW(22, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u"Times");
    HGDIOBJ oldFont = SelectObject(dc, title);
    CString headingText;
    headingText.LoadString(kHeading);
    RECT headingRect{tip.left, picture.top, tip.right, tip.bottom};
    DrawTextW(dc, headingText.GetString(), -1, &headingRect, DT_SINGLELINE);
    HFONT body = CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    SelectObject(dc, body);
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // Clears the previous tip; text is drawn with a transparent background, so the old words would
    // otherwise show through.
    FillRect(dc, &tip, window);
    RECT tipRect = tip;
    DrawTextW(dc, m_strTip.c_str(), -1, &tipRect, DT_WORDBREAK);
    // oldFont is the font from before the title was selected. Restoring it takes the body font out
    // of the context, so both created fonts can be deleted.
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    DeleteObject(title);
    DeleteObject(body);
    DeleteObject(window);
}

LRESULT CWTipDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc, true);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    // The brush is a stock object, so nothing has to be freed however often the message arrives.
    if (message == WM_CTLCOLORSTATIC && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 55385)
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}
