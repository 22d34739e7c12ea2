// CSCellContainer: the lowest level of a worksheet: the cells that exist, in one hash table
// keyed by (row, column), with counts of cells per row and column and the highest used row and
// column, so that loops skip empty rows and columns.
#pragma once

#include "support/qvcells/Sheet.h"

#include <array>
#include <memory>
#include <vector>

class CSCell;
class CSFormat;
class CSConditionalFormat;
class CCRCRef;
class CCRegionRef;
class CCNumberFormat;

// A range: left column, top row, right column, bottom row (inclusive).
struct CSRange {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CSRange&) const = default;
};

class CSCellContainer : public CCSheet {
public:
    explicit CSCellContainer(std::u16string_view name = u"");
    ~CSCellContainer() override;

    // ---- lookup and creation ----
    CSCell* FindCell(WORD row, BYTE col) const;
    // By column and row, or by a point (x the column, y the row); null off the sheet.
    CSCell* FindCellAt(int col, int row) const;
    CSCell* FindCellAtPoint(POINT pos) const { return FindCellAt(int(pos.x), int(pos.y)); }
    CSCell* GetOrCreateCell(WORD row, BYTE col);
    // A single-cell reference in this sheet, or a sheet link to another sheet's cell.
    CCCell* FindCellByRef(const CCRef* ref);
    // Adds a read cell at its own position; the container takes it. FALSE (the cell deleted)
    // when the position is outside the sheet or already holds a cell.
    BOOL InsertCell(CSCell* cell);

    // ---- removal and moving ----
    void DeleteCell(BYTE col, WORD row);
    void DeleteCellAndDependents(BYTE col, WORD row);
    void MoveCell(BYTE fromCol, WORD fromRow, BYTE toCol, WORD toRow, BOOL withDependents);
    void SwapCells(const CCRCRef& a, const CCRCRef& b);
    void FreeAllCells();
    void Reset();
    // While one is held, emptying a sheet leaves its plain cells (those without a comment or a
    // conditional format, whose destruction only frees memory) in place: for the closes of a
    // process that ends right after them, where freeing cell by cell buys nothing. The cells
    // stay reachable until the process ends; every other cell is destroyed as always.
    class LeavePlainCells {
    public:
        explicit LeavePlainCells(bool leave);
        ~LeavePlainCells();
        LeavePlainCells(const LeavePlainCells&) = delete;
        LeavePlainCells& operator=(const LeavePlainCells&) = delete;

    private:
        bool m_leave;
    };
    // The cells left so far (for tests).
    static size_t LeftCellCount();

    // ---- bounds and ranges ----
    virtual void Init(int hashBits, int columnBits, int rowBits);
    virtual void ApplyAppSettings();
    void SetBounds(int lastCol, int lastRow);
    int GetLastColumn() const { return m_lastCol; }
    int GetLastRow() const { return m_lastRow; }
    virtual void ClampPoint(int& col, int& row) const;
    virtual void NormalizeRange(CSRange& range) const;
    bool IsValidRange(const CSRange& r) const;
    bool IsInBounds(int col, int row) const { return col >= 0 && row >= 0 && col <= m_lastCol && row <= m_lastRow; }
    bool IsWholeColumns(const CSRange& r) const { return r.top == 0 && r.bottom == m_lastRow; }
    bool IsWholeRows(const CSRange& r) const { return r.left == 0 && r.right == m_lastCol; }
    bool IsWholeSheet(const CSRange& r) const { return IsWholeColumns(r) && IsWholeRows(r); }
    static bool IsSingleRow(const CSRange& r) { return r.top == r.bottom; }
    void GetLastCell(int& col, int& row) const
    {
        col = m_highCol;
        row = m_highRow;
    }
    int GetColumnCount(int col) const;
    int GetRowCount(int row) const;
    bool HasCellsInRow(int row) const { return GetRowCount(row) != 0; }
    bool IsCellBlank(int col, int row) const;
    bool IsRangeBlank(const CSRange& range) const;
    DWORD GetCellCount() const { return m_count; }
    int GetBucketCount() const { return int(m_buckets.size()); }
    int LongestChainForTesting() const;
    int GetColumnCounterSize() const { return int(m_colCounts.size()); }
    int GetRowCounterSize() const { return int(m_rowCounts.size()); }

    // ---- the engine's questions ----
    int GetType() const override { return 1; }
    CCItem* GetItem(const CCRef* ref) override;
    CCCell* GetCell(const CCRef* ref) override;
    CCCell* GetCellAt(BYTE col, WORD row) override;
    void EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int, int)>& fn) override;
    void GetUsedExtent(int& lastCol, int& lastRow) override;
    CCWorkbook* GetWorkbook() override { return nullptr; }
    void OnRename(std::u16string_view newName) override;
    // The cell block, then the engine's own part. Damaged blocks raise CArchiveException.
    void Read(CArchive& ar) override;
    void Write(CArchive& ar) const override { WriteCells(ar); }
    virtual void WriteCells(CArchive& ar) const;
    // The marker byte and the cell (or 0 for none); reading answers a new cell or null.
    void WriteCellEntry(CArchive& ar, const CSCell* cell) const;
    CSCell* ReadCellEntry(CArchive& ar);

    // The format the sheet gives a position before the cell's own: nothing at this level; the
    // view level merges the sheet default, row and column formats.
    virtual void MergeInheritedFormat(CSFormat& format, int col, int row) const;
    // Type, precision and separators a number of type 0 or 1 takes from the sheet default, the
    // row and the column; nothing at this level (a virtual call: the cells of every stored
    // number ask, and a cast to the level that answers cost more than the answer).
    virtual void ApplyInheritedNumberFormat(int row, CCNumberFormat& format, int col) const;
    // The sheet a 3-D reference names; none at this level.
    virtual CCSheet* GetLinkedSheet(const CCRef* ref);

    // ---- what the cells ask of their sheet (the higher levels answer) ----
    // The sheet's complete base format: the application's default cell format here.
    virtual void GetBaseFormat(CSFormat& format) const;
    // A protection attribute (CF_LOCK ... CF_HIDEZERO) a position inherits: the column's,
    // the row's, the sheet default's, else the base format's value.
    virtual BOOL GetInheritedAttribute(WORD attribute, int col, int row) const;
    // A cell's shown value or format changed.
    virtual void NotifyCellChanged(const CSCell& cell, const CCCellValue& oldShown, const CSFormat& oldFormat,
                                   const CCCellValue& newShown, const CSFormat& newFormat);
    // While held (holds nest), a cell whose value changes tells no one: the sheet notes where,
    // and when the last hold ends it tells the area of them at once (OnCellsChanged), as a load
    // of many cells wants.
    void HoldCellNotices() { ++m_heldNotices; }
    void ReleaseCellNotices();
    bool AreCellNoticesHeld() const { return m_heldNotices != 0; }
    void NoteHeldChange(int col, int row);
    // True while the sheet shows formulas instead of values.
    virtual BOOL IsShowingFormulas() const { return FALSE; }
    // The conditional format a position inherits (column's, row's, sheet's); none here.
    virtual CSConditionalFormat* GetInheritedConditionalFormat(int col, int row) const;
    // Registers (on) or removes the listener of a cell's conditional format on the cells its
    // formulas refer to; nothing at this level.
    virtual void ListenToRegion(bool on, CSConditionalFormat& format);
    // Clearing formats of a merge anchor: the sheet splits the region and clears it; FALSE when
    // the sheet keeps no regions and the cell clears itself.
    virtual BOOL ClearMergedAnchor(CSCell& anchor, int kinds);

protected:
    // The cells of the area changed while their notices were held: the chart sources that read
    // any of them are told.
    virtual void OnCellsChanged(const CSRange& area);
    // After a node has left the table: the engine forgets the cell, the counters go down.
    virtual void OnRemoveCell(BYTE col, WORD row, CSCell* cell);
    // That bookkeeping alone, for a cell that leaves its place to move elsewhere.
    void ForgetCell(BYTE col, WORD row, CSCell* cell);
    // After MoveCell linked a cell at its new place (whatever stood there was removed first).
    virtual void OnMoveCell(BYTE fromCol, WORD fromRow, BYTE toCol, WORD toRow);

private:
    // A node keeps its cell's position (column above row, set when linked, with kLinked while
    // it is in a chain): a lookup and a growth of the table compare and rehash without reading
    // each cell they pass. Chains link nodes by number (1 + the node's place in the blocks, 0
    // ending a chain), so that a node is 16 bytes and a bucket 4 (a million cells: 20 MB of
    // table, not 32).
    using NodeId = DWORD;
    struct Node {
        CSCell* cell;
        NodeId next;
        DWORD pos;
    };
    static_assert(sizeof(Node) == sizeof(CSCell*) + 2 * sizeof(DWORD));
    static constexpr DWORD kLinked = 0x80000000;
    static constexpr int kNodeBlockBits = 10;
    static constexpr size_t kNodeBlock = size_t(1) << kNodeBlockBits;
    static DWORD PosKey(BYTE col, WORD row) { return kLinked | DWORD(col) << 16 | row; }
    Node& NodeAt(NodeId id) const
    {
        return m_nodeBlocks[(id - 1) >> kNodeBlockBits][(id - 1) & (kNodeBlock - 1)];
    }
    size_t BucketOf(BYTE col, WORD row) const;
    // The link (a bucket or a node's next) that holds the position's node; null when none does.
    NodeId* FindLink(BYTE col, WORD row);
    // Counts a new cell at the position (counters, highest used, growth).
    void CountNewCell(BYTE col, WORD row);
    void Grow();
    void DecrementCounters(BYTE col, WORD row);
    // The highest row below the given one that holds a cell; 0 when none does.
    int HighestUsedRowBelow(int row) const;
    void Link(NodeId id);
    CSCell* Unlink(NodeId* link);
    // Nodes come from blocks of the container's own (a node apiece from the heap cost as much
    // again in the allocator's bookkeeping); a freed node is used again.
    NodeId NewNode(CSCell* cell);
    void FreeNode(NodeId id);

    int m_lastCol = 255;
    int m_lastRow = 65535;
    std::vector<NodeId> m_buckets;
    std::vector<std::unique_ptr<Node[]>> m_nodeBlocks;
    NodeId m_freeNodes = 0; // chained through next
    int m_bits = 13;
    DWORD m_mask = 8191;
    DWORD m_count = 0;
    std::vector<DWORD> m_colCounts;
    std::vector<WORD> m_rowCounts;
    // Cells in each run of 256 rows, so that finding the highest used row skips empty runs.
    static constexpr int kRowBlockBits = 8;
    std::array<DWORD, 256> m_rowBlockCounts{};
    int m_highCol = 0;
    int m_highRow = 0;
    // The last cell's place in row order (RowMajor; 0: no cell), kLastUnknown once that cell
    // has gone while others stay: no place is then known to be past every cell.
    static constexpr DWORD kLastUnknown = 0xFFFFFFFF;
    static DWORD RowMajor(BYTE col, WORD row) { return (DWORD(row) << 8 | col) + 1; }
    DWORD m_last = 0;
    int m_heldNotices = 0;
    bool m_heldChange = false;
    CSRange m_heldArea;
};

// Holds a sheet's cell notices for a scope (a load of many cells): they are told as one area
// when it ends.
class CSHeldCellNotices {
public:
    explicit CSHeldCellNotices(CSCellContainer& cells) : m_cells(cells) { m_cells.HoldCellNotices(); }
    ~CSHeldCellNotices() { m_cells.ReleaseCellNotices(); }
    CSHeldCellNotices(const CSHeldCellNotices&) = delete;
    CSHeldCellNotices& operator=(const CSHeldCellNotices&) = delete;

private:
    CSCellContainer& m_cells;
};
