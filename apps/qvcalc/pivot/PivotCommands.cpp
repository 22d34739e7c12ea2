/*
 * Routes the pivot commands of the main frame to one shared controller, m_ui. Handlers that change
 * a table first call Bind, which points m_ui at the current view and looks for a table under the
 * active cell; they then alter the table and, where the sheet must follow, call ApplyTableChange.
 * Update handlers do not bind: they read the state m_ui already has. Field commands find their
 * target by name through CurrentField, then KeyField or AnyField. Two free functions fill the
 * popups whose command ids the message map handles.
 */
#include "apps/qvcalc/pivot/PivotCommands.h"

#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/NewPivotStyleSheetDialog.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "apps/qvcalc/pivot/PivotOptionsDialogs.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"
#include "apps/qvcalc/pivot/PivotSheetTable.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/XTPDefines.h"

namespace {

// Gives null at each missing link: no frame, no current sheet view, or no spread view in it.
CSSpreadView* SheetViewOf(CSMainFrame* frame)
{
    CSView* view = frame ? frame->GetCurrentSheetView() : nullptr;
    return view ? view->GetSpreadView() : nullptr;
}

// The key field of that name in the row, column or page area; null when none.
orvanta::pivot::CPivotField* KeyField(orvanta::pivot::CBasePivotTable* table, const orvanta::types::CString& name)
{
    if (!table || name.empty())
        return nullptr;
    // The areas are searched in the order row, column, page, and the first match wins. Data fields
    // are left out, which is why the subtotal commands, which look up their field here, do nothing
    // on them.
    for (int area : {orvanta::pivot::liRow, orvanta::pivot::liColumn, orvanta::pivot::liPage})
        for (int i = 0; i < table->getFieldsCount(area); ++i)
            if (orvanta::pivot::CPivotField* f = table->getField(area, i); f && f->name == name)
                return f;
    return nullptr;
}

// The edit control an execute notification comes from; null for another control.
CXTPControlEdit* EditOf(tagNMHDR* pNotify)
{
    // The cast holds because both callers are mapped to CBN_XTP_EXECUTE alone, whose header is the
    // start of an NMXTPCONTROL.
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    return notify ? dynamic_cast<CXTPControlEdit*>(notify->pControl) : nullptr;
}

orvanta::types::CString TextOf(const CString& text)
{
    return orvanta::types::CString(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

// Any field of that name, data fields included.
orvanta::pivot::CPivotField* AnyField(orvanta::pivot::CBasePivotTable* table, const orvanta::types::CString& name)
{
    // A key field wins over a data field of the same name. KeyField accepts a null table, so the
    // loop below has to test the table again.
    if (orvanta::pivot::CPivotField* f = KeyField(table, name))
        return f;
    for (int i = 0; table && i < table->getDataFieldsCount(); ++i)
        if (orvanta::pivot::CPivotField* f = table->getField(orvanta::pivot::liData, i); f && f->name == name)
            return f;
    return nullptr;
}

} // namespace

// Table options and field options have a command entry but no update entry of their own, so MFC
// leaves them enabled and OnFieldOptions has to check for a table and a field itself. The two
// caption edits use a range of one id because the range form also passes the id to the handler.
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
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_SUBTOTALS, &CSPivotCommands::OnUpdateFieldCommand)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_FORMAT, &CSPivotCommands::OnUpdateFieldCommand)
    ON_COMMAND(ID_S_PIVOT_FIELD_OPTIONS, &CSPivotCommands::OnFieldOptions)
    ON_COMMAND_RANGE(ID_S_PIVOT_SUBTOTAL_AUTO, ID_S_PIVOT_SUBTOTAL_LAST, &CSPivotCommands::OnSubtotal)
    ON_UPDATE_COMMAND_UI_RANGE(ID_S_PIVOT_SUBTOTAL_AUTO, ID_S_PIVOT_SUBTOTAL_LAST, &CSPivotCommands::OnUpdateSubtotal)
    ON_COMMAND(ID_S_PIVOT_DESIGNS, &CSPivotCommands::OnNewStyleSheet)
    ON_COMMAND_RANGE(ID_S_PIVOT_FIRST_DESIGN, ID_S_PIVOT_LAST_DESIGN, &CSPivotCommands::OnDesign)
    ON_UPDATE_COMMAND_UI_RANGE(ID_S_PIVOT_FIRST_DESIGN, ID_S_PIVOT_LAST_DESIGN, &CSPivotCommands::OnUpdateDesign)
    // The three check boxes have no handler: preserve formatting is 15006, the grand totals are
    // the table options'.
    ON_UPDATE_COMMAND_UI_RANGE(ID_S_PIVOT_TAB_CAPTION, ID_S_PIVOT_TAB_ROW_GRAND_TOTAL, &CSPivotCommands::OnUpdateDisabled)
    ON_COMMAND(ID_S_PIVOT_TAB_MOVE, &CSPivotCommands::OnNoEffect)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_MOVE, &CSPivotCommands::OnUpdateAttachedTable)
    ON_COMMAND(ID_S_PIVOT_TAB_FORMAT, &CSPivotCommands::OnNoEffect)
    // Clear is always there; its popup's items do nothing yet.
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_CLEAR, &CSPivotCommands::OnUpdateEnabled)
    ON_COMMAND(ID_S_PIVOT_TAB_CLEAR, &CSPivotCommands::OnNoEffect)
    ON_COMMAND_RANGE(ID_S_PIVOT_CLEAR_FIRST, ID_S_PIVOT_CLEAR_LAST, &CSPivotCommands::OnNoEffectRange)
    // The context menu's commands (the controller runs the one chosen while its menu is open).
    ON_COMMAND(ID_S_PIVOT_REMOVE_FIELD, &CSPivotCommands::OnRemoveContextField)
    ON_COMMAND(ID_S_PIVOT_REMOVE_AREA, &CSPivotCommands::OnRemoveContextArea)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_NAME, &CSPivotCommands::OnUpdateTableCaption)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, ID_S_PIVOT_TAB_NAME, ID_S_PIVOT_TAB_NAME, &CSPivotCommands::OnTableCaption)
    ON_UPDATE_COMMAND_UI(ID_S_PIVOT_TAB_FIELD_CAPTION, &CSPivotCommands::OnUpdateFieldCaption)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, ID_S_PIVOT_TAB_FIELD_CAPTION, ID_S_PIVOT_TAB_FIELD_CAPTION, &CSPivotCommands::OnFieldCaption)
END_MESSAGE_MAP()

CSPivotCommands::CSPivotCommands(CSMainFrame* frame) : m_frame(frame) { CSPivotTableUI::SetFrameController(&m_ui); }

// The constructor handed out the address of m_ui, so it is withdrawn here, before the member is
// destroyed.
CSPivotCommands::~CSPivotCommands() { CSPivotTableUI::ClearFrameController(&m_ui); }

// True means only that there is a view, not that there is a table, so callers that need one must
// also test tableValid or GetTable.
bool CSPivotCommands::Bind()
{
    CSSpreadView* view = SheetViewOf(m_frame);
    // The view is set even when it is null, so the controller does not go on with the view of an
    // earlier command.
    m_ui.SetView(view);
    if (!view)
        return false;
    CSWorkbook* book = view->GetWorkbook();
    CSDoc* sheet = view->GetActiveSheet();
    // A table the controller still holds is kept, even if the active cell lies on another one; the
    // search below runs only when there is none.
    if (m_ui.GetStoredTable() || !book || !sheet)
        return true;
    // In these points x is the column and y the row, counted from 0.
    const POINT cell = view->GetActiveCell();
    const CString name = book->GetSheetName(sheet->GetSheetIndex());
    if (CSPivotTable* under = FindPivotAt(book->GetPivots(), std::u16string_view(name.GetString(), size_t(name.GetLength())),
                                          int(cell.x), int(cell.y)))
        m_ui.ActivateTable(under);
    return true;
}

// Creates the table first, since its data source helps decide where it may go, then picks the
// sheet, moves to the top-left cell and hands the table to the controller. Null comes back when
// there is no workbook, a cell is being edited, no table was created, or the new sheet could not
// be inserted.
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
    // The running table writes from the top-left cell on: over its own records or any cell of
    // its design area it would destroy them, so it goes on a new sheet then.
    CSDoc* active = book->GetActiveSheet();
    // A table whose source range is on the active sheet counts as occupied at once, without
    // looking at the cells.
    bool occupied = false;
    if (const auto* range = dynamic_cast<const CSPivotDataSource*>(table->getDataSource()))
        occupied = range->sheet() == active;
    // Both loops test the flag, so the scan stops at the first cell found in the block of
    // kDesignRows by kDesignColumns.
    for (int row = 0; active && !occupied && row < CSPivotSheetTable::kDesignRows; ++row)
        for (int col = 0; !occupied && col < CSPivotSheetTable::kDesignColumns; ++col)
            occupied = active->FindCell(WORD(row), BYTE(col)) != nullptr;
    if (occupied) {
        // On failure the unique_ptr still owns the table and destroys it on return.
        if (!book->InsertSheetNamed(book->MakeDefaultSheetName())) {
            ::MessageBeep(MB_ICONWARNING);
            return nullptr;
        }
        // The view has to follow the workbook's active sheet before the cell is moved and the
        // table inserted.
        host->SyncWithActiveSheet();
    }
    view->MoveToCell(POINT{0, 0});
    // Ownership passes to the controller here; stored is only a plain pointer to the table it
    // keeps.
    CSPivotTable* stored = m_ui.InsertTable(std::move(table));
    if (stored && host->GetSafeHwnd())
        host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return stored;
}

void CSPivotCommands::OnInsertPivotTable() { InsertPivotTable(); }

void CSPivotCommands::OnUpdateInsertPivotTable(CCmdUI* pCmdUI)
{
    CSSpreadView* view = SheetViewOf(m_frame);
    // These are the conditions InsertPivotTable checks before it creates a table; keep the two in
    // step.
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
    // The options dialog gets the change step as a callback, so it needs to know nothing of this
    // class. The callback holds this, which must outlive the dialog.
    if (Bind())
        ShowPivotTableOptions(m_ui, m_frame, [this] { m_ui.ApplyTableChange(); });
}

void CSPivotCommands::OnAutoFormat()
{
    // Unlike OnMergeLabels, this sets the flag without calling ApplyTableChange.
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
    // A refresh alters no setting, so the table is marked invalid first to give ApplyTableChange
    // something to redo.
    m_ui.invalidatePivotTable();
    m_ui.ApplyTableChange();
}

void CSPivotCommands::OnSelect(UINT nID)
{
    if (!Bind() || !m_ui.tableValid() || !m_ui.isRunning() || !m_ui.GetView())
        return;
    CSGridView* view = m_ui.GetView();
    const CSRange& f = m_ui.GetFilledRange();
    // Take a filled range with left 0, top 0, right 5, bottom 9, two row fields and one column
    // field. The row titles are then columns 0 to 1 of rows 2 to 9, and the column titles are
    // columns 2 to 5 of row 1. Right and bottom are inclusive here, unlike in most Win32
    // rectangles. Without row fields the right edge becomes -1, which the check below rejects.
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

int CSPivotCommands::SubtotalFunction(UINT id)
{
    using namespace orvanta::pivot;
    // The order must match the command ids from ID_S_PIVOT_SUBTOTAL_FIRST on: that id gives
    // cfAverage and the one two higher gives cfMin. The id range may span no more than these eight
    // entries, or the index would run past the array.
    static constexpr int kFunctions[8] = {cfAverage, cfCount, cfMin, cfMax, cfProduct, cfSum, cfVar, cfVarp};
    return id >= ID_S_PIVOT_SUBTOTAL_FIRST && id <= ID_S_PIVOT_SUBTOTAL_LAST ? kFunctions[id - ID_S_PIVOT_SUBTOTAL_FIRST] : -1;
}

// A running table answers with the field at the active cell, which may be an empty name. When it
// is not running, or the cell is outside the filled range, the controller's own current field is
// used instead.
orvanta::types::CString CSPivotCommands::CurrentField() const
{
    CSGridView* view = m_ui.GetView();
    if (!m_ui.tableValid() || !m_ui.isRunning() || !view)
        return m_ui.GetCurrentFieldName();
    const POINT cell = view->GetActiveCell();
    const CSRange& f = m_ui.GetFilledRange();
    if (cell.x < f.left || cell.x > f.right || cell.y < f.top || cell.y > f.bottom)
        return m_ui.GetCurrentFieldName();
    return m_ui.FieldNameAt(int(cell.x), int(cell.y));
}

void CSPivotCommands::OnUpdateFieldCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(!CurrentField().empty()); }

void CSPivotCommands::OnFieldOptions()
{
    if (!Bind() || !m_ui.tableValid())
        return;
    // Data fields have options too, so the search is AnyField and not KeyField.
    if (orvanta::pivot::CPivotField* field = AnyField(m_ui.attached(), CurrentField()))
        ShowPivotFieldOptions(m_ui, field, m_frame, [this] { m_ui.ApplyTableChange(); });
}

void CSPivotCommands::OnSubtotal(UINT nID)
{
    if (!Bind() || !m_ui.tableValid())
        return;
    orvanta::pivot::CPivotField* field = KeyField(m_ui.attached(), CurrentField());
    if (!field)
        return;
    // Auto and none replace the whole setting, while a function id switches just that one function
    // on or off. An id that maps to no function leaves changed false, and nothing is redrawn.
    bool changed = false;
    if (nID == ID_S_PIVOT_SUBTOTAL_AUTO)
        changed = m_ui.setAutoSubtotal(*field);
    else if (nID == ID_S_PIVOT_SUBTOTAL_NONE)
        changed = m_ui.setNoSubtotal(*field);
    else if (const int function = SubtotalFunction(nID); function >= 0)
        changed = m_ui.xorSubtotal(*field, function);
    // Only a running table is brought up to date here; a design one shows it when it runs.
    if (changed && m_ui.isRunning() && m_ui.attached()->isChanged())
        m_ui.ApplyTableChange();
}

void CSPivotCommands::OnUpdateSubtotal(CCmdUI* pCmdUI)
{
    const orvanta::pivot::CPivotField* field = KeyField(m_ui.attached(), CurrentField());
    pCmdUI->Enable(field != nullptr);
    // The mark is cleared too, or the one set for the previous field would stay on the greyed
    // item.
    if (!field) {
        pCmdUI->SetRadio(FALSE);
        return;
    }
    // Each item asks about its own state, so the marks of several functions do not exclude one
    // another here.
    if (pCmdUI->m_nID == ID_S_PIVOT_SUBTOTAL_AUTO)
        pCmdUI->SetRadio(m_ui.isAutoSubtotal(*field));
    else if (pCmdUI->m_nID == ID_S_PIVOT_SUBTOTAL_NONE)
        pCmdUI->SetRadio(m_ui.isNoSubtotal(*field));
    else
        pCmdUI->SetRadio(m_ui.hasSubtotal(*field, SubtotalFunction(pCmdUI->m_nID)));
}

void CSPivotCommands::OnNewStyleSheet()
{
    CSSpreadView* view = SheetViewOf(m_frame);
    CSDoc* sheet = view ? view->GetActiveSheet() : nullptr;
    // A missing sheet only means a null context, which the dialog accepts.
    RunNewPivotStyleSheet(sheet ? sheet->ctx() : nullptr);
}

void CSPivotCommands::OnDesign(UINT nID)
{
    if (!Bind() || !m_ui.tableValid())
        return;
    // An item past the collection is disabled: its command clears nothing.
    if (nID - ID_S_PIVOT_FIRST_DESIGN >= GetPivotStyleSheetNames().size())
        return;
    // The table is given the style's name and not its index. FillPivotDesignsPopup numbers its
    // items in the order of the same name list, so the offset leads back to the caption chosen.
    const std::u16string name = GetPivotStyleSheetName(nID - ID_S_PIVOT_FIRST_DESIGN);
    m_ui.attached()->setPivotDesingStyle(orvanta::types::CString(name));
    m_ui.invalidatePivotTable();
    m_ui.ApplyTableChange();
}

void CSPivotCommands::OnUpdateDesign(CCmdUI* pCmdUI)
{
    // The same test as in OnDesign, so an enabled item is one whose command has a style sheet
    // behind it.
    pCmdUI->Enable(pCmdUI->m_nID - ID_S_PIVOT_FIRST_DESIGN < GetPivotStyleSheetNames().size());
}

void FillPivotDesignsPopup(CXTPControls* controls)
{
    if (!controls)
        return;
    // Emptying the popup first lets it be filled again without doubling its items.
    controls->RemoveAll();
    const std::vector<std::u16string> names = GetPivotStyleSheetNames();
    // Items past the last command id have no command.
    for (size_t i = 0; i < names.size() && i <= ID_S_PIVOT_LAST_DESIGN - ID_S_PIVOT_FIRST_DESIGN; ++i)
        if (CXTPControl* item = controls->Add(xtpControlButton, int(ID_S_PIVOT_FIRST_DESIGN + i)))
            item->SetCaption(names[i].c_str());
}

void CSPivotCommands::OnUpdateTableCaption(CCmdUI* pCmdUI)
{
    auto* edit = dynamic_cast<CXTPControlEdit*>(CXTPControl::FromUI(pCmdUI));
    pCmdUI->Enable(m_ui.tableValid() && edit != nullptr);
    if (!m_ui.tableValid() || !edit)
        return;
    const CString caption(m_ui.attached()->caption.str().c_str());
    // Text is replaced only when it differs and the box has no focus; otherwise this update, which
    // runs again and again, would overwrite what the user is typing.
    if (edit->GetEditText() != caption && !edit->HasFocus())
        edit->SetEditText(caption);
}

void CSPivotCommands::OnTableCaption(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    // The result is set before the checks, so the early returns also report the notification as
    // handled.
    if (pResult)
        *pResult = 1;
    CXTPControlEdit* edit = EditOf(pNotify);
    if (!edit || !Bind() || !m_ui.tableValid())
        return;
    m_ui.attached()->setCaption(TextOf(edit->GetEditText()));
    m_ui.ApplyTableChange();
}

void CSPivotCommands::OnUpdateFieldCaption(CCmdUI* pCmdUI)
{
    auto* edit = dynamic_cast<CXTPControlEdit*>(CXTPControl::FromUI(pCmdUI));
    // Without an edit control the field stays null, so one test covers both cases and edit can be
    // used below it.
    const orvanta::pivot::CPivotField* field = edit ? AnyField(m_ui.attached(), CurrentField()) : nullptr;
    pCmdUI->Enable(field != nullptr);
    if (!field)
        return;
    const CString caption(field->label().str().c_str());
    if (edit->GetEditText() != caption && !edit->HasFocus())
        edit->SetEditText(caption);
}

void CSPivotCommands::OnFieldCaption(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    CXTPControlEdit* edit = EditOf(pNotify);
    if (!edit || !Bind() || !m_ui.tableValid())
        return;
    orvanta::pivot::CPivotField* field = AnyField(m_ui.attached(), CurrentField());
    const orvanta::types::CString caption = TextOf(edit->GetEditText());
    // An unchanged caption returns here, so executing the box without an edit does not invalidate
    // the table.
    if (!field || field->caption == caption)
        return;
    // The caption is written straight into the field, without a setter of the table, so the table
    // has to be invalidated by hand. One that is not running is only marked.
    field->caption = caption;
    m_ui.invalidatePivotTable();
    if (m_ui.isRunning())
        m_ui.ApplyTableChange();
}

// No Bind here or in OnRemoveContextArea: the controller already holds the context its open menu
// was raised on.
void CSPivotCommands::OnRemoveContextField() { m_ui.RemoveContextField(); }

void CSPivotCommands::OnRemoveContextArea() { m_ui.RemoveContextArea(); }

void CSPivotCommands::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CSPivotCommands::OnUpdateAttachedTable(CCmdUI* pCmdUI) { pCmdUI->Enable(m_ui.GetTable() != nullptr); }

// MFC greys an item that has no handler at all; an empty one keeps the command routed.
void CSPivotCommands::OnNoEffect() {}

void CSPivotCommands::OnNoEffectRange(UINT) {}

void CSPivotCommands::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// Fills a popup from a menu resource and reports whether it did. The controls are emptied only
// once the menu has loaded, so each false return leaves them as they were.
bool FillPivotItemsPopup(UINT control, CXTPControls* controls)
{
    if (!controls || (control != ID_S_PIVOT_TAB_SUBTOTALS && control != ID_S_PIVOT_TAB_SELECT &&
                      control != ID_S_PIVOT_TAB_CLEAR))
        return false;
    // The subtotal and select popups use their own command id as the menu resource id; only clear
    // has a separate one.
    const UINT resource = control == ID_S_PIVOT_TAB_CLEAR ? UINT(IDR_S_PIVOT_CLEAR_POPUP) : control;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(resource), RT_MENU);
    HMENU menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(resource)) : nullptr;
    // The items are in the first popup of the loaded menu. That submenu belongs to the menu, so
    // destroying the menu frees both, and it must wait until the loop is done.
    HMENU items = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (!items) {
        if (menu)
            ::DestroyMenu(menu);
        return false;
    }
    controls->RemoveAll();
    bool group = false;
    for (int i = 0; i < ::GetMenuItemCount(items); ++i) {
        const UINT id = ::GetMenuItemID(items, i);
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu. Neither
        // becomes a control; both make the next item begin a group.
        if (id == 0 || id == UINT(-1)) {
            group = true; // a separator
            continue;
        }
        // The buffer starts zeroed, so an item without text gets an empty caption; longer texts
        // are cut to fit.
        WCHAR text[128] = {};
        ::GetMenuStringW(items, UINT(i), text, 127, MF_BYPOSITION);
        if (CXTPControl* item = controls->Add(xtpControlButton, int(id))) {
            item->SetCaption(text);
            item->SetBeginGroup(group);
        }
        // For item, separator, item, only the second item begins a group. Separators in a row
        // count as one, and one at the end has no effect.
        group = false;
    }
    ::DestroyMenu(menu);
    return true;
}
