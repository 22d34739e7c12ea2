// A scrolling grid of equal cells with padding and margins, one selected cell, mouse and
// keyboard selection; by itself it draws each cell's index, derived classes draw their own.
#pragma once

#include "platform/mfcui/Wnd.h"

struct CCreateContext;

#define SGN_SELCHANGE (WM_USER + 1007)
#define SGN_DBLCLK (WM_USER + 1023)

class CStaticGrid : public CWnd {
public:
    struct GridOptions {
        INT itemCount = 100;
        INT marginX = 0;
        INT marginY = 0;
        INT cellWidth = 30;
        INT cellHeight = 30;
        INT padLeft = 3;
        INT padTop = 3;
        INT padRight = 3;
        INT padBottom = 3;
        INT columns = 10;
        INT rows = 10;
        INT selected = -1;
    };

    CStaticGrid();
    ~CStaticGrid() override;

    virtual BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    // Change, then UpdateUI: the grid uses them at the next paint.
    GridOptions& GetOptions() { return m_options; }
    void UpdateUI();
    void SetCell(int index);
    void InvalidateItem(int index);
    // The cell pitch.
    int PitchX() const;
    int PitchY() const;
    CRect CellRect(int column, int row) const;

    static CString m_className;

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg LRESULT OnWheelSupport(WPARAM wParam, LPARAM lParam);

protected:
    virtual void DrawCell(CDC* pDC, int index, const CRect& rect);
    BOOL IsVisibleCell(int index);
    // 0 without a window; else the owner's (or parent's) answer to WM_NOTIFY.
    LRESULT SendNotifyMessageW(UINT code, NMHDR* hdr);
    void Scroll(int bar, UINT code, UINT pos);
    void SelectAndNotify(int index);

    GridOptions m_options;
    int m_dragging = 0;

    using CWnd::Create;
    DECLARE_MESSAGE_MAP()
};
