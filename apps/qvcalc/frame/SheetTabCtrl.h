// CSSheetTabCtrl: the window of a sheet window's tab strip: paints the tabs and scroll buttons of
// its CSSheetTabs and feeds it the mouse; the content's notifications go to the parent (the
// splitter) as the messages CSSheetTabs names.
#pragma once

#include "apps/qvcalc/frame/SheetTabs.h"
#include "platform/mfcui/Wnd.h"

class CSSheetTabCtrl : public CWnd {
public:
    enum : UINT { kId = 41587, kMenu = 11470, kSizeCursor = 10028 };
    // Sent to the parent while the right edge is dragged: wParam the strip's new width.
    enum : UINT { kWidthChanged = 2027 };
    // A held previous or next button steps again after 300 ms, then every 20 ms.
    enum : UINT { kRepeatTimer = 1, kFirstDelay = 300, kRepeatDelay = 20 };
    // The button being held, 0 when none.
    UINT GetHeldButton() const { return m_held; }
    // The button pressed and not yet released (disabled ones too: they show pressed), 0 none.
    UINT GetPressedButton() const { return m_pressed; }
    // A copy of the font replaces the normal (0), selected (1) or active (2) tabs' font; with
    // redraw the active tab (2) or every tab is painted again. 0, the old font kept, when the
    // copy cannot be made or which is out of range.
    int ReplaceTabFont(HFONT font, int which, BOOL redraw);
    HFONT GetTabFont(int which) const { return which >= 0 && which < 3 ? m_fonts[which] : nullptr; }
    CSSheetTabCtrl();
    ~CSSheetTabCtrl() override;

    BOOL Create(CWnd* parent);
    CSSheetTabs& Tabs() { return m_tabs; }

protected:
    // The right edge sizes the strip (5 pixels either side of it): its cursor, its limits (5
    // scroll-arrow widths from either end of the splitter's first column) and the drag, whose
    // width goes to the parent.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
    // A press as the left button's, then the tabs' menu, whose commands go to the sheet view.
    afx_msg void OnRButtonDown(UINT nFlags, CPoint pt);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create; // the strip is made with its parent only
    // The splitter's first column width; the strip's own width without a splitter.
    int ColumnWidth() const;
    void PaintButton(HDC dc, UINT button);
    // Whether the tab's box meets the DC's clip region.
    bool TabVisible(HDC dc, int position) const;
    void InvalidateButton(UINT button);
    void PaintTab(HDC dc, int position);
    // left: a left-button press, whose previous and next buttons repeat while held.
    void Press(CPoint pt, bool left = false);

    void Release();
    CSSheetTabs m_tabs;
    UINT m_held = 0;
    UINT m_pressed = 0;
    // Normal, selected and active tabs.
    HFONT m_fonts[3] = {};
};
