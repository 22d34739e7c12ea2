// Tables in the view: the current cell (the cell whose text holds the caret), where a cell's text
// stands on the page, clicks that go on into a cell, the keys that move between cells, and the
// table commands that work on the current cell: table properties and table to text.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/TableDialogs.h"
#include "apps/qvwrite/dialogs/TablePropSheet.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableBorderSettings.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/TableOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/HitTest.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>

namespace {

// The ribbon's contextual table tab and its bit in the frame's contextual tabs.
constexpr int TableTab = 38921, TableTabBit = 1;

bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

CTextBody* CellBodyOf(CTableItem* item)
{
    CTableItemCell* cell = item ? item->GetCell() : nullptr;
    CTableCellContent* content = cell ? cell->GetContent() : nullptr;
    return content ? content->GetBody() : nullptr;
}

// Row index and the left edge of an item in its row.
int ItemLeft(CTableItem* item)
{
    int x = 0;
    if (item && item->m_pRow)
        for (CTableItem* other : item->m_pRow->m_items) {
            if (other == item)
                break;
            x += other->GetWidth();
        }
    return x;
}

// The item of a row whose extent holds x (the last one for x beyond the row).
CTableItem* ItemAtX(TableRow* row, int x)
{
    int left = 0;
    for (CTableItem* item : row->m_items) {
        if (x < left + item->GetWidth())
            return item;
        left += item->GetWidth();
    }
    return row->m_items.empty() ? nullptr : row->m_items.back();
}

// The box of a table part's rows in the frame plane of the body that holds it (x from the text
// area's left, y downward from its top), as the part's layout places its cell frames.
POINT PartOrigin(CTextBody& outer, const GFieldTable& part, int& frame)
{
    const int pos = part.m_nPos;
    const int line = outer.FindLineAt(pos);
    frame = std::max(outer.FindFrameIndexAt(pos), 0);
    const POINT origin = outer.GetLineOriginInFrame(line, frame);
    const int para = outer.FindParagraphOfLine(line);
    int x = origin.x + outer.GetLineIndent(para, line);
    if (outer.lines[line].start < pos)
        x += int(outer.MeasureSpan(outer.lines[line].start, pos, TRUE, nullptr, nullptr, -1).cx);
    // The heading rows a later page repeats stand above the part's own rows.
    return POINT{x, origin.y + part.GetRepeatedHeight()};
}

// The top of row r below the part's first shown row.
int RowTop(const GFieldTable& part, int r)
{
    int y = 0;
    for (int k = part.m_nFirstRow; k < r && k < part.m_pTable->GetRowCount(); ++k)
        y += part.GetShownRowHeight(k);
    return y;
}

} // namespace

void CWView::ForgetTableSelection(const GField* part)
{
    const CTable* table = part ? static_cast<const GFieldTable*>(part)->m_pTable : nullptr;
    if (!part || (m_pCurCell.m_pField != part && (!table || m_pCurCell.m_pCurTable != table)))
        return;
    CWnd* window = m_pCurCell.m_pWnd;
    m_pCurCell = TableTracker{};
    m_pCurCell.m_pWnd = window;
}

CTextBody* CWView::FindCellOfBody(const CTextBody* cellBody, CTableItemCell** cell, GFieldTable** part) const
{
    if (cell)
        *cell = nullptr;
    if (part)
        *part = nullptr;
    if (!m_pDoc || !cellBody || cellBody->kind != CTextBody::CellBody)
        return nullptr;
    for (CTextBody* outer : m_pDoc->bodies) {
        GField* piece = nullptr;
        if (CTableItemCell* found = outer ? outer->FindTableCellByBody(cellBody, &piece) : nullptr) {
            if (cell)
                *cell = found;
            if (part)
                *part = static_cast<GFieldTable*>(piece);
            return outer;
        }
    }
    return nullptr;
}

POINT CWView::GetCellOrigin(const CTextBody* cellBody, int* page) const
{
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    CTextBody* outer = FindCellOfBody(cellBody, &cell, &part);
    if (!outer || !part || !part->m_pTable)
        return POINT{0, 0};
    int frame = 0;
    const POINT at = PartOrigin(*outer, *part, frame);
    const bool main = outer == m_pDoc->GetMainBody();
    const int onPage = main ? frame : m_nCurPage;
    if (page)
        *page = onPage;
    const POINT frameOrigin = GetFrameOrigin(outer, onPage);
    const int row = part->m_pTable->IndexOfRow(cell->m_pRow);
    auto* content = dynamic_cast<CWTableCellContent*>(cell->GetContent());
    const RECT in = content ? content->GetInsets() : RECT{};
    return POINT{frameOrigin.x + at.x + ItemLeft(cell) + in.left, frameOrigin.y + at.y + RowTop(*part, row) + in.top};
}

void CWView::DescendIntoCell(CWHitTest& hit, BOOL nearest)
{
    if (!hit.pBody || hit.nKind != CWHitTest::HitInText || hit.nPos < 0 || hit.pBody->kind == CTextBody::CellBody)
        return;
    CTextBody& outer = *hit.pBody;
    if (hit.nPos >= outer.GetTextLength() || outer.text[hit.nPos] != 1)
        return;
    GField* f = outer.GetFieldAt(hit.nPos);
    if (!f || f->m_nKind != GField::Table)
        return;
    auto& part = static_cast<GFieldTable&>(*f);
    CTable* table = part.m_pTable;
    if (!table || table->GetRowCount() == 0)
        return;
    int frame = 0;
    const POINT at = PartOrigin(outer, part, frame);
    const int x = hit.x - at.x, y = hit.y - at.y;
    if (x < 0 || y < 0)
        return;
    const int last = part.GetLastShownRow();
    int top = 0;
    for (int r = std::max<int>(part.m_nFirstRow, 0); r <= last && r < table->GetRowCount(); ++r) {
        TableRow* row = table->GetRow(r);
        if (const int height = part.GetShownRowHeight(r); y >= top + height) {
            top += height;
            continue;
        }
        CTableItem* item = ItemAtX(row, x);
        CTableItemCell* cell = item ? item->GetCell() : nullptr;
        auto* content = cell ? dynamic_cast<CWTableCellContent*>(cell->GetContent()) : nullptr;
        if (!content || x >= row->GetWidth())
            return;
        // The text of a cell spanning rows starts in its own (first) row.
        const RECT in = content->GetInsets();
        hit.pBody = content->GetBody();
        hit.nFrame = 0;
        hit.x = x - ItemLeft(cell) - in.left;
        hit.y = y - RowTop(part, table->IndexOfRow(cell->m_pRow)) - in.top;
        // The rest of a row that began on the page before: its text goes on from there.
        if (r == part.m_nFirstRow && !part.m_firstRowFrom.empty()) {
            const auto at = std::find(row->m_items.begin(), row->m_items.end(), item);
            if (const size_t k = size_t(at - row->m_items.begin()); k < part.m_firstRowFrom.size())
                hit.y += part.m_firstRowFrom[k];
        }
        hit.nLine = hit.nPos = hit.nBlock = hit.nColumn = -1;
        hit.bTrailing = 0;
        hit.FindChar(nearest);
        return;
    }
}

GFieldTable* CWView::TablePartAt(CPoint point, CTextBody** outer)
{
    if (outer)
        *outer = nullptr;
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return nullptr;
    CWHitTest hit;
    hit.Init(point, this, TRUE);
    hit.FindChar(TRUE);
    // Left of a table line is its row margin.
    if (!hit.pBody || (hit.nKind != CWHitTest::HitInText && hit.nKind != CWHitTest::HitLeftMargin))
        return nullptr;
    CTextBody& body = *hit.pBody;
    // Only tables of the text being edited (a header's while in the header, and so on).
    CTextBody* active = GetCaretBody();
    CTextBody* editing = active && active->kind == CTextBody::CellBody ? FindCellOfBody(active, nullptr, nullptr) : active;
    if (&body != editing)
        return nullptr;
    const int pos = hit.GetPosition();
    // Right of a table the hit lands behind its object.
    for (const int p : {pos, pos - 1}) {
        if (p < 0 || p >= body.GetTextLength() || body.text[p] != 1)
            continue;
        GField* f = body.GetFieldAt(p);
        if (f && f->m_nKind == GField::Table && static_cast<GFieldTable*>(f)->m_pTable) {
            if (outer)
                *outer = &body;
            return static_cast<GFieldTable*>(f);
        }
    }
    return nullptr;
}

POINT CWView::TablePlanePoint(CPoint point, CTextBody& outer, const GFieldTable& part) const
{
    int x = point.x, y = point.y;
    DeviceToDoc(x, y);
    int frame = 0;
    const POINT at = PartOrigin(outer, part, frame);
    const bool main = &outer == m_pDoc->GetMainBody();
    const POINT origin = GetFrameOrigin(&outer, main ? frame : m_nCurPage);
    return POINT{x - origin.x - at.x, y - origin.y - at.y};
}

BOOL CWView::DragCellRange(CPoint point, CTextBody* hitBody)
{
    CTextBody* body = GetCaretBody();
    GFieldTable* part = nullptr;
    CTextBody* outer = FindCellOfBody(body, nullptr, &part);
    if (!outer || !part || !part->m_pTable || !hitBody || !FindCellOfBody(hitBody, nullptr, nullptr))
        return FALSE;
    m_bCellRange = TRUE;
    const POINT from = TablePlanePoint(CPoint(m_nDownX, m_nDownY), *outer, *part);
    const POINT to = TablePlanePoint(point, *outer, *part);
    const BOOL changed = part->m_pTable->SelectRect(part->m_nFirstRow, from.x, from.y, to.x, to.y);
    // The block is the selection now, not the text of the press's cell.
    body->selStart = body->selEnd = body->caretPos;
    if (changed)
        InvalidateView();
    UpdateCaret(TRUE);
    return TRUE;
}

namespace {

// The tracker follows a table part.
void PointTrackerAt(TableTracker& tracker, GFieldTable& part, CWnd* window)
{
    tracker.m_pCurTable = part.m_pTable;
    tracker.m_pField = &part;
    tracker.m_pWnd = window;
    tracker.m_nFirstRow = part.m_nFirstRow;
    tracker.m_nLastRow = part.m_nLastRow;
}

// Row heights and item widths, to tell whether an edge drag changed the table.
std::vector<int> ShapeOf(const CTable& table)
{
    std::vector<int> shape;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        const TableRow* row = table.GetRow(r);
        shape.push_back(row->m_nHeight);
        shape.push_back(row->m_nRule);
        for (CTableItem* item : row->m_items)
            shape.push_back(item->GetWidth());
    }
    return shape;
}

} // namespace

BOOL CWView::OnTableClick(CPoint point, UINT flags, UINT message)
{
    CTextBody* outer = nullptr;
    GFieldTable* part = TablePartAt(point, &outer);
    if (!part)
        return FALSE;
    CTable* table = part->m_pTable;
    // Another table's selection ends (the caret's table is found again, never kept).
    GFieldTable* caretPart = nullptr;
    if (FindCellOfBody(GetCaretBody(), nullptr, &caretPart) && caretPart && caretPart->m_pTable != table)
        caretPart->m_pTable->m_selection.clear();
    PointTrackerAt(m_pCurCell, *part, this);
    const POINT at = TablePlanePoint(point, *outer, *part);
    const UINT keys = ((flags & MK_CONTROL) ? 8u : 0u) | ((flags & MK_SHIFT) ? 4u : 0u);
    const TableHitScale scale{ZoomScale(), DeviceScale(TRUE), DeviceScale(FALSE)};
    if (message == WM_RBUTTONDOWN) {
        m_pCurCell.OnRightButtonDown(keys, at.x, at.y, scale);
        InvalidateView();
        return FALSE;
    }
    table->AddRef();
    const std::vector<int> before = ShapeOf(*table);
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const BOOL taken = m_pCurCell.OnLeftButtonDown(keys, at.x, at.y, scale);
    // An edge drag runs a message loop: the table may have left its body meanwhile.
    const int index = outer->FindTableFieldIndex(table);
    if (taken && index < 0) {
        m_pCurCell = TableTracker{};
        m_pCurCell.m_pWnd = this;
    } else if (taken) {
        if (ShapeOf(*table) != before) {
            auto* head = static_cast<GFieldTable*>(outer->fields[index]);
            head->ReformatCells();
            outer->ReformatRange(head->m_nPos, head->m_nPos + 1, TRUE, FALSE, TRUE);
            m_pDoc->SetModifiedFlag(TRUE);
        }
        // The caret goes into the last selected cell, the selection kept; a drag may extend it.
        CTextBody* cellBody = table->m_selection.empty() ? nullptr : CellBodyOf(table->m_selection.back());
        if (cellBody && cellBody != GetCaretBody()) {
            const std::vector<CTableItem*> selection = table->m_selection;
            SetActiveTextBody(cellBody, FALSE);
            table->m_selection = selection;
        }
        m_pCurCell.BeginDrag(part, at.x, at.y);
        m_bCapture = TRUE;
        SetCapture();
    }
    m_pDoc->LockLayout(1);
    if (taken)
        AfterEdit(pages);
    table->Release();
    InvalidateView();
    return taken;
}

BOOL CWView::GetTableCursor(CPoint point, UINT& id)
{
    CTextBody* outer = nullptr;
    GFieldTable* part = TablePartAt(point, &outer);
    if (!part)
        return FALSE;
    // The tracker is pointed at the table under the cursor for the test only.
    const TableTracker saved = m_pCurCell;
    PointTrackerAt(m_pCurCell, *part, this);
    const POINT at = TablePlanePoint(point, *outer, *part);
    const TableHitScale scale{ZoomScale(), DeviceScale(TRUE), DeviceScale(FALSE)};
    const BOOL found = m_pCurCell.GetCursor(id, at.x, at.y, scale);
    m_pCurCell = saved;
    return found;
}

CTableItemCell* CWView::GetCurrentCell() const
{
    CTextBody* active = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    CTableItemCell* cell = nullptr;
    // Found again from the caret's body, so that a table gone since never answers.
    return FindCellOfBody(active, &cell, nullptr) ? cell : nullptr;
}

void CWView::SetCurrentCell(CTableItemCell* cell, GFieldTable* part, BOOL keepSelection)
{
    CTable* previous = m_pCurCell.m_pCurTable;
    CTable* table = cell && part ? part->m_pTable : nullptr;
    if (!table) {
        if (previous && !keepSelection)
            previous->m_selection.clear();
        m_pCurCell.m_pCurTable = nullptr;
        m_pCurCell.m_pField = nullptr;
        return;
    }
    const POINT at = table->FindItem(cell);
    if (table == previous && part == m_pCurCell.m_pField && at.x == m_pCurCell.m_nCurCol && at.y == m_pCurCell.m_nCurRow)
        return;
    // Another table's cells stop being selected once the caret leaves it.
    if (previous && previous != table && !keepSelection)
        previous->m_selection.clear();
    m_pCurCell.m_pCurTable = table;
    m_pCurCell.m_pField = part;
    m_pCurCell.m_pWnd = this;
    m_pCurCell.m_nFirstRow = part->m_nFirstRow;
    m_pCurCell.m_nLastRow = part->m_nLastRow;
    m_pCurCell.m_nCurCol = m_pCurCell.m_nAnchorCol = at.x;
    m_pCurCell.m_nCurRow = m_pCurCell.m_nAnchorRow = at.y;
}

CTable* CWView::SetCurrentCellByBody(CTextBody* body, BOOL keepSelection)
{
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    FindCellOfBody(body, &cell, &part);
    CTable* table = part ? part->m_pTable : nullptr;
    SetCurrentCell(table ? cell : nullptr, part, keepSelection);
    if (table && !keepSelection) {
        table->m_selection.clear();
        table->SelectCell(cell, FALSE);
    }
    return table;
}

int CWView::SetActiveTextBody(CTextBody* body, BOOL clear)
{
    if (!m_pDoc || !body)
        return 0;
    const int section = GetCurrentSection();
    CTextBody* old = GetCaretBody();
    if (body == old)
        return section;
    // A header or footer is entered only while its switch is on (an older format's single
    // switch turns into both).
    if (body->kind >= 1 && body->kind <= 6 && section >= 0 && section < m_pDoc->GetSectionCount()) {
        PageFormat& f = m_pDoc->GetSection(section).Effective();
        if (body->kind <= 3 && !f.HeaderOn())
            return section;
        if (body->kind >= 4 && !f.FooterOn())
            return 0;
    }
    if (old) {
        const INT recording = m_pDoc->recordUndo;
        m_pDoc->recordUndo = 0;
        if (!KeyDown(VK_SHIFT))
            old->ClearSelection();
        m_pDoc->recordUndo = recording;
        // Leaving a header or footer places that kind again (its text may have grown or shrunk).
        if (old->kind >= 1 && old->kind <= 6)
            m_pDoc->LayoutHeadersFooters(old->kind);
        // What was edited elsewhere may move the main text's page breaks.
        if (CTextBody* main = m_pDoc->GetMainBody(); main && old != main) {
            main->Paginate(0);
            if (m_pDoc->GetPageCount() != m_nPageCount)
                RefreshPages();
        }
    }
    m_pDoc->activeBody = body;
    m_nCurLine = body->FindLineAt(body->caretPos);
    ScrollCaretIntoView(FALSE);
    RepaintRulers();
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    FindCellOfBody(body, &cell, &part);
    CTable* table = part ? part->m_pTable : nullptr;
    // Leaving a table ends its cell selection; entering a cell makes it the caret cell, the last
    // of the selected ones (the only one with clear).
    SetCurrentCell(table ? cell : nullptr, part, !(old && FindCellOfBody(old, nullptr, nullptr)));
    if (table) {
        if (clear)
            table->m_selection.clear();
        std::erase(table->m_selection, static_cast<CTableItem*>(cell));
        table->m_selection.push_back(cell);
        // The ribbon shows its table tools while a cell holds the caret.
        if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd()); frame && frame->IsRibbonStyle()) {
            frame->m_nContextualTabs |= TableTabBit;
            frame->UpdateContextualTabs();
            frame->SelectRibbonTab(TableTab);
        }
    } else if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
               frame && frame->IsRibbonStyle() && (frame->m_nContextualTabs & TableTabBit)) {
        // Out of the table by any way (keys, a click, undo): its tools go with it.
        frame->m_nContextualTabs &= ~TableTabBit;
        frame->UpdateContextualTabs();
    }
    InvalidateView();
    UpdateCaret(TRUE);
    return section;
}

BOOL CWView::TableKeyDown(UINT nChar)
{
    if (nChar != VK_TAB && nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_UP && nChar != VK_DOWN)
        return FALSE;
    CTextBody* body = GetCaretBody();
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    CTextBody* outer = FindCellOfBody(body, &cell, &part);
    if (!outer || !part || !part->m_pTable)
        return FALSE;
    CTable* table = part->m_pTable;
    SetCurrentCell(cell, part, TRUE);
    // The keys move from the caret cell; a selection of several cells comes back when the
    // table leaves the key to the view.
    std::vector<CTableItem*> selection = table->m_selection;
    table->m_selection.assign(1, cell);
    // Tab in the table's last cell appends a row as one undo step, which takes the rows the
    // change touches aside and leaves copies in the table: the caret cell is found again.
    const int rows = table->GetRowCount();
    const int index = outer->FindTableFieldIndex(table);
    const INT recording = m_pDoc->recordUndo;
    const TableRow* lastRow = table->GetRow(rows - 1);
    const bool grows = nChar == VK_TAB && !KeyDown(VK_SHIFT) && lastRow && !lastRow->m_items.empty() &&
                       lastRow->m_items.back() == cell;
    if (grows && recording == 1 && m_pDoc->undoStack && index >= 0) {
        auto* op = new CWTableModify(outer, index, table, 15001, CWTableModify::InsertRows, 1, 0);
        if (!m_pDoc->undoStack->Push(op))
            delete op;
        if (table->m_selection.empty())
            return TRUE;
        cell = table->m_selection.back()->GetCell();
        table->m_selection.assign(1, cell);
        selection = table->m_selection;
    }
    const TableHitScale scale{ZoomScale(), DeviceScale(TRUE), DeviceScale(FALSE)};
    m_pDoc->recordUndo = 0;
    const BOOL moved = m_pCurCell.OnKeyDown(nChar, scale);
    m_pDoc->recordUndo = recording;
    const bool added = table->GetRowCount() > rows;
    CTextBody* next = moved ? CellBodyOf(table->m_selection.back()) : nullptr;
    // The pending character of the key is not typed: a Tab never becomes a tab in a cell, even
    // when there is no cell to go to.
    MSG msg;
    if (next || nChar == VK_TAB)
        ::PeekMessageW(&msg, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE);
    if (!next && nChar == VK_DOWN && !KeyDown(VK_SHIFT) && moved == FALSE && table->m_selection.empty()) {
        // Down from the caret cell's last line with no cell below: the caret leaves the table
        // for the line after it, at the caret's column.
        if (m_nGoalX < 0) {
            int x = 0, y = 0;
            GetCaretRect(body, body->caretPos, x, y, nullptr);
            m_nGoalX = x;
            m_nGoalY = y;
        }
        SetCurrentCell(nullptr, nullptr, FALSE);
        const INT keep = m_pDoc->recordUndo;
        m_pDoc->recordUndo = 0;
        body->ClearSelection();
        outer->ClearSelection();
        outer->SetCaret(part->m_nPos);
        m_pDoc->recordUndo = keep;
        SetActiveTextBody(outer, TRUE);
        LineMove(TRUE);
        return TRUE;
    }
    if (!next) {
        // Nowhere to go (Shift+Tab in the first cell, Right at the table's end): the caret
        // stays in its cell.
        table->m_selection = selection;
        if (std::find(table->m_selection.begin(), table->m_selection.end(), cell) == table->m_selection.end())
            table->m_selection.push_back(cell);
        return nChar == VK_TAB;
    }
    if (added)
        m_pDoc->SetModifiedFlag(TRUE);
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    outer->ReformatRange(part->m_nPos, part->m_nPos + 1, TRUE, FALSE, TRUE);
    m_pDoc->recordUndo = 0;
    // Tab selects the next cell's text; the arrows put the caret at its near edge.
    const int end = next->GetTextLength() - 3;
    if (nChar == VK_TAB)
        next->SetSelection(0, end);
    else
        next->SetSelection(nChar == VK_LEFT || nChar == VK_UP ? end : 0, nChar == VK_LEFT || nChar == VK_UP ? end : 0);
    next->caretPos = nChar == VK_TAB ? end : next->selStart;
    m_pDoc->recordUndo = recording;
    SetActiveTextBody(next, TRUE);
    m_pDoc->LockLayout(1);
    if (added)
        AfterEdit(pages);
    m_nGoalX = m_nGoalY = -1;
    UpdateCaret(TRUE);
    return TRUE;
}

// ---- commands on the current table ----

CTable* CWView::CreateTableAtPosition(CTextBody& body, int columns, int rows, int pos)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    pos = std::clamp(pos, 0, body.GetTextLength() - 3);
    const int line = body.FindLineAt(pos);
    const int width = std::max(body.GetLineWidth(line, -1), 10 * columns);
    const int height = std::max(body.GetFontStyleAt(pos).m_nSize * 3 / 2, 10);
    auto* table = new CTable;
    for (int r = 0; r < rows; ++r) {
        auto* row = new TableRow(table, height);
        row->m_nRule = TableRow::AtLeast;
        row->m_nMinHeight = height;
        table->m_rows.push_back(row);
        for (int c = 0; c < columns; ++c) {
            // The last column takes what the division leaves.
            const int w = c + 1 < columns ? width / columns : width - (columns - 1) * (width / columns);
            auto* cell = new CTableItemCell(row, w);
            row->AddItem(cell);
            cell->SetContent(new CWTableCellContent(&body, cell, w, height));
        }
    }
    return table;
}

void CWView::OnUpdateTableInsert(CCmdUI* pCmdUI)
{
    const CTextBody* body = GetCaretBody();
    const bool on = body && body->kind != CTextBody::CellBody;
    pCmdUI->Enable(on);
    // No table in a table: a context menu's entry goes (hidden, as the bar walks its controls)
    // and comes back outside a cell. A menu that a control drops down (the ribbon's Table menu)
    // lives as long as the frame: its entry stays, greyed in a cell.
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    auto* popup = control ? dynamic_cast<CXTPPopupBar*>(control->GetParent()) : nullptr;
    if (popup && !popup->GetControlPopup())
        control->SetVisible(on);
}

void CWView::OnTableInsert()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || body->kind == CTextBody::CellBody)
        return;
    CWInsertTableDlg dlg(14942, this);
    if (dlg.DoModal() != IDOK)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CTable* table = CreateTableAtPosition(*body, dlg.m_nColumns, dlg.m_nRows, body->caretPos);
    auto* field = new GFieldTable(body, body->caretPos, table, 0);
    body->InsertField(field, FALSE);
    field->ReformatCells();
    table->Release();
    m_pDoc->SetModifiedFlag(TRUE);
    body->ReformatRange(field->m_nPos, field->m_nPos + 1, TRUE, FALSE, TRUE);
    CTextBody* first = CellBodyOf(table->GetRow(0)->m_items.front());
    if (first)
        SetActiveTextBody(first, TRUE);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnUpdateTableCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCurrentCell() != nullptr); }

void CWView::OnTableProperties()
{
    CTableItemCell* cell = GetCurrentCell();
    CTextBody* body = GetCaretBody();
    GFieldTable* part = nullptr;
    CTextBody* outer = FindCellOfBody(body, nullptr, &part);
    if (!cell || !outer || !part || !part->m_pTable)
        return;
    CTable* table = part->m_pTable;
    m_pDoc->LockLayout(0);
    // The border page starts from the first selected cell's left line.
    CTableItem* first = table->m_selection.empty() ? cell : table->m_selection.front();
    TableBorderLine left;
    first->GetBorderLine(left, 0);
    TableBorderInput input;
    input.colour = left.colour;
    input.type = left.type;
    input.width = left.width;
    input.body = body;
    CWTablePropertiesSheet sheet(input);
    sheet.m_cells->InitFromCell(body, first);
    if (sheet.DoModal() != IDOK) {
        InvalidateView();
        m_pDoc->LockLayout(1);
        UpdateCaret(FALSE);
        return;
    }
    // The caret's cell by position: the undo step swaps the rows for copies, which the pages
    // then change.
    const int row = table->IndexOfRow(cell->m_pRow);
    const auto& items = cell->m_pRow->m_items;
    const int column = int(std::find(items.begin(), items.end(), cell) - items.begin());
    const int caret = body->caretPos;
    table->AddRef();
    const std::vector<CTableItem*> selection = table->m_selection;
    SetActiveTextBody(outer, TRUE);
    table->m_selection = selection;
    const int index = outer->FindTableFieldIndex(table);
    const INT recording = m_pDoc->recordUndo;
    // A border reaches the neighbours' facing sides too: the step keeps the whole table.
    if (recording == 1 && m_pDoc->undoStack && index >= 0) {
        auto* op = new CWTableModify(outer, index, table, 15029, CWTableModify::WholeTable, -1, -1);
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    table->m_pBlockFirstRow = table->m_pBlockLastRow = nullptr;
    TableRow* live = row >= 0 && row < table->GetRowCount() ? table->GetRow(row) : nullptr;
    CTextBody* cellBody = live && column < int(live->m_items.size()) ? CellBodyOf(live->m_items[size_t(column)]) : nullptr;
    m_pDoc->recordUndo = 0;
    if (cellBody) {
        CWTableBorderNormalSettings borders(*sheet.m_border, cellBody);
        borders.Apply(*sheet.m_border);
        ApplyCellPage(*sheet.m_cells, cellBody);
    }
    m_pDoc->recordUndo = recording;
    m_pDoc->SetModifiedFlag(TRUE);
    const int pages = m_nPageCount;
    if (index >= 0) {
        auto* head = static_cast<GFieldTable*>(outer->fields[index]);
        head->ReformatCells();
        outer->ReformatRange(head->m_nPos, head->m_nPos + 1, TRUE, FALSE, TRUE);
    }
    if (cellBody) {
        SetActiveTextBody(cellBody, FALSE);
        cellBody->SetCaret(std::clamp(caret, 0, std::max(cellBody->GetTextLength() - 3, 0)));
    }
    table->Release();
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnTableToText()
{
    if (!GetCurrentCell())
        return;
    CWTable2TextDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    std::u16string separator;
    int flag = 0;
    dlg.GetResult(separator, flag);
    ConvertTableToText(separator, flag);
}

void CWView::ConvertTableToText(const std::u16string& separator, BOOL skipEmpty)
{
    GFieldTable* part = nullptr;
    CTextBody* outer = FindCellOfBody(GetCaretBody(), nullptr, &part);
    if (!outer || !part || !part->m_pTable)
        return;
    // The whole table: from its first part, whose position the text takes.
    const int index = outer->FindTableFieldIndex(part->m_pTable);
    if (index < 0)
        return;
    auto* head = static_cast<GFieldTable*>(outer->fields[index]);
    CTable* table = head->m_pTable;
    table->AddRef();
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    SetActiveTextBody(outer, TRUE);
    // Leave the table first: its parts go with the placeholders, and the text comes in their
    // place.
    int at = head->m_nPos;
    int end = at + 1;
    for (GFieldTable* p = head->m_pNextPart; p; p = p->m_pNextPart)
        end = std::max(end, p->m_nPos + 1);
    table->m_selection.clear();
    m_pCurCell.m_pCurTable = nullptr;
    m_pCurCell.m_pField = nullptr;
    outer->DeleteRange(at, end, TRUE);
    const int first = at;
    CTableItem* lastItem = nullptr;
    for (TableRow* row : table->m_rows)
        for (CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::RealCell && CellBodyOf(item))
                lastItem = item;
    for (TableRow* row : table->m_rows)
        for (CTableItem* item : row->m_items) {
            CTextBody* cellBody = item->m_nKind == CTableItem::RealCell ? CellBodyOf(item) : nullptr;
            if (!cellBody)
                continue;
            const int length = cellBody->GetTextLength() - 3;
            std::u16string text = cellBody->GetTextRange(0, length);
            // Inline objects of the cell are not carried over.
            std::erase(text, u'\1');
            if (!text.empty()) {
                outer->InsertText(at, text, nullptr, FALSE);
                // Each character keeps its cell's format where the cell has no objects.
                if (int(text.size()) == length)
                    for (int i = 0; i + 1 < cellBody->charRuns.GetCount(); ++i) {
                        const CharRun& run = cellBody->charRuns[i];
                        const int from = std::max<int>(run.start, 0);
                        const int to = std::min<int>(cellBody->charRuns[i + 1].start, length);
                        if (from < to)
                            outer->PointRunsAt(at + from, at + to, run.style, run.named);
                    }
                at += int(text.size());
            }
            if (item != lastItem && !(skipEmpty && text.empty()) && !separator.empty()) {
                outer->InsertText(at, separator, nullptr, FALSE);
                at += int(separator.size());
            }
        }
    table->Release();
    // The text went in without layout: its paragraphs are laid out now, each on lines of its
    // own (they kept the table's lines, as tall as its rows, and some were never drawn).
    outer->ReformatRange(first, at, TRUE, FALSE, TRUE);
    outer->SetCaret(at);
    if (group)
        group->Close();
    m_pDoc->SetModifiedFlag(TRUE);
    outer->MarkAllForLayout();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}
