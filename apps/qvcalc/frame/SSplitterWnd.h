// CSSplitterWnd: the splitter of a workbook window: the sheet views' panes and, at the left of
// the first horizontal scroll bar, the sheet tab strip, whose activations switch the sheet.
#pragma once

#include "apps/qvcalc/frame/SheetTabCtrl.h"
#include "platform/mfcui/Splitter.h"

class CSView;

class CSSplitterWnd : public CSplitterWnd {
public:
    CSSplitterWnd();
    ~CSSplitterWnd() override;

    // The first horizontal scroll bar brings the tab strip, half the frame's width wide.
    BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID) override;
    // The view settings first (sheet tabs, horizontal and vertical scroll bars), then the panes
    // and bars, then the strip and the first scroll bar sharing their row (the strip alone along
    // the bottom without the scroll bar); the strip takes the workbook's tabs once the first
    // pane shows a workbook.
    void RecalcLayout() override;
    // Without the horizontal scroll bar the shown strip keeps its row below the panes.
    void GetInsideRect(CRect& rect) const override;
    // Boxes, bars, intersections and the border in the command bars' theme colours.
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    // The first row's and column's sizes (current and minimum) follow a new zoom from the one
    // they were last scaled for (100 at first); the layout is recalculated.
    void SetZoom(int percent);
    int GetZoom() const { return m_zoomPercent; }
    // Every workbook window's splitter lays itself out again (after the view settings changed).
    static void RelayoutAll();
    bool AreTabsShown() const { return m_tabsShown; }
    CSSheetTabCtrl* GetTabStrip() { return m_strip.GetSafeHwnd() ? &m_strip : nullptr; }

    // A pane showing a chart: a sheet view whose current level is the chart level.
    bool IsChartPane(int row, int col) const;
    // Tests stand in for chart levels, which no sheet has yet; null goes back to the views'.
    static void SetChartPaneTestForTesting(bool (*isChart)(CWnd* pane));

protected:
    // A drag that would remove a row or column holding a chart pane asks first (10033); No
    // leaves the bar where it was.
    void StopTracking(BOOL bAccept) override;
    // A double click on a bar removes its row or column as the base does, asking first for one
    // that holds a chart pane.
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
    // The sheet views of the active pane's row scroll together by the wheel; nothing without
    // an active pane.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // The shared scroll bars' messages go to a pane of their column (row).
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnSheetTabActivated(WPARAM wParam, LPARAM lParam);
    // A double click on the active sheet's tab renames it, as the tab menu's Rename does.
    afx_msg LRESULT OnSheetTabDoubleClicked(WPARAM wParam, LPARAM lParam);
    // The strip's right edge was dragged: its new width, the scroll bar beside it.
    afx_msg LRESULT OnSheetTabWidth(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CSView* FirstView() const;
    bool RowHoldsChart(int row) const;
    bool ColumnHoldsChart(int col) const;
    // True when nothing protected goes, or the user agreed to lose it.
    bool MayRemove(bool holdsChart);
    void ApplyViewSettings();
    void ForwardScroll(UINT message, UINT code, UINT pos, CWnd* bar);
    CSSheetTabCtrl m_strip;
    int m_stripWidth = 0;
    bool m_stripSized = false; // the user dragged the strip's edge
    bool m_tabsShown = false;
    int m_zoomPercent = 100;
    // The strip's share of the row, kept while the scroll bar is off.
    int m_tabPortionNumerator = 1, m_tabPortionDenominator = 2;
};
