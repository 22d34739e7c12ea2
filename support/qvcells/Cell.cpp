/*
 * Holds one cell's value, formula and format index, and keeps its formula in step with the sheet's
 * dependency graph. Entered text becomes either a value or a parsed formula; a formula is
 * registered with the graph, scheduled through the cell manager and later evaluated into the
 * stored value by Recalc. When cells or lines move, the static methods look up readers in the
 * graph, change their references and register them again. Inserting or deleting lines takes two
 * calls: NoteLineRefs while the graph still holds the old places, then ShiftRegionRefs once the
 * cells have moved. Printing, searching, archiving and ordering of cells build on the same value
 * and formula.
 */
#include "support/qvcells/Cell.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"
#include "support/qvcells/internal/Eval.h"
#include "support/qvcells/internal/Recalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// Folds A to Z and leaves other characters alone, so É and é stay different. One unit maps to one
// unit, which keeps the length of a text, and Replace relies on that.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

std::u16string LowerCase(std::u16string_view s)
{
    std::u16string r(s);
    for (char16_t& c : r)
        c = Lower(c);
    return r;
}

// Copies at most capacity - 1 units, ends them with a zero and returns the count without the zero:
// "12345" into a buffer of 4 gives "123" and 3. With a null buffer or no capacity nothing is
// written and the answer is 0.
int CopyOut(const std::u16string& text, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    int n = std::min(int(text.size()), capacity - 1);
    std::memcpy(buffer, text.data(), size_t(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

// Calls fn on every reference node of this sheet in a formula (not inside a reference to
// another sheet).
template <class Fn>
void ForEachLocalRef(CCFormula* f, Fn&& fn)
{
    if (!f)
        return;
    if (f->GetType() == FK_REF) {
        fn(*static_cast<CCRefFormula*>(f));
        return;
    }
    // Kinds below FK_OP have no arguments, so the cast to CCOpFormula below is valid just for the
    // rest.
    if (f->GetType() < FK_OP)
        return;
    auto* op = static_cast<CCOpFormula*>(f);
    if (op->GetFunc() == &FULLREFFunc || op->GetFunc() == &SheetRangeFunc)
        return;
    auto& args = op->GetArgs();
    for (int i = 0; i < args.GetCount(); ++i)
        ForEachLocalRef(args.GetAt(i), fn);
}

} // namespace

// The value's padding holds the cell's small members (a million cells: 8 MB).
static_assert(sizeof(void*) != 8 || sizeof(CCCell) <= 56, "a cell's small members share the value's padding");

CCCell::CCCell() = default;
CCCell::~CCCell() = default;

// Makes the cell a constant. An existing formula is unregistered while the cell still holds it,
// then dropped with its circular mark. Recalc must not store its result through here, because that
// would delete the formula being calculated.
void CCCell::SetValue(cells::CTX& ctx, const CCCellValue& value)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (m_formula) {
        if (mgr)
            cells::Recalculator::Unregister(*this, *mgr);
        m_formula.reset();
        m_circ = 0;
    }
    m_value = value;
    OnChange(ctx);
    UpdateNumberFormat(ctx);
    if (mgr)
        mgr->InitIdleRecalc(this);
    OnValueChanged(ctx);
}

// Null text counts as empty. Text with a formula prefix is parsed first and stored after, so a
// parse failure returns FALSE with the old content untouched. Other text becomes a value by the
// rules of the context's locale.
BOOL CCCell::SetText(cells::CTX& ctx, LPCWSTR text, int)
{
    if (!text)
        text = u"";
    if (_IsFormulaPrefix(ctx, text)) {
        LPCWSTR p = text;
        // Leading spaces are skipped so that the test for '@' and both parsers start at the prefix
        // character itself.
        while (*p == u' ')
            ++p;
        CCFormula* f = *p == u'@' ? QVDOSParse(ctx, p) : ParseFormula(ctx, p);
        if (!f)
            return FALSE;
        return SetFormula(ctx, f);
    }
    CCCellValue v;
    v.Set(ctx, text);
    SetValue(ctx, v);
    return TRUE;
}

// Takes ownership of the formula. Null removes the present one and leaves the last value standing
// as a constant. The old formula is unregistered before it is freed, and the new one is registered
// and scheduled when the context has a manager; the value itself changes at the next Recalc.
BOOL CCCell::SetFormula(cells::CTX& ctx, CCFormula* formula)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (mgr && m_formula)
        cells::Recalculator::Unregister(*this, *mgr);
    m_formula.reset(formula);
    m_circ = 0;
    if (!m_formula) {
        if (mgr)
            mgr->InitIdleRecalc(this);
        return TRUE;
    }
    if (mgr) {
        cells::Recalculator::Register(*this, *mgr);
        mgr->InitFormulaRecalc(this);
    }
    OnChange(ctx);
    return TRUE;
}

// The last calculated value stays, and nothing is scheduled or notified here; Clear does both
// after calling this.
void CCCell::RemoveFormula(cells::CTX& ctx)
{
    if (!m_formula)
        return;
    if (CCCellManager* mgr = ctx.GetCellManager())
        cells::Recalculator::Unregister(*this, *mgr);
    m_formula.reset();
    m_circ = 0;
}

// Stores the formula, which the cell then owns, without registering or scheduling it. Until
// RegisterFormula or another registering method runs, the graph has no dependencies for it.
void CCCell::SaveFormula(cells::CTX& ctx, CCFormula* formula, int)
{
    if (m_formula)
        if (CCCellManager* mgr = ctx.GetCellManager())
            cells::Recalculator::Unregister(*this, *mgr);
    m_formula.reset(formula);
    m_circ = 0;
}

// Answers true for constants too: a cell holding 5 has the edit text "5". Without a formula, an
// empty value or an empty text gives false.
BOOL CCCell::IsFormulaText(cells::CTX& ctx) const
{
    return m_formula || !GetFormulaString(ctx).empty();
}

// The caller gets a copy of its own to free, or null when the cell has no formula.
CCFormula* CCCell::LoadFormula(cells::CTX&) const
{
    return m_formula ? m_formula->Copy() : nullptr;
}

std::u16string CCCell::GetValueString(cells::CTX& ctx, CCRepeatFill* repeat) const
{
    // Cleared before the early returns, so a hidden error or zero does not leave the fill of an
    // earlier call behind.
    if (repeat)
        *repeat = CCRepeatFill();
    if (m_value.IsError() && IsErrorHidden())
        return {};
    if (m_value.IsNumber() && m_value.GetDouble() == 0 && IsZeroHidden())
        return {};
    const CCCellFormat& f = GetFormat();
    if (f.IsNumberFormat()) {
        const CCNumberFormat& nf = f.GetNumberFormatW();
        // Logicals, errors and empty values are not put through the number format; they fall to
        // the general printing at the end.
        if (m_value.IsNumber() && !m_value.IsLogical())
            return nf.PrintNumber(m_value.GetDouble(), &ctx.GetLCTX(), 0, nullptr, repeat, ctx.IsDate1904());
        if (m_value.IsText())
            return nf.PrintText(m_value.GetText().view(), &ctx.GetLCTX(), repeat);
    }
    return m_value.PrintText(ctx.GetLCTX(), 0, repeat, ctx.IsDate1904());
}

// Builds the text shown for editing, meant to give the same content when it is entered again.
// SetText reads such text, and Replace depends on the pair: it edits this string and enters the
// result.
std::u16string CCCell::GetFormulaString(cells::CTX& ctx) const
{
    if (m_formula)
        return u"=" + m_formula->PrintText(ctx);
    const cells::LCTX& lc = ctx.GetLCTX();
    switch (m_value.GetKind()) {
    case VK_NUMBER: {
        if (m_value.IsLogical())
            return m_value.GetDouble() != 0 ? u"TRUE" : u"FALSE";
        BYTE sub = m_value.GetSubKind();
        if (sub == NSK_DATE || sub == NSK_TIME) {
            // Dates and times are edited in the locale's short forms.
            CCNumberFormat f;
            double v = m_value.GetDouble();
            // A date with a fraction also shows its clock part: 45000 is edited as a date alone,
            // 45000.5 as a date with a time.
            bool time = sub == NSK_TIME || v != std::floor(v);
            f.SetDefault(sub == NSK_TIME ? NFT_TIME : NFT_DATE, &lc);
            if (sub == NSK_DATE && time)
                f.setTime(TRUE);
            // A span of a day or more is edited in whole hours, as it was typed: a clock's
            // hour would lose the days when the text is entered again.
            if (sub == NSK_TIME && v >= 1)
                f.setCustomFormat(u"[h]:mm:ss");
            return f.PrintNumber(v, &lc, 0, nullptr, nullptr, ctx.IsDate1904());
        }
        // The stored number is the fraction, so 0.25 is edited as 25%.
        if (sub == NSK_PERCENT)
            return cells::dec::Shortest(m_value.GetDouble() * 100, lc.DecimalSeparator()) + u"%";
        return cells::dec::Shortest(m_value.GetDouble(), lc.DecimalSeparator());
    }
    case VK_TEXT: {
        std::u16string t = m_value.GetText().str();
        // A text that would be read as something else keeps its apostrophe.
        CCCellValue probe;
        // The probe's value is thrown away; what counts is whether the scan recognises the text. A
        // text 12 is edited as '12, and one that begins with an apostrophe gets a second one,
        // since the first would otherwise be taken as the mark.
        if (!t.empty() && (cells::ScanEntry(lc, t, probe) || _IsFormulaPrefix(lc, t.c_str()) || t[0] == u'\''))
            return u"'" + t;
        return t;
    }
    case VK_ERROR:
        return ErrorText(m_value.GetError());
    default:
        return {};
    }
}

int CCCell::GetValueText(cells::CTX& ctx, LPWSTR buffer, int capacity) const
{
    return CopyOut(GetValueString(ctx), buffer, capacity);
}

int CCCell::GetFormulaText(cells::CTX& ctx, LPWSTR buffer, int capacity) const
{
    return CopyOut(GetFormulaString(ctx), buffer, capacity);
}

// A cell with nothing but a format is not empty, so its formatting counts as content.
BOOL CCCell::IsEmpty() const
{
    return m_value.IsEmpty() && !m_formula && GetFormat().IsEmpty();
}

// Evaluates the formula and writes m_value directly, which leaves the formula in place. It does
// not schedule dependents or call the change methods, so ordering the calculation is up to the
// caller.
void CCCell::Recalc(cells::CTX& ctx)
{
    if (!m_formula)
        return;
    cells::eval::Evaluator ev(ctx);
    // The evaluator learns its own column and row just when the cell has a single-cell place;
    // otherwise its initial position stands.
    if (const CCRef* ref = GetRef(); ref && ref->GetType() == RK_CELL) {
        ev.curCol = static_cast<const CCRCRef*>(ref)->GetCol();
        ev.curRow = static_cast<const CCRCRef*>(ref)->GetRow();
    }
    cells::eval::Operand result;
    ev.Eval(*m_formula, result);
    CCCellValue v;
    cells::eval::OperandToValue(ev, result, v);
    m_value = v;
    // The circular mark is kept in m_circ, outside the formula, so the state can be set again
    // after each evaluation.
    m_formula->SetState(m_circ ? CC_STATE_CIRCULAR : CC_STATE_FORMULA);
}

// The kinds are bits: 1 for the value, 2 for the formula, 4 for the format. Clearing with 2 alone
// turns the last result into a constant; 3 removes both. A format change alone schedules no
// recalculation and calls neither OnChange nor OnValueChanged, and clearing what is already empty
// does not either.
void CCCell::Clear(cells::CTX& ctx, int kinds)
{
    CCCellManager* mgr = ctx.GetCellManager();
    bool changed = false;
    if ((kinds & 2) && m_formula) {
        RemoveFormula(ctx);
        changed = true;
    }
    if ((kinds & 1) && !m_value.IsEmpty()) {
        m_value.SetEmpty();
        changed = true;
    }
    if ((kinds & 1) && !(kinds & 2) && m_formula) {
        // A formula keeps its value until it is cleared itself.
    }
    if (kinds & 4)
        m_cfmtIndex = 0;
    if (changed) {
        if (mgr)
            mgr->InitIdleRecalc(this);
        OnChange(ctx);
        OnValueChanged(ctx);
    }
}

// These three do nothing at this level. The callers in this class invoke them after the new
// content or format is stored, so an implementation can read the cell's current state.
void CCCell::UpdateNumberFormat(cells::CTX&) {}
void CCCell::OnValueChanged(cells::CTX&) {}
void CCCell::OnChange(cells::CTX&) {}

void CCCell::Delete(cells::CTX& ctx)
{
    if (CCCellManager* mgr = ctx.GetCellManager())
        mgr->OnRemoveItem(this);
}

void CCCell::RegisterFormula(cells::CTX& ctx)
{
    if (CCCellManager* mgr = ctx.GetCellManager(); mgr && m_formula)
        cells::Recalculator::Register(*this, *mgr);
}

void CCCell::UnregisterFormula(cells::CTX& ctx)
{
    if (CCCellManager* mgr = ctx.GetCellManager())
        cells::Recalculator::Unregister(*this, *mgr);
}

// Adjusts formulas for a cell that goes from one place to another. The cell's own registrations
// are dropped here and not put back, which RegisterFormula can do. With moveRefs its formula
// shifts by the distance moved, as in a paste. Formulas on the same sheet that name the old cell
// then name the new one: when A1 goes to C3, =A1+B1 elsewhere becomes =C3+B1.
void CCCell::Move(cells::CTX& ctx, const CCRef& from, const CCRef& to, BOOL moveRefs)
{
    CCCellManager* mgr = ctx.GetCellManager();
    int c1, r1, c2, r2, d1, e1, d2, e2;
    // Distances need a rectangle on both sides; without one the formula is not shifted and no
    // reader is retargeted.
    bool positional = from.GetRect(c1, r1, c2, r2) && to.GetRect(d1, e1, d2, e2);
    if (mgr)
        cells::Recalculator::Unregister(*this, *mgr);
    if (m_formula && moveRefs && positional)
        m_formula->UpdateInPaste(d1 - c1, e1 - r1);
    if (!mgr)
        return;
    // Formulas that read the old position read the new one.
    uint32_t oldKey, newKey;
    if (cells::Recalculator::RefKey(from, oldKey) && cells::Recalculator::RefKey(to, newKey)) {
        for (cells::DepKey d : mgr->Graph().GetCellDependents(oldKey)) {
            CCCellManager* dm = CCCellManager::FromId(cells::KeyManager(d));
            CCCell* dep = dm ? cells::Recalculator::FindCell(*dm, cells::KeyCell(d)) : nullptr;
            // Readers on other sheets are passed over here; MoveLinkedRefs handles links that name
            // this sheet.
            if (!dep || dep == this || !dep->m_formula || !positional || dm != mgr)
                continue;
            struct Retarget {
                static void Walk(CCFormula* f, int c, int r, int nc, int nr)
                {
                    if (f->GetType() == FK_REF) {
                        auto rf = static_cast<CCRefFormula*>(f);
                        CCRef* ref = rf->GetRef();
                        // Just single-cell references that match the old place exactly are
                        // changed. A region that contains the cell stays as it is, since moving
                        // one cell does not move the region.
                        if (ref && ref->GetType() == RK_CELL) {
                            auto rc = static_cast<CCRCRef*>(ref);
                            if (rc->GetCol() == c && rc->GetRow() == r)
                                rc->Set(BYTE(nc), WORD(nr));
                        }
                        return;
                    }
                    if (f->GetType() >= FK_OP) {
                        auto& args = static_cast<CCOpFormula*>(f)->GetArgs();
                        for (int i = 0; i < args.GetCount(); ++i)
                            Walk(args.GetAt(i), c, r, nc, nr);
                    }
                }
            };
            Retarget::Walk(dep->m_formula.get(), c1, r1, d1, e1);
            cells::Recalculator::Register(*dep, *dm);
            dm->InitFormulaRecalc(dep);
        }
    }
    mgr->InitIdleRecalc(from);
}

namespace {

// A line's place after count lines went in before `at` (count > 0) or -count lines from `at`
// went; a deleted line goes to the first line after the deletion (a region's start) or the
// last before it (its end).
int ShiftedLine(int v, bool start, int at, int count)
{
    if (count > 0)
        return v >= at ? v + count : v;
    const int end = at - count - 1;
    if (v > end)
        return v + count;
    if (v >= at)
        return start ? at : at - 1;
    return v;
}

bool InDeletion(int v, int at, int count)
{
    // The upper bound is exclusive: at = 5 and count = -3 cover 5, 6 and 7. For an insertion the
    // answer is false for any line.
    return count < 0 && v >= at && v < at - count;
}

// Calls fn(node, place, link) on each reference of a formula of `reader` to a cell or region
// of `sheet`: the reader's own references when it is that sheet (not inside a reference to
// other sheets), and its links to that sheet, whose place is their parsed item.
template <class Fn>
void ForEachRefTo(CCFormula* f, CCCellManager& reader, CCCellManager& sheet, Fn&& fn)
{
    if (!f)
        return;
    if (f->GetType() == FK_REF) {
        auto& rf = *static_cast<CCRefFormula*>(f);
        const CCRef* ref = rf.GetRef();
        if (!ref)
            return;
        if (ref->GetType() == RK_REMOTE) {
            const auto* remote = static_cast<const CCRemoteRef*>(ref);
            const CCRef* place = rf.GetTargetRef();
            // A link counts when it has a target other than itself and when its sheet name, looked
            // up from the reader's side, leads to this very sheet. Links to other sheets or with
            // no resolved place are passed over.
            if (remote->IsSheetLink() && place != ref && reader.FindSheet(remote->GetSheetName()) == &sheet)
                fn(rf, *place, true);
        } else if (&reader == &sheet && (ref->GetType() == RK_CELL || ref->GetType() == RK_REGION)) {
            fn(rf, *ref, false);
        }
        return;
    }
    if (f->GetType() < FK_OP)
        return;
    auto* op = static_cast<CCOpFormula*>(f);
    if (op->GetFunc() == &FULLREFFunc || op->GetFunc() == &SheetRangeFunc)
        return;
    auto& args = op->GetArgs();
    for (int i = 0; i < args.GetCount(); ++i)
        ForEachRefTo(args.GetAt(i), reader, sheet, fn);
}

// Each changed formula once: its registrations go, its references change, they come back and
// it is calculated again.
template <class Fn>
void Rewrite(CCCell& cell, CCCellManager& mgr, Fn&& change)
{
    // The change runs once, before this returns, so callers can pass a lambda that captures their
    // locals by reference. It must leave the cell with a formula, or the registering and
    // scheduling have nothing to work on.
    cells::Recalculator::Unregister(cell, mgr);
    change();
    cells::Recalculator::Register(cell, mgr);
    mgr.InitFormulaRecalc(&cell);
}

} // namespace

// First half of moving lines: run it before the cells move, while the graph's keys are still the
// old places. It changes nothing and returns the single-cell references to rewrite, with the new
// target and the place where each reader will stand. With rows set, lines are rows and first to
// last limits the columns that move; otherwise the roles swap. The notes hold raw formula nodes,
// so no reader's formula may be replaced before ShiftRegionRefs uses them.
CCLineRefs CCCell::NoteLineRefs(CCCellManager& mgr, bool rows, int first, int last, int at, int count, bool othersOnly)
{
    CCLineRefs out;
    if (count == 0)
        return out;
    const int maxLine = rows ? CC_MAXROW : CC_MAXCOL;
    cells::DepGraph& graph = mgr.Graph();
    // The keys and lists are copied: looking cells up leaves the graph as it is, but a copy
    // keeps the walk independent of it.
    const std::vector<uint32_t> keys = graph.CellKeys();
    std::vector<cells::DepKey> readers;
    std::unordered_set<const void*> seen;
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint32_t key = keys[i];
        if (!cells::IsPosKey(key))
            continue;
        // A position key has the column in its high half and the row in its low 16 bits: 0x20005
        // is column 2, row 5.
        const int col = int(key >> 16), row = int(key & 0xFFFF);
        const int line = rows ? row : col, band = rows ? col : row;
        // Targets outside the moving band, before the first moved line, deleted, or pushed past
        // the sheet's end are not noted, so references to them keep their old place.
        if (band < first || band > last || line < at || InDeletion(line, at, count) || line + count > maxLine)
            continue;
        // Tells whether a cell exists to move. Where there is none, no cell move can carry the
        // plain references along, so they are noted below; where there is one, just the links are.
        const bool hasCell = mgr.GetCellAt(BYTE(col), WORD(row)) != nullptr;
        const auto& list = graph.CellLists()[i];
        readers.assign(list.begin(), list.end());
        for (cells::DepKey d : readers) {
            CCCellManager* dm = CCCellManager::FromId(cells::KeyManager(d));
            CCCell* reader = dm ? cells::Recalculator::FindCell(*dm, cells::KeyCell(d)) : nullptr;
            // A cell that moves carries its own sheet's plain references with it, not the
            // sheet's links by name to it (`Sheet1!A3` on Sheet1), which are noted below.
            if (!reader || !reader->m_formula || (dm == &mgr && othersOnly))
                continue;
            // Where the reader stands once the lines have moved; one deleted with them is gone.
            uint32_t place = cells::KeyCell(d);
            if (dm == &mgr && cells::IsPosKey(place)) {
                int rc = int(place >> 16), rr = int(place & 0xFFFF);
                // An alias for whichever coordinate moves; writing it updates rr or rc, and the
                // new key below is built from those two.
                int& rl = rows ? rr : rc;
                const int rb = rows ? rc : rr;
                if (rb >= first && rb <= last) {
                    if (InDeletion(rl, at, count))
                        continue;
                    // The start flag makes no difference here: it matters for deleted lines alone,
                    // and those were skipped just above.
                    rl = ShiftedLine(rl, true, at, count);
                    if (rl < 0 || rl > maxLine)
                        continue;
                }
                place = cells::PosKey(rc, rr);
            }
            ForEachRefTo(reader->m_formula.get(), *dm, mgr, [&](CCRefFormula& rf, const CCRef& ref, bool link) {
                if (ref.GetType() != RK_CELL || (!link && hasCell))
                    return;
                const auto& rc = static_cast<const CCRCRef&>(ref);
                if (rc.GetCol() != col || rc.GetRow() != row)
                    return;
                // The whole formula is walked for each list entry, so a reader listed more than
                // once would meet the same node again; the set keeps one note per node.
                if (!seen.insert(&rf).second)
                    return;
                // Inserting 2 rows above a target in row 5 notes row 7; deleting 3 rows before it
                // notes row 2. The other coordinate is unchanged.
                const int nc = rows ? col : col + count, nr = rows ? row + count : row;
                out.refs.push_back({reader, cells::KeyManager(d), place, &rf, link, nc, nr});
            });
        }
    }
    return out;
}

// Second half of moving lines: run it after the cells have moved, with the same line arguments as
// NoteLineRefs. It first applies the noted single-cell references, then stretches, shrinks or
// shifts the regions that formulas read. With othersOnly the region part leaves the moved sheet's
// own formulas alone.
void CCCell::ShiftRegionRefs(CCCellManager& mgr, bool rows, int first, int last, int at, int count, const CCLineRefs* noted,
                             bool othersOnly)
{
    if (count == 0)
        return;
    // The noted references to single cells, each reader found again where it went.
    if (noted) {
        // Neighbouring notes of one reader are applied in a single Rewrite, so it is registered
        // and scheduled once for the group. If the reader turns up again later, it is rewritten
        // again without shifting twice, because the notes hold final places and not distances.
        for (size_t i = 0; i < noted->refs.size();) {
            const CCLineRefs::Ref& head = noted->refs[i];
            size_t end = i + 1;
            while (end < noted->refs.size() && noted->refs[end].reader == head.reader)
                ++end;
            CCCellManager* dm = CCCellManager::FromId(head.readerManager);
            // The notes are used just when the same cell object now stands at the predicted place
            // and still has a formula.
            if (dm && cells::Recalculator::FindCell(*dm, head.readerKey) == head.reader && head.reader->m_formula)
                Rewrite(*head.reader, *dm, [&] {
                    for (size_t k = i; k < end; ++k) {
                        const CCLineRefs::Ref& r = noted->refs[k];
                        const CCRCRef target(BYTE(r.col), WORD(r.row));
                        if (r.link)
                            r.node->RetargetLink(target);
                        else if (CCRef* ref = r.node->GetRef(); ref && ref->GetType() == RK_CELL)
                            static_cast<CCRCRef*>(ref)->Set(BYTE(r.col), WORD(r.row));
                    }
                });
            i = end;
        }
    }
    const int maxLine = rows ? CC_MAXROW : CC_MAXCOL, maxBand = rows ? CC_MAXCOL : CC_MAXROW;
    struct Change {
        int c1, r1, c2, r2; // the region as it was
        int n1, m1, n2, m2; // and as it becomes
        cells::DepKey dependent;
    };
    // Gathered before any formula changes, because Rewrite alters registrations in graphs, and
    // this graph's ranges are what the loop is walking.
    std::vector<Change> changes;
    cells::DepGraph& graph = mgr.Graph();
    for (uint32_t id = 0; id < graph.RangeIdLimit(); ++id) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!graph.RangeRect(id, c1, r1, c2, r2))
            continue;
        const int b1 = rows ? c1 : r1, b2 = rows ? c2 : r2;
        // A region moves just when its whole width lies in the moving band. With columns 2 to 4
        // moving, a region over columns 3 to 6 keeps its reference.
        if (b1 < first || b2 > last)
            continue;
        const int v1 = rows ? r1 : c1, v2 = rows ? r2 : c2;
        // Two rows inserted at 5 turn rows 3 to 6 into 3 to 8; inserted at 3 they give 5 to 8.
        // Deleting rows 5 to 7 turns 3 to 6 into 3 to 4.
        const int w1 = ShiftedLine(v1, true, at, count), w2 = ShiftedLine(v2, false, at, count);
        // Skipped are regions that stay the same, that were deleted whole (start after end) or
        // that would leave the sheet; their references remain as written.
        if ((w1 == v1 && w2 == v2) || w1 > w2 || w1 < 0 || w2 > maxLine || b2 > maxBand)
            continue;
        const auto* deps = graph.RangeDependents(id);
        if (!deps)
            continue;
        for (cells::DepKey d : *deps)
            changes.push_back(rows ? Change{c1, r1, c2, r2, c1, w1, c2, w2, d} : Change{c1, r1, c2, r2, w1, r1, w2, r2, d});
    }
    // Each region of a dependent's formula changes once, by its place before any change.
    std::vector<cells::DepKey> order;
    // The lists point into changes, so that vector must not grow from here on. The separate order
    // vector keeps the dependents in the order found, which the hash map does not.
    std::unordered_map<cells::DepKey, std::vector<const Change*>> byDependent;
    for (const Change& c : changes) {
        auto& list = byDependent[c.dependent];
        if (list.empty())
            order.push_back(c.dependent);
        list.push_back(&c);
    }
    for (cells::DepKey d : order) {
        CCCellManager* dm = CCCellManager::FromId(cells::KeyManager(d));
        CCCell* dep = dm ? cells::Recalculator::FindCell(*dm, cells::KeyCell(d)) : nullptr;
        if (!dep || !dep->m_formula || (othersOnly && dm == &mgr))
            continue;
        const std::vector<const Change*>& list = byDependent[d];
        Rewrite(*dep, *dm, [&] {
            ForEachRefTo(dep->m_formula.get(), *dm, mgr, [&](CCRefFormula& rf, const CCRef& ref, bool link) {
                if (ref.GetType() != RK_REGION)
                    return;
                const auto& region = static_cast<const CCRegionRef&>(ref);
                for (const Change* c : list)
                    if (region.GetFirstCol() == c->c1 && region.GetFirstRow() == c->r1 && region.GetLastCol() == c->c2 &&
                        region.GetLastRow() == c->r2) {
                        const CCRegionRef moved(BYTE(c->n1), WORD(c->m1), BYTE(c->n2), WORD(c->m2));
                        if (link)
                            rf.RetargetLink(moved);
                        else
                            static_cast<CCRegionRef*>(rf.GetRef())->Set(BYTE(c->n1), WORD(c->m1), BYTE(c->n2), WORD(c->m2));
                        // Stopping at the first match keeps a region from moving twice. If two
                        // inserted rows turn rows 3 to 4 into 5 to 6, and 5 to 6 into 7 to 8, the
                        // first region would otherwise match the second change after its own.
                        return;
                    }
            });
        });
    }
}

// Follows a sheet's new name in this cell's formula. FALSE means no formula, a reference that is
// not a sheet link, or no link with the old name. A renamed formula is registered again, but no
// recalculation is scheduled here.
BOOL CCCell::UpdateSheetLinks(cells::CTX& ctx, const CCRemoteRef& from, const CCRemoteRef& to)
{
    if (!m_formula || !from.IsSheetLink() || !to.IsSheetLink())
        return FALSE;
    if (!m_formula->RenameSheet(from.GetSheetName(), to.GetSheetName()))
        return FALSE;
    RegisterFormula(ctx);
    return TRUE;
}

void CCCell::InvalidateRef(cells::CTX& ctx, const CCRef&)
{
    if (CCCellManager* mgr = ctx.GetCellManager())
        mgr->InitFormulaRecalc(this);
}

// Makes links by sheet name follow a block of cells moved by dx columns and dy rows: if B2 on
// Sheet1 moves one column right, =Sheet1!B2 becomes =Sheet1!C2. Plain references are left to
// UpdateFormula and Move. When changes is given, formulas rewritten on other sheets are recorded
// there for ApplyLinkChanges.
void CCCell::MoveLinkedRefs(CCCellManager& mgr, const CCRegionRef& from, int dx, int dy, CCLinkChanges* changes)
{
    if (dx == 0 && dy == 0)
        return;
    const int c1 = from.GetFirstCol(), r1 = from.GetFirstRow(), c2 = from.GetLastCol(), r2 = from.GetLastRow();
    auto inside = [&](int col, int row) { return col >= c1 && col <= c2 && row >= r1 && row <= r2; };
    // The readers of the cells and regions inside `from`, each once, in the order found.
    cells::DepGraph& graph = mgr.Graph();
    std::vector<cells::DepKey> readers;
    // Readers are collected in full before the first rewrite, since rewriting changes the
    // registrations being walked. The set keeps a formula that reads several cells of the block
    // from being shifted several times.
    std::unordered_set<cells::DepKey> seen;
    auto note = [&](const cells::DepGraph::DepList* list) {
        if (list)
            for (cells::DepKey d : *list)
                if (seen.insert(d).second)
                    readers.push_back(d);
    };
    const std::vector<uint32_t> keys = graph.CellKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (cells::IsPosKey(keys[i]) && inside(int(keys[i] >> 16), int(keys[i] & 0xFFFF)))
            note(&graph.CellLists()[i]);
    for (uint32_t id = 0; id < graph.RangeIdLimit(); ++id) {
        int a = 0, b = 0, c = 0, d = 0;
        // Both corners must lie inside the block. A region that just overlaps it is not noted, as
        // it did not move as a whole.
        if (graph.RangeRect(id, a, b, c, d) && inside(std::min(a, c), std::min(b, d)) && inside(std::max(a, c), std::max(b, d)))
            note(graph.RangeDependents(id));
    }
    for (cells::DepKey d : readers) {
        CCCellManager* dm = CCCellManager::FromId(cells::KeyManager(d));
        CCCell* reader = dm ? cells::Recalculator::FindCell(*dm, cells::KeyCell(d)) : nullptr;
        if (!reader || !reader->m_formula)
            continue;
        // The new references are prepared as copies first, so a reader with nothing to move is
        // neither registered again nor recalculated. A reference whose shift fails is left out and
        // stays as it was.
        std::vector<std::pair<CCRefFormula*, std::unique_ptr<CCRef>>> moves;
        ForEachRefTo(reader->m_formula.get(), *dm, mgr, [&](CCRefFormula& rf, const CCRef& ref, bool link) {
            if (!link || (ref.GetType() != RK_CELL && ref.GetType() != RK_REGION) || !ref.IsInside(&from))
                return;
            std::unique_ptr<CCRef> moved(ref.Copy());
            if (moved->UpdateInPaste(dx, dy, 0))
                moves.emplace_back(&rf, std::move(moved));
        });
        if (moves.empty())
            continue;
        std::shared_ptr<const CCFormula> before;
        // The copy must be taken before Rewrite changes the formula in place. Readers on the moved
        // sheet itself are not recorded.
        if (changes && dm != &mgr)
            before.reset(reader->m_formula->Copy());
        Rewrite(*reader, *dm, [&] {
            for (auto& [rf, moved] : moves)
                rf->RetargetLink(*moved);
        });
        if (before)
            changes->changes.push_back({dm->GetId(), cells::KeyCell(d), std::move(before),
                                        std::shared_ptr<const CCFormula>(reader->m_formula->Copy()),
                                        reader->m_formula.get()});
    }
}

// Switches the recorded formulas to their later form (after is true) or back to the earlier one,
// so a move can be undone and redone.
void CCCell::ApplyLinkChanges(CCLinkChanges& changes, bool after)
{
    for (CCLinkChanges::Change& c : changes.changes) {
        CCCellManager* dm = CCCellManager::FromId(c.manager);
        CCCell* reader = dm ? cells::Recalculator::FindCell(*dm, c.key) : nullptr;
        // A cell that is gone, or whose formula object is no longer the one last recorded, has
        // been changed since; it is skipped so that newer content is not overwritten.
        if (!reader || !reader->m_formula || reader->m_formula.get() != c.current)
            continue;
        // A copy is installed and the record keeps its own formula, so the same changes can be
        // applied again in either direction. The pointer noted next lets the following call
        // recognise it.
        Rewrite(*reader, *dm, [&] { reader->m_formula.reset((after ? c.after : c.before)->Copy()); });
        c.current = reader->m_formula.get();
    }
}

// Shifts this formula's own references that lie wholly inside `from`: when A1:B2 moves to D1:E2,
// =A1+C5 becomes =D1+C5. A nonzero flag also schedules a recalculation. FALSE means that no
// reference changed, and then nothing is registered or notified.
BOOL CCCell::UpdateFormula(cells::CTX& ctx, const CCRef& from, const CCRef& to, int flag)
{
    int c1, r1, c2, r2, d1, e1, d2, e2;
    if (!m_formula || !from.GetRect(c1, r1, c2, r2) || !to.GetRect(d1, e1, d2, e2))
        return FALSE;
    bool changed = false;
    ForEachLocalRef(m_formula.get(), [&](CCRefFormula& rf) {
        CCRef* ref = rf.GetRef();
        if (!ref || (ref->GetType() != RK_CELL && ref->GetType() != RK_REGION) || !ref->IsInside(&from))
            return;
        // The moved cells keep their names: absolute parts move as well. A part pushed off
        // the sheet leaves the reference as it was.
        if (ref->UpdateInPaste(d1 - c1, e1 - r1, 0))
            changed = true;
    });
    if (!changed)
        return FALSE;
    if (CCCellManager* mgr = ctx.GetCellManager()) {
        cells::Recalculator::Register(*this, *mgr);
        if (flag)
            mgr->InitFormulaRecalc(this);
    }
    OnChange(ctx);
    return TRUE;
}

void CCCell::InvalidateItem(cells::CTX& ctx, CCItem*)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (!mgr || !m_formula)
        return;
    // Registration follows what the formula's names resolve to now.
    cells::Recalculator::Register(*this, *mgr);
    mgr->InitFormulaRecalc(this);
}

// Stores the mark in the cell as well as in the formula's state, because Recalc sets that state
// anew from m_circ.
void CCCell::SetFormulaCirc(BOOL circular)
{
    m_circ = circular ? 1 : 0;
    if (m_formula)
        m_formula->SetState(circular ? CC_STATE_CIRCULAR : CC_STATE_FORMULA);
}

// Looks at the outermost function alone, so a HYPERLINK nested in another function does not count.
// The kind is tested before the cast, which is valid for operator nodes.
BOOL CCCell::IsHyperLink() const
{
    return m_formula && m_formula->GetType() >= FK_OP &&
           static_cast<const CCOpFormula*>(m_formula.get())->GetFunc() == &HYPERLINKFunc;
}

// The target is the first argument, evaluated at the time of the call, so it can be an expression.
// A call without arguments gives an empty text.
std::u16string CCCell::GetHyperLink(cells::CTX& ctx) const
{
    if (!IsHyperLink())
        return {};
    auto op = static_cast<const CCOpFormula*>(m_formula.get());
    if (op->GetArgs().GetCount() < 1)
        return {};
    CCCellValue v;
    op->GetArgs().GetAt(0)->Eval(ctx, v);
    return v.PrintText(ctx.GetLCTX(), 2);
}

// Keeps a copy, so the caller's reference stays its own; null removes the source.
void CCCell::SetEditSource(const CCRef* source)
{
    m_editSource.reset(source ? source->Copy() : nullptr);
}

BOOL CCCell::IsLocked() const
{
    // Cells are locked unless their format says otherwise.
    const CCCellFormat& f = GetFormat();
    return f.IsLock() ? f.IsLocked() : TRUE;
}
BOOL CCCell::IsHidden() const
{
    return GetFormat().IsHidden();
}
BOOL CCCell::IsEditSource() const
{
    return GetFormat().IsEditSourceOn() || m_editSource != nullptr;
}
BOOL CCCell::IsErrorHidden() const
{
    return GetFormat().IsErrorHidden();
}
BOOL CCCell::IsZeroHidden() const
{
    return GetFormat().IsZeroHidden();
}

// Formats live in a shared table and the cell stores just an index, which keeps it small. To
// change a format, pass a whole new one to SetFormat or putCFmt.
const CCCellFormat& CCCell::GetFormat() const
{
    return CCCellFormatTable::CCellFormats->Get(m_cfmtIndex);
}

void CCCell::SetFormat(cells::CTX& ctx, const CCCellFormat& format)
{
    putCFmt(format);
    UpdateNumberFormat(ctx);
    OnChange(ctx);
}

// Stores the format without any notification; Read uses it while the cell is still being filled,
// and SetFormat adds the calls that follow a change.
void CCCell::putCFmt(const CCCellFormat& format)
{
    m_cfmtIndex = CCCellFormatTable::CCellFormats->Add(format);
}

// Searches the edit text or the displayed text, so a value hidden by its format is not found in
// the displayed one. A match adds one to m_hits however often the text occurs in the cell.
BOOL CCCell::Find(cells::CTX& ctx, CCFindData& data) const
{
    if (data.m_find.empty())
        return FALSE;
    std::u16string text = data.InFormulas() ? GetFormulaString(ctx) : GetValueString(ctx);
    std::u16string needle = data.m_find;
    if (!data.MatchCase()) {
        text = LowerCase(text);
        needle = LowerCase(needle);
    }
    bool hit = data.WholeCell() ? text == needle : text.find(needle) != std::u16string::npos;
    if (hit)
        ++data.m_hits;
    return hit;
}

BOOL CCCell::Replace(cells::CTX& ctx, CCFindData& data)
{
    // Besides having nothing to look for, an empty needle would match at every position without
    // advancing the loop below.
    if (data.m_find.empty())
        return FALSE;
    // Replacement works on the edit text, whichever text the search data names, because the result
    // has to be entered again.
    std::u16string entry = GetFormulaString(ctx);
    std::u16string hay = data.MatchCase() ? entry : LowerCase(entry);
    std::u16string needle = data.MatchCase() ? data.m_find : LowerCase(data.m_find);
    if (data.WholeCell()) {
        if (hay != needle)
            return FALSE;
        entry = data.m_replace;
    } else {
        std::u16string out;
        size_t at = 0, pos;
        bool any = false;
        // Offsets found in the folded text are used on the original, which works because folding
        // keeps the length. Finding "ab" in "AbcAB" with x as replacement gives "xcx". The search
        // goes on after the match, so replaced text is not searched again.
        while ((pos = hay.find(needle, at)) != std::u16string::npos) {
            out.append(entry, at, pos - at);
            out += data.m_replace;
            at = pos + needle.size();
            any = true;
        }
        if (!any)
            return FALSE;
        out.append(entry, at, std::u16string::npos);
        entry = out;
    }
    // The result is entered like typed text and can change from value to formula or back. If it
    // does not parse, the cell keeps its content and the hit is not counted.
    if (!SetText(ctx, entry.c_str()))
        return FALSE;
    ++data.m_hits;
    return TRUE;
}

// The order is version, value, formula, format, circular mark. Read takes them in this same order,
// so a change here needs the same change there and a new version number.
void CCCell::Write(cells::CTX&, CArchive& ar) const
{
    ar << BYTE(1);
    m_value.Write(ar);
    WriteFormula(ar, m_formula.get());
    GetFormat().Write(ar);
    ar << m_circ;
}

// Everything is read into locals first, so a wrong version or an exception while reading leaves
// the cell as it was.
void CCCell::Read(cells::CTX& ctx, CArchive& ar)
{
    BYTE version = 0;
    ar >> version;
    if (version != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    CCCellValue v;
    v.Read(ar);
    std::unique_ptr<CCFormula> f(ReadFormula(ar));
    CCCellFormat fmt;
    fmt.Read(ar);
    BYTE circ = 0;
    ar >> circ;
    m_value = v;
    putCFmt(fmt);
    // Hands the formula over and clears the circular mark on the way, which is why the mark is
    // restored after this call and not before.
    SetFormula(ctx, f.release());
    if (m_formula) {
        // The stored value stands until the recalculation.
        m_value = v;
        SetFormulaCirc(circ != 0);
    }
}

// Orders by kind first: numbers, text, logicals, errors, then empty values, so 5 comes before "a",
// "a" before FALSE, and an empty value last. Within a kind, numbers and logicals compare by
// number, text by code unit and errors by code. Without matchCase just A to Z are folded.
int CompareCellValues(const CCCellValue& a, const CCCellValue& b, BOOL matchCase)
{
    auto rank = [](const CCCellValue& v) {
        if (v.IsNumber())
            return v.IsLogical() ? 2 : 0;
        if (v.IsText())
            return 1;
        if (v.IsError())
            return 3;
        return 4;
    };
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0 || ra == 2) {
        double x = a.GetDouble(), y = b.GetDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ra == 1) {
        std::u16string x = a.GetText().str(), y = b.GetText().str();
        if (!matchCase) {
            x = LowerCase(x);
            y = LowerCase(y);
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ra == 3)
        return a.GetError() < b.GetError() ? -1 : a.GetError() > b.GetError() ? 1 : 0;
    return 0;
}

// A null cell is treated as an empty value, so it sorts after the filled ones and equals another
// null or empty cell.
int CompareCells(const CCCell* a, const CCCell* b, BOOL matchCase)
{
    static const CCCellValue empty;
    return CompareCellValues(a ? a->GetValue() : empty, b ? b->GetValue() : empty, matchCase);
}
