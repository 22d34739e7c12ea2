// CScrollView: a view over a document larger than its window. Sizes are logical units of the
// view's mapping mode; the window's scroll bars and the DC's viewport origin follow the
// scroll position (device units).
#pragma once

#include "platform/mfcui/View.h"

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
    // Scrolls by a change of scroll code; FALSE when the position did not change.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

    // Map mode and, unless printing, the viewport origin at minus the scroll position
    // (centred when the document is smaller than the window and m_bCenter is set).
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // WM_HSCROLL / WM_VSCROLL of the window's own bars (pScrollBar null).
    afx_msg virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSize(UINT nType, int cx, int cy);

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
    int GetScrollLimit(int nBar) const;
    void ScrollToDevicePosition(POINT ptDev);

private:
    LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
