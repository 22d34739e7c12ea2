// CXTPStatusBar: the frame's status bar of pane objects. A pane has an id, a text (an indicator
// pane starts with the string of its id and is as wide as it), a tooltip, a width (or best fit:
// as wide as its text), padding and margins, and may look like a button (a click sends
// WM_COMMAND with its id to the frame). Panes are found by index (CommandToIndex) or by id
// (FindPane); the first pane shows the frame's message text.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "platform/mfcui/StatusBar.h" // SBPS_*
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

#ifndef SB_SETMINHEIGHT
#define SB_SETMINHEIGHT (WM_USER + 8)
#endif

class CXTPStatusBarPane : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPStatusBarPane)
public:
    CXTPStatusBarPane();
    ~CXTPStatusBarPane() override;

    UINT GetID() const { return m_nID; }
    int GetIndex() const;
    CString GetText() const { return m_strText; }
    void SetText(LPCTSTR lpszText);
    CString GetTooltip() const { return m_strTooltip; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strTooltip = lpszTooltip ? lpszTooltip : u""; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    // The text's room in pixels without padding (0 with best fit).
    int GetWidth() const;
    void SetWidth(int nWidth);
    BOOL GetBestFit() const { return m_bBestFit; }
    void SetBestFit(BOOL bBestFit = TRUE);
    UINT GetStyle() const { return m_nStyle; }
    void SetStyle(UINT nStyle);
    void SetPadding(int cxLeft, int cyTop, int cxRight, int cyBottom);
    CRect GetPadding() const { return m_rcPadding; }
    void SetMargins(int cxLeft, int cyTop, int cxRight, int cyBottom);
    CRect GetMargins() const { return m_rcMargins; }
    BOOL IsButton() const { return m_bButton; }
    void SetButton(BOOL bButton = TRUE) { m_bButton = bButton; }
    BOOL IsEnabled() const { return (m_nStyle & SBPS_DISABLED) == 0; }
    void SetEnabled(BOOL bEnabled);
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible);
    void SetTextColor(COLORREF clr) { m_clrText = clr; }
    COLORREF GetTextColor() const { return m_clrText; }
    void SetIconId(int nId) { m_nIconId = nId; }
    int GetIconId() const { return m_nIconId; }
    CXTPStatusBar* GetStatusBar() const { return m_pStatusBar; }
    CRect GetRect() const { return m_rcPane; }
    void Redraw();

    // What the pane draws inside its rectangle (derived panes draw more).
    virtual void OnDraw(CDC* pDC, CRect rcItem);
    // The pointer pressed in the pane (the bar's coordinates): TRUE when the pane takes it, and
    // with it the pointer's moves and its release (the bar holds the pointer meanwhile). A plain
    // pane takes none.
    virtual BOOL OnLButtonDown(CPoint point);
    virtual void OnMouseMove(CPoint point);
    virtual void OnLButtonUp(CPoint point);

protected:
    CXTPStatusBar* m_pStatusBar = nullptr;
    UINT m_nID = 0;
    CString m_strText;
    CString m_strTooltip;
    CString m_strCaption;
    int m_nWidth = 0;
    BOOL m_bBestFit = FALSE;
    UINT m_nStyle = SBPS_NORMAL;
    CRect m_rcPadding{2, 1, 2, 1};
    CRect m_rcMargins{0, 0, 0, 0};
    BOOL m_bButton = FALSE;
    BOOL m_bVisible = TRUE;
    COLORREF m_clrText = COLORREF(-1);
    int m_nIconId = 0;
    CRect m_rcPane;
    friend class CXTPStatusBar;
};

class CXTPStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CXTPStatusBar)
public:
    CXTPStatusBar();
    ~CXTPStatusBar() override;

    // FALSE without a parent window or when the window cannot be made.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id (ID_SEPARATOR: empty, the first such stretches). FALSE when a string is
    // missing (that pane stays empty) or the array is null with a count.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    // A new pane (owned by the bar) with the id at nIndex (-1: at the end); its text the string
    // of its id.
    CXTPStatusBarPane* AddIndicator(UINT nID, int nIndex = -1);
    // Takes ownership of a pane made with new (a derived pane).
    CXTPStatusBarPane* AddIndicator(CXTPStatusBarPane* pPane, UINT nID, int nIndex = -1);
    BOOL RemoveIndicator(UINT nID);
    void RemoveAll();

    int GetPaneCount() const { return int(m_panes.size()); }
    int GetCount() const { return GetPaneCount(); }
    // Null for a bad index or an unknown id.
    CXTPStatusBarPane* GetPane(int nIndex) const;
    CXTPStatusBarPane* FindPane(UINT nID) const;
    // -1 when no pane has the id.
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

    void SetCommandBars(CXTPCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetDrawDisabledText(BOOL bDraw) { m_bDrawDisabledText = bDraw; }
    BOOL GetDrawDisabledText() const { return m_bDrawDisabledText; }
    int GetMinHeight() const { return m_nMinHeight; }

    // Lays the panes out again.
    void RecalcLayout();
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMinHeight(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

protected:
    int PaneWidth(const CXTPStatusBarPane* pPane) const;
    std::vector<std::unique_ptr<CXTPStatusBarPane>> m_panes;
    CXTPCommandBars* m_pCommandBars = nullptr;
    BOOL m_bDrawDisabledText = TRUE;
    int m_nMinHeight = 20;
    CXTPStatusBarPane* m_pPressed = nullptr; // the pane that took the pointer's press

private:
    using CWnd::Create;
};
