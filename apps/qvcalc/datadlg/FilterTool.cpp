/*
 * Turns presses on the auto-filter buttons of header cells into criterion formulas for the active
 * sheet. HitTest accepts a point on such a button, OnLButtonDown opens the list box or the popup
 * menu, and both ways end in ApplyCriterion, which works on the column kept in m_column at
 * opening. The list calls the tool from its own handler, so a list that was chosen from is parked
 * in m_dying and destroyed later. CSToggleAutoFilter sets up what the tool depends on: the sheet's
 * filter range and the decorators in its top row.
 */
#include "apps/qvcalc/datadlg/FilterTool.h"

#include "apps/qvcalc/datadlg/CustomFilterDialog.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/CellDecorators.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"

#include <algorithm>

namespace {

bool Editing(CSGridView& v)
{
    // The cast gives null for a grid view that is no spread view; such a view counts as not
    // editing.
    auto* spread = dynamic_cast<CSSpreadView*>(&v);
    return spread && spread->GetFrameEditMode() != 0;
}

RECT CellRectAt(CSGridView& v, POINT pt, POINT cell)
{
    // A cell travels as a POINT with the column in x and the row in y. The pane under the point is
    // passed along, so the rectangle belongs to the pane that was pressed.
    return v.RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, v.PaneAtPoint(pt));
}

// Right and bottom edges are outside: a button from x 80 to 96 contains 95 but not 96.
bool Inside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

} // namespace

// ---- the list ----

CSFilterList::CSFilterList(CSFilterTool& tool, int column, int row, CSFilterListEntries entries)
    : m_tool(tool), m_column(column), m_row(row), m_entries(std::move(entries))
{
}

void CSFilterList::choose()
{
    CSGridView* view = m_tool.GetView();
    CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
    if (!sheet || !m_hWnd)
        return;
    // The custom dialog gets the values without the fixed entries. FirstValue() answers at least 2
    // even for an empty list, so min keeps the start iterator within the vector.
    std::vector<std::u16string> values(m_entries.items.begin() + std::min<size_t>(m_entries.items.size(), size_t(m_entries.FirstValue())),
                                       m_entries.items.end());
    CWnd* parent = GetParent();
    auto custom = [&](CCFormula** result) {
        CSCustomFilterDialog dialog(parent, m_column, m_row, *sheet->ctx(), values);
        if (dialog.DoModal() != IDOK)
            return false;
        *result = dialog.TakeResult();
        return true;
    };
    CCFormula* criterion = nullptr;
    // A null criterion with a true answer is still applied, as it stands for "all". False means
    // that the custom dialog gave no result, and the list goes without touching the sheet.
    if (CriterionForEntry(m_entries, GetCurSel(), m_column, m_row, custom, &criterion))
        m_tool.ApplyCriterion(criterion);
    else
        m_tool.DismissList();
}

void CSFilterList::cancel()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

// ---- the tool ----

CSFilterTool::CSFilterTool(CSGridView* view) : CSGridSelTool(view)
{
    m_nCursorId = kCursorId;
    const CSAppSettings& settings = CSAppSettings::Get();
    // CreatePointFont counts in tenths of a point: size 10 is passed as 100.
    m_font.CreatePointFont(int(settings.fontSize) * 10, settings.fontName.c_str());
}

CSFilterTool::~CSFilterTool() { CloseList(); }

BOOL CSFilterTool::HitTest(UINT flags, POINT pt, int kind)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    // Cell editing blocks the tool for kind 0; the other kinds are tested regardless.
    if (!sheet || !sheet->HasAutoFilter() || (kind == 0 && Editing(v)))
        return FALSE;
    const RECT cells = v.GetCellAreaRect();
    if (pt.x < cells.left || pt.y < cells.top || !CSGridSelTool::HitTest(flags, pt, kind))
        return FALSE;
    const POINT cell = v.CellAtClientPoint(pt);
    const CSCell* c = sheet->FindCell(WORD(cell.y), BYTE(cell.x));
    return c && c->HasDecorator(kDecorator) && Inside(CSDecoratorRect(kDecorator, CellRectAt(v, pt, cell)), pt);
}

BOOL CSFilterTool::OnLButtonDown(UINT, POINT pt)
{
    // A second press on a button closes the list it opened.
    if (m_list) {
        CloseList();
        return FALSE;
    }
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    const POINT cell = v.CellAtClientPoint(pt);
    const CSCell* c = sheet ? sheet->FindCell(WORD(cell.y), BYTE(cell.x)) : nullptr;
    if (!c || !c->HasDecorator(kDecorator))
        return FALSE;
    const RECT cellRect = CellRectAt(v, pt, cell);
    const RECT button = CSDecoratorRect(kDecorator, cellRect);
    // The integer division gives an odd pixel to the right half: a button from 80 to 97 splits
    // into 80 to 87 for the list and 88 to 96 for the menu.
    const RECT rightHalf{button.left + (button.right - button.left) / 2, button.top, button.right, button.bottom};
    if (Inside(rightHalf, pt))
        OpenMenu(cell, cellRect);
    else
        OpenList(cell, cellRect);
    return FALSE;
}

BOOL CSFilterTool::OnRButtonDown(UINT, POINT)
{
    CloseList();
    return TRUE;
}

void CSFilterTool::Cancel()
{
    CloseList();
    CSGridSelTool::Cancel();
}

void CSFilterTool::CloseList()
{
    // Each window is destroyed before the object that wraps it. Both pointers end up null, so a
    // second call does nothing.
    if (m_list && m_list->m_hWnd)
        m_list->DestroyWindow();
    m_list.reset();
    if (m_dying && m_dying->m_hWnd)
        m_dying->DestroyWindow();
    m_dying.reset();
}

void CSFilterTool::DismissList()
{
    // The list may be choosing right now: it is hidden and freed at the next opening or close,
    // never under its own handler.
    if (!m_list)
        return;
    if (m_list->m_hWnd)
        m_list->ShowWindow(SW_HIDE);
    if (m_dying && m_dying->m_hWnd)
        m_dying->DestroyWindow();
    // The move leaves m_list null, so the next press on a button opens a new list instead of
    // closing one.
    m_dying = std::move(m_list);
}

void CSFilterTool::ApplyCriterion(CCFormula* criterion)
{
    // Ownership starts here and the formula is deleted on return, also when there is no sheet. The
    // sheet gets a pointer that is good for the length of the call.
    std::unique_ptr<CCFormula> owned(criterion);
    DismissList();
    // m_column is -1 until a list or menu has been opened.
    if (CSDoc* sheet = m_pView->GetActiveSheet(); sheet && m_column >= 0)
        sheet->ApplyFilterCriterion(m_column, owned.get());
    m_pView->Invalidate(TRUE);
}

void CSFilterTool::OpenList(POINT cell, const RECT& cellRect)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    HWND host = v.GetHostWindow();
    if (!sheet || !host)
        return;
    CloseList();
    m_list = std::make_unique<CSFilterList>(*this, int(cell.x), int(cell.y),
                                            CollectFilterListEntries(*sheet, int(cell.x), int(cell.y)));
    const RECT r{cellRect.left, cellRect.bottom, cellRect.right, cellRect.bottom + 200};
    // LBS_SORT is left out on purpose of position: the strings stay in the order of items, and
    // choose() uses the selected position as an index into them.
    if (!m_list->Create(WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, r, CWnd::FromHandle(host), IdList)) {
        // A null m_list is what tells OnLButtonDown that no list is open, so a list without a
        // window must not stay.
        m_list.reset();
        return;
    }
    if (m_font.GetSafeHandle())
        m_list->SetFont(&m_font, FALSE);
    for (const std::u16string& item : m_list->Entries().items)
        m_list->AddString(item.c_str());
    m_column = int(cell.x);
    m_list->ShowWindow(SW_SHOW);
    m_list->SetFocus();
}

void CSFilterTool::OpenMenu(POINT cell, const RECT& cellRect)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    HWND host = v.GetHostWindow();
    if (!sheet || !host)
        return;
    m_column = int(cell.x);
    const CSFilterMenuGroups groups = CollectFilterMenuGroups(*sheet, int(cell.x));
    if (groups.Groups().empty())
        return;
    HMENU menu = ::CreatePopupMenu();
    std::vector<std::u16string> texts; // item id i + 1 shows texts[i]
    for (const auto& [prefix, strings] : groups.Groups()) {
        // A prefix with a single text becomes a plain item, one with several a submenu. With
        // 4-character prefixes, "Apple" alone is an item, while "Apple" and "Apply" share the
        // submenu "Appl".
        if (strings.size() == 1) {
            texts.push_back(strings.front());
            ::AppendMenuW(menu, MF_STRING, UINT_PTR(texts.size()), texts.back().c_str());
            continue;
        }
        // Once attached with MF_POPUP, the submenu is destroyed together with its parent menu.
        HMENU sub = ::CreatePopupMenu();
        for (const std::u16string& s : strings) {
            texts.push_back(s);
            ::AppendMenuW(sub, MF_STRING, UINT_PTR(texts.size()), s.c_str());
        }
        ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), prefix.c_str());
    }
    POINT corner{cellRect.right, cellRect.top};
    ::ClientToScreen(host, &corner);
    // Returned, not posted: no command reaches the view's window.
    const UINT id = UINT(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, corner.x, corner.y, 0, host, nullptr));
    ::DestroyMenu(menu);
    // TrackPopupMenu returns 0 when nothing was picked, which is why the item ids start at 1.
    if (id >= 1 && id <= texts.size())
        ApplyCriterion(MakeExactCriterion(int(cell.x), int(cell.y), texts[id - 1]));
}

// ---- the toggle ----

void CSToggleAutoFilter(CSSpreadView& view)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || view.GetFrameEditMode() != 0)
        return;
    CSRange range;
    if (sheet->HasAutoFilter()) {
        // Read before the filter is removed: the range is still needed to find the header cells
        // and to repaint them.
        range = sheet->GetFilterRange();
        sheet->RemoveAutoFilter();
        sheet->SetDirty();
        for (int col = range.left; col <= range.right; ++col)
            if (CSCell* cell = sheet->FindCell(WORD(range.top), BYTE(col)))
                cell->RemoveFilterDecorator();
    } else {
        if (view.GetRangeList().empty())
            return;
        const RECT first = CSGridView::Normalize(view.GetRangeList().front().range);
        range = CSRange{first.left, first.top, first.right, first.bottom};
        if (range.left == range.right && range.top == range.bottom) {
            bool header = false;
            const CSRange region = sheet->GetCurrentRegion(range.left, range.top, header);
            // The region replaces the single cell only if it contains that cell.
            if (region.left <= range.left && region.right >= range.right && region.top <= range.top &&
                region.bottom >= range.bottom)
                range = region;
        }
        for (int col = range.left; col <= range.right; ++col) {
            // The button is kept in the cell, so a header position without a cell gets one first.
            CSCell* cell = sheet->GetOrCreateCell(WORD(range.top), BYTE(col));
            if (!cell)
                continue;
            if (!cell->IsValueText()) {
                // A header cell without a value is given a text value; one that holds a value
                // keeps it.
                if (cell->GetValue().IsEmpty()) {
                    CCCellValue empty;
                    empty.SetText(u"");
                    cell->SetValue(*sheet->ctx(), empty);
                }
            }
            // Keeps a cell that already carries the button from getting a second one.
            if (!cell->HasDecorator(CSFilterTool::kDecorator))
                cell->AddDecorator(CSFilterTool::kDecorator);
        }
        sheet->SetAutoFilter(range);
        sheet->SetDirty();
    }
    const RECT header = view.RangeToClientRect(RECT{range.left, range.top, range.right, range.top}, 0);
    view.InvalidateRect(&header, TRUE);
    view.Invalidate(TRUE);
}
