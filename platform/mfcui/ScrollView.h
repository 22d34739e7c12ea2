// CScrollView: a view over a document larger than its window. Sizes are logical units of the
// view's mapping mode; the window's scroll bars and the DC's viewport origin follow the
// scroll position (device units).
#pragma once

#include "platform/mfcui/View.h"

class CBrush;
class CScrollBar;

// The whole document scaled into the window, without scroll bars.
#define MM_SCALETOFIT (-1)

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    ~CScrollView() override;

    static const SIZE sizeDefault; // 0,0: a tenth of the total for a page, a tenth of a page for a line

    // The document's total, page and line sizes in logical units of nMapMode (a constrained
    // mode or MM_TEXT; not MM_ISOTROPIC/MM_ANISOTROPIC). Updates the bars and repaints.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    // Scales sizeTotal to the client area (MM_ANISOTROPIC in OnPrepareDC) and hides the bars.
    void SetScaleToFitSize(SIZE sizeTotal);
    // Logical units; clamped to the scroll range.
    void ScrollToPosition(POINT pt);
    CPoint GetScrollPosition() const;       // logical units
    CPoint GetDeviceScrollPosition() const; // pixels
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    // Centres the window on pt (logical units), as far as the range allows.
    void CenterOnPoint(CPoint ptCenter);
    // Pixels; clamped to the scroll range.
    void ScrollToDevicePosition(POINT ptDev);
    // Fills the client area right of and below the document (device units, unscrolled).
    void FillOutsideRect(CDC* pDC, CBrush* pBrush);
    // Sizes the parent frame so that the client area shows the whole document; with
    // bShrinkOnly it only gets smaller.
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
    // Scrolls by a change of scroll code; FALSE when the position did not change.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

    // Map mode and, unless printing, the viewport origin at minus the scroll position
    // (centred when the document is smaller than the window and m_bCenter is set).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // WM_HSCROLL / WM_VSCROLL of the window's own bars (pScrollBar null) or of the controls
    // that stand for them (GetScrollBarCtrl); other controls' are ignored.
    afx_msg virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // Left to a parent splitter; ignored with Ctrl or Shift held; else DoMouseWheel.
    afx_msg virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Scrolls the vertical bar (else the horizontal) by the system's wheel lines of the line
    // size, at most a page; FALSE when nothing moved.
    virtual BOOL DoMouseWheel(UINT fFlags, short zDelta, CPoint point);

protected:
    int m_nMapMode;
    CSize m_totalLog; // logical units
    CSize m_totalDev; // pixels (for MM_SCALETOFIT: the client size)
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bCenter;
    BOOL m_bInsideUpdate;

    // Sets ranges, pages and positions of the bars from the sizes and the client area.
    void UpdateBars();
    // The client size without bars and the bars' sizes; FALSE when there is no room.
    BOOL GetTrueClientSize(CSize& size, CSize& sizeSb);
    // The room the bars shown now take (0 for a bar that is hidden).
    void GetScrollBarSizes(CSize& sizeSb);
    // For a client of sizeClient (bars included): which bars are needed (1 or 0 in needSb.cx for
    // the horizontal, needSb.cy for the vertical), the scroll range and how far the position
    // must move back to stay in it. bInsideClient: the bars take their room from sizeClient.
    void GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove, BOOL bInsideClient);
    int GetScrollLimit(int nBar) const;
    // The room a window's own bar takes from the client area; none for a shared control.
    CSize BarRoom() const;

private:
    LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
