/*
 * Keeps a two-column list control sorted by its first column and finds rows in it by binary
 * search. Row texts are read back from the control itself, so there is no second copy to keep in
 * step. BinFind serves both lookup and insertion: IndexOf accepts only an exact hit, while
 * GetInsertIndex also uses the place where the search ended. This works only while rows are added
 * through AddListItem, because a row put in elsewhere would break the order the search relies on.
 */
#include "libs/qvcore/autocorrect/RListCtrl.h"

#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"

#include <string_view>
#include <vector>

BEGIN_MESSAGE_MAP(CRListCtrl, CListCtrl)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// Compares code units without locale or case rules, so "Z" (0x5A) sorts before "a" (0x61).
int Ordinal(const CString& a, const CString& b)
{
    const std::u16string_view x(a.GetString(), size_t(a.GetLength()));
    const std::u16string_view y(b.GetString(), size_t(b.GetLength()));
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

void CRListCtrl::Init()
{
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_TWOCLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

int CRListCtrl::GetItemCount() const
{
    const int n = CListCtrl::GetItemCount();
    return n < 0 ? 0 : n;
}

CString CRListCtrl::CellText(int i, int column) const
{
    if (!IsIndexOK(i))
        return CString();
    // The buffer includes the terminator, so at most 2000 units of a cell come back.
    std::vector<WCHAR> buffer(kTextBuffer, 0);
    CListCtrl::GetItemText(i, column, buffer.data(), kTextBuffer);
    return CString(buffer.data());
}

CString CRListCtrl::GetStrReplace(int i) const { return CellText(i, 0); }
CString CRListCtrl::GetStrWith(int i) const { return CellText(i, 1); }

int CRListCtrl::CmpItem(const CString& text, int i) const
{
    if (!IsIndexOK(i))
        return 0;
    return Ordinal(text, GetStrReplace(i));
}

// With rows a, c, e and the text d, the ends don't match and the middle row 1 is smaller, so lo
// becomes 2; row 2 is greater, so hi becomes 1. The result (2, 1) means not found, insert before
// row 2.
void CRListCtrl::BinFind(const CString& text, int lo, int hi, int& x, int& y) const
{
    while (hi >= lo) {
        if (lo != hi) {
            if (CmpItem(text, lo) == 0) {
                x = y = lo;
                return;
            }
            if (CmpItem(text, hi) == 0) {
                x = y = hi;
                return;
            }
        }
        const int mid = (lo + hi) / 2;
        const int c = CmpItem(text, mid);
        if (c == 0) {
            x = y = mid;
            return;
        }
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    x = lo;
    y = hi;
}

int CRListCtrl::IndexOf(const CString& text) const
{
    const int n = GetItemCount();
    if (n == 0)
        return -1;
    int x = 0, y = 0;
    BinFind(text, 0, n - 1, x, y);
    // CmpItem also gives 0 for a bad row, so the index is checked as well.
    return x == y && CmpItem(text, x) == 0 && IsIndexOK(x) ? x : -1;
}

int CRListCtrl::GetInsertIndex(LPCTSTR text) const
{
    if (text == nullptr)
        return -1;
    const int n = GetItemCount();
    if (n == 0)
        return 0;
    int x = 0, y = 0;
    BinFind(CString(text), 0, n - 1, x, y);
    return x > y ? x : y;
}

int CRListCtrl::AddListItem(const CString& replace, const CString& with, BOOL bSelect)
{
    const int at = GetInsertIndex(replace);
    if (at < 0)
        return -1;
    const int row = InsertItem(at, replace);
    if (row < 0)
        return -1;
    SetItemText(row, 1, with);
    if (bSelect)
        SelectListItem(row);
    return row;
}

BOOL CRListCtrl::DeleteListItem(int i) { return IsIndexOK(i) && DeleteItem(i); }

BOOL CRListCtrl::DeleteSelectedItem(BOOL bSelectNext)
{
    const int mark = GetSelectionMark();
    if (!DeleteListItem(mark))
        return FALSE;
    // Deleting row 2 of three leaves two rows, so row 1 is selected.
    if (bSelectNext && GetItemCount() > 0)
        SelectListItem(mark < GetItemCount() ? mark : GetItemCount() - 1);
    return TRUE;
}

void CRListCtrl::SelectListItem(int i)
{
    if (!IsIndexOK(i))
        return;
    // Index -1 addresses every row and clears the old selection first.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(i);
    // Scrolling to the end first makes the list scroll back up to row i, which leaves the rows
    // after it in view.
    EnsureVisible(GetItemCount() - 1, FALSE);
    EnsureVisible(i, FALSE);
}

void CRListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
    CListCtrl::OnLButtonDblClk(nFlags, point);
}
