// CQVDoc: the document class of the three programs. An OLE server document with ambient
// properties for its controls and the document's macro modules; summary information, the
// framework's records of the native stream, format-driven save, save as, e-mail and web save,
// mail merge with one active data source, a per-document autosave, rectangle items with
// document-unique handles, and data transport between documents.
#pragma once

#include "libs/qvcore/doc/QVOleAmbientDoc.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/File.h"
#include "platform/mfc/OleDateTime.h"

#include <memory>
#include <vector>

class CQVLinkTargets;
class CQVOleRectItem;
class CQVOleItem;
class CQVCell;
class CQVCellNameIndex;
class CQVDocFmtArr;
class CQVRWExchange;
class CQVDocForMacros;
class CXSummInfo;
class CCCell;
class CCmdUI;
class CCRemoteRef;

class CQVDoc : public CQVOleAmbientDoc {
    DECLARE_DYNCREATE(CQVDoc)
public:
    CQVDoc();
    ~CQVDoc() override;

    // Makes this document the module state's current calculation document for its lifetime.
    class CCalcEngine {
    public:
        explicit CCalcEngine(CQVDoc* pDoc);
        ~CCalcEngine();
        CCalcEngine(const CCalcEngine&) = delete;
        CCalcEngine& operator=(const CCalcEngine&) = delete;

    private:
        CQVDoc* m_pPrevious;
    };

    // ---- MFC's document operations ----
    void Serialize(CArchive& ar) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnFinalRelease() override;
    void SetTitle(LPCTSTR lpszTitle) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    void OnIdle() override;
    IMoniker* GetMoniker(OLEGETMONIKER nAssign) override;
    void LoadFromStorage() override;
    void SaveToStorage(CObject* pObject = nullptr) override;
    void OnDeactivateUI(BOOL bUndoable) override;

    // ---- the document's own operations ----
    virtual BOOL ActiveDataSourceDoFirst();
    virtual BOOL ActiveDataSourceDoNext();
    virtual BOOL ActiveDataSourceDoPrevious();
    virtual BOOL ActiveDataSourceDoLast();
    virtual BOOL ActiveDataSourceDoRecord(DWORD nRecord);
    virtual BOOL SetActiveDataSource(CCRemoteRef& ref);
    virtual BOOL SetActiveDataSourceSilent(CCRemoteRef& ref);
    virtual CCRemoteRef& GetActiveDataSource();
    virtual void CloseActiveDataSource();
    // 1 saves then closes when no longer modified, 2 closes, 3 asks; 1 when closed.
    virtual int Close(int how);
    // The first module of the document that knows the name runs it once; 0 when none does.
    virtual int ExecuteMacro(const CString& name);
    // The document's macro modules and macro forms (made on first use).
    CQVDocForMacros* GetMacroPart();
    virtual CQVRWExchange* CreateRWExchange(int fileVersion) { (void)fileVersion; return nullptr; }
    // Saves the document in format formatIndex of the application's full save list; as a
    // copy that does not rename the document when copy is 1. 0 in the base.
    virtual int InternalDoSaveByType(CString path, int formatIndex, int copy);
    virtual int SaveNative(LPCWSTR) { return 0; }
    virtual void SerializeV4(CArchive& ar);
    virtual BOOL IsMailMergeExist();
    virtual void OnQVFileEmail();
    virtual void OnQVFileSave();
    virtual void QVFileSave(const CQVDocFmtArr& arr, int index, LPCWSTR name, int flag);
    virtual void QVFileSave(const CQVDocFmtArr& arr, int index, int flag);
    virtual void QVFileSave(int flag);
    virtual CString GetNewCellName(CString base);
    virtual CQVCell* GetQVCell(LPCWSTR) { return nullptr; }
    // The first cell among the document's items of that name, without regard to case; null
    // for none or a null name. A cell's name changes through CQVCell::SetName, or is told here
    // by OnCellRenamed.
    CQVCell* FindCellNamed(LPCWSTR name);
    // TRUE when a cell other than `except` has that name (FALSE for a null name).
    BOOL IsCellNameUsedByOther(const CQVCell* except, LPCWSTR name);
    void OnCellRenamed(CQVCell* cell);
    // From the cell's destructor: the parts of it destroyed after are not looked at by name.
    void OnCellGone(CQVCell* cell);
    void AddItem(CDocItem* pItem) override;
    void RemoveItem(CDocItem* pItem) override;
    virtual CQVOleItem* CreateOleItem() { return nullptr; }
    virtual int OnCreateItem(CQVOleRectItem*) { return 0; }
    virtual CQVOleRectItem* CreateItem(CQVOleItem* pItem);
    virtual void DeleteItem(CQVOleRectItem* pItem);
    virtual void AdjustItemPosition(CQVOleRectItem* pItem);
    // Hands the request in `file` to the document named by path; the last 4 bytes of the
    // answer as a little-endian i32.
    virtual int DoTransportFile(LPCWSTR path, CFile& file);
    virtual int OnTransportFile(CFile&) { return 0; }
    virtual CCCell* GetCell(LPCWSTR) { return nullptr; }
    virtual void OnDocumentPrint();
    virtual void OnRecalcDocumentItems(int refType);
    virtual void OnRecalcManager();
    virtual BOOL GetQVDocumentCreateDate(COleDateTime& date);
    virtual BOOL GetQVDocumentEditTime(COleDateTime& date);
    virtual BOOL GetQVDocumentPrintDate(COleDateTime& date);
    virtual BOOL GetQVDocumentSaveDate(COleDateTime& date);
    virtual BOOL GetQVDocumentAuthor(CString& text);
    virtual BOOL GetQVDocumentComments(CString& text);
    virtual BOOL GetQVDocumentFileName(CString& text);
    virtual BOOL GetQVDocumentFileSize(double& size);
    virtual BOOL GetQVDocumentKeywords(CString& text);
    virtual BOOL GetQVDocumentNumChars(DWORD& n);
    virtual BOOL GetQVDocumentNumPages(DWORD& n);
    virtual BOOL GetQVDocumentNumWords(DWORD& n);
    virtual BOOL GetQVDocumentSubject(CString& text);
    virtual BOOL GetQVDocumentTitle(CString& text);
    virtual BOOL GetQVDocumentRevNum(DWORD& n);
    virtual BOOL GetQVDocumentColumn(DWORD&, CCRemoteRef*) { return 0; }
    virtual BOOL GetQVDocumentMergeRec(DWORD& n);
    virtual BOOL GetQVDocumentMergeCount(DWORD& n);
    virtual BOOL GetQVDocumentPage(DWORD&, CCRemoteRef*) { return 0; }
    virtual BOOL GetQVDocumentRow(DWORD&, CCRemoteRef*) { return 0; }
    virtual BOOL GetQVDocumentThumbnail(HENHMETAFILE& hEmf) { (void)hEmf; return 0; }
    virtual BOOL GetQVDocumentThumbnailPosible() { return 0; }
    virtual int OnAutoSave();

    // ---- non-virtual ----
    int GetRWVersion() const { return int(m_nRWVersion); }
    void SetRWVersion(int v) { m_nRWVersion = DWORD(v); }
    BOOL IsMailMerge() const { return m_bMailMerge; }
    CQVOleRectItem* GetActiveItem();
    CQVOleRectItem* GetItem(DWORD handle);
    // One past the largest handle of the document's rectangle items (counting those given
    // since); 0 without any. A handle set on an item other than the last to join is told by
    // NoteItemHandle.
    DWORD GetNewItemHandle();
    void NoteItemHandle(DWORD handle);
    void ClearQVItemsModifedFlag();
    CString GetDocumentName() const { return m_strLastPath; }
    CXSummInfo* GetSummInfo() const { return m_pSummInfo.get(); }
    // The external links the file the document was read from gave it (made on first use).
    CQVLinkTargets& LinkTargets();
    BOOL CanWindowlessActivate() const { return m_bCanWindowlessActivate; }
    BOOL UseIPointerInactive() const { return m_bUseIPointerInactive; }
    BOOL UseQuickActivation() const { return m_bUseQuickActivation; }
    BOOL UseSlowDrawing() const { return m_bUseSlowDrawing; }
    BOOL UseTwoPassDrawing() const { return m_bUseTwoPassDrawing; }
    BOOL HonorIgnoreActivateWhenVisible() const { return m_bHonorIgnoreActivateWhenVisible; }
    BOOL SupportsInterface(REFGUID guid) const;
    BOOL SupportsService(REFGUID guid) const;
    int DoBeginSession();
    void DoEndSession();
    void DoEndSession(int n);
    void DoTransportFileSectionBegin();
    void DoTransportFileSectionEnd();
    int GetSessionCount() const { return m_nSessionCount; }
    VARIANT DispOnTransport(const VARIANT& bytes);
    void DispOnSaveWithoutPrompt();
    int OnAutosaveTimer();
    int GetAutosaveCountdown() const { return m_nAutosaveCountdown; }
    void SetAutosaveCountdown(int minutes) { m_nAutosaveCountdown = minutes; }
    const CString& GetAutosavePath() const { return m_strAutosavePath; }

    // ---- save as, e-mail and web save ----
    afx_msg void OnQVFileSaveHandler();
    afx_msg void OnQVFileEmailHandler();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    afx_msg BOOL OnFileSaveAs(UINT nID);
    afx_msg BOOL OnFileEmailAs(UINT nID);
    virtual void OnQVFileSendMail();
    afx_msg void OnWebSave();
    int BuildTitleAndExt(LPCWSTR path, CString& title, CString& ext);
    static CString Ext2Contenttype(LPCWSTR ext);
    int ConstructMessage(void*, LPCWSTR name, CString&, int allowUnknown, CString& contentType);
    // The title without the part from its last ".".
    CString GetBaseName();

    // ---- summary information ----
    afx_msg void OnFileSummaryInfo();
    void NewSummaryInfo();

    // ---- mail merge ----
    BOOL DoMailMerge();
    BOOL DoMailMergeSilent();
    afx_msg void OnMailMerge();
    void OnUpdateMailMerge(CCmdUI* pCmdUI, bool setCheck);
    afx_msg void OnUpdateMailMergeCmd(CCmdUI* pCmdUI) { OnUpdateMailMerge(pCmdUI, true); }
    void SetActiveDataSourceValues();
    int FindActiveDataSourceItemPosition(const CString& name);
    CQVCell* CreateFieldItem(CQVOleItem* pItem, int runWizard);
    CQVCell* CreateMailMergeItem(CQVOleItem* pItem);
    afx_msg void OnQvDbInsertField();
    afx_msg BOOL OnQueryFormat(UINT nID);
    afx_msg void OnFirstRecord();
    afx_msg void OnLastRecord();
    afx_msg void OnNextRecord();
    afx_msg void OnPreviousRecord();
    afx_msg void OnUpdateFirstRecord(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLastRecord(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNextRecord(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePreviousRecord(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFieldCombos(CCmdUI* pCmdUI);
    afx_msg void OnUpdateQVATCombo(CCmdUI* pCmdUI);
    afx_msg void OnSortChanged();
    afx_msg void OnFilterChanged();
    afx_msg void OnSortExecuted(NMHDR* notify, LRESULT* result);
    afx_msg void OnFilterExecuted(NMHDR* notify, LRESULT* result);
    afx_msg BOOL OnQuickMacro(UINT nID);
    void RefreshDataSourceBars();
    WORD ActiveDataSourceHandle() const { return m_wActiveDataSource; }
    BOOL IsActiveDataSource() const { return m_wActiveDataSource != 0; }
    CStringArray& ActiveDataSourceItems() { return m_activeDataSourceItems; }
    DWORD GetActiveDataSourcePosition() const { return m_nActiveDataSourcePos; }
    BOOL IsFirstRecord() const { return m_nActiveDataSourcePos == 1; }
    BOOL IsLastRecord() const { return m_nActiveDataSourcePos == m_nActiveDataSourceCount; }
    CSize GetActiveDataSourceSize() const { return CSize(int(m_nActiveDataSourceWidth), int(m_nActiveDataSourceCount)); }
    static int GetDataBarShowCountForTesting(UINT barId);

    // ---- the document's fields ----
    WORD m_wActiveDataSource = 0;
    std::unique_ptr<CCRemoteRef> m_pActiveDataSource;
    CStringArray m_activeDataSourceItems;
    DWORD m_nActiveDataSourceWidth = 0;
    DWORD m_nActiveDataSourceCount = 0;
    DWORD m_nActiveDataSourcePos = 0;
    CPtrArray m_activeDataSourceValues;
    DWORD m_nRWVersion = 0;
    std::unique_ptr<CXSummInfo> m_pSummInfo;
    std::unique_ptr<CQVLinkTargets> m_pLinkTargets;
    BOOL m_bMailMerge = FALSE;
    int m_nSessionCount = 0;
    CString m_strLastPath;
    CString m_strQueryFilter;
    CStringArray m_querySortFields;
    int m_nAutosaveCountdown = 15;
    CString m_strAutosavePath;
    HANDLE m_hAutosaveFile = nullptr; // held open while it exists
    BOOL m_bCanWindowlessActivate = 0;
    BOOL m_bUseTwoPassDrawing = 1;
    BOOL m_bUseSlowDrawing = 0;
    BOOL m_bHonorIgnoreActivateWhenVisible = 1;
    BOOL m_bUseIPointerInactive = 1;
    BOOL m_bUseQuickActivation = 1;
    BOOL m_bWindowlessSite = 1;
    BOOL m_bInPlaceSiteEx = 1;
    BOOL m_bAdviseSinkEx = 1;
    BOOL m_bBindHost = 1;
    IUnknown* m_pInterface1 = nullptr; // set by derived documents, released here
    IUnknown* m_pInterface2 = nullptr;

protected:
    COleServerItem* OnGetEmbeddedItem() override { return nullptr; }
    void CloseAutosaveFile();

    DECLARE_DISPATCH_MAP()
    DECLARE_MESSAGE_MAP()

private:
    BOOL SetActiveDataSourceImpl(CCRemoteRef& ref, BOOL silent);
    std::unique_ptr<CQVDocForMacros> m_pMacroPart;
    std::unique_ptr<CQVCellNameIndex> m_pCellNames;
    // GetNewItemHandle's walk so far: the largest handle of the items up to the last one walked
    // (which is walked again: its handle may be set after it joined), forgotten when an item
    // leaves. Each new item walked every item before it.
    struct HandleWalk {
        bool valid = false;
        bool any = false;
        DWORD largest = 0;
        POSITION last = nullptr;
    } m_handleWalk;
    // The index's cells of that name, checked against their names: rebuilt from the items
    // when a name was changed without telling it.
    std::vector<CQVCell*> CellsNamed(LPCWSTR name);
    BOOL MoveRecord(int how, DWORD record);
    CQVCell* NewMergeCell(CQVOleItem* pItem, const CString& nameBase, const CString& source, const CString& type,
                          const CString& field);
};

// WM_COMMAND to the main frame after a title change carries the active language here.
#define QV_HINT_ITEM_DELETED 1
#define QV_HINT_REDRAW_ALL 2034
