/*
 * Turns what is typed or picked in the name box into a selection or a new name. Enter runs
 * GoToOrDefine, which tries the text as an existing name, then as a reference, then as a reference
 * with a sheet in front, and at last defines it as a name for the current selection. A picked list
 * entry goes straight to GoToName. Ranges found on either route are selected by SelectRanges, and
 * the focus then goes back to the grid.
 */
#include "apps/qvcalc/views/RangeNameCombo.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/SException.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "apps/qvcalc/views/TextBoxKeys.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CSRangeNameCombo, CComboBox)

namespace {

// The views of the sheet select the ranges (the first one's corner active).
void SelectRanges(CSSpreadView& view, const std::vector<RECT>& ranges)
{
    if (ranges.empty())
        return;
    CSSelectionRecord record;
    record.ranges = ranges;
    record.active = POINT{ranges.front().left, ranges.front().top};
    // The record is a local passed as a CObject pointer, so a receiver has to tell by hint 6 what
    // it really points at, and must not keep the pointer after the call.
    if (CSWorkbook* book = view.GetWorkbook())
        book->UpdateAllViews(nullptr, 6, reinterpret_cast<CObject*>(&record));
    else
        view.OnUpdate(nullptr, 6, &record);
}

bool RectOf(const CCRef* ref, RECT& out)
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ref || !ref->GetRect(c1, r1, c2, r2))
        return false;
    out = CSGridView::Normalize(RECT{c1, r1, c2, r2});
    return true;
}

} // namespace

CSRangeNameCombo::CSRangeNameCombo() = default;
CSRangeNameCombo::~CSRangeNameCombo() = default;

CSSpreadView* CSRangeNameCombo::View() const { return m_frameData ? m_frameData->GetActiveGrid() : nullptr; }

void CSRangeNameCombo::FocusView()
{
    if (CSSpreadView* view = View())
        if (HWND h = view->GetHostWindow())
            ::SetFocus(h);
}

std::u16string CSRangeNameCombo::SelectionText(CSSpreadView& view)
{
    const CSDoc* sheet = view.GetActiveSheet();
    const char16_t separator = sheet ? GetListSeparartor(*const_cast<CSDoc*>(sheet)->ctx()) : u',';
    std::u16string text = u"=";
    bool first = true;
    // Merged cells widen each range first, so a definition covers whole merged blocks. With no
    // ranges the result is a bare equals sign.
    for (const CSRangeNodeView& n : view.GetRangeList()) {
        if (!first)
            text += separator;
        text += view.ReferenceText(view.ExtendOverMergedCells(n.range));
        first = false;
    }
    return text;
}

void CSRangeNameCombo::GoToName(std::u16string_view name)
{
    CSSpreadView* view = View();
    CSWorkbook* book = view ? view->GetWorkbook() : nullptr;
    if (!book)
        return;
    try {
        const CSNamedRegion& region = book->GetNameManager().GetNameOrThrow(name);
        std::vector<RECT> ranges;
        // Areas that yield no rectangle are skipped; when none is left, SelectRanges leaves the
        // selection as it was.
        for (int i = 0; i < region.areas.GetCount(); ++i)
            if (RECT r{}; RectOf(region.areas.GetAt(i), r))
                ranges.push_back(r);
        SelectRanges(*view, ranges);
    } catch (CSException* e) {
        AfxMessageBox(e->GetText(), MB_OK);
        e->Delete();
    }
}

void CSRangeNameCombo::GoToOrDefine()
{
    CSSpreadView* view = View();
    CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
    CSWorkbook* book = view ? view->GetWorkbook() : nullptr;
    if (!sheet || !book || !m_hWnd)
        return;
    CString typed;
    GetWindowText(typed);
    const std::u16string text(typed.GetString(), size_t(typed.GetLength()));
    if (text.empty())
        return;
    CSNameManager& names = book->GetNameManager();
    // Names come first, so a text that is both a name and a readable reference goes to the name.
    if (names.HasName(text)) {
        GoToName(text);
        return;
    }
    // A reference read whole selects itself.
    LPCWSTR p = text.c_str();
    CCRef* ref = nullptr;
    int absFlags = 0;
    if (EatRef(*sheet->ctx(), p, &ref, &absFlags) && ref) {
        std::unique_ptr<CCRef> owned(ref);
        RECT r{};
        // EatRef moves p past what it read, so a zero here means the whole text was a reference.
        // With characters left over, or a cell outside the sheet, the text is tried further down
        // instead.
        if (*p == 0 && RectOf(owned.get(), r) && sheet->IsInBounds(r.right, r.bottom)) {
            SelectRanges(*view, {r});
            return;
        }
    }
    // A reference on a named sheet of the workbook: that sheet shows and selects it.
    p = text.c_str();
    std::u16string sheetName;
    if (_EatSheetRef(*sheet->ctx(), p, sheetName)) {
        const int index = book->FindSheetByName(sheetName);
        LPCWSTR rest = p;
        CCRef* local = nullptr;
        int localFlags = 0;
        if (index >= 0 && EatSpreadRef(*sheet->ctx(), rest, &local, &localFlags) && local) {
            std::unique_ptr<CCRef> owned(local);
            RECT r{};
            if (*rest == 0 && RectOf(owned.get(), r) && sheet->IsInBounds(r.right, r.bottom)) {
                // The sheet is switched before selecting, so that the selection lands on the named
                // sheet and not on the one being left.
                if (index != book->GetActiveSheetIndex())
                    book->SetActiveSheet(index);
                SelectRanges(*view, {r});
                return;
            }
        }
    }
    const std::u16string definition = SelectionText(*view);
    if (!names.DefineName(definition, *sheet->ctx(), sheet->GetSheetIndex(), sheet, text))
        AfxMessageBox(CSMSG_BAD_NAME, MB_OK);
}

void CSRangeNameCombo::RefillNames()
{
    CSSpreadView* view = View();
    CSWorkbook* book = view ? view->GetWorkbook() : nullptr;
    if (!book || !m_hWnd)
        return;
    CString typed;
    // ResetContent empties the edit part as well as the list, so the typed text is saved here and
    // put back at the end.
    GetWindowText(typed);
    ResetContent();
    std::vector<std::u16string> list;
    book->GetNameManager().GetNameList(list);
    for (const std::u16string& name : list)
        AddString(name.c_str());
    SetWindowText(typed);
}

LRESULT CSRangeNameCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam == u'\r') {
        GoToOrDefine();
        FocusView();
        return 0;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CSRangeNameCombo::PreTranslateMessage(MSG* pMsg)
{
    // Keys may be addressed to the edit window inside the combo, hence the IsChild test beside the
    // box's own handle.
    if (pMsg && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && qvcalc::DeliverTextBoxEditingKey(pMsg))
        return TRUE;
    return CComboBox::PreTranslateMessage(pMsg);
}

BOOL CSRangeNameCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) {
        RefillNames();
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
        if (const int item = GetCurSel(); item >= 0) {
            // The name is read from the chosen list entry, because the edit part may still hold
            // the old text when this notification arrives.
            CString name;
            GetLBText(item, name);
            GoToName(std::u16string_view(name.GetString(), size_t(name.GetLength())));
            FocusView();
        }
        return TRUE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}
