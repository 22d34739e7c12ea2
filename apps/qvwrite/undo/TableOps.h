// Undo of table row changes: the operation keeps the row objects themselves, so that undo and
// redo exchange whole rows between the live table and its two side tables.
#pragma once

#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include "platform/win/WinDef.h"

#include <utility>
#include <vector>

class CTable;
class CWTableCellBackground;
struct TableRow;

class CWTableModify : public CWOperationItem {
    DECLARE_DYNAMIC(CWTableModify)
public:
    // Which rows a change touches (before / after): 0 the selected cells' rows / none; 1 and 5
    // the whole table; 2 the selected rows / count rows from the first selected row; 3 the
    // selected rows / the marked rows; 4 the selected rows / count rows from the first selected
    // row + startRow (0 or 1).
    enum Kind { DeleteRows = 0, WholeTable = 1, InsertRows = 2, MarkedRows = 3, InsertRowsAt = 4, WholeTable2 = 5 };

    // table: the live table of the table object at fieldIndex of body. Created just before the
    // command changes the table: the rows it will touch are swapped for copies, which the
    // command then changes.
    CWTableModify(CTextBody* body, int fieldIndex, CTable* table, UINT descriptionId, int kind, int count,
                  int startRow);
    ~CWTableModify() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override { return description; }
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    using Range = std::pair<int, int>; // [from, to)

    CTextBody* body;
    int fieldIndex;
    CTable* backupTable;
    CTable* redoTable = nullptr;
    CTable* table;
    CString description;
    int kind, count, startRow;
    int rowsSwapped = 0;
    std::vector<Range> beforeRanges, afterRanges;
    std::vector<POINT> selectionBefore, selectionAfter;

private:
    // The rows the live table held after the swap, and which of them were the copies.
    std::vector<TableRow*> knownRows, copyRows;
    // The rows the change made: surviving copies and rows added since.
    std::vector<Range> ChangedRanges() const;
    Range Widen(int row) const;
    std::vector<Range> SelectedRowRanges() const;
    std::vector<POINT> SelectedPositions() const;
    void Select(const std::vector<POINT>& positions);
    // Moves the rows of ranges out of the live table into side (appended in order).
    void MoveOut(const std::vector<Range>& ranges, CTable* side);
    // Puts side's rows back, one after another, at the positions of ranges.
    void MoveIn(const std::vector<Range>& ranges, CTable* side);
    void Relayout();
};

// A change of the borders (sideFlags 1, 2, 4, 8), content option and background of the selected
// cells: what each cell had, and the values the change applies.
class CWTableOptionsModify : public CWOperationItem {
    DECLARE_DYNAMIC(CWTableOptionsModify)
public:
    CWTableOptionsModify(CTable* table, const TableBorderLine& newBorder, const CWTableCellContentOption& newOption,
                         CWTableCellBackground* newBackground, int sideFlags);
    ~CWTableOptionsModify() override;
    int Undo() override;
    int Redo() override;
    int IsTableOptionsChange(int) override { return 1; }
    CString GetDescription() override;

    struct Snapshot {
        TableBorderLine borders[4];
        CWTableCellContentOption option;
        CWTableCellBackground* background = nullptr; // one reference
    };

    TableBorderLine newBorder;
    CWTableCellContentOption newOption;
    CWTableCellBackground* newBackground; // one reference
    std::vector<Snapshot> snapshots;
    std::vector<POINT> positions;
    CTable* table;
    int sideFlags;
    // Off for a change of the background alone: redo then leaves each cell's own margins.
    BOOL applyOption = TRUE;

private:
    // The cell at a stored position; null when the table no longer has it.
    class CTableItem* CellAt(const POINT& p) const;
};
