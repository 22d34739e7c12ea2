#include "apps/qvcalc/views/FillCommands.h"

#include "apps/qvcalc/datadlg/CellsDialogs.h"

#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/FillTool.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "apps/qvcalc/views/SpreadView.h"

#include <vector>

namespace {

CSRange ToRange(const RECT& r) { return CSRange{r.left, r.top, r.right, r.bottom}; }

// The part of the tool's target outside its source, with the direction of the edge that moved.
bool DragResult(const CSGridFCTool& tool, RECT& part, int& direction)
{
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
    if (id == ID_S_FILL_HANDLE_FILL || MenuCommand(id, kind, insert))
        return tool && tool->GetPendingState() == 1;
    if (id == ID_S_FILL_HANDLE_DELETE || (id >= 37142 && id <= 37146))
        return tool && tool->GetPendingState() == 2;
    if (view.GetFrameEditMode() != 0)
        return FALSE;
    if (id == ID_S_EDIT_FILL_DOWN || id == ID_S_EDIT_FILL_RIGHT) {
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
    return MenuCommand(id, kind, insert) || (id >= 37142 && id <= 37146) || id == ID_S_EDIT_FILL_DOWN ||
           id == ID_S_EDIT_FILL_RIGHT || id == ID_S_FILL_HANDLE_FILL || id == ID_S_FILL_HANDLE_DELETE ||
           id == ID_S_FORMAT_PAINTER;
}

BOOL CSFillCommands::Run(CSSpreadView& view, UINT id)
{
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
