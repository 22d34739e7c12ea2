#include "apps/qvcalc/model/cells/Cell.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/TextSpelling.h"

#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>

struct CSCell::State {
    CSCellFormat record;
    CCCellFormat engine;
    CCCellValue value;
};

CSCommentData::~CSCommentData() = default;

// A sheet of a million cells holds a million of these, each in a place of its own size.
static_assert(sizeof(void*) != 8 || sizeof(CSCell) <= 88, "a cell stays within 88 bytes");

namespace {

// Address checking builds take every cell from the heap, so that a cell used after it went is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QVCALC_POOL_CELLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVCALC_POOL_CELLS 0
#endif
#endif
#ifndef QVCALC_POOL_CELLS
#define QVCALC_POOL_CELLS 1
#endif

// Blocks of 64 KB on their own alignment, so that a cell's block is found from its address; the
// block's head counts its cells and chains its free places. Blocks with room are listed; a cell
// goes into the first of them. A block left empty goes back to the heap, but for one kept for the
// next cells (a cell made and removed again and again does not take and give a block each time).
class CellPool {
public:
    static constexpr std::size_t kSlot = (sizeof(CSCell) + alignof(CSCell) - 1) & ~(alignof(CSCell) - 1);

    static CellPool& Get()
    {
        // Never destroyed: cells of objects that outlive the statics still go back to it.
        static CellPool* pool = new CellPool;
        return *pool;
    }

    void* Take()
    {
        const Hold hold(m_busy);
        Block* b = m_room;
        if (!b) {
            if (m_spare) {
                b = m_spare;
                m_spare = nullptr;
            } else {
                void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
                if (!memory)
                    throw std::bad_alloc();
                b = new (memory) Block;
            }
            List(b);
        }
        void* place;
        if (b->free) {
            place = b->free;
            b->free = b->free->next;
        } else {
            place = reinterpret_cast<char*>(b) + kHead + std::size_t(b->carved++) * kSlot;
        }
        ++b->live;
        if (!b->free && b->carved == kSlots)
            Unlist(b);
        return place;
    }

    void Give(void* place)
    {
        auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(place) & ~std::uintptr_t(kBlockBytes - 1));
        const Hold hold(m_busy);
        if (--b->live == 0) {
            if (b->listed)
                Unlist(b);
            if (m_spare) {
                b->~Block();
                std::free(b);
            } else {
                *b = Block();
                m_spare = b;
            }
            return;
        }
        auto* slot = static_cast<Slot*>(place);
        slot->next = b->free;
        b->free = slot;
        if (!b->listed)
            List(b);
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 16;
    struct Slot {
        Slot* next;
    };
    struct Block {
        Block* prev = nullptr; // in the list of blocks with room
        Block* next = nullptr;
        Slot* free = nullptr;  // places given back
        unsigned live = 0;     // cells in the block
        unsigned carved = 0;   // places handed out at least once, from the block's start
        bool listed = false;
    };
    static constexpr std::size_t kHead = (sizeof(Block) + 15) & ~std::size_t(15);
    static constexpr unsigned kSlots = unsigned((kBlockBytes - kHead) / kSlot);

    void List(Block* b)
    {
        b->prev = nullptr;
        b->next = m_room;
        if (m_room)
            m_room->prev = b;
        m_room = b;
        b->listed = true;
    }
    void Unlist(Block* b)
    {
        (b->prev ? b->prev->next : m_room) = b->next;
        if (b->next)
            b->next->prev = b->prev;
        b->prev = b->next = nullptr;
        b->listed = false;
    }

    // The program makes its cells on one thread: a flag, not a mutex (two calls a cell), keeps a
    // second one waiting.
    struct Hold {
        explicit Hold(std::atomic_flag& busy) : busy(busy)
        {
            while (busy.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Hold() { busy.clear(std::memory_order_release); }
        std::atomic_flag& busy;
    };

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    Block* m_room = nullptr;
    Block* m_spare = nullptr;
};

} // namespace

void* CSCell::operator new(std::size_t size)
{
    if (!QVCALC_POOL_CELLS || size > CellPool::kSlot)
        return ::operator new(size);
    return CellPool::Get().Take();
}

void CSCell::operator delete(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (!QVCALC_POOL_CELLS || size > CellPool::kSlot) {
        ::operator delete(block);
        return;
    }
    CellPool::Get().Give(block);
}

CSCell::CSCell(BYTE col, WORD row) : m_pos(col, row) {}
CSCell::CSCell() = default;
CSCell::~CSCell() = default;

CSCell::Extras::Extras() = default;
CSCell::Extras::~Extras() = default;

void CSCell::SetMergeSpan(int columns, int rows)
{
    // Few cells anchor a merge: the span lives with the other rare parts.
    if (columns != 0 || rows != 0) {
        Extras& extras = MakeExtras();
        extras.mergeCols = WORD(columns);
        extras.mergeRows = WORD(rows);
    } else if (m_extras) {
        m_extras->mergeCols = m_extras->mergeRows = 0;
    }
}

CSCell::Extras& CSCell::MakeExtras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

void CSCell::SetComment(std::unique_ptr<CSCommentData> comment)
{
    if (comment || m_extras)
        MakeExtras().comment = std::move(comment);
}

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
           !GetComment() && !GetConditionalFormat();
}

void CSCell::Clear(cells::CTX& ctx, int kinds)
{
    if ((kinds == CSCLEAR_FORMATS || kinds == CSCLEAR_ALL) && IsMerged() && m_sheet &&
        m_sheet->ClearMergedAnchor(*this, kinds))
        return;
    const State old = Remember();
    if (kinds & CSCLEAR_FORMATS)
        m_recordIndex = 0;
    if ((kinds & CSCLEAR_COMMENT) && m_extras)
        m_extras->comment.reset();
    CCCell::Clear(ctx, kinds);
    DropConditionalFormat(ctx);
    NotifyFormat(old);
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

void CSCell::SetAlwaysCalculated(bool on)
{
    if (on || m_extras)
        MakeExtras().alwaysCalculated = on;
}

void CSCell::AddDecorator(BYTE id)
{
    MakeExtras().decorators.push_back(id);
}

bool CSCell::HasDecorator(BYTE id) const
{
    return m_extras && std::find(m_extras->decorators.begin(), m_extras->decorators.end(), id) != m_extras->decorators.end();
}

void CSCell::RemoveFilterDecorator()
{
    if (!m_extras)
        return;
    std::vector<BYTE>& decorators = m_extras->decorators;
    auto it = std::find(decorators.begin(), decorators.end(), BYTE(2));
    if (it != decorators.end())
        decorators.erase(it);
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

void CSCell::OnRemove(cells::CTX& ctx)
{
    if (m_extras)
        m_extras->comment.reset();
    DropConditionalFormat(ctx);
}

void CSCell::Save(cells::CTX& ctx, CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    WriteRef(ar, &m_pos);
    ar << GetMergeColumns() << GetMergeRows();
    if (const CSCommentData* comment = GetComment()) {
        CSNoteTable::Get().HandOut(comment->GetNoteId());
        ar << 1 << int(comment->GetNoteId());
    } else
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
    int mergeCols = 0, mergeRows = 0;
    ar >> mergeCols >> mergeRows;
    if (mergeCols < 0 || mergeRows < 0 || mergeCols > CC_MAXCOL || mergeRows > CC_MAXROW)
        AfxThrowArchiveException(CArchiveException::badIndex);
    SetMergeSpan(mergeCols, mergeRows);
    int marker = 0;
    ar >> marker;
    if (marker != 0) {
        int noteId = 0;
        ar >> noteId;
        // An in-process form binds the note through the identities handed out here (anything
        // else leaves the comment without a note); a file's form keeps the stored id until the
        // drawing layer binds it to the note it read.
        std::unique_ptr<CSCommentData>& comment = MakeExtras().comment;
        comment = std::make_unique<CSCommentData>(this);
        CSNoteTable& notes = CSNoteTable::Get();
        if (!notes.IsBinding())
            comment->SetStoredNoteId(DWORD(noteId));
        else if (notes.Binds(DWORD(noteId)))
            comment->SetNote(DWORD(noteId));
    } else if (m_extras) {
        m_extras->comment.reset();
    }
    CSCellFormat record;
    record.ReadFrom(ar);
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);
    CCCell::Read(ctx, ar);
}

// ---- formats ----

CSCell::State CSCell::Remember() const
{
    return State{CSCellFormatTable::Current()->GetAt(m_recordIndex), CCCell::GetFormat(), GetValue()};
}

void CSCell::MergeInherited(CSFormat& format, int col, int row) const
{
    if (m_sheet)
        m_sheet->MergeInheritedFormat(format, col, row);
}

DWORD CSCell::GetDisplayFormat(CSFormat& out, bool withConditional) const
{
    CSFormat q;
    MergeInherited(q, GetCol(), GetRow());
    DWORD mask = (q.Record().flags & CSCF_ATTRIBUTES) | (DWORD(q.Engine().GetSetMask()) << CSFMT_ENGINE_SHIFT);
    out.Engine().Merge(q.Engine());
    out.Record().Merge(q.Record());
    CSFormat own;
    if (withConditional)
        GetConditionalDisplayFormat(own);
    else
        GetFormat(own);
    if (own.Record().flags) {
        out.Record().Merge(own.Record());
        mask |= own.Record().flags & CSCF_ATTRIBUTES;
        if (own.Record().IsSet(CSCF_NOFILL) && !own.Record().IsSet(CSCF_BACKGROUND))
            out.Record().flags &= ~CSCF_BACKGROUND;
    }
    if (!own.Engine().IsEmpty()) {
        out.Engine().Merge(own.Engine());
        mask |= DWORD(own.Engine().GetSetMask()) << CSFMT_ENGINE_SHIFT;
    }
    return mask;
}

void CSCell::GetConditionalDisplayFormat(CSFormat& out) const
{
    CSConditionalFormat* cf = GetConditionalFormat();
    if (!cf && m_sheet)
        cf = m_sheet->GetInheritedConditionalFormat(GetCol(), GetRow());
    if (cf && m_sheet && cf->Evaluate(*m_sheet->ctx(), GetValue(), out))
        return;
    GetFormat(out);
}

bool CSCell::EvaluateConditionalFormat() const
{
    CSFormat scratch;
    CSConditionalFormat* cf = GetConditionalFormat();
    return cf && m_sheet && cf->Evaluate(*m_sheet->ctx(), GetValue(), scratch);
}

void CSCell::SetConditionalFormat(cells::CTX& ctx, const CSConditionalFormat* format)
{
    if (CSConditionalFormat* own = GetConditionalFormat()) {
        if (m_sheet)
            m_sheet->ListenToRegion(false, *own);
        if (own != format) {
            own->UnregisterDependents(ctx, m_pos);
            m_extras->conditional.reset();
        }
    }
    if (format && GetConditionalFormat() != format) {
        std::unique_ptr<CSConditionalFormat>& own = MakeExtras().conditional;
        own = std::make_unique<CSConditionalFormat>(*format);
        own->RegisterDependents(ctx, m_pos);
    }
    if (CSConditionalFormat* own = GetConditionalFormat()) {
        own->SetOwner(this, &ctx);
        if (m_sheet)
            m_sheet->ListenToRegion(true, *own);
    }
}

void CSCell::DropConditionalFormat(cells::CTX&)
{
    CSConditionalFormat* own = GetConditionalFormat();
    if (!own)
        return;
    if (m_sheet)
        m_sheet->ListenToRegion(false, *own);
    m_extras->conditional.reset();
}

void CSCell::WriteExtras(cells::CTX& ctx, CArchive& ar) const
{
    if (const CSConditionalFormat* own = GetConditionalFormat()) {
        ar << 1;
        CSConditionalFormat::WriteConditions(ar, *own, ctx);
    }
    if (const CSDoc* sheet = dynamic_cast<const CSDoc*>(m_sheet))
        if (const CSValidationRule* rule = sheet->GetValidationRule(GetCol(), GetRow())) {
            ar << 2 << BYTE(GetCol()) << WORD(GetRow());
            rule->WriteArchive(ar);
        }
    if (IsAlwaysCalculated())
        ar << 3;
    ar << 0;
}

void CSCell::ReadExtras(cells::CTX& ctx, CArchive& ar)
{
    int marker = 0;
    ar >> marker;
    if (marker == 1) {
        CSConditionalFormat read;
        CSConditionalFormat::ReadConditions(ar, read, ctx);
        SetConditionalFormat(ctx, &read);
        ar >> marker;
    }
    if (marker == 2) {
        BYTE col = 0;
        WORD row = 0;
        auto rule = std::make_unique<CSValidationRule>();
        ar >> col >> row;
        rule->ReadArchive(ar);
        // The rule belongs to this cell wherever it was written from.
        if (CSDoc* sheet = dynamic_cast<CSDoc*>(m_sheet))
            sheet->SetValidationRule(GetCol(), GetRow(), std::move(rule));
        ar >> marker;
    }
    if (marker == 3) {
        SetAlwaysCalculated(true);
        ar >> marker;
    }
    if (marker != 0)
        AfxThrowArchiveException(CArchiveException::badClass);
}

void CSCell::CopyExtras(cells::CTX& ctx, const CSCell& source)
{
    if (source.IsAlwaysCalculated())
        SetAlwaysCalculated(true);
    if (CSConditionalFormat* cf = source.GetConditionalFormat()) {
        CSConditionalFormat shifted(*cf);
        shifted.UpdateReferences(int(GetCol()) - int(source.GetCol()), int(GetRow()) - int(source.GetRow()));
        SetConditionalFormat(ctx, &shifted);
    }
    const CSDoc* from = dynamic_cast<const CSDoc*>(source.GetSheet());
    CSDoc* to = dynamic_cast<CSDoc*>(m_sheet);
    if (from && to)
        if (const CSValidationRule* rule = from->GetValidationRule(source.GetCol(), source.GetRow())) {
            auto copy = std::make_unique<CSValidationRule>(*rule);
            copy->attributes = rule->attributes;
            copy->ResetTestFormula();
            copy->OffsetFormulaTexts(GetCol(), GetRow(), source.GetCol(), source.GetRow(), ctx);
            to->SetValidationRule(GetCol(), GetRow(), std::move(copy));
        }
    if (const CSCommentData* note = source.GetComment()) {
        auto copy = std::make_unique<CSCommentData>(this);
        copy->SetText(note->GetText());
        MakeExtras().comment = std::move(copy);
    }
}

void CSCell::StoreAppliedFormat(cells::CTX& ctx, const CSFormat& f, const State& old, Applied* applied)
{
    CSFormat inherited;
    if (m_sheet)
        m_sheet->GetBaseFormat(inherited);
    // What only the base format gives counts as not inherited, so the cell stores it.
    inherited.Record().flags &= ~CSCF_HALIGN;
    inherited.Engine().Clear(CF_NUMBERFORMAT | CF_NFTYPE | CF_NFPRECISION | CF_NFCOMMAS);
    MergeInherited(inherited, GetCol(), GetRow());

    CSCellFormat record = old.record;
    record.MergeDifference(f.Record(), inherited.Record());
    if (f.Record().IsSet(CSCF_BACKGROUND)) {
        record.SetBackground(NearestAppPaletteEntry(f.Record().background));
        record.flags &= ~CSCF_NOFILL;
    } else if (f.Record().IsSet(CSCF_NOFILL)) {
        // Under a filled row or column the cell keeps its want of a fill, or the line's shows.
        record.flags &= ~CSCF_BACKGROUND;
        if (inherited.Record().IsSet(CSCF_BACKGROUND))
            record.flags |= CSCF_NOFILL;
        else
            record.flags &= ~CSCF_NOFILL;
    }
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);

    CCCellFormat engine = old.engine;
    // A single part (type, decimals, separators) changes the number format the cell shows: a
    // number with none of its own shows its value's, and the result is the cell's own format.
    const WORD parts = f.Engine().GetSetMask() & (CF_NFTYPE | CF_NFPRECISION | CF_NFCOMMAS);
    const bool valueDependent = parts && !f.Engine().IsNumberFormat() && !engine.IsNumberFormat();
    if (valueDependent) {
        const CCNumberFormat shown = GetValue().IsNumber() ? GetValue().GetNumberFormat() : engine.GetNumberFormatW();
        engine.SetNumberFormat(shown);
    }
    engine.Merge(f.Engine(), inherited.Engine());
    putCFmt(engine);
    if (applied) {
        applied->record = m_recordIndex;
        applied->engine = engine;
        applied->valueDependent = valueDependent;
    }
    UpdateNumberFormat(ctx);
}

void CSCell::ApplyFormat(cells::CTX& ctx, const CSFormat& f, Applied* applied)
{
    const State old = Remember();
    StoreAppliedFormat(ctx, f, old, applied);
    NotifyFormat(old);
}

void CSCell::SetValueAndApplyFormat(cells::CTX& ctx, const CCCellValue& value, const CSFormat& f, Applied* applied)
{
    const State old = Remember();
    // The value's setter has queued the cell as changed already.
    CCCell::SetValue(ctx, value);
    StoreAppliedFormat(ctx, f, old, applied);
    NotifyFormat(old);
}

void CSCell::SetValueAndAppliedFormat(cells::CTX& ctx, const CCCellValue* value, const Applied& applied)
{
    // Held notices want only the place (a load's); the state before is taken for the others.
    const bool held = !m_sheet || m_sheet->AreCellNoticesHeld();
    const State old = held ? State() : Remember();
    if (value)
        CCCell::SetValue(ctx, *value);
    m_recordIndex = applied.record;
    putCFmt(applied.engine);
    UpdateNumberFormat(ctx);
    NotifyFormat(old);
}

void CSCell::ApplyValueDrivenFormat(CSFormat& f) const
{
    DWORD mask = GetDisplayFormat(f, true);
    const CCCellValue& v = GetValue();
    if (!(mask & CSCF_HALIGN)) {
        if (v.IsText() || (GetFormula() && m_sheet && m_sheet->IsShowingFormulas()))
            f.Record().SetHAlign(0);
        else if (v.IsNumber())
            f.Record().SetHAlign(2);
        else if (v.IsError())
            f.Record().SetHAlign(1);
    }
    if (!(mask & (DWORD(CF_NUMBERFORMAT) << CSFMT_ENGINE_SHIFT)) && v.IsNumber())
        f.Engine().SetNumberFormat(v.GetNumberFormat());
}

void CSCell::FlattenFormat(bool withConditional)
{
    CSFormat f;
    f.Engine().Clear(CF_ALL);
    GetDisplayFormat(f, withConditional);
    SetFormat(f);
}

void CSCell::RemoveInheritedFormat(cells::CTX&, bool includeBase)
{
    CSFormat inherited;
    if (includeBase && m_sheet)
        m_sheet->GetBaseFormat(inherited);
    MergeInherited(inherited, GetCol(), GetRow());
    CSCellFormat record = CSCellFormatTable::Current()->GetAt(m_recordIndex);
    record.ClearMatching(inherited.Record());
    CCCellFormat engine = CCCell::GetFormat();
    engine.Clear(CF_ALL, inherited.Engine());
    m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);
    putCFmt(engine);
}

// ---- protection ----

BOOL CSCell::Attribute(WORD attribute) const
{
    const CCCellFormat& own = CCCell::GetFormat();
    if (own.GetSetMask() & attribute)
        return (own.GetAttributes() & (attribute >> 4)) != 0;
    return m_sheet ? m_sheet->GetInheritedAttribute(attribute, GetCol(), GetRow()) : FALSE;
}

BOOL CSCell::IsLocked() const
{
    return Attribute(CF_LOCK);
}

BOOL CSCell::IsHidden() const
{
    return Attribute(CF_HIDE);
}

BOOL CSCell::IsEditSource() const
{
    return Attribute(CF_EDITSOURCE);
}

BOOL CSCell::IsErrorHidden() const
{
    return Attribute(CF_HIDEERROR);
}

BOOL CSCell::IsZeroHidden() const
{
    return Attribute(CF_HIDEZERO);
}

int CSCell::GetContentKind() const
{
    if (m_sheet && m_sheet->IsProtected()) {
        bool locked = IsLocked(), hidden = IsHidden();
        if (locked)
            return hidden ? 14 : 13;
        if (hidden)
            return 12;
    }
    const CCCellValue& v = GetValue();
    return v.IsNumber() ? 3 + v.GetSubKind() : v.GetKind();
}

// ---- changes and their notification ----

namespace {

bool IsHiddenValue(const CCCellValue& v, bool errorsHidden, bool zerosHidden)
{
    return (errorsHidden && v.IsError()) || (zerosHidden && v.IsNumber() && v.GetDouble() == 0);
}

// The value as the cell shows it: hidden errors and zeros show as empty.
CCCellValue Shown(const CCCellValue& v, bool errorsHidden, bool zerosHidden)
{
    if (IsHiddenValue(v, errorsHidden, zerosHidden))
        return CCCellValue();
    return v;
}

bool SameRecordFields(const CSCellFormat& a, const CSCellFormat& b)
{
    BYTE x[CSCellFormat::kArchiveSize], y[CSCellFormat::kArchiveSize];
    a.Store(x);
    b.Store(y);
    return std::equal(x, x + CSCellFormat::kArchiveSize, y) && a.sizeTwentieths == b.sizeTwentieths;
}

} // namespace

void CSCell::NotifyValue(const CCCellValue& oldValue)
{
    if (m_sheet && m_sheet->AreCellNoticesHeld())
        return m_sheet->NoteHeldChange(GetCol(), GetRow());
    if (!m_sheet || (m_sheet->IsProtected() && IsHidden()))
        return;
    // The hiding attributes are inherited lookups, asked only of the values they can hide (an
    // error, a zero): every field of an import comes here.
    auto isZero = [](const CCCellValue& v) { return v.IsNumber() && v.GetDouble() == 0; };
    const bool errors = (oldValue.IsError() || GetValue().IsError()) && IsErrorHidden();
    const bool zeros = (isZero(oldValue) || isZero(GetValue())) && IsZeroHidden();
    // A shown value is the value itself unless it is hidden, so neither is copied.
    std::optional<CCCellValue> empty;
    auto shown = [&](const CCCellValue& v) -> const CCCellValue& {
        if (!IsHiddenValue(v, errors, zeros))
            return v;
        if (!empty)
            empty.emplace();
        return *empty;
    };
    const CCCellValue& before = shown(oldValue);
    const CCCellValue& after = shown(GetValue());
    if (!m_sheet->IsShowingFormulas() && before == after)
        return;
    const CSFormat now(CCCell::GetFormat(), CSCellFormatTable::Current()->GetAt(m_recordIndex));
    m_sheet->NotifyCellChanged(*this, before, now, after, now);
}

void CSCell::NotifyFormat(const State& old)
{
    if (!m_sheet)
        return;
    if (m_sheet->AreCellNoticesHeld())
        return m_sheet->NoteHeldChange(GetCol(), GetRow());
    const State now = Remember();
    // The old format's own attributes decide for the old value, the new one's for the new.
    auto attribute = [&](const CCCellFormat& f, WORD a) {
        if (f.GetSetMask() & a)
            return (f.GetAttributes() & (a >> 4)) != 0;
        return m_sheet->GetInheritedAttribute(a, GetCol(), GetRow()) != 0;
    };
    auto shown = [&](const State& s) {
        if (m_sheet->IsProtected() && attribute(s.engine, CF_HIDE))
            return CCCellValue();
        return Shown(s.value, attribute(s.engine, CF_HIDEERROR), attribute(s.engine, CF_HIDEZERO));
    };
    CCCellValue before = shown(old), after = shown(now);
    if (!m_sheet->IsShowingFormulas() && before == after && SameRecordFields(old.record, now.record) &&
        old.engine.IsSame(now.engine))
        return;
    m_sheet->NotifyCellChanged(*this, before, CSFormat(old.engine, old.record), after,
                               CSFormat(now.engine, now.record));
}

void CSCell::SetValue(cells::CTX& ctx, const CCCellValue& value)
{
    CCCellValue old = GetValue();
    CCCell::SetValue(ctx, value);
    NotifyValue(old);
}

BOOL CSCell::SetFormula(cells::CTX& ctx, CCFormula* formula)
{
    CCCellValue old = GetValue();
    BOOL ok = CCCell::SetFormula(ctx, formula);
    NotifyValue(old);
    return ok;
}

void CSCell::Recalc(cells::CTX& ctx)
{
    CCCellValue old = GetValue();
    CSFormat before;
    GetFormat(before);
    CCCell::Recalc(ctx);
    UpdateNumberFormat(ctx);
    if (m_sheet && m_sheet->AreCellNoticesHeld()) {
        m_sheet->NoteHeldChange(GetCol(), GetRow());
    } else if (m_sheet) {
        CSFormat after;
        GetFormat(after);
        // Unnamed formats never compare equal, so the format change is always reported.
        if (!CSFormat::IsEqual(before, after))
            m_sheet->NotifyCellChanged(*this, GetValue(), before, GetValue(), after);
    }
    NotifyValue(old);
}

void CSCell::UpdateNumberFormat(cells::CTX& ctx)
{
    if (GetValue().IsNumber() && !GetValue().IsLogical() && m_sheet) {
        CCNumberFormat n = GetValue().GetNumberFormat();
        m_sheet->ApplyInheritedNumberFormat(GetRow(), n, GetCol());
        if (!(n == GetValue().GetNumberFormat())) {
            CCCellValue v = GetValue();
            v.SetNumberFormat(n);
            StoreValue(v);
        }
    }
    CCCell::UpdateNumberFormat(ctx);
}

void CSCell::UpdateSpellingMark()
{
    // A typed text with a word the spelling check rejects carries the spelling mark.
    const CCCellValue& value = GetValue();
    const bool mark = CSAppSettings::Get().autoRecognize && value.IsText() && !GetFormula() &&
                      !CheckTextSpelling(value.GetText().c_str(), nullptr);
    CSCellFormatTable* table = CSCellFormatTable::Current();
    const CSCellFormat& now = table->GetAt(m_recordIndex);
    // The record is copied only to change it (most values leave it as it is).
    if (!mark && !(now.IsSet(CSCF_SPELLMARK) && (now.alignment & 0x20)))
        return;
    CSCellFormat record = now;
    if (mark)
        record.SetSpellMark(true);
    else
        record.flags &= ~CSCF_SPELLMARK;
    m_recordIndex = table->FindOrAdd(record);
}

void CSCell::OnValueChanged(cells::CTX& ctx)
{
    CCCell::OnValueChanged(ctx);
    UpdateSpellingMark();
    CSCellFormatTable* table = CSCellFormatTable::Current();
    // The table adds a record only when it holds no equal one, so a record left as it is keeps
    // its index (an index out of the table reads as entry 0): no search of the table for every
    // value stored.
    if (!IsHyperLink()) {
        if (m_recordIndex < 0 || m_recordIndex >= table->GetSize())
            m_recordIndex = 0;
        return;
    }
    CSCellFormat record = table->GetAt(m_recordIndex);
    record.SetUnderline(true);
    record.SetTextColor(12);
    record.SetVAlign(1);
    m_recordIndex = table->FindOrAdd(record);
}

// ---- pasting ----

void CSCell::PasteFrom(cells::CTX& ctx, CCItem* sourceItem, const CSPasteOptions& o)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (mgr && mgr->IsProtLock(this, TRUE))
        return;
    const State old = Remember();
    CCCell* source = sourceItem ? sourceItem->GetCell() : nullptr;
    const auto* sourceCell = dynamic_cast<const CSCell*>(source);
    const bool formats = (o.parts & 4) && sourceCell;
    auto pasteFormats = [&] {
        if (!formats)
            return;
        CSCellFormat record = CSCellFormatTable::Current()->GetAt(m_recordIndex);
        record.Merge(CSCellFormatTable::Current()->GetAt(sourceCell->GetRecordIndex()));
        m_recordIndex = CSCellFormatTable::Current()->FindOrAdd(record);
    };
    pasteFormats();
    if (mgr)
        mgr->BeginSession();
    if (o.kind == 0) {
        bool changed = false;
        if (o.parts & 3)
            RemoveFormula(ctx);
        if (o.parts & 1) {
            if (source && !(source->GetValue() == GetValue())) {
                CCCell::SetValue(ctx, source->GetValue());
                changed = true;
            } else if (!source && !GetValue().IsEmpty()) {
                CCCell::SetValue(ctx, CCCellValue());
                changed = true;
            }
        }
        // The source's readers are not listed on this cell: the engine keeps readers by
        // position, so the target keeps its own, and a pasted formula registers what it reads
        // (a reader pasted along reads this cell through its own copy). Listing the source's
        // other readers here would make the recalculation see cycles that no formula has.
        pasteFormats();
        if ((o.parts & 2) && source && source->GetFormula()) {
            std::unique_ptr<CCFormula> copy(source->GetFormula()->Copy());
            const CCRef* from = source->GetRef();
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            bool moved = from && from->GetRect(c1, r1, c2, r2) &&
                         copy->UpdateInPaste(int(GetCol()) - c1, int(GetRow()) - r1);
            if (!moved) {
                CCCellValue error;
                error.SetError(EK_REF);
                copy = std::make_unique<CCConstFormula>(error);
            }
            CCCell::SetFormula(ctx, copy.release());
            changed = true;
        }
        UpdateNumberFormat(ctx);
        OnChange(ctx);
        if (changed || formats) {
            if (mgr)
                mgr->InitIdleRecalc(this);
            OnValueChanged(ctx);
        }
    } else if (o.kind >= 1 && o.kind <= 4) {
        static CCFunc* const ops[] = {&ADDFunc, &SUBFunc, &MULFunc, &DIVFunc};
        std::unique_ptr<CCFormula> target(GetFormula() ? GetFormula()->Copy() : new CCConstFormula(GetValue()));
        std::unique_ptr<CCFormula> operand(source && source->GetFormula() ? source->GetFormula()->Copy()
                                                                          : new CCConstFormula(source ? source->GetValue()
                                                                                                      : CCCellValue()));
        const bool constants = target->GetType() == FK_CONST && operand->GetType() == FK_CONST;
        CCFormulaList args;
        args.Add(target.release());
        args.Add(operand.release());
        auto op = std::make_unique<CCOpFormula>(ops[o.kind - 1], std::move(args));
        if (constants) {
            CCCellValue result;
            EvalFormula(ctx, result, op.get());
            SetValue(ctx, result);
            OnValueChanged(ctx);
        } else {
            SetFormula(ctx, op.release());
        }
    } else if (o.kind == 5 && source && source->GetRef()) {
        CCRef* ref = source->GetRef()->Copy();
        CCCellManager* here = ctx.GetCellManager();
        if (o.sourceSheet && o.sourceSheet != here) {
            CCCellValue sheetName;
            sheetName.SetText(o.sourceSheet->GetSheetTitle());
            CCFormulaList name;
            name.Add(new CCConstFormula(sheetName));
            CCFormulaList args;
            args.Add(new CCOpFormula(&SheetRangeFunc, std::move(name)));
            args.Add(new CCRefFormula(ref, 0));
            SetFormula(ctx, new CCOpFormula(&FULLREFFunc, std::move(args)));
        } else {
            SetFormula(ctx, new CCRefFormula(ref, 0));
        }
    } else if (o.kind == 6 && source) {
        SetEditSource(source->GetRef());
    }
    if (mgr)
        mgr->EndSession();
    if (formats)
        RemoveInheritedFormat(ctx, false);
    NotifyFormat(old);
}
