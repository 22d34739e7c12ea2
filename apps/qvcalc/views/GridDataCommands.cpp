/*
 * Carries out the grid's data commands on the view's selection or active cell. Run maps a command
 * id to its action and reports whether the id belongs to this group; Handles answers the same
 * question without running anything. Case changes, validation, text to columns and saving read the
 * view's range list and put each range's corners in order before using it. Case changes and
 * validation also cut ranges down through LimitToUsed, so that selecting a column does not mean a
 * visit to each of its rows. The functions that edit, filter or save return at once when the view
 * has no active sheet.
 */
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/CommentTool.h"
#include "apps/qvcalc/drawing/CommentNotes.h"

#include "apps/qvcalc/datadlg/AdvancedFilterDialog.h"
#include "apps/qvcalc/datadlg/FilterTool.h"
#include "apps/qvcalc/datadlg/RangeLists.h"
#include "apps/qvcalc/exchange/text/ChangeCase.h"
#include "apps/qvcalc/datadlg/TextToColumns.h"
#include "apps/qvcalc/datadlg/ValidationDialog.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/formatdlg/DataCommands.h"
#include "apps/qvcalc/model/iterators/SelectionIterator.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SheetValues.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kIdsNativeType = 10203; // "description\nextensions" of the native workbook type
constexpr DWORD kSaveFlags = 0x2 | 0x4; // OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY

// "description|*.ext;*.ext||" from a type string's first two lines.
CString NativeTypeFilter()
{
    // The text "Book\n.abc;.def" becomes "Book|*.abc;*.def||": the first line is the label, and
    // each extension of the second line gets a star in front. With no newline the whole text is
    // the label and the pattern stays empty.
    CString text;
    text.LoadString(kIdsNativeType);
    const std::u16string s(text.GetString(), size_t(text.GetLength()));
    const size_t nl = s.find(u'\n');
    std::u16string filter = s.substr(0, nl) + u"|";
    if (nl != std::u16string::npos) {
        const size_t end = s.find(u'\n', nl + 1);
        // With a third line present, the count end - nl - 1 leaves out both newlines; without one,
        // npos as the count takes the rest of the text.
        const std::u16string list = s.substr(nl + 1, end == std::u16string::npos ? end : end - nl - 1);
        size_t start = 0;
        bool first = true;
        while (start < list.size()) {
            // After the last separator find gives npos, which the min turns into the list's end.
            // The last extension is then handled like the others, and start passes the size and
            // ends the loop.
            const size_t semi = std::min(list.find(u';', start), list.size());
            // Two separators in a row give an empty piece, which is dropped so that no bare star
            // gets into the filter.
            if (semi > start) {
                if (!first)
                    filter += u';';
                filter += u'*' + list.substr(start, semi - start);
                first = false;
            }
            start = semi + 1;
        }
    }
    // The first bar closes the pattern and the second ends the whole list, as the file dialog's
    // filter format expects.
    filter += u"||";
    return CString(filter.c_str());
}

// The range limited to the used area (U the last used cell); empty (left > right) when
// nothing of it is used.
CSRange LimitToUsed(CSDoc& sheet, CSRange r)
{
    // Both indexes are inclusive. With F10 as the last used cell (ux 5, uy 9), columns C to D come
    // back as C1:D10, while H1:J3 gets a right of 5 against a left of 7, which the callers skip as
    // empty.
    int ux = 0, uy = 0;
    GetLastUsedCell(sheet, ux, uy);
    if (sheet.IsWholeSheet(r))
        return CSRange{0, 0, ux, uy};
    // Whole rows lose the columns past ux but keep their own top and bottom; whole columns, next,
    // lose the rows past uy but keep their left and right.
    if (sheet.IsWholeRows(r))
        return CSRange{r.left, r.top, std::min(r.right, ux), r.bottom};
    if (sheet.IsWholeColumns(r))
        return CSRange{r.left, r.top, r.right, std::min(r.bottom, uy)};
    return CSRange{r.left, r.top, std::min(r.right, ux), std::min(r.bottom, uy)};
}

} // namespace

void ConvertTextCase(std::u16string& text, int mode)
{
    ChangeTextCase(text, mode);
}

bool CSGridDataCommands::Handles(UINT id)
{
    // Has to stay in step with the branches of Run: a new command needs its id in both places. The
    // case ids are tested as a range, so they must stay consecutive.
    return id == ID_S_RBNS_FILTER || id == ID_S_DATA_FILTER || id == ID_S_RBNS_ADVFILTER || id == ID_S_DATA_ADVFILTER ||
           id == ID_S_RBNS_TEXT_TO_COLUMNS || id == ID_S_DATA_TEXT_TO_COLUMNS || id == ID_S_RBNS_EDIT_COMMENT ||
           id == ID_S_INSERT_COMMENT || id == ID_S_DELETE_COMMENT || id == ID_S_RESERVED_COMMAND ||
           id == ID_S_SAVE_SELECTION || id == ID_S_RBNS_VALIDATION || id == ID_S_DATA_VALIDATION || (id >= ID_S_CASE_SENTENCE && id <= ID_S_CASE_TOGGLE);
}

// A branch answers TRUE even when the edit mode keeps its command from running, so FALSE means
// just that the id belongs elsewhere.
BOOL CSGridDataCommands::Run(CSSpreadView& view, UINT id)
{
    if (id == ID_S_RBNS_FILTER || id == ID_S_DATA_FILTER) {
        CSToggleAutoFilter(view);
        return TRUE;
    }
    if (id == ID_S_RBNS_ADVFILTER || id == ID_S_DATA_ADVFILTER) {
        if (view.GetFrameEditMode() == 0)
            AdvancedFilter(view);
        return TRUE;
    }
    if (id == ID_S_RBNS_TEXT_TO_COLUMNS || id == ID_S_DATA_TEXT_TO_COLUMNS) {
        CSDoc* sheet = view.GetActiveSheet();
        if (view.GetFrameEditMode() == 0 && sheet) {
            std::vector<CSRange> ranges;
            for (const CSRangeNodeView& node : view.GetRangeList()) {
                const RECT n = CSGridView::Normalize(node.range);
                ranges.push_back(CSRange{n.left, n.top, n.right, n.bottom});
            }
            if (RunTextToColumns(*sheet, ranges.data(), int(ranges.size())))
                view.Invalidate(TRUE);
        }
        return TRUE;
    }
    if (id == ID_S_RBNS_VALIDATION || id == ID_S_DATA_VALIDATION) {
        if (view.GetFrameEditMode() == 0)
            Validation(view);
        return TRUE;
    }
    if (id == ID_S_RBNS_EDIT_COMMENT || id == ID_S_INSERT_COMMENT) {
        if (view.GetFrameEditMode() == 0)
            view.OnEditComment();
        return TRUE;
    }
    if (id == ID_S_DELETE_COMMENT) {
        DeleteComment(view);
        return TRUE;
    }
    if (id == ID_S_RESERVED_COMMAND)
        return TRUE;
    if (id == ID_S_SAVE_SELECTION) {
        if (view.GetFrameEditMode() == 0)
            SaveSelectionAsWorkbook(view);
        return TRUE;
    }
    if (id < ID_S_CASE_SENTENCE || id > ID_S_CASE_TOGGLE)
        return FALSE;
    // The offset from the first case id is the mode: 42103 gives 2, upper case.
    if (view.GetFrameEditMode() == 0)
        ChangeCase(view, int(id - ID_S_CASE_SENTENCE));
    return TRUE;
}

void CSGridDataCommands::DeleteComment(CSGridView& view)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    const POINT a = view.GetActiveCell();
    // An unmerged cell keeps left equal to right, and the second delete below is then skipped
    // because it would ask for the same cell again. With B2:D2 merged, column 3 is tried first and
    // column 1 only if that deleted nothing.
    const RECT area = view.ExtendOverMergedCells(RECT{a.x, a.y, a.x, a.y});
    // A merged area's comment sits at its far column after a merge, at its anchor when it was
    // opened on the merged cell: either is the area's comment.
    if (!calcdraw::DeleteCellComment(view, area.right, area.top) &&
        !(area.left != area.right && calcdraw::DeleteCellComment(view, area.left, area.top)))
        return;
    // Reached only after a comment was deleted, so the command on a cell without one does not mark
    // the workbook as modified.
    if (CSWorkbook* wb = view.GetWorkbook())
        wb->SetModifiedFlag(TRUE);
    if (HWND host = view.GetHostWindow())
        ::RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

std::u16string CSGridDataCommands::InsertCommentText(const CSGridView& view)
{
    const CSDoc* sheet = view.GetActiveSheet();
    const POINT a = view.GetActiveCell();
    const CSCell* cell = sheet ? sheet->FindCell(WORD(a.y), BYTE(a.x)) : nullptr;
    bool commented = cell && cell->GetComment();
    // The merge count is the distance to the far column: an anchor in column 1 with a count of 2
    // looks at column 3. The limit of 255 keeps the sum from wrapping in the BYTE, where 256 would
    // become column 0.
    if (cell && cell->GetMergeColumns() != 0)
        if (const CSCell* far = sheet->FindCell(WORD(a.y), BYTE(std::min(a.x + cell->GetMergeColumns(), 255))))
            commented = commented || far->GetComment();
    CString s;
    s.LoadString(commented ? 10426 : 10427);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

void CSGridDataCommands::ChangeCase(CSGridView& view, int mode)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || mode < 0 || mode > 4)
        return;
    // The work of every range is collected first, so that one step holds all of it.
    struct Change {
        int col, row;
        std::u16string text;
    };
    // A cell lying in two selected ranges is listed twice, but both entries are made from its text
    // before any write, so toggling does not undo itself.
    std::vector<Change> changes;
    CSRange touched{-1, -1, -1, -1};
    for (const CSRangeNodeView& node : view.GetRangeList()) {
        const RECT n = CSGridView::Normalize(node.range);
        const CSRange limited = LimitToUsed(*sheet, CSRange{n.left, n.top, n.right, n.bottom});
        if (limited.left > limited.right || limited.top > limited.bottom)
            continue;
        for (int row = limited.top; row <= limited.bottom; ++row)
            for (int col = limited.left; col <= limited.right; ++col) {
                const CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
                // Formula cells are passed over even when their result is text.
                if (!cell || cell->GetFormula() || !cell->IsValueText())
                    continue;
                std::u16string text = cell->GetValue().GetText().str();
                ConvertTextCase(text, mode);
                // A text already in the wanted case is not recorded, so it neither widens the undo
                // area nor causes a refusal when its cell is locked.
                if (text == cell->GetValue().GetText().view())
                    continue;
                changes.push_back({col, row, std::move(text)});
                // A left of -1 marks the box as unset, since real columns start at 0. Changes at
                // column 2, row 3 and column 5, row 1 give {2, 1, 5, 3}, the smallest rectangle
                // holding both.
                if (touched.left < 0)
                    touched = CSRange{col, row, col, row};
                touched = CSRange{std::min(touched.left, col), std::min(touched.top, row),
                                  std::max(touched.right, col), std::max(touched.bottom, row)};
            }
    }
    if (changes.empty())
        return;
    // All changes are checked before the first write, so a single locked cell stops the whole
    // command instead of leaving the selection half converted.
    for (const Change& c : changes)
        if (sheet->IsRangeLocked(CSRange{c.col, c.row, c.col, c.row})) {
            sheet->Warn(CSMSG_LOCKED);
            return;
        }
    // Undo has to be saved while the cells still hold their old text; if that fails, nothing has
    // been written yet.
    if (!sheet->SaveUndo(touched, CSACT_REPLACE, 0, true))
        return;
    // Nothing returns between here and EndSession, so the pair stays balanced; a cell that is not
    // found is skipped with continue for that reason.
    sheet->BeginSession();
    for (const Change& c : changes) {
        CSCell* cell = sheet->FindCell(WORD(c.row), BYTE(c.col));
        if (!cell)
            continue;
        // The value stays text even where the new case reads as another kind ("true").
        CCCellValue value = cell->GetValue();
        value.SetText(c.text);
        cell->SetValue(*sheet->ctx(), value);
    }
    sheet->EndSession();
    sheet->SetDirty();
    sheet->RepaintAll();
}

void CSGridDataCommands::Validation(CSSpreadView& view)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    const POINT active = view.GetActiveCell();
    HWND host = view.GetHostWindow();
    // The dialog starts from the active cell's rule, yet its result goes to the entire selection,
    // including cells that had a different rule.
    CSValidationPropertySheet dialog(*sheet->ctx(), FindCellValidation(active.x, active.y, *sheet),
                                     host ? CWnd::FromHandle(host) : nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.StoreRule();
    // Whole rows, columns or the sheet stop at the used area: a rule per position of every
    // row of a column would make as many cells.
    std::unique_ptr<CSRangeNode> list;
    // Points at the empty slot where the next node goes: the list head at first, then the last
    // node's next. Nodes so keep the selection's order without a walk to the end for each one.
    std::unique_ptr<CSRangeNode>* tail = &list;
    for (const CSRangeNodeView& node : view.GetRangeList()) {
        const RECT n = CSGridView::Normalize(node.range);
        const CSRange range{n.left, n.top, n.right, n.bottom};
        // An ordinary range such as H1:J3 keeps its full size even past the used area, so empty
        // cells can be given a rule before they are filled.
        const bool whole = sheet->IsWholeSheet(range) || sheet->IsWholeRows(range) || sheet->IsWholeColumns(range);
        const CSRange limited = whole ? LimitToUsed(*sheet, range) : range;
        if (limited.left > limited.right || limited.top > limited.bottom)
            continue;
        *tail = std::make_unique<CSRangeNode>(sheet, limited);
        tail = &(*tail)->next;
    }
    CSAllSelIter walk(sheet, list.get());
    for (walk.First(); !walk.AtEnd(); walk.Next())
        sheet->SetValidationRule(walk.GetColumn(), walk.GetRow(), dialog.Rule());
    if (!list)
        return;
    if (CSWorkbook* wb = view.GetWorkbook())
        wb->SetModifiedFlag(TRUE);
}

void CSGridDataCommands::AdvancedFilter(CSSpreadView& view)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    // While the dialog is open the sheet points at ranges for it; afterwards the cell that was
    // active is active again, whatever was picked.
    struct Picking {
        CSSpreadView& view;
        POINT active;
        explicit Picking(CSSpreadView& v) : view(v), active(v.GetActiveCell()) { view.SetEditMode(2); }
        // Runs on every way out: cancel, an unusable range and a finished filter alike. After a
        // filter it comes last, so the redraw shows the result. A larger selection is replaced by
        // the active cell alone.
        ~Picking()
        {
            view.SetEditMode(0);
            view.SelectRangeWithActive(RECT{active.x, active.y, active.x, active.y}, active);
            view.ResetTools();
            if (HWND h = view.GetHostWindow())
                ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    } picking(view);
    HWND host = view.GetHostWindow();
    CSAdvancedFilterDialog dialog(host ? CWnd::FromHandle(host) : nullptr, *sheet);
    // The whole selection is proposed as the list range.
    dialog.proposedList = CSRangeList::Print(*sheet, view.CopyRangeList().get()).c_str();
    dialog.SetFrameData(view.GetFrameData());
    if (dialog.DoModal() != IDOK)
        return;
    const auto list = CSRangeList::FromRef(*sheet, dialog.listRange.get());
    const auto criteria = CSRangeList::FromRef(*sheet, dialog.criteriaRange.get());
    if (!list || !criteria)
        return;
    // The destination is optional: null here means that the list is filtered in place.
    const auto destination = CSRangeList::FromRef(*sheet, dialog.destination.get());
    CSRange output{}, listRange = list->Range(), criteriaRange = criteria->Range();
    sheet->NormalizeRange(listRange);
    sheet->NormalizeRange(criteriaRange);
    if (destination) {
        output = destination->Range();
        sheet->NormalizeRange(output);
    }
    sheet->AdvancedFilter(destination ? &output : nullptr, listRange, criteriaRange, destination && dialog.copyFormats);
}

void CSGridDataCommands::SaveSelectionAsWorkbook(CSSpreadView& view)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    int index = 1;
    const CString path = CQVFileDlgManager::ShowDialog(FALSE, CString(), CString(), NativeTypeFilter(), index, CString(),
                                                       CString(), CString(), 0, kSaveFlags);
    if (path.IsEmpty())
        return;
    // Ranges are passed on as selected, without the cut to the used area that case changes make.
    std::vector<CSRange> ranges;
    for (const CSRangeNodeView& node : view.GetRangeList()) {
        const RECT n = CSGridView::Normalize(node.range);
        ranges.push_back(CSRange{n.left, n.top, n.right, n.bottom});
    }
    if (sheet->SaveRangesAsFile(std::u16string_view(path.GetString(), size_t(path.GetLength())), ranges))
        return;
    if (CSWorkbook* book = view.GetWorkbook())
        book->ReportSaveLoadException(path.GetString(), nullptr, TRUE, 0);
}
