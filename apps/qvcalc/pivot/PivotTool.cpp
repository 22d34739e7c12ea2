/*
 * Decides which presses on a grid view concern a pivot table and answers them. HitTest claims a
 * point, and the left press handler works out the cell again from its own point before it fills
 * and shows one drop-down that is kept for later presses. That press leaves the field name and the
 * filter in members, which ApplyFilter later hands to the table, so ApplyFilter returns false
 * until a press has found a filter.
 */
#include "apps/qvcalc/pivot/PivotTool.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotFilterDropDown.h"
#include "apps/qvcalc/pivot/PivotTableUI.h"
#include "apps/qvcalc/views/CellDecorators.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

namespace {

// Only a spread view is asked for its edit mode; for another kind of grid view the cast gives null
// and the answer is false.
bool Editing(CSGridView& v)
{
    auto* spread = dynamic_cast<CSSpreadView*>(&v);
    return spread && spread->GetFrameEditMode() != 0;
}

bool InCells(CSGridView& v, POINT pt)
{
    const RECT cells = v.GetCellAreaRect();
    return pt.x >= cells.left && pt.y >= cells.top;
}

CSPivotTable* TableAt(CSGridView& v, POINT cell)
{
    CSWorkbook* book = v.GetWorkbook();
    CSDoc* sheet = v.GetActiveSheet();
    if (!book || !sheet)
        return nullptr;
    const CString name = book->GetSheetName(sheet->GetSheetIndex());
    return FindPivotAt(book->GetPivots(), std::u16string_view(name.GetString(), size_t(name.GetLength())), int(cell.x),
                       int(cell.y));
}

} // namespace

CSPivotTool::CSPivotTool(CSGridView* view) : CSGridSelTool(view) { m_nCursorId = kCursorId; }

CSPivotTool::~CSPivotTool() = default;

BOOL CSPivotTool::HitTest(UINT flags, POINT pt, int kind)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || Editing(v) || !InCells(v, pt) || !CSGridSelTool::HitTest(flags, pt, kind))
        return FALSE;
    const POINT cell = v.CellAtClientPoint(pt);
    if (kind == 2)
        return TableAt(v, cell) != nullptr;
    const CSCell* c = sheet->FindCell(WORD(cell.y), BYTE(cell.x));
    return c && c->HasDecorator(kDecorator);
}

bool CSPivotTool::OnButton(POINT pt, POINT cell) const
{
    CSGridView& v = *m_pView;
    const RECT box = v.RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, v.PaneAtPoint(pt));
    // The right and bottom edges are exclusive: a button from x 40 to 56 takes 40 through 55.
    const RECT button = CSDecoratorRect(kDecorator, box);
    return pt.x >= button.left && pt.x < button.right && pt.y >= button.top && pt.y < button.bottom;
}

BOOL CSPivotTool::OnLButtonDown(UINT flags, POINT pt)
{
    CSGridView& v = *m_pView;
    const POINT cell = v.CellAtClientPoint(pt);
    CSDoc* sheet = v.GetActiveSheet();
    CSPivotTableUI* ui = CSPivotTableUI::ForView(&v);
    HWND host = v.GetHostWindow();
    m_selecting = false;
    if (!sheet || !ui || !host || !OnButton(pt, cell) || !TableAt(v, cell)) {
        // A press beside the button selects the label cell as any cell.
        m_selecting = true;
        return CSGridSelTool::OnLButtonDown(flags, pt);
    }
    if (!m_dropDown) {
        m_dropDown = std::make_unique<CPivotFilterDropDown>();
        // A drop-down whose window could not be created is dropped, so the next press on a button
        // tries again.
        if (!m_dropDown->Create(CWnd::FromHandle(host), host)) {
            m_dropDown.reset();
            return FALSE;
        }
    }
    const CSCell* c = sheet->FindCell(WORD(cell.y), BYTE(cell.x));
    const std::u16string text = c ? sheet->GetCellDisplayText(int(cell.x), int(cell.y)) : std::u16string();
    // Another press on the same label skips this block and keeps m_filter as it stands, while an
    // empty shown name loads each time. The list gets a pointer to m_filter, the same object
    // ApplyFilter passes to the table.
    if (m_shownFieldName.empty() || m_shownFieldName.str() != text) {
        m_shownFieldName = orvanta::types::CString(text);
        m_hasFilter = ui->GetFieldFilter(m_shownFieldName, m_filter);
        m_dropDown->SetRules(m_hasFilter ? &m_filter : nullptr);
        if (m_hasFilter)
            m_dropDown->Fill();
    }
    const RECT box = v.RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, v.PaneAtPoint(pt));
    // The list is placed in screen coordinates, so the cell's lower left corner is converted
    // first. SWP_NOSIZE makes the two zero sizes ignored.
    POINT corner{box.left, box.bottom};
    ::ClientToScreen(host, &corner);
    m_dropDown->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return FALSE;
}

BOOL CSPivotTool::OnRButtonDown(UINT flags, POINT pt)
{
    if (CSPivotTableUI* ui = CSPivotTableUI::ForView(m_pView); ui && ui->RouteRightPress(pt, flags))
        return FALSE;
    return CSGridSelTool::OnRButtonDown(flags, pt);
}

bool CSPivotTool::ApplyFilter()
{
    CSPivotTableUI* ui = CSPivotTableUI::ForView(m_pView);
    if (!ui || !m_hasFilter || m_shownFieldName.empty())
        return false;
    // The table under the list's label may have been let go meanwhile.
    if (!ui->GetTable())
        if (CSPivotTable* t = TableAt(*m_pView, m_pView->GetActiveCell()))
            ui->ActivateTable(t);
    return ui->ApplyFieldFilter(m_shownFieldName, m_filter);
}
