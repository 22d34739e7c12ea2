// CSDataTable: the sheet level over the cell storage: the sheet's merged regions, the block
// operations that clear, insert, delete and move rectangles of cells, the range operations that
// apply formats and outlines, a progress counter and the automatic-calculation switch.
#pragma once

#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "apps/qvcalc/model/sheet/MergedRegionIndex.h"
#include "support/qvcells/CellValue.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CSFormat;
class CSWorkbook;
class CCFindData;
struct CCLineRefs;
struct CSFillSeed;

// Fill directions.
enum : int { CSFILL_LEFT = 1, CSFILL_RIGHT = 2, CSFILL_UP = 4, CSFILL_DOWN = 8 };

// What the fill-series command asks for: the start value, the direction, the step (used when
// it is a number) and the start cell.
struct CSFillSeries {
    CCCellValue start;
    int direction = CSFILL_DOWN;
    CCCellValue step;
    int startCol = 0;
    int startRow = 0;
};

// One sort key: the key column (or row), the order, a custom list giving the order (-1 none)
// and the flag passed to the cell comparison.
struct CSSortKey {
    int position = -1;
    int ascending = 1;
    int customList = -1;
    int compareFlag = 0;
};

// Orientation 1 sorts rows by key columns, otherwise columns by key rows.
struct CSSortRecord {
    int orientation = 1;
    CSRange range;
    CSSortKey keys[3];
};

class CSDataTable : public CSCellContainer {
public:
    explicit CSDataTable(std::u16string_view name = u"", CSWorkbook* workbook = nullptr);
    ~CSDataTable() override;

    CSWorkbook* GetWorkbookDocument() const { return m_workbook; }

    // ---- merged regions ----
    // The range (normalised by the caller) becomes one region shown with its anchor's format;
    // the outline, when given, is drawn around it.
    virtual void MergeCells(const CSRange& range, const CSFormat* outline);
    // Merges a region that cells carried to a new place (moves, fills, pastes, undo), keeping
    // the borders its edges already show; this level knows no edge formats and draws none.
    virtual void MergeCellsWithOutline(const CSRange& range) { MergeCells(range, nullptr); }
    virtual void UnmergeRange(const CSRange& range);
    // Splits the region anchored at the point; nothing at a covered or plain cell.
    virtual void UnmergeAt(int col, int row);
    bool IsInMergedRegion(int col, int row) const;
    // Whether a region of the list is anchored at the point.
    bool HasMergedAnchor(int col, int row) const;
    // True when the range is exactly the region anchored at its top-left cell.
    bool IsMergedRegion(const CSRange& range) const;
    const std::vector<CSRange>& GetMergedRegions() const { return m_merged; }
    // The regions meeting the rectangle (normalised, inclusive) appended to out, ordered by top
    // row then left column; a lookup of the rows asked about, not of the whole list.
    void AppendMergedRegionsMeeting(const CSRange& rect, std::vector<CSRange>& out) const
    {
        m_mergedIndex.AppendMeeting(rect, out);
    }
    // The region holding the cell (one of them where regions overlap); null when none does.
    const CSRange* FindMergedRegionAt(int col, int row) const { return m_mergedIndex.FindAt(col, row); }

    // ---- block operations (one engine session each) ----
    // what: the cell clear kinds (4 formats, 8 comment, 15 everything).
    virtual void ClearRange(const CSRange& range, int what);
    virtual void DeleteCells(const CSRange& range, bool shiftLeft);
    virtual void InsertCells(const CSRange& range, bool shiftRight);
    // Mode 0 moves, any other mode copies with that paste mode.
    virtual void MoveCells(const CSRange& range, int dx, int dy, int mode, int insertKind);
    void MoveBlock(const CSRange& range, int dx, int dy, int mode, bool wholeLines);
    // The references that read the lines of the range inserted or deleted (columns when
    // sideways) follow them, this sheet's and other sheets': noted before the cells move,
    // shifted after. With `othersOnly` only other sheets' references move: the undo and redo of
    // an insertion or deletion put this sheet's cells back whole (ShiftOtherSheetsReferences).
    CCLineRefs NoteLineReferences(const CSRange& range, bool sideways, bool inserted, bool othersOnly = false);
    void ShiftRegionReferences(const CSRange& range, bool sideways, bool inserted, const CCLineRefs& noted,
                               bool othersOnly = false);
    void ShiftOtherSheetsReferences(const CSRange& range, bool sideways, bool inserted);

    // ---- range primitives ----
    virtual void ApplyFormatToRange(const CSRange& range, const CSFormat& format, const CSFormat* outline);
    // Every position of the range gets a cell with the format; the format's no-fill request is
    // spent then (cleared), so the format can go on into records without it.
    virtual void ApplyFormatToAllCells(const CSRange& range, CSFormat& format, const CSFormat* outline);
    virtual void ApplyOutline(const CSRange& range, const CSFormat& outline, int firstStep);
    virtual void SetTextInRange(const CSRange& range, std::u16string_view text, const CSFormat& format);

    // ---- fills ----
    // Every cell of the range once, from the start cell (the range's first cell when the start
    // lies outside it), wrapping at the range's edges in the direction.
    virtual void FillSeries(const CSRange& range, const CSFillSeries& series);
    // The source block continued over the adjacent target, each line as the series it forms.
    virtual void FillByDrag(const CSRange& source, const CSRange& target, int direction, bool reverse);
    // The step of the series along one line of the source (times the line's length when the
    // whole line continues it); the seed is the value at the line's starting end.
    double DetectSeriesStep(const CSRange& source, int direction, int line, CSFillSeed& seed) const;

    // ---- find and sort steps ----
    // 0 found (the position set to the match), 1 left the range, 2 back at the start.
    virtual int FindNext(CCFindData& search);
    virtual BOOL FindInCell(int col, int row, CCFindData& search);
    // Replaces in the cell at the search position; a cell left empty is deleted.
    virtual BOOL ReplaceInCell(CCFindData& search);
    // By up to three keys; a key at position -1 is unused.
    virtual int CompareLines(int a, int b, const CSSortRecord& sort) const;
    int CompareForSort(int customList, const CSCell* a, const CSCell* b, int compareFlag) const;
    // Exchanges two rows (orientation 1) or columns of the sort range; answers a.
    virtual int SwapLines(int a, int b, const CSSortRecord& sort);

    // ---- range transfer: native blocks, undo snapshots and separated text ----
    // The names, the merged regions wholly inside the source (kind-3 records, then 0), then the
    // source's cells (1, the cell flattened to what it shows, its extras), then 0.
    virtual void WriteRangeNative(CArchive& ar, const CSCellTransfer& transfer);
    // Places such a block over the transfer's target, tile by tile; merged regions follow the
    // block. A short, out-of-order or foreign block raises CArchiveException.
    virtual BOOL ReadRangeNative(CArchive& ar, CSCellTransfer& transfer);
    // One source cell into every tile of the target (the target moves along and is restored).
    void PasteCellTiled(CSCellTransfer& transfer, const CSCell& cell);
    // The source of this sheet over the target, each source cell showing what it showed.
    void PasteWithinSheet(CSCellTransfer& transfer);
    // The undo form: 0 for the size-only actions, else 1, the names, the cells with extras, 0.
    virtual void SaveRangeSnapshot(CArchive& ar, const CSRange& range, int action) const;
    // Puts the range back as the snapshot holds it; merge and split steps redone or undone.
    virtual void RestoreRangeSnapshot(CArchive& ar, const CSRange& range, int action, BOOL redo);
    // Fields of the text go to the range from its top-left cell; fields outside it are dropped.
    // 8-bit text is in the ANSI code page; text led by the UTF-16LE byte-order mark is 16-bit.
    CSTextImportResult ImportTabText(const CSRange& range, std::span<const BYTE> data);
    CSTextImportResult ImportCommaText(const CSRange& range, std::span<const BYTE> data);
    // The block's cells as tab (comma) separated text: 16-bit for clipboard format 13, else in
    // the ANSI code page; ended by a zero when anything was written.
    void ExportTabText(CArchive& source, CArchive& target, CSCellTransfer& transfer);
    void ExportCommaText(CArchive& source, CArchive& target, CSCellTransfer& transfer);
    // kind 0 comma, 1 tab. The levels above read their parts of the block first.
    virtual void ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& transfer, int kind);
    // The names that travel with a block: a 32-bit count, then each name and its areas.
    virtual void StoreRangeNames(CArchive& ar, const CSRange& range) const;
    virtual void LoadRangeNames(CArchive& ar, CSCellTransfer& transfer);
    void SkipTransferNames(CArchive& ar);

    // ---- progress ----
    virtual void BeginProgress(int span);
    // Progress under the text of a string id; the sheet's stages then follow (NextProgressStage).
    virtual void BeginProgressWithId(UINT, int span) { BeginProgress(span); }
    // Progress of the spelling re-check, under its text and the workbook's title where the sheet
    // has one.
    virtual void BeginSpellingProgress(int span) { BeginProgress(span); }
    // Progress under a text of the caller's making.
    virtual void BeginProgressWithText(std::u16string_view, int span) { BeginProgress(span); }
    void SetProgressRange(int offset, int total)
    {
        m_progressOffset = offset;
        m_progressTotal = total;
    }
    void SetProgressForRange(const CSRange& range, int extra);
    virtual void NextProgressStage(int span);
    int ProgressPercent(int step) const;
    virtual void StepProgress(int) {}
    virtual void EndProgress() {}

    // ---- totals along a block's edges ----
    // Where the totals of the block go. Row totals (a block wider than one column): into its
    // right column when that is blank in the block's rows, else into the column after it
    // (extraColumn) when there is one and it is blank there; column totals likewise with the
    // bottom row and the row below. When one kind fits inside the block and the other would need
    // an extra line, the latter is dropped. False when no totals go in.
    bool FindEdgeFormulaTargets(const CSRange& range, bool& rowTotals, bool& columnTotals, bool& extraColumn,
                                bool& extraRow) const;
    // The built-in function (by id) over each row and column of the block and, where both go
    // in, over the whole block at the corner. Nothing for an id the engine does not know.
    virtual void InsertEdgeFormulas(const CSRange& range, bool rowTotals, bool columnTotals, bool extraColumn,
                                    bool extraRow, int functionId);

    // Every cell's spelling mark checked again (the sheet repaints).
    void RecheckSpelling();

    // ---- calculation ----
    BOOL GetAutoCalc() const { return m_autoCalc; }
    // With apply: on runs a full recalculation, off drops what is queued.
    void SetAutoCalc(BOOL on, bool apply);
    void RecalculateAll();

    // ---- answers to the engine's reference questions (cells, ranges, names, 3-D) ----
    // Columns × rows a reference covers (0 × 0 for kinds without cells).
    SIZE GetRefSize(const CCRef* ref) override;
    // The engine's size of a reference on this sheet; FALSE (0 × 0) when it covers nothing.
    virtual BOOL GetRefSizeFor(const CCRef* ref, SIZE& size) { return RefSize(ref, size); }
    // The users of every defined name whose areas on this sheet meet the changed reference,
    // name by name in the names' order, each moved to the list's end; then the engine's own.
    void ProcessDependents(const CCRef* ref, CCRecalcList& list) override;
    // The same names' users placed after the reference's entry: one standing before it moves
    // right behind it, one after it stays, one absent is appended; then the engine's own.
    void PatchProcessDependents(const CCRef* ref, CCRecalcList& list) override;
    // The one cell a reference names (a one-cell range, a name of one cell); null otherwise.
    virtual CCCell* GetCellForRef(const CCRef* ref);
    virtual BOOL IsValidRef(const CCRef* ref);
    // The index-th value of the reference in row order; a missing cell reads empty. FALSE
    // (value empty) for kinds without values and for undefined names.
    virtual BOOL GetValue(const CCRef* ref, CCCellValue& value, int index);
    // Kind 7 only: the list emptied, the used range's text, then the defined names.
    BOOL GetDataSources(CStringArray& list, int kind) override;
    // The column names a reference spans, left to right.
    virtual BOOL GetItems(const CCRef* ref, std::vector<std::u16string>& items);
    virtual BOOL IsSingleValue(const CCRef* ref);
    // A cell reference only: the cell takes the value and goes when left empty.
    virtual BOOL SetValue(const CCRef* ref, const CCCellValue& value);
    // Record n (1 … height) of a column of the reference's rectangle: the cell n rows below its
    // top row. FALSE when the column name is bad or outside, or the record is out of range.
    virtual BOOL SetValueInCompound(const CCRef* ref, std::u16string_view column, DWORD record,
                                    const CCCellValue& value);
    // The cell a cell reference names, a 3-D reference's item on its sheet, a sheet link's
    // cell, the workbook's range item of a range and the defined name of a name; else null.
    CCItem* GetItemForRef(const CCRef* ref) override;
    // A 3-D reference: the named sheet's answer for the inner one, its own dependents there
    // as 3-D references to it. Otherwise the dependents of every defined name whose areas on
    // this sheet meet the reference, then the engine's own; each once.
    std::vector<std::unique_ptr<CCRef>> LoadDependencies(const CCRef* ref) override;
    // Through the engine; the item's own reference is a cell's, so it is never released after.
    void UnRegisterDependent(CCItem* item, const CCRef& dependent);
    // A 3-D reference unregisters this sheet's dependent on the sheet it names.
    void UnRegisterDependent(const CCRef& ref, const CCRef& dependent) override;
    // A copy of a one-area name's area (the caller owns it); null otherwise.
    CCRef* TranslateNameRef(const CCRef* ref);
    // A cell reference's cell (created when absent), a 3-D reference's on its sheet; else null.
    virtual CCItem* GetCellOrNameCell(const CCRef* ref);
    // Nothing here: the worksheet removes the item of the reference.
    virtual void RemoveNameCell(const CCRef*) {}
    static std::u16string PrintRowName(int row);
    static std::u16string PrintColumnName(int col);
    // The rectangle a cell, range, name (its first area) or 3-D reference covers on sheet
    // (set to the sheet that holds it); FALSE for anything else.
    BOOL RefToRect(const CCRef* ref, CSDataTable*& sheet, CSRange& out);

    // ---- hooks of the levels above ----
    virtual void NotifyRegionChanged(const CSRange&) {}
    // A cell a search looks at is shown by its reference (in the worksheet's name box).
    virtual void ShowReferenceText(int, int) {}
    // A search that ends without selecting a match gives the name box back to the selection.
    virtual void ShowSelectionReference() {}
    virtual BOOL IsValidated(const CSCell*) const { return FALSE; }
    // The validation rules of the range's cells go (a cut takes them with its block).
    virtual void RemoveValidationRules(const CSRange&) {}
    virtual void BeforeDeleteRange(const CSRange&) {}
    virtual void AdjustNamesForInsert(const CSRange&, bool) {}
    virtual void AdjustNamesForDelete(const CSRange&, bool) {}
    virtual void MoveNamedArea(const CSRange&, int, int) {}
    virtual void LoadNames(CArchive&) {}
    virtual void StoreNames(CArchive&) const {}
    // The item the workbook keeps for a range reference, the defined name of a name
    // reference or a name text; null at this level.
    virtual CCItem* FindRangeItem(const CCRef*) { return nullptr; }
    virtual CCItem* FindNamedRegion(const CCRef*) { return nullptr; }
    virtual CCItem* FindNamedRegionByText(std::u16string_view) { return nullptr; }

    // A merged region read from a file: the anchor spans it (created when missing); formats and
    // values are the file's, so nothing is cleared. Overlapping or bad regions are left out.
    void LoadMergedRegion(const CSRange& range);
    // The flag, the names, then the cells.
    void WriteCells(CArchive& ar) const override;
    void Read(CArchive& ar) override;
    BOOL ClearMergedAnchor(CSCell& anchor, int kinds) override;

protected:
    void OnRemoveCell(BYTE col, WORD row, CSCell* cell) override;
    // The merged list again from the anchors' spans (after cells were put back wholesale).
    void RebuildMergedList();
    // A copy of the cell at the source onto the target (paste mode as in a transfer).
    virtual void CopyCellWithOffset(int fromCol, int fromRow, int toCol, int toRow, int mode);

private:
    class CSTableTextExchange;
    // A text field entered as if typed; a locked cell of a protected sheet keeps its content.
    void PutFieldText(int col, int row, std::u16string_view text);
    void ReplicateFillCell(CSCell& cell, CSFillSeed& seed, const CSRange& source, const CSRange& target, int direction,
                           double step);
    int FillCopyCell(const CSCell& source, int col, int row, const CSFillSeed& seed, double offset);
    // Deletes every cell of the range (anchors split first).
    void DeleteRangeCells(const CSRange& range);
    CSRange CutToUsed(const CSRange& range) const;

    CSWorkbook* m_workbook;
    std::vector<CSRange> m_merged;
    // How many regions of m_merged each anchor point starts (changed only with the list): every
    // removed cell asks whether it anchors a region, which a search of the list made slow.
    std::unordered_map<unsigned long long, int> m_mergedAnchors;
    // m_merged again by position, for the lookups of a point or a rectangle.
    CSMergedRegionIndex m_mergedIndex;
    int m_releaseGuard = 0;
    int m_progressBase = 0;
    int m_progressSpan = 0;
    int m_progressOffset = 0;
    int m_progressTotal = 0;
    BOOL m_autoCalc = TRUE;
};
