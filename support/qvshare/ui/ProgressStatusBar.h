// The programs' status bar: a toolkit status bar with a progress part in its first pane and
// zoom panes (a percentage pane and a slider, CXStatusBarZoomPane).
#pragma once

#include "support/qvtool/statusbar/StatusBar.h"

#include <map>

class CXStatusBarZoomPane : public CXTPStatusBarPane {
    DECLARE_DYNAMIC(CXStatusBarZoomPane)
public:
    // The slider's range and position in percent; bPercentText shows the position as text.
    CXStatusBarZoomPane(int nMin, int nMax, int nPos, BOOL bPercentText = TRUE);
    int GetPos() const { return m_nPos; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    // Moves the slider to the zoom (clamped to the range).
    void UpdatePositionByZoom(int nPercent);
    // Tooltips of the slider's parts: 60 the minus button, 61 the plus button.
    void SetPartTooltip(int nPart, LPCTSTR lpszTooltip) { m_tips[nPart] = lpszTooltip ? lpszTooltip : u""; }
    CString GetPartTooltip(int nPart) const;
    // A click at the pane's x: the minus part steps down by 10, the plus part up, the track jumps
    // there; the owner gets WM_COMMAND with the pane's id. The new position.
    int OnClick(int x);
    void OnDraw(CDC* pDC, CRect rcItem) override;
    // A press clicks; pressed on the track, the slider then follows the pointer (a WM_COMMAND
    // each time it moves) until the release.
    BOOL OnLButtonDown(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    void OnLButtonUp(CPoint point) override;

private:
    // The position the track's x stands for, within the range.
    int PosAt(int x) const;

    int m_nMin, m_nMax, m_nPos;
    bool m_bDragging = false;
    BOOL m_bPercentText;
    std::map<int, CString> m_tips;
};

class CXProgressStatusBar : public CXTPStatusBar {
    DECLARE_DYNAMIC(CXProgressStatusBar)
public:
    CXProgressStatusBar();
    ~CXProgressStatusBar() override;

    // The first pane shows the text and a progress of 0 to nRange; nested begins only count.
    void BeginProgress(LPCTSTR lpszText, int nRange = 100);
    void SetProgressRange(int nRange);
    void SetProgressPos(int nPos);
    // The outermost end restores the pane's text.
    void EndProgress();
    BOOL IsProgressShown() const { return m_nProgressDepth > 0; }
    int GetProgressPos() const { return m_nProgressPos; }
    int GetProgressRange() const { return m_nProgressRange; }

    // A percentage pane (nID, clicking it runs the command) and a zoom slider after it.
    CXStatusBarZoomPane* AddZoomPane(UINT nID, int nMin, int nMax);
    CXStatusBarZoomPane* GetZoomPane() const { return m_pZoomPane; }
    // Both zoom panes show the percentage.
    void SetZoom(int nPercent);

    void DoPaint(CDC* pDC) override;

private:
    int m_nProgressDepth = 0;
    int m_nProgressRange = 100;
    int m_nProgressPos = 0;
    CString m_strSavedText;
    CXStatusBarZoomPane* m_pZoomPane = nullptr; // owned by the bar
    UINT m_nZoomPercentID = 0;
};
