// CSGridView: the grid of a worksheet as the user sees it: window-pixel geometry with zoom and
// headers, scrolling with repainting and scroll bars, automatic scrolling and panning, the
// selection list with the active cell, the routing of input to the mouse tools, keyboard
// navigation, painting into screen, printer and picture DCs, and the print job's set-up.
#pragma once

#include "apps/qvcalc/views/DataView.h"

#include <memory>
#include <span>
#include <vector>

class CDC;
class CSCell;
class CSGridTool;
class CSGridSelTool;
class CSRichEdit;
class CSValidationListDropDown;
class CSGridFCTool;
class CSGridCommentTool;
class CSPointTimerTool;
class CSPivotTool;
class CSFilterTool;
class CSFormat;
struct CSRangeNode;
struct CSGridlineStyle;
struct CSCellChangeRecord;

// A selected range: the first corner is the anchor; corners need not be ordered.
struct CSRangeNodeView {
    CSDoc* sheet = nullptr;
    RECT range{0, 0, 0, 0}; // {first column, first row, second column, second row}
};

// The print job a view takes part in: scope (0 selection, 1 active sheet, 2 workbook), the page
// list (page within its sheet | sheet index << 24) and the options of the chosen printer.
struct CSPrintJob {
    int scope = 1;
    std::vector<DWORD> pages;
    DWORD optionMask = 0;
    DWORD optionValues = 0;
    UINT curPage = 1;
    // The cells of each page of a selection job (page n is ranges[n - 1]); empty otherwise.
    std::vector<RECT> ranges;
    std::vector<BYTE> savedState;
    // The used cells of the sheet printed last, looked for once for all its pages (none: not
    // yet, or a merge record changed the cells).
    const CSDoc* extentSheet = nullptr;
    int extentCol = 0, extentRow = 0;
};

enum : UINT_PTR { CSTIMER_AUTOSCROLL = 101 };

// The font of a cell's format at the zoom, for the DC's resolution (the caller deletes it).
HFONT CSCreateCellFont(HDC dc, const CSFormat& format, int zoom);

class CSGridView : public CSDataView {
public:
    CSGridView();
    ~CSGridView() override;

    // ---- zoom and conversions ----
    // Scales from the DC: the sheet's zoom (printing: its print scale, else 100) times the DC's
    // resolution; answers 96.
    virtual int SetupZoom(HDC dc);
    int GetScaleX() const { return m_nScaleX; }
    int GetScaleY() const { return m_nScaleY; }
    // The zoom used for the DC's fonts.
    int GetZoomPercent() const { return m_nZoomPercent; }
    int ClientToSheetX(int x) const;
    int ClientToSheetY(int y) const;
    int ClientToPaneX(int x, WORD pane) const;
    int ClientToPaneY(int y, WORD pane) const;
    int PaneToClientX(int x, WORD pane) const;
    int PaneToClientY(int y, WORD pane) const;
    int SheetToClientX(int x, WORD pane) const { return PaneToClientX(x - PaneColumnMap(pane).m_nOrigin, pane); }
    int SheetToClientY(int y, WORD pane) const { return PaneToClientY(y - PaneRowMap(pane).m_nOrigin, pane); }
    POINT CellAtClientPoint(POINT pt) const;
    RECT LogicalToDevice(const RECT& r) const;
    RECT DeviceToLogical(const RECT& r) const;
    int LogicalToDeviceX(int v) const;
    int LogicalToDeviceY(int v) const;
    // A cell range's window rectangle in a pane (edges through the pane's maps).
    RECT RangeToClientRect(const RECT& range, WORD pane) const;
    // One cell's window rectangle in a pane.
    RECT CellToClientRect(WORD pane, POINT cell) const
    {
        return RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, pane);
    }
    // A window rectangle in sheet pixels, each edge on its own.
    RECT ClientRectToSheetRect(const RECT& r) const
    {
        return RECT{ClientToSheetX(r.left), ClientToSheetY(r.top), ClientToSheetX(r.right), ClientToSheetY(r.bottom)};
    }
    // A sheet point in a pane's window pixels.
    POINT SheetPointToClient(WORD pane, POINT pt) const
    {
        return POINT{SheetToClientX(pt.x, pane), SheetToClientY(pt.y, pane)};
    }
    RECT GetPaneRect(WORD pane) const;
    // The first pane (0, 0x100, 1, 0x101) whose rectangle holds the point; 0 when none does.
    WORD PaneAtPoint(POINT pt) const;
    RECT GetCellAreaRect() const;
    RECT GetGridRect() const;
    POINT GetAreaOrigin() const { return m_ptAreaOrigin; }
    POINT GetGridOffset() const { return m_ptGridOffset; }
    void SetGridOffset(POINT offset);
    // Process-wide header sizes, in area pixels: 16 and 48 until first measured.
    static int ColumnHeaderHeight();
    static int RowHeaderWidth();
    // Both sizes from the default font in bold ("65536" high + 4, five widest digits + 4); the
    // maps of an axis whose header changed are refreshed. Nothing while printing.
    void MeasureHeaders(HDC dc);
    int GetColumnHeaderHeightDevice() const;
    int GetRowHeaderWidthDevice() const;
    void RecalcAreaOrigin();
    SIZE GetClientSize() const override;

    // ---- view options (OptionFlagSet: mask and values) ----
    DWORD GetOptionValues() const { return m_optionValues; }
    DWORD GetOptionMask() const { return m_optionMask; }
    void SetViewOptions(DWORD mask, DWORD values);
    // The defaults with the sheet's own options laid over them.
    void ReloadViewOptions();
    // The formula-marks option of the sheet where it gives one, else the application's.
    bool AreFormulaMarksShown() const;

    // ---- scrolling with repainting ----
    void SetFrozenPanes(const int* columns, const int* rows) override;
    void ScrollColumns(int count) override;
    void ScrollRows(int count) override;
    void PageColumns(int count) override;
    void PageRows(int count) override;
    void SetFirstColumn(int column, WORD pane) override;
    void SetFirstRow(int row, WORD pane) override;
    void ScrollBy(int columns, int rows);
    void OnVScroll(UINT code, UINT pos) override;
    void OnHScroll(UINT code, UINT pos) override;
    // Forgets the pending thumb positions of both bars (shared by every view).
    static void ResetPendingThumbsForTesting();
    // While a tool drags: timer 101 outside the scrolling pane, steps by the distance.
    void AutoScroll(POINT pt);
    void AutoScrollRows(POINT pt);
    void AutoScrollColumns(POINT pt);
    bool IsPanMode() const { return m_bPanMode; }
    UINT_PTR GetScrollTimer() const { return m_nScrollTimer; }
    void OnMButtonDown(UINT flags, int x, int y) override;
    void OnSize(UINT type, int cx, int cy) override;
    void ActivateSheet() override;
    // The view options are rebuilt from the sheet's (not while a job prints its own) and the
    // area origin follows them; then the other views learn it (hint 18).
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    // The sheet's view options again, repainting when they changed.
    void RebuildViewOptions();
    // An attached pivot table of the window is let go (its state kept in the workbook) and the
    // pivot user interface hidden.
    void DeactivateSheet() override;
    void OnUpdate(CSBaseView* sender, LPARAM hint, const void* object) override;
    // Repaints the range in every pane where it shows, text spilling into neighbours included.
    void InvalidateRangeWithOverflow(const RECT& range);
    // Repaints a changed cell: its area, the spill of its old and new text (up to the nearest
    // text cells), and when it emptied or filled, its neighbours' spill beyond it. A record
    // without values repaints the cell as it is now.
    void InvalidateCellWithOverflow(const CSCellChangeRecord& change);
    // The text's extent in the format's font at 100 % (wrapped to the column when the format
    // wraps), plus 2.
    int MeasureTextWidth(const std::u16string& text, const CSFormat& format, int columnWidth) const override;
    // A sheet rectangle (sheet pixels) grown by the margins, invalidated in every pane.
    void InvalidateCells(const RECT& sheetRect, const RECT& margins);
    void InvalidateRangeInPane(const RECT& range, WORD pane, BOOL erase);
    void InvalidateSelection();
    // The data-level scroll, then the pixels moved or repainted.
    void ScrollCellIntoView(POINT cell) override;
    void ScrollRangeIntoView(RECT range) override;
    // Lines of the default size a full screen holds (0 for a size of 0).
    int RowsPerScreen() const;
    int ColumnsPerScreen() const;
    // Called after every scroll so that objects above the grid follow.
    virtual void OnViewportChanged() {}
    // Takes the objects' inverted feedback off the window before the cells' feedback changes
    // under it (none on the plain grid).
    virtual void EraseObjectFeedback() {}
    // While references are pointed at, the selection shows as a thin inverted outline of the
    // current range: no tint, no thick outline, gridlines kept.
    virtual bool IsPointing() const { return false; }
    // The selection's outline is drawn in the focused look only (the tint stays either way).
    bool GetSelectionFocusState() const { return m_selectionFocus; }
    void SetSelectionFocusState(bool focused) { m_selectionFocus = focused; }
    // The ranges whose marks (tint and outline) are painted: the selection, or only the given
    // range while one is set (null: the selection again). The selection itself is kept.
    void SetMarksOnly(const RECT* range);
    const std::vector<CSRangeNodeView>& MarkedRanges() const
    {
        return m_marksOnly.empty() || IsPointing() ? m_ranges : m_marksOnly;
    }

    // ---- selection ----
    const std::vector<CSRangeNodeView>& GetRangeList() const { return m_ranges; }
    POINT GetActiveCell() const { return m_ptActiveCell; }
    virtual void SetCurrentRange(const RECT& range, POINT active);
    virtual void AddRange(const RECT& range, POINT active);
    // A move to another cell takes down the validation message box and shows the new cell's.
    virtual void SetActiveCell(POINT cell);
    virtual void MoveToCell(POINT cell);
    virtual void SelectRange(const RECT& range);
    virtual void SelectRangeWithActive(const RECT& range, POINT active);
    // The current (last) range normalised and extended over merged cells.
    RECT GetSelectionRange() const;
    BOOL IsColumnSelected(int column) const;
    BOOL IsRowSelected(int row) const;
    BOOL IsWholeSheetSelected() const;
    // Every range spans all columns (rows) of the sheet; FALSE without a selection.
    BOOL IsWholeRowsSelected() const;
    BOOL IsWholeColumnsSelected() const;
    int CountRanges() const { return int(m_ranges.size()); }
    BOOL IsSingleRange() const { return m_ranges.size() == 1; }
    // The current range as GetSelectionRange gives it.
    RECT GetCurrentRange() const { return GetSelectionRange(); }
    // Appends the range as passed, on the active sheet; it becomes the current range.
    void AppendRangeNode(const RECT& range);
    // Leaves no range at all (the callers fill the list again at once).
    void ClearRangeList();
    // The ranges as a range list of the active sheet (null for an empty selection).
    std::unique_ptr<CSRangeNode> CopyRangeList() const;
    // Every range normalised, the one reaching furthest down (right) first.
    std::unique_ptr<CSRangeNode> NormalizedRangeList(bool byRightColumn) const;
    // The list's ranges become the selection, the last the current one; null leaves it as it was.
    void SetRangeList(const CSRangeNode* list, POINT active);
    BOOL HasOverlappingRanges() const;
    // Some range covers whole rows or columns and another does not in the same way.
    BOOL IsMixedSelection() const;
    // Rows 0 to the last row (columns 0 to the last column) of the active sheet; without a sheet FALSE.
    BOOL RangeCoversAllRows(const RECT& range) const;
    BOOL RangeCoversAllColumns(const RECT& range) const;
    BOOL RangeCoversSheet(const RECT& range) const;
    // The range, corners ordered, is whole columns (rows, the sheet); FALSE in a mixed selection.
    BOOL IsRangeWholeColumns(const CSRangeNodeView& node) const;
    BOOL IsRangeWholeRows(const CSRangeNodeView& node) const;
    BOOL IsRangeWholeSheet(const CSRangeNodeView& node) const;
    // The marks of the selection drawn again, while the default selection tool is the current one.
    void RedrawSelection();
    void RefreshSelection() { RedrawSelection(); }
    // Ordered corners, then every merged region of the sheet that overlaps it united into it.
    RECT ExtendOverMergedCells(RECT range) const;
    static RECT Normalize(const RECT& r);
    // Whether the cell lies in a selected range (as stored or extended over merged regions).
    bool IsCellSelected(int col, int row) const;
    // The same for the ranges whose marks are painted.
    bool IsCellMarked(int col, int row) const;

    // The box beside the active cell with its validation input message (made on first use);
    // the window exists only while it is shown.
    CSRichEdit& ValidationMessageBox();
    CSRichEdit* GetValidationMessageBox() const { return m_pRichEdit.get(); }
    void DestroyValidationMessageBox();
    // The drop-down button of a list rule beside the active cell (made with the view).
    CSValidationListDropDown& ValidationDropDown() { return *m_pDropDown; }

    // ---- mouse tools and input ----
    void CreateTools();
    void DestroyTools();
    CSGridSelTool* GetSelectionTool() const { return m_pSelTool; }
    // The fill handle of the chain; null before the tools exist.
    CSGridFCTool* GetFillTool() const;
    // The comment tool of the chain; null before the tools exist.
    CSGridCommentTool* GetCommentTool() const;
    // The formula tip tool of the chain; null before the tools exist.
    CSPointTimerTool* GetFormulaTipTool() const;
    // The pivot tool of the chain; null before the tools exist.
    CSPivotTool* GetPivotTool() const;
    // The auto-filter tool of the chain; null before the tools exist.
    CSFilterTool* GetFilterTool() const;
    // A left press or double click offered to the program's pivot controller (the table under
    // the cell attached, none detaching); true when the table used it. Never while panning,
    // pointing or while a tool captures the mouse.
    bool RoutePivotPress(POINT pt, UINT flags, bool doubleClick);
    // The comment tool captures the mouse and opens the active cell's comment for editing.
    void OnEditComment();
    CSGridTool* GetCapturingTool() const { return m_pCapture; }
    // The first tool of the chain that takes the point for the kind (1 left, 2 right, 3 double
    // click), the selection tool last; null when none does.
    CSGridTool* FindToolAt(POINT pt, UINT flags, int kind) const;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR id) override;
    // The cursor of the first tool that takes the pointer (pan mode: the pan cursor); FALSE
    // when none sets one.
    BOOL SetCursorFromTools();
    BOOL OnSetCursor(UINT hitTest) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags) override;

    // ---- view state ----
    std::vector<BYTE> SaveViewState() const;
    // A record that is short, holds more ranges than bytes, or cells and frozen ranges outside
    // the sheet changes nothing and answers false.
    bool LoadViewState(std::span<const BYTE> bytes);

    // ---- rendering into pictures ----
    // Prepares the view and the DC for painting the fully visible cells as a picture (the DC
    // maps those cells onto itself) and hands out the state that RestoreRenderState puts back.
    std::vector<BYTE> SaveRenderState(HDC dc);
    // The view state and the DC's mapping as they were; false (nothing changed) for a block
    // that is short or damaged.
    bool RestoreRenderState(HDC dc, std::span<const BYTE> block);

    // ---- painting ----
    void OnDraw(HDC dc) override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void PaintScreen(HDC dc);
    void PaintForPrinter(HDC dc);
    void PaintForMetafile(HDC dc);
    // The display format of any position (the sheet's default, row, column, then the cell's
    // own, with its conditional format).
    void GetDisplayFormat(int col, int row, CSFormat& out) const;
    // The display formats a pane's paint takes for the range's cells, row by row.
    std::vector<CSFormat> PaintFormatsForTesting(const RECT& range);
    // The range whose display formats the last painted pane cached (empty before any paint).
    RECT GetFormatCacheRange() const { return m_formatCacheRange; }
    // The sheet's default cell colour.
    COLORREF DefaultCellColor() const;
    bool IsPrintingDC() const { return m_bPrinting; }

    // ---- printing ----
    void BeginPrintJob(HDC printer, CSPrintJob& job);
    // The current page's cells into the scrolling pane (no frozen panes), then its header and
    // footer; nothing for a page outside the job's list. The page is laid out on dc's attribute
    // DC (the printer) and drawn on its output DC, which is the screen in a print preview.
    void PrintPage(CDC* dc, CSPrintJob& job);
    // The same on one DC that is both printer and output.
    void PrintPage(HDC printer, CSPrintJob& job);
    // The DC that sizes what is drawn on dc: the printer of the page being printed, else dc.
    HDC MeasureDC(HDC dc) const { return m_bPrinting && m_hPrintMeasureDC ? m_hPrintMeasureDC : dc; }
    // Whether dc is the one the current printed page is drawn on (the preview's screen DC too).
    bool IsPrintedPageDC(HDC dc) const { return m_bPrinting && dc && dc == m_hPrintOutputDC; }
    void EndPrintJob(CSPrintJob& job);
    // A print job starts (true) or has ended (false): a level that draws the window from a
    // picture of its own keeps it meanwhile; nothing here.
    virtual void FreezeScreenImage(bool) {}
    // The cells the job prints: the used extent, or the selection.
    RECT GetPrintRange() const { return m_rcPrintRange; }
    // The page's cells while printing ({-1, ...} otherwise).
    RECT GetPageRange() const { return m_rcPageRange; }
    // The selection's pages across, then down, each as much as the printable area holds.
    std::vector<RECT> PaginateRange(const RECT& range, DWORD printOptions) const;

protected:
    friend class CSGridSelTool;
    friend class CSGridScrollTool;
    friend class CSResizeTool;
    friend class CSPanTool;
    friend class CSGridFCTool;
    friend class CSGridDDTool;
    void RepaintShift(const RECT& before, int d, bool rows);
    void RepaintAfterScroll(int oldColumnOrigin, int oldRowOrigin, const RECT& oldPane);
    // The workbook is marked modified when it asks for view changes to count.
    void AfterScrollMark();
    void PaintPanes(HDC dc, int path);
    void PaintBackground(HDC dc, int path);
    void PaintCellBackgrounds(HDC dc, const RECT& range, WORD pane, int path);
    // The display formats of the range's cells, computed once for the layers of one pane.
    void BuildFormatCache(const RECT& range);
    // The cell's cached display format while a pane paints; else computed into scratch.
    const CSFormat& PaintFormat(int col, int row, CSFormat& scratch) const;
    // The sheet's cell at (col, row), found once for the layers of the pane painting; null for none.
    const CSCell* PaintCell(const CSDoc& sheet, int col, int row) const;
    // Whether no conditional format reaches the cell at (col, row), as the pane painting found;
    // false when not known.
    bool PaintCellUnconditional(int col, int row) const;
    // The faint lines between cells, the dark sheet and pane edges and, on screen in page-break
    // view, the page breaks; nothing with gridlines off.
    void PaintGridlines(HDC dc, const RECT& range, WORD pane, int path);
    // The insides of the merged cells meeting the range leave the clip.
    void ClipOutMergedRegions(HDC dc, const RECT& range, WORD pane);
    // One gridline, the left of column (top of row) `index`: through the rectangle's middle
    // with a pen, else the rectangle filled dark at a pane or sheet edge, dotted at a page
    // break, in the gridline colour otherwise.
    static void PaintGridline(HDC dc, const RECT& rect, int index, bool vertical, bool paneEdge, HPEN pen,
                              const CSGridlineStyle& style);
    void PaintCellTexts(HDC dc, const RECT& range, WORD pane, int path);
    // What the texts of one PaintCellTexts share (its fonts, the page's clip), in the .cpp.
    struct CellTextContext;
    int PaintCellText(CellTextContext& pass, int row, int col, int prev, int next, WORD pane, int path);
    void PaintBorders(HDC dc, const RECT& range, WORD pane, int path);
    // The formula and comment marks, then the buttons the cells list (auto-filter and pivot
    // field drop-downs); on screen only.
    void PaintCellDecorators(HDC dc, const RECT& range, WORD pane, int path);
    // The comment mark at the top-right corner of the visible part of a cell (or its merged
    // area) that carries a comment; on screen only.
    void PaintCommentMark(HDC dc, const RECT& paneRect, int col, int row, WORD pane, int path);
    // The union of the print areas' window rectangles (the scrolling pane's rectangle when no
    // areas are in force); the caller deletes it.
    HRGN PrintRangesRegion() const;
    // Page-break preview: the pagination's frames and break lines over the cells.
    void PaintPageBreakMarks(HDC dc);
    void PaintHeaders(HDC dc, WORD pane, bool rowHeaders, bool columnHeaders, bool corner);
    // The corner box and a pane's header strips over the clip box (window pixels); nothing on a
    // metafile or for a hidden strip. A printer gets lines only.
    void PaintHeaderCorner(HDC dc, const RECT& clip);
    void PaintColumnHeaders(const RECT& cells, HDC dc, const RECT& clip, WORD pane);
    void PaintRowHeaders(const RECT& cells, HDC dc, const RECT& clip, WORD pane);
    COLORREF HeaderGridColor() const;
    void ScrollAxisByThumb(bool rows, UINT code, UINT pos);
    // axes: bit 0 columns, bit 1 rows.
    void AutoScrollAxes(POINT pt, int axes);
    void MoveCorner(POINT p, bool extend);
    void PreparePrintSheet(HDC printer);
    // The job's print options with the sheet's own over them become the view's.
    void SetSheetPrintOptions(const CSDoc& sheet, const CSPrintJob& job);
    void SetFrozenPanesQuietly(const int* columns, const int* rows);

    std::vector<CSRangeNodeView> m_ranges;
    POINT m_ptActiveCell{0, 0};
    // A run of Tab moves: the cell it started from and the cell its last Tab reached; Enter from
    // there goes back to the starting column.
    POINT m_tabRunStart{-1, -1}, m_tabRunAt{-1, -1};
    bool m_selectionFocus = true;
    std::unique_ptr<CSRichEdit> m_pRichEdit;
    std::unique_ptr<CSValidationListDropDown> m_pDropDown;
    DWORD m_optionMask = 0;
    DWORD m_optionValues = 0;
    BOOL m_bPanMode = FALSE;
    POINT m_ptPanAnchor{0, 0};
    UINT_PTR m_nScrollTimer = 0;
    int m_nScaleX = 96;
    int m_nScaleY = 96;
    int m_nZoomPercent = 100;
    POINT m_ptAreaOrigin{0, 0};
    POINT m_ptGridOffset{0, 0};
    int m_nReserved1 = 1;
    int m_nReserved2 = 1;
    bool m_bPrinting = false;
    bool m_bInPrintJob = false; // Begin- to EndPrintJob: rows keep the heights pages were counted on
    HDC m_hPrintMeasureDC = nullptr; // the printer while a page prints (borrowed)
    HDC m_hPrintOutputDC = nullptr;  // what the page is drawn on (borrowed)
    BOOL m_bNoEraseBackground = FALSE;
    RECT m_rcPrintRange{0, 0, 0, 0};
    RECT m_rcPageRange{-1, -1, -1, -1};
    SIZE m_printArea{0, 0};
    DWORD m_savedOptionMask = 0;
    DWORD m_savedOptionValues = 0;
    int m_nSavedZoom = 100;
    BOOL m_bWasModified = FALSE;
    BOOL m_bWasShowingFormulas = FALSE;
    std::vector<std::unique_ptr<CSGridTool>> m_tools; // the chain, in asking order
    std::unique_ptr<CSGridSelTool> m_pDefaultSelTool;
    CSGridSelTool* m_pSelTool = nullptr;
    std::vector<CSRangeNodeView> m_marksOnly;
    CSGridTool* m_pCapture = nullptr;
    std::unique_ptr<CSGridTool> m_pPanTool;
    // The character widths the cell fonts measured on the printer, kept from page to page of a
    // job: each page's texts measured the same characters again (the pass's own fonts go with
    // it). Each holds while the DC, its font and its mapping are those it was learnt with.
    struct PrintWidths;
    struct PrintWidthsDeleter {
        void operator()(PrintWidths* p) const;
    };
    std::vector<std::unique_ptr<PrintWidths, PrintWidthsDeleter>> m_printWidths;
    // Row by row; grows to the largest range painted, never shrinks.
    std::vector<CSFormat> m_formatCache; // the formats of m_formatCacheRange's cells
    std::vector<uint32_t> m_formatSlot; // a cell's place in m_formatCache, row by row
    std::vector<const CSCell*> m_cellCache; // the cells of m_formatCacheRange, as m_formatCache
    std::vector<bool> m_unconditional; // of those cells: no conditional format reaches it
    RECT m_formatCacheRange{0, 0, -1, -1};
    bool m_formatCacheLive = false; // only while a pane paints
};
