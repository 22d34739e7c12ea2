/*
 * Carries out the grid commands: gridlines, row and column sizes, hiding, conditional formats and
 * subtotals. Run is the entry: it takes the ids that Handles knows, asks IsEnabled, then changes
 * the sheet, and where sizes or visibility change it has the view recompute its row or column maps
 * before the repaint. Subtotals get their choice from a dialog function kept for the whole
 * process, which SetSubtotalsDialog must have set beforehand; ApplySubtotals then inserts the
 * summary rows. No command runs while the frame is in edit mode.
 */
#include "apps/qvcalc/views/GridCommands.h"

#include "apps/qvcalc/datadlg/CondFmtDlg.h"
#include "apps/qvcalc/formatdlg/SizeDialog.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "platform/win/WString.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// Shared by all views; while it is empty, the subtotals command does nothing.
CSGridCommands::SubtotalsDialog g_subtotalsDialog;

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    // The digits are plain ASCII, so widening them one by one gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

// The text a title or group cell shows: the formula text while formulas are shown, else the value.
std::u16string TextAt(CSDoc& sheet, int col, int row)
{
    const CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
    if (!c)
        return {};
    if (sheet.IsShowingFormulas() && c->IsFormulaLink()) {
        int kind = 0;
        return sheet.GetCellEditText(col, row, kind);
    }
    return sheet.GetCellValueText(col, row);
}

} // namespace

void CSGridCommands::SetSubtotalsDialog(SubtotalsDialog dialog) { g_subtotalsDialog = std::move(dialog); }

BOOL CSGridCommands::CanSubtotal(const CSSpreadView& view)
{
    // ApplySubtotals relies on this: it reads the single range at the back of the list and needs a
    // title row with at least one data row under it.
    if (view.CountRanges() != 1)
        return FALSE;
    const RECT r = view.GetRangeList().back().range;
    return r.right > r.left && r.bottom > r.top;
}

BOOL CSGridCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    if (view.GetFrameEditMode() != 0)
        return FALSE;
    if (id == ID_S_SUBTOTALS)
        return CanSubtotal(view);
    if (id == ID_S_COLUMN_WIDTH_DLG || id == ID_S_ROW_HEIGHT_DLG) {
        const CSDoc* sheet = view.GetActiveSheet();
        return sheet && !sheet->IsProtected();
    }
    return TRUE;
}

namespace {

// The size dialog over the selection: the common size of every range as its number (empty
// when one differs); OK sets the typed size, OK with no number or the standard button fits.
void RunSizeDialog(CSSpreadView& view, CSDoc& sheet, bool rows)
{
    CSRowHeightDialog rowDialog;
    CSColumnWidthDialog columnDialog;
    CSSizeDialog& dialog = rows ? static_cast<CSSizeDialog&>(rowDialog) : columnDialog;
    // Columns show twice as wide while formulas are shown; rows never scale.
    const int num = !rows && sheet.IsShowingFormulas() ? 2 : 1, den = 1;
    std::vector<CSRange> ranges;
    for (const CSRangeNodeView& n : view.GetRangeList()) {
        const RECT r = CSGridView::Normalize(n.range);
        ranges.push_back(CSRange{r.left, r.top, r.right, r.bottom});
    }
    bool uniform = true;
    int value = 0;
    for (const CSRange& r : ranges) {
        WORD size = 0;
        BYTE differs = 0;
        if (rows)
            sheet.GetUniformRowHeight(r, size, differs);
        else
            sheet.GetUniformColumnWidth(r, size, differs);
        if (differs) {
            uniform = false;
            break;
        }
        // While formulas are shown, a column 160 wide is offered as 80, and a typed 80 is stored
        // as 160 again.
        value = MulDiv(size, den, num);
    }
    dialog.text = uniform && !ranges.empty() ? CString(Number(value).c_str()) : CString();
    const INT_PTR result = dialog.DoModal();
    const bool typed = !dialog.text.IsEmpty();
    if (result == IDOK && typed) {
        const int size = WORD(MulDiv(_wtoi(dialog.text.GetString()), num, den));
        for (const CSRange& r : ranges)
            rows ? sheet.SetRowHeights(r, size) : sheet.SetColumnWidths(r, size);
    } else if (result == IDOK || result == CSIDC_SIZE_STANDARD) {
        for (const CSRange& r : ranges)
            rows ? sheet.AutoFitRows(r) : sheet.AutoFitColumns(r);
    } else {
        // Cancelled: no size has changed, so the maps and the window stay as they are.
        return;
    }
    if (rows)
        view.RecalcRowMaps();
    else
        view.RecalcColumnMaps();
    view.Invalidate(TRUE);
}

} // namespace

// Walks down the group column, closes a group whenever the text changes and inserts one summary
// row for each, then a grand total. Only neighbouring rows with equal text form a group, so an
// unsorted column can give the same label several times. The choice's column numbers count from
// the left edge of the selection, starting at 0.
BOOL CSGridCommands::ApplySubtotals(CSSpreadView& view, const CSSubtotalsChoice& choice)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || !CanSubtotal(view))
        return FALSE;
    // A protected sheet refuses the row inserts: nothing is entered at all.
    if (sheet->IsProtected()) {
        sheet->Warn(10043);
        return FALSE;
    }
    const RECT sel = CSGridView::Normalize(view.GetRangeList().back().range);
    const int left = sel.left, top = sel.top, n = sel.right - sel.left + 1;
    if (choice.groupColumn < 0 || choice.groupColumn >= n)
        return FALSE;
    const int groupCol = left + choice.groupColumn;
    const int lastCol = sheet->GetLastColumn();
    const char16_t separator = GetListSeparartor(*sheet->ctx());
    std::vector<std::pair<int, int>> groups; // first and last data rows, kept current
    auto insertRowAt = [&](int row) {
        // The row goes in across the full width of the sheet, so cells beside the selection stay
        // in line with their data.
        sheet->InsertCells(CSRange{0, row, lastCol, row}, false);
        for (auto& g : groups) {
            // Groups at or below the new row move down with their data. During the walk the closed
            // groups all lie above it, so only a grand total placed on top shifts them.
            if (g.first >= row)
                ++g.first;
            if (g.second >= row)
                ++g.second;
        }
    };
    auto rangeText = [&](int col, int first, int last) {
        // Rows count from 0 here and from 1 in formula text: rows 1 to 2 are written with the
        // numbers 2 and 3.
        return ColumnLetters(col) + Number(first + 1) + u".." + ColumnLetters(col) + Number(last + 1);
    };
    auto enterSummary = [&](int row, int first, int last, const std::u16string& label) {
        for (int i = 0; i < n; ++i) {
            const int c = left + i;
            // A column that is both grouped and summarised gets the formula, not the label.
            if (choice.summaryColumns.count(i))
                sheet->SetCellText(c, row, u"=" + choice.function + u"(" + rangeText(c, first, last) + u")");
            else if (i == choice.groupColumn)
                sheet->SetCellText(c, row, label + u" " + Str(10013));
        }
    };
    int bottom = sel.bottom;
    int lastSummary = -1;
    // The row is inserted before the group is recorded, or insertRowAt would shift the new group a
    // second time. With the summary above, the group's own data moves down, hence the step on
    // first and last.
    auto closeGroup = [&](int first, int last, const std::u16string& text) {
        int row = 0;
        if (choice.below) {
            row = last + 1;
            insertRowAt(row);
        } else {
            row = first;
            insertRowAt(row);
            ++first;
            ++last;
        }
        groups.emplace_back(first, last);
        ++bottom;
        lastSummary = row;
        enterSummary(row, first, last, text);
    };
    // CanSubtotal makes sure this row lies within the selection. With a single data row the loop
    // is skipped and the closeGroup after it does the work.
    int groupStart = top + 1;
    std::u16string groupText = TextAt(*sheet, groupCol, groupStart);
    int r = top + 2;
    while (r <= bottom) {
        const std::u16string t = TextAt(*sheet, groupCol, r);
        if (t == groupText) {
            ++r;
            continue;
        }
        // With A, A, B on rows 1 to 3, r is 3 here and group 1 to 2 closes. Its summary goes to
        // row 3 when below; when above, it takes row 1 and the data moves to 2 to 3. Either way B
        // is now on row 4, bottom is 4 and r becomes 5, which ends the loop.
        closeGroup(groupStart, r - 1, groupText);
        // The row that started the new group moved down by one; the walk goes on after it.
        groupStart = r + 1;
        groupText = t;
        r += 2;
    }
    // No change of text ends the last group, so it is closed here. In the example that is row 4:
    // its summary goes to row 5 when below, or takes row 4 and pushes B to row 5 when above.
    closeGroup(groupStart, bottom, groupText);

    // In the example the total below goes to row 6. Above, it takes row 1, right under the titles,
    // and insertRowAt moves the recorded groups to 3 to 4 and 6 to 6 before their ranges are
    // written.
    const int totalRow = choice.below ? lastSummary + 1 : top + 1;
    insertRowAt(totalRow);
    for (int i = 0; i < n; ++i) {
        const int c = left + i;
        if (choice.summaryColumns.count(i)) {
            std::u16string f = u"=" + choice.function + u"(";
            for (size_t k = 0; k < groups.size(); ++k) {
                if (k)
                    f += separator;
                // The total names the data rows of each group and leaves the summary rows out, so
                // that no value counts twice.
                f += rangeText(c, groups[k].first, groups[k].second);
            }
            sheet->SetCellText(c, totalRow, f + u")");
        } else if (i == choice.groupColumn) {
            sheet->SetCellText(c, totalRow, Str(10014));
        }
    }
    view.Invalidate(TRUE);
    return TRUE;
}

bool CSGridCommands::Handles(UINT id)
{
    switch (id) {
    case ID_S_VIEW_GRIDLINES:
    case ID_S_COLUMN_WIDTH_DLG:
    case ID_S_ROW_HEIGHT_DLG:
    case ID_S_FIT_COLUMNS:
    case ID_S_FIT_COLUMNS2:
    case ID_S_FIT_ROWS:
    case ID_S_FIT_ROWS2:
    case ID_S_HIDE_COLUMNS:
    case ID_S_UNHIDE_COLUMNS:
    case ID_S_HIDE_ROWS:
    case ID_S_UNHIDE_ROWS:
    case ID_S_SUBTOTALS:
    case ID_S_FORMAT_CONDITIONAL:
    case ID_S_COND_FORMAT_BTN:
        return true;
    default:
        return false;
    }
}

BOOL CSGridCommands::Run(CSSpreadView& view, UINT id)
{
    if (!Handles(id))
        return FALSE;
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet || !IsEnabled(view, id)) {
        // The beep tells of an unsuitable selection; in edit mode the command is dropped silently.
        if (id == ID_S_SUBTOTALS && sheet && view.GetFrameEditMode() == 0)
            ::MessageBeep(MB_ICONWARNING);
        return TRUE;
    }
    switch (id) {
    case ID_S_VIEW_GRIDLINES: {
        sheet->ToggleGridlines();
        // The view holds the setting beside the sheet's: bit 0 is added to the mask and flipped in
        // the values, so values of 5 become 4.
        view.SetViewOptions(view.GetOptionMask() | 1, view.GetOptionValues() ^ 1);
        view.Invalidate(TRUE);
        view.UpdateWindow();
        return TRUE;
    }
    case ID_S_COLUMN_WIDTH_DLG:
    case ID_S_ROW_HEIGHT_DLG:
        RunSizeDialog(view, *sheet, id == ID_S_ROW_HEIGHT_DLG);
        return TRUE;
    case ID_S_FIT_COLUMNS:
    case ID_S_FIT_COLUMNS2:
    case ID_S_FIT_ROWS:
    case ID_S_FIT_ROWS2: {
        const std::unique_ptr<CSRangeNode> list = view.CopyRangeList();
        if (!list)
            return TRUE;
        const bool rows = id == ID_S_FIT_ROWS || id == ID_S_FIT_ROWS2;
        if (rows)
            sheet->AutoFitRowsInList(*list);
        else
            sheet->AutoFitColumnsInList(*list);
        if (rows)
            view.RecalcRowMaps();
        else
            view.RecalcColumnMaps();
        view.Invalidate(TRUE);
        return TRUE;
    }
    case ID_S_HIDE_COLUMNS:
    case ID_S_UNHIDE_COLUMNS:
    case ID_S_HIDE_ROWS:
    case ID_S_UNHIDE_ROWS: {
        // IsEnabled lets these four through on a protected sheet, so the refusal and its warning
        // come here.
        if (sheet->IsProtected()) {
            sheet->Warn(10043);
            return TRUE;
        }
        const std::unique_ptr<CSRangeNode> list = view.CopyRangeList();
        if (!list)
            return TRUE;
        if (id == ID_S_HIDE_COLUMNS)
            sheet->HideColumns(*list);
        else if (id == ID_S_UNHIDE_COLUMNS)
            sheet->UnhideColumns(*list);
        else if (id == ID_S_HIDE_ROWS)
            sheet->HideRows(*list);
        else
            sheet->UnhideRows(*list);
        sheet->SetDirty();
        if (id == ID_S_HIDE_COLUMNS || id == ID_S_UNHIDE_COLUMNS)
            view.RecalcColumnMaps();
        else
            view.RecalcRowMaps();
        view.Invalidate(TRUE);
        return TRUE;
    }
    case ID_S_FORMAT_CONDITIONAL:
    case ID_S_COND_FORMAT_BTN: {
        // The dialog starts from the active cell's display format and the conditions it shows
        // (its own, else its line's or the sheet's); OK puts its conditions on every range.
        const POINT a = view.GetActiveCell();
        CSFormat format;
        view.GetDisplayFormat(a.x, a.y, format);
        CSCondFmtDlg dialog(format, view.GetWorkbook(), sheet->GetConditionalFormatAt(a.x, a.y), a.x, a.y);
        if (dialog.DoModal() != IDOK)
            return TRUE;
        // Owned here and freed when the case is left; the sheet is handed a plain pointer.
        const std::unique_ptr<CSConditionalFormat> result = dialog.TakeResult();
        const std::unique_ptr<CSRangeNode> list = view.CopyRangeList();
        if (!list)
            return TRUE;
        sheet->ApplyConditionalFormats(*list, result.get());
        sheet->UpdateViews(nullptr, 22, nullptr);
        return TRUE;
    }
    case ID_S_SUBTOTALS: {
        // IsEnabled has already confirmed exactly one range, so the list has a last entry.
        const RECT sel = CSGridView::Normalize(view.GetRangeList().back().range);
        std::vector<std::u16string> titles;
        // One title for each selected column from left to right, so a title's index is the column
        // number the choice uses.
        for (int c = sel.left; c <= sel.right; ++c)
            titles.push_back(TextAt(*sheet, c, sel.top));
        CSSubtotalsChoice choice;
        if (!g_subtotalsDialog || !g_subtotalsDialog(titles, choice))
            return TRUE;
        ApplySubtotals(view, choice);
        return TRUE;
    }
    default:
        return TRUE;
    }
}
