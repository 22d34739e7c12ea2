// CSRepaginator: the pagination of a whole worksheet, owned by the sheet. With print areas in
// force (areas added and not ignored) every operation goes to the areas, whose pages follow one
// another in the order the areas were added; otherwise the sheet is one fragment.
#pragma once

#include "apps/qvcalc/printing/PrintFragment.h"

class CSRepaginator : public CSPrintFragment {
public:
    // Over (0, 0) to the sheet's last column and row.
    explicit CSRepaginator(CSDoc& sheet);
    ~CSRepaginator() override;

    void Repaginate() override;
    void RepaginateRowsFrom(int row) override;
    void RepaginateColumnsFrom(int column) override;
    void SetFitToPages(int wide, int tall) override;
    void SetScale(int percent) override;
    void SetScalingState(DWORD word) override { CSPrintFragment::SetScalingState(word); }
    void ResetScaling() override;
    void SetIgnoreManualBreaks(bool on) override;
    void Invalidate() override;
    void InvalidateColumns() override;
    void InvalidateRows() override;
    int CountRowBreaks(int first, int last) override;
    int CountColumnBreaks(int first, int last) override;
    bool IsColumnBreakInRow(int column, int row);
    bool IsRowBreakInColumn(int column, int row);

    void AddFragment(const CSPrintRect& range);
    // A negative or too large index: nothing. An empty rectangle (right before left or
    // bottom above top) deletes the area.
    void SetFragmentRect(const CSPrintRect& range, int index);
    void ClearFragments() { m_areas.clear(); }
    int GetFragmentCount() const { return int(m_areas.size()); }
    CSPrintFragment* GetFragment(int index) const;
    void CollectAreaRects(std::vector<CSPrintRect>& list) const;
    bool AreAreasInForce() const { return !m_areas.empty() && !m_ignoreAreas; }
    BYTE GetIgnorePrintAreas() const { return m_ignoreAreas; }
    void SetIgnorePrintAreas(BYTE on) { m_ignoreAreas = on; }

    int CountPagesAcross(int first, int last);
    int CountPagesDown(int first, int last);
    // 0 when the page has no printable width or height.
    int CountPages(const CSPrintRect& range);
    // The cells of a 0-based page (across, then down); false for an index past the pages.
    bool GetPageCells(int page, const CSPrintRect& range, CSPrintRect& out);
    // 1-based, without print areas in force.
    int PageOfCell(int column, int row);
    void AddManualRowBreakAt(int column, int row);
    void AddManualColumnBreakAt(int column, int row);
    void RemoveManualRowBreakAt(int column, int row);
    void RemoveManualColumnBreakAt(int column, int row);

private:
    std::vector<std::unique_ptr<CSPrintFragment>> m_areas;
    BYTE m_ignoreAreas = 0;
};
