// CXTPPropertyGrid: a window of captioned values in a tree (categories holding items, items
// holding child items). An item shows its value as text; number, bool and enum items convert,
// and an item may be bound to a variable of the caller that follows every change. When the
// user changes a value the grid tells its owner (XTPWM_PROPERTYGRID_NOTIFY, XTP_PGN_ITEMVALUECHANGED
// with the item). Headless, a test changes values through CXTPPropertyGridItem::OnValueChanged.
#pragma once

#include "platform/mfcui/Wnd.h"
#include "support/qvtool/XTPDefines.h"

#include <memory>
#include <vector>

// wParam a code (XTP_PGN_*), lParam the item.
#define XTPWM_PROPERTYGRID_NOTIFY (WM_USER + 9951)
#define XTP_PGN_SORTORDER_CHANGED 1
#define XTP_PGN_SELECTION_CHANGED 2
#define XTP_PGN_ITEMVALUE_CHANGED 3

class CXTPPropertyGrid;
class CXTPPropertyGridItem;

// The values an item offers: a text and a data value each.
class CXTPPropertyGridItemConstraints {
public:
    struct Constraint {
        CString text;
        DWORD_PTR data = 0;
    };
    // Its index.
    int AddConstraint(LPCTSTR lpszConstraint, DWORD_PTR dwData = 0);
    int GetCount() const { return int(m_constraints.size()); }
    // Empty for a bad index.
    CString GetAt(int nIndex) const;
    DWORD_PTR GetConstraintData(int nIndex) const;
    // -1 when none.
    int FindConstraint(LPCTSTR lpszConstraint) const;
    int FindConstraint(DWORD_PTR dwData) const;
    void RemoveAll() { m_constraints.clear(); }

private:
    std::vector<Constraint> m_constraints;
};

// Items owned by their parent (a category, an item or the grid).
class CXTPPropertyGridItems {
public:
    int GetCount() const { return int(m_items.size()); }
    // Null for a bad index.
    CXTPPropertyGridItem* GetAt(int nIndex) const;
    // Deletes the item at the index; a bad index is ignored.
    void RemoveAt(int nIndex);
    void Clear() { m_items.clear(); }
    // The first item with the id among these and their children; null.
    CXTPPropertyGridItem* FindItem(UINT nID) const;
    int IndexOf(const CXTPPropertyGridItem* pItem) const;

private:
    friend class CXTPPropertyGridItem;
    friend class CXTPPropertyGrid;
    std::vector<std::unique_ptr<CXTPPropertyGridItem>> m_items;
};

class CXTPPropertyGridItem : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPPropertyGridItem)
public:
    // A text item (bound to *pBindString when given).
    explicit CXTPPropertyGridItem(LPCTSTR lpszCaption, LPCTSTR lpszValue = nullptr, CString* pBindString = nullptr);
    ~CXTPPropertyGridItem() override;

    UINT GetID() const { return m_nID; }
    void SetID(UINT nID) { m_nID = nID; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    CString GetValue() const { return m_strValue; }
    // Sets the value as text (converted by the item's kind); no notification.
    virtual void SetValue(CString strValue);
    BOOL IsCategory() const { return m_bCategory; }
    BOOL IsExpanded() const { return m_bExpanded; }
    void Expand() { m_bExpanded = TRUE; }
    void Collapse() { m_bExpanded = FALSE; }
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }

    // Takes ownership of pItem (made with new); null for a null item.
    CXTPPropertyGridItem* AddChildItem(CXTPPropertyGridItem* pItem);
    CXTPPropertyGridItems* GetChilds() const { return m_pChilds.get(); }
    BOOL HasChilds() const { return m_pChilds->GetCount() > 0; }
    CXTPPropertyGridItem* GetParentItem() const { return m_pParent; }
    CXTPPropertyGrid* GetGrid() const;
    // Deletes the item (out of its parent's children).
    void Remove();
    CXTPPropertyGridItemConstraints* GetConstraints() const { return m_pConstraints.get(); }

    // The user changed the value: it is set, the bound variable follows and the grid's owner is
    // told. Nothing for a read-only item.
    virtual void OnValueChanged(CString strValue);

protected:
    // Copies the value to the bound variable.
    virtual void UpdateBinding() {}
    CString m_strCaption;
    CString m_strValue;

private:
    friend class CXTPPropertyGrid;
    UINT m_nID = 0;
    BOOL m_bCategory = FALSE;
    BOOL m_bExpanded = TRUE;
    BOOL m_bReadOnly = FALSE;
    CString* m_pBindString = nullptr;
    CXTPPropertyGridItem* m_pParent = nullptr;
    CXTPPropertyGrid* m_pGrid = nullptr;
    std::unique_ptr<CXTPPropertyGridItems> m_pChilds;
    std::unique_ptr<CXTPPropertyGridItemConstraints> m_pConstraints;
};

// A whole number; text that is no number reads 0.
class CXTPPropertyGridItemNumber : public CXTPPropertyGridItem {
    DECLARE_DYNAMIC(CXTPPropertyGridItemNumber)
public:
    CXTPPropertyGridItemNumber(LPCTSTR lpszCaption, int nValue = 0, int* pBindNumber = nullptr);
    ~CXTPPropertyGridItemNumber() override;
    int GetNumber() const { return m_nValue; }
    void SetNumber(int nValue);
    void SetValue(CString strValue) override;

protected:
    void UpdateBinding() override;

private:
    int m_nValue = 0;
    int* m_pBindNumber;
};

// "True" or "False".
class CXTPPropertyGridItemBool : public CXTPPropertyGridItem {
    DECLARE_DYNAMIC(CXTPPropertyGridItemBool)
public:
    CXTPPropertyGridItemBool(LPCTSTR lpszCaption, BOOL bValue = FALSE, BOOL* pBindBool = nullptr);
    ~CXTPPropertyGridItemBool() override;
    BOOL GetBool() const { return m_bValue; }
    void SetBool(BOOL bValue);
    void SetValue(CString strValue) override;

protected:
    void UpdateBinding() override;

private:
    BOOL m_bValue = FALSE;
    BOOL* m_pBindBool;
};

// One of the constraints' data values, shown as the constraint's text.
class CXTPPropertyGridItemEnum : public CXTPPropertyGridItem {
    DECLARE_DYNAMIC(CXTPPropertyGridItemEnum)
public:
    CXTPPropertyGridItemEnum(LPCTSTR lpszCaption, int nValue = 0, int* pBindEnum = nullptr);
    ~CXTPPropertyGridItemEnum() override;
    int GetEnum() const { return m_nValue; }
    // The value and, when a constraint has it, its text.
    void SetEnum(int nValue);
    // A constraint's text selects its data value; other text is ignored.
    void SetValue(CString strValue) override;

protected:
    void UpdateBinding() override;

private:
    int m_nValue = 0;
    int* m_pBindEnum;
};

// A colour shown as "red; green; blue"; text of three numbers 0-255 sets it, other text is
// ignored.
class CXTPPropertyGridItemColor : public CXTPPropertyGridItem {
    DECLARE_DYNAMIC(CXTPPropertyGridItemColor)
public:
    CXTPPropertyGridItemColor(LPCTSTR lpszCaption, COLORREF clr = 0, COLORREF* pBindColor = nullptr);
    ~CXTPPropertyGridItemColor() override;
    COLORREF GetColor() const { return m_clrValue; }
    void SetColor(COLORREF clr);
    void SetValue(CString strValue) override;

protected:
    void UpdateBinding() override;

private:
    COLORREF m_clrValue = 0;
    COLORREF* m_pBindColor;
};

// A font shown as "face, size" (points).
class CXTPPropertyGridItemFont : public CXTPPropertyGridItem {
    DECLARE_DYNAMIC(CXTPPropertyGridItemFont)
public:
    CXTPPropertyGridItemFont(LPCTSTR lpszCaption, CString face, int points);
    ~CXTPPropertyGridItemFont() override;
    const CString& GetFaceName() const { return m_face; }
    int GetPointSize() const { return m_points; }
    void SetFont(CString face, int points);
    // "face, size"; a missing or bad size keeps the size.
    void SetValue(CString strValue) override;

private:
    CString m_face;
    int m_points = 0;
};

class CXTPPropertyGrid : public CWnd {
    DECLARE_DYNAMIC(CXTPPropertyGrid)
public:
    CXTPPropertyGrid();
    ~CXTPPropertyGrid() override;

    // FALSE without a parent or when the window cannot be made.
    virtual BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE);
    // A category (an item that only groups) at the end.
    CXTPPropertyGridItem* AddCategory(LPCTSTR lpszCaption);
    CXTPPropertyGridItems* GetCategories() const { return m_pCategories.get(); }
    // The first item with the id anywhere in the grid; null.
    CXTPPropertyGridItem* FindItem(UINT nID) const;
    void ResetContent() { m_pCategories->Clear(); }
    // Sends XTPWM_PROPERTYGRID_NOTIFY to the owner (the parent unless set); its answer.
    LRESULT SendNotifyMessage(WPARAM wParam, LPARAM lParam);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    friend class CXTPPropertyGridItem;
    std::unique_ptr<CXTPPropertyGridItems> m_pCategories;
    using CWnd::Create;
};
