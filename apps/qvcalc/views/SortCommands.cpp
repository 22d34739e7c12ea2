/*
 * Decides whether a sort or fill command may run on the view's selection, runs it on the active
 * sheet and repaints the view. Run is the entry: it refuses foreign ids, checks IsEnabled, then
 * either sorts at once with a record built by QuickSort or opens a modal dialog whose answers
 * become a sheet call. The sheet does the reordering and filling; the code here keeps no state
 * between calls and hands ranges over as CSRange.
 */
#include "apps/qvcalc/views/SortCommands.h"

#include "apps/qvcalc/datadlg/FillDialog.h"
#include "apps/qvcalc/datadlg/SortDialog.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/Wnd.h"

namespace {

CSRange ToRange(const RECT& r) { return CSRange{r.left, r.top, r.right, r.bottom}; }

bool IsOurs(UINT id)
{
    switch (id) {
    case ID_S_EDIT_FILL:
    case ID_S_TOOLS_SORT_ROWS_ASCENDING:
    case ID_S_TOOLS_SORT_ROWS_DECENDING:
    case ID_S_RBNS_SORT_AZ:
    case ID_S_RBNS_SORT_ZA:
    case ID_S_RBNS_SORT:
    case ID_S_TOOLS_SORT:
        return true;
    default:
        return false;
    }
}

CWnd* HostOf(const CSSpreadView& view)
{
    HWND host = view.GetHostWindow();
    return host ? CWnd::FromHandle(host) : nullptr;
}

// Every key on the active cell's column, rows reordered.
CSSortRecord QuickSort(const CSSpreadView& view, bool ascending)
{
    CSSortRecord sort;
    sort.orientation = 1;
    for (CSSortKey& key : sort.keys) {
        key.position = view.GetActiveCell().x;
        key.ascending = ascending ? 1 : 0;
        key.customList = -1;
        key.compareFlag = 1;
    }
    return sort;
}

void FillDialog(CSSpreadView& view, CSDoc& sheet)
{
    const RECT range = view.GetSelectionRange();
    const POINT active = view.GetActiveCell();
    CSFillDialog dialog(*sheet.ctx(), HostOf(view));
    dialog.range = ToRange(range);
    dialog.activeColumn = active.x;
    dialog.activeRow = active.y;
    // A formula hidden on a protected sheet does not show through the start value.
    if (const CSCell* cell = sheet.FindCell(WORD(active.y), BYTE(active.x));
        cell && !sheet.IsRangeHidden(CSRange{active.x, active.y, active.x, active.y}))
        dialog.start = cell->GetValue();
    if (dialog.DoModal() != IDOK)
        return;
    if (dialog.series) {
        CSFillSeries series;
        series.start = dialog.start;
        series.step = dialog.step;
        // A direction left at 0 becomes down for a series, while a plain fill with direction 0
        // does nothing at all.
        series.direction = dialog.direction ? dialog.direction : CSFILL_DOWN;
        series.startCol = active.x;
        series.startRow = active.y;
        sheet.FillSeries(ToRange(range), series);
    } else if (dialog.direction) {
        sheet.FillFromEdge(ToRange(range), dialog.direction);
    }
}

void SortDialog(CSSpreadView& view, CSDoc& sheet)
{
    CSSortDialog dialog(HostOf(view), sheet.GetLastColumn(), sheet.GetLastRow());
    dialog.range = ToRange(view.GetSelectionRange());
    dialog.activeColumn = view.GetActiveCell().x;
    dialog.activeRow = view.GetActiveCell().y;
    if (dialog.DoModal() != IDOK)
        return;
    sheet.SortRange(ToRange(view.GetSelectionRange()), dialog.GetSortRecord());
}

} // namespace

BOOL CSSortCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    if (view.GetFrameEditMode() != 0 || view.CountRanges() != 1)
        return FALSE;
    const RECT r = view.GetSelectionRange();
    // Rows 3 to 3 across five columns fail here, since one row has nothing to be reordered
    // against; the same selection passes the test below.
    if (id == ID_S_TOOLS_SORT_ROWS_ASCENDING || id == ID_S_TOOLS_SORT_ROWS_DECENDING)
        return r.bottom > r.top;
    return r.bottom > r.top || r.right > r.left;
}

bool CSSortCommands::Handles(UINT id) { return IsOurs(id); }

BOOL CSSortCommands::Run(CSSpreadView& view, UINT id)
{
    if (!IsOurs(id))
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    // A disabled command still returns TRUE: the id belongs to this group, and FALSE would tell
    // the caller that nobody took it.
    if (!sheet || !IsEnabled(view, id))
        return TRUE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    switch (id) {
    case ID_S_EDIT_FILL:
        FillDialog(view, *sheet);
        break;
    case ID_S_TOOLS_SORT_ROWS_ASCENDING:
    case ID_S_RBNS_SORT_AZ:
    case ID_S_TOOLS_SORT_ROWS_DECENDING:
    case ID_S_RBNS_SORT_ZA:
        // One call serves both directions: of the four ids that arrive here, the two ascending
        // ones give true and the other two false.
        sheet->SortRange(ToRange(view.GetSelectionRange()),
                         QuickSort(view, id == ID_S_TOOLS_SORT_ROWS_ASCENDING || id == ID_S_RBNS_SORT_AZ));
        break;
    // IsOurs has let only seven ids through and five are handled above, so ID_S_RBNS_SORT and
    // ID_S_TOOLS_SORT end up here.
    default:
        SortDialog(view, *sheet);
        break;
    }
    view.Invalidate(TRUE);
    view.UpdateFormatControls(255);
    return TRUE;
}
