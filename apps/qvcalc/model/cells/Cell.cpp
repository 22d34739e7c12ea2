#include "apps/qvcalc/model/cells/Cell.h"

#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/CellManager.h"

#include <algorithm>

CSCommentData::~CSCommentData() = default;

CSCell::~CSCell() = default;

CSCellContainer* CSCell::SheetOf(const cells::CTX& ctx)
{
    return dynamic_cast<CSCellContainer*>(ctx.GetCellManager());
}

BOOL CSCell::Contain(const CCRef* ref) const
{
    if (!ref)
        return FALSE;
    int c1, r1, c2, r2;
    if (!ref->GetRect(c1, r1, c2, r2))
        return FALSE;
    return c1 <= GetCol() && GetCol() <= c2 && r1 <= GetRow() && GetRow() <= r2;
}

BOOL CSCell::IsEmpty() const
{
    return CCCell::IsEmpty() && !CSCellFormatTable::Current()->GetAt(m_recordIndex).HasAttributes() && !IsMerged() &&
           !m_comment;
}

void CSCell::Clear(cells::CTX& ctx, int kinds)
{
    if (kinds & CSCLEAR_FORMATS)
        m_recordIndex = 0;
    if (kinds & CSCLEAR_COMMENT)
        m_comment.reset();
    CCCell::Clear(ctx, kinds);
}

void CSCell::GetFormat(CSFormat& out) const
{
    out = CSFormat(CCCell::GetFormat(), CSCellFormatTable::Current()->GetAt(m_recordIndex));
}

void CSCell::SetFormat(const CSFormat& format)
{
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(format.Record());
    putCFmt(format.Engine());
}

bool CSCell::HasDecorator(BYTE id) const
{
    return std::find(m_decorators.begin(), m_decorators.end(), id) != m_decorators.end();
}

void CSCell::RemoveFilterDecorator()
{
    auto it = std::find(m_decorators.begin(), m_decorators.end(), BYTE(2));
    if (it != m_decorators.end())
        m_decorators.erase(it);
}

void CSCell::MoveTo(cells::CTX& ctx, const CCRCRef& target)
{
    CSCellContainer* sheet = SheetOf(ctx);
    CSFormat shown, inherited;
    if (sheet) {
        sheet->MergeInheritedFormat(shown, GetCol(), GetRow());
        sheet->MergeInheritedFormat(inherited, target.GetCol(), target.GetRow());
    }
    CSFormat own;
    GetFormat(own);
    shown.Merge(own);
    CSCellFormat record = own.Record();
    record.MergeDifference(shown.Record(), inherited.Record());
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);
    CCCellFormat engine = own.Engine();
    engine.Merge(shown.Engine(), inherited.Engine());
    putCFmt(engine);

    const CCRCRef from = m_pos;
    Move(ctx, from, target, FALSE);
    m_pos = target;
    if (GetFormula())
        RegisterFormula(ctx);
    if (CCCellManager* mgr = ctx.GetCellManager())
        mgr->InitIdleRecalc(this);
}

void CSCell::OnRemove(cells::CTX&)
{
    m_comment.reset();
}

void CSCell::Save(cells::CTX& ctx, CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    WriteRef(ar, &m_pos);
    ar << m_mergeCols << m_mergeRows;
    if (m_comment)
        ar << 1 << int(m_comment->GetNoteId());
    else
        ar << 0;
    CSCellFormatTable::Current()->GetAt(m_recordIndex).WriteTo(ar);
    CCCell::Write(ctx, ar);
}

void CSCell::Read(cells::CTX& ctx, CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    std::unique_ptr<CCRef> pos(ReadRef(ar));
    if (!pos || pos->GetType() != RK_CELL)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_pos = *static_cast<const CCRCRef*>(pos.get());
    ar >> m_mergeCols >> m_mergeRows;
    if (m_mergeCols < 0 || m_mergeRows < 0 || m_mergeCols > CC_MAXCOL || m_mergeRows > CC_MAXROW)
        AfxThrowArchiveException(CArchiveException::badIndex);
    int marker = 0;
    ar >> marker;
    if (marker != 0) {
        int noteId = 0;
        ar >> noteId;
        // A note binds only to a live note of this process; none is known at this level, so
        // the comment comes without one.
        m_comment = std::make_unique<CSCommentData>(this);
    } else {
        m_comment.reset();
    }
    CSCellFormat record;
    record.ReadFrom(ar);
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);
    CCCell::Read(ctx, ar);
}
