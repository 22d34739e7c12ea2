// CSPageBreak and CSPrintFragment: the pagination of one rectangular cell range of a worksheet
// into printed pages. Breaks name the row (column) that ends a page; they are computed lazily
// from the sheet's row heights and column widths, the printable page size, the scaling mode and
// the manual breaks, and recomputed only when a consumer asks after an invalidation.
#pragma once

#include "platform/win/WinDef.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

class CSDoc;

// An inclusive cell rectangle (columns 0..255, rows 0..65535).
struct CSPrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CSPrintRect&) const = default;
};

class CSPageBreak {
public:
    explicit CSPageBreak(int pos = 0, int res = 0) : reserved(res), position(pos) {}
    CSPageBreak(const CSPageBreak&) = default;
    CSPageBreak& operator=(const CSPageBreak&) = default;
    virtual ~CSPageBreak();

    int reserved = 0;
    int position = 0;
};

// State word bits.
enum : DWORD {
    CSPF_SCALE = 0x1,
    CSPF_FIT = 0x2,
    CSPF_IGNORE_MANUAL = 0x4,
    CSPF_ROWS_STALE = 1u << 29,
    CSPF_COLUMNS_STALE = 1u << 30,
};

class CSPrintFragment {
public:
    // Nothing is computed until the first use; the sheet is borrowed.
    CSPrintFragment(CSDoc& sheet, const CSPrintRect& range);
    CSPrintFragment(const CSPrintFragment&) = delete;
    CSPrintFragment& operator=(const CSPrintFragment&) = delete;
    virtual ~CSPrintFragment();

    virtual void Repaginate();
    // Both do nothing unless that axis is stale, the index is at or past its last line, or the
    // fragment fits to pages.
    virtual void RepaginateRowsFrom(int row);
    virtual void RepaginateColumnsFrom(int column);
    virtual void SetFitToPages(int wide, int tall);
    virtual void SetScale(int percent);
    virtual void SetScalingState(DWORD word) { m_state = word; }
    virtual void ResetScaling();
    bool IsFitToPages() const { return (m_state & CSPF_FIT) != 0; }
    bool IsScaled() const { return (m_state & CSPF_SCALE) != 0; }
    bool IsPlain() const { return (m_state & 0x7FFFFFFFu) == 0; }
    bool IgnoresManualBreaks() const { return (m_state & CSPF_IGNORE_MANUAL) != 0; }
    virtual void SetIgnoreManualBreaks(bool on);
    int GetFitPagesWide() const { return m_fitWide; }
    int GetFitPagesTall() const { return m_fitTall; }
    int GetScale() const { return m_scale; }
    DWORD GetScalingState() const { return m_state; }
    virtual void Invalidate();
    bool NeedsRepagination() const { return (m_state & (CSPF_ROWS_STALE | CSPF_COLUMNS_STALE)) != 0; }
    virtual void InvalidateColumns();
    bool ColumnsStale() const { return (m_state & CSPF_COLUMNS_STALE) != 0; }
    virtual void InvalidateRows();
    bool RowsStale() const { return (m_state & CSPF_ROWS_STALE) != 0; }
    // Computed breaks p with first <= p < min(last, last printed line); 0 for a range beside
    // the fragment.
    virtual int CountRowBreaks(int first, int last);
    virtual int CountColumnBreaks(int first, int last);

    void TruncateColumnBreaks(int column);
    void ClearColumnBreaks() { m_colBreaks.clear(); }
    void TruncateRowBreaks(int row);
    void ClearRowBreaks() { m_rowBreaks.clear(); }
    void ClearBreaks();
    // Outside the range's lines, or already present: nothing.
    void AddManualColumnBreak(int column);
    void AddManualRowBreak(int row);
    void RemoveManualColumnBreak(int column);
    void RemoveManualRowBreak(int row);
    void ClearManualColumnBreaks() { m_manualCols.clear(); }
    void ClearManualRowBreaks() { m_manualRows.clear(); }
    void ClearManualBreaks();
    bool HasManualColumnBreak(int column) const;
    bool HasManualRowBreak(int row) const;
    bool IsColumnBreak(int column);
    bool IsRowBreak(int row);

    // The first and last row (column) of the row (column) page with a 0-based index, for a
    // line range that begins and ends anywhere; false for an index past the last page.
    bool GetRowPageRange(int first, int page, int last, int& top, int& bottom);
    bool GetColumnPageRange(int first, int page, int last, int& left, int& right);

    const CSPrintRect& GetRange() const { return m_range; }
    void SetRange(const CSPrintRect& range) { m_range = range; }
    bool ContainsRow(int row) const { return row >= m_range.top && row <= m_range.bottom; }
    bool ContainsColumn(int column) const { return column >= m_range.left && column <= m_range.right; }
    // The smaller of the range's end and the sheet's used extent.
    int LastRow();
    int LastColumn();
    std::vector<int> GetRowBreaks() const;
    std::vector<int> GetColumnBreaks() const;
    std::vector<int> GetManualRowBreaks() const;
    std::vector<int> GetManualColumnBreaks() const;

protected:
    CSDoc& Sheet() const { return m_sheet; }
    // The scale fitting the pages asked for, found by the caller (the print areas' smallest).
    void SetFittedScale(int percent) { m_scale = percent; }
    void SetStateBits(DWORD bits) { m_state |= bits; }
    void ForgetExtent() { m_usedCol = m_usedRow = -1; }

private:
    using Breaks = std::vector<std::unique_ptr<CSPageBreak>>;
    using Manual = std::list<std::unique_ptr<CSPageBreak>>;
    struct Axis;
    Axis RowAxis();
    Axis ColumnAxis();
    void Paginate(const Axis& axis, int start, int scale, int base);
    int FitScale(const Axis& axis, int pages);
    void RepaginateFrom(const Axis& axis, int index);
    int CountBreaks(const Axis& axis, int first, int last);
    static std::pair<Breaks::const_iterator, Breaks::const_iterator> BreaksWithin(const Axis& axis, int first,
                                                                                   int end);
    bool PageRange(const Axis& axis, int first, int page, int last, int& from, int& to);
    void AddManual(const Axis& axis, int index);
    void RemoveManual(const Axis& axis, int index);
    void Truncate(Breaks& breaks, int index);
    void FetchExtent();
    // Scale and base of the current mode.
    void ScaleArguments(int& scale, int& base) const;

    int m_usedCol = -1;
    int m_usedRow = -1;
    CSDoc& m_sheet;
    Breaks m_colBreaks;
    Breaks m_rowBreaks;
    Manual m_manualCols;
    Manual m_manualRows;
    int m_fitWide = 0;
    int m_fitTall = 0;
    int m_scale = 100;
    DWORD m_state = 0;
    CSPrintRect m_range;
};
