#include "apps/qvcalc/views/FormatDialogCommands.h"

#include "apps/qvcalc/formatdlg/FormatAndStyleDialog.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>

bool CSFormatDialogCommands::Handles(UINT id)
{
    return id == ID_S_FORMAT_CELLS || id == ID_S_FORMAT_CELLS_MENU || id == ID_S_GROUP_FONT_OPTION ||
           id == ID_S_NF_GALLERY_MORE;
}

BOOL CSFormatDialogCommands::Run(CSSpreadView& view, UINT id)
{
    if (!Handles(id))
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    CSWorkbook* book = view.GetWorkbook();
    if (!sheet || !book || (id == ID_S_FORMAT_CELLS && view.GetFrameEditMode() != 0))
        return TRUE;
    CSFormat common;
    const DWORD mixed = CommonFormat(view, common);
    // The sample: the active cell's value, none where a protected sheet hides it.
    CCCellValue sample;
    const POINT a = view.GetActiveCell();
    if (const CSCell* cell = sheet->FindCell(WORD(a.y), BYTE(a.x));
        cell && !sheet->IsRangeLocked(CSRange{a.x, a.y, a.x, a.y}))
        sample = cell->GetValue();
    CSFormatAndStyleDialog dialog(sheet->ctx(), book);
    // The dialog opens on the page its command names (the number page, the font page for the
    // font group's launcher), whichever page it closed on before.
    if (id == ID_S_GROUP_FONT_OPTION)
        dialog.Sheet().SetActivePage(2);
    dialog.Sheet().LoadFormat(mixed, common, sample);
    if (dialog.DoModal() != IDOK)
        return TRUE;
    ApplyDialogResult(view, dialog);
    return TRUE;
}

namespace {

// Whether the position has a fill of its own: its cell's, its row's or column's, or the whole
// sheet's when that is not the white every sheet starts with. The rest show no colour, as the
// fill page calls it; a conditional format's fill is the condition's, not the cell's.
bool HasOwnFill(const CSDoc& sheet, int col, int row)
{
    if (const CSCell* cell = sheet.FindCell(WORD(row), BYTE(col))) {
        CSFormat own;
        cell->GetFormat(own);
        if (own.Record().IsSet(CSCF_BACKGROUND))
            return true;
        if (own.Record().IsSet(CSCF_NOFILL))
            return false;
    }
    for (const CSRCFormat* line : {sheet.GetRowRecord(row), sheet.GetColumnRecord(col)})
        if (line && line->Record().IsSet(CSCF_BACKGROUND))
            return true;
    const CSCellFormat& whole = sheet.GetDefaultRecord().Record();
    return whole.IsSet(CSCF_BACKGROUND) && (PaletteIndexToRGB(whole.background) & 0xFFFFFF) != RGB(255, 255, 255);
}

} // namespace

DWORD CSFormatDialogCommands::CommonFormat(CSSpreadView& view, CSFormat& common)
{
    CSDoc* sheet = view.GetActiveSheet();
    const POINT a = view.GetActiveCell();
    view.GetDisplayFormat(a.x, a.y, common);
    DWORD conflicts = 0;
    if (!sheet)
        return conflicts;
    int filled = 0, unfilled = 0;
    ++(HasOwnFill(*sheet, a.x, a.y) ? filled : unfilled);
    int ux = 0, uy = 0;
    sheet->GetLastCell(ux, uy);
    for (const CSRangeNodeView& node : view.GetRangeList()) {
        const RECT r = CSGridView::Normalize(node.range);
        for (int row = r.top; row <= std::min<int>(r.bottom, uy); ++row)
            for (int col = r.left; col <= std::min<int>(r.right, ux); ++col) {
                if ((col == a.x && row == a.y) || !sheet->FindCell(WORD(row), BYTE(col)))
                    continue;
                CSFormat other;
                view.GetDisplayFormat(col, row, other);
                common.Record().MergeWithConflicts(other.Record(), conflicts);
                ++(HasOwnFill(*sheet, col, row) ? filled : unfilled);
            }
    }
    // Cells without a fill of their own show no colour; some with and some without differ.
    if (unfilled > 0 && filled > 0)
        conflicts |= CSCF_BACKGROUND;
    else if (unfilled > 0)
        common.Record().flags &= ~CSCF_BACKGROUND;
    common.Record().flags &= ~conflicts;
    return conflicts;
}

void CSFormatDialogCommands::ApplyDialogResult(CSSpreadView& view, CSFormatAndStyleDialog& dialog)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (sheet) {
        CSFormat format, outline;
        CCNumberFormat number;
        dialog.Sheet().ExtractFormat(format, outline, number);
        const CSFormat* lines = CSCellFormatDialog::HasInnerBorders(outline) ? &outline : nullptr;
        // A locked range is refused by the sheet (it warns); the others are applied.
        for (const CSRangeNodeView& node : std::vector<CSRangeNodeView>(view.GetRangeList())) {
            const RECT r = CSGridView::Normalize(node.range);
            sheet->ApplyFormatToRange(CSRange{r.left, r.top, r.right, r.bottom}, format, lines);
        }
    }
    view.UpdateFormatControls(1);
    view.Invalidate(TRUE);
}
