// CSWorkbook: the spreadsheet's document: up to 255 worksheets in position order with their
// names, the workbook-wide format tables, the sheet-name registry, the defined names, the tab
// strip's content, and the native compound file (streams "Spreadsheet", "Workbook", "Objects",
// "Pivots" and "DGS") with the open and save routes around it.
#pragma once

#include "apps/qvcalc/frame/Name2Man.h"
#include "apps/qvcalc/frame/WorkbookColourTables.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/pivot/PivotTable.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/workbook/FileLinks.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/Sheet.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSConditionalFormat;
class CSCntrItem;
class CQVOleRectItem;
class CSSpecialOleClientItem;
class CQVOleItem;
class CCmdUI;
class COleIPFrameWnd;
class CView;
class CWnd;
class CFrameWnd;

class CSDoc;
class CSDrawingContext;
class CSFrameData;
class CSSpreadView;
class CSSheetTabs;
class CMemFile;
class CFile;
class COleStreamFile;
class CCFindData;
struct CSObjectsContent;

// Messages of the workbook.
enum : UINT {
    CSMSG_CLOSE_CHART_FRAME = 10033,
    CSMSG_ONLY_SHEET = 10076,
    CSMSG_TOO_MANY_SHEETS = 10077,
    CSMSG_READ_ONLY = 10420,
    CSMSG_NO_READER = 15108,
    CSMSG_FILE_NOT_FOUND = 61696,
    CSMSG_WRITE_FAILED = 61698,
    CSSTR_SHEET_STEM = 10308,
    CSSTR_OPENING = 10092,
    CSSTR_SAVING = 10093,
};

class CSWorkbook : public CQVDoc, public CCWorkbook {
    DECLARE_DYNCREATE(CSWorkbook)
public:
    static constexpr int kMaxSheets = 255;

    CSWorkbook();
    ~CSWorkbook() override;

    // ---- sheets (an index beyond the 256-entry array raises CInvalidArgException) ----
    int GetSheetCount() const { return m_sheetCount; }
    int GetInitialSheetCount() const { return m_initialCount; }
    int GetActiveSheetIndex() const { return m_active; }
    // -1 when no sheet among the first sheet-count names has it (case ignored).
    int FindSheetByName(std::u16string_view name) const;
    CString GetSheetName(int n) const;
    WORD CreateSheetAt(int n);
    // Created on first use.
    CSDoc* GetSheet(int n);
    // Null at or beyond the sheet count.
    CSDoc* GetSheetChecked(int n);
    // Null while the entry was never created.
    CSDoc* PeekSheet(int n) const;
    CSDoc* GetActiveSheet() const;
    int GetTabIndex(int n) const;
    int GetSheetForTab(int tab) const;
    void InitSheets(int n);
    // FALSE (nothing changed) at 255 sheets, for a taken name, a "?" reference or a blank.
    BOOL InsertSheetNamed(std::u16string_view name);
    void InsertDefaultSheet();
    // The user command: 10077 at the limit; else the rename dialog's answer (FALSE: cancelled).
    BOOL OnInsertSheet();
    std::u16string MakeDefaultSheetName() const;
    void DeleteSheet(int n);
    std::unique_ptr<CSDoc> DetachSheet(int n);
    void InsertSheetObject(std::unique_ptr<CSDoc> sheet, int n, std::u16string_view name);
    // The sheet's merged rectangles and archive form; the caller owns the file.
    std::unique_ptr<CMemFile> CopySheetToFile(int n);
    void InsertSheetFromFile(CFile& file, int n, std::u16string_view name);
    void RenameSheet(int n, std::u16string_view name);
    // The same for a sheet object; nothing for a sheet of another workbook.
    void RenameSheetOf(const CSDoc* sheet, std::u16string_view name);
    // The user command on the active sheet; a refused or unchanged name changes nothing.
    BOOL OnRenameSheet();
    // The rename of the active sheet with a given name (what the dialog returns); FALSE when
    // the name is refused as InsertSheetNamed refuses one.
    BOOL RenameActiveSheet(std::u16string_view entered);
    void ShowSheet(int n);
    void HideActiveSheet();
    // The sheet shown in the workbook's first sheet window: the old sheet's objects active in
    // place close, its split and scroll positions are kept, the new sheet's come back (a sheet
    // never shown starts at its first cell), the window adopts it and the frame's controls
    // follow. Without a window only the index moves. Nothing for the active index or one
    // outside the sheets.
    void SetActiveSheet(int n);
    // The light form while sheets go: the window keeps one pane, the sheet's state comes back.
    void ActivateSheet(int n);
    std::u16string MakeUniqueSheetName(std::u16string_view prefix) const;

    // ---- chart sheets ----
    // A chart sheet's name for an object of the class: its short user type name (string 10671
    // without one), blanks as "_", made unique.
    std::u16string MakeObjectName(REFCLSID clsid) const;
    // A new chart sheet at position 0 (adopt gives it its chart) made the active sheet; the
    // sheet that was active keeps its place one further on. Null, nothing changed, at the limit
    // or for a refused name; a false adopt takes the sheet away again.
    CSDoc* NewChartSheet(std::u16string_view name, const std::function<bool(CSDoc&)>& adopt);
    // The item goes to the named sheet (made when missing); FALSE, nothing changed, for a chart
    // sheet or a name that cannot be a sheet's.
    BOOL MoveItemToSheet(std::u16string_view name, CSCntrItem* item);
    // The worksheet of that name, made at the end when missing; -1 for a chart sheet or a
    // refused name.
    int FindOrMakeWorksheet(std::u16string_view name);
    // The older form: a chart sheet at position 0 showing the workbook's item (its container
    // item then stands on sheet 0). Null, nothing changed, for an item without a container item
    // or as the other form refuses.
    CSDoc* NewChartSheet(std::u16string_view name, CQVOleRectItem& item);
    // The item of an older chart sheet goes to the named worksheet (made when missing) and its
    // chart sheet is deleted; the worksheet becomes active. FALSE, nothing changed, when the
    // item stands on no chart sheet or the name is a chart sheet's or refused.
    BOOL MoveChartToSheet(CQVOleRectItem* item, std::u16string_view name);
    // The item an older chart sheet shows: the first of the workbook's items standing on it;
    // null for a worksheet or a chart sheet without one.
    CQVOleRectItem* GetChartSheetItem(int n) const;

    // ---- embedded objects ----
    // The next item after pos (from the start when pos is null) placed on the sheet (-1: the
    // active sheet); pos moves past it. Null, pos null, when there is none.
    CQVOleRectItem* FindSheetItem(POSITION& pos, int sheet = -1) const;
    // The item leaves the workbook: modified, the views told (hint 11 with the item), then
    // deleted. A null item changes nothing; an exception on the way is swallowed.
    void DeleteItem(CQVOleRectItem* item) override;
    // The item whose leaving the views are being told of (hint 11 also tells of a change).
    const CQVOleRectItem* GetLeavingItem() const { return m_leavingItem; }
    // The framework's companion of a new item: a container item for the active sheet.
    CQVOleItem* CreateOleItem() override;
    // A new client item of the workbook for an inserted or pasted object, its container item
    // standing on the active sheet.
    CSSpecialOleClientItem* NewSpecialItem();
    // An inserted object placed: one unit inside the top-left corner of the current cell of
    // the first sheet window's grid, shown, selected, the workbook modified. FALSE (the caller
    // deletes it) without an item, a container item, a sheet window or a grid in it.
    int OnCreateItem(CQVOleRectItem* item) override;
    // Every chart among the items takes its own type and subtype again (after loading).
    void ReapplyChartTypes();
    // Objects of the active sheet shown as icons; command 37013 switches it (views: hint 23).
    BOOL GetObjectsAsIcons() const { return m_objectsAsIcons; }
    void OnObjectsAsIcons();
    void OnUpdateObjectsAsIcons(CCmdUI* pCmdUI);
    // Command 37050's state in an embedded workbook whose first sheet window shows the grid
    // (string 10158, "..." after it for more than one object off the sheet, enabled with one)
    // or a chart (10159, enabled); disabled otherwise.
    void OnUpdateObjectFrames(CCmdUI* pCmdUI);
    // The item a frame is being opened for, so that the new frame's view knows what to show;
    // the flag is set while OpenItemFrame makes the frame.
    void SetFramingItem(CQVOleRectItem* item) { m_framingItem = item; }
    CQVOleRectItem* GetFramingItem() const { return m_framingItem; }
    BOOL IsFraming() const { return m_framing; }
    // A frame for the framing item. Embedded: every view initialises again and the last one is
    // the answer. Otherwise a new visible frame of the template; its view when it is a sheet
    // window's child frame, else null (null too without a template or a frame).
    CView* OpenItemFrame();
    void RefreshTabs();
    void MakeFormatTablesCurrent();
    // The tab strip's content; the workbook keeps it in step and never owns it.
    void AttachTabs(CSSheetTabs* tabs);
    CSSheetTabs* GetTabs() const { return m_tabs; }
    // True for "?" followed by an existing sheet's name.
    bool IsSheetReference(std::u16string_view name) const;
    CSDoc* GetSheetById(WORD id) const { return m_registry.SheetOf(id); }
    WORD GetSheetIdByName(std::u16string_view name) const;
    int GetSheetIndexOf(const CSDoc* sheet) const;
    CSName2Man& GetRegistry() { return m_registry; }
    CSNameManager& GetNameManager() { return m_nameManager; }
    // What the file opened said in its own terms of names and links (empty for a new workbook).
    CSFileLinks& FileLinks() { return m_fileLinks; }
    // The colour objects its cells, charts and colour controls take colours from.
    const CSWorkbookColourTables& GetColourTables() const { return m_colourTables; }
    CSCellFormatTable& GetRecordTable() { return m_records; }
    const std::vector<std::unique_ptr<CSDoc>>& GetDeletedSheets() const { return m_deleted; }

    // ---- protection (deferred while loading) ----
    BOOL Protect(LPCWSTR password) override;
    BOOL UnProtect(LPCWSTR password) override;
    bool IsLoading() const { return m_loading; }
    // Set: selection, scrolling and size changes in the workbook's windows mark it modified.
    bool GetViewChangeFlag() const { return m_viewChange; }
    void SetViewChangeFlag(bool on) { m_viewChange = on; }
    // The view options its sheets start from: the application's, taken when the workbook is made
    // and again when the application's options change (ApplyOptions).
    const SSPrintViewOptions& GetViewOptions() const { return m_viewOptions; }

    // ---- workbook-wide commands ----
    // The pages of every sheet of the scope that is not empty, in sheet order. Meanwhile the
    // sheets leave their screen break lines alone (IsPaginatingAllSheets).
    int PaginateForPrint(std::vector<DWORD>& job, int scope, bool skipBlankPages = false);
    BOOL IsPaginatingAllSheets() const { return m_paginatingAll; }
    // Scope 2: every sheet. Otherwise the sheets whose tabs are selected and the one of the
    // current tab; without a tab strip the active sheet. A hidden sheet has no tab.
    bool IsSheetInPrintScope(int n, int scope) const;
    int CountPages();
    // The active sheet laid out into pages again (its fit to pages applied); nothing during a
    // bulk operation.
    void RepaginateActive();
    // The active sheet's breaks and pages are forgotten, to be computed on the next need.
    void ResetActivePagination();
    // FALSE when the name or the reference is refused.
    BOOL AddDefinedName(std::u16string_view name, std::u16string_view refText);
    // The reference's own sheet ("Sheet!A1") or sheet 0 gets the name; bad text is dropped
    // (false), as is text that is no area or list of areas on one sheet.
    bool AddNameForReference(std::u16string_view name, std::u16string_view refText);
    // Whether AddNameForReference would take the text as cell areas (the name left aside).
    bool IsNameReference(std::u16string_view refText);
    BOOL IdleAllSheets();
    void ListStyleNames(std::vector<std::u16string>& out) const;
    CSFormatTable& GetStyles() { return m_styles; }
    // The tab-colour dialog for the active sheet: the chosen palette index (-1: no colour, the
    // default colour) becomes its tab colour. FALSE when cancelled.
    BOOL OnSheetTabColor();
    // Scope 2 searches every sheet from the last to the first; TRUE on a hit (or another scope).
    BOOL SearchAllSheets(CCFindData& search, int scope);
    // The application options changed (the format tables of this workbook current): the
    // workbook's view options, the drawing layer's units, every sheet's options and tab colour,
    // the views (hints 20 and 23), the sheet window's layout and the objects' ambient background.
    void ApplyOptions();
    // The spelling command over the selection from the view's active cell; a running session
    // ends instead. Nothing without the application's speller.
    void OnSpelling(const RECT& selection, CSSpreadView& view);
    // Command 42068: the summary information learns the page count, then its dialog shows.
    // Nothing without summary information.
    void OnFileProperties();
    // Command 37212: "Dummy" in sheet 3 (added when missing), one cell per display-format
    // record, ten a row, each cell with that record. Nothing when the table is empty.
    void OnFillFormatDiagnostics();
    // The page setup command (57605): the active sheet's page setup; always enabled.
    void OnFilePageSetup();
    void OnUpdateFilePageSetup(CCmdUI* pCmdUI);
    // The size of the file the display path names; FALSE when it cannot be examined.
    BOOL GetQVDocumentFileSize(double& size) override;
    // Open and close run as bulk operations: pages are then counted as they were paginated.
    BOOL IsBulkOperation() const { return m_bulk; }
    void SetBulkOperationForTesting(BOOL on) { m_bulk = on; }
    // ---- progress on the hosting frame's status bar ----
    // The in-place frame's frame data while the workbook is edited in place, else the main
    // window's; null when neither carries one.
    CSFrameData* GetHostFrameData() const;
    // A workbook operation under the string's text (10092 open, 10093 save). During a bulk
    // operation one display covers every sheet, 100 positions a sheet.
    void BeginProgress(UINT textId);
    // The sheet count changed while one display covers the sheets: the range follows it.
    void UpdateProgressRange();
    // Position 100 (2000 during a bulk operation), then the display ends.
    void EndProgress();
    // A sheet's own operation: its begin and end are ignored during a bulk operation.
    void BeginSheetProgress(std::u16string_view text);
    void EndSheetProgress();
    // Sheet n's progress (0 to 100), in its slice while one display covers the sheets (a
    // sheet outside the workbook has the first slice).
    void SetSheetProgress(int n, int percent);

    // What the colour dialog answers: FALSE cancels; index in (the preselection) and out.
    using TabColorPrompt = std::function<BOOL(int& paletteIndex)>;
    static void SetTabColorPrompt(TabColorPrompt prompt);
    CSPivotList& GetPivots() { return m_pivots; }

    // ---- framework ----
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    void OnCloseDocument() override;
    // Set once the process is to end after its current command (a print from the command
    // line): a close then leaves the plain cells' memory to the process's end (see
    // CSCellContainer::LeavePlainCells); every other effect of the close stays.
    static void SetProcessEndsAfterCommand(bool ends);
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // A cell entry in progress in the workbook's frame is committed first; a commit the sheet
    // refuses keeps the entry and the workbook open (FALSE).
    BOOL SaveModified() override;
    // A cell entry in progress in the workbook's frame goes into its cell; FALSE when the sheet
    // refuses it (the entry stays).
    BOOL CommitCellEntry();
    // Closing one of several windows of the workbook that shows a chart asks first (10033).
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
    void UpdateAllViewsIfAllowed(LPARAM hint);
    // The window of the sheet view that last took the focus or showed a sheet; null when none
    // (a window going away clears itself).
    HWND GetLastActiveView() const { return m_lastActiveView; }
    void SetLastActiveView(HWND window) { m_lastActiveView = window; }
    // The server item a container embeds the workbook through.
    COleServerItem* OnGetEmbeddedItem() override;
    // In-place editing ends: the views hear hint 24 first. The frame goes after the
    // container's items were brought up to date.
    void OnDeactivate() override;
    void OnDeactivateUI(BOOL bUndoable) override;
    // The in-place frame takes the pane view of the workbook's first frame (it goes back when
    // the frame is destroyed); without a view the frame gets a new one. Null when the template
    // has no in-place frame class or the frame cannot be made.
    COleIPFrameWnd* CreateInPlaceFrame(CWnd* pParentWnd) override;
    void DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd) override;
    // Every sheet among the initial sheet count closes its objects active in place with the
    // option before the server closes.
    void OnClose(OLECLOSE dwCloseOption) override;
    // The objects' containers learn the new title (their host names).
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;

    // ---- storage ----
    void LoadFromStorage() override;
    void SaveToStorage(CObject* pObject = nullptr) override;
    // The "Workbook" header: the ignored count byte, the sheet count, the names.
    void ReadWorkbookHeader(CArchive& ar);

    // ---- open and save ----
    // File types 1..15 by the path's extension; 0 when none matches.
    static int GetFileTypeOfPath(std::u16string_view path);
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    BOOL DoFileSave() override;
    int OnAutoSave() override;
    BOOL NewFromTemplate(LPCTSTR path);
    // Saves under a path without changing the modified state (replace: the path becomes the
    // workbook's).
    BOOL SaveKeepingModified(LPCTSTR path, BOOL replace);
    int InternalDoSaveByType(CString path, int formatIndex, int copy) override;
    // A copy under the path in the type its name gives; the workbook keeps its path, type and
    // modified state. 0 when it was not written.
    int SaveNative(LPCWSTR path) override;
    // The Save command (57603): pages are counted as laid out while the file is written.
    void OnSaveCommand();
    int GetFileType() const { return m_fileType; }
    // 0 an ordinary workbook, 2 a template.
    int GetDocumentKind() const { return m_docKind; }
    void SetDocumentKind(int kind) { m_docKind = kind; }
    void SetFileType(int type) { m_fileType = type; }
    // The encoding of the text file the workbook was read from (a byte of qvwin::TextEncoding;
    // -1: none), which a save as text writes again.
    int GetTextEncoding() const { return m_textEncoding; }
    void SetTextEncoding(int encoding) { m_textEncoding = encoding; }
    BOOL GetSaveInPlace() const { return m_saveInPlace; }
    const CString& GetDisplayPath() const;

    // What the application's save dialog answers: FALSE cancels; the name and type are in and
    // out. Tests put a script here; the frame installs the dialog.
    using SaveAsPrompt = std::function<BOOL(CString& name, int& type, BOOL replace)>;
    static void SetSaveAsPrompt(SaveAsPrompt prompt);
    // What the rename and insert dialogs answer: FALSE cancels.
    using SheetNamePrompt = std::function<BOOL(UINT prompt, CString& name)>;
    static void SetSheetNamePrompt(SheetNamePrompt prompt);
    // The xlsx route of file types 14 (open and save) and 15 (open), installed by the program:
    // the open answers S_OK or E_FAIL, the save TRUE when the file was written.
    using XlsxOpen = HRESULT (*)(CSWorkbook& workbook, LPCTSTR path);
    using XlsxSave = BOOL (*)(CSWorkbook& workbook, LPCTSTR path);
    static void SetXlsxRoute(XlsxOpen open, XlsxSave save);
    // Why the reader of the file being opened refused it (a damaged package or stream); the
    // open's failure message says it. Each open starts without one.
    void SetOpenFailureReason(std::u16string_view reason) { m_openFailure = reason; }

    // The named conditional formats of the workbook (the conditional format dialog's library).
    std::map<std::u16string, std::unique_ptr<CSConditionalFormat>>& NamedConditionalFormats() { return m_namedConditional; }

private:
    // The text's areas, their sheet prefixes taken off, and the one sheet they lie on; false
    // when they name no sheet of the workbook or more than one.
    bool SplitNameAreas(std::u16string_view refText, std::vector<std::u16string>& pieces, int& sheet);
    HWND m_lastActiveView = nullptr;
    static SaveAsPrompt& SaveAsPromptSlot();
    static SheetNamePrompt& SheetNamePromptSlot();
    static XlsxOpen& XlsxOpenSlot();
    static XlsxSave& XlsxSaveSlot();
    static TabColorPrompt& TabColorPromptSlot();
    void RegisterEngineSheets();
    // The sheet index of every OLE item standing at or after `from` moves by delta.
    void MoveItemsFrom(int from, int delta);
    void DefaultNames(int from, int to);
    void ShiftUp(int from);
    void ShiftDown(int from);
    void SelectActiveTab();
    void SaveFrameState(int n);
    void RestoreFrameState(int n);
    bool IsNameRefused(std::u16string_view name) const;
    void CheckIndex(int n) const;
    // The windows of an import: a frame of its own when it has none (the template's frame
    // class; none without one) and one for every object not placed on a sheet, then its frame
    // shown. FALSE, every frame made here gone again, when a frame cannot be made.
    BOOL OpenImportFrames();
    void LoadObjects(bool firstPass);
    void SaveObjects();
    void LoadWorkbookStream(COleStreamFile& file);
    void SaveWorkbookStream();
    BOOL OpenNative(LPCTSTR path);
    // The message of a file no reader took: why it was refused where a reader said so, an
    // empty file, a workbook of an Excel version before 5.0, else the unknown format.
    CString OpenFailureText(LPCTSTR path) const;
    void ApplyPendingProtection();
    void ResetToNew();
    void LoadStreams();
    // The "Objects" stream's number-format, cell-format and attribute tables and named styles.
    void LoadFormatTables(const CSObjectsContent& content);
    void SaveFormatTables(CSObjectsContent& content);

    // Format tables first: the sheets' cells intern records in them until the last sheet goes.
    CSCellFormatTable m_records{CSCellFormatTable::Default()};
    CCCellFormatTable m_cellFormats{CCCellFormatTable::DefCellFormats};
    CCNumberFormatTable m_numberFormats{CCNumberFormatTable::DefNumFormats};
    BYTE m_initialCount = 1;
    bool m_loading = false;
    bool m_viewChange = false;
    SSPrintViewOptions m_viewOptions;
    bool m_pendingProtect = false;
    std::u16string m_pendingPassword;
    bool m_typeFromName = false;
    CSFormatTable m_styles;
    CSNameManager m_nameManager;
    CSFileLinks m_fileLinks;
    CSWorkbookColourTables m_colourTables;
    std::vector<std::unique_ptr<CSDoc>> m_deleted;
    CSSheetTabs* m_tabs = nullptr;
    std::vector<std::unique_ptr<CSDoc>> m_sheets; // 256 entries
    BYTE m_active = 0;
    BYTE m_sheetCount = 1;
    CSName2Man m_registry;
    std::array<std::u16string, 256> m_names;
    int m_fileType = 0;
    int m_textEncoding = -1;
    BOOL m_saveInPlace = TRUE;
    BOOL m_reportErrors = TRUE;
    std::u16string m_openFailure;
    BOOL m_errorReported = FALSE;
    CString m_loadPath;
    BOOL m_updateViews = TRUE;
    const CQVOleRectItem* m_leavingItem = nullptr;
    BOOL m_bulk = FALSE;
    BOOL m_paginatingAll = FALSE;
    // 1 while one progress display covers every sheet.
    int m_progressStep = 0;
    BOOL m_objectsAsIcons = FALSE;
    CQVOleRectItem* m_framingItem = nullptr; // not owned
    BOOL m_framing = FALSE;
    int m_pivotIndex = -1;
    CSPivotList m_pivots;
    int m_docKind = 0;
    std::map<std::u16string, std::unique_ptr<CSConditionalFormat>> m_namedConditional;
    // The drawing layer's context, made by the drawing code on first need.
    std::shared_ptr<CSDrawingContext> m_drawing;

public:
    std::shared_ptr<CSDrawingContext>& DrawingSlot() { return m_drawing; }

    DECLARE_MESSAGE_MAP()
};
