// An object placed in a document by rectangle: an OLE client item with an ActiveX control site
// (oleitems/QVOleControlItem.h), its program-side companion, a document-unique handle and the
// count of the content's references to it; and the form field cell built on it.
#pragma once

#include "libs/qvcore/oleitems/QVOleControlItem.h"
#include "platform/mfc/Geometry.h"

class CQVDoc;
class CQVOleItem;
class CQVControlEventList;
class CView;
class CCCell;
class CCNameRef;
class CCRemoteRef;
class CXPropSheetDialog;
class CFont;
struct tagLOGFONTW;
typedef struct tagLOGFONTW LOGFONTW;

class CQVOleRectItem : public CQVOleControlItem {
    DECLARE_SERIAL(CQVOleRectItem)
public:
    // For loading: no companion, handle 0, never referenced.
    CQVOleRectItem();
    // Joins the document with a new handle; a null companion becomes a plain CQVOleItem (owned).
    CQVOleRectItem(COleDocument* pDoc, CQVOleItem* pOleItem);
    // Deletes the event catalogue and the companion.
    ~CQVOleRectItem() override;

    static constexpr LONG s_nInitDocRefs = LONG(0x80000000u);
    static LONG GetInitDocumentContetntRefs() { return s_nInitDocRefs; }

    CQVOleItem* GetOleItem() const { return m_pOleItem; }
    CQVDoc* GetQVDocument() const;
    void SetItemStateForTesting(UINT state) { m_nItemState = state; }
    CQVOleRectItem* AddDocumentRef();
    LONG ReleaseDocumentRef() { return --m_nDocRefs; }
    LONG GetDocumentRefs() const { return m_nDocRefs; }
    BOOL IsBlank() const override { return m_nDocRefs != s_nInitDocRefs && m_nDocRefs <= 0; }

    // Takes the object's extent for the current aspect (see the source); FALSE when nothing changed.
    virtual int UpdateExtent();
    void ResetSize();
    void Move(const CRect& rect);
    // Redraws the item through its companion in all views but pNotThis.
    virtual void Invalidate(CView* pNotThis = nullptr);
    // TRUE only when the object answers S_OK for the interface.
    virtual BOOL QueryQVInterface(REFIID iid, void** ppv);
    // Creates an object of the class that has IPersistStreamInit (a control) for the item.
    int CreateOleObject(REFCLSID clsid);
    virtual void SerializeV4(CArchive& ar);
    void Serialize(CArchive& ar) override;
    // TRUE: an object active in place shows its own menu in place of the command bars' one.
    virtual bool DoHideMenu() { return true; }
    // The source's object, sizes and position (not handle, references or device rectangle).
    virtual int CopyItemFrom(CQVOleRectItem* pSrc);
    // A copy in the document (this item's when null) with a fresh handle; null on failure.
    virtual CQVOleRectItem* CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR name);
    COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) override;
    virtual void GetNativeClipboardData(COleDataSource* pDataSource);
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
    void OnGetItemPosition(CRect& rPosition) override;
    void OnDeactivateUI(BOOL bUndoable) override;
    void OnActivate() override;
    BOOL OnChangeItemPosition(const CRect& rectPos) override;
    void OnSetMenu(CMenu* pMenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override;
    BOOL OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow) override;
    BOOL FinishCreate(SCODE sc) override;
    BOOL OnEvent(AFX_EVENT* pEvent, LCID lcid) override;
    void Delete(BOOL bAutoDelete = TRUE) override;
    // The control's event catalogue; null unless the object is a control with an event interface.
    CQVControlEventList* GetEventList() const { return m_pEventList; }

    // What the views and documents ask of controls: windowless messages, hit tests (3: on the
    // control) and ambient-property changes.
    virtual BOOL IsControl() const { return CQVOleControlItem::IsControl(); }
    virtual BOOL IsWindowless() const { return CQVOleControlItem::IsWindowless(); }
    virtual BOOL OnWindowMessage(const MSG* pMsg, LRESULT* pResult)
    {
        return CQVOleControlItem::OnWindowMessage(pMsg, pResult);
    }
    virtual int HitTest(CPoint point) { return CQVOleControlItem::HitTest(point); }
    virtual void OnAmbientPropertyChange(DISPID dispid) { OnAmbientChanged(dispid); }
    virtual IUnknown* GetObjectUnknown() const { return m_lpObject; }
    // Without an object the item is a plain record: it counts as UI-active in the view.
    BOOL DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr) override;
    void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY) override;
    // A form field commits what is typed into it.
    virtual void DoFieldUpdate() {}
    // The kind of control a form field shows (1 check box, 2 and 3 lists, 0 none): it decides
    // the field sheet's own page.
    virtual int GetFieldControlType() const { return 0; }

    CQVOleItem* m_pOleItem = nullptr; // owned
    CQVControlEventList* m_pEventList = nullptr; // owned
    LONG m_nDocRefs = s_nInitDocRefs;
};

// The form field: a rectangle item whose object is the suite's field control, with the
// control's properties and methods as typed accessors (fields/QVFieldItem.cpp).
class CQVFieldItem : public CQVOleRectItem {
    DECLARE_SERIAL(CQVFieldItem)
public:
    CQVFieldItem();
    CQVFieldItem(COleDocument* pDoc, CQVOleItem* pOleItem);
    ~CQVFieldItem() override;

    static CLSID GetClsid();
    // Registers the control from its module beside the program when the registry store lacks
    // its class (a configuration no installer has run on); TRUE when the class is registered.
    static BOOL RegisterControlIfMissing();
    // Creates the field control and gives it the two check texts; FALSE when it cannot be made.
    virtual BOOL Create();
    void Serialize(CArchive& ar) override;
    BOOL OnEvent(AFX_EVENT* pEvent, LCID lcid) override;
    bool DoHideMenu() override { return false; }
    CQVOleRectItem* CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR name) override;

    // The control's font from a GDI font (with bTenthsMM its height is in tenths of a
    // millimetre); nothing for a null font.
    void SetCFont(CFont* pFont, BOOL bTenthsMM);
    // The control's font as a LOGFONTW (the height back in tenths of a millimetre with the flag).
    void GetLogFont(LOGFONTW* pLogFont, BOOL bTenthsMM);
    // The control draws the field (or its background) into the DC and rectangle, which it is
    // lent for the call by id.
    void DoExternalDraw(CDC* pDC, CRect* pRect);
    void DoExternalDrawBG(CDC* pDC, CRect* pRect);

    BOOL GetShowFormula();
    void SetShowFormula(BOOL v);
    CString GetFormulaText();
    void SetFormulaText(LPCTSTR v);
    CString GetCellValue();
    void SetCellValue(LPCTSTR v);
    LONG GetHAlignment();
    void SetHAlignment(LONG v);
    LONG GetVAlignment();
    void SetVAlignment(LONG v);
    BOOL GetTransparent();
    void SetTransparent(BOOL v);
    BOOL GetWrapText();
    void SetWrapText(BOOL v);
    LONG GetControlType();
    void SetControlType(LONG v);
    CString GetListValues();
    void SetListValues(LPCTSTR v);
    LPDISPATCH GetFieldFont(); // referenced
    void SetFieldFont(LPDISPATCH v);
    LONG GetFieldBorderStyle();
    void SetFieldBorderStyle(LONG v);
    LONG GetLineStyle();
    void SetLineStyle(LONG v);
    LONG GetPatternStyle();
    void SetPatternStyle(LONG v);
    LONG GetPatternColor();
    void SetPatternColor(LONG v);
    VARIANT GetCellValueVar(); // the caller clears it
    void SetCellValueVar(const VARIANT& v);
    LONG GetCheckType();
    void SetCheckType(LONG v);
    CString GetFieldName();
    void SetFieldName(LPCTSTR v);
    BOOL GetSnapshotControls();
    void SetSnapshotControls(BOOL v);
    BOOL GetScale();
    void SetScale(BOOL v);
    LONG GetBackColor();
    void SetBackColor(LONG v);
    short GetBorderStyle();
    void SetBorderStyle(short v);
    LONG GetForeColor();
    void SetForeColor(LONG v);

    void SetBaseLinePos(LONG a, LONG b);
    void LookupListReset();
    BOOL LookupListAdd(LPCTSTR a, LPCTSTR b);
    void SetCheckText(BOOL a, LPCTSTR text, BOOL b);
    CString GetCheckText(BOOL state, BOOL* pFlag);
    CString GetFieldValueAsText();
    void DoFieldUpdate() override;
    void SendInputText(LPCTSTR text, BOOL flag);
    void AboutBox();
    int GetFieldControlType() const override;
};

// A form field that is at once a named cell of the cell engine: its value comes from its own
// formula (form field) or from a field of the document's active data source (merge field).
// The engine's side is a CCCell of its own (GetCCCell) whose changes come back here.
class CQVCell : public CQVFieldItem {
    DECLARE_SERIAL(CQVCell)
public:
    CQVCell();
    CQVCell(CQVDoc* pDoc, CQVOleItem* pOleItem, const CCNameRef& name);
    CQVCell(CQVDoc* pDoc, CQVOleItem* pOleItem, LPCWSTR name);
    ~CQVCell() override;

    // Whether the cell answers to the name (without regard to case).
    virtual BOOL IsIt(LPCTSTR name) const;
    const CString& GetName() const { return m_strName; }
    // The cell's engine name reference.
    CCNameRef GetRef() const;
    // Moves the engine cell to the new name, then takes it.
    void SetName(LPCTSTR name);

    int GetFieldType() const { return m_nFieldType; }
    void SetFieldType(int type) { m_nFieldType = type; }
    int GetBrowseEnable() const { return m_bBrowse; }
    void SetBrowseEnable(int on) { m_bBrowse = on; }
    int GetReserved() const { return m_nReserved; }
    // The data reference (database path, reference text) the value comes from.
    CCRemoteRef GetDataSource() const;
    void SetDataSource(const CCRemoteRef& ref);
    CString& GetDataSourceItem() { return m_strDataSourceItem; }
    void SetDataSourceItem(LPCTSTR item) { m_strDataSourceItem = item ? item : u""; }
    // Empties the source and its item, and leaves record browsing.
    void ClearDataSource();
    CCRemoteRef GetLookupDataSource() const;
    // A database lookup replaces a literal list.
    void SetLookupDataSource(const CCRemoteRef& ref);
    void ClearLookupDataSource();
    void SetLookupDataSourceItems(LPCTSTR first, LPCTSTR second);
    const CString& GetLookupListValues() const { return m_strLookupValues; }
    // Takes the "\r\n"-separated list and rebuilds the control's lookup list from it.
    void SetLookupListValues(LPCTSTR values);
    void ClearLookupListValues();

    // The cell format's edit-source attribute is defined and set.
    BOOL IsEditSource() const;
    // The control shows what the engine holds (value, input text, value as VARIANT).
    virtual void RefreshFromEngine();

    // ---- formula bar and field menu ----
    void ShowFormulaBar(int show);
    void ShowFieldMenu(BOOL show);
    // Whether a field menu is in the menu bar (process-wide).
    static BOOL IsFieldMenuShown();
    afx_msg void OnFormulaSet();
    afx_msg void OnFormulaCancel();
    afx_msg void OnFieldFormulaDlg();
    afx_msg void OnFieldProperties() { RunPropertySheet(0); }
    afx_msg void OnFieldColor() { RunPropertySheet(1); }
    afx_msg void OnFieldFont() { RunPropertySheet(2); }
    afx_msg void OnFieldBorder() { RunPropertySheet(3); }
    afx_msg void OnFieldAlignment() { RunPropertySheet(4); }
    afx_msg void OnFieldControl() { RunPropertySheet(6); }
    afx_msg void OnFieldAttributes() { RunPropertySheet(7); }
    afx_msg void OnFieldFormat() { RunPropertySheet(8); }

    // ---- the field control's events ----
    BOOL OnEvent(AFX_EVENT* pEvent, LCID lcid) override;
    void OnEventFormulaChanged();
    void OnEventLookupListRefill();
    void OnEventProperties(BOOL* pResult);
    void OnEventIsReadOnly(BOOL* pResult);
    void OnEventGetControlName();
    void OnEventUpdateUIKeyDn(LONG key, LONG shift, LONG extra);

    void OnActivateUI() override;
    void OnDeactivateUI(BOOL bUndoable) override;
    virtual BOOL OnPSNotify(UINT code, CXPropSheetDialog* sheet, CWnd* page);
    // Runs the field wizard (browse enabled); FALSE when it was cancelled.
    BOOL DoFieldWizard(CQVDoc* pDoc);

    int CopyItemFrom(CQVOleRectItem* pSrc) override;
    CQVOleRectItem* CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR name) override;
    void Serialize(CArchive& ar) override;
    void SerializeV4(CArchive& ar) override;
    // Saves a modified object into its storage.
    void ClearModifiedFlag();

    // A new cell on the item with its field control, the name made valid; null when the control
    // cannot be made.
    static CQVCell* CreateFor(CQVDoc* pDoc, CQVOleItem* pOleItem, const CString& name);

    // ---- names ----
    // Not empty after trimming, letters, digits and "_" only, no function of the engine, and no
    // other field cell of the document (this one aside) has it.
    BOOL IsValidName(const CString& name);
    // The proposal (or the current name when it is empty) when valid; otherwise its letters,
    // digits and underscores with the field name text appended, made free by the document.
    CString MakeValidName(const CString& proposal);

    // The cell engine's part of the field (owned); null until made.
    CCCell* GetCCCell() const { return m_pCell; }
    void SetCCCell(CCCell* cell);
    // The framework's modified flag of the field's data.
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL modified) { m_bModified = modified; }

    CString m_strName;
    int m_bBrowse = 0;
    int m_nFieldType = 0; // 1: a merge field
    CString m_strDataSourceName; // the database path
    CString m_strDataSourceType; // the reference text
    CString m_strDataSourceItem;
    int m_nReserved = 0;
    CString m_strLookupName;
    CString m_strLookupType;
    CString m_strLookupItem1;
    CString m_strLookupItem2;
    CString m_strLookupValues;

protected:
    void RunPropertySheet(int page);
    DECLARE_MESSAGE_MAP()

private:
    CCCell* m_pCell = nullptr;
    BOOL m_bModified = FALSE;
};
