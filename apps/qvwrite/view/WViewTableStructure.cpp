// The view's commands that change a table's structure: merge and split cells, split a table and
// join it with the next, insert rows and columns, distribute rows and columns. Each is one undo
// step: the step is recorded first, then the table changes with recording off.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/CellSizeDlg.h"
#include "apps/qvwrite/dialogs/TableDialogs.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/TableOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/TableSplitJoinOps.h"

#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

namespace {

// A disabled table command leaves a context menu's bar (hidden: the bar is walking its controls
// while this update runs).
void EnableOrDrop(CCmdUI* pCmdUI, bool on)
{
    // Outside a popup bar the control is only greyed. The bar is looked up only for a command that
    // is off, and FromUI may yield no control, so the pointer is tested before its parent is asked
    // for.
    pCmdUI->Enable(on);
    if (on)
        return;
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (bar && bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
        control->SetVisible(FALSE);
}

// Holds the document's recordUndo at 0 for a scope and then puts back the value it found, not 1.
// Scopes can therefore nest: an inner one finds 0 and restores 0, and recording resumes only when
// the outermost ends. Copying is barred because each copy would restore the value again at its own
// end.
class NoUndo {
public:
    explicit NoUndo(CWDocument* doc) : m_doc(doc), m_saved(doc->recordUndo) { doc->recordUndo = 0; }
    ~NoUndo() { m_doc->recordUndo = m_saved; }
    NoUndo(const NoUndo&) = delete;
    NoUndo& operator=(const NoUndo&) = delete;

private:
    CWDocument* m_doc;
    INT m_saved;
};

// Gives null for a null item or for a cell without content, so callers can pass on whatever a
// lookup gave them and test only the result.
CTextBody* BodyOfItem(CTableItem* item)
{
    CTableCellContent* content = item ? item->GetCell()->GetContent() : nullptr;
    return content ? content->GetBody() : nullptr;
}

// The first part of the table shown by part: the one the body's list finds for the table.
GFieldTable* HeadOf(CTextBody& outer, CTable* table)
{
    // The index is negative when the body has no field for the table. The cast holds because the
    // index found is that of a table field.
    const int index = outer.FindTableFieldIndex(table);
    return index < 0 ? nullptr : static_cast<GFieldTable*>(outer.fields[index]);
}

// Checks the position before reading the text: only a character of value 1 stands for a field, and
// only a field of kind Table may be cast. Any other position, or a null body, gives null.
GFieldTable* TableFieldAt(CTextBody* body, int pos)
{
    GField* f = body && pos >= 0 && pos < body->GetTextLength() - 2 && body->text[pos] == 1 ? body->GetFieldAt(pos) : nullptr;
    return f && f->m_nKind == GField::Table ? static_cast<GFieldTable*>(f) : nullptr;
}

} // namespace

// The common frame of the table edits: it finds the caret's table, records a CWTableModify, runs
// change on the table, lays the table out again and returns the caret. The order matters, because
// the step must see the rows before change touches them. The kind, count and startRow arguments go
// unread to the step, and change runs before this method returns, so lambdas may capture the
// caller's locals by reference.
template <typename Change>
void CWView::ChangeTableStructure(UINT descriptionId, int kind, int count, int startRow, Change change)
{
    CTableItemCell* current = GetCurrentCell();
    GFieldTable* part = nullptr;
    CTextBody* outer = current ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    // The last selected cell is where the caret goes back to, so a selection without one, or one
    // without content, ends the command before anything is locked or recorded.
    if (!outer || !table || table->m_selection.empty() || !table->m_selection.back()->GetCell()->GetContent())
        return;
    // This reference keeps the table usable until the matching Release near the end, whatever the
    // change does to the fields that show it.
    table->AddRef();
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The caret leaves the cell (whose body the step may swap for a copy); the selection stays.
    const std::vector<CTableItem*> selection = table->m_selection;
    SetActiveTextBody(outer, TRUE);
    // Moving the caret to the outer body may alter the selection, while both the step and the
    // change work on it, so the saved copy is written back.
    table->m_selection = selection;
    const int index = outer->FindTableFieldIndex(table);
    // A step is made only at recordUndo 1, so a call made inside a NoUndo scope records nothing.
    // The index is the table field's place in the outer body's list and must be valid for the step
    // to find the table.
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack && index >= 0) {
        auto* op = new CWTableModify(outer, index, table, descriptionId, kind, count, startRow);
        // The stack owns the step only when Push accepts it; otherwise it is still ours to delete.
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    // The step swapped the rows for copies: a block recorded on the old rows is stale.
    table->m_pBlockFirstRow = table->m_pBlockLastRow = nullptr;
    {
        NoUndo quiet(m_pDoc);
        change(*table);
        // The head is looked up only after the change. The whole table is one placeholder
        // character in the outer text, so the range to lay out is one position long.
        if (GFieldTable* head = HeadOf(*outer, table)) {
            head->ReformatCells();
            outer->ReformatRange(head->m_nPos, head->m_nPos + 1, TRUE, FALSE, TRUE);
        }
    }
    m_pDoc->SetModifiedFlag(TRUE);
    // The selection is read anew, since the change may have replaced or emptied it. With no
    // selected cell left, or a body that no longer belongs to a cell, the caret stays in the outer
    // body.
    CTextBody* back = table->m_selection.empty() ? nullptr : BodyOfItem(table->m_selection.back());
    if (back && FindCellOfBody(back, nullptr, nullptr))
        SetActiveTextBody(back, FALSE);
    table->Release();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

// One and a half times the font size at the caret in whole numbers, but at least 10: size 12 gives
// 18, while size 6 gives 9 and is raised to 10. Without a caret body the result is 10.
int CWView::CaretCharacterHeight() const
{
    CTextBody* body = GetCaretBody();
    return body ? std::max(body->GetFontStyleAt(body->caretPos).m_nSize * 3 / 2, 10) : 10;
}

BOOL CWView::CanMergeCurrentCells() const
{
    const CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    if (!table)
        return FALSE;
    // The test fills the block fields; the query leaves them as they were.
    CTable& t = const_cast<CTable&>(*table);
    // All four block fields are saved because CheckRowStructure writes them even when it only
    // answers a question. This runs on every command update, so a leftover block could otherwise
    // be taken for one that a merge had marked.
    TableRow* first = t.m_pBlockFirstRow;
    TableRow* last = t.m_pBlockLastRow;
    const INT left = t.m_nBlockLeft, width = t.m_nBlockWidth;
    const BOOL block = t.CheckRowStructure(FALSE);
    t.m_pBlockFirstRow = first;
    t.m_pBlockLastRow = last;
    t.m_nBlockLeft = left;
    t.m_nBlockWidth = width;
    return block;
}

void CWView::OnUpdateTableMergeCells(CCmdUI* pCmdUI) { EnableOrDrop(pCmdUI, CanMergeCurrentCells()); }

void CWView::OnTableMergeCells()
{
    // The query has put the block fields back as they were, so the check is run once more below to
    // leave the block set while the step is built. ChangeTableStructure clears the block's rows
    // after recording, so they are null again when MergeCells runs.
    if (!CanMergeCurrentCells())
        return;
    // The step records the block's rows.
    m_pCurCell.m_pCurTable->CheckRowStructure(TRUE);
    ChangeTableStructure(14997, CWTableModify::MarkedRows, -1, -1, [](CTable& t) { t.MergeCells(); });
}

void CWView::OnUpdateTableSplitCell(CCmdUI* pCmdUI)
{
    // Splitting works on one cell, so a selection of several turns the command off.
    EnableOrDrop(pCmdUI, GetCurrentCell() && m_pCurCell.m_pCurTable && m_pCurCell.m_pCurTable->m_selection.size() == 1);
}

void CWView::OnTableSplitCell()
{
    if (!GetCurrentCell())
        return;
    // The dialog runs before the layout is locked or a step recorded, so Cancel leaves the
    // document untouched.
    CWInsertTableDlg dlg(14943, this);
    if (dlg.DoModal() != IDOK)
        return;
    const int columns = dlg.m_nColumns, rows = dlg.m_nRows;
    ChangeTableStructure(14998, CWTableModify::InsertRows, rows, -1,
                         [&](CTable& t) { t.UpdateRowCells(columns, rows, FALSE); });
}

void CWView::OnUpdateTableRowColumn(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCurrentCell() != nullptr); }

void CWView::OnTableInsertRows(UINT nID)
{
    const BOOL below = nID == 38857;
    // Measured before ChangeTableStructure moves the caret to the outer body; inside the lambda it
    // would give the font size of the text around the table instead of the cell's.
    const int height = CaretCharacterHeight();
    ChangeTableStructure(14995, CWTableModify::InsertRowsAt, 1, 1,
                         [&](CTable& t) { t.InsertRows(1, below, height); });
}

void CWView::OnTableInsertColumns(UINT nID)
{
    // Id 38859 inserts to the right; any other id routed here inserts to the left.
    const BOOL right = nID == 38859;
    ChangeTableStructure(14996, CWTableModify::WholeTable2, -1, -1, [&](CTable& t) { t.InsertColumns(1, right); });
}

void CWView::OnTableInsertCustom()
{
    if (!GetCurrentCell())
        return;
    CWInsertRowColDlg dlg(0, 0, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    const int count = dlg.m_nCount, position = dlg.m_nPosition;
    // Mode 0 inserts rows and mode 1 columns; any other mode changes nothing and records no step.
    if (dlg.m_nMode == 0) {
        const int height = CaretCharacterHeight();
        ChangeTableStructure(14995, CWTableModify::InsertRowsAt, count, position == 0 ? 1 : 0,
                             [&](CTable& t) { t.InsertRows(count, position, height); });
    } else if (dlg.m_nMode == 1) {
        ChangeTableStructure(14996, CWTableModify::WholeTable2, -1, -1,
                             [&](CTable& t) { t.InsertColumns(count, position); });
    }
}

void CWView::OnTableDistribute(UINT nID)
{
    // Distributing changes every row, so the step keeps the whole table.
    const bool rows = nID == 38853;
    ChangeTableStructure(15001, CWTableModify::WholeTable, 1, -1, [&](CTable& t) {
        // A tracker of its own is pointed at the table being changed, so the view's current cell
        // tracker takes no part in the distribution.
        TableTracker tracker;
        tracker.m_pCurTable = &t;
        if (rows)
            tracker.DistributeRows();
        else
            tracker.DistributeColumns();
    });
}

// A negative position puts the new table directly after the old one.
void CWView::OnTableSplit() { SplitTableAt(-1); }

void CWView::OnUpdateTableSplit(CCmdUI* pCmdUI) { EnableOrDrop(pCmdUI, GetCurrentCell() && m_pCurCell.CanSplitTable()); }

// Splits the caret's table and puts the lower part into a new table field in the same outer body.
// A position of zero or more says where that field goes. The result is TRUE only if SplitTable
// produced a second table; the early exits leave the document as it was.
BOOL CWView::SplitTableAt(int position)
{
    GFieldTable* part = nullptr;
    CTextBody* outer = GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    if (!outer || !table || m_pCurCell.m_pCurTable != table || !m_pCurCell.CanSplitTable())
        return FALSE;
    GFieldTable* head = HeadOf(*outer, table);
    if (!head)
        return FALSE;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    table->AddRef();
    const std::vector<CTableItem*> selection = table->m_selection;
    // The cell and its place in the table are taken while the table is still whole, because the
    // undo step needs the place as it was before the split.
    CTableItemCell* caret = selection.back()->GetCell();
    const POINT at = table->FindItem(caret);
    {
        NoUndo quiet(m_pDoc);
        // The pages' parts go: the table is whole while its rows move.
        head->RemoveNextParts();
    }
    SetActiveTextBody(outer, TRUE);
    table->m_selection = selection;
    // Read after the continuation parts are removed, so that the step and the new field both use
    // the final position.
    const int b = head->m_nPos;
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
        auto* op = new CWOpSplitTable(this, outer, b, at.y, at.x);
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    CTable* lower = nullptr;
    {
        NoUndo quiet(m_pDoc);
        lower = table->SplitTable();
        if (lower) {
            // The row limit belonged to the undivided table, so it is reset before the cells are
            // laid out again. Joining does the same.
            head->m_nLastRow = -1;
            // With the head at 10, a negative position gives 11. A given position is held within
            // the text: 500 in a body of length 40 becomes 37, the last place before the closing
            // characters.
            const int pos = position < 0 ? b + 1 : std::clamp(position, 0, outer->GetTextLength() - 3);
            auto* field = new GFieldTable(outer, pos, lower, 0);
            outer->InsertField(field, FALSE);
            // Our own reference is dropped only once the field is built and inserted. The table is
            // still read further down, so the field must be the one keeping it alive.
            lower->Release();
            head->ReformatCells();
            field->ReformatCells();
            // The range must cover both placeholders: with the head at 10 and the new field at 11
            // it runs from 10 to 12.
            outer->ReformatRange(std::min(b, pos), std::max(b, pos) + 1, TRUE, FALSE, TRUE);
        }
    }
    m_pDoc->SetModifiedFlag(TRUE);
    // The caret goes on in its cell, now the new table's.
    CTextBody* back = lower && !lower->m_selection.empty() ? BodyOfItem(lower->m_selection.back()) : BodyOfItem(caret);
    table->m_selection.clear();
    if (back && FindCellOfBody(back, nullptr, nullptr))
        SetActiveTextBody(back, TRUE);
    table->Release();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
    return lower != nullptr;
}

// Gives the table that follows the last part of this one in the outer text, or null. The field
// list is not taken to be in text order, so the smallest position after that part is searched for:
// with the last part at 20 and tables at 40, 25 and 60, the one at 25 is chosen.
GFieldTable* CWView::FindNextTable(CTextBody& outer, GFieldTable& part) const
{
    GFieldTable* last = &part;
    // The search must start behind the last continuation, or the table's own later parts would
    // count as followers. The guard bounds the walk should the chain ever loop.
    for (int guard = 0; last->m_pNextPart && guard < 100000; ++guard)
        last = last->m_pNextPart;
    GFieldTable* next = nullptr;
    for (int i = 0; i < outer.fields.GetCount(); ++i) {
        GField* f = outer.fields[i];
        if (f->m_nKind == GField::Table && f->m_nPos > last->m_nPos && (!next || f->m_nPos < next->m_nPos))
            next = static_cast<GFieldTable*>(f);
    }
    // A continuation is part of the table it continues, never a table to join.
    return next && next->m_nFirstRow == 0 && next->m_pTable != part.m_pTable ? next : nullptr;
}

void CWView::OnUpdateTableJoinNext(CCmdUI* pCmdUI)
{
    GFieldTable* part = nullptr;
    CTextBody* outer = GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    EnableOrDrop(pCmdUI, outer && part && FindNextTable(*outer, *part));
}

void CWView::OnTableJoinNext() { JoinNextTable(); }

// Appends the rows of the next table to the caret's table and deletes the next table's
// placeholder. It returns FALSE, with nothing changed, when no table follows. Unlike a split, it
// leaves the caret in its cell throughout.
BOOL CWView::JoinNextTable()
{
    GFieldTable* part = nullptr;
    CTextBody* outer = GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    GFieldTable* head = outer && table ? HeadOf(*outer, table) : nullptr;
    GFieldTable* next = head ? FindNextTable(*outer, *head) : nullptr;
    if (!next || !next->m_pTable)
        return FALSE;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    table->AddRef();
    CTextBody* caretBody = GetCaretBody();
    {
        NoUndo quiet(m_pDoc);
        // Both tables are made whole first, so that the positions below are the final ones.
        head->RemoveNextParts();
        next->RemoveNextParts();
    }
    const int otherPos = next->m_nPos;
    const CTableItemCell* caret = GetCurrentCell();
    const POINT at = caret ? table->FindItem(caret) : POINT{0, 0};
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
        // The last number is the index of the upper table's last row, 2 for a table of three rows.
        // It marks the seam, so it must be read before AppendTable raises the row count.
        auto* op = new CWOpJoinTable(this, outer, head->m_nPos, otherPos, at.y, at.x, table->GetRowCount() - 1);
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    {
        NoUndo quiet(m_pDoc);
        // The rows move first; then the emptied table's selection is cleared and its placeholder
        // deleted. The next field is not used after the deletion, and otherPos is valid until then
        // because nothing before it in the text has changed.
        CTable::AppendTable(table, next->m_pTable);
        next->m_pTable->m_selection.clear();
        outer->DeleteRange(otherPos, otherPos + 1, FALSE);
        head->m_nLastRow = -1;
        head->ReformatCells();
        // The range reaches from the head to the place the second table held, but no further than
        // the last position of the text, which has just become shorter.
        outer->ReformatRange(head->m_nPos, std::min(otherPos + 1, outer->GetTextLength() - 3), TRUE, FALSE, TRUE);
    }
    m_pDoc->SetModifiedFlag(TRUE);
    // The caret stays in its cell, whose table part may have changed.
    if (caretBody && FindCellOfBody(caretBody, nullptr, nullptr))
        SetCurrentCellByBody(caretBody, FALSE);
    table->Release();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
    return TRUE;
}

// Puts the caret into one cell, named by the table field's position in the outer body, the row,
// and the index among that row's items. Rows may hold different numbers of cells, so the column is
// checked against its own row. Every failed check returns FALSE before the caret moves.
BOOL CWView::SelectTableCellAt(CTextBody* outer, int position, int row, int column)
{
    GFieldTable* field = TableFieldAt(outer, position);
    CTable* table = field ? field->m_pTable : nullptr;
    if (!table || row < 0 || row >= table->GetRowCount() || column < 0 ||
        column >= int(table->GetRow(row)->m_items.size()))
        return FALSE;
    CTextBody* cellBody = BodyOfItem(table->GetRow(row)->m_items[size_t(column)]);
    if (!cellBody)
        return FALSE;
    SetActiveTextBody(cellBody, TRUE);
    // The cell may already hold the caret: it is made current and the only selected cell.
    SetCurrentCellByBody(cellBody, FALSE);
    return TRUE;
}

void CWView::OnUpdateCellHeightType(CCmdUI* pCmdUI)
{
    auto* combo = DYNAMIC_DOWNCAST(CXTPControlComboBox, CXTPControl::FromUI(pCmdUI));
    const CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    // While the combo has the focus the user may be choosing in it, and an update would overwrite
    // the choice.
    if (!combo || combo->HasFocus() || !table || table->m_selection.empty())
        return;
    // The rule's value serves directly as the list index, so the entries must stand in the order
    // of the TableRow rules. With several cells selected, the last one's rule is shown.
    combo->SetCurSel(table->m_selection.back()->GetCell()->GetHeightRule());
    pCmdUI->Enable(TRUE);
}

void CWView::OnCellHeightType(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* combo = pNotify ? DYNAMIC_DOWNCAST(CXTPControlComboBox, reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl) : nullptr;
    GFieldTable* part = nullptr;
    CTextBody* outer = combo && GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    if (!outer || !table || table->m_selection.empty())
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The copy serves twice: it restores the selection after the caret moves out, and it is the
    // list the rule is applied to.
    const std::vector<CTableItem*> selection = table->m_selection;
    SetActiveTextBody(outer, TRUE);
    table->m_selection = selection;
    const int rule = combo->GetCurSel();
    // An index outside Auto to AtLeast, such as -1 for no choice, sets no cell.
    if (rule >= TableRow::Auto && rule <= TableRow::AtLeast)
        for (CTableItem* item : selection)
            item->GetCell()->SetHeightRule(rule);
    if (GFieldTable* head = HeadOf(*outer, table)) {
        NoUndo quiet(m_pDoc);
        head->ReformatCells();
        outer->ReformatRange(head->m_nPos, head->m_nPos + 1, TRUE, FALSE, TRUE);
    }
    m_pDoc->SetModifiedFlag(TRUE);
    if (CTextBody* back = BodyOfItem(selection.back()))
        SetActiveTextBody(back, FALSE);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

// Gives every selected cell the same width or height. Only a length above zero is taken; FALSE
// means there was nothing to apply it to or the length was refused.
BOOL CWView::ApplyCellMeasure(BOOL width, int length)
{
    CTableItemCell* current = GetCurrentCell();
    const CTable* table = current ? m_pCurCell.m_pCurTable : nullptr;
    if (length <= 0 || !table || table->m_selection.empty())
        return FALSE;
    // Recorded as a change of the whole table, so that undo gives every cell its size back.
    ChangeTableStructure(0, CWTableModify::WholeTable, -1, -1, [&](CTable& t) {
        for (CTableItem* item : t.m_selection)
            if (width)
                item->GetCell()->SetWidth(length);
            else
                item->GetCell()->SetHeight(length, TRUE);
    });
    return TRUE;
}

// ---- the table commands of the table menus: rows and columns through dialogs, deleting,
// selecting, and the cell size dialog ----

namespace {


// A single row without cells counts as empty too, since a deletion can leave that behind instead
// of no rows at all.
bool TableIsEmpty(const CTable& t)
{
    return t.m_rows.empty() || (t.m_rows.size() == 1 && t.m_rows.front()->m_items.empty());
}

} // namespace

void CWView::OnUpdateTableInCell(CCmdUI* pCmdUI) { EnableOrDrop(pCmdUI, GetCurrentCell() != nullptr); }

void CWView::OnUpdateTableDeleteRows(CCmdUI* pCmdUI)
{
    const CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    EnableOrDrop(pCmdUI, table && !table->m_selection.empty());
}

void CWView::OnUpdateTableDeleteColumns(CCmdUI* pCmdUI)
{
    const CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    EnableOrDrop(pCmdUI, table && table->CanDeleteColumns());
}

void CWView::OnTableInsertRowsDialog()
{
    if (!GetCurrentCell())
        return;
    CWInsertTableRows dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const int count = dlg.m_nCount, below = dlg.m_nPosition;
    const int height = CaretCharacterHeight();
    ChangeTableStructure(14995, CWTableModify::InsertRowsAt, count, below ? 0 : 1,
                         [&](CTable& t) { t.InsertRows(count, below, height); });
}

void CWView::OnTableInsertColumnsDialog()
{
    if (!GetCurrentCell())
        return;
    CWInsertTableColumns dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const int count = dlg.m_nCount, right = dlg.m_nPosition;
    ChangeTableStructure(14996, CWTableModify::WholeTable2, -1, -1, [&](CTable& t) { t.InsertColumns(count, right); });
}

// Removes the caret's table with all its page parts. The deletion itself runs with recording as it
// stands, so it can be undone; only the caret placement after it is kept out of the record.
void CWView::DeleteCurrentTable()
{
    GFieldTable* part = nullptr;
    CTextBody* outer = GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    GFieldTable* head = outer && table ? HeadOf(*outer, table) : nullptr;
    if (!head)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    SetActiveTextBody(outer, TRUE);
    // Every part of the table goes with its placeholder; the caret stands where it began.
    const int at = head->m_nPos;
    // The end is the farthest part's position plus one: a head at 10 with parts at 14 and 18 gives
    // the range 10 to 19.
    int end = at + 1;
    for (GFieldTable* p = head->m_pNextPart; p; p = p->m_pNextPart)
        end = std::max(end, p->m_nPos + 1);
    // The selection and the view's cell pointers are cleared before the deletion, so nothing here
    // still refers to the table or its field when they go.
    table->m_selection.clear();
    m_pCurCell.m_pCurTable = nullptr;
    m_pCurCell.m_pField = nullptr;
    outer->DeleteRange(at, end, TRUE);
    {
        NoUndo quiet(m_pDoc);
        outer->SetSelection(at, at);
        // The table may have stood at the end of the text, so the caret is held to the last valid
        // position: 12 in a text now of length 13 becomes 10.
        outer->SetCaret(std::min(at, outer->GetTextLength() - 3));
    }
    outer->ReformatRange(at, std::min(at + 1, outer->GetTextLength() - 3), TRUE, FALSE, TRUE);
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnTableDelete() { DeleteCurrentTable(); }

void CWView::OnTableDeleteRowsOrColumns(UINT nID)
{
    const bool rows = nID == 38647;
    GFieldTable* part = nullptr;
    CTextBody* outer = GetCurrentCell() ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    // Column deletion is tested here again, not only in the update handler, so the command does
    // nothing when it is invoked in a state that does not allow it.
    if (!outer || !table || table->m_selection.empty() || (!rows && !table->CanDeleteColumns()))
        return;
    // The table is still examined and released after its field may have been deleted, so this
    // method needs a reference of its own besides the one ChangeTableStructure takes.
    table->AddRef();
    // A table left without rows goes as a whole, in the same step.
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, 15000u) : nullptr;
    // This pushes its own step, and deleting an emptied table below records another; the open
    // group makes both undo together. The group must therefore stay open until after that
    // deletion.
    ChangeTableStructure(15000, rows ? CWTableModify::DeleteRows : CWTableModify::WholeTable, -1, -1, [&](CTable& t) {
        if (rows)
            t.DeleteRows();
        else
            t.DeleteColumns();
    });
    if (TableIsEmpty(*table))
        if (GFieldTable* head = HeadOf(*outer, table)) {
            const int pages = m_nPageCount;
            m_pDoc->LockLayout(0);
            SetActiveTextBody(outer, TRUE);
            const int at = head->m_nPos;
            int end = at + 1;
            for (GFieldTable* p = head->m_pNextPart; p; p = p->m_pNextPart)
                end = std::max(end, p->m_nPos + 1);
            table->m_selection.clear();
            m_pCurCell.m_pCurTable = nullptr;
            m_pCurCell.m_pField = nullptr;
            outer->DeleteRange(at, end, TRUE);
            {
                NoUndo quiet(m_pDoc);
                outer->SetSelection(at, at);
                outer->SetCaret(std::min(at, outer->GetTextLength() - 3));
            }
            m_pDoc->SetModifiedFlag(TRUE);
            m_pDoc->LockLayout(1);
            AfterEdit(pages);
        }
    if (group)
        group->Close();
    table->Release();
    UpdateCaret(TRUE);
}

// Id 38650 selects the whole table, 38651 the rows, and any other id the columns. Selecting is no
// edit, so there is no undo step and no modified flag, just a repaint.
void CWView::OnTableSelect(UINT nID)
{
    CTableItemCell* current = GetCurrentCell();
    GFieldTable* part = nullptr;
    CTextBody* outer = current ? FindCellOfBody(GetCaretBody(), nullptr, &part) : nullptr;
    CTable* table = part ? part->m_pTable : nullptr;
    if (!outer || !table)
        return;
    m_pDoc->LockLayout(0);
    const std::vector<CTableItem*> selection = table->m_selection;
    SetActiveTextBody(outer, TRUE);
    // SelectRows and SelectColumns start from the present selection, so it must be back in place
    // after the caret has moved out.
    table->m_selection = selection;
    {
        NoUndo quiet(m_pDoc);
        if (nID == 38650)
            table->SelectAll();
        else if (nID == 38651)
            table->SelectRows();
        else
            table->SelectColumns();
    }
    // The caret follows the last cell of the new selection.
    CTextBody* back = table->m_selection.empty() ? nullptr : BodyOfItem(table->m_selection.back());
    if (back && FindCellOfBody(back, nullptr, nullptr))
        SetActiveTextBody(back, FALSE);
    m_pDoc->LockLayout(1);
    Invalidate(FALSE);
    UpdateCaret(TRUE);
}

void CWView::OnTableCellSize()
{
    CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    if (!table || table->m_selection.empty())
        return;
    // The cells' minimum heights, which the dialog sets: the laid-out heights would become the
    // minimum on OK. Mixed values show empty (and a mixed rule as none).
    int height = 0, width = 0, rule = 0;
    table->GetSelectedCellSize(height, width, rule);
    CWCellHeightWidthDlg dlg(height, width, rule, this);
    if (dlg.DoModal() != IDOK)
        return;
    const int newHeight = dlg.m_nHeight, newWidth = dlg.m_nWidth, newRule = dlg.GetRule();
    // A rule of 0 sends height 0 whatever the dialog shows, so 300 with rule 0 becomes 0. A
    // negative rule, meaning none chosen, is passed as -1 together with the dialog's height.
    ChangeTableStructure(15001, CWTableModify::WholeTable, -1, -1, [&](CTable& t) {
        // The automatic choice sizes the rows by their text: it sets no height.
        t.SetSelectedCellSize(newRule == 0 ? 0 : newHeight, newWidth, newRule < 0 ? -1 : newRule);
    });
}
