/*
 * Decides which of the view's fill, drop and format painter commands are enabled and carries them
 * out on the active sheet. Run filters the id, asks IsEnabled, then calls the sheet with ranges
 * from the selection, from the fill tool's source and target, or from a pending block drop. A
 * right drag of the fill handle leaves its gesture pending, with state 1 for an extension and 2
 * for a shrink, until a command here completes and ends it.
 */
#include "apps/qvcalc/views/FillCommands.h"

#include "apps/qvcalc/datadlg/CellsDialogs.h"

#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/DragTool.h"
#include "apps/qvcalc/views/FillTool.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "apps/qvcalc/views/SpreadView.h"

#include <vector>

namespace {

CSRange ToRange(const RECT& r) { return CSRange{r.left, r.top, r.right, r.bottom}; }

// The part of the tool's target outside its source, with the direction of the edge that moved.
bool DragResult(const CSGridFCTool& tool, RECT& part, int& direction)
{
    // Callers must have a pending extension, since a shrink moves an edge inwards and would give a
    // reversed part. With source columns 2 to 4 and target columns 2 to 7, only the right edge
    // differs, so part becomes columns 5 to 7 and the direction CSFILL_RIGHT. False means that no
    // edge moved.
    const RECT s = tool.GetSource(), t = tool.GetTarget();
    part = t;
    direction = 0;
    if (t.left != s.left) {
        part.right = s.left - 1;
        direction = CSFILL_LEFT;
    }
    if (t.right != s.right) {
        part = t;
        part.left = s.right + 1;
        direction = CSFILL_RIGHT;
    }
    if (t.top != s.top) {
        part = t;
        part.bottom = s.top - 1;
        direction = CSFILL_UP;
    }
    if (t.bottom != s.bottom) {
        part = t;
        part.top = s.bottom + 1;
        direction = CSFILL_DOWN;
    }
    return direction != 0;
}

// Kind and insert of the ten fill-menu commands.
bool MenuCommand(UINT id, int& kind, int& insert)
{
    // Both runs of ids share the table: 37149 gives kind 2 without insert, 37155 the same kind
    // with insert. The id between the runs, 37152, is ID_S_FILL_HANDLE_FILL and returns false
    // here.
    static constexpr int kinds[5] = {15, 1, 2, 3, 4};
    if (id >= 37147 && id <= 37151) {
        kind = kinds[id - 37147];
        insert = 0;
        return true;
    }
    if (id >= 37153 && id <= 37157) {
        kind = kinds[id - 37153];
        insert = 1;
        return true;
    }
    return false;
}

// The parts copied (0: moved) and the insert kind of the drop menu's commands.
bool DropCommand(UINT id, int& flags, int& insert)
{
    // Both tables are indexed by id - 37134, so they must keep the same order and length: 37139
    // gives flags 15 and insert 2.
    static constexpr int kFlags[8] = {15, 0, 4, 3, 15, 15, 0, 0};
    static constexpr int kInsert[8] = {0, 0, 0, 0, 1, 2, 1, 2};
    if (id < 37134 || id > 37141)
        return false;
    flags = kFlags[id - 37134];
    insert = kInsert[id - 37134];
    return true;
}

} // namespace

void CSFillCommands::ApplyFillHandleDrag(CSSpreadView& view, int kind, int insert)
{
    CSGridFCTool* tool = view.GetFillTool();
    CSDoc* sheet = view.GetActiveSheet();
    if (!tool || !sheet || tool->GetPendingState() != 1)
        return;
    RECT part{};
    int direction = 0;
    if (!DragResult(*tool, part, direction))
        return;
    int insertKind = 0;
    // Only extensions to the right or down can insert; for the other two the call returns before
    // the sheet is changed, and the gesture stays pending.
    if (insert) {
        if (direction == CSFILL_RIGHT)
            insertKind = 2;
        else if (direction == CSFILL_DOWN)
            insertKind = 1;
        else
            return;
    }
    sheet->CopyBlock(ToRange(tool->GetSource()), ToRange(part), kind, insertKind);
    tool->EndGesture();
    view.Invalidate(TRUE);
    view.UpdateFormatControls(255);
}

BOOL CSFillCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    const CSGridFCTool* tool = view.GetFillTool();
    int kind = 0, insert = 0;
    if (DropCommand(id, kind, insert)) {
        // A drop needs a right drag that ended elsewhere; an insert must not shift the block's
        // own columns (down) or rows (right).
        const CSGridDDTool* drag = CSGridDDTool::PendingDrop(view);
        const POINT d = drag ? drag->GetDropOffset() : POINT{0, 0};
        if (d.x == 0 && d.y == 0)
            return FALSE;
        const RECT r = view.GetSelectionRange();
        // With a block of columns 2 to 4 the difference is 2, so a shift of 3 columns, which lands
        // on 5 to 7, is the smallest that passes.
        if (insert == 1)
            return r.right - r.left < d.x;
        if (insert == 2)
            return r.bottom - r.top < d.y;
        return TRUE;
    }
    if (id == ID_S_FILL_HANDLE_FILL || MenuCommand(id, kind, insert))
        return tool && tool->GetPendingState() == 1;
    if (id == ID_S_FILL_HANDLE_DELETE || (id >= 37142 && id <= 37146))
        return tool && tool->GetPendingState() == 2;
    if (view.GetFrameEditMode() != 0)
        return FALSE;
    if (id == ID_S_EDIT_FILL_DOWN || id == ID_S_EDIT_FILL_RIGHT) {
        // One range with more than one row (down) or column (right) is enough, because Run tests
        // each range again and passes over those with nothing to fill.
        for (const CSRangeNodeView& n : view.GetRangeList()) {
            const RECT r = CSGridView::Normalize(n.range);
            if (id == ID_S_EDIT_FILL_DOWN ? r.bottom > r.top : r.right > r.left)
                return TRUE;
        }
        return FALSE;
    }
    return TRUE;
}

bool CSFillCommands::Handles(UINT id)
{
    int kind = 0, insert = 0;
    return MenuCommand(id, kind, insert) || DropCommand(id, kind, insert) || (id >= 37142 && id <= 37146) || id == ID_S_EDIT_FILL_DOWN ||
           id == ID_S_EDIT_FILL_RIGHT || id == ID_S_FILL_HANDLE_FILL || id == ID_S_FILL_HANDLE_DELETE ||
           id == ID_S_FORMAT_PAINTER;
}

BOOL CSFillCommands::Run(CSSpreadView& view, UINT id)
{
    // FALSE is for ids of other groups only; a command of this group that can't run now still
    // returns TRUE, as handled.
    if (!Handles(id))
        return FALSE;
    int kind = 0, insert = 0;
    const bool menu = MenuCommand(id, kind, insert);
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return TRUE;
    if (id == ID_S_FORMAT_PAINTER) {
        if (view.CountRanges() == 1)
            view.SetFormatPainter(!view.IsFormatPainterOn());
        return TRUE;
    }
    if (!IsEnabled(view, id))
        return TRUE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    CSGridFCTool* tool = view.GetFillTool();
    if (menu) {
        ApplyFillHandleDrag(view, kind, insert);
        return TRUE;
    }
    if (int flags = 0; DropCommand(id, flags, insert)) {
        CSGridDDTool* drag = CSGridDDTool::PendingDrop(view);
        // The drop can't be null here: IsEnabled has already refused these ids without a pending
        // drop at a nonzero offset.
        const POINT d = drag->GetDropOffset();
        sheet->MoveCells(ToRange(view.GetSelectionRange()), d.x, d.y, flags, insert);
        // The block is selected where it went, as after a left drag.
        drag->EndDrop();
        view.UpdateFormatControls(255);
        return TRUE;
    }
    switch (id) {
    case ID_S_EDIT_FILL_DOWN:
    case ID_S_EDIT_FILL_RIGHT:
        for (const CSRangeNodeView& n : std::vector<CSRangeNodeView>(view.GetRangeList())) {
            const RECT r = CSGridView::Normalize(n.range);
            if (id == ID_S_EDIT_FILL_DOWN ? r.bottom > r.top : r.right > r.left)
                sheet->FillFromEdge(ToRange(r), id == ID_S_EDIT_FILL_DOWN ? CSFILL_DOWN : CSFILL_RIGHT);
        }
        break;
    case ID_S_FILL_HANDLE_FILL: {
        RECT part{};
        int direction = 0;
        if (DragResult(*tool, part, direction))
            sheet->FillByDrag(ToRange(tool->GetSource()), ToRange(part), direction, false);
        tool->EndGesture();
        break;
    }
    case ID_S_FILL_HANDLE_DELETE: {
        const RECT s = tool->GetSource(), t = tool->GetTarget();
        // Direction 1 moves the remaining cells left, 0 moves them up. Source columns 2 to 5 with
        // target 4 to 5 have different left edges and give 1. When the whole source was marked,
        // full rows move up and full columns left; any other block asks the user.
        int direction = 0;
        if (t.left != s.left)
            direction = 1;
        else if (t.top != s.top)
            direction = 0;
        else if (t.left == 0 && t.right >= sheet->GetLastColumn())
            direction = 0;
        else if (t.top == 0 && t.bottom >= sheet->GetLastRow())
            direction = 1;
        else if (!CSShiftCellsDialog::Ask(TRUE, direction))
            return TRUE; // the gesture stays, for another choice from its menu
        sheet->DeleteCells(ToRange(t), direction == 1);
        tool->EndGesture();
        break;
    }
    default: {
        // The ids that reach this case are 37142 to 37146, so the index stays within 0 to 4;
        // 37144, for example, clears with mask 4.
        static constexpr int masks[5] = {15, 3, 4, 1, 2};
        sheet->ClearRange(ToRange(tool->GetTarget()), masks[id - 37142]);
        tool->EndGesture();
        break;
    }
    }
    view.Invalidate(TRUE);
    view.UpdateFormatControls(255);
    return TRUE;
}
