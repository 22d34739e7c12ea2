// CSCell: one cell of a worksheet: the engine's cell plus its display record (by index in the
// current attribute table), its position, merge span, comment and decorators.
#pragma once

#include "apps/qvcalc/model/cells/CommentData.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <vector>

class CSFormat;
class CSCellContainer;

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
    CSCell(BYTE col, WORD row) : m_pos(col, row) {}
    // An empty cell at A1, to be filled by Read.
    CSCell() = default;
    ~CSCell() override;

    const CCRef* GetRef() const override { return &m_pos; }
    const CCRCRef& GetPos() const { return m_pos; }
    BYTE GetCol() const { return m_pos.GetCol(); }
    WORD GetRow() const { return m_pos.GetRow(); }
    void SetPos(BYTE col, WORD row) { m_pos.Set(col, row); }
    BOOL Contain(const CCRef* ref) const override;

    // No value, no formula, no engine or display attributes, no merge span, no comment.
    BOOL IsEmpty() const override;
    void Clear(cells::CTX& ctx, int kinds) override;

    // ---- format ----
    int GetRecordIndex() const { return m_recordIndex; }
    void SetRecordIndex(int index) { m_recordIndex = index; }
    // The cell's own record (from the current table) and engine part; no inheritance, no name.
    void GetFormat(CSFormat& out) const;
    // Replaces the cell's own format wholesale (the record interned in the current table).
    void SetFormat(const CSFormat& format);
    using CCCell::SetFormat;

    // ---- merge span (the anchor of a merged region) ----
    int GetMergeColumns() const { return m_mergeCols; }
    int GetMergeRows() const { return m_mergeRows; }
    void SetMergeSpan(int columns, int rows)
    {
        m_mergeCols = columns;
        m_mergeRows = rows;
    }
    virtual BOOL IsMerged() const { return m_mergeCols != 0 || m_mergeRows != 0; }

    // ---- comment ----
    CSCommentData* GetComment() const { return m_comment.get(); }
    // Takes the comment (null removes it).
    void SetComment(std::unique_ptr<CSCommentData> comment) { m_comment = std::move(comment); }

    // ---- decorators (2 auto-filter button, 3 pivot filter button) ----
    void AddDecorator(BYTE id) { m_decorators.push_back(id); }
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
    int m_recordIndex = 0;
    CCRCRef m_pos;
    std::vector<BYTE> m_decorators;
    int m_mergeCols = 0;
    int m_mergeRows = 0;
    std::unique_ptr<CSCommentData> m_comment;
};
