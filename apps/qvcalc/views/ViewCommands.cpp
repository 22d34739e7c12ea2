/*
 * Runs the sheet view's layout commands by number and tells menus whether each is on, checked and
 * how two of them are worded. Run takes an id only if Handles lists it, then needs an active sheet
 * and IsEnabled's consent before it reads the active cell and switches on the id. A new command
 * therefore needs an entry in Handles as well as a case in Run. Nothing is stored here: CheckState
 * reads back the sheet flags that Run toggles. The cases change the sheet first and refresh the
 * view after, since the view paints from the sheet.
 */
#include "apps/qvcalc/views/ViewCommands.h"

#include "apps/qvcalc/datadlg/GotoDialog.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SpellWalker.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/HeaderFooterEditors.h"
#include "apps/qvcalc/printing/PageBreakDialog.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/GridTools.h"
#include "apps/qvcalc/views/RangeNameDialog.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

// RDW_UPDATENOW paints before the call returns, where the Invalidate used by other commands only
// marks the window for a later paint. A view without a host window is passed over.
void Redraw(CSSpreadView& view)
{
    if (HWND h = view.GetHostWindow())
        ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Frozen columns and rows from the selection; a band wider (taller) than the cell area freezes
// half of what shows.
void Freeze(CSSpreadView& view, CSDoc& sheet)
{
    // The command is a toggle: frozen lines of either kind are released whatever is selected, so
    // frozen columns must be released before rows can be frozen with them.
    if (sheet.HasFrozenColumns() || sheet.HasFrozenRows()) {
        sheet.SetFrozenPanes(0, 0);
        view.OnUpdate(nullptr, 17, nullptr);
        return;
    }
    const RECT R = view.GetSelectionRange();
    // A band over the full width has no column edge to freeze at, and one over the full height no
    // row edge; -1 marks that. Rows 0 to 2 selected across all columns give lastCol -1 and lastRow
    // 2, so SetFrozenPanes gets 0 and 3. With the whole sheet selected both are -1, and nothing
    // freezes.
    const bool wholeColumns = R.top == 0 && R.bottom >= sheet.GetLastRow();
    const bool wholeRows = R.left == 0 && R.right >= sheet.GetLastColumn();
    int lastCol = wholeRows ? -1 : R.right, lastRow = wholeColumns ? -1 : R.bottom;
    const RECT visible = view.GetPaneCellRange(0);
    const SIZE area = view.GetClientSize();
    if (lastCol >= 0) {
        int left = 0, right = 0, dummy = 0;
        // Only the outer edges count, so dummy takes the inner ones. A band that fills the area
        // exactly is halved too, as it would leave no column to scroll. With columns 0 to 9
        // showing, lastCol becomes (0 + 9) / 2 = 4 and five columns freeze.
        view.GetColumnExtent(R.left, &left, &dummy);
        view.GetColumnExtent(R.right, &dummy, &right);
        if (right - left >= area.cx)
            lastCol = (visible.left + visible.right) / 2;
    }
    if (lastRow >= 0) {
        int top = 0, bottom = 0, dummy = 0;
        view.GetRowExtent(R.top, &top, &dummy);
        view.GetRowExtent(R.bottom, &dummy, &bottom);
        if (bottom - top >= area.cy)
            lastRow = (visible.top + visible.bottom) / 2;
    }
    // The sheet freezes from its first line up to the last one named.
    sheet.SetFrozenPanes(lastCol + 1, lastRow + 1);
    view.OnUpdate(nullptr, 17, nullptr);
}

} // namespace

// Tests what Freeze tests first, so the text tells which way the next run goes. Without a sheet
// the text is the one for nothing frozen.
std::u16string CSViewCommands::FreezeText(const CSSpreadView& view)
{
    const CSDoc* sheet = view.GetActiveSheet();
    CString s;
    s.LoadString(sheet && (sheet->HasFrozenColumns() || sheet->HasFrozenRows()) ? 10139 : 10138);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

std::u16string CSViewCommands::ProtectText(const CSSpreadView& view)
{
    const CSDoc* sheet = view.GetActiveSheet();
    CString s;
    s.LoadString(sheet && sheet->IsProtected() ? 10088 : 10087);
    return std::u16string(s.GetString(), size_t(s.GetLength())) + u"...";
}

// Answers for any id: one that Handles refuses falls to the default and is on outside cell
// editing. A TRUE here is no sign that Run takes the command.
BOOL CSViewCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    switch (id) {
    case ID_S_SET_PRINT_AREA:
    case ID_S_CLEAR_PRINT_AREA: {
        CSDoc* sheet = view.GetActiveSheet();
        return view.GetFrameEditMode() == 0 && sheet && !sheet->GetWholeSheetFlag();
    }
    // These ask for neither a sheet nor the end of cell editing. Run makes its own test for the
    // sheet before it acts on them.
    case ID_S_VIEW_PAGEBREAKS:
    case ID_S_TOOLS_AUTOCALC:
    case ID_S_ROW_BREAK:
    case ID_S_COLUMN_BREAK:
    case ID_S_REMOVE_BREAKS:
    case ID_S_FREEZE_TOP_ROW:
    case ID_S_FREEZE_FIRST_COLUMN:
        return TRUE;
    // Run calls through this pointer without a test of its own, so this check must stay as long as
    // that call does.
    case ID_S_SELECTION_MENU:
        return view.GetSelectionTool() != nullptr;
    case ID_S_TOOLS_THESAURUS:
    case ID_THESAURUS: {
        // A word to look up needs a language and a cell that can hold one; the cell must not be
        // under edit, whose text would overwrite the chosen word.
        const CSDoc* sheet = view.GetActiveSheet();
        const POINT a = view.GetActiveCell();
        return view.GetFrameEditMode() == 0 && CSAppSettings::Get().spellLanguage != -1 && sheet &&
               sheet->GetColumnCount(a.x) != 0 && sheet->HasCellsInRow(a.y);
    }
    default:
        return view.GetFrameEditMode() == 0;
    }
}

// Without a sheet the commands that carry a mark give 0, not -1, so a caller can still tell them
// from those that have none. With a sheet, preview and normal view are opposites and exactly one
// of them is 1.
int CSViewCommands::CheckState(const CSSpreadView& view, UINT id)
{
    CSDoc* sheet = view.GetActiveSheet();
    switch (id) {
    case ID_S_VIEW_PAGEBREAKVIEW: return sheet && sheet->GetPageBreakPreview() ? 1 : 0;
    case ID_S_VIEW_NORMAL: return sheet && !sheet->GetPageBreakPreview() ? 1 : 0;
    case ID_S_PRINT_AREA_OVERRIDE:
        return sheet && sheet->GetWholeSheetFlag() ? 1 : 0;
    case ID_S_VIEW_FORMULAS: return sheet && sheet->IsShowingFormulas() ? 1 : 0;
    case ID_S_VIEW_PAGEBREAKS: return sheet && sheet->GetShowPageBreaks() ? 1 : 0;
    case ID_S_VIEW_FORMULAMARKS: return sheet && sheet->GetShowFormulaMarks() ? 1 : 0;
    case ID_S_TOOLS_AUTOCALC: return sheet && sheet->GetAutoCalc() ? 1 : 0;
    default: return -1;
    }
}

// The comparison with 1 matters: -1, the answer for a command without a mark, would count as true
// if it were returned as a BOOL.
BOOL CSViewCommands::IsChecked(const CSSpreadView& view, UINT id) { return CheckState(view, id) == 1; }

// Must be kept in step with the switch in Run. An id listed here without a case there would be
// reported as taken and do nothing.
bool CSViewCommands::Handles(UINT id)
{
    switch (id) {
    case ID_S_VIEW_FORMULAS: case ID_S_VIEW_PAGEBREAKS: case ID_S_TOOLS_AUTOCALC: case ID_S_TOOLS_CALCULATENOW:
    case ID_S_STANDARD_WIDTH: case ID_S_STANDARD_HEIGHT: case ID_S_ROW_BREAK: case ID_S_COLUMN_BREAK:
    case ID_S_REMOVE_BREAKS: case ID_S_WINDOW_FREEZE: case ID_S_WINDOW_FREEZE2: case ID_S_FREEZE_TOP_ROW:
    case ID_S_FREEZE_FIRST_COLUMN: case ID_EDIT_SELECT_ALL: case ID_S_SCROLL_TO_ACTIVE: case ID_S_VIEW_PAGEBREAKVIEW:
    case ID_S_VIEW_NORMAL: case ID_S_SET_PRINT_AREA: case ID_S_CLEAR_PRINT_AREA: case ID_S_PRINT_AREA_OVERRIDE:
    case ID_S_INSERT_RANGENAME: case ID_S_VIEW_FORMULAMARKS: case ID_S_TOOLS_PROTECT: case ID_S_INSERT_PAGEBREAK:
    case ID_S_EDIT_GOTO: case ID_S_FORMAT_HEADERFOOTER: case ID_S_TOOLS_THESAURUS: case ID_THESAURUS:
    case ID_S_SELECTION_MENU:
        return true;
    default:
        return false;
    }
}

// The result tells whether the id belongs to this group, not whether anything changed: it is TRUE
// also without a sheet, for a disabled command and after a cancelled dialog.
BOOL CSViewCommands::Run(CSSpreadView& view, UINT id)
{
    if (!Handles(id))
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || !IsEnabled(view, id))
        return TRUE;
    // Stands before the switch so that every case, dialogs included, runs after it; a view without
    // a workbook skips it.
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    const POINT a = view.GetActiveCell();
    switch (id) {
    case ID_S_INSERT_RANGENAME: {
        CSRangeNameDialog dialog(AfxGetMainWnd(), &view);
        dialog.DoModal();
        return TRUE;
    }
    case ID_S_VIEW_FORMULAS:
        sheet->SetShowFormulas(!sheet->IsShowingFormulas());
        view.Invalidate(TRUE);
        break;
    case ID_S_VIEW_FORMULAMARKS:
        sheet->SetShowFormulaMarks(!sheet->GetShowFormulaMarks());
        view.Invalidate(TRUE);
        break;
    case ID_S_TOOLS_PROTECT:
        sheet->DoProtectionDialog(CWnd::FromHandle(view.GetHostWindow()));
        Redraw(view);
        break;
    case ID_S_INSERT_PAGEBREAK: {
        CSPageBreakDialog dialog(AfxGetMainWnd());
        // The dialog must be loaded before the two copies are taken, for they are what its answer
        // is compared with. OK with both boxes unchanged is treated like Cancel and leaves the
        // sheet alone.
        LoadPageBreaks(*sheet, a.x, a.y, dialog);
        const int rowBreak = dialog.rowBreak, columnBreak = dialog.columnBreak;
        if (dialog.DoModal() != IDOK || (dialog.rowBreak == rowBreak && dialog.columnBreak == columnBreak))
            break;
        ApplyPageBreaks(*sheet, a.x, a.y, dialog.rowBreak, dialog.columnBreak);
        if (sheet->GetPageBreakPreview())
            Redraw(view);
        break;
    }
    case ID_S_EDIT_GOTO: {
        CSGotoDialog dialog(sheet, *sheet->ctx(), CWnd::FromHandle(view.GetHostWindow()));
        // The lambda holds the view by reference, which is sound because the dialog ends inside
        // this block. The target is the head of a linked list and itself a range, so the record
        // has at least one entry when front() is read. The active cell is taken after Normalize,
        // from the first range's left and top, and the scroll follows the selection.
        dialog.selectAndScroll = [&view](const CSRangeNode& target, int) {
            CSSelectionRecord record;
            for (const CSRangeNode* n = &target; n; n = n->next.get())
                record.ranges.push_back(CSGridView::Normalize(RECT{n->left, n->top, n->right, n->bottom}));
            record.active = POINT{record.ranges.front().left, record.ranges.front().top};
            view.OnUpdate(nullptr, 6, &record);
            view.ScrollCellIntoView(record.active);
        };
        dialog.DoModal();
        return TRUE;
    }
    case ID_S_SELECTION_MENU:
        // The keyboard's way to the selection's context menu.
        view.GetSelectionTool()->ShowContextMenu();
        return TRUE;
    case ID_S_TOOLS_THESAURUS:
    case ID_THESAURUS: {
        CSSpellThes thesaurus(sheet, view.GetHostWindow());
        thesaurus.InitSettings(a, RECT{a.x, a.y, a.x, a.y});
        std::u16string text = sheet->GetCellValueText(a.x, a.y);
        if (text.size() > size_t(CSSpellThes::kTextCapacity))
            text.resize(size_t(CSSpellThes::kTextCapacity));
        // Only a result of 1 writes to the cell; any other leaves its text as it was.
        if (thesaurus.ThessCheckWord(text, POINT{0, 0}) == 1) {
            sheet->SetCellTextAt(a, text);
            view.Invalidate(TRUE);
        }
        return TRUE;
    }
    case ID_S_FORMAT_HEADERFOOTER: {
        CSFormatHeaderFooterDialog dialog(AfxGetMainWnd(), CSAppSettings::Get().metric == 0);
        dialog.header = sheet->GetHeader();
        dialog.footer = sheet->GetFooter();
        dialog.firstPage = sheet->GetFirstPageNumber();
        // The dialog works on copies, so Cancel changes neither the header, the footer, the first
        // page number nor the sheet's dirty state.
        if (dialog.DoModal() == IDOK) {
            sheet->SetHeader(dialog.header);
            sheet->SetFooter(dialog.footer);
            sheet->SetFirstPageNumber(dialog.firstPage);
            sheet->SetDirty(); // the workbook keeps the new headers only if it is saved
        }
        return TRUE;
    }
    case ID_S_VIEW_PAGEBREAKS:
        sheet->SetShowPageBreaks(!sheet->GetShowPageBreaks());
        view.Invalidate(TRUE);
        break;
    case ID_S_VIEW_PAGEBREAKVIEW:
    case ID_S_VIEW_NORMAL:
        // The preview command toggles, while the normal view command only ever turns the preview
        // off. Choosing normal view twice changes nothing; choosing the preview twice returns to
        // normal view.
        sheet->SetPageBreakPreview(id == ID_S_VIEW_PAGEBREAKVIEW ? !sheet->GetPageBreakPreview() : FALSE);
        view.Invalidate(TRUE);
        break;
    case ID_S_SET_PRINT_AREA:
    case ID_S_CLEAR_PRINT_AREA: {
        // Each selected range becomes a print area after those set before.
        if (id == ID_S_CLEAR_PRINT_AREA) {
            sheet->ClearPrintRanges();
        } else {
            CSRangeNode list;
            // The head node is itself an entry, so the first range must replace it; appending from
            // the start would leave a blank range in front. If first is still true after the loop
            // there was no range, and the sheet's areas are not touched.
            bool first = true;
            for (const CSRangeNodeView& n : view.GetRangeList()) {
                const CSRange r{n.range.left, n.range.top, n.range.right, n.range.bottom};
                if (first)
                    list = CSRangeNode(sheet, r);
                else
                    list.Append(sheet, r);
                first = false;
            }
            if (!first)
                sheet->SetPrintRangesFromList(list);
        }
        sheet->SetDirty();
        if (sheet->GetPageBreakPreview())
            Redraw(view);
        break;
    }
    case ID_S_PRINT_AREA_OVERRIDE: {
        // While this flag is on, IsEnabled refuses to set or clear print areas; running the
        // command again gives both back.
        sheet->ToggleWholeSheetFlag();
        if (sheet->GetPageBreakPreview())
            Redraw(view);
        break;
    }
    case ID_S_TOOLS_AUTOCALC:
        sheet->SetAutoCalc(!sheet->GetAutoCalc(), true);
        break;
    case ID_S_TOOLS_CALCULATENOW:
        sheet->RecalculateAll();
        view.Invalidate(TRUE);
        break;
    case ID_S_STANDARD_WIDTH:
    case ID_S_STANDARD_HEIGHT:
        // The loop walks a vector of its own, so a change to the view's ranges while sizes are
        // being set cannot upset it.
        for (const CSRangeNodeView& n : std::vector<CSRangeNodeView>(view.GetRangeList())) {
            const RECT r = CSGridView::Normalize(n.range);
            const CSRange range{r.left, r.top, r.right, r.bottom};
            // The standard width in the sheet's own units: twice as wide while formulas show.
            if (id == ID_S_STANDARD_WIDTH)
                sheet->SetColumnWidths(range, CSAppSettings::Get().columnSize * (sheet->IsShowingFormulas() ? 2 : 1));
            else
                sheet->SetRowHeights(range, CSAppSettings::Get().rowSize);
        }
        // The maps are rebuilt once, after the last range and before the repaint, so that the
        // cells are drawn at their new sizes.
        view.RecalcAllMaps();
        view.Invalidate(TRUE);
        break;
    case ID_S_ROW_BREAK:
        // The call sets the column's and the row's break together, in that order, so the column's
        // present state is passed back in to survive. At cell (3, 7) with a break already at
        // column 3 it gets true and true; without one, false and true. The column break command
        // mirrors this.
        sheet->SetPageBreaksAt(a.x, a.y, sheet->GetColumnPageBreak(a.x) != 0, true);
        Redraw(view);
        break;
    case ID_S_COLUMN_BREAK:
        sheet->SetPageBreaksAt(a.x, a.y, true, sheet->GetRowPageBreak(a.y) != 0);
        Redraw(view);
        break;
    case ID_S_REMOVE_BREAKS:
        sheet->ClearPageBreaksAt(a.x, a.y, true, true);
        if (sheet->GetPageBreakPreview())
            Redraw(view);
        break;
    case ID_S_WINDOW_FREEZE:
    case ID_S_WINDOW_FREEZE2:
        Freeze(view, *sheet);
        break;
    case ID_S_FREEZE_TOP_ROW:
    case ID_S_FREEZE_FIRST_COLUMN: {
        // The first visible line alone is frozen. The sheet counts frozen lines from its first,
        // so it keeps all up to that one; the view's frozen pane starts at it, and the lines
        // above stay scrolled out as they were.
        const bool rows = id == ID_S_FREEZE_TOP_ROW;
        const int first = rows ? view.RowMap().m_nFirst : view.ColumnMap().m_nFirst;
        sheet->SetFrozenPanes(rows ? 0 : first + 1, rows ? first + 1 : 0);
        view.OnUpdate(nullptr, 17, nullptr);
        const int line[2] = {first, first};
        view.SetFrozenPanes(nullptr, nullptr);
        view.SetFrozenPanes(rows ? nullptr : line, rows ? line : nullptr);
        break;
    }
    case ID_EDIT_SELECT_ALL:
        // The view is scrolled to the first cell and painted there before the selection changes.
        // The range includes its last column and row, so the sheet's last indexes are passed
        // without adding one.
        view.ScrollCellIntoView(POINT{0, 0});
        view.UpdateWindow();
        view.SetCurrentRange(RECT{0, 0, sheet->GetLastColumn(), sheet->GetLastRow()}, POINT{0, 0});
        view.Invalidate(TRUE);
        break;
    case ID_S_SCROLL_TO_ACTIVE:
        view.ScrollCellIntoView(a);
        break;
    default:
        break;
    }
    return TRUE;
}
