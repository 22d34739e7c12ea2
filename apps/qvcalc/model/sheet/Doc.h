// CSDoc: one worksheet of a workbook: the table level with its shown flag and tab colour, frame
// state, page settings and page-break bit sets, frozen panes, and the document-level
// consequences of edits (the workbook's modified flag, undo stacks popped after playback).
#pragma once

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/CalcContext.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Table.h"

#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CFile;
class CView;
class CSDataFilter;
class CSRepaginator;
struct CSRangeNode;
class CCFormula;
struct IStorage;
class STUB_sheet;

// A page rectangle in px (1/96 inch).
struct CSPageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What hint 1 carries: the changed cell first (a reader of the cell alone takes the record as
// its POINT), then what the cell showed before and shows now; the values are null when only
// its look may have changed (a condition naming another cell).
struct CSCellChangeRecord {
    POINT cell{0, 0};
    const CCCellValue* oldShown = nullptr;
    const CSFormat* oldFormat = nullptr;
    const CCCellValue* newShown = nullptr;
    const CSFormat* newFormat = nullptr;
};

// Print options of the current printer that take room on the page: bit 1 column headings,
// bit 2 row headings (the heading strips are 16 px high and 48 px wide).
enum : DWORD { CSPRINT_COLUMN_HEADINGS = 0x2, CSPRINT_ROW_HEADINGS = 0x4 };

class CSDoc;
class CQVOleRectItem;

// Undo steps on the sheet's embedded objects: an object inserted, moved or resized, deleted.
enum : int { CSOBJ_INSERTED = 10161, CSOBJ_MOVED = 10165, CSOBJ_DELETED = 10166 };

// Hint 6's record: the ranges to select on the sheet and the cell that becomes active. A record
// naming a sheet is only for the views that show that sheet; without one, for every view.
struct CSSelectionRecord {
    std::vector<RECT> ranges;
    POINT active{0, 0};
    const CSDoc* sheet = nullptr;
};

class CSDoc : public CSTable {
public:
    CSDoc(CSWorkbook* workbook, std::u16string_view name);
    ~CSDoc() override;

    CCWorkbook* GetWorkbook() override;
    // The sheet's own calculation context: every engine call of the sheet works in it.
    cells::CTX* ctx() override { return &m_calc; }
    // Position of the sheet's name among the workbook's sheets, -1 without one.
    int GetSheetIndex() const;
    void SetSheetName(std::u16string_view name) { SetNameOnly(name); }

    // ---- shown flag, tab colour, frame state ----
    BOOL IsShown() const { return m_shown; }
    void SetShown(BOOL shown) { m_shown = shown != 0; }
    DWORD GetSecondShownValue() const { return m_shownExtra; }
    // A chart sheet shows the first object of its drawing layer, its chart.
    bool IsChartSheet() const { return m_chartSheet; }
    void SetChartSheet(bool on) { m_chartSheet = on; }
    // A chart sheet's chart as its file sizes it, width and height in points (0 when not given):
    // it prints in that shape, scaled to the printable area.
    std::pair<double, double> ChartPageSize() const { return m_chartPageSize; }
    void SetChartPageSize(double width, double height) { m_chartPageSize = {width, height}; }
    // The sheet tab's own colour, kept apart from the cells' default background (a tab colour
    // paints no cell): the palette's nearest entry, once set; unset, the default colour.
    void SetTabColor(COLORREF rgb);
    bool HasTabColor() const;
    COLORREF GetTabColor() const;
    std::vector<BYTE>& FrameState() { return m_frameState; }
    // Whether the sheet's changes reach its views (cleared while a view prints the sheet).
    BOOL IsViewUpdateEnabled() const { return m_viewUpdate; }
    void EnableViewUpdate(BOOL on) { m_viewUpdate = on ? TRUE : FALSE; }
    // Set while one pane of a split window tells the others of a change, so that their answers
    // do not echo back.
    int& PaneBroadcastGuard() { return m_paneBroadcast; }

    // ---- document-level consequences ----
    void SetDirty() override;
    void Undo() override;
    void Redo() override;
    void Warn(UINT messageId) override;

    // ---- embedded objects on the undo lists ----
    // A step for the item (CSOBJ_INSERTED, CSOBJ_MOVED or CSOBJ_DELETED) on the undo list,
    // emptying the redo list: an insertion with flag 0 and a deletion with flag 1 keep the item's
    // handle, the others a copy of the item; a move keeps the handle and the item's place. True
    // without a record while undo is off; false when the record could not be made and the user
    // chose not to go on (message 10049).
    bool RecordObjectUndo(CQVOleRectItem* item, int operation, int flag);
    // The same on the redo list, which keeps its steps.
    bool RecordObjectRedo(int operation, CQVOleRectItem* item, int flag);
    // Whether the step is one of the object steps above.
    static bool IsObjectStep(const SSUndoRedoBuff* step);
    // Object records fail as when memory runs out.
    static void FailObjectStepsForTesting(bool on);
    // A validated sheet would refuse here; every text is taken and the workbook marked modified.
    int SetCellText(int col, int row, std::u16string_view text) override;
    BOOL Protect(LPCWSTR password) override;
    BOOL UnProtect(LPCWSTR password) override;
    // Breaks and pagination invalidated; hint 9 with the last used cell.
    void OnExtentChanged() override;
    // The cells' extent, widened over the cells the sheet's drawing objects and embedded
    // objects cover.
    void GetContentExtent(int& col, int& row) override;
    void OnColumnLayoutChanged() override;
    void OnRowLayoutChanged() override;
    void RecomputeAllBreaks() override;
    // Changed application defaults: margins, header and footer texts, fonts and offsets still at
    // the previous defaults take the new ones (the workbook is marked modified when one did),
    // then the table level's options.
    void ApplyAppSettings() override;

    // ---- what the views hear (nothing while view updates are off or without a workbook) ----
    // The workbook's views get the hint; object is the hint's record (a cell, a range, ...).
    void UpdateViews(CView* sender, LPARAM hint, const void* object);
    // Hint 1 with the cell's change record.
    void NotifyCellChanged(const CSCell& cell, const CCCellValue& oldShown, const CSFormat& oldFormat,
                           const CCCellValue& newShown, const CSFormat& newFormat) override;
    // Hint 2 with the range (left, top, right, bottom).
    void NotifyRegionChanged(const CSRange& range) override;
    // The charts, hint 2 with the area, and the cells whose conditions name one of it.
    void OnCellsChanged(const CSRange& area) override;
    void RepaintAll() override;                // hint 3
    void NotifyDefaultFormatChanged() override; // hint 4
    void OnZoomChanged(int zoom) override;      // hint 5 with the zoom
    // The splitters of the windows showing this sheet take the zoom, and the status bar when
    // one of them is the active view: also when the sheet is shown, as its zoom may differ.
    void ShowZoomInWindows(int zoom);
    void OnColumnWidthsChanged() override;      // hint 7
    void OnRowHeightsChanged() override;        // hint 8
    // Hint 6: the sheet's views select the range (the one cell) with that cell active.
    void SelectRangeInViews(const CSRange& range, int col, int row) override;
    void SelectCellInViews(int col, int row) override;
    // Prepares for removal from the workbook (kept for undo): the sheet is emptied.
    void PrepareForRemoval();
    // The workbook closes as an OLE server: the sheet's objects active in place close with the
    // container's option.
    virtual void OnServerClose(DWORD option);
    // The sheet's drawing layer (made by the drawing code on first need; it lets go of the
    // sheet when the sheet goes).
    std::shared_ptr<STUB_sheet>& SheetStubSlot() { return m_sheetStub; }
    // Cleared by the drawing layer's scene-changed notice.
    DWORD& DrawingStateWord() { return m_drawingState; }

    // ---- conditional formats ----
    // The format (null or without conditions: removed) on every range of the list; the
    // workbook is marked modified.
    void ApplyConditionalFormats(const CSRangeNode& list, const CSConditionalFormat* format);
    // The format the dialog starts from at a position: the cell's own, else what it inherits
    // from its column, its row or the sheet (null: none).
    const CSConditionalFormat* GetConditionalFormatAt(int col, int row) const;
    // A cell's conditional format watches the cells its formulas name: a change of one of them
    // repaints the cell (on: from now; off: no more).
    void ListenToRegion(bool on, CSConditionalFormat& format) override;

    // ---- frozen panes ----
    // Freezing makes the frozen lines the print titles again.
    void SetFrozenPanes(int cols, int rows);
    // Whether the frozen lines repeat on printed pages: a workbook of another program whose
    // panes are its window's (not its print titles) keeps them on the screen alone.
    void SetPanesArePrintTitles(bool on);
    bool PanesArePrintTitles() const { return m_panesArePrintTitles; }
    // The print titles, columns (first) and rows (second), repeated on printed pages that start
    // right of (below) them: (first, last). They are the frozen lines, none when nothing is
    // frozen, unless the panes are the screen's alone: then the titles a file gave beside them.
    std::optional<std::pair<int, int>> GetPrintTitlesFirst() const;
    std::optional<std::pair<int, int>> GetPrintTitlesSecond() const;
    // Titles from the first line on freeze up to each pair's last (none unfreezes; the views
    // follow) unless the panes are the screen's; titles that start further down, or differ from
    // a file's own panes, print beside the panes and leave them as they are.
    void SetPrintTitles(std::optional<std::pair<int, int>> columns, std::optional<std::pair<int, int>> rows);
    // The room each page keeps for the title rows (columns): their height (width); 0 without
    // titles or when they would fill the page.
    int GetPrintTitleExtent(bool rows) const;
    bool HasFrozenColumns() const { return m_frozenCols; }
    bool HasFrozenRows() const { return m_frozenRows; }
    int GetFrozenColumns() const { return m_frozenCols ? m_frozenColLast + 1 : 0; }
    int GetFrozenRows() const { return m_frozenRows ? m_frozenRowLast + 1 : 0; }

    // ---- page settings ----
    int GetPaperSize() const { return m_paper; }
    void SetPaperSize(int paper) { m_paper = paper; }
    int GetOrientation() const { return m_orientation; }
    void SetOrientation(int orientation) { m_orientation = orientation == 2 ? 2 : 1; }
    // Left, top, right, bottom in px, as for a portrait page.
    std::array<int, 4> GetMargins() const { return m_margins; }
    void SetMargins(const std::array<int, 4>& margins) { m_margins = margins; }
    // A margin (0 left, 1 top, 2 right, 3 bottom) a file gave in inches, kept beside the pixel
    // value so that the file's exact margin leaves again; out of range or not finite keeps none.
    void SetFileMarginInches(int slot, double inches);
    // The margin in inches: the file's while the pixel margin is still that rounded, else px / 96.
    double GetMarginInches(int slot) const;
    int GetFirstPageNumber() const { return m_firstPage; }
    void SetFirstPageNumber(int n) { m_firstPage = n; }
    // Pages numbered down the sheet first, then across: the order a workbook file can ask for
    // (its programs' default); the sheet's own is across, then down.
    bool GetPagesDownFirst() const { return m_pagesDownFirst; }
    void SetPagesDownFirst(bool on) { m_pagesDownFirst = on; }
    // A page's cells centred between its margins, across and down: what a workbook file can ask
    // for; the sheet's own pages start at the top left margin.
    bool GetPageCentredAcross() const { return m_centredAcross; }
    bool GetPageCentredDown() const { return m_centredDown; }
    void SetPageCentred(bool across, bool down)
    {
        m_centredAcross = across;
        m_centredDown = down;
    }
    // The scaling group: stored value, mode (0 none, 1 percentage, 2 fit to pages), percentage,
    // pages wide, pages tall.
    std::array<int, 5> GetScaling() const { return m_scaling; }
    void SetScaling(const std::array<int, 5>& scaling) { m_scaling = scaling; }
    void WriteScalingRecord(CArchive& ar) const;
    void ReadScalingRecord(CArchive& ar);
    // Paper width and height in px (an unknown code gives A4).
    static void GetPaperPixels(int paper, int& width, int& height);
    // The page less its margins (turned for landscape) and the heading strips printOptions asks
    // (value bits of the print options); the first form asks the current printer's options.
    void GetPrintableRect(CSPageRect& rect) const;
    void GetPrintableRect(CSPageRect& rect, DWORD printOptions) const;
    CSHeaderFooterData GetHeader() const { return m_header; }
    void SetHeader(const CSHeaderFooterData& header) { m_header = header; }
    CSHeaderFooterData GetFooter() const { return m_footer; }
    void SetFooter(const CSHeaderFooterData& footer) { m_footer = footer; }
    CSHeaderFooterData* GetHeaderRecord() { return &m_header; }
    CSHeaderFooterData* GetFooterRecord() { return &m_footer; }
    // The sheet's own display options, and the workbook's record (an empty one without the flag
    // or a workbook) merged with them.
    SSPrintViewOptions& ViewOptions() { return m_viewOptions; }
    SSPrintViewOptions GetEffectiveOptions(bool withWorkbook) const;
    // The print options the sheet's file gave (gridlines, headings, error values printed), over
    // the printer's; a mask of 0 leaves the printer's in force.
    SSPrintViewOptions& OwnPrintOptions() { return m_printOptions; }
    const SSPrintViewOptions& OwnPrintOptions() const { return m_printOptions; }
    // The printer's options with the sheet's own over them (the current printer's by default).
    SSPrintViewOptions PrintOptionsOver(const SSPrintViewOptions& printer) const;
    SSPrintViewOptions GetPrintOptions() const;
    // Whether the sheet's gridlines are shown as files record them: the effective gridlines
    // option, else (no option of the sheet's own) also the table's flag older files set.
    bool GridlinesShownForExport() const;
    // A margin in the page-setup dialog's units (hundredths of a millimetre when metric, else
    // thousandths of an inch), rounded to the nearest ten, and back to px.
    static int MarginToDialog(int px, bool metric);
    static int MarginFromDialog(int value, bool metric);

    // ---- page breaks ----
    bool IsRowBreakBit(int row) const { return row >= 0 && row < 65536 && m_rowBreaks[size_t(row)]; }
    bool IsColumnBreakBit(int col) const { return col >= 0 && col < 256 && m_colBreaks[size_t(col)]; }
    void ComputeRowBreaks(int start, int pageHeight, int end);
    void ComputeColumnBreaks(int start, int pageWidth, int end);
    BOOL AreBreaksValid() const { return m_breaksValid; }
    void InvalidateBreaks() { m_breaksValid = FALSE; }
    // The breaks are kept up to date while they are shown or formulas read the page count or a
    // cell's page (document items 10 and 15).
    bool IsPaginationNeeded() const
    {
        return GetShowPageBreaks() != 0 || GetDocumentItem(10) || GetDocumentItem(15);
    }
    // The break lines computed afresh; nothing while the workbook paginates all its sheets.
    void EnsureRowBreaks();
    void EnsureColumnBreaks();
    bool IsWorkbookPaginatingAll() const;
    // The sheet's pagination for printing: its range follows the sheet's limits, its scaling
    // the sheet's scaling group and its manual breaks the row and column records, each time
    // pages are counted or looked up.
    CSRepaginator& GetRepaginator();
    // The manual breaks that follow the cell's column (columns) and row (rows), in the sheet's
    // records and in the print areas that hold the cell; a computed break stays.
    void RemovePageBreaksAt(int col, int row, bool rows, bool columns);
    // The pagination with the records' manual breaks, the scaling and every break computed.
    CSRepaginator& GetCurrentPagination();
    // The breaks after the from cell's column and row move to follow the to cell's; the used
    // extent grows to reach them.
    void MovePageBreaks(POINT from, POINT to, bool rows, bool columns);
    // The last column and row holding content, formatting or spilling text; 0 and 0 when empty.
    void GetUsedExtent(int& col, int& row) override { GetContentExtent(col, row); }
    // The page less its margins and headings, and less the room its print titles keep.
    int GetPrintableWidth() const;
    int GetPrintableHeight() const;
    // The percentage the sheet prints at: 100 at actual size, else the pagination's (fit to
    // pages computes it).
    int GetPrintedScale();

    // ---- range data: the table's, then the embedded-object list ----
    // Writes the list's end byte after the block (the sheet stores no objects in it).
    void WriteRangeNative(CArchive& ar, const CSCellTransfer& transfer) override;
    // Then reads the list and deletes what it stores (the sheet keeps no objects of a block),
    // and tells the views of the pasted range (hint 21).
    BOOL ReadRangeNative(CArchive& ar, CSCellTransfer& transfer) override;
    // The block as text, then its list read as on a paste.
    void ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& transfer, int kind) override;
    // Reads the list to its end byte, deleting each stored object. Only the suite's two item
    // classes are created; another class, a reference to an object read before, unknown flag
    // bits, or an object without the workbook to read it into are a damaged block.
    void SkipEmbeddedObjectList(CArchive& ar);

    // ---- transport between documents and dependents ----
    // A request for another document's item goes by the document's name (TransportByName).
    BOOL DoTransport(const CCRef* ref, CFile* arg) override;
    // A sheet of this workbook of that name answers the request in arg; any other name goes to
    // the document of that name through the workbook. FALSE when no one answered.
    BOOL TransportByName(std::u16string_view name, CFile* arg);
    // The cell at a cell reference of this sheet, when there is one, has its dependents
    // calculated again; other references and empty positions change nothing.
    void InvalidateDependentsAt(const CCRef& ref);
    // The cells of the references have their dependents calculated again at the next
    // ProcessDependentRefreshes; then the queue is empty.
    void QueueDependentRefresh(std::vector<std::unique_ptr<CCRef>> refs);
    void ProcessDependentRefreshes();
    size_t GetPendingRefreshCount() const { return m_pendingRefreshes.size(); }

    // ---- data of other programs ----
    // Pasted into the range through the sheet window's clipboard formats: the format's handler,
    // or (format 0) the clipboard's formats in turn until one takes the data. The views hear of
    // the range once (hint 21); a paste marks the workbook modified, reports a changed extent
    // and is what Repeat repeats. The handlers paste into this sheet, shown or not; view is
    // their command target (the workbook's first window when null). FALSE when nothing was
    // pasted.
    BOOL PasteExternal(const CSRange& range, WORD format, CCmdTarget* view = nullptr);
    // Runs the pending recalculation of the workbook's sheets to its end.
    void SettleRecalc();
    // After the pending recalculation: a foreign paste pastes the same format again; other
    // operations repeat as the table does, then the validation tests are compiled anew.
    void RepeatLastAction(const CSRange& target, int activeCol, int activeRow) override;

    // ---- editing with the document's consequences ----
    // Each runs the table's operation under the workbook's wait cursor (ended when it throws)
    // and marks the workbook modified (a copy does not). Operations that can change the pages
    // recalculate the page-count and page items (10, 15); those that move rows or columns
    // first settle the pending recalculation and then also recalculate the column and row
    // items (18, 19); those that move cells drop the validation rules' compiled tests.
    void ClearRange(const CSRange& range, int what) override;
    void ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline) override;
    void SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format) override;
    void InsertEdgeFormulas(const CSRange& range, bool rowTotals, bool columnTotals, bool extraColumn, bool extraRow,
                            int functionId) override;
    void CutRange(const CSRange& range) override;
    void CopyRange(const CSRange& range) override;
    void PasteFromClipboard(const CSRange& target, CSCellTransfer& transfer) override;
    void FillSeries(const CSRange& range, const CSFillSeries& series) override;
    void SetColumnWidth(int col, int width) override;
    void SetColumnWidths(const CSRange& range, int width) override;
    void SetRowHeight(int row, int height) override;
    void SetRowHeights(const CSRange& range, int height) override;
    void AutoFitColumns(const CSRange& range) override;
    void AutoFitColumnsInList(const CSRangeNode& list) override;
    void AutoFitRows(const CSRange& range) override;
    void AutoFitRowsInList(const CSRangeNode& list) override;
    void DeleteCells(const CSRange& range, bool shiftLeft) override;
    void InsertCells(const CSRange& range, bool shiftRight) override;
    void MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind) override;
    void SortRange(const CSRange& range, const CSSortRecord& sort) override;
    // The views hear of the filled range once, at the end; the page items follow.
    void FillFromEdge(const CSRange& range, int direction) override;
    // With automatic calculation on for the run; every document item recalculated, and the
    // pending recalculation settled when it was off.
    void RecalculateAll();
    // The engine's document item (0 create date ... 19 row) calculated again in the formulas
    // that read it, in the sheet's cells and then in the workbook's fields.
    void RecalcDocumentItem(int item);
    // The data level's split of the region anchored at the cell; a region split marks the
    // workbook modified.
    void UnmergeAt(int col, int row) override;
    // The merge or split as one undo step (when record is set) and the workbook modified.
    void MergeWithUndo(const CSRange& range, bool record);
    void UnmergeWithUndo(const CSRange& range, bool record);
    // The format on every range of the list, each normalised first.
    void ApplyFormatToRegions(const CSRangeNode& list, const CSFormat& format, const CSFormat* border);
    // Recalculation in idle time: when work was pending and none is left, the frame showing the
    // workbook refreshes its commands.
    BOOL DoIdle(BOOL flag) override;
    void OnUpdateIdleRecalc() override;
    BOOL IsRemoteDocumentOpen(const CCRef* ref) override;

    // ---- progress on the status bar, through the workbook ----
    // Each step shows in the sheet's slice while the workbook shows one display for all its
    // sheets; an end without a begin of this sheet ends nothing.
    void BeginProgress(int span) override;
    void BeginProgressWithId(UINT textId, int span) override;
    // String 10174 and the workbook's title.
    void BeginSpellingProgress(int span) override;
    void BeginProgressWithText(std::u16string_view text, int span) override;
    void StepProgress(int step) override;
    void EndProgress() override;

    // ---- the workbook's services for the sheet ----
    std::u16string GetWorkbookTitle() const;
    // A solid brush of the sheet's default background (its default format's fill, else the
    // application's default colour); the caller deletes it.
    HBRUSH CreateDefaultCellBrush() const;
    // The formula-marks option the sheet shows: its own, else the workbook's. Setting it makes it
    // the sheet's own and marks the workbook modified.
    BOOL GetShowFormulaMarks() const;
    void SetShowFormulaMarks(BOOL on);
    // The sheet's own gridline option flips; without one it becomes the opposite of the
    // workbook's. The workbook is marked modified.
    void ToggleGridlines();
    // The size of the workbook's file; false without one or when it cannot be examined.
    bool GetFileSize(double& size);
    // This sheet's objects active in place close.
    void CloseInPlaceItem();
    void Rename(std::u16string_view name);
    // The position of a sheet's name in the workbook (case ignored), -1 when none has it.
    int GetNameIndexOf(std::u16string_view sheetName) const;
    // One stored named item read for this sheet and defined; an unknown kind is skipped, a
    // damaged record raises CArchiveException.
    void ReadNamedRegion(CArchive& ar);
    // A name reference gives its defined name's item (null for an unknown name), a range its
    // range item (made when missing); cells and 3-D references as the data level.
    CCItem* GetCellOrNameCell(const CCRef* ref) override;
    // A cell reference deletes that cell; a range or name reference removes its item.
    void RemoveNameCell(const CCRef* ref) override;
    // After a failed load: the sheet as new (cells, formats, conditions, validation, page
    // settings, frozen panes and breaks) and the workbook not modified.
    void RevertSheet();
    // The application's page defaults: paper, orientation, margins, header and footer.
    void TakePageDefaults();

    // ---- merged regions and the current region ----
    // Grows the (normalised) rectangle until every merged region it overlaps lies inside it.
    void ExpandToMergedRegions(CSRange& rect) const;
    // Moves a position inside a merged region to the region's top-left cell; false elsewhere.
    bool GetMergeAnchor(POINT& pos) const;
    // The current region around the rectangle's top-left cell, with whether its first row is a
    // header; when that region contains the rectangle it becomes the rectangle and the answer
    // is true, else the rectangle stays.
    bool GrowToCurrentRegion(CSRange& rect, bool& hasHeader) const;

    // ---- data validation ----
    // Stores a copy of the rule for the position (replacing one there); returns it, null off
    // the sheet.
    CSValidationRule* SetValidationRule(int col, int row, const CSValidationRule& rule);
    // Stores the rule itself.
    CSValidationRule* SetValidationRule(int col, int row, std::unique_ptr<CSValidationRule> rule);
    void RemoveValidationRule(int col, int row);
    // A cell reference: that cell gets a copy of the rule; a range: every cell of it (cut to
    // the sheet) its own copy. Cells are created where missing. False for other references.
    bool SetValidationForRegion(const CCRef& ref, const CSValidationRule& rule);
    // The rule stored for the position; null without one.
    const CSValidationRule* GetValidationRule(int col, int row) const;
    CSValidationRule* GetValidationRule(int col, int row);
    bool HasValidationAt(int col, int row) const;
    // Every rule, keyed by column << 16 | row.
    const std::map<DWORD, std::unique_ptr<CSValidationRule>>& GetValidationRules() const { return m_validation; }
    // The entry tested against the position's rule after it is stored and calculated. A
    // refused entry goes to the alert: its answer keeps the entry (OK, Ignore), restores the old
    // contents (Cancel, Abort, Yes, a failed box) or restores them and reopens editing with the
    // typed text (Retry, No; answers FALSE). Without an alert the old contents come back. A
    // rule without its own alert shows message 10467 and keeps the entry.
    BOOL SetValidatedCellText(int col, int row, std::u16string_view text);
    // The grid view's alert (answers a message-box id) and how editing reopens.
    using ValidationAlert = std::function<int(const CSValidationRule&)>;
    using ReopenEditing = std::function<void(int col, int row, std::u16string_view text)>;
    static void SetValidationHooks(ValidationAlert alert, ReopenEditing reopen);

    // ---- filters ----
    // The criteria rows below the criteria range's header as one formula text over the list's
    // first data row: a row's criteria joined with AND, rows with OR; empty without criteria.
    // listColumns gives the list column of each criteria column.
    std::u16string BuildCriteriaFormula(const CSRange& criteria, const std::vector<int>& listColumns,
                                        const CSRange& list);
    // Filters the list (header row first) by the criteria range (its header names list columns,
    // case ignored). Without an output the non-matching data rows are hidden in place; with one
    // the matching rows' texts are copied there, packed, and with copyFormats each copy takes
    // the look of the cell it copies. False when a header does not match.
    bool AdvancedFilter(const CSRange* output, const CSRange& list, const CSRange& criteria,
                        bool copyFormats = false);
    bool IsRowHidden(int row) const;
    // The auto-filter: its range (the header row first) and its criteria, created with the
    // first criterion.
    void SetAutoFilter(const CSRange& range);
    void RemoveAutoFilter();
    bool HasAutoFilter() const { return m_filterPresent; }
    CSRange GetFilterRange() const { return m_filterRange; }
    CSDataFilter* GetDataFilter() const { return m_dataFilter.get(); }
    // A filter read from a file: its range and criteria as stored (the rows it hid are stored
    // hidden), nothing filtered again.
    void LoadAutoFilter(const CSRange& range, std::unique_ptr<CSDataFilter> filter);
    // Replaces the column's criterion (null: none), marks the document modified and hides the
    // data rows the criteria refuse; false without an auto-filter or outside its columns.
    bool ApplyFilterCriterion(int column, const CCFormula* criterion);
    // A copy of the column's criterion (the caller's); null without one.
    CCFormula* GetFilterCriterion(int column) const;

    // ---- printed pages ----
    // Pages across the used columns and down the used rows, by the break bit sets.
    void GetPageGrid(int& across, int& down);
    int GetAreaPageCount();
    // The pages as last paginated: scaling, page size and manual breaks changed since are not
    // taken in (what a bulk operation counts).
    int CountPaginatedPages();
    // The cells printed on page n (1-based, across first).
    CSRange GetPrintPageRange(int page);
    // False when the sheet has no used extent and no cell at A1, or the used extent shows nothing.
    bool IsSheetBlankForPrint();
    // Whether the sheet has a used extent: a cell, a drawing object or an embedded object.
    bool HasUsedExtent();
    // The cells the embedded objects shown on the sheet stand over, one box an object.
    std::vector<CSRange> EmbeddedObjectCells();
    // Whether a page's cells print nothing but fills: no value, border, text spilling in,
    // drawing object or embedded object.
    bool IsPageBlankForPrint(const CSRange& page);
    // Appends (page | sheet << 24) for each page; the count. Blank pages are left out when asked
    // or when the sheet's print options say so (a workbook of another program's files does).
    int PaginateForPrint(std::vector<DWORD>& job, bool skipBlankPages);

    // ---- print ranges, page setup and direct printing ----
    // Each range of the list (normalised) becomes a print range after those set before, and
    // pages come from the ranges; a range of another sheet is left out.
    void SetPrintRangesFromList(const CSRangeNode& list);
    // No print ranges: pages come from the whole sheet again.
    void ClearPrintRanges();
    BOOL ArePagesFromList() const { return m_pagesFromList; }
    // The print range at index takes the rectangle (a reversed one removes the range); a bad
    // index changes nothing.
    void SetPrintRangeRect(int index, const CSRange& rect);
    // Whether the print ranges are ignored and the whole sheet is laid out.
    BOOL GetWholeSheetFlag();
    void ToggleWholeSheetFlag();
    // The system's page setup with the sheet's paper, orientation and margins (in the unit the
    // "Metric" setting names); OK stores what was chosen and repaginates. FALSE on Cancel or
    // without a printer, nothing changed.
    BOOL ShowPageSetupDialog();
    // The page settings changed: breaks invalid, computed again where they are shown, and the
    // views repainted when they show them.
    void RepaginateAfterPageSetup();
    // What the next direct print of the sheet asks: pages (-1: all), copies, two print flags and,
    // when given, a range.
    struct DirectPrintRequest {
        int fromPage = -1;
        int toPage = -1;
        int copies = 1;
        int flagA = 0;
        int flagB = 1;
        BOOL rangeGiven = FALSE;
        CSRange range{-1, -1, -1, -1};
    };
    const DirectPrintRequest& GetDirectPrintRequest() const { return m_directPrint; }
    void ResetDirectPrintRequest() { m_directPrint = DirectPrintRequest(); }
    // The request filled, the sheet made active while the workbook's grid window gets the direct
    // print command, then the sheet active before is active again. False (the request kept)
    // without a workbook or a grid window.
    bool PrintPagesDirect(int from, int to, int copies, int flagA, int flagB);
    bool PrintRangeDirect(int copies, int flagA, int flagB, int left, int top, int right, int bottom);

    // ---- archive form: page settings, then the table's ----
    void WriteCells(CArchive& ar) const override;
    void Read(CArchive& ar) override;
    // The names defined on this sheet travel with it.
    void LoadNames(CArchive& ar) override;
    void StoreNames(CArchive& ar) const override;
    // The workbook's items with an area of exactly the range travel with the block; a cut
    // (and an undo putting the range back) takes them along, a copy leaves them where they are.
    void StoreRangeNames(CArchive& ar, const CSRange& range) const override;
    void LoadRangeNames(CArchive& ar, CSCellTransfer& transfer) override;
    // The workbook's range item for a range reference on this sheet, and its defined names.
    CCItem* FindRangeItem(const CCRef* range) override;
    CCItem* FindNamedRegion(const CCRef* nameRef) override;
    CCItem* FindNamedRegionByText(std::u16string_view name) override;
    // Document items of formulas: the workbook's document information, and the page that
    // holds a cell.
    BOOL GetDocumentCreateDate(CCCellValue& out) override;
    BOOL GetDocumentEditTime(CCCellValue& out) override;
    BOOL GetDocumentPrintDate(CCCellValue& out) override;
    BOOL GetDocumentSaveDate(CCCellValue& out) override;
    BOOL GetDocumentAuthor(CCCellValue& out) override;
    BOOL GetDocumentComments(CCCellValue& out) override;
    BOOL GetDocumentFileName(CCCellValue& out) override;
    BOOL GetDocumentFileSize(CCCellValue& out) override;
    BOOL GetDocumentKeywords(CCCellValue& out) override;
    BOOL GetDocumentNumChars(CCCellValue& out) override;
    BOOL GetDocumentNumPages(CCCellValue& out) override;
    BOOL GetDocumentNumWords(CCCellValue& out) override;
    BOOL GetDocumentSubject(CCCellValue& out) override;
    BOOL GetDocumentTitle(CCCellValue& out) override;
    BOOL GetDocumentRevNum(CCCellValue& out) override;
    BOOL GetDocumentMergeRec(CCCellValue& out) override;
    BOOL GetDocumentMergeCount(CCCellValue& out) override;
    // A single cell of this sheet (or a 3-D reference to one): its page; else no value.
    BOOL GetDocumentPage(CCCellValue& out, const CCRef* ref) override;
    // The text a rectangle is shown by: the name of this sheet that covers exactly it, a
    // cell ("B7"), whole columns ("B", "B..D"), whole rows ("3..5"), the whole sheet by the
    // sheet's name, else the engine's text.
    std::u16string FormatReference(const CSRange& rect);
    // The cell's reference in the name box of the workbook's window.
    void ShowReferenceText(int col, int row) override;
    void ShowSelectionReference() override;
    // The workbook's names and range items on this sheet follow inserted and deleted cells;
    // then the queued dependents are refreshed.
    void AdjustNamesForInsert(const CSRange& range, bool shiftRight) override;
    void AdjustNamesForDelete(const CSRange& range, bool shiftLeft) override;
    // The workbook's names and range items of exactly the moved range go with its cells.
    void MoveNamedArea(const CSRange& range, int dx, int dy) override;
    // The sheet's data kept in a storage's "Spreadsheet" stream; loading a storage without it
    // reads an empty sheet and creates nothing. Damage raises the archive exception and
    // reverts the sheet.
    void LoadSheetStream(IStorage* storage);
    void SaveSheetStream(IStorage* storage, int flag);
    // The sheet's record stream through a flat archive (one with its force-flat flag set): read
    // when loading, written whole when storing; any other archive is left alone.
    void ExchangeArchive(CArchive& ar);
    // The whole record stream read into the sheet; damage raises the archive exception.
    void ReadExchange(CArchive& ar);
    // The record stream of the whole sheet, or of the listed ranges' cells only (null: all).
    void WriteExchange(const std::vector<CSRange>* ranges, CArchive& ar);
    // A new compound file at the path whose "Spreadsheet" stream holds only the ranges' cells;
    // false when it cannot be written (an existing file there is left as it was).
    bool SaveRangesAsFile(std::u16string_view path, const std::vector<CSRange>& ranges);

protected:
    // A cell's validation rule belongs to the cell: it goes where the cell moves (inserted,
    // deleted or moved lines and blocks) and goes with the cell when the cell is removed.
    void OnRemoveCell(BYTE col, WORD row, CSCell* cell) override;
    void OnMoveCell(BYTE fromCol, WORD fromRow, BYTE toCol, WORD toRow) override;
    void RemoveValidationRules(const CSRange& range) override;

private:
    int m_progressShown = 0;
    // The last percentage passed on: the display moves only when it changes.
    int m_progressPercent = -1;
    spread::CTX m_calc{this};
    // The signed action a step records (0 for none), and the inserted or deleted lines kept on
    // the opposite step that playing a structural step recorded.
    static int StepAction(const SSUndoRedoBuff* step);
    static void KeepStructuralRect(SSUndoRedoBuff* opposite, int action, const CSRange& rect);
    // The edit under the wait cursor, then its consequences (flags in the .cpp): settled
    // recalculation before, validation tests, document items and the modified flag after.
    void RunEdit(int consequences, const std::function<void()>& edit);
    void AfterEdit(int consequences);
    bool WriteObjectStep(bool undo, CQVOleRectItem* item, int operation, int flag, bool clearRedo);
    // The top undo (redo) object step played: the object made again from its copy, or found by
    // its handle and deleted, its opposite recorded on the other list. A damaged record is
    // reported and changes nothing.
    void ReplayObjectStep(bool undo);
    WORD LineSize(bool rows, int index) const;
    void ComputeBreaks(bool rows, int start, int pageSize, int end);
    // Repaints the owners of conditional formats that watch a cell of the area.
    void ShowWatchersOf(const CSRange& changed);

    BOOL m_shown = TRUE;
    bool m_hasTabColor = false;
    BYTE m_tabColorIndex = 0;
    bool m_chartSheet = false;
    std::pair<double, double> m_chartPageSize{0, 0};
    BOOL m_viewUpdate = TRUE;
    int m_paneBroadcast = 0;
    // The areas cells' conditional formats watch, with their owner cell.
    struct FormatWatch {
        RECT area;
        int col;
        int row;
        const CSConditionalFormat* format;
    };
    std::vector<FormatWatch> m_watches;
    bool m_notifyingWatches = false;
    DWORD m_shownExtra = 0;
    std::vector<BYTE> m_frameState;
    bool m_frozenCols = false;
    bool m_frozenRows = false;
    bool m_panesArePrintTitles = true;
    // The print titles while the panes are the screen's alone.
    std::optional<std::pair<int, int>> m_titleCols;
    std::optional<std::pair<int, int>> m_titleRows;
    int m_frozenColFirst = 0;
    int m_frozenColLast = 0;
    int m_frozenRowFirst = 0;
    int m_frozenRowLast = 0;
    BOOL m_breaksValid = FALSE;
    std::bitset<256> m_colBreaks;
    std::bitset<65536> m_rowBreaks;
    int m_paper = 9;
    int m_orientation = 1;
    std::array<int, 4> m_margins{96, 120, 96, 120};
    std::array<double, 4> m_fileMargins{}; // inches, 0 where no file gave the margin
    int m_firstPage = 1;
    bool m_pagesDownFirst = false;
    bool m_centredAcross = false, m_centredDown = false;
    std::array<int, 5> m_scaling{0, 0, 100, 1, 1};
    CSHeaderFooterData m_header;
    CSHeaderFooterData m_footer;
    SSPrintViewOptions m_viewOptions;
    SSPrintViewOptions m_printOptions;
    bool m_filterPresent = false;
    std::map<DWORD, std::unique_ptr<CSValidationRule>> m_validation; // keyed by column << 16 | row
    CSRange m_filterRange;
    std::unique_ptr<CSRepaginator> m_repaginator;
    BOOL m_pagesFromList = FALSE;
    std::vector<std::vector<std::unique_ptr<CCRef>>> m_pendingRefreshes;
    DirectPrintRequest m_directPrint;
    bool SendDirectPrint();
    std::unique_ptr<CSDataFilter> m_dataFilter;
    std::pair<int, int> m_paginatedPage{-1, -1};
    // Brings the pagination's mode in line with the scaling group and computes stale breaks.
    void PreparePagination();
    DWORD m_drawingState = 0;
    // Last, so that it goes first: the stub is told the sheet is gone before the rest goes.
    std::shared_ptr<STUB_sheet> m_sheetStub;
};
