/*
 * Keeps the names list and the two text boxes of the dialog in step with the workbook's name
 * manager. Opening fills the list and picks a name that matches the selection; after that
 * OnCommand routes the buttons and list clicks to the public methods. Each change goes to the name
 * manager first and to the list afterwards, so a refused definition leaves the list alone. Both
 * delete methods finish by having ShowSelectedName refresh the boxes. Without a workbook the names
 * stay untouched.
 */
#include "apps/qvcalc/views/RangeNameDialog.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/SException.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Ref.h"

#include <string>
#include <vector>

namespace {

std::u16string TextOf(const CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// The names list, spoken to through its messages.
struct NameList {
    // Only a borrowed window handle; the list box itself holds the strings and the current choice.
    HWND h;
    explicit operator bool() const { return h != nullptr; }
    int Count() const { return int(::SendMessageW(h, LB_GETCOUNT, 0, 0)); }
    int Current() const { return int(::SendMessageW(h, LB_GETCURSEL, 0, 0)); }
    void Choose(int at) const { ::SendMessageW(h, LB_SETCURSEL, WPARAM(at), 0); }
    int Add(const std::u16string& text) const
    {
        return int(::SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    int Find(const std::u16string& text) const
    {
        // This message ignores case, so a name that differs only in case counts as already listed;
        // -1 searches from the top.
        return int(::SendMessageW(h, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())));
    }
    void Remove(int at) const { ::SendMessageW(h, LB_DELETESTRING, WPARAM(at), 0); }
    void Clear() const { ::SendMessageW(h, LB_RESETCONTENT, 0, 0); }
    std::u16string Text(int at) const
    {
        // A bad index gives LB_ERR, which is -1, and so ends up as an empty string.
        const int n = int(::SendMessageW(h, LB_GETTEXTLEN, WPARAM(at), 0));
        if (n <= 0)
            return {};
        // LB_GETTEXT also writes a terminating zero, so the buffer has one extra character that is
        // cut off again below.
        std::u16string text(size_t(n) + 1, u'\0');
        ::SendMessageW(h, LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(n));
        return text;
    }
};

NameList ListOf(HWND dialog) { return NameList{::GetDlgItem(dialog, CSIDC_RANGE_NAMES)}; }

} // namespace

CSRangeNameDialog::CSRangeNameDialog(CWnd* parent, CSSpreadView* view) : CXHelpDialog(CSIDD_RANGE_NAME, parent), m_view(view)
{
}

CSRangeNameDialog::~CSRangeNameDialog() = default;

BOOL CSRangeNameDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CSWorkbook* book = m_view ? m_view->GetWorkbook() : nullptr;
    const NameList list = ListOf(m_hWnd);
    if (!book || !list)
        return TRUE;
    const std::u16string selection = CSRangeNameCombo::SelectionText(*m_view);
    SetDlgItemText(CSIDC_RANGE_REFERENCE, selection.c_str());
    std::vector<RECT> selected;
    for (const CSRangeNodeView& n : m_view->GetRangeList())
        selected.push_back(CSGridView::Normalize(m_view->ExtendOverMergedCells(n.range)));
    // A name stands for the selection when its areas are the selected ranges, in order.
    auto standsForSelection = [&](const CSNamedRegion& region) {
        // Count and order both matter: a name for A1:B2 and D4 does not match a selection made as
        // D4 and then A1:B2.
        if (region.areas.GetCount() != int(selected.size()))
            return false;
        for (int i = 0; i < region.areas.GetCount(); ++i) {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            const CCRef* ref = region.areas.GetAt(i);
            const RECT& s = selected[size_t(i)];
            if (!ref || !ref->GetRect(c1, r1, c2, r2) || c1 != s.left || r1 != s.top || c2 != s.right || r2 != s.bottom)
                return false;
        }
        return true;
    };
    std::vector<std::u16string> names;
    book->GetNameManager().GetNameList(names);
    int chosen = -1;
    for (const std::u16string& name : names) {
        // chosen keeps a list index, which holds only as long as later names are added behind it.
        const int at = list.Add(name);
        // The name that stands for the selection is the one offered.
        if (chosen < 0)
            try {
                if (standsForSelection(book->GetNameManager().GetNameOrThrow(name)))
                    chosen = at;
            } catch (CSException* e) {
                // A name that cannot be looked up stays in the list and is merely not offered.
                e->Delete();
            }
    }
    if (chosen >= 0) {
        list.Choose(chosen);
        SetDlgItemText(CSIDC_RANGE_NAME, list.Text(chosen).c_str());
        ::SetFocus(list.h);
    } else {
        ::SetFocus(::GetDlgItem(m_hWnd, CSIDC_RANGE_NAME));
    }
    return FALSE; // the focus is set
}

BOOL CSRangeNameDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case CSIDC_RANGE_ADD:
        AddName();
        return TRUE;
    case CSIDC_RANGE_DELETE:
        DeleteSelectedName();
        return TRUE;
    case CSIDC_RANGE_DELETE_ALL:
        DeleteAllNames();
        return TRUE;
    case CSIDC_RANGE_NAMES:
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            ShowSelectedName();
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CSRangeNameDialog::AddName()
{
    CSWorkbook* book = m_view ? m_view->GetWorkbook() : nullptr;
    CSDoc* sheet = m_view ? m_view->GetActiveSheet() : nullptr;
    const NameList list = ListOf(m_hWnd);
    if (!book || !sheet || !list)
        return;
    const std::u16string name = TextOf(*this, CSIDC_RANGE_NAME), reference = TextOf(*this, CSIDC_RANGE_REFERENCE);
    try {
        // A refusal comes back in two ways, as false or as a thrown CSException with its own text;
        // both leave before the list is touched.
        if (!book->GetNameManager().DefineName(reference, *sheet->ctx(), sheet->GetSheetIndex(), sheet, name)) {
            AfxMessageBox(CSMSG_BAD_NAME, MB_OK);
            return;
        }
    } catch (CSException* e) {
        AfxMessageBox(e->GetText(), MB_OK);
        e->Delete();
        return;
    }
    // Redefining an existing name must not list it twice.
    int at = list.Find(name);
    if (at < 0)
        at = list.Add(name);
    list.Choose(at);
}

void CSRangeNameDialog::ShowSelectedName()
{
    CSWorkbook* book = m_view ? m_view->GetWorkbook() : nullptr;
    const NameList list = ListOf(m_hWnd);
    const int at = list ? list.Current() : -1;
    if (!book || at < 0) {
        SetDlgItemText(CSIDC_RANGE_NAME, u"");
        SetDlgItemText(CSIDC_RANGE_REFERENCE, u"");
        return;
    }
    const std::u16string name = list.Text(at);
    SetDlgItemText(CSIDC_RANGE_NAME, name.c_str());
    try {
        const CSNamedRegion& region = book->GetNameManager().GetNameOrThrow(name);
        SetDlgItemText(CSIDC_RANGE_REFERENCE, CSNameManager::GetNameAreasText(region, m_view->GetActiveSheet()).c_str());
    } catch (CSException* e) {
        e->Delete();
    }
}

void CSRangeNameDialog::DeleteSelectedName()
{
    CSWorkbook* book = m_view ? m_view->GetWorkbook() : nullptr;
    const NameList list = ListOf(m_hWnd);
    const int at = list ? list.Current() : -1;
    if (!book || at < 0)
        return;
    // The name's text is read from the list, so the workbook entry has to go before the list entry
    // does.
    book->GetNameManager().DeleteName(list.Text(at));
    list.Remove(at);
    // With three names, deleting index 1 leaves index 1 chosen, which was the third; deleting
    // index 2 falls back to index 1. When the list runs empty nothing is chosen.
    if (const int count = list.Count(); count > 0)
        list.Choose(at < count ? at : count - 1);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the boxes have to be refreshed by hand.
    ShowSelectedName();
    ::SetFocus(list.h);
    m_view->UpdateFormatControls(64);
}

void CSRangeNameDialog::DeleteAllNames()
{
    CSWorkbook* book = m_view ? m_view->GetWorkbook() : nullptr;
    const NameList list = ListOf(m_hWnd);
    if (!book || !list)
        return;
    book->GetNameManager().RemoveAllItems();
    list.Choose(-1);
    list.Clear();
    // With no current entry left, this empties both boxes.
    ShowSelectedName();
    m_view->UpdateFormatControls(64);
}
