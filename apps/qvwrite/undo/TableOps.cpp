#include "apps/qvwrite/undo/TableOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWTableModify, CWOperationItem)
IMPLEMENT_DYNAMIC(CWTableOptionsModify, CWOperationItem)

namespace {

// Undo recording stays off while rows are exchanged.
class NoRecording {
public:
    explicit NoRecording(CTextBody* body) : doc(body ? body->document : nullptr)
    {
        if (doc) {
            saved = doc->recordUndo;
            doc->recordUndo = 0;
        }
    }
    ~NoRecording()
    {
        if (doc)
            doc->recordUndo = saved;
    }
    NoRecording(const NoRecording&) = delete;
    NoRecording& operator=(const NoRecording&) = delete;

private:
    CWDocument* doc;
    decltype(CWDocument::recordUndo) saved{};
};

bool HoldsCoveredPosition(const TableRow* row)
{
    return std::any_of(row->m_items.begin(), row->m_items.end(),
                       [](const CTableItem* item) { return item->m_nKind != CTableItem::RealCell; });
}

// Sorted, with ranges that touch joined.
std::vector<CWTableModify::Range> Join(std::vector<CWTableModify::Range> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    std::vector<CWTableModify::Range> out;
    for (const auto& r : ranges) {
        if (!out.empty() && r.first <= out.back().second)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

// The caret goes into the view's current cell: the rows it stood in may have left the table.
void ActivateCurrentCell()
{
    CWView* view = GetActiveWView();
    CTable* current = view ? view->GetTableTracker().m_pCurTable : nullptr;
    if (!current || current->m_selection.empty())
        return;
    CTableItemCell* cell = current->m_selection.back()->GetCell();
    CTableCellContent* content = cell ? cell->GetContent() : nullptr;
    if (CTextBody* body = content ? content->GetBody() : nullptr) {
        view->SetActiveTextBody(body, FALSE);
        // The caret may have stayed in that cell, whose row may have moved.
        view->SetCurrentCellByBody(body, TRUE);
    }
}

} // namespace

CWTableModify::CWTableModify(CTextBody* body, int fieldIndex, CTable* table, UINT descriptionId, int kind, int count,
                             int startRow)
    : body(body), fieldIndex(fieldIndex), backupTable(new CTable), table(table), kind(kind), count(count),
      startRow(startRow)
{
    description.LoadString(descriptionId);
    if (!table)
        return;
    const std::vector<POINT> selected = SelectedPositions();
    if (kind == MarkedRows) {
        this->startRow = std::max(table->IndexOfRow(table->m_pBlockFirstRow), 0);
        this->count = table->IndexOfRow(table->m_pBlockLastRow) - this->startRow + 1;
    } else if (kind == InsertRows && !selected.empty()) {
        this->startRow = selected.front().y;
    } else if (kind == InsertRowsAt && !selected.empty()) {
        this->startRow += selected.front().y;
    }
    NoRecording quiet(body);
    selectionBefore = selected;
    if (kind == WholeTable || kind == WholeTable2)
        beforeRanges = {{0, table->GetRowCount()}};
    else
        beforeRanges = SelectedRowRanges();
    // The live table keeps copies for the command to change; the side table the rows as they were.
    for (const Range& r : beforeRanges) {
        const int base = backupTable->GetRowCount();
        CTable::CopyRows(table, r.first, r.second, backupTable, nullptr, body);
        for (int i = r.first; i < r.second; ++i) {
            std::swap(table->m_rows[size_t(i)], backupTable->m_rows[size_t(base + i - r.first)]);
            table->m_rows[size_t(i)]->m_pTable = table;
            backupTable->m_rows[size_t(base + i - r.first)]->m_pTable = backupTable;
            copyRows.push_back(table->m_rows[size_t(i)]);
        }
    }
    knownRows = table->m_rows;
    Select(selectionBefore);
    // The merge reads its block from the live rows, not the ones now kept aside.
    if (kind == MarkedRows)
        table->CheckRowStructure(TRUE);
    ActivateCurrentCell();
}

CWTableModify::~CWTableModify()
{
    // Rows are moved between the tables, never shared: each side table frees what it holds.
    backupTable->Release();
    if (redoTable)
        redoTable->Release();
}

std::vector<CWTableModify::Range> CWTableModify::ChangedRanges() const
{
    // By the rows themselves rather than by the counts the command gave: copies the command
    // left (of a merged cell's rows it did not delete) and rows it added, never a row it did not
    // touch, so that undo puts back exactly what it takes out.
    auto holds = [](const std::vector<TableRow*>& list, const TableRow* row) {
        return std::find(list.begin(), list.end(), row) != list.end();
    };
    std::vector<Range> out;
    for (int i = 0; i < table->GetRowCount(); ++i) {
        const TableRow* row = table->GetRow(i);
        if (!holds(copyRows, row) && holds(knownRows, row))
            continue;
        if (!out.empty() && out.back().second == i)
            ++out.back().second;
        else
            out.push_back({i, i + 1});
    }
    return out;
}

CWTableModify::Range CWTableModify::Widen(int row) const
{
    const int last = table->GetRowCount() - 1;
    row = std::clamp(row, 0, std::max(last, 0));
    int from = row, to = row;
    while (from > 0 && HoldsCoveredPosition(table->GetRow(from)))
        --from;
    while (to < last && HoldsCoveredPosition(table->GetRow(to + 1)))
        ++to;
    return {from, to + 1};
}

std::vector<CWTableModify::Range> CWTableModify::SelectedRowRanges() const
{
    std::vector<Range> ranges;
    for (const POINT& p : SelectedPositions()) {
        const bool inside = std::any_of(ranges.begin(), ranges.end(),
                                        [&](const Range& r) { return p.y >= r.first && p.y < r.second; });
        if (!inside && p.y >= 0)
            ranges.push_back(Widen(p.y));
    }
    return Join(ranges);
}

std::vector<POINT> CWTableModify::SelectedPositions() const
{
    std::vector<POINT> out;
    for (const CTableItem* item : table->m_selection)
        out.push_back(table->FindItem(item));
    return out;
}

void CWTableModify::Select(const std::vector<POINT>& positions)
{
    table->m_selection.clear();
    for (const POINT& p : positions)
        if (p.y >= 0 && p.y < table->GetRowCount() && p.x >= 0 &&
            p.x < int(table->GetRow(p.y)->m_items.size()))
            table->m_selection.push_back(table->GetRow(p.y)->m_items[size_t(p.x)]);
}

void CWTableModify::MoveOut(const std::vector<Range>& ranges, CTable* side)
{
    std::vector<TableRow*> moved;
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        const int from = std::clamp(r->first, 0, table->GetRowCount());
        const int to = std::clamp(r->second, from, table->GetRowCount());
        moved.insert(moved.begin(), table->m_rows.begin() + from, table->m_rows.begin() + to);
        table->m_rows.erase(table->m_rows.begin() + from, table->m_rows.begin() + to);
    }
    for (TableRow* row : moved) {
        row->m_pTable = side;
        side->m_rows.push_back(row);
    }
}

void CWTableModify::MoveIn(const std::vector<Range>& ranges, CTable* side)
{
    size_t next = 0;
    for (const Range& r : ranges)
        for (int i = r.first; i < r.second && next < side->m_rows.size(); ++i) {
            TableRow* row = side->m_rows[next++];
            row->m_pTable = table;
            table->m_rows.insert(table->m_rows.begin() + std::clamp(i, 0, table->GetRowCount()), row);
        }
    side->m_rows.erase(side->m_rows.begin(), side->m_rows.begin() + long(next));
}

void CWTableModify::Relayout()
{
    if (fieldIndex < 0 || fieldIndex >= body->fields.GetCount())
        return;
    const int p = body->fields[fieldIndex]->m_nPos;
    body->ReformatRange(p, p + 1, TRUE, FALSE, TRUE);
}

int CWTableModify::Undo()
{
    if (!body || !table)
        return 0;
    NoRecording quiet(body);
    if (!redoTable) {
        redoTable = new CTable;
        afterRanges = kind == WholeTable || kind == WholeTable2 ? std::vector<Range>{{0, table->GetRowCount()}}
                                                                : ChangedRanges();
    }
    selectionAfter = SelectedPositions();
    // The changed rows go to the redo side as they are; the rows from before come back.
    MoveOut(afterRanges, redoTable);
    MoveIn(beforeRanges, backupTable);
    Select(selectionBefore);
    ActivateCurrentCell();
    Relayout();
    rowsSwapped = 1;
    return 1;
}

int CWTableModify::Redo()
{
    if (!body || !table || !redoTable)
        return 0;
    NoRecording quiet(body);
    MoveOut(beforeRanges, backupTable);
    MoveIn(afterRanges, redoTable);
    Select(selectionAfter);
    ActivateCurrentCell();
    Relayout();
    rowsSwapped = 0;
    return 1;
}

void CWTableModify::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- cell borders, content options and backgrounds ----

namespace {

// The side flags of the change, each with the cell's border index and the side code that sets it.
struct SideOfFlag {
    int flag, index, code;
};
constexpr SideOfFlag kSides[] = {{1, 0, 1}, {2, 2, 4}, {4, 1, 2}, {8, 3, 8}};

// Cell changes bypass the body's layout, so the view is told to paint them.
void InvalidateActiveView()
{
    CWView* view = GetActiveWView();
    if (view && view->GetSafeHwnd())
        view->Invalidate(FALSE);
}

} // namespace

CWTableOptionsModify::CWTableOptionsModify(CTable* table, const TableBorderLine& newBorder,
                                           const CWTableCellContentOption& newOption,
                                           CWTableCellBackground* newBackground, int sideFlags)
    : newBorder(newBorder), newOption(newOption), newBackground(newBackground), table(table), sideFlags(sideFlags)
{
    if (newBackground)
        newBackground->AddRef();
    if (!table)
        return;
    for (CTableItem* item : table->m_selection) {
        CTableItemCell* cell = item->GetCell();
        if (!cell)
            continue;
        Snapshot shot;
        for (const SideOfFlag& side : kSides)
            if (sideFlags & side.flag)
                cell->GetBorderLine(shot.borders[side.index], side.index);
        shot.option = cell->GetContentOption();
        shot.background = *cell->GetBackgroundPtr();
        if (shot.background)
            shot.background->AddRef();
        snapshots.push_back(shot);
        positions.push_back(table->FindItem(cell));
    }
}

CWTableOptionsModify::~CWTableOptionsModify()
{
    for (Snapshot& shot : snapshots)
        if (shot.background)
            shot.background->Release();
    if (newBackground)
        newBackground->Release();
}

CTableItem* CWTableOptionsModify::CellAt(const POINT& p) const
{
    if (!table || p.y < 0 || p.y >= table->GetRowCount() || p.x < 0 || p.x >= int(table->GetRow(p.y)->m_items.size()))
        return nullptr;
    return table->GetRow(p.y)->m_items[size_t(p.x)];
}

int CWTableOptionsModify::Undo()
{
    for (size_t i = 0; i < positions.size(); ++i) {
        CTableItem* cell = CellAt(positions[i]);
        if (!cell)
            return 0;
        const Snapshot& shot = snapshots[i];
        // The lines come back as they were, visibility included: a toggle here would hide a
        // line that was shown before and after the change.
        for (const SideOfFlag& side : kSides)
            if (sideFlags & side.flag)
                cell->SetBorder(side.code, shot.borders[side.index], TRUE);
        cell->SetContentOption(shot.option);
        cell->SetBackground(shot.background);
    }
    InvalidateActiveView();
    return 1;
}

int CWTableOptionsModify::Redo()
{
    for (const POINT& p : positions) {
        CTableItem* cell = CellAt(p);
        if (!cell)
            return 0;
        for (size_t s = 0; s < std::size(kSides); ++s)
            if (sideFlags & kSides[s].flag) {
                newBorder.side = INT(s); // in flag order: left 0, top 1, right 2, bottom 3
                cell->SetBorder(kSides[s].code, newBorder, TRUE);
            }
        if (applyOption)
            cell->SetContentOption(newOption);
        cell->SetBackground(newBackground);
    }
    InvalidateActiveView();
    return 1;
}

CString CWTableOptionsModify::GetDescription()
{
    CString s;
    s.LoadString(15029);
    return s;
}
