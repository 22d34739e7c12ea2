/*
 * Carries the choices of five table dialogs from their controls into members for the caller to
 * read; no table is changed here. The insert dialogs for tables, rows and columns rely on data
 * exchange, with the same limits given to the spin control and to the value check. The
 * table-to-text dialog reads its controls when its window is destroyed. The row-or-column dialog
 * updates mode and position on each click and repaints its picture from them, leaving only the
 * count to data exchange.
 */
#include "apps/qvwrite/dialogs/TableDialogs.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {

// Limits only what the spin arrows can reach; a typed number is checked by the DDV call of the
// dialog concerned. A dialog without the spin control is left as it is.
void SetSpinRange(CWnd* dlg, int spinId, int lower, int upper)
{
    if (CWnd* spin = dlg->GetDlgItem(spinId))
        spin->SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}

} // namespace

CWInsertTableDlg::CWInsertTableDlg(UINT captionId, CWnd* pParent) : CXHelpDialog(IDD, pParent), m_nCaptionId(captionId)
{
}

CWInsertTableDlg::~CWInsertTableDlg() = default;

BOOL CWInsertTableDlg::OnInitDialog()
{
    CString caption;
    // If the string cannot be loaded, the caption from the dialog template stays.
    if (caption.LoadString(m_nCaptionId))
        SetWindowText(caption);
    CXHelpDialog::OnInitDialog();
    // The limits are read once here for the spins, so a caller that changes them has to do so
    // before the dialog opens.
    SetSpinRange(this, 55299, 1, m_nColumnLimit);
    SetSpinRange(this, 55302, 1, m_nRowLimit);
    return TRUE;
}

void CWInsertTableDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55294, m_nColumns);
    // Each check directly follows its own transfer, because a failed DDV call puts the focus back
    // on the control handled last.
    DDV_MinMaxInt(pDX, m_nColumns, 1, m_nColumnLimit);
    DDX_Text(pDX, 55291, m_nRows);
    DDV_MinMaxInt(pDX, m_nRows, 1, m_nRowLimit);
}

CWInsertTableRows::CWInsertTableRows(CWnd* pParent) : CXHelpDialog(IDD, pParent) {}
CWInsertTableRows::~CWInsertTableRows() = default;

BOOL CWInsertTableRows::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // This range has to stay equal to the one checked in DoDataExchange, or the arrows could reach
    // a count that is then refused.
    SetSpinRange(this, 55500, 1, 50);
    return TRUE;
}

void CWInsertTableRows::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55501, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 50);
    DDX_Radio(pDX, 55499, m_nPosition);
}

CWInsertTableColumns::CWInsertTableColumns(CWnd* pParent) : CXHelpDialog(IDD, pParent) {}
CWInsertTableColumns::~CWInsertTableColumns() = default;

BOOL CWInsertTableColumns::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetSpinRange(this, 55315, 1, 20);
    return TRUE;
}

void CWInsertTableColumns::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // The value is the button's place in the radio group that starts at this control, counted from
    // 0.
    DDX_Radio(pDX, 55306, m_nPosition);
    DDX_Text(pDX, 55311, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 20);
}

CWTable2TextDlg::CWTable2TextDlg(CWnd* pParent) : CXHelpDialog(IDD, pParent) {}
CWTable2TextDlg::~CWTable2TextDlg() = default;

BOOL CWTable2TextDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CheckDlgButton(55473, BST_CHECKED);
    return TRUE;
}

// Stores the separator and flag for GetResult, whichever way the dialog is closed, so the caller
// has to tell OK from Cancel by the dialog's own result. With no window it returns early and keeps
// what was read before.
void CWTable2TextDlg::ReadChoice()
{
    if (m_hWnd == nullptr)
        return;
    struct Choice {
        int id;
        const char16_t* separator;
    };
    static constexpr Choice kChoices[] = {{55473, u"\r"}, {55474, u"\t"}, {55475, u", "}, {55476, u";"}};
    m_strSeparator.clear();
    bool chosen = false;
    for (const Choice& c : kChoices)
        if (IsDlgButtonChecked(c.id) == BST_CHECKED) {
            m_strSeparator = c.separator;
            chosen = true;
            break;
        }
    // The user's own text is taken whole, so it may be several characters long, or empty if
    // nothing was typed.
    if (!chosen && IsDlgButtonChecked(55477) == BST_CHECKED) {
        CString own;
        GetDlgItemText(55478, own);
        m_strSeparator = own.GetString();
    }
    m_nFlag = IsDlgButtonChecked(55479) == BST_CHECKED ? 1 : 0;
}

BOOL CWTable2TextDlg::DestroyWindow()
{
    ReadChoice();
    return CXHelpDialog::DestroyWindow();
}

CWInsertRowColDlg::CWInsertRowColDlg(int mode, int position, int count, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_nMode(mode), m_nPosition(position), m_nCount(count)
{
}

CWInsertRowColDlg::~CWInsertRowColDlg() = default;

void CWInsertRowColDlg::SetModeTexts()
{
    // Each mode has three consecutive strings: 15031 to 15033 for rows, 15034 to 15036 for
    // columns. Two of them label the position buttons 55503 and 55504, so the wording has to
    // follow the mode.
    const UINT first = m_nMode == 0 ? 15031 : 15034;
    const int ids[3] = {55508, 55503, 55504};
    for (int i = 0; i < 3; ++i) {
        CString text;
        if (text.LoadString(first + UINT(i)))
            SetDlgItemText(ids[i], text);
    }
}

BOOL CWInsertRowColDlg::OnInitDialog()
{
    SetModeTexts();
    if (GetDlgItem(55506) == nullptr)
        return FALSE;
    CheckDlgButton(55506, BST_CHECKED);
    CheckDlgButton(55503, BST_CHECKED);
    CWnd* spin = GetDlgItem(55505);
    if (spin != nullptr) {
        spin->SendMessage(UDM_SETRANGE32, 1, 10);
        spin->SendMessage(UDM_SETPOS32, 0, 1);
    }
    m_nCount = 1;
    SetDlgItemText(55502, u"1");
    return TRUE;
}

void CWInsertRowColDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // Nothing is written to the controls on the way in, since OnInitDialog fills the count itself.
    // Mode and position are absent because OnCommand already keeps them current.
    if (!pDX->m_bSaveAndValidate)
        return;
    DDX_Text(pDX, 55502, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, 10);
}

BOOL CWInsertRowColDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 55506: m_nMode = 0; break;
        case 55507: m_nMode = 1; break;
        case 55503: m_nPosition = 0; break;
        case 55504: m_nPosition = 1; break;
        // Other buttons, OK and Cancel among them, must reach the base class or the dialog could
        // not be closed by them.
        default: return CXHelpDialog::OnCommand(wParam, lParam);
        }
        if (LOWORD(wParam) == 55506 || LOWORD(wParam) == 55507)
            SetModeTexts();
        // The picture is drawn only in WM_PAINT, so the new choice shows after this request to
        // repaint.
        Invalidate();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CWInsertRowColDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        DrawPreview(dc, m_nMode, m_nPosition, m_origin);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

void CWInsertRowColDlg::DrawPreview(HDC dc, int mode, int position, POINT o)
{
    const int x = o.x, y = o.y;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    // The square reaches beyond the grid to cover the arrow's space, so filling it white also
    // wipes an arrow drawn for the previous choice.
    const RECT square{x - 7, y - 7, x + 37, y + 37};
    FillRect(dc, &square, white);
    FrameRect(dc, &square, black);
    HPEN silver = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ oldPen = SelectObject(dc, silver);
    // Four lines each way make three by three cells of 10 pixels. LineTo leaves out its end point,
    // so 31 is needed to reach pixel 30.
    for (int k = 0; k <= 30; k += 10) {
        MoveToEx(dc, x, y + k, nullptr);
        LineTo(dc, x + 31, y + k);
        MoveToEx(dc, x + k, y, nullptr);
        LineTo(dc, x + k, y + 31);
    }
    // The band is the middle row or column with its border lines. RECT ends are exclusive: y + 10
    // to y + 21 covers the grid lines at 10 and 20. It is drawn after the grid to hide the lines
    // crossing it.
    const RECT band = mode == 0 ? RECT{x, y + 10, x + 31, y + 21} : RECT{x + 10, y, x + 21, y + 31};
    HBRUSH frame = CreateSolidBrush(RGB(89, 89, 255));
    HBRUSH fill = CreateSolidBrush(RGB(202, 203, 255));
    FrameRect(dc, &band, frame);
    const RECT inner{band.left + 1, band.top + 1, band.right - 1, band.bottom - 1};
    FillRect(dc, &inner, fill);
    HPEN arrow = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(dc, arrow);
    if (mode == 0) {
        // The arrow points into the grid halfway along the cell before or after the band. With the
        // origin at y 35, position 0 gives 40 and position 1 gives 60.
        const int m = position == 0 ? y + 5 : y + 25;
        MoveToEx(dc, x, m, nullptr);
        LineTo(dc, x - 6, m);
        for (POINT p : {POINT{x - 1, m - 1}, POINT{x - 1, m + 1}, POINT{x - 2, m - 2}, POINT{x - 2, m + 2}})
            SetPixel(dc, p.x, p.y, RGB(0, 0, 0));
    } else {
        const int n = position == 0 ? x + 5 : x + 25;
        MoveToEx(dc, n, y, nullptr);
        LineTo(dc, n, y - 6);
        for (POINT p : {POINT{n - 1, y - 1}, POINT{n + 1, y - 1}, POINT{n - 2, y - 2}, POINT{n + 2, y - 2}})
            SetPixel(dc, p.x, p.y, RGB(0, 0, 0));
    }
    // A pen still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, oldPen);
    for (HGDIOBJ h : {HGDIOBJ(white), HGDIOBJ(black), HGDIOBJ(silver), HGDIOBJ(frame), HGDIOBJ(fill), HGDIOBJ(arrow)})
        DeleteObject(h);
}
