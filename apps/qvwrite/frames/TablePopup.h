// CXTablePopupWnd: a small grid popup that tracks the mouse over its cells and reports the
// chosen cell to its parent as a command; in its own form the ten table-border patterns. Its
// virtual interface is the base of the two-part buttons' popups. CXTableBtn: the border-pattern
// split button of the bar framework, showing the last chosen pattern.
#pragma once

#include "apps/qvwrite/frames/XCCustomToolBar.h"

#include "platform/mfcui/AfxCmn.h"

class CXTablePopupWnd : public CWnd {
public:
    static constexpr UINT IdFirstPatternName = 47900;

    explicit CXTablePopupWnd(UINT nCommand);
    ~CXTablePopupWnd() override;

    // The cell under a client point; -1 outside the grid.
    virtual int HitTest(int x, int y) const;
    // Remembers the pattern and sends WM_COMMAND (command, window) to the parent.
    virtual void OnChoose(int nIndex);
    virtual BOOL Create(int x, int y, CWnd* pParent, UINT nID);
    // The window at (x, y) in screen coordinates; FALSE when it cannot be made.
    virtual BOOL CreatePopup(int x, int y, CWnd* pParent, UINT nID);
    virtual void GetCellRect(int nIndex, CRect& rect) const;
    virtual void GetGridRect(CRect& rect) const;
    virtual void DrawCell(CDC* pDC, int nIndex);
    // One tooltip a cell, its text string 47900 + index.
    virtual void AddTools();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    int GetHotCell() const { return m_nHot; }
    int GetPressedCell() const { return m_nPressed; }
    BOOL IsChosen() const { return m_bChosen; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    // The process's last chosen pattern (0 at start).
    static int& LastPattern();
    // The popup the border-pattern button opened last; null once it is gone.
    static CXTablePopupWnd*& Current();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

protected:
    void PostNcDestroy() override;
    void DrawFrame(CDC* pDC, int nIndex, int kind); // 0 erased, 1 raised, 2 sunken
    DECLARE_MESSAGE_MAP()

    int m_nColumns = 5, m_nRows = 2, m_nCount = 10;
    int m_nCellCx = 22, m_nCellCy = 22;
    UINT m_nCommand;
    int m_nWidth = 0, m_nHeight = 0;
    DWORD m_dwWindowStyle = 0xD0800000; // WS_POPUP, WS_CHILD, WS_VISIBLE, WS_BORDER
    int m_nHot = -1;
    int m_nPressed = -1;
    BOOL m_bChosen = FALSE;
    BOOL m_bTimer = FALSE;
    // Popups of the border-pattern button delete themselves; those a button owns do not.
    BOOL m_bAutoDelete = TRUE;
    CToolTipCtrl m_toolTip;

private:
    using CWnd::Create;
};

class CXTableBtn : public CXCStdBtn {
public:
    static constexpr int ArrowWidth = 14;

    CXTableBtn();
    ~CXTableBtn() override;

    void RecalcSize() override;
    void Draw(CDC* pDC, BOOL bFlat) override;
    // A release on the arrow part opens the popup instead of sending the command.
    UINT OnLButtonUp(CPoint pt) override;
    // Repaints when the last chosen pattern is not the one shown.
    void OnUpdate();
    void OpenPopup();
    int GetShownPattern() const { return m_nShown; }

    // The owner of the popups: the thread's main window unless set.
    CWnd* m_pPopupOwner = nullptr;

private:
    void DrawLeftGlyph(CDC* pDC);
    void DrawArrow(CDC* pDC);
    int m_nShown;
};
