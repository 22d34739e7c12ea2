// CSTable: the sheet level that turns the range operations below it into user-level edits:
// each one refuses protected cells, records an undo step, remembers what Repeat repeats, runs in
// one engine session and reports failures. It also keeps the sheet's view flags and zoom.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/sheet/ViewTable.h"
#include "platform/mfc/CString.h"

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CException;
class CSTextMeasure;
class CCFindData;
struct CCLinkChanges;

// Action ids of the recorded steps (also the string ids of their names).
enum : int {
    CSACT_CLEAR = 10094,
    CSACT_DELETE = 10095,
    CSACT_INSERT = 10096,
    CSACT_FORMAT = 10098,
    CSACT_PASTE = 10099,
    CSACT_CUT = 10100,
    CSACT_COPY = 10101,
    CSACT_FILL = 10105,
    CSACT_SORT = 10109,
    CSACT_FIND = 10112,
    CSACT_REPLACE = 10113,
    CSACT_COLUMNWIDTH = 10120,
    CSACT_CELLTEXT = 10121,
    CSACT_ROWHEIGHT = 10122,
    CSACT_NONE = 10123,
    CSACT_MOVE = 10126,
    CSACT_FILLSERIES = 10131,
    CSACT_NOREPEAT = 10132,
    CSACT_FITCOLUMNS = 10135,
    CSACT_FITROWS = 10136,
    CSACT_TEXTINRANGE = 10137,
    CSACT_EDGETOTALS = 10153,
    CSACT_HIDEROWS = 10450,
    CSACT_SHOWROWS = 10451,
    CSACT_HIDECOLUMNS = 10452,
    CSACT_SHOWCOLUMNS = 10453,
};

// Protection refusals and failure reports.
enum : UINT {
    CSMSG_LOCKED = 10041,
    CSMSG_HIDDEN = 10042,
    CSMSG_STRUCTURE = 10043,
    CSMSG_UNDO_MEMORY = 10049,
    CSMSG_NO_MEMORY = 10053,
    CSMSG_FAILED = 10054,
    CSMSG_NO_RESOURCE = 10055,
};


class CSTable : public CSViewTable {
public:
    // One undo or redo step: its archive and the range the worksheet's name adjustments use.
    struct SSUndoRedoBuff {
        std::vector<BYTE> data;
        CSRange rect;
        // Other sheets' formulas the step rewrote (a cut block's links), shared with its
        // opposite step.
        std::shared_ptr<CCLinkChanges> links;
        virtual ~SSUndoRedoBuff();
        // The step's own label text (drawing steps carry their command's); null for cell steps.
        virtual const char16_t* Label() const { return nullptr; }
    };

    explicit CSTable(std::u16string_view name = u"", CSWorkbook* workbook = nullptr);
    ~CSTable() override;

    // ---- hooks the worksheet implements ----
    virtual void OnZoomChanged(int) {}
    virtual void SelectRangeInViews(const CSRange&, int, int) {}
    virtual void SelectCellInViews(int, int) {}
    virtual void OnColumnWidthsChanged() {}
    virtual void OnRowHeightsChanged() {}
    virtual void OnColumnLayoutChanged() {}
    virtual void OnRowLayoutChanged() {}
    virtual void RecomputeAllBreaks() {}
    virtual void OnExtentChanged() {}
    virtual void RepaintAll() {}
    // Shows the message as a warning box.
    virtual void Warn(UINT messageId);
    // Asks a question or tells something (the message box's answer; IDOK for a notice).
    virtual int Ask(UINT messageId, UINT type);
    // 10053 memory, 10055 resource, 10054 anything else.
    virtual void ReportException(CException* e);

    // ---- view flags ----
    void SetShowFormulasFlag(bool on);
    BOOL GetShowGrid() const { return m_showGrid; }
    BOOL GetShowPageBreaks() const { return m_showPageBreaks; }
    virtual void SetShowGrid(BOOL on);
    virtual void SetShowPageBreaks(BOOL on);
    // Page-break preview: the sheet shows its print areas and lets their breaks be dragged.
    BOOL GetPageBreakPreview() const { return m_pageBreakPreview; }
    virtual void SetPageBreakPreview(BOOL on);
    short GetZoom() const { return m_zoom; }
    void SetZoom(int zoom);

    // ---- protection ----
    BOOL Protect(LPCWSTR password) override;
    BOOL UnProtect(LPCWSTR password) override;
    // True when the range holds a locked (hidden-formula) position; false on an open sheet.
    bool IsRangeLocked(const CSRange& range) const;
    bool IsRangeHidden(const CSRange& range) const;

    // ---- editing operations (protection, undo, repeat, one engine session) ----
    // 1 in every case, a refusal included.
    virtual int SetCellText(int col, int row, std::u16string_view text);
    // SetCellText at a point (x the column, y the row).
    int SetCellTextAt(POINT pos, std::u16string_view text) { return SetCellText(int(pos.x), int(pos.y), text); }
    void ClearRange(const CSRange& range, int what) override;
    void DeleteCells(const CSRange& range, bool shiftLeft) override;
    void InsertCells(const CSRange& range, bool shiftRight) override;
    void ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline) override;
    void SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format) override;
    void FillSeries(const CSRange& range, const CSFillSeries& series) override;
    // The totals as one undo step (10153) over the block and the lines added to it; refused
    // (10041) when a cell there is locked, or (10042) on a protected sheet when a cell of the
    // block is hidden. Repeat puts sums along the target's edges.
    void InsertEdgeFormulas(const CSRange& range, bool rowTotals, bool columnTotals, bool extraColumn, bool extraRow,
                            int functionId) override;
    // The fill handle: the source continued over the target as one undo step (10105).
    void FillByDrag(const CSRange& source, const CSRange& target, int direction, bool reverse) override;
    // Moves (mode 0) or copies the block by the offsets; insert kind 1 or 2 first inserts cells
    // at the target. A plain move records only a move record as its undo step.
    void MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind) override;
    int FindNext(CCFindData& search) override;
    // The rows (orientation 1) or columns of the range reordered by the record's keys, as one
    // step (10109); the range's far edge is cut to the used lines. Lines with equal keys keep
    // their order. A locked range is refused (10041).
    virtual void SortRange(const CSRange& range, const CSSortRecord& sort);
    void SetColumnWidth(int col, int width) override;
    void SetColumnWidths(const CSRange& range, int width) override;
    void SetRowHeight(int row, int height) override;
    void SetRowHeights(const CSRange& range, int height) override;
    // Best fit as one undo step over the columns (rows) of the range or of every listed range;
    // any protection refuses (10043).
    virtual void AutoFitColumns(const CSRange& range);
    virtual void AutoFitColumnsInList(const CSRangeNode& list);
    virtual void AutoFitRows(const CSRange& range);
    virtual void AutoFitRowsInList(const CSRangeNode& list);
    // The rows (columns) of every listed range hidden or shown again as one undo step (10450 to
    // 10453); any protection refuses (10043). An empty list records nothing.
    void HideRows(const CSRangeNode& list) override;
    virtual void UnhideRows(const CSRangeNode& list);
    void HideColumns(const CSRangeNode& list) override;
    virtual void UnhideColumns(const CSRangeNode& list);
    // A row's height that no step records (a fit the sheet makes itself); a failure is reported.
    virtual void SetRowHeightNoUndo(int row, int height);
    // Manual breaks: each one repaginates its direction, and repaints while breaks are shown.
    void SetColumnPageBreak(int col, bool on) override;
    void SetRowPageBreak(int row, bool on) override;
    // Both breaks at a cell; only a direction whose break changed is repaginated.
    void SetPageBreaksAt(int col, int row, bool columnOn, bool rowOn) override;
    // Separated text from the range's top-left cell on, as one paste step (10099); a single cell
    // takes fields up to the sheet's last column and row. A range off the sheet, a locked one
    // (10041) or a step that could not be saved reads nothing: stopped at offset 0, line 0.
    CSTextImportResult ImportTabText(const CSRange& range, std::span<const BYTE> data);
    CSTextImportResult ImportCommaText(const CSRange& range, std::span<const BYTE> data);

    // ---- find and replace with confirmation, counts and undo ----
    // 0 found (the cell selected), 1 the user declined to wrap, 2 nothing more to find.
    int FindNextMatch(CCFindData& search, bool confirm);
    // 1 replaced; 0 refused (10041) or cancelled. Consecutive replacements form one step.
    int ReplaceCurrentCell(CCFindData& search);
    // 1 when a next match is selected, 0 when the search ended.
    int ReplaceAndFindNext(bool confirm, CCFindData& search);
    // 0 when a replacement was refused or cancelled, else 1.
    int ReplaceAllMatches(CCFindData& search);
    // The word, wherever it stands as a whole word in the same case, is replaced in every cell
    // but formulas, as one undo step 10113; nothing for an empty word, 10041 when any cell is
    // locked on a protected sheet.
    void ReplaceEverywhere(std::u16string_view find, std::u16string_view replace);
    void ReplaceCellText(int col, int row, std::u16string_view text);
    // 10045 after matches, else 10048; the match count rises by one.
    void ShowSearchEndMessage(CCFindData& search);

    // ---- clipboard and block transfers ----
    // The block on the clipboard (native block and tab-separated text); a cut clears the range.
    virtual void CutRange(const CSRange& range);
    virtual void CopyRange(const CSRange& range);
    // The clipboard's native block at the target; nothing without one.
    virtual void PasteFromClipboard(const CSRange& target, CSCellTransfer& transfer);
    // The header (operation, source, sheet, further) and the block.
    void WriteRangeNative(CArchive& ar, const CSCellTransfer& transfer) override;
    // FALSE when refused (10039 a target of another size, 10041 a locked one).
    BOOL ReadRangeNative(CArchive& ar, CSCellTransfer& transfer) override;
    // A block written by WriteRangeNative as text: the header first, then the view level's.
    void ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& transfer, int kind) override;
    // The source's cells copied over the target (mask: the parts taken), after inserting cells
    // there for insert kind 1 (down) or 2 (right).
    virtual void CopyBlock(const CSRange& source, const CSRange& target, int mask, int insertKind);
    // An edge of the range copied over the rest: 1 the right column leftwards, 2 the left
    // column rightwards, 4 the bottom row upwards, 8 the top row downwards.
    virtual void FillFromEdge(const CSRange& range, int direction);
    // The range as text: cells apart by the separator, rows by CR LF.
    std::u16string RangeAsText(const CSRange& range, char16_t separator);
    // The native block's clipboard format (registered once).
    static UINT NativeClipboardFormat();
    // The comma-separated text form a copy offers beside it. Both are registered once, at
    // first use, so that what a copy offers and what a paste looks for stay the same.
    static UINT CommaClipboardFormat();
    // Whether a window of this process owns the clipboard (false when no window owns it).
    static bool ClipboardIsOurs();

    // ---- queries of the views and the printing ----
    // The last column and row that show something, spilling text included.
    virtual void GetContentExtent(int& col, int& row);
    // 1 when nothing shows in the range (text spilling in from outside, a border and a fill count).
    virtual int IsRangeBlankShown(const CSRange& range);
    // The same with fills left out: a page of a print that leaves out empty pages is empty when
    // only fills would print on it (other programs leave it out too).
    int IsRangeBlankBesideFills(const CSRange& range);
    // Whether the cell puts ink on paper: a value, a formula, a border or (fills true) a fill of
    // its own.
    bool CellShowsOnPaper(const CSCell& cell, bool fills = true) const;
    // The block of touching cells around the start; header: whether its top row holds cells at an
    // end (under three columns) or between its first and last columns (wider).
    CSRange GetCurrentRegion(int col, int row, bool& header) const;
    // The grid's paint text of a cell: its formula text in mode 0, or in mode 2 while formulas
    // are shown, for a cell with a formula; otherwise its value text and value (no value for a
    // hidden formula on a protected sheet). format gets the cell's effective format with its
    // automatic text colours. An empty position gives empty texts and value. *repeat, when
    // given, gets where the value text's repeat code stands (none for a formula text).
    // displayFormat, when given, is the cell's display format (the base format with the cell's
    // value-driven format, as the grid's paint keeps it for its cells): it is not made again.
    std::u16string GetCellPaintText(int col, int row, CSFormat& format, CCCellValue& value, int mode,
                                    CCRepeatFill* repeat = nullptr, const CSFormat* displayFormat = nullptr) const;
    // A negative number in a number format of kinds 1 to 4 that asks for red negatives takes
    // text colour 9; a misspelt text, while words are checked as typed, the spelling colour
    // (16 leaves the colour alone).
    static void ApplyAutomaticTextColors(const CSCell& cell, CSFormat& format);
    // The edit text and kind (value type, 3 + number subtype, 12/13/14 on a protected sheet).
    std::u16string GetCellEditText(int col, int row, int& kind) const;
    std::u16string GetCellDisplayText(int col, int row) const;
    std::u16string GetCellValueText(int col, int row) const;
    static bool IsBlankText(std::u16string_view text);
    // The nearest text cell along the column or row; null when none.
    CSCell* FindTextCellAbove(int col, int row) const;
    CSCell* FindTextCellBelow(int col, int row) const;
    CSCell* FindTextCellLeft(int col, int row) const;
    CSCell* FindTextCellRight(int col, int row) const;
    // The nearest number cell's row (column), -1 when none.
    int FindNumberCellAbove(int col, int row) const;
    int FindNumberCellBelow(int col, int row) const;
    int FindNumberCellLeft(int col, int row) const;
    int FindNumberCellRight(int col, int row) const;
    // Where spilling text ends: the nearest text cell's column right (left) of the column in
    // the row; without one the column itself when a cell stands there (leftwards: one holding
    // a value), else -1.
    int NextTextColumnRight(int col, int row) const;
    int NextTextColumnLeft(int col, int row) const;
    // The value Repeat enters again: the cell's, or an empty one for no cell or a locked cell of
    // a protected sheet.
    CCCellValue GetCellValueForRepeat(int col, int row) const;
    // Width in px of a cell's value text in its font; 0 for an empty cell. A scan of many cells
    // passes one measure, which keeps its device context and the fonts it made.
    int MeasureValueText(const CSCell& cell, CSTextMeasure* measure = nullptr) const;
    // Scans of the cells for the content extent and device contexts made to measure text, in
    // this process.
    static int ContentExtentScansForTesting();
    static int MeasureContextsForTesting();

    // ---- undo, redo, repeat ----
    // 1 to go on, 0 when memory ran out and the user declined.
    int SaveUndo(const CSRange& range, int action, int redoFlag, bool clearRedo);
    int AppendUndo(const CSRange& range, int action);
    int SaveRedo(const CSRange& range, int action, int redoFlag);
    int AppendRedo(int redoFlag, const CSRange& range, int action);
    // The same with one record for a whole range list (its ranges, then each one's cells); an
    // empty list, or a range off the sheet, records nothing and answers 1.
    int SaveUndoList(const CSRangeNode& list, int action, int redoFlag, bool clearRedo);
    int AppendUndoList(const CSRangeNode& list, int action);
    int SaveRedoList(const CSRangeNode& list, int action, int redoFlag);
    int AppendRedoList(int redoFlag, const CSRangeNode& list, int action);
    // The snapshot of each range of the list in turn (as an undo record holds it), and back.
    void WriteRangeList(const CSRangeNode& list, CArchive& ar, int action) const;
    void ReadRangeList(const CSRangeNode& list, CArchive& ar, int action, BOOL redo);
    // A step 10126 holding one move record: the range, the offsets and the move flags.
    int SaveUndoRaw(const CSRange& range, int dx, int dy, int flags, bool clearRedo);
    int SaveRedoRaw(const CSRange& range, int dx, int dy, int flags, int redoFlag);
    // Plays back the top step; the worksheet pops the stack afterwards.
    virtual void Undo();
    virtual void Redo();
    void SetUndoDepth(int depth);
    void ClearRedo();
    void ClearUndoAndRedo();
    // A running replacement step (10113) is renamed to no step (10123, its text with it), so the
    // next replacement starts a step of its own; any other pending step is left alone.
    void EndReplaceRun();
    bool CanRepeat() const { return m_lastAction != CSACT_NOREPEAT; }
    UINT GetRepeatTextId() const { return UINT(m_lastAction); }
    // After a step no repetition applies to (an object pasted or deleted).
    void ClearRepeat() { m_lastAction = CSACT_NOREPEAT; }
    virtual void RepeatLastAction(const CSRange& target, int activeCol, int activeRow);
    // A paste of another program's clipboard data (format 0: the best the clipboard offered)
    // is what Repeat repeats, until another operation is remembered.
    void RememberForeignPaste(WORD format);
    bool LastWasForeignPaste(WORD& format) const;
    int GetCurrentAction() const { return m_currentAction; }
    const CString& GetUndoText() const { return m_undoText; }
    const CString& GetRedoText() const { return m_redoText; }
    bool CanUndo() const;
    bool CanRedo() const;
    size_t GetUndoStackSize() const { return m_undo.size(); }
    size_t GetRedoStackSize() const { return m_redo.size(); }
    int GetOperationDepth() const { return m_depth; }
    // Re-reads the undo switch and depth ("Perform Undo", "Undo Steps").
    void ApplyAppSettings() override;

    // ---- drawing steps: packed drawing commands on the same lists ----
    SSUndoRedoBuff* UndoTop() const { return m_undo.empty() ? nullptr : m_undo.front().get(); }
    SSUndoRedoBuff* RedoTop() const { return m_redo.empty() ? nullptr : m_redo.front().get(); }
    // Pushes the step on the undo list (counted against the depth) as the current action with
    // its label; clearRedo empties the redo list first. Nothing while undo is switched off.
    void PushDrawingUndo(std::unique_ptr<SSUndoRedoBuff> step, int action, const CString& label, bool clearRedo);
    void PushDrawingRedo(std::unique_ptr<SSUndoRedoBuff> step, const CString& label);
    // Whether undo is switched on ("Perform Undo").
    bool IsUndoEnabled() const { return m_undoOn != 0; }
    // Whether edits are recorded now (undo on, no playback running).
    bool IsRecordingUndo() const { return m_undoOn && m_recording; }
    // Switches recording and answers the previous state.
    BOOL SetRecordingUndo(BOOL on);
    // Runs the work as one operation and one undo step over the range (the work may append
    // further ranges with AppendUndo); the operations it calls record no steps of their own.
    void RunAsOneStep(const CSRange& range, int action, const std::function<void()>& work);
    void SetUndoLabel(UINT textId) { m_undoText.LoadString(textId); }

    // ---- archive form: view flags, line records, then the data level ----
    void WriteCells(CArchive& ar) const override;
    void Read(CArchive& ar) override;

    // Returns the sheet to its state after construction.
    void ResetSheet();

protected:
    // After a drawing or object step left the undo list: one step fewer counts against the depth.
    void CountDrawingUndone()
    {
        if (m_stepCount > 0)
            --m_stepCount;
    }
    // A step recorded by the worksheet itself (an object's) is the current operation.
    void SetCurrentAction(int action) { m_currentAction = action; }
    // Undo state back to the empty step (10123), the memory failure forgotten.
    void ResetUndoState();
    // Pops the top undo (redo) step after playback and rebuilds both texts.
    void PopUndo();
    void PopRedo();
    CString ActionText(UINT prefix, int action) const;
    // The operation frame around work: depth, undo step, session, failure report, extent check.
    template <class Work>
    void RunOperation(const CSRange* undoRange, int action, Work&& work);
    template <class Work>
    void ResizeColumns(int left, int right, int width, Work&& work);
    template <class Work>
    void ResizeRows(int top, int bottom, int height, Work&& work);
    template <class Work>
    void FitLines(bool rows, const CSRangeNode& list, Work&& work);
    template <class Work>
    void ChangeLines(bool rows, const CSRangeNode& list, int action, Work&& work);
    // Rows' heights or columns' widths changed: the views and the page breaks follow, the sheet repaints.
    void TellLinesResized(bool rows);
    CSTextImportResult ImportText(const CSRange& range, std::span<const BYTE> data, bool tab);
    BOOL m_showGrid = TRUE;
    BOOL m_showPageBreaks = TRUE;
    short m_zoom = 100;
    BOOL m_ownZoom = FALSE;
    BOOL m_pageBreakPreview = FALSE;

private:
    int RangeBlankShown(const CSRange& range, bool fills);
    // FindNextMatch's walk, without giving the name box back.
    int WalkToNextMatch(CCFindData& search, bool confirm);
    struct RepeatRecord;
    enum class Stack { undo, redo };
    int BeginStep(Stack stack, int action, int redoFlag, bool clearRedo);
    // One record: a range, or a range list when list is given.
    struct StepRecord {
        CSRange range;
        const CSRangeNode* list = nullptr;
    };
    int WriteStep(Stack stack, int action, int redoFlag, const CSRange& range, const int* move = nullptr,
                  const CSRangeNode* list = nullptr);
    int AppendStep(Stack stack, int redoFlag, const StepRecord& record, int action);
    void WriteRecord(CArchive& ar, const StepRecord& record, int action) const;
    bool IsListRecordable(const CSRangeNode& list) const;
    void PushUndo(std::unique_ptr<SSUndoRedoBuff> step);
    void InitUndoState();
    void Playback(Stack stack);
    void WriteLineRecords(CArchive& ar, bool rows, int first, int last) const;
    void ReadLineRecords(CArchive& ar, bool rows, int first, int last);
    // The transfer header: operation, source range, source sheet, further field.
    static void ReadTransferHeader(CArchive& ar, CSCellTransfer& transfer);
    void PlaceBlock(CSCellContainer& block, const CSCellTransfer& t, int parts);
    // While recording: the search as the action Repeat repeats.
    void RememberRepeat(int action, const CCFindData& search);
    void RememberShift(int action, int value);
    void RememberOwnPaste();
    // A cut block pasted on the sheet it was cut from moves the references to its cells with
    // them, as a move does; the cut is remembered until its paste or the next recorded edit.
    void MoveCutReferences(const CSRange& from, const CSRange& to, CCLinkChanges* links = nullptr);
    static void ForgetCut();
    bool m_pasteMovesCut = false;

    BOOL m_undoOn = TRUE;
    BYTE m_depthLimit = 10;
    BYTE m_stepCount = 0;
    int m_currentAction = CSACT_NONE;
    CString m_undoText;
    CString m_redoText;
    BOOL m_outOfMemory = FALSE;
    std::deque<std::unique_ptr<SSUndoRedoBuff>> m_undo; // newest first
    std::deque<std::unique_ptr<SSUndoRedoBuff>> m_redo;
    std::unique_ptr<RepeatRecord> m_repeat;
    int m_lastAction = CSACT_NOREPEAT;
    BOOL m_recording = TRUE;
    int m_depth = 0;
};
