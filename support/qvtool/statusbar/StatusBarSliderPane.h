// CXTPStatusBarSliderPane: a status-bar pane holding a slider over a range, with a minus button
// at its left end and a plus button at its right end. A press moves the slider (a button by
// one step, the track to the point pressed) and the thumb then follows the pointer until the
// release; each move tells the bar's owner through WM_NOTIFY with XTP_SBN_SCROLL and an
// NMXTPSCROLL carrying the new position.
#pragma once

#include "support/qvtool/statusbar/StatusBar.h"

// The slider pane moved (WM_NOTIFY code; idFrom is the pane's id).
#define XTP_SBN_SCROLL 2258

class CXTPStatusBarSliderPane;

typedef struct tagNMXTPSCROLL {
    NMHDR hdr;
    CXTPStatusBarSliderPane* pSender;
    int nSBCode; // SB_LINELEFT, SB_LINERIGHT, SB_THUMBTRACK (dragged) or SB_THUMBPOSITION
    int nPos;    // the slider's new position
} NMXTPSCROLL, *LPNMXTPSCROLL;

class CXTPStatusBarSliderPane : public CXTPStatusBarPane {
    DECLARE_DYNAMIC(CXTPStatusBarSliderPane)
public:
    // Range 0 to 100, position 0, 130 pixels wide.
    CXTPStatusBarSliderPane();
    ~CXTPStatusBarSliderPane() override;

    // A reversed range is taken in order; the position is clamped into it.
    void SetRange(int nMin, int nMax);
    // Clamped into the range; tells nobody.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }

    // A click at the bar's point inside the pane moves the slider and notifies the owner, also
    // when the position stays. FALSE when the point is outside the pane.
    BOOL OnClick(CPoint point);
    void OnDraw(CDC* pDC, CRect rcItem) override;
    BOOL OnLButtonDown(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    void OnLButtonUp(CPoint point) override;

private:
    // The position the track's point stands for.
    int PosAt(CPoint point) const;
    void Notify(int code);

    int m_nMin = 0, m_nMax = 100, m_nPos = 0;
    bool m_bDragging = false;
};
