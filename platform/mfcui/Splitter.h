// CSplitterWnd: a window divided into rows and columns of panes (usually views of one
// document) with splitter bars between them. A static splitter has a fixed grid; a dynamic one
// (SPLS_DYNAMIC_SPLIT) starts with one pane and is split and unsplit by the user (split boxes
// at the scroll bars, dragging or double-clicking the bars). Pane ids are
// AFX_IDW_PANE_FIRST + row * 16 + column. Commands of the panes go through the parent frame,
// which routes them to its active view, the active pane.
#pragma once

#include "platform/mfcui/FrameWnd.h"

#include <vector>

class CDC;

#define SPLS_DYNAMIC_SPLIT 0x0001
#define SPLS_INVERT_TRACKER 0x0002

// Ids of a splitter's shared scroll bars and size box.
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_VSCROLL_FIRST 0xEA10
#define AFX_IDW_SIZE_BOX 0xEA20

#ifndef SBS_HORZ
#define SBS_HORZ 0x0000L
#endif
#ifndef SBS_VERT
#define SBS_VERT 0x0001L
#endif

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A fixed grid of up to 16 x 16 panes, each to be made with CreateView before the first
    // layout. FALSE for a bad count or parent, or when the window cannot be made.
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // A dynamic splitter of at most 2 x 2 panes of pContext's view class; its first pane is made
    // at once. sizeMin is the smallest pane. FALSE without a view class or for bad counts.
    BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                UINT nID = AFX_IDW_PANE_FIRST);

    // Makes the pane's window from a CWnd class (CreateObject), child id IdFromRowCol; sizeInit
    // is the ideal width and height of its column and row. A null context borrows the active
    // view's document and the new view gets WM_INITIALUPDATE. FALSE for a bad cell, a cell already filled, a class that is not a
    // window or a window that cannot be made.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    virtual void DeleteView(int row, int col);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    // Null for a cell without a pane.
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    // Whether pWnd is one of the panes; its cell goes to *pRow, *pCol when given.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);

    // Sizes take effect at the next RecalcLayout. Bad rows and columns are ignored (the getters
    // give 0s).
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    DWORD GetScrollStyle() const;
    void SetScrollStyle(DWORD dwStyle);

    // Places the panes, scroll bars and bars in the inside rectangle from the ideal sizes.
    virtual void RecalcLayout();
    // The client area less the borders and shared scroll bars.
    virtual void GetInsideRect(CRect& rect) const;

    // The frame's active view when it is a pane here, else the focus window when it is one.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    // A view pane becomes the frame's active view; other panes get the focus.
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);

    // Dynamic splitters: a new row (column) at cyBefore (cxBefore) pixels from the top (left),
    // filled with views of the first pane's class. FALSE at the maximum or when a view fails.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    // Removes a row (column) and its panes; the last one stays.
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);

    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    // Draws one part; without a DC the part's rectangle is invalidated.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    // A shared bar (a CScrollBar that goes with its window), one horizontal per column and one
    // vertical per row: the panes there scroll by it (CView::GetScrollBarCtrl). FALSE when the
    // window cannot be made.
    virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // What a point of the client area is on.
    enum HitTestValue {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,
        splitterIntersection225 = 525
    };
    int HitTest(CPoint pt) const;

    struct CRowColInfo {
        int nMinSize;   // below this a pane is not shown
        int nIdealSize; // what the user or the program asked for
        int nCurSize;   // what the last layout gave
    };

protected:
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);
    // A bar dropped at y (x) in client coordinates: the row's (column's) new ideal size. A
    // dynamic splitter removes a row (column) squeezed below its minimum.
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
    CRect CellRect(int row, int col) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
    // A shared bar's step goes to every pane of its column (row), each starting from the bar's
    // position before the step.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    CRuntimeClass* m_pDynamicViewClass;
    int m_nMaxRows, m_nMaxCols;
    int m_nRows, m_nCols;
    BOOL m_bHasHScroll, m_bHasVScroll;
    std::vector<CRowColInfo> m_pColInfo;
    std::vector<CRowColInfo> m_pRowInfo;
    int m_cxSplitter, m_cySplitter;       // split boxes
    int m_cxBorderShare, m_cyBorderShare; // border the panes share with the bars
    int m_cxSplitterGap, m_cySplitterGap; // bars between panes
    int m_cxBorder, m_cyBorder;           // around the inside rectangle
    BOOL m_bTracking;
    int m_htTrack;
    CRect m_rectTracker; // where the dragged bar is, client coordinates
    CRect m_rectLimit;   // where it may go

    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create; // a splitter is made by CreateStatic or its own Create
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
    CFrameWnd* ParentFrame() const;
};
