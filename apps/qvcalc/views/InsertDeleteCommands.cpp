/*
 * Carries out the commands that insert or delete rows, columns and cell blocks, and those that
 * merge or unmerge cells. Run checks the id, the sheet and the edit mode, then branches by
 * command; inserts and deletes go through ShiftEach range by range, except the deletion of a whole
 * sheet, which is one call. A merge works out all its blocks before it changes a cell and records
 * them as a single undo step. The direction dialog is a callback shared by all views, to be set
 * before cell blocks can ask for a direction.
 */
#include "apps/qvcalc/views/InsertDeleteCommands.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// While this is empty, Run asks nothing and shifts cell blocks in direction 0.
CSInsertDeleteCommands::DirectionDialog g_dialog;

// The first two are refusals with just an OK button; kMsgMerge is a question whose Cancel stops
// the merge.
constexpr UINT kMsgOverlap = 10069, kMsgMixed = 10070, kMsgMerge = 10029;

// The ranges normalised, far edge in the shift's direction first, each one call; every call then
// names the cells the user selected, because the shifts of the ones before lie behind it.
void ShiftEach(CSDoc& sheet, const CSSpreadView& view, int direction, bool deleting, bool wholeLines)
{
    const std::unique_ptr<CSRangeNode> ordered = view.NormalizedRangeList(direction == 1);
    // Example: rows 2 and 8 are selected and a row is inserted at each. Taking 8 first leaves row
    // 2 where it was; taking 2 first would push the selected row 8 down to 9, and the second
    // insert would hit the wrong row.
    for (const CSRangeNode* n = ordered.get(); n; n = n->next.get()) {
        CSRange r = n->Range();
        // Row and column commands widen the range across the sheet: a selection of columns 1 to 2
        // in rows 4 to 5 becomes all columns of rows 4 to 5 for direction 0, or all rows of
        // columns 1 to 2 for direction 1.
        if (wholeLines) {
            if (direction == 0) {
                r.left = 0;
                r.right = sheet.GetLastColumn();
            } else {
                r.top = 0;
                r.bottom = sheet.GetLastRow();
            }
        }
        if (deleting)
            sheet.DeleteCells(r, direction == 1);
        else
            sheet.InsertCells(r, direction == 1);
    }
}

} // namespace

void CSInsertDeleteCommands::SetDirectionDialog(DirectionDialog dialog) { g_dialog = std::move(dialog); }

BOOL CSInsertDeleteCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    if (view.GetFrameEditMode() != 0)
        return FALSE;
    // These need a selection of one kind, because the first range decides the direction for all of
    // them.
    if (id == ID_S_INSERT_DIALOG || id == ID_S_DELETE_DIALOG || id == ID_S_EDIT_DELETE_CELLS) {
        return view.GetActiveSheet() && !view.GetRangeList().empty() && !view.IsMixedSelection();
    }
    return TRUE;
}

std::u16string CSInsertDeleteCommands::MenuText(const CSSpreadView& view, UINT id)
{
    if (id != ID_S_INSERT_DIALOG && id != ID_S_DELETE_DIALOG && id != ID_S_EDIT_DELETE_CELLS)
        return {};
    CString s;
    s.LoadString(id == ID_S_INSERT_DIALOG ? 10091 : 10090);
    std::u16string text(s.GetString(), size_t(s.GetLength()));
    // Looks at the first range alone, as Run does when it decides whether to ask.
    if (view.GetActiveSheet() && !view.GetRangeList().empty() && !view.IsMixedSelection() &&
        !view.IsRangeWholeRows(view.GetRangeList().front()) && !view.IsRangeWholeColumns(view.GetRangeList().front()))
        text += u"...";
    return text;
}

// Keep this list in step with the switch in Run: an id missing here makes Run return FALSE before
// its case is reached.
bool CSInsertDeleteCommands::Handles(UINT id)
{
    switch (id) {
    case ID_S_EDIT_INSERT_ROWS: case ID_S_EDIT_INSERT_COLS: case ID_S_EDIT_DELETE_ROWS: case ID_S_EDIT_DELETE_COLS:
    case ID_S_DELETE_CELLS_MENU: case ID_S_INSERT_DIALOG: case ID_S_EDIT_INSERT_CELLS: case ID_S_DELETE_DIALOG:
    case ID_S_EDIT_DELETE_CELLS: case ID_S_MERGE_CELLS: case ID_S_MERGE_CENTER: case ID_S_UNMERGE_CELLS:
        return true;
    default:
        return false;
    }
}

BOOL CSInsertDeleteCommands::Run(CSSpreadView& view, UINT id)
{
    if (!Handles(id))
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    // A command of this group returns TRUE even when it does nothing, so FALSE means just that the
    // id belongs elsewhere.
    if (!sheet || view.GetFrameEditMode() != 0)
        return TRUE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    // A null copy ends the command here, so the merge has at least one block to open its undo step
    // with and the unmerge can read the head of the list.
    const std::unique_ptr<CSRangeNode> list = view.CopyRangeList();
    if (!list)
        return TRUE;
    auto finish = [&](UINT mask) {
        view.RecalcAllMaps();
        view.Invalidate(TRUE);
        view.UpdateFormatControls(mask);
    };
    switch (id) {
    case ID_S_EDIT_INSERT_ROWS:
    case ID_S_EDIT_INSERT_COLS:
    case ID_S_EDIT_DELETE_ROWS:
    case ID_S_EDIT_DELETE_COLS:
    case ID_S_DELETE_CELLS_MENU: {
        // Several ranges: overlaps are refused and the far ones go first, as Insert... does.
        if (view.HasOverlappingRanges()) {
            AfxMessageBox(kMsgOverlap, MB_OK);
            return TRUE;
        }
        const bool deleting = id == ID_S_EDIT_DELETE_ROWS || id == ID_S_EDIT_DELETE_COLS || id == ID_S_DELETE_CELLS_MENU;
        // Direction 1 is for the column commands. The menu's delete takes direction 0 like the row
        // commands, but keeps to the selected cells instead of whole rows.
        const int direction = id == ID_S_EDIT_INSERT_COLS || id == ID_S_EDIT_DELETE_COLS ? 1 : 0;
        ShiftEach(*sheet, view, direction, deleting, id != ID_S_DELETE_CELLS_MENU);
        finish(id == ID_S_DELETE_CELLS_MENU ? 255 : 1);
        return TRUE;
    }
    case ID_S_INSERT_DIALOG:
    case ID_S_EDIT_INSERT_CELLS:
    case ID_S_DELETE_DIALOG:
    case ID_S_EDIT_DELETE_CELLS: {
        const bool deleting = id == ID_S_DELETE_DIALOG || id == ID_S_EDIT_DELETE_CELLS;
        // Each range becomes a call of its own, so cells lying in two ranges would be inserted or
        // deleted twice.
        if (view.HasOverlappingRanges()) {
            AfxMessageBox(kMsgOverlap, MB_OK);
            return TRUE;
        }
        if (view.IsMixedSelection()) {
            AfxMessageBox(kMsgMixed, MB_OK);
            return TRUE;
        }
        const CSRangeNodeView& first = view.GetRangeList().front();
        const bool rows = view.IsRangeWholeRows(first), columns = view.IsRangeWholeColumns(first);
        // A full sheet has no direction to choose, so it is deleted in one call over its full
        // extent and the selection returns to the first cell.
        if (deleting && view.IsRangeWholeSheet(first)) {
            sheet->DeleteCells(CSRange{0, 0, sheet->GetLastColumn(), sheet->GetLastRow()}, false);
            view.SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
            finish(255);
            return TRUE;
        }
        // Whole rows and whole columns settle the direction without the dialog. For other blocks
        // the dialog starts from 0, and a cancel returns before anything has shifted.
        int direction = 0;
        if (rows)
            direction = 0;
        else if (columns)
            direction = 1;
        else if (g_dialog && !g_dialog(deleting, direction))
            return TRUE;
        ShiftEach(*sheet, view, direction, deleting, false);
        finish(255);
        return TRUE;
    }
    case ID_S_MERGE_CELLS:
    case ID_S_MERGE_CENTER: {
        if (view.HasOverlappingRanges()) {
            AfxMessageBox(kMsgOverlap, MB_OK);
            return TRUE;
        }
        // A first range of whole rows or whole columns is not merged.
        if (const RECT first = CSGridView::Normalize(view.GetRangeList().front().range);
            view.RangeCoversAllColumns(first) || view.RangeCoversAllRows(first))
            return TRUE;
        // Asked once for the whole selection, before the blocks are worked out; a locked block can
        // still stop the command after OK.
        if (AfxMessageBox(kMsgMerge, MB_OKCANCEL) != IDOK)
            return TRUE;
        // A block takes in every merged region it meets, and the blocks before it (which are
        // merged first), so that no two regions overlap after the merge.
        std::vector<CSRange> blocks;
        for (const CSRangeNode* n = list.get(); n; n = n->next.get()) {
            const RECT r = CSGridView::Normalize(RECT{n->left, n->top, n->right, n->bottom});
            CSRange range{r.left, r.top, r.right, r.bottom};
            // One pass may not be enough: columns 0 to 1 meeting a region at 1 to 3 grow to 0 to
            // 3, and may now touch another at 3 to 5 or an earlier block. The loop ends with the
            // first pass that changes nothing.
            for (bool grew = true; grew;) {
                const CSRange before = range;
                sheet->ExpandToMergedRegions(range);
                for (const CSRange& b : blocks)
                    if (b.left <= range.right && range.left <= b.right && b.top <= range.bottom && range.top <= b.bottom) {
                        // The range takes in the whole of the earlier block, which stays in the
                        // list: a block at columns 0 to 2 and a range at 2 to 4 give 0 to 4. When
                        // the later block is merged it fully contains the earlier one instead of
                        // crossing it.
                        range.left = std::min(range.left, b.left), range.top = std::min(range.top, b.top);
                        range.right = std::max(range.right, b.right), range.bottom = std::max(range.bottom, b.bottom);
                    }
                grew = !(range == before);
            }
            // No cell has changed yet, so one locked block refuses the whole command and leaves no
            // half-done merge.
            if (sheet->IsRangeLocked(range)) {
                sheet->Warn(CSMSG_LOCKED);
                return TRUE;
            }
            blocks.push_back(range);
        }
        // Every block (with its centring) goes into one undo step, each block's cells kept
        // before any block is merged: the first block opens the step, the others append to it.
        sheet->RunAsOneStep(blocks.front(), CSACT_FORMAT, [&] {
            // Starts at 1 because block 0 opened the step. If a block cannot be kept for undo, the
            // return comes before the first MergeCells.
            for (size_t i = 1; i < blocks.size(); ++i)
                if (!sheet->AppendUndo(blocks[i], CSACT_FORMAT))
                    return;
            for (const CSRange& range : blocks) {
                sheet->MergeCells(range, nullptr);
                if (id == ID_S_MERGE_CENTER) {
                    CSFormat centre;
                    centre.Record().SetHAlign(1);
                    centre.Record().SetVAlign(1);
                    // The right and bottom repeat the left and top, so just the block's top-left
                    // cell, the one a merged block shows, gets the centring.
                    sheet->ApplyFormatToRange(CSRange{range.left, range.top, range.left, range.top}, centre, nullptr);
                }
            }
        });
        view.Invalidate(TRUE);
        view.UpdateWindow();
        return TRUE;
    }
    case ID_S_UNMERGE_CELLS: {
        // Works on the first range alone. Normalised edges go to the unmerge, but the selection
        // lands on the range's left and top as stored: with left 4 and right 1, columns 1 to 4 are
        // unmerged and column 4 is selected.
        const CSRange first = list->Range();
        const RECT r = CSGridView::Normalize(RECT{first.left, first.top, first.right, first.bottom});
        sheet->UnmergeWithUndo(CSRange{r.left, r.top, r.right, r.bottom}, true);
        view.SelectRangeWithActive(RECT{first.left, first.top, first.left, first.top}, POINT{first.left, first.top});
        view.Invalidate(TRUE);
        view.UpdateWindow();
        return TRUE;
    }
    default:
        return TRUE;
    }
}
