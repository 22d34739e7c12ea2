// An object placed in a document by rectangle (the framework services make it an OLE client
// item; the core keeps its place, sizes, document-unique handle and state here), and the form
// field cell built on it.
#pragma once

#include "platform/mfcui/OleDoc.h"
#include "platform/mfc/Geometry.h"

class CQVDoc;
class CQVOleItem;
class CView;
class CCCell;
class CXPropSheetDialog;
struct tagMSG;
typedef struct tagMSG MSG;

class CQVOleRectItem : public CDocItem {
    DECLARE_SERIAL(CQVOleRectItem)
public:
    // OLE states as MFC's client items count them.
    enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };

    CQVOleRectItem();
    ~CQVOleRectItem() override;

    CQVDoc* GetQVDocument() const;
    virtual UINT GetItemState() const { return m_nState; }
    void SetItemStateForTesting(UINT state) { m_nState = state; }
    // The view the item is active in, or null.
    virtual CView* GetActiveView() const { return m_pActiveView; }
    // Recomputes the size from the server's extent; 0 when nothing changed.
    virtual int UpdateExtent();
    // Redraws the item in all views but pNotThis.
    virtual void Invalidate(CView* pNotThis = nullptr);
    virtual BOOL QueryQVInterface(REFIID iid, void** ppv);
    void Serialize(CArchive& ar) override;

    // What the views and documents ask of controls (the control items answer; a plain item is
    // no control): windowless activation, message handling, hit test (3: on the control),
    // ambient-property changes and the size that shows.
    // The embedded object's IUnknown, not AddRef'd (null here; the client items answer).
    virtual IUnknown* GetObjectUnknown() const { return nullptr; }
    virtual BOOL IsControl() const { return FALSE; }
    virtual BOOL IsWindowless() const { return FALSE; }
    virtual BOOL OnWindowMessage(const MSG* pMsg, LRESULT* pResult);
    virtual int HitTest(CPoint point);
    virtual void OnAmbientPropertyChange(DISPID dispid);
    virtual CSize GetSize() const { return m_size; }
    // Activation of the object in a view (verb as OLEIVERB_*), deactivation and closing.
    virtual BOOL DoVerb(LONG nVerb, CView* pView);
    virtual void Deactivate();
    virtual void Close(BOOL bSaveIfChanged = TRUE);
    // A form field commits what is typed into it.
    virtual void DoFieldUpdate() {}
    // The kind of control a form field shows (1 check box, 2 and 3 lists, 0 none): it decides
    // the field sheet's own page.
    virtual int GetFieldControlType() const { return 0; }

    CRect GetRect() const { return CRect(m_ptPos, m_size); }
    void SetRect(const CRect& r)
    {
        m_ptPos = r.TopLeft();
        m_size = r.Size();
    }

    CPoint m_ptPos{0, 0};
    CSize m_sizeActive{0, 0};
    CSize m_sizeActiveBase{0, 0};
    CSize m_size{0, 0};
    CSize m_sizeBase{0, 0};
    DWORD m_dwHandle = 0;
    CQVOleItem* m_pOleItem = nullptr; // not owned
    CView* m_pActiveView = nullptr;
    UINT m_nState = loadedState;
};

class CQVCell : public CQVOleRectItem {
    DECLARE_SERIAL(CQVCell)
public:
    CQVCell();
    ~CQVCell() override;

    // Whether the cell answers to the name (without regard to case).
    virtual BOOL IsIt(LPCTSTR name) const;
    // The rectangle's records, then the cell's.
    void Serialize(CArchive& ar) override;
    CString& GetDataSourceItem() { return m_strDataSourceItem; }
    virtual BOOL OnPSNotify(UINT code, CXPropSheetDialog* sheet, CWnd* page);
    // The cell engine's part of the field (owned); null until made.
    CCCell* GetCCCell() const { return m_pCell; }
    void SetCCCell(CCCell* cell);
    // The framework's modified flag of the field's data.
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL modified) { m_bModified = modified; }

    CString m_strName;
    int m_bBrowse = 0;
    int m_nFieldType = 0; // 1: a merge field
    CString m_strDataSourceName;
    CString m_strDataSourceType;
    CString m_strDataSourceItem;
    CString m_strLookupName;
    CString m_strLookupType;
    CString m_strLookupItem1;
    CString m_strLookupItem2;
    CString m_strLookupValues;

private:
    CCCell* m_pCell = nullptr;
    BOOL m_bModified = FALSE;
};
