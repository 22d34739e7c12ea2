/*
 * Chooses the display format for a cell value by testing an ordered list of conditions, and
 * copies, shifts, stores and describes those conditions. Evaluation goes through a static test
 * that computes the condition's formulas in the given context and compares the results with the
 * value. The index of the last condition that held is shared state between evaluations and decides
 * which one is tried first. Conditions own their formulas and format; writing and reading must
 * stay in step, marker for marker.
 */
#include "apps/qvcalc/model/cells/ConditionalFormat.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"

#include <cmath>

CSCondition::CSCondition() = default;
CSCondition::~CSCondition() = default;

std::unique_ptr<CSCondition> CSCondition::Copy() const
{
    auto c = std::make_unique<CSCondition>();
    c->op = op;
    if (first)
        c->first.reset(first->Copy());
    if (second && (op == CSCOND_BETWEEN || op == CSCOND_NOTBETWEEN))
        c->second.reset(second->Copy());
    if (format)
        c->format = std::make_unique<CSFormat>(*format);
    return c;
}

CSConditionalFormat::CSConditionalFormat() = default;

// The match index can be carried over because the conditions are copied in the same order. The
// listener and owner keep their defaults, so the copy recalculates nothing until SetOwner is
// called.
CSConditionalFormat::CSConditionalFormat(const CSConditionalFormat& other)
    : m_lastMatch(other.m_lastMatch), m_text(other.m_text), m_word(other.m_word)
{
    for (const auto& c : other.m_conditions)
        m_conditions.push_back(c->Copy());
}

CSConditionalFormat::~CSConditionalFormat() = default;

CSCondition* CSConditionalFormat::GetCondition(int index) const
{
    return index >= 0 && size_t(index) < m_conditions.size() ? m_conditions[size_t(index)].get() : nullptr;
}

// Later conditions move down by one while m_lastMatch stays as it was; GetCondition's range check
// covers an index that now lies past the end.
std::unique_ptr<CSCondition> CSConditionalFormat::RemoveCondition(int index)
{
    if (index < 0 || size_t(index) >= m_conditions.size())
        return nullptr;
    auto taken = std::move(m_conditions[size_t(index)]);
    m_conditions.erase(m_conditions.begin() + index);
    return taken;
}

std::unique_ptr<CSCondition> CSConditionalFormat::NewCondition()
{
    return std::make_unique<CSCondition>();
}

void CSConditionalFormat::FreeConditionParts(CSCondition& condition)
{
    condition.first.reset();
    condition.second.reset();
    condition.format.reset();
}

// Replaces an existing format only; a condition that has none is left without one.
bool CSConditionalFormat::SetConditionFormat(int index, const CSFormat& format)
{
    CSCondition* c = GetCondition(index);
    if (!c || !c->format)
        return false;
    c->format->ClearAttributes(511);
    *c->format = format;
    return true;
}

bool CSConditionalFormat::TestCondition(cells::CTX& ctx, const CSCondition& c, const CCCellValue& v)
{
    // CSCOND_UNSET (255) is above the last operator, so a condition never given an operator does
    // not hold.
    if (!c.first || c.op > CSCOND_LESSEQUAL)
        return false;
    CCCellValue a;
    EvalFormula(ctx, a, c.first.get());
    if (c.op == CSCOND_FORMULA) {
        // An error is no answer: a rule whose formula gives one (often a deleted reference's
        // #REF!) does not hold, as other spreadsheets apply it.
        if (a.IsEmpty() || a.IsError())
            return false;
        // For a formula rule a number holds unless it is zero: 5 and -1 hold, 0 does not, and NaN
        // does.
        return !a.IsNumber() || a.GetDouble() != 0 || std::isnan(a.GetDouble());
    }
    // An empty value holds nothing to sort but still a value to test: against a value it counts
    // as 0, FALSE or an empty text, whichever kind it is compared with (a blank cell equals 0,
    // as the formats' writers test it); two empty values are equal.
    auto compare = [](const CCCellValue& x, const CCCellValue& y) {
        auto blankLike = [](const CCCellValue& other) {
            CCCellValue blank(0.0);
            if (other.IsLogical())
                blank.SetLogical(false);
            else if (other.IsText())
                blank.SetText(std::u16string_view());
            return blank;
        };
        if (x.IsEmpty() != y.IsEmpty())
            return x.IsEmpty() ? CompareCellValues(blankLike(y), y, TRUE) : CompareCellValues(x, blankLike(x), TRUE);
        return CompareCellValues(x, y, TRUE);
    };
    const int c1 = compare(v, a);
    // Evaluated on demand, as the first comparison may already settle a range: for between 10 and
    // 20, the value 5 gives c1 < 0 and the second formula is not computed.
    auto second = [&] {
        CCCellValue b;
        if (c.second)
            EvalFormula(ctx, b, c.second.get());
        return compare(v, b);
    };
    switch (c.op) {
    case CSCOND_BETWEEN:
        return c1 >= 0 && second() <= 0;
    case CSCOND_NOTBETWEEN:
        return c1 <= 0 || second() >= 0;
    case CSCOND_EQUAL:
        return c1 == 0;
    case CSCOND_NOTEQUAL:
        return c1 != 0;
    case CSCOND_GREATER:
        return c1 > 0;
    case CSCOND_LESS:
        return c1 < 0;
    case CSCOND_GREATEREQUAL:
        return c1 >= 0;
    // Only CSCOND_LESSEQUAL gets here: the formula operator returned earlier and larger values
    // were refused at the top.
    default:
        return c1 <= 0;
    }
}

// The remembered condition wins even over an earlier one that also holds: with conditions 0 and 2
// both true and m_lastMatch at 2, the format of 2 is supplied. A condition without a format still
// answers true and leaves out untouched, so callers must give out a usable value beforehand.
bool CSConditionalFormat::Evaluate(cells::CTX& ctx, const CCCellValue& value, CSFormat& out)
{
    auto supply = [&](const CSCondition& c) {
        if (c.format)
            out = *c.format;
        return true;
    };
    if (CSCondition* last = GetCondition(m_lastMatch); last && TestCondition(ctx, *last, value))
        return supply(*last);
    // Reached with no remembered match (-1 gives a null condition) or when that one no longer
    // holds. If nothing holds, m_lastMatch keeps its old value.
    for (size_t i = 0; i < m_conditions.size(); ++i)
        if (TestCondition(ctx, *m_conditions[i], value)) {
            m_lastMatch = int(i);
            return supply(*m_conditions[i]);
        }
    return false;
}

// The engine registers a formula's references where the formula sits; a conditional format's
// formulas reach the owner cell through the listener the worksheet registers instead.
bool CSConditionalFormat::RegisterDependents(cells::CTX&, const CCRef&)
{
    return true;
}

bool CSConditionalFormat::UnregisterDependents(cells::CTX&, const CCRef&)
{
    return true;
}

// The pointers still belong to the conditions and last only until those are changed or removed.
void CSConditionalFormat::CollectFormulas(std::vector<const CCFormula*>& list) const
{
    for (const auto& c : m_conditions) {
        if (c->first)
            list.push_back(c->first.get());
        if (c->second)
            list.push_back(c->second.get());
    }
}

namespace {

// Walks the formula tree and shifts references in place. Null is accepted because either formula
// of a condition may be absent.
void OffsetRefs(CCFormula* f, int columns, int rows)
{
    if (!f)
        return;
    if (f->GetType() == FK_REF) {
        // Absolute parts stay where they point, as in a pasted formula.
        auto* rf = static_cast<CCRefFormula*>(f);
        CCRef* ref = rf->GetRef();
        if (ref && (ref->GetType() == RK_CELL || ref->GetType() == RK_REGION))
            ref->UpdateInPaste(columns, rows, rf->GetAbsFlags());
        return;
    }
    // Every type from FK_OP upwards is cast to CCOpFormula, so the order of the FK_ constants
    // matters here.
    if (f->GetType() >= FK_OP) {
        CCFormulaList& args = static_cast<CCOpFormula*>(f)->GetArgs();
        for (int i = 0; i < args.GetCount(); ++i)
            OffsetRefs(args.GetAt(i), columns, rows);
    }
}

} // namespace

void CSConditionalFormat::UpdateReferences(int columns, int rows)
{
    for (auto& c : m_conditions) {
        OffsetRefs(c->first.get(), columns, rows);
        OffsetRefs(c->second.get(), columns, rows);
    }
}

// A between rule with both formulas is written as 1, 1, format, 1, first, 2, second, 0; the reader
// expects exactly this order and these int markers.
void CSConditionalFormat::WriteConditions(CArchive& ar, const CSConditionalFormat& record, cells::CTX&)
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    ar << int(record.m_conditions.size());
    for (const auto& c : record.m_conditions) {
        ar << 1 << int(c->op);
        // An empty format stands in for a missing one, since the reader reads both format parts
        // unconditionally. A condition without a format therefore comes back with an empty one.
        const CSFormat empty;
        const CSFormat& f = c->format ? *c->format : empty;
        f.Engine().Write(ar);
        f.Record().WriteTo(ar);
        if (c->first) {
            ar << 1;
            WriteFormula(ar, c->first.get());
        } else {
            ar << -1;
        }
        if (c->second) {
            ar << 2;
            WriteFormula(ar, c->second.get());
        }
        ar << 0;
    }
}

// Appends to the record without clearing it. When an exception ends the reading, the condition
// being built is freed, but those already added stay in the record.
void CSConditionalFormat::ReadConditions(CArchive& ar, CSConditionalFormat& record, cells::CTX&)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    int count = 0;
    ar >> count;
    // Every entry reads at least its leading value before anything is built, so a count past
    // the data ends in the end-of-file exception.
    for (int i = 0; i < count; ++i) {
        int lead = 0;
        ar >> lead;
        // A leading 0 is an entry with no body, so nothing more is read for it.
        if (lead == 0)
            continue;
        auto c = NewCondition();
        int op = 0;
        ar >> op;
        c->op = BYTE(op);
        c->format = std::make_unique<CSFormat>();
        c->format->Engine().Read(ar);
        c->format->Record().ReadFrom(ar);
        // The guard counts markers: 1 or -1 is accepted only as the first one. A 2 may follow or
        // come first, and must itself be followed by 0; anything else raises badIndex.
        for (int guard = 0;; ++guard) {
            int marker = 0;
            ar >> marker;
            if (marker == 1 && !c->first && guard == 0) {
                c->first.reset(ReadFormula(ar));
            } else if (marker == -1 && guard == 0) {
                continue;
            } else if (marker == 2 && !c->second) {
                c->second.reset(ReadFormula(ar));
                int closing = 0;
                ar >> closing;
                if (closing != 0)
                    AfxThrowArchiveException(CArchiveException::badIndex);
                break;
            } else if (marker == 0) {
                break;
            } else {
                AfxThrowArchiveException(CArchiveException::badIndex);
            }
        }
        record.AddCondition(std::move(c));
    }
}

std::u16string CSConditionalFormat::Describe(cells::CTX& ctx, const CSCondition& c)
{
    auto load = [](UINT id) {
        CString s;
        s.LoadString(id);
        return std::u16string(s.GetString(), size_t(s.GetLength()));
    };
    auto text = [&](const std::unique_ptr<CCFormula>& f) { return f ? f->PrintText(ctx) : std::u16string(); };
    if (c.op == CSCOND_FORMULA)
        return load(10440) + u" " + text(c.first);
    // The operator's name is found by offset, so the string ids must follow the enum:
    // CSCOND_BETWEEN (1) loads 10431 and CSCOND_LESSEQUAL (8) loads 10438.
    std::u16string out = load(10439) + u" " + load(10430 + UINT(c.op)) + u" " + text(c.first);
    if (c.op == CSCOND_BETWEEN || c.op == CSCOND_NOTBETWEEN)
        out += u" " + load(10441) + u" " + text(c.second);
    return out;
}
