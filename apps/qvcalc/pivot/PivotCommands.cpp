#include "apps/qvcalc/pivot/PivotCommands.h"

#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotOptionsDialogs.h"
#include "apps/qvcalc/pivot/PivotSheetTable.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/user/WinUser.h"

namespace {

CSSpreadView* SheetViewOf(CSMainFrame* frame)
{
    CSView* view = frame ? frame->GetCurrentSheetView() : nullptr;
    return view ? view->GetSpreadView() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CSPivotCommands, CCmdTarget)
    ON_COMMAND(ID_S_INSERT_PIVOT_TABLE, &CSPivotCommands::OnInsertPivotTable)
    ON_COMMAND(ID_S_DATA_PIVOTTABLE, &CSPivotCommands::OnInsertPivotTable)
    ON_UPDATE_COMMAND_UI(ID_S_INSERT_PIVOT_TABLE, &CSPivotCommands::OnUpdateInsertPivotTable)
    ON_UPDATE_COMMAND_UI(ID_S_DATA_PIVOTTABLE, &CSPivotCommands::OnUpdateInsertPivotTable)
    ON_COMMAND(ID_S_DATA_RUNPIVOT, &CSPivotCommands::OnRunPivot)
    ON_UPDATE_COMMAND_UI(ID_S_DATA_RUNPIVOT, &CSPivotCommands::OnUpdateAttached)
    ON_COMMAND(ID_S_PIVOT_TABLE_OPTIONS, &CSPivotCommands::OnTableOptions)
    ON_COMMAND(ID_S_PIVOT_TAB_AUTOFORMAT, &CSPivotCommands::OnAutoFormat)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_AUTOFORMAT, &CSPivotCommands::OnUpdateAutoFormat)
    ON_COMMAND(ID_S_PIVOT_TAB_MERGE_LABELS, &CSPivotCommands::OnMergeLabels)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_MERGE_LABELS, &CSPivotCommands::OnUpdateMergeLabels)
    ON_COMMAND(ID_S_PIVOT_PRESERVE_FORMATTING, &CSPivotCommands::OnPreserveFormatting)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_PRESERVE_FORMATTING, &CSPivotCommands::OnUpdatePreserveFormatting)
    ON_COMMAND(ID_S_PIVOT_TAB_REFRESH, &CSPivotCommands::OnRefresh)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_REFRESH, &CSPivotCommands::OnUpdateAttached)
    ON_COMMAND_RANGE(ID_S_PIVOT_SELECT_ROW_TITLES, ID_S_PIVOT_SELECT_TABLE, &CSPivotCommands::OnSelect)
    ON_UPDATE_COMMAND_UI_RANGE(ID_S_PIVOT_SELECT_ROW_TITLES - 1, ID_S_PIVOT_SELECT_TABLE, &CSPivotCommands::OnUpdateSelect)
END_MESSAGE_MAP()

CSPivotCommands::CSPivotCommands(CSMainFrame* frame) : m_frame(frame) {}

CSPivotCommands::~CSPivotCommands() = default;

bool CSPivotCommands::Bind()
{
    CSSpreadView* view = SheetViewOf(m_frame);
    m_ui.SetView(view);
    if (!view)
        return false;
    CSWorkbook* book = view->GetWorkbook();
    CSDoc* sheet = view->GetActiveSheet();
    if (m_ui.GetStoredTable() || !book || !sheet)
        return true;
    const POINT cell = view->GetActiveCell();
    const CString name = book->GetSheetName(sheet->GetSheetIndex());
    if (CSPivotTable* under = FindPivotAt(book->GetPivots(), std::u16string_view(name.GetString(), size_t(name.GetLength())),
                                          int(cell.x), int(cell.y)))
        m_ui.ActivateTable(under);
    return true;
}

CSPivotTable* CSPivotCommands::InsertPivotTable()
{
    CSView* host = m_frame ? m_frame->GetCurrentSheetView() : nullptr;
    CSSpreadView* view = host ? host->GetSpreadView() : nullptr;
    CSWorkbook* book = view ? view->GetWorkbook() : nullptr;
    if (!book || view->GetFrameEditMode() != 0)
        return nullptr;
    m_ui.SetView(view);
    std::unique_ptr<CSPivotSheetTable> table = CreatePivotTable(host, *book, view);
    if (!table)
        return nullptr;
    view->MoveToCell(POINT{0, 0});
    CSPivotTable* stored = m_ui.InsertTable(std::move(table));
    if (stored && host->GetSafeHwnd())
        host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return stored;
}

void CSPivotCommands::OnInsertPivotTable() { InsertPivotTable(); }

void CSPivotCommands::OnUpdateInsertPivotTable(CCmdUI* pCmdUI)
{
    CSSpreadView* view = SheetViewOf(m_frame);
    pCmdUI->Enable(view && view->GetWorkbook() && view->GetFrameEditMode() == 0);
}

void CSPivotCommands::OnRunPivot()
{
    if (Bind())
        m_ui.ToggleRun();
}

void CSPivotCommands::OnUpdateAttached(CCmdUI* pCmdUI) { pCmdUI->Enable(m_ui.tableValid()); }

void CSPivotCommands::OnTableOptions()
{
    if (Bind())
        ShowPivotTableOptions(m_ui, m_frame, [this] { m_ui.ApplyTableChange(); });
}

void CSPivotCommands::OnAutoFormat()
{
    if (Bind() && m_ui.tableValid())
        m_ui.GetTable()->setAutoFormat(!m_ui.GetTable()->autoFormat);
}

void CSPivotCommands::OnUpdateAutoFormat(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_ui.GetTable() != nullptr);
    pCmdUI->SetCheck(m_ui.GetTable() && m_ui.GetTable()->autoFormat);
}

void CSPivotCommands::OnMergeLabels()
{
    if (!Bind() || !m_ui.GetTable())
        return;
    m_ui.GetTable()->setMergeLabels(!m_ui.GetTable()->mergeLabels);
    m_ui.ApplyTableChange();
}

void CSPivotCommands::OnUpdateMergeLabels(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_ui.GetTable() != nullptr);
    pCmdUI->SetCheck(m_ui.GetTable() && m_ui.GetTable()->mergeLabels);
}

void CSPivotCommands::OnPreserveFormatting()
{
    if (Bind() && m_ui.tableValid())
        m_ui.GetTable()->setPreserveFormatting(!m_ui.GetTable()->preserveFormatting);
}

void CSPivotCommands::OnUpdatePreserveFormatting(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_ui.GetTable() != nullptr);
    pCmdUI->SetCheck(m_ui.GetTable() && m_ui.GetTable()->preserveFormatting);
}

void CSPivotCommands::OnRefresh()
{
    if (!Bind() || !m_ui.tableValid())
        return;
    m_ui.invalidatePivotTable();
    m_ui.ApplyTableChange();
}

void CSPivotCommands::OnSelect(UINT nID)
{
    if (!Bind() || !m_ui.tableValid() || !m_ui.isRunning() || !m_ui.GetView())
        return;
    CSGridView* view = m_ui.GetView();
    const CSRange& f = m_ui.GetFilledRange();
    const int rows = m_ui.GetTable()->getRowFieldsCount(), cols = m_ui.GetTable()->getColFieldsCount();
    RECT target{f.left, f.top, f.right, f.bottom};
    if (nID == ID_S_PIVOT_SELECT_ROW_TITLES)
        target = RECT{f.left, f.top + cols + 1, f.left + rows - 1, f.bottom};
    else if (nID == ID_S_PIVOT_SELECT_COLUMN_TITLES)
        target = RECT{f.left + rows, f.top + 1, f.right, f.top + cols};
    else if (nID != ID_S_PIVOT_SELECT_TABLE)
        return;
    // A block without lines (no row or column fields) selects nothing.
    if (target.right < target.left || target.bottom < target.top)
        return;
    view->SelectRange(target);
}

void CSPivotCommands::OnUpdateSelect(CCmdUI* pCmdUI) { pCmdUI->Enable(m_ui.tableValid() && m_ui.isRunning()); }
