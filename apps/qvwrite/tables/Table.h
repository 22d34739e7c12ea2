// CTable: a list of rows, each a list of items left to right; no column grid. A cell's place is
// the sum of the widths before it in its row; a vertically merged cell stands in its first row
// and is referenced from the rows below. Tables are shared by the table fields that show them.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CTable;
class CTableItem;
class CTableItemCell;
class CTableCellContent;
class CTextBody;
class CWChartSrc;
class CWView;
class CWTableCellBackground;
class CWTableCellContentOption;
class GField;
class CWnd;
struct TableBorderLine;

namespace qvo::ctx {
class c_ctx;
}

// The view's scales for hit testing in device pixels: the zoom scale (1000 at 100 %) and the
// device scales (pixels per 10 m: 378 at 96 dots per inch).
struct TableHitScale {
    INT zoom = 1000;
    INT deviceX = 378;
    INT deviceY = 378;
    int Pixels(int length, BOOL horizontal) const;
    // Device pixels back to 0.1 mm, as the view converts them.
    int Length(int pixels, BOOL horizontal) const;
};

// Hit codes of table hit tests.
enum TableHit : int { HitNothing = 0, HitInCell = 1, HitRightEdge = 2, HitBottomEdge = 3 };

// What a page shows of a row that breaks across pages: its height there and, per item of the
// row, the height in the cell's text (from the top of its first line) that stands at the row's
// top and the one where the shown text ends (-1: its end).
struct TableRowSlice {
    int row = -1;
    int height = 0;
    std::vector<INT> from, to;
};

// One paint of a range of a table's rows: the rows drawn (a cell spanning past the last is cut
// there), the page, whether the DC prints, the selection and the border segments the cells
// collect, drawn last in device pixels.
struct TableDrawPass {
    struct Segment {
        POINT a, b;
        const TableBorderLine* line;
    };
    CTable* table = nullptr;
    CWView* view = nullptr;
    int first = 0, last = 0, page = 0;
    bool printing = false;
    std::vector<CTableItem*> selection;
    bool cellsSelected = false; // the selection holds a cell besides the caret's
    std::vector<Segment> segments;
    size_t item = 0; // the index in its row of the item being drawn
    int row = 0;     // the row being drawn
    const std::vector<TableRowSlice>* slices = nullptr;
    // The slice of row r, if the paint shows only part of it.
    const TableRowSlice* SliceOf(int r) const;
    // The item of the row being drawn stands for a cell merged down from above the range: the
    // cell is drawn there.
    bool ContinuesHere(CTableItem* item) const;
};

struct TableRow {
    enum Rule : INT { Auto = 0, Exact = 1, AtLeast = 2 };

    // A height below 0 leaves the row at 0.
    TableRow(CTable* table, int height);
    ~TableRow();
    TableRow(const TableRow&) = delete;
    TableRow& operator=(const TableRow&) = delete;

    // Appends the item unless the row holds it; either way the item's row becomes this one.
    void AddItem(CTableItem* item);
    // The row takes the request unless a cell ending in it needs more (by its rule).
    void FitHeight(int request);
    int GetWidth() const;
    // Each real cell at its place from (x, y) in the DC's flow units (y downward); references
    // only take their width.
    void Draw(HDC dc, int x, int y, TableDrawPass& pass);
    // The same from right to left: the first item ends at right.
    void DrawMirrored(HDC dc, int right, int y, TableDrawPass& pass);
    // x from the row's left, y from its top (0.1 mm): the item under the point and whether the
    // point is inside it or within 2 pixels of its right or bottom edge; HitNothing past the row.
    int HitTest(CTableItem*& item, int x, int y, const TableHitScale& scale) const;
    // The item standing for cell is replaced by references to newCells, in order; cell forgets
    // the row unless it is one of them. Nothing without such an item.
    void ReplaceWithRefs(CTableItemCell* cell, const std::vector<CTableItemCell*>& newCells);

    std::vector<CTableItem*> m_items;
    CTable* m_pTable;
    INT m_nHeight = 0;
    INT m_nMinHeight = 0;
    INT m_nRule = Auto;
    // The least (or exact) height in twips as a file gave it, and the height it gave: a save
    // writes those twips while the height is still that one (0.1 mm cannot hold every twip).
    INT m_nFileTwips = -1;
    INT m_nFileTwipsOf = -1;
    // Page flow, not in the table record: a heading row of the run at the table's start is
    // shown again above the rows of every later page (drawn only, never a row of the table).
    // How the row breaks at a page's foot: a row of the program's own moves to the next page
    // and is split only where it is taller than a page; an imported row breaks where the room
    // ends, as Word lays it out; one that must not split moves whole where it can.
    enum PageSplit : BYTE { SplitAtPageTop = 0, SplitAnywhere = 1, SplitNever = 2 };
    bool m_bRepeatHeader = false;
    BYTE m_nPageSplit = SplitAtPageTop;
};

class CTable {
public:
    CTable();
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    // Reference counting by the table fields: the last release deletes the table.
    void AddRef() { ++m_nRefs; }
    void Release();

    virtual CTable* Clone(CTextBody* anchor);
    virtual void AttachDrawingObjects(const qvo::ctx::c_ctx& context);
    virtual void AttachAnchors(const qvo::ctx::c_ctx& context);
    // The line on the sides of mask (1 left, 2 right, 4 top, 8 bottom; 0 all four) of every
    // cell (all) or of the selected ones, shared edges kept consistent (ApplyCellBorder); then
    // the rows are fitted. mode 1 sets, mode 0 toggles a single side.
    virtual void ApplyBorder(int mask, const TableBorderLine& line, BOOL mode, BOOL all);
    // The margins to every cell (all) or to the selected ones.
    virtual void ApplyContentOption(const CWTableCellContentOption& option, BOOL all);
    // The background, shared, to every cell (all) or to the selected ones; null clears.
    virtual void ApplyBackground(CWTableCellBackground* background, BOOL all);

    // ---- cell formatting ----
    // The line on the item's sides of mask and, for simple lines (types 0 to 4), on the facing
    // sides of its neighbours whose defined bit matches the cell's: mode 1 hides their facing
    // lines, mode 0 gives them the line. The caret cell's text is laid out again.
    void ApplyCellBorder(int mask, const TableBorderLine& line, BOOL mode, CTableItem* item);
    // Where exactly one of two cells meeting at an edge defines its side, the other takes that
    // line (the import filters build tables side by side).
    void ResolveSharedBorders();
    // The cell's left (side 0) or top (1) edge is drawn already by the cells before it (those
    // of rows first to last are drawn), which draw their facing sides along the whole edge.
    // at: where the cell stands among its own row's items, when the caller knows (else found).
    bool SharedEdgeDrawnBefore(CTableItemCell* cell, int side, int first, int last, size_t at = SIZE_MAX) const;
    // One new shading shared by the selected cells; nothing without a selection.
    void SetShadeBackground(COLORREF back, COLORREF fore, int percent, int shading);
    // The back colour of the selected cells' backgrounds, in place (shared ones change with them).
    void SetShadeBackColour(COLORREF colour);

    // ---- rows ----
    // Copies rows [first, end) of source into target before `before` (appended when null).
    static void CopyRows(CTable* source, int first, int end, CTable* target, TableRow* before, CTextBody* anchor);
    // Moves every row of source to the end of target.
    static void AppendTable(CTable* target, CTable* source);
    // A row of the template's height with empty copies of its real cells, inserted at index.
    TableRow* InsertRowLike(TableRow* pattern, int index);
    // Rows without a real cell go; their height joins the row above.
    void RemoveEmptyRows();
    // Gives every cell without content a new content anchored in anchor.
    void CreateContents(CTextBody* anchor);
    // Every row, last first, by its rule.
    void FitRowHeights();

    // ---- structure: splitting, merging, inserting and deleting (the grid stays sound) ----
    // Appends the item unless its cell is selected; a second select without keep drops it
    // again while at least two items are selected.
    void SelectCell(CTableItem* item, BOOL keep);
    // The selection block as a new table (one reference) with copies of its cells and texts,
    // anchored in anchor; null unless the selection is a block.
    CTable* CopySelection(CTextBody* anchor);
    // A whole-rows source goes in as rows before the topmost selected row; any other goes cell
    // by cell over the target item and the cells after and below it (rows added as needed).
    // FALSE when the target item is not in the target.
    static BOOL PasteTable(CTableItem* targetItem, CTable* target, CTable* source);
    // Every existing item of rows [firstRow, endRow) and columns [firstColumn, endColumn).
    void SelectRange(int firstColumn, int firstRow, int endColumn, int endRow);
    // Every real cell, the caret cell (the last selected item's) last.
    void SelectAll();
    // Every item of the row (the index limited to the last row), by its real cell.
    void SelectRow(int index);
    // The row at y of rows [first, last]; clear empties the selection first.
    void SelectRowAt(int first, int last, int y, BOOL clear);
    // Every real cell overlapping the extent of the first row's item at index.
    void SelectColumn(int index);
    // The column at x of the first row (beyond it: the rest up to the widest row).
    void SelectColumnAt(int x, BOOL clear);
    // The whole rows (columns) of the selected items, the caret cell last.
    void SelectRows();
    void SelectColumns();
    // The cells meeting the rectangle (x from the table's left, y from the top of firstRow),
    // the caret cell last; FALSE when that is the selection already.
    BOOL SelectRect(int firstRow, int x1, int y1, int x2, int y2);
    // The item after (before) the caret in reading order, alone; the next wraps to the first
    // item, the previous stops at it (empty selection).
    void SelectNextCell();
    void SelectPreviousCell();
    // As SelectNextCell; a wrap empties the selection.
    void MoveToNextCell();
    // As SelectNextCell; a wrap appends a row like the last and selects its first cell.
    void TabToNextCell();
    CTableItemCell* TabToNextCellAddRow();
    // The nearest cell above (below) the caret cell at x from the caret cell's left.
    void MoveUp(int x, const TableHitScale& scale = TableHitScale());
    void MoveDown(int x, const TableHitScale& scale = TableHitScale());
    // Whether the selection (two items at least) forms one rectangle; keep leaves the block
    // fields filled.
    BOOL CheckRowStructure(BOOL keep);
    // Divides the row into count rows of its height; returns the index of the last new row
    // (the row's own for a count below 2).
    int SplitRow(TableRow* row, int count);
    // The empty copy of cell that replaces its reference in row; null (the cell forgets the
    // row) when row holds none.
    CTableItemCell* DetachCellAtRow(CTableItemCell* cell, TableRow* row);
    void MoveSpanToCell(CTableItemCell* cell, TableRow* row, CTableItemCell* newCell);
    // Afterwards every cell of the row begins there.
    void BreakSpansAtRow(TableRow* row);
    // The cell and count - 1 empty copies after it share width w; all go to out.
    void SplitCellHorizontally(CTableItemCell* cell, int count, int w, TableRow* row,
                               std::vector<CTableItemCell*>& out);
    // Splits the first selected cell into columns x rows; nothing without a selection.
    void UpdateRowCells(int columns, int rows, BOOL selectNew);
    // Merges the selection block into its top-left cell; nothing unless it is a block.
    void MergeCells();
    // The rows from the caret cell's row down as a new table (one reference); null without a
    // selection or at the first row.
    CTable* SplitTable();
    // Rows above or below the caret cell; nothing without a selection.
    void InsertRows(int count, BOOL below, int height);
    // Columns left or right of the caret item; nothing without a selection or when a row has
    // no item boundary at the place.
    void InsertColumns(int count, BOOL right);
    BOOL CanDeleteColumns() const;
    // Moves the boundary at x (the dragged cell's right edge) by d in the dragged cell's run of
    // rows with a boundary there (with Ctrl on a selected pair: in the selected cells' rows),
    // held to the cells' minimum widths; each cell changes once.
    void MoveColumnBorder(CTableItemCell* dragged, int x, int d);
    // Removed items go to the detached list; the caret moves to a remaining cell.
    void DeleteRows();
    void DeleteColumns();

    // ---- queries ----
    int GetRowCount() const { return int(m_rows.size()); }
    TableRow* GetRow(int i) const { return m_rows[size_t(i)]; }
    int IndexOfRow(const TableRow* row) const;
    // (widest row, total height) over rows [first, last] (last -1: all), each plus 1.
    SIZE GetWidestRow(int first, int last) const;
    int GetMaxRowHeight() const;
    RECT GetCellRect(CTableItem* cell) const;
    // (column, row) of the item, (-1, -1) when absent.
    POINT FindItem(const CTableItem* item) const;
    int GetColumnAt(int x) const;
    int GetRowAt(int first, int last, int y) const;
    void GetCellsInRows(std::vector<CTableCellContent*>& out, int first, int last) const;
    // y from the top of row first (last -1: to the end); a bottom edge inside a cell that goes
    // on into the next row counts as inside.
    int HitTest(CTableItem*& item, int first, int last, int x, int y, const TableHitScale& scale) const;
    void GetSelectedCells(std::vector<CTableItem*>& out) const { out = m_selection; }
    void GetSelectedCellBodies(std::vector<CTableCellContent*>& out) const;
    CTableCellContent* GetCurrentCellContent() const;

    // ---- chart data: the numbers and labels a chart of the table shows ----
    // The grid's layout: 0 unusable (sample data), 1 numbers only, 2 labels in the first row,
    // 3 labels in the first column, 4 both.
    int ClassifyChartData() const;
    // The numbers of every row from firstRow and every item from firstColumn, row by row; a
    // row shorter than the first is filled with 0 and a longer one cut, so that the values
    // stay a grid of the first row's width.
    void GetChartValues(std::vector<int>& values, int firstRow, int firstColumn) const;
    // Labels and values by the layout; the counts include the label row and column.
    void GetChartData(std::vector<CString>& columnLabels, std::vector<int>& values, std::vector<CString>& rowLabels,
                      UINT& rowCount, UINT& columnCount) const;

    // ---- sizes of the selected cells: -1 where they differ, zeros without a selection ----
    void GetSelectedCellSize(int& minHeight, int& width, int& rule) const;
    void SetSelectedCellSize(int height, int width, int rule);

    // Draws rows [first, last] (last -1: to the end) with the table's top-left at (left, top)
    // in flow units (y downward; the DC is MM_LOMETRIC): backgrounds, the cells' texts, then
    // their border lines. page is the cells' page context; view: the view whose screen shows
    // them (null on paper), for the cells' texts. slices: the rows shown in part.
    void Draw(HDC dc, int first, int last, int left, int top, int page, CWView* view = nullptr,
              const std::vector<TableRowSlice>* slices = nullptr);

    // ---- storage: one table record; template content gives the cells' contents when
    // reading (none when writing); old is the 281 form ----
    static void Serialize(CTable* table, CArchive& ar, CTableCellContent* templateContent, BOOL old);

    // The grid's invariants: every real cell stands in one row, each of its spanned rows (in
    // table order) holds one reference to it, every reference's cell is a real cell of this
    // table, widths are at least 10 and the selection holds items of the rows. Names what
    // fails into faults.
    bool CheckGrid(std::vector<const char*>* faults = nullptr) const;

    INT m_nRefs = 1;
    BYTE m_bWholeRows = 0;
    // The columns stand right to left (the first cell of a row at the right); not stored in the
    // table record.
    bool m_bRightToLeft = false;
    std::vector<TableRow*> m_rows;
    std::vector<CTableItem*> m_selection;
    std::vector<CTableItem*> m_detached;
    TableRow* m_pBlockFirstRow = nullptr;
    TableRow* m_pBlockLastRow = nullptr;
    INT m_nBlockLeft = 0;
    INT m_nBlockWidth = 0;
    // The source of a chart made from the table, which refills it as the table changes; owned.
    CWChartSrc* m_pChartSource = nullptr;

protected:
    // Deleted by Release only.
    virtual ~CTable();
};

// The table interaction record of a view.
struct TableTracker {
    // Nothing for fewer than two rows; else every cell at least the tallest row.
    void DistributeRows();
    // Every row of two or more items: equal widths (the remainder dropped).
    void DistributeColumns();
    // A selection whose caret cell has content and lies below the first row.
    BOOL CanSplitTable() const;
    // The selection becomes the content's cell alone (empty without content).
    void SelectContentCell(CTableCellContent* content);
    // The content of the caret cell (the last selected item's); null without one.
    CTableCellContent* GetCurrentContent() const;
    // Tab (Shift+Tab back) and the arrows at the caret cell's edges move the caret cell; TRUE
    // when the move leaves a caret cell with content. Nothing without a caret cell's content.
    BOOL OnKeyDown(UINT key, const TableHitScale& scale = TableHitScale());
    // The cell's rectangle with the rows above the first shown row taken off.
    RECT GetShownCellRect(CTableItem* cell) const;

    // ---- the mouse over the table: x from the table field's left, y from the top of its first
    // shown row (0.1 mm); keys 8 Ctrl, 4 Shift; nothing without a current table ----
    // A press: whole rows from the margin, columns from the top band, a cell, or a row's bottom
    // or a cell's right edge dragged (TrackBorder). TRUE when a drag selection may follow.
    BOOL OnLeftButtonDown(UINT keys, int x, int y, const TableHitScale& scale = TableHitScale());
    // The cell under the press joins the selection (a selected one keeps it). Always FALSE.
    BOOL OnRightButtonDown(UINT keys, int x, int y, const TableHitScale& scale = TableHitScale());
    // The table cursor's id (14271 to 14277); FALSE where none applies.
    BOOL GetCursor(UINT& id, int x, int y, const TableHitScale& scale = TableHitScale());
    // A modal loop on the view window drawing a dotted XOR line with the mouse until the button
    // goes up (the displacement in pixels, y for a horizontal line) or Escape (0). Other
    // messages are dispatched; no window gives 0.
    int TrackBorder(BOOL vertical);
    // A line across the window's client area through x (vertical) or y.
    void DrawTrackLine(HDC dc, BOOL vertical, int x, int y);
    // A drag selection of columns, or of rows when the press was in the row margin.
    void BeginDrag(GField* field, int x, int y);
    // The columns (rows) from the anchor to the pointer become the selection; FALSE when the
    // pointer stays in the same column (row).
    BOOL DragTo(int x, int y);

    CTable* m_pCurTable = nullptr;
    INT m_nHit = 0;
    CWnd* m_pWnd = nullptr;
    INT m_nFirstRow = 0;
    INT m_nLastRow = -1;
    INT m_nAnchorCol = 0, m_nCurCol = 0;
    INT m_nAnchorRow = 0, m_nCurRow = 0;
    BYTE m_bDragging = 0;
    BYTE m_bColumnDrag = 0;
    GField* m_pField = nullptr;
};
