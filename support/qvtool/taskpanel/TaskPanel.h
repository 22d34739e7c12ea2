// CXTPTaskPanel: a themed window of groups, each a caption over link, text and control items.
// A click on a link item reaches the panel's owner as XTPWM_TASKPANEL_NOTIFY with XTP_TPN_CLICK
// and the item.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

enum XTPTaskPanelItemType { xtpTaskItemTypeGroup = 0, xtpTaskItemTypeLink = 1, xtpTaskItemTypeText = 2, xtpTaskItemTypeControl = 3 };

// Task panel themes.
enum XTPTaskPanelPaintTheme {
    xtpTaskPanelThemeOffice2000 = 0,
    xtpTaskPanelThemeOffice2003 = 1,
    xtpTaskPanelThemeNativeWinXP = 2,
    xtpTaskPanelThemeOffice2000Plain = 3,
    xtpTaskPanelThemeOfficeXPPlain = 4,
    xtpTaskPanelThemeOffice2003Plain = 5,
    xtpTaskPanelThemeNativeWinXPPlain = 6,
    xtpTaskPanelThemeToolbox = 7,
    xtpTaskPanelThemeToolboxWhidbey = 8,
    xtpTaskPanelThemeListView = 9,
    xtpTaskPanelThemeShortcutBarOffice2003 = 10,
    xtpTaskPanelThemeOffice2007 = 11,
};

class CXTPTaskPanelItems;

class CXTPTaskPanelItem : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPTaskPanelItem)
public:
    CXTPTaskPanelItem();
    ~CXTPTaskPanelItem() override;

    XTPTaskPanelItemType GetType() const { return m_type; }
    UINT GetID() const { return m_nID; }
    void SetID(UINT nID) { m_nID = nID; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption);
    CString GetTooltip() const { return m_strTooltip; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strTooltip = lpszTooltip ? lpszTooltip : u""; }
    DWORD_PTR GetItemData() const { return m_dwData; }
    void SetItemData(DWORD_PTR dwData) { m_dwData = dwData; }
    int GetIconIndex() const { return m_nIconIndex; }
    void SetIconIndex(int nIndex) { m_nIconIndex = nIndex; }
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible);
    CRect GetItemRect() const { return m_rcItem; }
    CXTPTaskPanel* GetTaskPanel() const { return m_pPanel; }
    void RedrawPanel();

protected:
    XTPTaskPanelItemType m_type = xtpTaskItemTypeLink;
    UINT m_nID = 0;
    CString m_strCaption;
    CString m_strTooltip;
    DWORD_PTR m_dwData = 0;
    int m_nIconIndex = -1;
    BOOL m_bEnabled = TRUE;
    BOOL m_bVisible = TRUE;
    CRect m_rcItem;
    CXTPTaskPanel* m_pPanel = nullptr;
    friend class CXTPTaskPanel;
    friend class CXTPTaskPanelGroup;
    friend class CXTPTaskPanelItems;
};

// An item of a group: a link (clickable), a text, or a window placed in the group.
class CXTPTaskPanelGroupItem : public CXTPTaskPanelItem {
    DECLARE_DYNAMIC(CXTPTaskPanelGroupItem)
public:
    explicit CXTPTaskPanelGroupItem(XTPTaskPanelItemType type = xtpTaskItemTypeLink);
    HWND GetControlHandle() const { return m_hWndControl; }
    void SetControlHandle(HWND hWnd) { m_hWndControl = hWnd; }
    CXTPTaskPanelGroup* GetParentGroup() const { return m_pGroup; }
    void SetBold(BOOL bBold) { m_bBold = bBold; }
    BOOL IsBold() const { return m_bBold; }

private:
    HWND m_hWndControl = nullptr; // not owned
    CXTPTaskPanelGroup* m_pGroup = nullptr;
    BOOL m_bBold = FALSE;
    friend class CXTPTaskPanelGroup;
};

// An ordered list of items (the panel's groups, a group's items), owned.
class CXTPTaskPanelItems {
public:
    int GetCount() const { return int(m_items.size()); }
    CXTPTaskPanelItem* GetAt(int nIndex) const;
    CXTPTaskPanelItem* Find(UINT nID) const;
    int IndexOf(const CXTPTaskPanelItem* pItem) const;
    void Remove(CXTPTaskPanelItem* pItem);
    void RemoveAt(int nIndex);
    void RemoveAll() { m_items.clear(); }
    CXTPTaskPanelItem* Add(CXTPTaskPanelItem* pItem, int nIndex = -1);

private:
    std::vector<std::unique_ptr<CXTPTaskPanelItem>> m_items;
};

class CXTPTaskPanelGroup : public CXTPTaskPanelItem {
    DECLARE_DYNAMIC(CXTPTaskPanelGroup)
public:
    explicit CXTPTaskPanelGroup(CXTPTaskPanel* pPanel = nullptr);
    ~CXTPTaskPanelGroup() override;

    // Items whose captions are the strings of their ids.
    CXTPTaskPanelGroupItem* AddLinkItem(UINT nID, int nImage = -1);
    CXTPTaskPanelGroupItem* AddTextItem(LPCTSTR lpszText);
    CXTPTaskPanelGroupItem* AddControlItem(HWND hWnd);
    CXTPTaskPanelItems* GetItems() const { return m_pItems.get(); }
    CXTPTaskPanelGroupItem* FindItem(UINT nID) const;
    CXTPTaskPanelGroupItem* GetAt(int nIndex) const;
    BOOL IsExpanded() const { return m_bExpanded; }
    void SetExpanded(BOOL bExpanded);
    BOOL IsSpecialGroup() const { return m_bSpecial; }
    void SetSpecialGroup(BOOL bSpecial = TRUE) { m_bSpecial = bSpecial; }
    CRect GetCaptionRect() const { return m_rcCaption; }

private:
    CXTPTaskPanelGroupItem* AddItem(CXTPTaskPanelGroupItem* pItem);
    std::unique_ptr<CXTPTaskPanelItems> m_pItems;
    BOOL m_bExpanded = TRUE;
    BOOL m_bSpecial = FALSE;
    CRect m_rcCaption;
    friend class CXTPTaskPanel;
};

// The colours a task panel paints with.
struct XTP_TASKPANEL_GROUPCOLORS {
    COLORREF clrHead;
    COLORREF clrClient;
    COLORREF clrClientText;
    COLORREF clrClientLink;
};

class CXTPTaskPanelPaintManager {
public:
    explicit CXTPTaskPanelPaintManager(XTPTaskPanelPaintTheme theme);
    XTPTaskPanelPaintTheme GetTheme() const { return m_theme; }
    COLORREF GetBackColor() const { return m_clrBack; }
    XTP_TASKPANEL_GROUPCOLORS* GetGroupColors(BOOL bSpecial) { return bSpecial ? &m_special : &m_normal; }

private:
    XTPTaskPanelPaintTheme m_theme;
    COLORREF m_clrBack;
    XTP_TASKPANEL_GROUPCOLORS m_normal;
    XTP_TASKPANEL_GROUPCOLORS m_special;
};

class CXTPTaskPanel : public CWnd {
    DECLARE_DYNAMIC(CXTPTaskPanel)
public:
    CXTPTaskPanel();
    ~CXTPTaskPanel() override;

    // FALSE without a parent or when the window cannot be made.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // A group whose caption is the string of nID.
    CXTPTaskPanelGroup* AddGroup(UINT nID, int nImage = -1);
    CXTPTaskPanelItems* GetGroups() const { return m_pGroups.get(); }
    int GetGroupCount() const { return m_pGroups->GetCount(); }
    CXTPTaskPanelGroup* GetAt(int nIndex) const;
    CXTPTaskPanelGroup* FindGroup(UINT nID) const;
    // Lays the groups and items out again (and repaints unless bRecalcOnly).
    void Reposition(BOOL bRecalcOnly = FALSE);

    void SetTheme(XTPTaskPanelPaintTheme theme);
    XTPTaskPanelPaintTheme GetCurrentTheme() const { return m_pPaintManager->GetTheme(); }
    CXTPTaskPanelPaintManager* GetPaintManager() const { return m_pPaintManager.get(); }
    // The window that gets the click notifications (null: the parent).
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CWnd* GetNotifyOwner() const;

    // The item under a point of the client area; null.
    CXTPTaskPanelItem* HitTestItem(CPoint point) const;
    // The user clicks a link item: the owner is told. FALSE for other items.
    BOOL ClickItem(CXTPTaskPanelItem* pItem);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CXTPTaskPanelItems> m_pGroups;
    std::unique_ptr<CXTPTaskPanelPaintManager> m_pPaintManager;
    CWnd* m_pOwner = nullptr;
    using CWnd::Create;
};
