// Galleries: a CXTPControlGallery shows the items of a CXTPControlGalleryItems collection in
// rows; collections are made for the command bars by id and shared between gallery controls.
// Clicking an item selects it and executes the gallery (CBN_XTP_EXECUTE); the handler reads
// GetItem(GetSelectedItem()).
#pragma once

#include "support/qvtool/commandbars/Control.h"

#include <memory>
#include <vector>

class CXTPControlGalleryItem : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPControlGalleryItem)
public:
    CXTPControlGalleryItem();
    ~CXTPControlGalleryItem() override;

    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    CString GetToolTip() const { return m_strToolTip; }
    void SetToolTip(LPCTSTR lpszToolTip) { m_strToolTip = lpszToolTip ? lpszToolTip : u""; }
    CString GetDescription() const { return m_strDescription; }
    void SetDescription(LPCTSTR lpszDescription) { m_strDescription = lpszDescription ? lpszDescription : u""; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR dwData) { m_dwData = dwData; }
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int nImage) { m_nImage = nImage; }
    BOOL IsLabel() const { return m_bLabel; }
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL b) { m_bEnabled = b; }
    // The item's size; 0 in either direction: the collection's item size (labels: a full row).
    virtual CSize GetSize();
    void SetSize(CSize size) { m_szItem = size; }
    int GetIndex() const;
    CXTPControlGalleryItems* GetItems() const { return m_pItems; }
    // The image of the item's id in the collection's image manager; null when none.
    CXTPImageManagerIcon* GetImage();

    // Draws the item: state rectangle, image, caption. Derived items draw themselves.
    virtual void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                      BOOL bPressed, BOOL bChecked);

protected:
    int m_nId = 0;
    CString m_strCaption;
    CString m_strToolTip;
    CString m_strDescription;
    DWORD_PTR m_dwData = 0;
    int m_nImage = -1;
    BOOL m_bLabel = FALSE;
    BOOL m_bEnabled = TRUE;
    CSize m_szItem{0, 0};
    CXTPControlGalleryItems* m_pItems = nullptr;

    friend class CXTPControlGalleryItems;
};

class CXTPControlGalleryItems : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPControlGalleryItems)
public:
    // A new collection registered with the command bars under nId; they keep it alive. Null
    // without command bars.
    static CXTPControlGalleryItems* PASCAL CreateItems(CXTPCommandBars* pCommandBars, UINT nId);
    ~CXTPControlGalleryItems() override;

    void InternalAddRef() { ++m_nRefs; }
    void InternalRelease();

    UINT GetID() const { return m_nId; }
    int GetItemCount() const { return int(m_items.size()); }
    // Null for a bad index.
    CXTPControlGalleryItem* GetItem(int nIndex) const;
    // Takes ownership of pItem (made with new) and inserts it before nIndex (-1: at the end).
    CXTPControlGalleryItem* InsertItem(int nIndex, CXTPControlGalleryItem* pItem, int nId = -1, int nImage = -1);
    CXTPControlGalleryItem* AddItem(CXTPControlGalleryItem* pItem, int nId = -1, int nImage = -1);
    // A plain item whose caption and tooltip are the string of its id.
    CXTPControlGalleryItem* AddItem(int nId, int nImage = -1);
    CXTPControlGalleryItem* AddItem(LPCTSTR lpszCaption, int nId = -1, int nImage = -1);
    // A heading row.
    CXTPControlGalleryItem* AddLabel(LPCTSTR lpszCaption);
    CXTPControlGalleryItem* AddLabel(int nId);
    // Bad indexes are ignored.
    void Remove(int nIndex);
    void RemoveAll();

    CSize GetItemSize() const { return m_szItem; }
    void SetItemSize(CSize size) { m_szItem = size; }
    // The collection's own images, for items that bind icons to their ids.
    CXTPImageManager* GetImageManager() const;
    void SetImageManager(CXTPImageManager* pImageManager);
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

private:
    CXTPControlGalleryItems(CXTPCommandBars* pCommandBars, UINT nId);
    CXTPCommandBars* m_pCommandBars;
    UINT m_nId;
    int m_nRefs = 1;
    std::vector<CXTPControlGalleryItem*> m_items; // owned
    CSize m_szItem{20, 20};
    std::unique_ptr<CXTPImageManager> m_pImageManager;
};

class CXTPControlGallery : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlGallery)
public:
    CXTPControlGallery();
    ~CXTPControlGallery() override;

    // Takes a reference to the collection.
    void SetItems(CXTPControlGalleryItems* pItems);
    CXTPControlGalleryItems* GetItems() const { return m_pItems; }
    int GetItemCount() const;
    // Null for a bad index.
    CXTPControlGalleryItem* GetItem(int nIndex) const;

    void SetControlSize(CSize size) { m_szControl = size; }
    void SetControlSize(int nRows, CSize szItem);
    CSize GetControlSize() const { return m_szControl; }
    void SetWidth(int nWidth) override;
    void SetHeight(int nHeight) { m_szControl.cy = nHeight; }
    void ShowLabels(BOOL bShow) { m_bShowLabels = bShow; }
    BOOL IsShowLabels() const { return m_bShowLabels; }
    void ShowScrollBar(BOOL bShow) { m_bShowScrollBar = bShow; }
    BOOL IsShowScrollBar() const { return m_bShowScrollBar; }
    void ShowBorders(BOOL bShow) { m_bShowBorders = bShow; }
    BOOL IsShowBorders() const { return m_bShowBorders; }
    void SetItemsMargin(int nLeft, int nTop, int nRight, int nBottom) { m_rcMargin = CRect(nLeft, nTop, nRight, nBottom); }
    CRect GetItemsMargin() const { return m_rcMargin; }
    void SetResizable(BOOL bHorz = TRUE, BOOL bVert = TRUE)
    {
        m_bResizeHorz = bHorz;
        m_bResizeVert = bVert;
    }

    // The item the mouse is over (or the user picked); -1 when none.
    int GetSelectedItem() const { return m_nSelected; }
    void SetSelectedItem(int nSelected);
    // The item shown as current; -1 when none.
    int GetCheckedItem() const { return m_nChecked; }
    void SetCheckedItem(int nId);
    BOOL IsItemChecked(CXTPControlGalleryItem* pItem) const;
    // The item at a point of the bar; -1 when none.
    int HitTestItem(CPoint point) const;
    // The item's rectangle on the bar (empty when not shown).
    CRect GetItemRect(int nIndex) const;

    void OnMouseMove(CPoint point) override;
    void OnSetSelected(int bSelected) override;
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    // The user picks item nIndex: it becomes the selected item and the gallery executes.
    void SelectAndExecute(int nIndex);
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }
    void LayoutItems() const;

    CXTPControlGalleryItems* m_pItems = nullptr; // referenced
    CSize m_szControl{0, 0};
    BOOL m_bShowLabels = TRUE;
    BOOL m_bShowScrollBar = TRUE;
    BOOL m_bShowBorders = FALSE;
    BOOL m_bResizeHorz = FALSE;
    BOOL m_bResizeVert = FALSE;
    CRect m_rcMargin{0, 0, 0, 0};
    int m_nSelected = -1;
    int m_nChecked = -1;
    mutable std::vector<CRect> m_itemRects;
};
