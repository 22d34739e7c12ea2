// CScrollBar: the MFC object over a scroll bar control (the "ScrollBar" class). Its one bar is
// the control's own (SB_CTL); the control tells its parent the steps asked for, and the parent
// moves the bar. On an object without a window every member answers 0 or FALSE.
#pragma once

#include "platform/mfcui/Wnd.h"

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar();
    ~CScrollBar() override;

    // SBS_HORZ or SBS_VERT in dwStyle. FALSE when the window cannot be made.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const;
    // The previous position; the new one is kept within the range.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // The largest position the thumb can reach: the range's maximum less the page.
    int GetScrollLimit();

    // The object goes with its window; for bars a window makes and forgets (a splitter's).
    void DeleteWithWindow() { m_bAutoDelete = TRUE; }

protected:
    using CWnd::Create;
    void PostNcDestroy() override;

private:
    BOOL m_bAutoDelete = FALSE;
};

namespace qvmfc {
// Whether the window's bar can scroll it: GetScrollBarCtrl's control while enabled, else the
// window's own bar while shown (WS_HSCROLL for SB_HORZ, WS_VSCROLL for SB_VERT).
BOOL HasScrollBar(const CWnd* pWnd, int nBar);
} // namespace qvmfc
