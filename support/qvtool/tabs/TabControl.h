// CXTPTabControl: a strip of tabs (a window) with its tab manager part CXTPTabManager. Each tab
// has a caption, an image index into the control's own image manager and an integer of data.
// Selecting a tab tells the parent (WM_NOTIFY TCN_SELCHANGING, TCN_SELCHANGE).
#pragma once

#include "platform/mfcui/Wnd.h"
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

#ifndef TCN_SELCHANGE
#define TCN_SELCHANGE (0U - 551U)
#endif
#ifndef TCN_SELCHANGING
#define TCN_SELCHANGING (0U - 552U)
#endif

enum XTPTabAppearanceStyle {
    xtpTabAppearancePropertyPage = 0,
    xtpTabAppearancePropertyPageSelected = 1,
    xtpTabAppearancePropertyPageFlat = 2,
    xtpTabAppearancePropertyPage2003 = 3,
    xtpTabAppearanceStateButtons = 4,
    xtpTabAppearanceVisualStudio = 5,
    xtpTabAppearanceFlat = 6,
    xtpTabAppearanceExcel = 7,
    xtpTabAppearanceVisio = 8,
    xtpTabAppearancePropertyPage2007 = 9,
};

class CXTPTabManagerItem {
public:
    explicit CXTPTabManagerItem(CXTPTabManager* pManager) : m_pManager(pManager) {}
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption);
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR dwData) { m_dwData = dwData; }
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int nImage) { m_nImage = nImage; }
    HWND GetHandle() const { return m_hWnd; }
    int GetIndex() const;
    BOOL IsSelected() const;
    void Select();
    CRect GetRect() const { return m_rcItem; }
    CXTPTabManager* GetTabManager() const { return m_pManager; }

private:
    CXTPTabManager* m_pManager;
    CString m_strCaption;
    DWORD_PTR m_dwData = 0;
    int m_nImage = -1;
    HWND m_hWnd = nullptr;
    CRect m_rcItem;
    friend class CXTPTabManager;
};

class CXTPTabPaintManager {
public:
    void SetAppearance(int appearance) { m_nAppearance = appearance; }
    int GetAppearance() const { return m_nAppearance; }
    void SetColor(int color) { m_nColor = color; }
    int GetColor() const { return m_nColor; }

private:
    int m_nAppearance = xtpTabAppearancePropertyPage;
    int m_nColor = 0;
};

class CXTPTabManager {
public:
    CXTPTabManager();
    virtual ~CXTPTabManager();
    CXTPTabManager(const CXTPTabManager&) = delete;
    CXTPTabManager& operator=(const CXTPTabManager&) = delete;

    // A tab before nItem (past the end: appended), showing hWnd while selected.
    CXTPTabManagerItem* InsertItem(int nItem, LPCTSTR lpszItem, HWND hWnd = nullptr, int nImage = -1);
    int GetItemCount() const { return int(m_items.size()); }
    // Null for a bad index.
    CXTPTabManagerItem* GetItem(int nIndex) const;
    CXTPTabManagerItem* GetSelectedItem() const { return GetItem(m_nSelected); }
    virtual void SetSelectedItem(CXTPTabManagerItem* pItem);
    void DeleteItem(int nItem);
    void DeleteAllItems();
    CXTPTabManagerItem* GetHighlighted() const { return GetItem(m_nHighlighted); }
    // Hot-tracks the tab under the point of hWnd's client area ((-1, -1): none).
    void PerformMouseMove(HWND hWnd, CPoint pt);
    // A click on a tab: selects it (derived managers may do otherwise).
    virtual void OnItemClick(CXTPTabManagerItem* pItem);
    CXTPTabManagerItem* HitTest(CPoint point) const;
    CXTPTabPaintManager* GetPaintManager() const { return m_pPaintManager.get(); }
    CXTPImageManager* GetImageManager() const { return m_pImageManager.get(); }
    // Places the tabs in rc (strip coordinates).
    void Reposition(CRect rc);

protected:
    virtual void OnSelectionChanged(CXTPTabManagerItem*, CXTPTabManagerItem*) {}
    virtual BOOL OnSelectionChanging(CXTPTabManagerItem*) { return TRUE; }
    virtual void RedrawTabs() {}
    std::vector<std::unique_ptr<CXTPTabManagerItem>> m_items;
    int m_nSelected = -1;
    int m_nHighlighted = -1;
    std::unique_ptr<CXTPTabPaintManager> m_pPaintManager;
    std::unique_ptr<CXTPImageManager> m_pImageManager;
    friend class CXTPTabManagerItem;
};

class CXTPTabControl : public CWnd, public CXTPTabManager {
    DECLARE_DYNAMIC(CXTPTabControl)
public:
    CXTPTabControl();
    ~CXTPTabControl() override;

    // FALSE without a parent or when the window cannot be made.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The selected index; -1 when none.
    int GetCurSel() const { return m_nSelected; }
    // Selects the tab; -1 for a bad index.
    int SetCurSel(int nItem);
    void OnItemClick(CXTPTabManagerItem* pItem) override;

protected:
    void OnSelectionChanged(CXTPTabManagerItem* pOld, CXTPTabManagerItem* pNew) override;
    BOOL OnSelectionChanging(CXTPTabManagerItem* pItem) override;
    void RedrawTabs() override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create;
};
