// The ribbon: CXTPRibbonBar is a command bar along the frame's top with an application (system)
// button, a quick-access tool bar, a row of tabs (contextual tabs carry a caption and a colour
// and start hidden) with controls at its right, and the groups of the selected tab with their
// controls. Tabs, groups and controls take their captions from the strings of their ids.
// Choosing another tab tells the frame (WM_NOTIFY, XTP_ID_RIBBONCONTROLTAB, TCN_SELCHANGE).
#pragma once

#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"

#include <memory>
#include <vector>

#ifndef TCN_SELCHANGE
#define TCN_SELCHANGE (0U - 551U)
#endif

class CXTPRibbonGroup : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPRibbonGroup)
public:
    CXTPRibbonGroup(CXTPRibbonTab* pParent, int nId, LPCTSTR lpszCaption);
    ~CXTPRibbonGroup() override;

    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    int GetIconId() const { return m_nIconId != 0 ? m_nIconId : m_nId; }
    void SetIconId(int nId) { m_nIconId = nId; }
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible);
    void SetControlsCentering(BOOL bCentering = TRUE) { m_bCentering = bCentering; }
    BOOL IsControlsCentering() const { return m_bCentering; }
    void SetControlsGrouping(BOOL bGrouping = TRUE) { m_bGrouping = bGrouping; }
    BOOL IsControlsGrouping() const { return m_bGrouping; }
    void ShowOptionButton(BOOL bShow = TRUE) { m_bShowOptionButton = bShow; }
    BOOL IsOptionButtonVisible() const { return m_bShowOptionButton; }
    // The small button in the group's caption (its id starts as the group's).
    CXTPControl* GetControlGroupOption() const { return m_pOptionButton.get(); }
    // How far the ribbon reduced the group to fit its width; the ribbon sets it at each layout.
    enum Reduction { kReducedNone = 0, kReducedToSmall = 1, kReducedToIcons = 2, kReducedToPopup = 3 };
    int GetReduction() const { return m_nReduction; }
    void SetReduction(int nReduction) { m_nReduction = nReduction; }
    // The button that stands for the group reduced to a popup; its bar holds copies of the
    // group's controls (see FillGroupPopup).
    CXTPControlPopup* GetControlGroupPopup() const { return m_pGroupPopup.get(); }
    // Gives the group's button a popup with copies of the group's visible controls unless the
    // popup holds them already.
    void FillGroupPopup();

    // As CXTPControls::Add for the group's controls.
    CXTPControl* Add(XTPControlType controlType, int nId, LPCTSTR lpszParameter = nullptr, int nBefore = -1,
                     BOOL bTemporary = FALSE);
    CXTPControl* Add(CXTPControl* pControl, int nId, LPCTSTR lpszParameter = nullptr, int nBefore = -1,
                     BOOL bTemporary = FALSE);
    CXTPControl* AddClone(CXTPControl* pControl, int nBefore = -1, BOOL bRecursive = FALSE);
    // Bad indexes and unknown controls are ignored.
    void Remove(CXTPControl* pControl);
    void RemoveAt(int nIndex);
    void RemoveAll();
    int GetCount() const;
    CXTPControl* GetAt(int nIndex) const;
    // Null when no control of the group has the id.
    CXTPControl* FindControl(int nId) const;
    CXTPControls* GetControls() const { return m_pControls.get(); }

    CXTPRibbonTab* GetParentTab() const { return m_pParent; }
    CXTPRibbonBar* GetRibbonBar() const;
    // Laid out first if the ribbon put its layout off.
    CRect GetRect() const;
    void SetRect(const CRect& rc) { m_rcGroup = rc; }

private:
    CXTPRibbonTab* m_pParent;
    int m_nId;
    CString m_strCaption;
    int m_nIconId = 0;
    BOOL m_bVisible = TRUE;
    BOOL m_bCentering = FALSE;
    BOOL m_bGrouping = FALSE;
    BOOL m_bShowOptionButton = FALSE;
    std::unique_ptr<CXTPControls> m_pControls;
    std::unique_ptr<CXTPControl> m_pOptionButton;
    std::unique_ptr<CXTPControlPopup> m_pGroupPopup;
    int m_nReduction = kReducedNone;
    CRect m_rcGroup;
};

// Colours of contextual tabs.
enum XTPRibbonTabContextColor {
    xtpRibbonTabContextColorNone = 0,
    xtpRibbonTabContextColorBlue = 1,
    xtpRibbonTabContextColorYellow = 2,
    xtpRibbonTabContextColorGreen = 3,
    xtpRibbonTabContextColorRed = 4,
    xtpRibbonTabContextColorPurple = 5,
    xtpRibbonTabContextColorCyan = 6,
    xtpRibbonTabContextColorOrange = 7,
};

class CXTPRibbonTab : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPRibbonTab)
public:
    CXTPRibbonTab(CXTPRibbonBar* pRibbonBar, int nId, LPCTSTR lpszCaption);
    ~CXTPRibbonTab() override;

    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    int GetContextColor() const { return m_nContextColor; }
    void SetContextColor(int nColor);
    CString GetContextCaption() const { return m_strContextCaption; }
    void SetContextCaption(LPCTSTR lpszCaption);
    BOOL IsVisible() const { return m_bVisible; }
    // A hidden tab that was selected hands the selection to the first visible tab.
    void SetVisible(BOOL bVisible);
    void Select();
    BOOL IsSelected() const;
    int GetIndex() const;

    // A group whose caption is the string of nId.
    CXTPRibbonGroup* AddGroup(int nId);
    CXTPRibbonGroup* AddGroup(LPCTSTR lpszCaption);
    CXTPRibbonGroup* InsertGroup(int nIndex, int nId);
    int GetGroupCount() const { return int(m_groups.size()); }
    CXTPRibbonGroup* GetGroup(int nIndex) const;
    CXTPRibbonGroup* FindGroup(int nId) const;
    void RemoveGroup(int nIndex);

    CXTPRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    // Laid out first if the ribbon put its layout off.
    CRect GetRect() const;
    void SetRect(const CRect& rc) { m_rcTab = rc; }

private:
    CXTPRibbonBar* m_pRibbonBar;
    int m_nId;
    CString m_strCaption;
    int m_nContextColor = 0;
    CString m_strContextCaption;
    BOOL m_bVisible = TRUE;
    std::vector<std::unique_ptr<CXTPRibbonGroup>> m_groups;
    CRect m_rcTab;
};

class CXTPRibbonBar : public CXTPMenuBar {
    DECLARE_DYNCREATE(CXTPRibbonBar)
public:
    CXTPRibbonBar();
    ~CXTPRibbonBar() override;

    // A tab whose caption is the string of nId (its id nId).
    CXTPRibbonTab* AddTab(int nId);
    CXTPRibbonTab* AddTab(LPCTSTR lpszCaption);
    CXTPRibbonTab* InsertTab(int nIndex, int nId);
    int GetTabCount() const { return int(m_tabs.size()); }
    CXTPRibbonTab* GetTab(int nIndex) const;
    void RemoveTab(int nIndex);
    void RemoveAllTabs();
    // Null when no tab, group or control has the id.
    CXTPRibbonTab* FindTab(int nId) const;
    CXTPRibbonGroup* FindGroup(int nId) const;
    CXTPControl* FindControl(int nId) const;
    CXTPControl* FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const;

    CXTPRibbonTab* GetSelectedTab() const;
    // Selects a visible tab and tells the frame; FALSE for a bad index or a hidden tab.
    BOOL SetCurSel(int nIndex);
    int GetCurSel() const { return m_nSelectedTab; }

    // The application button: a popup control left of the tabs.
    CXTPControlPopup* AddSystemButton(int nId = 0);
    CXTPControlPopup* GetSystemButton() const { return m_pSystemButton.get(); }
    CXTPControls* GetQuickAccessControls() const { return m_pQuickAccess.get(); }
    CXTPControls* GetCustomizableControls() const override { return m_pQuickAccess.get(); }

    void EnableFrameTheme(BOOL bEnable = TRUE);
    BOOL IsFrameThemeEnabled() const { return m_bFrameTheme; }
    // The font height of the ribbon in pixels (0: the theme's).
    void SetFontHeight(int nHeight);
    int GetFontHeight() const { return m_nFontHeight; }
    void SetCloseable(BOOL bCloseable) { m_bCloseable = bCloseable; }

    // Every control of the ribbon: system button, quick access, tab row, groups of all tabs.
    void ForEachControl(void (*fn)(CXTPControl*, void*), void* context) const;
    // The control at a point of the ribbon's client area (selected tab only); null.
    CXTPControl* HitTestControl(CPoint point) const;
    // The tab whose header is at the point; -1.
    int HitTestTab(CPoint point) const;

    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;
    void OnRecalcLayout() override;

    // Heights of the three rows (quick access, tabs, groups).
    static constexpr int kQuickAccessHeight = 24;
    static constexpr int kTabsHeight = 24;
    static constexpr int kGroupsHeight = 94;

protected:
    // The keyboard moves along the application button and the tabs: a tab taken is selected,
    // the button opened drops its menu.
    int KeyItemCount() const override;
    BOOL IsKeyItemUsable(int nIndex) const override;
    CString GetKeyItemCaption(int nIndex) const override;
    void SelectKeyItem(int nIndex) override;
    BOOL OpenKeyItem(int nIndex) override;
    void SetKeyTracking(BOOL bTracking) override;

    CSize LayoutControls(CRect rcClient, BOOL bHorz, BOOL bCommit) override;
    void LayOutPending() override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    // The pointer left the bar: no control stays lit as if it were under it.
    afx_msg LRESULT OnRibbonMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutGroups(CRect rc);
    // Places the group's controls from x at the reduction; its width.
    int LayoutGroup(CXTPRibbonGroup* group, int x, int top, int bottom, int reduction);
    // Places a group's grouped controls from x in rows of strips; the right edge they reach.
    int LayoutGroupedControls(CXTPRibbonGroup* group, int x, int top, int reduction);
    void EnsureSelectionVisible();
    friend class CXTPRibbonTab;

    std::vector<std::unique_ptr<CXTPRibbonTab>> m_tabs;
    std::unique_ptr<CXTPControlPopup> m_pSystemButton;
    std::unique_ptr<CXTPControls> m_pQuickAccess;
    int m_nSelectedTab = -1;
    BOOL m_bFrameTheme = FALSE;
    int m_nFontHeight = 0;
    CXTPControl* m_pPressedControl = nullptr;
    CXTPControl* m_pHotControl = nullptr;
};

// The application menu's page (a popup bar filled from a menu) and its special buttons.
class CXTPRibbonSystemPopupBarPage : public CXTPPopupBar {
    DECLARE_DYNCREATE(CXTPRibbonSystemPopupBarPage)
public:
    CXTPRibbonSystemPopupBarPage();
};

class CXTPRibbonControlSystemPopupBarButton : public CXTPControlButton {
    DECLARE_DYNCREATE(CXTPRibbonControlSystemPopupBarButton)
public:
    CXTPRibbonControlSystemPopupBarButton();
};

// The recent-file list of the application menu: the application's recent files as its entries.
class CXTPRibbonControlSystemRecentFileList : public CXTPControl {
    DECLARE_DYNCREATE(CXTPRibbonControlSystemRecentFileList)
public:
    CXTPRibbonControlSystemRecentFileList();
    // The files listed now (the application's recent list, newest first; empty paths skipped).
    int GetFileCount() const;
    CString GetFile(int nIndex) const;
};
