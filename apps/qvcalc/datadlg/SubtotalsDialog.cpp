/*
 * A list box keeps its own check flag for each item and paints the items itself, and a dialog
 * turns those flags into a choice of columns. The flags run parallel to the list's items, so
 * adding and emptying go through the class's own methods to keep both in step. A toggled item
 * sends its parent a message, on which the dialog recounts the checks and enables or disables OK.
 * The results are read from the controls when OK is pressed, before the dialog closes.
 */
#include "apps/qvcalc/datadlg/SubtotalsDialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {
// The list-box style whose items cannot be selected.
constexpr DWORD ListNoSelection = 0x4000;
} // namespace

CSCheckBoxListCtrl::~CSCheckBoxListCtrl() = default;

int CSCheckBoxListCtrl::AddString(LPCTSTR text)
{
    // The flag goes in first and is taken back if the list box refuses the item (a negative
    // result), so there are as many flags as items either way.
    m_checks.push_back(false);
    const int index = CListBox::AddString(text);
    if (index < 0)
        m_checks.pop_back();
    return index;
}

void CSCheckBoxListCtrl::ResetContent()
{
    m_checks.clear();
    m_checkedCount = 0;
    CListBox::ResetContent();
}

bool CSCheckBoxListCtrl::GetCheck(int index) const
{
    return index >= 0 && size_t(index) < m_checks.size() && m_checks[size_t(index)];
}

void CSCheckBoxListCtrl::SetCheck(int index)
{
    // An item already checked returns here too, so it can't be counted twice in m_checkedCount.
    if (index < 0 || size_t(index) >= m_checks.size() || m_checks[size_t(index)])
        return;
    m_checks[size_t(index)] = true;
    ++m_checkedCount;
    RedrawItem(index);
}

void CSCheckBoxListCtrl::SetCheck(int index, bool on)
{
    // Toggle does no range check of its own, so a bad index has to be stopped here. An unchanged
    // state stops here as well, and the parent hears nothing.
    if (index < 0 || size_t(index) >= m_checks.size() || m_checks[size_t(index)] == on)
        return;
    Toggle(index);
}

// The index must lie within m_checks; each caller tests that first.
void CSCheckBoxListCtrl::Toggle(int index)
{
    const bool on = !m_checks[size_t(index)];
    m_checks[size_t(index)] = on;
    m_checkedCount += on ? 1 : -1;
    RedrawItem(index);
    // SendMessage returns only after the parent has handled the message, so the flag and the count
    // are updated before it goes out: the parent reads the new state while this call is still
    // running.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, CSWM_CHECKLIST_CHANGED, WPARAM(index), LPARAM(::GetDlgCtrlID(m_hWnd)));
}

// Only marks the item's rectangle as needing paint; the drawing happens at the next WM_PAINT.
// Without a window, or for an index the list box doesn't know, nothing happens.
void CSCheckBoxListCtrl::RedrawItem(int index)
{
    RECT rc{};
    if (m_hWnd && SendMessage(LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
        ::InvalidateRect(m_hWnd, &rc, TRUE);
}

void CSCheckBoxListCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || int(item->itemID) < 0 || item->itemID == UINT(-1))
        return;
    HDC dc = item->hDC;
    const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
    const bool selected = (item->itemState & ODS_SELECTED) && !(GetStyle() & ListNoSelection) && enabled;
    // One device context serves all the items of a paint, so its colours are saved here and put
    // back at the end.
    const COLORREF oldText = ::GetTextColor(dc);
    const COLORREF oldBack = ::GetBkColor(dc);
    RECT rc = item->rcItem;
    const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
    ::SetBkColor(dc, back);
    // The box is a square as high as the row less three pixels. A row from 0 to 16 gives a side of
    // 13: the box spans 3 to 16 across and 1 to 14 down, and the text starts at 19.
    const int side = (rc.bottom - 2) - (rc.top + 1);
    RECT box{rc.left + 3, rc.top + 1, rc.left + 3 + side, rc.bottom - 2};
    ::DrawFrameControl(dc, &box, DFC_BUTTON,
                       DFCS_BUTTONCHECK | DFCS_FLAT | (GetCheck(int(item->itemID)) ? DFCS_CHECKED : 0));
    ::SetTextColor(dc, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CString text;
    GetText(int(item->itemID), text);
    ::TextOutW(dc, box.right + 3, rc.top + 1, text.GetString(), text.GetLength());
    if (::GetFocus() == m_hWnd && enabled && (item->itemState & ODS_FOCUS))
        ::DrawFocusRect(dc, &rc);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

// Takes the place of the list box's own painting: it fills the window, then hands each item to
// DrawItem with the same structure an owner-drawn control would receive. BeginPaint also validates
// the window; without it WM_PAINT would keep coming.
void CSCheckBoxListCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    const int caret = GetCaretIndex();
    const int current = GetCurSel();
    // Starts at item 0 even when the list is scrolled, and stops at the first item that begins
    // below the window.
    for (int i = 0; i < GetCount(); ++i) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = UINT(::GetDlgCtrlID(m_hWnd));
        item.itemID = UINT(i);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        if (SendMessage(LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item.rcItem)) == LB_ERR ||
            item.rcItem.top >= client.bottom)
            break;
        // GetSel gives a negative value on error, so only a positive one counts as selected.
        if (i == current || GetSel(i) > 0)
            item.itemState |= ODS_SELECTED;
        if (i == caret)
            item.itemState |= ODS_FOCUS;
        DrawItem(&item);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CSCheckBoxListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        const int x = GET_X_LPARAM(lParam);
        BOOL outside = TRUE;
        const int item = int(ItemFromPoint(CPoint(x, GET_Y_LPARAM(lParam)), outside));
        const int height = int(SendMessage(LB_GETITEMHEIGHT, 0, 0));
        // The check column starts at 3 and is as wide as an item is high: with a height of 16, a
        // click at x from 3 to 19 toggles and one at 20 only selects.
        if (x - 3 >= 0 && height >= x - 3 && size_t(item) < m_checks.size())
            Toggle(item);
        // The click goes on to the list box after the toggle, so the selection and caret still
        // move.
        return CListBox::WindowProc(message, wParam, lParam);
    }
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        const int caret = GetCaretIndex();
        if (caret >= 0 && size_t(caret) < m_checks.size())
            Toggle(caret);
        return 0;
    }
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

CSSubtotalsDlg::CSSubtotalsDlg(CWnd* parent) : CDialog(CSIDD_SUBTOTALS, parent) {}

CSSubtotalsDlg::~CSSubtotalsDlg() = default;

BOOL CSSubtotalsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list must be attached before it is filled, since its methods work on the window it
    // wraps.
    m_list.SubclassDlgItem(CSIDC_SUBTOTAL_COLUMNS, this);
    CheckDlgButton(CSIDC_SUBTOTAL_BELOW, BST_CHECKED);
    CheckDlgButton(CSIDC_SUBTOTAL_REPLACE, BST_CHECKED);
    CString functions;
    functions.LoadString(CSSTR_SUBTOTAL_FUNCTIONS);
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_FUNCTION);
    CString name;
    // One string holds all the names, separated by '|': "A|B" adds A and B, and the extraction
    // fails at index 2, which ends the loop.
    for (int i = 0; AfxExtractSubString(name, functions.GetString(), i, u'|'); ++i)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    HWND change = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_CHANGE);
    // The combo box and the check list are filled in the same order, so an index in either is the
    // index of the heading in columnNames.
    if (columnNames)
        for (const auto& column : *columnNames) {
            ::SendMessageW(change, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column.c_str()));
            m_list.AddString(column.c_str());
        }
    ::SendMessageW(change, CB_SETCURSEL, 0, 0);
    // The second column starts checked. With fewer than two columns this does nothing, and the
    // Recount that follows leaves OK disabled.
    m_list.SetCheck(1, true);
    Recount();
    return TRUE;
}

void CSSubtotalsDlg::Recount()
{
    checkedCount = 0;
    // Rebuilt from nothing at each call, one flag per list item; an error count of -1 becomes an
    // empty vector.
    subtotalColumns.assign(size_t(std::max(m_list.GetCount(), 0)), false);
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (m_list.GetCheck(i)) {
            subtotalColumns[size_t(i)] = true;
            ++checkedCount;
        }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), checkedCount != 0);
}

LRESULT CSSubtotalsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CSWM_CHECKLIST_CHANGED) {
        Recount();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSSubtotalsDlg::OnOK()
{
    Recount();
    // A disabled OK does nothing, whoever presses it.
    if (checkedCount == 0)
        return;
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_FUNCTION);
    functionIndex = int(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    functionName.clear();
    if (functionIndex >= 0) {
        // The length excludes the terminator, which CB_GETLBTEXT also writes; it lands on the
        // string's own terminating position.
        functionName.resize(size_t(::SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(functionIndex), 0)));
        ::SendMessageW(box, CB_GETLBTEXT, WPARAM(functionIndex), reinterpret_cast<LPARAM>(functionName.data()));
    }
    changeColumn = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_CHANGE), CB_GETCURSEL, 0, 0));
    summaryBelow = IsDlgButtonChecked(CSIDC_SUBTOTAL_BELOW) ? TRUE : FALSE;
    replaceCurrent = IsDlgButtonChecked(CSIDC_SUBTOTAL_REPLACE) ? TRUE : FALSE;
    pageBreaks = IsDlgButtonChecked(CSIDC_SUBTOTAL_PAGEBREAK) ? TRUE : FALSE;
    CDialog::OnOK();
}
