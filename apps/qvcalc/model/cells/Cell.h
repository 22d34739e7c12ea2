// CSCell: one cell of a worksheet: the engine's cell plus its display record (by index in the
// current attribute table), its position, merge span, comment and decorators.
#pragma once

#include "apps/qvcalc/model/cells/CommentData.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/Ref.h"

#include <cstddef>
#include <memory>
#include <vector>

class CSFormat;
class CSCellContainer;
class CSConditionalFormat;

// What a paste carries to each target cell.
struct CSPasteOptions {
    int mode = 0;  // nonzero: dependents outside the pasted area are not carried
    int kind = 0;  // 0 parts; 1 add, 2 subtract, 3 multiply, 4 divide; 5 link; 6 edit source
    BYTE parts = 7; // bit 0 values, bit 1 formulas, bit 2 formats
    CCCellManager* sourceSheet = nullptr;
    int area[4] = {0, 0, 0, 0}; // the whole paste's target: left, top, right, bottom
};

// Clear kinds of CCCell::Clear.
enum : int {
    CSCLEAR_VALUES = 1,
    CSCLEAR_FORMULAS = 2,
    CSCLEAR_FORMATS = 4,
    CSCLEAR_COMMENT = 8,
    CSCLEAR_ALL = 15,
};

class CSCell : public CCCell {
public:
    CSCell(BYTE col, WORD row);
    // An empty cell at A1, to be filled by Read.
    CSCell();
    ~CSCell() override;

    // Cells come from blocks of their own, many to a block (a heap block apiece cost a tenth of
    // an import and 16 bytes a cell); a block whose cells have all gone goes back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    const CCRef* GetRef() const override { return &m_pos; }
    const CCRCRef& GetPos() const { return m_pos; }
    BYTE GetCol() const { return m_pos.GetCol(); }
    WORD GetRow() const { return m_pos.GetRow(); }
    void SetPos(BYTE col, WORD row) { m_pos.Set(col, row); }
    BOOL Contain(const CCRef* ref) const override;

    // No value, no formula, no engine or display attributes, no merge span, no comment.
    BOOL IsEmpty() const override;
    // Kinds 4 or 15 on a merge anchor let the sheet split and clear the region.
    void Clear(cells::CTX& ctx, int kinds) override;

    // The worksheet that holds the cell (set by the storage); null while it is on its own.
    CSCellContainer* GetSheet() const { return m_sheet; }
    void SetSheet(CSCellContainer* sheet) { m_sheet = sheet; }

    // ---- values with change notification ----
    void SetValue(cells::CTX& ctx, const CCCellValue& value) override;
    BOOL SetFormula(cells::CTX& ctx, CCFormula* formula) override;
    void Recalc(cells::CTX& ctx) override;
    // A number takes the number format its row, column and sheet records give a General (or
    // fixed) format, so that a precision set on a line shows in the line's formulas.
    void UpdateNumberFormat(cells::CTX& ctx) override;
    // A hyperlink formula gives the record underline, text colour 12 and vertical centring.
    void OnValueChanged(cells::CTX& ctx) override;
    // With words checked as typed, a text holding a word the check rejects gains the spelling
    // mark; otherwise a mark it had goes.
    void UpdateSpellingMark();

    // ---- protection: the cell's own attribute, else what the sheet gives the position ----
    BOOL IsLocked() const override;
    BOOL IsHidden() const override;
    BOOL IsEditSource() const override;
    BOOL IsErrorHidden() const override;
    BOOL IsZeroHidden() const override;
    // What the cell shows: 13 locked (14 also hidden) and 12 hidden on a protected sheet, else
    // the value kind, with a number as 3 plus its sub-kind.
    int GetContentKind() const;

    // ---- format ----
    int GetRecordIndex() const { return m_recordIndex; }
    void SetRecordIndex(int index) { m_recordIndex = index; }
    // The cell's own record (from the current table) and engine part; no inheritance, no name.
    void GetFormat(CSFormat& out) const;
    // Replaces the cell's own format wholesale (the record interned in the current table).
    void SetFormat(const CSFormat& format);
    using CCCell::SetFormat;
    // Merges the inherited and the cell's own format into out; answers the combined mask of
    // what was set.
    DWORD GetDisplayFormat(CSFormat& out, bool withConditional) const;
    // The format to paint with: the first holding condition's of the cell's own conditional
    // format (else the column's, the row's, the sheet's), else the cell's own format.
    void GetConditionalDisplayFormat(CSFormat& out) const;
    // True when the cell's own conditional format has a holding condition.
    bool EvaluateConditionalFormat() const;

    // ---- conditional format ----
    CSConditionalFormat* GetConditionalFormat() const { return m_extras ? m_extras->conditional.get() : nullptr; }
    // The cell keeps a copy (the same record is kept as it is) and the sheet listens for it.
    void SetConditionalFormat(cells::CTX& ctx, const CSConditionalFormat* format);
    void DropConditionalFormat(cells::CTX& ctx);
    // The extras of transfers and snapshots: 1 and the conditions when present, 2 and the
    // validation rule, 3 for the always-calculated mark, then 0.
    void WriteExtras(cells::CTX& ctx, CArchive& ar) const;
    void ReadExtras(cells::CTX& ctx, CArchive& ar);
    // The source's conditional format (shifted by the distance), comment and always-calculated
    // mark.
    void CopyExtras(cells::CTX& ctx, const CSCell& source);
    // What applying a format stored: the record's index and the engine part. A reader that
    // gives many cells one format gives each cell after the first this result
    // (SetValueAndAppliedFormat) where nothing it was worked out from differs: the cell's
    // record and engine part before, what the position inherits, the format. valueDependent:
    // the cell's value took part too (a number format's single part), so it is no one else's.
    struct Applied {
        int record = 0;
        CCCellFormat engine;
        bool valueDependent = false;
    };
    // Stores what the format sets unless the cell inherits the same; notifies. applied (when
    // given) receives what was stored.
    void ApplyFormat(cells::CTX& ctx, const CSFormat& format, Applied* applied = nullptr);
    void SetValueAndApplyFormat(cells::CTX& ctx, const CCCellValue& value, const CSFormat& format,
                                Applied* applied = nullptr);
    // SetValueAndApplyFormat (ApplyFormat without a value) with the result another cell's gave.
    void SetValueAndAppliedFormat(cells::CTX& ctx, const CCCellValue* value, const Applied& applied);
    // Alignment and number format implied by the value, where nothing sets them.
    void ApplyValueDrivenFormat(CSFormat& format) const;
    // Stores the whole effective format in the cell itself.
    void FlattenFormat(bool withConditional);
    // Removes from the cell's own format what it inherits anyway.
    void RemoveInheritedFormat(cells::CTX& ctx, bool includeBase);
    // Pastes the source item's parts (or an operation with it) into this cell.
    virtual void PasteFrom(cells::CTX& ctx, CCItem* source, const CSPasteOptions& options);

    // ---- merge span (the anchor of a merged region) ----
    int GetMergeColumns() const { return m_extras ? m_extras->mergeCols : 0; }
    int GetMergeRows() const { return m_extras ? m_extras->mergeRows : 0; }
    // Spans past the sheet's 256 columns and 65,536 rows are not kept (a valid range gives none).
    void SetMergeSpan(int columns, int rows);
    virtual BOOL IsMerged() const { return GetMergeColumns() != 0 || GetMergeRows() != 0; }

    // ---- comment ----
    CSCommentData* GetComment() const { return m_extras ? m_extras->comment.get() : nullptr; }
    // A comment, a conditional format (which listens to the sheet) or decorators.
    bool HasExtras() const { return m_extras != nullptr; }
    // Takes the comment (null removes it).
    void SetComment(std::unique_ptr<CSCommentData> comment);

    // ---- the mark of a formula the workbook's file had calculated every time ----
    // The mark stays with the cell wherever it moves and goes with it; a save in that format
    // marks the cell's formula again while it holds one.
    bool IsAlwaysCalculated() const { return m_extras && m_extras->alwaysCalculated; }
    void SetAlwaysCalculated(bool on);

    // ---- decorators (2 auto-filter button, 3 pivot filter button) ----
    void AddDecorator(BYTE id);
    bool HasDecorator(BYTE id) const;
    void RemoveFilterDecorator();

    // The cell's move to another single position: the cell keeps showing the format it showed
    // (its own format is rebased on what the target inherits), the engine moves it.
    virtual void MoveTo(cells::CTX& ctx, const CCRCRef& target);
    // The storage removes the cell: comment and sheet-held parts go.
    virtual void OnRemove(cells::CTX& ctx);
    // Position, merge span, comment marker (and note identity), record, engine part.
    virtual void Save(cells::CTX& ctx, CArchive& ar) const;
    // Reads that form; the record is interned in the current table. A position other than a
    // single cell is an archive error.
    void Read(cells::CTX& ctx, CArchive& ar) override;

    // The sheet a context works on, when it is a worksheet.
    static CSCellContainer* SheetOf(const cells::CTX& ctx);

private:
    struct State;
    State Remember() const;
    void StoreAppliedFormat(cells::CTX& ctx, const CSFormat& format, const State& old, Applied* applied);
    // The sheet's inherited format at the position, without the cell's own.
    void MergeInherited(CSFormat& format, int col, int row) const;
    BOOL Attribute(WORD attribute) const;
    void NotifyValue(const CCCellValue& oldValue);
    void NotifyFormat(const State& old);

    // What few cells have, apart: one pointer a cell rather than three keeps a cell small (a
    // sheet holds a million cells).
    struct Extras {
        Extras();
        ~Extras();
        std::vector<BYTE> decorators;
        std::unique_ptr<CSCommentData> comment;
        std::unique_ptr<CSConditionalFormat> conditional;
        // The span of a merged region's anchor.
        WORD mergeCols = 0;
        WORD mergeRows = 0;
        bool alwaysCalculated = false;
    };
    Extras& MakeExtras();

    // 88 bytes in all (the engine's cell 56): the record index lies in the padding the
    // position leaves.
    [[no_unique_address]] CCRCRef m_pos;
    int m_recordIndex = 0;
    CSCellContainer* m_sheet = nullptr;
    std::unique_ptr<Extras> m_extras;
};
