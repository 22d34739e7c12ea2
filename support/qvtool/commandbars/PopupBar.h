// Popup bars: CXTPPopupBar (a menu of controls), CXTPPopupToolBar (icons in rows),
// CXTPMiniToolBar (the floating bar over a selection), CXTPControlComboBoxGalleryPopupBar (a
// combo box's drop-down holding a gallery) and CXTPControlComboBoxList (a combo box's list).
// Headless, a popup is not drawn: showing it asks the test driver for the choice
// (TestPopupMenuChoose), as TrackPopupMenu does.
#pragma once

#include "support/qvtool/commandbars/CommandBar.h"
#include "platform/user/Menu.h" // LoadMenu is a macro there, as on Windows

class CMenu;

class CXTPPopupBar : public CXTPCommandBar {
    DECLARE_DYNCREATE(CXTPPopupBar)
public:
    CXTPPopupBar();
    ~CXTPPopupBar() override;

    // A new bar of the command bars (reference held by the caller).
    static CXTPPopupBar* PASCAL CreatePopupBar(CXTPCommandBars* pCommandBars);
    // The menu's items become the bar's controls; FALSE for a null menu.
    BOOL LoadMenu(CMenu* pMenu, BOOL bRemoveTemplates = TRUE);

    // Shows the bar at a screen point: the frame prepares it (WM_XTP_INITCOMMANDSPOPUP), its
    // controls are updated, and the test driver's choice among the enabled items is executed.
    // Returns the chosen id (0: dismissed).
    virtual UINT Popup(int x, int y, LPCRECT rcExclude = nullptr);
    // As Popup, with TPM_* flags: TPM_RETURNCMD returns the id without executing it;
    // TPM_NONOTIFY skips the frame's preparation.
    virtual UINT TrackPopup(UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT rcExclude = nullptr);

    void SetTearOffPopup(LPCTSTR lpszCaption, UINT nID, int nWidth = 400);
    BOOL IsTearOffPopup(CString& strCaption, UINT& nID, int& nWidth) const;
    void DisableShadow() { m_bShadow = FALSE; }
    BOOL HasShadow() const { return m_bShadow; }
    void SetShowGripper(BOOL bShow) { m_bShowGripper = bShow; }
    BOOL GetShowGripper() const { return m_bShowGripper; }
    void SetBorders(const CRect& rc) { m_rcPopupBorders = rc; }
    CRect GetBorders() const { return m_rcPopupBorders; }
    CXTPControl* GetControlPopup() const { return m_pControlPopup; }
    void SetControlPopup(CXTPControl* pControl) { m_pControlPopup = pControl; }

    // A popup bar is at most the screen width divided by this wide.
    static double m_dMaxWidthDivisor;

protected:
    CString m_strTearOffCaption;
    UINT m_nTearOffID = 0;
    int m_nTearOffWidth = 0;
    BOOL m_bTearOff = FALSE;
    BOOL m_bShadow = TRUE;
    BOOL m_bShowGripper = TRUE;
    CRect m_rcPopupBorders{2, 2, 2, 2};
    CXTPControl* m_pControlPopup = nullptr; // not owned
};

class CXTPPopupToolBar : public CXTPPopupBar {
    DECLARE_DYNCREATE(CXTPPopupToolBar)
public:
    CXTPPopupToolBar();
    static CXTPPopupToolBar* PASCAL CreatePopupToolBar(CXTPCommandBars* pCommandBars);
    // As CXTPToolBar::LoadToolBar.
    BOOL LoadToolBar(UINT nIDResource, BOOL bLoadIcons = TRUE);
};

class CXTPMiniToolBar : public CXTPPopupToolBar {
    DECLARE_DYNCREATE(CXTPMiniToolBar)
public:
    CXTPMiniToolBar();
    static CXTPMiniToolBar* PASCAL CreateMiniToolBar(LPCTSTR lpszTitle, CXTPCommandBars* pCommandBars,
                                                     UINT nID = 0);
    // Shows the mini bar alone at a screen point; the chosen id (0: none).
    UINT TrackMiniBar(UINT nFlags, int x, int y);
    // The bar floating over its site at (x, y) without the keyboard or the mouse: a clicked
    // control runs at the site; the bar goes when the pointer leaves, a key is typed or the focus
    // moves. TrackMiniBar floats it so on the display.
    void FloatMiniBar(int x, int y);
    // Shows the mini bar with a popup menu under it: a choice on either is returned.
    UINT TrackPopupMenu(CXTPPopupBar* pPopup, UINT nFlags, int x, int y);
};

class CXTPControlComboBox;

// The list a combo box drops: a pop-up window with one row per item of the combo; the row under
// the mouse becomes the combo's selection. It answers LB_FINDSTRING, LB_GETCURSEL,
// LB_SETCURSEL, LB_GETTOPINDEX and LB_GETITEMHEIGHT over the combo's items.
class CXTPControlComboBoxList : public CXTPPopupBar {
    DECLARE_DYNCREATE(CXTPControlComboBoxList)
public:
    CXTPControlComboBoxList();
    static constexpr int kItemHeight = 16;

    // The combo box the list drops from; null when none.
    CXTPControlComboBox* GetComboBox() const;
    // Shows the list below the combo's screen rectangle, its selection scrolled into view;
    // FALSE when there is no combo or the window cannot be made.
    BOOL ShowList(const CRect& rcCombo, CWnd* pParent);
    void HideList();
    int GetTopIndex() const { return m_nTopIndex; }
    // The row at a client point; -1 outside the rows.
    int ItemFromPoint(CPoint point) const;
    void DoPaint(CDC* pDC) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int m_nTopIndex = 0;
};

class CXTPControlComboBoxGalleryPopupBar : public CXTPControlComboBoxList {
    DECLARE_DYNCREATE(CXTPControlComboBoxGalleryPopupBar)
public:
    CXTPControlComboBoxGalleryPopupBar();
    static CXTPControlComboBoxGalleryPopupBar* PASCAL CreateComboBoxGalleryPopupBar(CXTPCommandBars* pCommandBars);
    // The gallery among the bar's controls; null when none.
    CXTPControlGallery* GetGalleryControl() const;
};
