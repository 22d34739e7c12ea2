// The window that hosts a honeycomb palette control, and the colour button that shows a new
// colour over an old one.
#pragma once

#include "platform/mfcui/StdControls.h"

class CFODropPaletteControl;

class CFODropPaletteWnd : public CWnd {
public:
    CFODropPaletteWnd();
    // Deletes the control.
    ~CFODropPaletteWnd() override;

    // FALSE, with nothing made, when the window cannot be created.
    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID, COLORREF crColor, BOOL bPopup);
    CFODropPaletteControl* GetColorControl() const { return m_pControl; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnCancelMode();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnSelectDayOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectDayCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectCustom(WPARAM wParam, LPARAM lParam);

private:
    // Posts the message on to the creator; a window made without parent keeps it.
    void Relay(UINT message, WPARAM wParam, LPARAM lParam);

    using CWnd::Create;
    CFODropPaletteControl* m_pControl = nullptr;
    CWnd* m_pNotifyWnd = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CFOColorButton : public CButton {
    DECLARE_DYNAMIC(CFOColorButton)
public:
    CFOColorButton();
    ~CFOColorButton() override;

    // Subclasses the parent's item; FALSE, storing nothing, when there is no such item.
    BOOL Attach(UINT nID, CWnd* pParentWnd, COLORREF crButton, COLORREF crOld, COLORREF crExtra, UINT nExtra);
    void SetButtonColor(COLORREF cr);
    COLORREF SetOldColor(COLORREF cr);
    COLORREF GetButtonColor() const { return m_crButton; }
    COLORREF GetOldColor() const { return m_crOld; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void DrawFrame(CDC* pDC, CRect rect, int nState);
    virtual void DrawFilledRect(CDC* pDC, CRect rect, COLORREF color);
    virtual void DrawLine(CDC* pDC, CRect rect, COLORREF color);
    virtual void DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF color);

    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysColorChange();

private:
    COLORREF m_crOld = 0;
    COLORREF m_crButton = 0xFFFFFF;
    COLORREF m_crExtra = 0;
    UINT m_nExtra = 0;

    DECLARE_MESSAGE_MAP()
};
