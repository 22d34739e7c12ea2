// CSDataView: the sheet view level that owns the geometry of what the window shows, in sheet
// pixels: four position maps (scrolling and frozen, columns and rows), panes, hit tests and
// scrolling by steps and pages.
#pragma once

#include "apps/qvcalc/views/BaseView.h"

#include <string>
#include <vector>

class CSDataView;
class CSFormat;

// Pane codes: low byte the frozen-columns side, high byte the frozen-rows side.
enum : WORD { CSPANE_SCROLL = 0, CSPANE_FROZEN_COLS = 0x1, CSPANE_FROZEN_ROWS = 0x100, CSPANE_CORNER = 0x101 };

// A window of consecutive indexes with their leading edges, relative to the window start.
class CSDataViewMap {
public:
    CSDataViewMap(CSDataView* view, bool rows, bool frozen) : m_pView(view), m_rows(rows), m_frozen(frozen) {}

    int SizeOf(int index) const;
    int GetMinIndex() const;
    int GetMaxIndex() const;
    int GetLowIndex() const { return 0; }
    int GetLimitIndex() const;
    int GetExtent() const;
    // Leading edge of index counted from startIndex (the sheet's span).
    int PositionOf(int index, int startIndex, BOOL includeIndex) const;
    // The sheet's lookup; a negative position gives 0.
    int IndexAtPosition(int position) const;

    // previousWindow: {first, last} before the window moved, or null.
    void Rebuild(const int* previousWindow);
    void FillFrom(int index);
    void FillTo(int index);
    void GetSpan(int index, int* start, int* end) const;
    // Only for 0 <= position <= the window span; a border belongs to the earlier index.
    int FindIndex(int relativePosition) const;
    int Span() const { return m_edges.empty() ? 0 : m_edges[size_t(m_nLast - m_nFirst + 1)]; }
    bool ContainsIndex(int index) const { return index >= m_nFirst && index <= m_nLast; }
    bool ContainsRelative(int p) const { return p >= 0 && p <= Span(); }

    int m_nOrigin = 0;
    int m_nFirst = 0;
    int m_nLast = 0;

private:
    std::vector<int> m_edges; // m_edges[k]: leading edge of m_nFirst + k; one more than the window
    CSDataView* m_pView;
    bool m_rows;
    bool m_frozen;
};

class CSDataView : public CSBaseView {
public:
    CSDataView();
    ~CSDataView() override;

    // ---- the chain's operations of this level ----
    // Null: no freeze on that axis; else {first, last}. An axis already frozen ignores a new range.
    virtual void SetFrozenPanes(const int* columns, const int* rows);
    // The client size the maps fill, in sheet pixels.
    virtual SIZE GetClientSize() const;
    virtual void InvalidateAll() { Invalidate(TRUE); }
    virtual void ScrollColumns(int count);
    virtual void ScrollRows(int count);
    virtual void PageColumns(int count);
    virtual void PageRows(int count);
    virtual void SetFirstColumn(int column, WORD pane);
    virtual void SetFirstRow(int row, WORD pane);
    // cell: {column, row}; a partly visible last index scrolls until it is whole.
    virtual void ScrollCellIntoView(POINT cell);
    // range: {left, top, right, bottom}; a range partly in view does not scroll.
    virtual void ScrollRangeIntoView(RECT range);
    // Bars of a frozen axis count from the first scrolling index.
    int SetScrollPos(int bar, int pos, BOOL redraw) override;
    void ActivateSheet() override;
    void OnUpdate(CSBaseView* sender, LPARAM hint, const void* object) override;
    void OnSize(UINT type, int cx, int cy) override;

    // ---- positions (sheet pixels) ----
    int RowAtPosition(int y) const;
    int ColumnAtPosition(int x) const;
    void GetRowExtent(int row, int* top, int* bottom) const;
    void GetColumnExtent(int column, int* left, int* right) const;
    POINT PointToCell(POINT sheetPoint) const;
    RECT CellRangeToRect(const RECT& range) const;

    // ---- panes ----
    bool HasFrozenColumns() const { return m_bFrozenCols; }
    bool HasFrozenRows() const { return m_bFrozenRows; }
    CSDataViewMap& PaneColumnMap(WORD pane);
    CSDataViewMap& PaneRowMap(WORD pane);
    const CSDataViewMap& PaneColumnMap(WORD pane) const;
    const CSDataViewMap& PaneRowMap(WORD pane) const;
    const CSDataViewMap& ColumnMap() const { return m_colMap; }
    const CSDataViewMap& RowMap() const { return m_rowMap; }
    const CSDataViewMap& FrozenColumnMap() const { return m_frozenColMap; }
    const CSDataViewMap& FrozenRowMap() const { return m_frozenRowMap; }
    RECT GetPaneCellRange(WORD pane) const;
    // Less the last column (row) where the window runs past the pane.
    RECT GetFullyVisibleRange(WORD pane) const;
    RECT GetPaneLocalRect(WORD pane) const;
    POINT GetPaneOffset(WORD pane) const;
    // Edges relative to the pane's window starts.
    RECT CellRangeToPaneRect(WORD pane, const RECT& range) const;
    // FALSE when the range misses the pane's windows; else it is cut to them.
    BOOL ClipRangeToPane(WORD pane, RECT* range) const;
    // A point measured from the cell-area origin.
    WORD PaneAtAreaPoint(POINT point) const;
    // The panes that exist, scrolling pane first.
    std::vector<WORD> Panes() const;

    void RecalcColumnMaps();
    void RecalcRowMaps();
    void RecalcAllMaps();

    // ---- what a changed cell repaints ----
    // Whether a change of the cell can alter what a pane shows: its row is in a row window and
    // its column in a column window, or its text can spill into one (no text cell stands
    // between it and the window). False without a sheet.
    bool IsCellVisible(POINT cell) const;
    // The text's width in the format's font at 100 %, in 96-per-inch pixels; 0 when the font
    // cannot be made.
    virtual int MeasureTextWidth(const std::u16string& text, const CSFormat& format, int columnWidth) const;
    // Where a text `width` pixels wide shows from the cell's rectangle: the rectangle itself
    // when it is wide enough or the format wraps; else grown to the right (general, left), to
    // both sides (centre) or to the left (right); fill alignment keeps the rectangle.
    static RECT ComputeSpillRect(const RECT& cell, int width, const CSFormat& format);

    // The 40-byte record: frozen flags, then {first, last} of the column, frozen column, row and
    // frozen row maps. Appended to out.
    void WriteState(std::vector<BYTE>& out) const;
    // From the cursor's bytes; false when short or out of the sheet (nothing applied then).
    bool ReadState(const BYTE*& p, const BYTE* end);

protected:
    CSDataViewMap m_colMap;
    CSDataViewMap m_frozenColMap;
    CSDataViewMap m_rowMap;
    CSDataViewMap m_frozenRowMap;
    BOOL m_bFrozenCols = FALSE;
    BOOL m_bFrozenRows = FALSE;
};

// Little-endian int32 fields of the view-state records.
void CSPutInt32(std::vector<BYTE>& out, int value);
bool CSGetInt32(const BYTE*& p, const BYTE* end, int& value);
