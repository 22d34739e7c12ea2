// CXTPCommandBar: the base of tool bars, the menu bar, popup bars and the ribbon. It is a
// control bar of the frame that hosts the command bars: it takes its room along the frame's
// edge, updates its controls' enabled and checked states at idle through the frame's command
// route, paints its controls, and executes the control the mouse releases on. Popup bars have
// no window of their own.
#pragma once

#include "platform/mfcui/ControlBar.h"
#include "support/qvtool/XTPDefines.h"

#include <memory>

struct tagTOOLINFOW;

class CXTPCommandBar : public CControlBar {
    DECLARE_DYNCREATE(CXTPCommandBar)
public:
    CXTPCommandBar();
    ~CXTPCommandBar() override;

    // Bars are shared (popup bars between a control and its copies); the last release deletes.
    void InternalAddRef() { ++m_nRefs; }
    void InternalRelease();

    CXTPControls* GetControls() const { return m_pControls.get(); }
    // The controls the user may change and that a saved layout keeps (the ribbon: its quick-access
    // tool bar).
    virtual CXTPControls* GetCustomizableControls() const { return m_pControls.get(); }
    // Null for a bad index.
    CXTPControl* GetControl(int nIndex) const;
    int GetControlCount() const;
    // The first visible or hidden control with the id inside this bar and its popups; null.
    CXTPControl* FindControl(int nId) const;
    CXTPControl* FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const;

    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle);
    UINT GetBarID() const { return m_nBarID; }
    void SetBarID(UINT nID) { m_nBarID = nID; }
    XTPBarPosition GetPosition() const { return m_barPosition; }
    // Moves a docked bar to another edge (the frame lays out again).
    virtual void SetPosition(XTPBarPosition position);
    XTPBarType GetType() const { return m_barType; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD dwFlagsAdd, DWORD dwFlagsRemove = 0) { m_dwFlags = (m_dwFlags | dwFlagsAdd) & ~dwFlagsRemove; }

    // Shown or hidden (a docked bar lays the frame out again).
    virtual void SetVisible(BOOL bVisible);
    virtual BOOL IsVisible() const;
    // While the frame previews, every bar hides; leaving shows again the bars that were shown.
    virtual void OnSetPreviewMode(BOOL bPreview);
    BOOL IsCustomizable() const { return m_bCustomizable; }
    void EnableCustomization(BOOL bEnable = TRUE) { m_bCustomizable = bEnable; }
    BOOL IsAnimationEnabled() const { return m_bAnimation; }
    void EnableAnimation(BOOL bEnable = TRUE) { m_bAnimation = bEnable; }
    // The width a popup bar asks for (0: measured).
    virtual void SetWidth(int nWidth) { m_nWidth = nWidth; }
    int GetWidth() const { return m_nWidth; }
    void SetDefaultButtonStyle(XTPButtonStyle style) { m_defaultButtonStyle = style; }
    XTPButtonStyle GetDefaultButtonStyle() const { return m_defaultButtonStyle; }
    void SetIconSize(CSize size) { m_szIcons = size; }
    // The icon size the bar draws (its own, else 16 x 16).
    CSize GetIconSize() const;
    void ShowTextBelowIcons(BOOL bShow = TRUE) { m_bTextBelow = bShow; }

    // Tracking: the bar is in use by the keyboard or the mouse (popups: shown).
    virtual BOOL SetTrackingMode(int bMode, BOOL bSelectFirst = TRUE, BOOL bKeyboard = FALSE);
    BOOL IsTrackingMode() const { return m_bTracking; }
    // Hot-tracks the control at nSelected (-1: none); FALSE for a bad index.
    virtual BOOL SetSelected(int nSelected, BOOL bKeyboard = FALSE);
    int GetSelected() const { return m_nSelected; }
    // The control at a point of the bar's client area; null when none.
    CXTPControl* HitTest(CPoint point) const;
    // The tool of the control under the point (see CXTPControl::OnToolHitTest); -1 over no
    // control.
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const;

    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    virtual void SetCommandBars(CXTPCommandBars* pCommandBars);
    // The frame that receives the bar's commands.
    CWnd* GetSite() const;
    CXTPPaintManager* GetPaintManager() const;
    CXTPImageManager* GetImageManager() const;

    // Lays out the controls again and repaints.
    virtual void OnRecalcLayout();
    // Lays out now what a bar that could not be seen left for later (see CXTPRibbonBar): a
    // paint, a hit test or a query of a control's place comes here first.
    void EnsureLayout() const
    {
        if (m_bLayoutPending)
            const_cast<CXTPCommandBar*>(this)->LayOutPending();
    }
    void DelayLayout() { OnRecalcLayout(); }
    void RedrawBar();

    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Updates the controls through the route of pTarget (also for bars without a window).
    void UpdateControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    void DoPaint(CDC* pDC) override;

    // Makes the bar's window as a child of pParent along its position; FALSE on failure.
    virtual BOOL CreateBar(CWnd* pParent, UINT nID);

protected:
    // Places the controls in rcClient (bar coordinates); returns the size used.
    virtual CSize LayoutControls(CRect rcClient, BOOL bHorz, BOOL bCommit);
    // The layout put off while the bar could not be seen; clears m_bLayoutPending.
    virtual void LayOutPending() { m_bLayoutPending = FALSE; }
    BOOL m_bLayoutPending = FALSE;
    virtual void DrawBackground(CDC* pDC, const CRect& rc);
    void PostNcDestroy() override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

protected:
    std::unique_ptr<CXTPControls> m_pControls;
    CXTPCommandBars* m_pCommandBars = nullptr;
    CString m_strTitle;
    UINT m_nBarID = 0;
    XTPBarPosition m_barPosition = xtpBarTop;
    XTPBarType m_barType = xtpBarTypeNormal;
    DWORD m_dwFlags = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bPreviewHidden = FALSE;
    BOOL m_bCustomizable = TRUE;
    BOOL m_bAnimation = FALSE;
    BOOL m_bTracking = FALSE;
    BOOL m_bTextBelow = FALSE;
    int m_nSelected = -1;
    int m_nPressed = -1;
    int m_nWidth = 0;
    int m_nRefs = 1;
    XTPButtonStyle m_defaultButtonStyle = xtpButtonAutomatic;
    CSize m_szIcons{0, 0};
    CSize m_szLaidOut{0, 0};

    friend class CXTPCommandBars;
};
