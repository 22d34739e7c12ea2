/*
 * Computes a formula tree: nodes write Operands, and a reference stays an unread area until a
 * function or OperandToValue asks for its cells. Evaluator::Eval recurses through the nodes, Call
 * evaluates a function's arguments on demand, and Deref, ToNumber, ToText and ToBool turn operands
 * into plain values. While a RunScope lives, tall columns are held in one shared RunState, from
 * which RunningTotal, MatchTotal and ForEachStored answer without going back to the sheet. That
 * state stays right only if cells changed during the run are reported through CellChanged. Errors
 * travel as operands, or as a false return with an error code.
 */
#include "support/qvcells/internal/Eval.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace cells::eval {

namespace {

// Folds A to Z alone; other letters, accented ones included, pass unchanged and so compare by
// their code unit.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Orders by folded code units, and a text that is the start of the other comes first: "ab" against
// "ABC" gives -1, "ab" against "AB" gives 0.
int CompareText(std::u16string_view a, std::u16string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Lives as long as the program, so Call::RawAreas can return a reference to it for an argument
// index out of range.
const Operand kEmpty;

} // namespace

// Number results pass through here so that an overflow or NaN becomes EK_NUM and no later step
// meets a non-finite number.
Operand Operand::Num(double v, unsigned char fmt)
{
    Operand o;
    if (!std::isfinite(v)) {
        o.kind = Error;
        o.err = EK_NUM;
        return o;
    }
    o.kind = Number;
    // -0.0 equals 0, so this line turns it into +0.0 and a result cannot print or divide as minus
    // zero.
    o.num = v == 0 ? 0.0 : v;
    o.fmt = fmt;
    return o;
}

Operand Operand::Str(std::u16string_view s)
{
    Operand o;
    o.kind = Text;
    o.text = CCText(s);
    return o;
}

Operand Operand::Boolean(bool b)
{
    Operand o;
    o.kind = Bool;
    o.num = b ? 1 : 0;
    return o;
}

Operand Operand::Err(int kind)
{
    Operand o;
    o.kind = Error;
    o.err = (unsigned char)kind;
    return o;
}

Operand Operand::Reference(const Area& a)
{
    Operand o;
    o.kind = Ref;
    o.area = a;
    return o;
}

// Equality at 15 significant digits: 0.1 + 0.2 and 0.3 differ in their last bits, but both print
// as 3.00000000000000e-01 and so are equal.
bool NearlyEqual(double a, double b)
{
    if (a == b)
        return true;
    // Numbers further apart than one unit of the larger one's 15th digit never round to the
    // same 15 digits (that unit is at most 1e-14 of it); only close pairs need the digits.
    const double scale = std::max(std::fabs(a), std::fabs(b));
    // Written as a negated <= so that a NaN difference also ends here with false.
    if (!(std::fabs(a - b) <= scale * 1e-14))
        return false;
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.14e", a);
    std::snprintf(y, sizeof y, "%.14e", b);
    return std::strcmp(x, y) == 0;
}

// Rounds to the digits NearlyEqual compares. Two numbers it calls equal give the same double here,
// which lets the equality index use the result as a hash key.
double Digits15(double v)
{
    if (v == 0 || !std::isfinite(v))
        return v == 0 ? 0.0 : v;
    char x[32];
    std::snprintf(x, sizeof x, "%.14e", v);
    return std::strtod(x, nullptr);
}

// A relative test: with zero on one side the difference is as large as the scale, so a nonzero
// number never cancels against 0, however small it is.
bool Cancels(double a, double b)
{
    if (a == b)
        return true;
    double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= scale * 3.552713678800501e-15; // 2^-48
}

// Tells whether an operand is to be worked on item by item. Outside array mode a range of several
// cells does not spread; Deref picks one cell of it.
bool Spreads(const Evaluator& ev, const Operand& o)
{
    return o.kind == Operand::Arr || (ev.arrayMode && o.kind == Operand::Ref && !o.area.Single());
}

// An array of one row or one column repeats along that direction: a 1 by 3 array asked for (5, 2)
// gives its item (0, 2). A 2 by 3 array asked for row 2 has nothing there and gives null, which
// the caller must handle.
const Operand* Broadcast(const Array& a, int r, int c)
{
    int rr = a.rows == 1 ? 0 : r, cc = a.cols == 1 ? 0 : c;
    if (rr >= a.rows || cc >= a.cols)
        return nullptr;
    return &a.at(rr, cc);
}

// Order across kinds is numbers, then texts, then logicals, so any text is greater than any
// number. Pass dereferenced values and deal with errors first: every other kind is ranked here as
// a number.
int CompareValues(const Operand& a, const Operand& b)
{
    auto rank = [](const Operand& o) {
        switch (o.kind) {
        case Operand::Text: return 1;
        case Operand::Bool: return 2;
        default: return 0;
        }
    };
    bool ea = a.kind == Operand::Empty || a.kind == Operand::Missing;
    bool eb = b.kind == Operand::Empty || b.kind == Operand::Missing;
    if (ea && eb)
        return 0;
    if (ea || eb) {
        // Empty is 0, "" or FALSE: whatever the other side is.
        const Operand& other = ea ? b : a;
        // c is worked out as empty against the other side, and the sign turns it round when b is
        // the empty one. Empty against 5 gives -1; 5 against empty gives 1.
        int sign = ea ? 1 : -1;
        int c;
        if (other.kind == Operand::Text)
            c = other.text.empty() ? 0 : -1;
        else
            c = other.num > 0 ? -1 : (other.num < 0 ? 1 : 0);
        return c * sign;
    }
    int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1)
        return CompareText(a.text.view(), b.text.view());
    // Closeness is tested before order, so numbers that agree to 15 digits are neither less nor
    // greater.
    if (NearlyEqual(a.num, b.num))
        return 0;
    return a.num < b.num ? -1 : 1;
}

// ---- Evaluator ----

Evaluator::Evaluator(CTX& c) : ctx(c) {}
Evaluator::~Evaluator() = default;

// Nested nodes come back through here, so depth counts the nesting and a tree that is too deep
// gives EK_VALUE instead of exhausting the stack. Both ways out must lower depth again, as the
// evaluator goes on being used.
void Evaluator::Eval(const CCFormula& f, Operand& out)
{
    if (++depth > CC_MAX_TREE_DEPTH + 16) {
        --depth;
        out = Operand::Err(EK_VALUE);
        return;
    }
    f.Evaluate(*this, out);
    --depth;
}

namespace {
// Grows with each ValueOf and with each row folded from a kept column. An answer taken from totals
// already made adds nothing, so the count shows whether work was reused.
unsigned long long g_cellsRead = 0;
} // namespace

unsigned long long CellsReadForTesting()
{
    return g_cellsRead;
}

// The casts keep 8 bits of the column and 16 of the row, so callers must stay within 0..255 and
// 0..65535. A position without a cell gives an empty operand, not an error.
Operand Evaluator::CellValue(CCCellManager* mgr, int col, int row)
{
    CCCell* cell = mgr ? mgr->GetCellAt(BYTE(col), WORD(row)) : nullptr;
    return cell ? ValueOf(*cell) : Operand();
}

Operand Evaluator::ValueOf(const CCCell& cell)
{
    ++g_cellsRead;
    const CCCellValue& v = cell.GetValue();
    Operand o;
    switch (v.GetKind()) {
    case VK_NUMBER:
        // Logicals are stored under the number kind, so this test has to come before the value is
        // taken as a number.
        if (v.IsLogical())
            return Operand::Boolean(v.GetDouble() != 0);
        o = Operand::Num(v.GetDouble(), v.GetSubKind());
        // A borrowed pointer to the cell's own format, which OperandToValue copies from. The
        // operand must not be used for its format after that cell's value is gone.
        o.fmtSrc = &v.GetNumberFormat();
        return o;
    case VK_TEXT:
        o.kind = Operand::Text;
        o.text = v.GetText();
        return o;
    case VK_ERROR:
        return Operand::Err(v.GetError());
    case VK_CIRCULAR:
        return Operand::Err(EK_VALUE);
    default:
        return Operand();
    }
}

// Turns a reference into a rectangle on a sheet without reading any cell. On false, err holds the
// code to report and `out` must not be used.
bool Evaluator::ResolveRef(const CCRef* ref, const CCRefFormula* holder, Area& out, int& err)
{
    CCCellManager* mgr = ctx.GetCellManager();
    if (!ref) {
        err = EK_REF;
        return false;
    }
    int c1, r1, c2, r2;
    switch (ref->GetType()) {
    case RK_CELL:
    case RK_REGION:
        ref->GetRect(c1, r1, c2, r2);
        out = {mgr, c1, r1, c2, r2};
        if (!mgr) {
            err = EK_REF;
            return false;
        }
        return true;
    case RK_REMOTE: {
        auto remote = static_cast<const CCRemoteRef*>(ref);
        if (!remote->IsSheetLink() || !mgr) {
            err = EK_REF;
            return false;
        }
        CCCellManager* target = mgr->FindSheet(remote->GetSheetName());
        // The formula node may already hold the parsed target of its link. Without a holder, or
        // when that target is the link itself, the item text is parsed below.
        const CCRef* inner = holder ? holder->GetTargetRef() : nullptr;
        std::unique_ptr<CCRef> parsed;
        if (!inner || inner == ref) {
            // The item is read with the invariant locale and no manager, so its meaning does not
            // change with the user's settings.
            CTX plain(nullptr, &invariant_LCTX);
            std::u16string item = remote->GetItem().str();
            LPCWSTR p = item.c_str();
            CCRef* r = nullptr;
            int abs = 0;
            // The text must be used up to its end; a reference followed by anything else is
            // dropped. `parsed` owns the accepted reference until its rectangle has been copied,
            // and a rejected one is deleted here.
            if (_EatSpreadRef(plain, p, &r, &abs) && *p == 0)
                parsed.reset(r);
            else
                delete r;
            inner = parsed.get();
        }
        if (!target || !inner || !inner->GetRect(c1, r1, c2, r2)) {
            err = EK_REF;
            return false;
        }
        out = {target, c1, r1, c2, r2};
        return true;
    }
    case RK_3D: {
        auto r3 = static_cast<const CCRef3D*>(ref);
        // The sheet is found by its id, so this case works without a manager in the context.
        CCCellManager* target = CCCellManager::FromId(r3->GetSheetId());
        if (!target || !r3->GetRect(c1, r1, c2, r2)) {
            err = EK_REF;
            return false;
        }
        out = {target, c1, r1, c2, r2};
        return true;
    }
    case RK_NAME: {
        if (!mgr) {
            err = EK_NAME;
            return false;
        }
        std::unique_ptr<CCRef> target(mgr->ResolveName(static_cast<const CCNameRef*>(ref)->GetName().view()));
        // A name that leads to another name is refused, which keeps the call below from following
        // names in a circle.
        if (!target || target->GetType() == RK_NAME) {
            err = EK_NAME;
            return false;
        }
        return ResolveRef(target.get(), nullptr, out, err);
    }
    default:
        err = EK_REF;
        return false;
    }
}

// Reduces an operand to one value: the first item of an array, the cell of a reference, anything
// else as it is. A reference to several areas has no single value and gives EK_VALUE.
Operand Evaluator::Deref(const Operand& op)
{
    if (op.kind == Operand::Arr)
        return op.arr && !op.arr->v.empty() ? op.arr->v[0] : Operand::Err(EK_VALUE);
    if (op.kind != Operand::Ref)
        return op;
    if (op.more)
        return Operand::Err(EK_VALUE);
    const Area& a = op.area;
    if (a.Single())
        return CellValue(a.mgr, a.c1, a.r1);
    // Implicit intersection with the formula's row, column or both, on whichever sheet the
    // area lies: the formula's position picks the cell, as other spreadsheets pick it.
    const bool inRows = curRow >= a.r1 && curRow <= a.r2, inCols = curCol >= a.c1 && curCol <= a.c2;
    // With a formula in row 5, B2:B9 reads B5; from row 12 no test here holds and the result is
    // EK_VALUE. curRow and curCol must therefore be the position of the formula being computed.
    if (a.c1 == a.c2 && inRows)
        return CellValue(a.mgr, a.c1, curRow);
    if (a.r1 == a.r2 && inCols)
        return CellValue(a.mgr, curCol, a.r1);
    if (inRows && inCols)
        return CellValue(a.mgr, curCol, curRow);
    return Operand::Err(EK_VALUE);
}

// fn returns false to stop the walk. With skipEmpty, cells that are absent or empty are passed
// over; without it fn is called for every position, so the cost follows the size of the area and
// not its contents.
void Evaluator::ForEachCell(const Area& a, bool skipEmpty, const std::function<bool(int, int, const Operand&)>& fn)
{
    if (!a.mgr)
        return;
    if (skipEmpty) {
        // Cells in row-major order, as users read a region; each read once, from the cell the
        // manager handed out.
        std::vector<std::pair<long long, CCCell*>> cells;
        a.mgr->EnumCells(a.c1, a.r1, a.c2, a.r2, [&](CCCell* cell, int c, int r) {
            // Row and column packed into one sortable number: row 2, column 3 is 515, and 515 /
            // 256 and 515 % 256 give them back. This holds while columns stay below 256.
            cells.emplace_back((long long)r * 256 + c, cell);
            return true;
        });
        auto byKey = [](auto& x, auto& y) { return x.first < y.first; };
        // Sorting is skipped when the manager already lists cells by row, but that order is not
        // relied on.
        if (!std::is_sorted(cells.begin(), cells.end(), byKey))
            std::sort(cells.begin(), cells.end(), byKey);
        for (auto& [key, cell] : cells) {
            if (!cell)
                continue;
            Operand v = ValueOf(*cell);
            if (v.kind == Operand::Empty)
                continue;
            if (!fn(int(key % 256), int(key / 256), v))
                return;
        }
        return;
    }
    for (int r = a.r1; r <= a.r2; ++r)
        for (int c = a.c1; c <= a.c2; ++c)
            if (!fn(c, r, CellValue(a.mgr, c, r)))
                return;
}

namespace {

// The compact counterpart of ValueOf, with the same treatment of logicals, non-finite numbers and
// circular cells. The characters of a text and the number format are left out; a reader that needs
// the text goes back to the cell, as MatchTotal does.
Stored StoredOf(const CCCellValue& v)
{
    Stored s;
    switch (v.GetKind()) {
    case VK_NUMBER:
        if (!std::isfinite(v.GetDouble())) {
            s.kind = Stored::Error, s.err = EK_NUM;
        } else {
            s.kind = v.IsLogical() ? Stored::Logical : Stored::Number;
            s.num = v.IsLogical() ? (v.GetDouble() != 0 ? 1 : 0) : v.GetDouble();
        }
        break;
    case VK_TEXT: s.kind = Stored::Text; break;
    case VK_ERROR: s.kind = Stored::Error, s.err = v.GetError(); break;
    case VK_CIRCULAR: s.kind = Stored::Error, s.err = EK_VALUE; break;
    default: break;
    }
    return s;
}

// One column's stored values over rows [r1, r2] during a run: values[i] is row r1 + i; the rows
// past the last cell the sheet has there are empty and take no room.
struct Column {
    // r2 is the last row already read from the sheet, even when `values` ends earlier. With no
    // cells found, LastRow() is r1 - 1.
    int r1 = 0, r2 = -1;
    std::vector<Stored> values;
    int LastRow() const { return r1 + int(values.size()) - 1; }
    // Running totals of the numbers from row `totalsFrom` on: totals[i] holds rows
    // totalsFrom..totalsFrom + i. A changed value drops the totals from its row on.
    int totalsFrom = -1;
    // One first row at a time: RunningTotal drops these when a range starts elsewhere.
    std::vector<Total> totals;
    // Rows of each value from row `equal->from` to `equal->to`, for equality criteria; dropped
    // when one of them changes (after a few drops, not made again in the run).
    struct Equal {
        // to = from - 1 means that nothing is indexed yet; rows are then added downward, which
        // leaves every list below sorted.
        int from = 0, to = -1;
        const void* lctx = nullptr; // the locale and date system number texts were read in
        bool d1904 = false;
        // A row is in at most one of these two maps: real numbers in the first, texts that read as
        // numbers in the second. A numeric criterion looks in both.
        std::unordered_map<double, std::vector<int>> numbers, numberTexts; // by Digits15
        std::unordered_map<std::u16string, std::vector<int>> texts;        // folded
        std::vector<int> logicals[2];
        std::unordered_map<int, std::vector<int>> errors;
    };
    std::unique_ptr<Equal> equal;
    int equalDrops = 0;
    // Any other criterion over ranges from a row (with a sum column at an offset): the result
    // over the last range asked, and once a second range from that row is asked, running
    // totals: at[i] covers rows r1..r1 + i. A changed value drops them from its row on.
    struct Criterion {
        Total memo;
        // The last row of the range `memo` answers, or -1 when there is no usable result.
        int memoR2 = -1;
        bool running = false;
        std::vector<Total> at;
    };
    // (criterion, first row, sum column's key or ~0, the sum column's row offset)
    std::map<std::tuple<std::u16string, int, uint64_t, int>, Criterion> criteria;
};

// `slots` is the shared budget, in units of one stored value, for values, totals and indexes
// alike. `depth` counts the live RunScopes; at 0 nothing is kept.
struct RunState {
    int depth = 0;
    size_t slots = 0;
    std::unordered_map<uint64_t, Column> columns; // (manager id << 8 | column)
    std::unordered_set<uint64_t> refused;         // columns past the limit, read from the sheet
    // The columns whose criteria sum another column: that column's key to theirs.
    std::unordered_map<uint64_t, std::vector<uint64_t>> sumUsers;
};

// One state for the whole process and without a lock, so runs must not overlap on different
// threads.
RunState& State()
{
    static RunState state;
    return state;
}

// Columns are kept for ranges of this height and up, up to this many values in all (16 bytes
// each); other ranges are read from the sheet.
constexpr int kColumnMinRows = 32;
// 4,194,304 slots, which at 16 bytes each is 64 MiB.
constexpr size_t kColumnSlots = size_t(1) << 22;

// The sheet's cells of rows [r1, r2] into the column (the manager's enumeration visits only the
// cells it has: no question about the sheet's extent, which a sheet may answer slowly).
void Fill(CCCellManager* mgr, int col, int r1, int r2, Column& into)
{
    mgr->EnumCells(col, r1, col, r2, [&](CCCell* cell, int, int row) {
        if (cell && row >= r1 && row <= r2) {
            size_t at = size_t(row - into.r1);
            if (at >= into.values.size())
                into.values.resize(at + 1);
            into.values[at] = StoredOf(cell->GetValue());
        }
        return true;
    });
}

// The run's column over rows [r1, r2] at least, grown in place (growing ranges such as
// SUM($A$1..A<n>) read only the rows they add); null when it would pass the limit, and then for
// the rest of the run.
Column* KeptColumn(CCCellManager* mgr, int col, int r1, int r2)
{
    RunState& st = State();
    uint64_t key = (uint64_t(mgr->GetId()) << 8) | uint64_t(col);
    if (st.refused.count(key))
        return nullptr;
    auto [it, added] = st.columns.try_emplace(key);
    Column& c = it->second;
    // Rows asked for lie within those already read, so the sheet is not touched.
    if (!added && c.r1 <= r1 && c.r2 >= r2)
        return &c;
    const size_t before = c.values.size();
    if (added) {
        c.r1 = r1, c.r2 = r2;
        Fill(mgr, col, r1, r2, c);
    } else {
        if (r1 < c.r1) {
            const int old = c.r1;
            // Room is made in front before r1 moves, so that index i still means row r1 + i. Going
            // from first row 10 to 4 puts six empty entries before the old ones.
            if (!c.values.empty())
                c.values.insert(c.values.begin(), size_t(old - r1), Stored());
            c.r1 = r1;
            // Reads up to the old first row, even when the range asked for ends well above it. The
            // column thus covers one unbroken stretch, and a test of its two ends is enough.
            Fill(mgr, col, r1, old - 1, c);
        }
        if (r2 > c.r2) {
            const int old = c.r2;
            c.r2 = r2;
            Fill(mgr, col, old + 1, r2, c);
        }
    }
    st.slots += c.values.size() - before;
    if (st.slots > kColumnSlots) {
        // The column's values are given back to the budget and its key is remembered, so later
        // requests do not read it all again just to be refused.
        st.slots -= c.values.size();
        st.columns.erase(it);
        st.refused.insert(key);
        return nullptr;
    }
    return &c;
}

} // namespace

// False means no answer, and the caller has to add up the cells itself. True with out.err set is
// an answer: the range holds an error. Ranges of several columns, under 32 rows or outside a run
// are declined.
bool Evaluator::RunningTotal(const Area& a, Total& out)
{
    if (!a.mgr || State().depth <= 0 || a.c1 != a.c2 || a.r2 - a.r1 + 1 < kColumnMinRows)
        return false;
    Column* col = KeptColumn(a.mgr, a.c1, a.r1, a.r2);
    if (!col)
        return false;
    RunState& st = State();
    if (col->totalsFrom != a.r1) {
        st.slots -= std::min(st.slots, col->totals.size() * 3);
        col->totalsFrom = a.r1;
        col->totals.clear();
    }
    // Rows below the last stored one are empty and change no total, so they need no entries.
    const int last = std::min(a.r2, col->LastRow());
    out = Total();
    if (last < a.r1)
        return true;
    const size_t want = size_t(last - a.r1 + 1);
    if (col->totals.size() < want) {
        // Each total is three value slots' room.
        st.slots += (want - col->totals.size()) * 3;
        if (st.slots > kColumnSlots) {
            // want * 3 covers both the totals held before and those just charged, since all of
            // them are dropped.
            st.slots -= std::min(st.slots, want * 3);
            col->totals.clear();
            col->totalsFrom = -1;
            return false;
        }
        // Goes on from the last total: after A1:A40, a request for A1:A41 folds one more row.
        Total t = col->totals.empty() ? Total() : col->totals.back();
        for (int r = a.r1 + int(col->totals.size()); r <= last; ++r) {
            const Stored& v = col->values[size_t(r - col->r1)];
            ++g_cellsRead;
            // The first error is carried into every later total, and nothing is added after it.
            // Ranges that end above the error keep their proper sums.
            if (!t.err) {
                if (v.kind == Stored::Number)
                    t.Add(v.num);
                else if (v.kind == Stored::Error)
                    t.err = v.err ? int(v.err) : int(EK_VALUE);
            }
            col->totals.push_back(t);
        }
    }
    // Indexed by length and not taken from the end, because an earlier, longer range may have made
    // more totals. With 100 present, a range of 40 rows takes totals[39].
    out = col->totals[want - 1];
    return true;
}

namespace {

// The column takes the low 8 bits and the manager's id the rest, so columns of different sheets do
// not mix. It must stay the same formula as in KeptColumn and CellChanged.
uint64_t ColumnKey(CCCellManager* mgr, int col)
{
    return (uint64_t(mgr->GetId()) << 8) | uint64_t(col);
}

// Folds as CompareText does, so equal keys in the text index mean texts that compare as equal. A
// criterion's equalText must be folded the same way beforehand.
std::u16string FoldText(std::u16string_view s)
{
    std::u16string f(s);
    for (char16_t& ch : f)
        ch = Lower(ch);
    return f;
}

// The rows of a sorted list within [r1, r2].
std::pair<const int*, const int*> RowsWithin(const std::vector<int>* rows, int r1, int r2)
{
    if (!rows)
        return {nullptr, nullptr};
    const int* b = std::lower_bound(rows->data(), rows->data() + rows->size(), r1);
    const int* e = std::upper_bound(b, rows->data() + rows->size(), r2);
    return {b, e};
}

// Looks up without inserting, so asking for a value the column lacks does not grow the map.
template <class Map, class K>
const std::vector<int>* RowsOf(const Map& m, const K& k)
{
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace

// Counts the rows that meet the criterion and, with a sum column, adds the numbers beside them.
// False leaves the work to the caller. A criterion that an empty cell meets is declined, because
// rows past the last stored cell are not held and would be missed in the count.
bool Evaluator::MatchTotal(const Area& a, const Area* sum, const CriterionSpec& crit, Total& out)
{
    RunState& st = State();
    if (!a.mgr || st.depth <= 0 || a.c1 != a.c2 || a.r2 - a.r1 + 1 < kColumnMinRows || !crit.matches ||
        crit.matches(Operand()))
        return false;
    if (sum && (!sum->mgr || sum->c1 != sum->c2 || sum->r2 - sum->r1 != a.r2 - a.r1 || sum->r2 > 0xFFFF))
        return false;
    Column* col = KeptColumn(a.mgr, a.c1, a.r1, a.r2);
    if (!col)
        return false;
    const int last = std::min(a.r2, col->LastRow());
    // Distance from a criterion row to its sum row: a range from row 2 with sums from row 7 gives
    // 5.
    const int dr = sum ? sum->r1 - a.r1 : 0;
    // The sum column's values (from the run's column when it keeps one).
    Column* sumCol = sum ? KeptColumn(sum->mgr, sum->c1, sum->r1, sum->r2) : nullptr;
    // Must return before `col` is used again: if both ranges lie in one column and it has just
    // passed the limit, `col` was erased with it.
    if (sum && !sumCol)
        return false;
    auto sumAt = [&](int row) -> const Stored* {
        const int r = row + dr;
        return r <= sumCol->LastRow() ? &sumCol->values[size_t(r - sumCol->r1)] : nullptr;
    };
    auto add = [&](Total& t, int row) {
        ++t.count;
        if (sum)
            if (const Stored* v = sumAt(row); v && v->kind == Stored::Number) {
                // The count is put back after Add, because here it means matching rows, including
                // those whose sum cell holds no number. Errors and texts in the sum column are
                // passed over.
                const double c = t.count;
                t.Add(v->num);
                t.count = c;
            }
    };
    out = Total();
    if (last < a.r1)
        return true;
    auto valueAt = [&](int row) {
        const Stored& v = col->values[size_t(row - col->r1)];
        switch (v.kind) {
        case Stored::Number: return Operand::Num(v.num);
        case Stored::Logical: return Operand::Boolean(v.num != 0);
        case Stored::Error: return Operand::Err(v.err ? int(v.err) : int(EK_VALUE));
        // Stored values say only that a text is there, so its characters come from the cell.
        case Stored::Text: {
            CCCell* cell = a.mgr->GetCellAt(BYTE(a.c1), WORD(row));
            return cell ? ValueOf(*cell) : Operand();
        }
        default: return Operand();
        }
    };
    // Equality is answered from an index of rows by value. After three drops the column counts as
    // changing too often, and its equality criteria take the general way below.
    if (crit.equality && col->equalDrops < 3) {
        auto& eq = col->equal;
        const void* lctx = &ctx.GetLCTX();
        // The index can serve ranges that start at or below its first row. Another locale or date
        // system may read the same text as another number, so it is then built afresh.
        if (eq && (eq->from > a.r1 || eq->lctx != lctx || eq->d1904 != ctx.IsDate1904()))
            eq.reset();
        if (!eq) {
            eq = std::make_unique<Column::Equal>();
            eq->from = col->r1, eq->to = col->r1 - 1, eq->lctx = lctx, eq->d1904 = ctx.IsDate1904();
        }
        if (eq->to < last) {
            st.slots += size_t(last - eq->to);
            if (st.slots > kColumnSlots) {
                st.slots -= std::min(st.slots, size_t(last - col->r1 + 1));
                eq.reset();
                // Sends later equality criteria on this column to the general way instead of
                // building and dropping the index each time.
                col->equalDrops = 3;
                return false;
            }
            for (int r = eq->to + 1; r <= last; ++r) {
                const Stored& v = col->values[size_t(r - col->r1)];
                ++g_cellsRead;
                switch (v.kind) {
                case Stored::Number: eq->numbers[Digits15(v.num)].push_back(r); break;
                case Stored::Logical: eq->logicals[v.num != 0].push_back(r); break;
                case Stored::Error: eq->errors[v.err ? int(v.err) : int(EK_VALUE)].push_back(r); break;
                case Stored::Text: {
                    const Operand o = valueAt(r);
                    if (o.kind != Operand::Text)
                        break;
                    eq->texts[FoldText(o.text.view())].push_back(r);
                    double d;
                    int err = 0;
                    // Texts that say TRUE or FALSE stay out of the number list, so a numeric
                    // criterion does not find them. Every text is in `texts` as well, where a text
                    // criterion looks.
                    if (!o.text.empty() && CompareText(o.text.view(), u"TRUE") != 0 &&
                        CompareText(o.text.view(), u"FALSE") != 0 && ToNumber(o, d, err))
                        eq->numberTexts[Digits15(d)].push_back(r);
                    break;
                }
                default: break;
                }
            }
            eq->to = last;
        }
        std::pair<const int*, const int*> one{nullptr, nullptr}, two{nullptr, nullptr};
        switch (crit.equalKind) {
        case Operand::Number: {
            const double k = Digits15(crit.equalNum);
            one = RowsWithin(RowsOf(eq->numbers, k), a.r1, last);
            two = RowsWithin(RowsOf(eq->numberTexts, k), a.r1, last);
            break;
        }
        case Operand::Text: one = RowsWithin(RowsOf(eq->texts, crit.equalText), a.r1, last); break;
        case Operand::Bool: one = RowsWithin(&eq->logicals[crit.equalNum != 0], a.r1, last); break;
        case Operand::Error: one = RowsWithin(RowsOf(eq->errors, int(crit.equalNum)), a.r1, last); break;
        default: return false;
        }
        // Both lists in row order.
        while (one.first != one.second || two.first != two.second) {
            // Takes the smaller row of the two lists: {3, 9} and {5} give 3, 5, 9. Floating-point
            // sums depend on the order of adding, and this is the order of a plain scan.
            const bool fromOne = two.first == two.second || (one.first != one.second && *one.first < *two.first);
            add(out, fromOne ? *one.first++ : *two.first++);
        }
        return true;
    }
    const uint64_t sumKey = sum ? ColumnKey(sum->mgr, sum->c1) : ~uint64_t(0);
    // The offset is part of the key because the same criterion and sum column with shifted rows
    // give another sum.
    auto [it, added] = col->criteria.try_emplace(std::make_tuple(crit.key, a.r1, sumKey, dr));
    Column::Criterion& cr = it->second;
    if (added && sum) {
        // Lets CellChanged get from a changed sum column to the columns whose results used it.
        // Registering once per pair is enough, as the results themselves are found by their key.
        auto& users = st.sumUsers[sumKey];
        if (std::find(users.begin(), users.end(), ColumnKey(a.mgr, a.c1)) == users.end())
            users.push_back(ColumnKey(a.mgr, a.c1));
    }
    auto scan = [&](Total& t, int from, int to) {
        for (int r = from; r <= to; ++r) {
            ++g_cellsRead;
            if (crit.matches(valueAt(r)))
                add(t, r);
        }
    };
    // The first request is scanned and remembered, and the same range again takes the memo. A
    // different end row switches to running totals: after rows 1 to 40, asking for 1 to 41 builds
    // 41 entries, and 1 to 42 then tests a single row.
    if (!cr.running && cr.memoR2 == a.r2) {
        out = cr.memo;
        return true;
    }
    // The memo was dropped by a change and not by a new range, so this is no sign of growing
    // ranges and a plain scan is made once more.
    if (!cr.running && cr.memoR2 < 0 && !added) {
        // Asked again after a change: the result over this range.
    } else if (!cr.running && !added) {
        cr.running = true;
    }
    if (!cr.running) {
        scan(out, a.r1, last);
        cr.memo = out;
        cr.memoR2 = a.r2;
        return true;
    }
    const size_t want = size_t(last - a.r1 + 1);
    if (cr.at.size() < want) {
        st.slots += (want - cr.at.size()) * 3;
        if (st.slots > kColumnSlots) {
            st.slots -= std::min(st.slots, want * 3);
            // Past the budget the totals are dropped, but the answer is still computed by a scan,
            // so the caller sees no failure.
            cr.at.clear();
            cr.running = false;
            cr.memoR2 = -1;
            scan(out, a.r1, last);
            return true;
        }
        Total t = cr.at.empty() ? Total() : cr.at.back();
        for (int r = a.r1 + int(cr.at.size()); r <= last; ++r) {
            ++g_cellsRead;
            if (crit.matches(valueAt(r)))
                add(t, r);
            cr.at.push_back(t);
        }
    }
    out = cr.at[want - 1];
    return true;
}

// fn must accept empty values and not count its calls: the kept columns also pass rows without a
// cell, while the direct way below passes just the cells the sheet has. Both go row by row, and
// false from fn stops them.
void Evaluator::ForEachStored(const Area& a, const std::function<bool(const Stored&)>& fn)
{
    if (!a.mgr)
        return;
    int c1 = a.c1, r1 = a.r1, c2 = a.c2, r2 = a.r2;
    if (State().depth > 0 && r2 - r1 + 1 >= kColumnMinRows && c2 - c1 < 16) {
        // Holding several column pointers at once is sound here, because a refusal erases only the
        // column being asked for, and then none of them is used.
        const Column* cols[16] = {};
        bool kept = true;
        int last = -1; // the last row holding a cell in any of the columns
        // One refused column ends the attempt, and the whole area is read from the sheet instead.
        for (int c = c1; kept && c <= c2; ++c)
            if ((kept = (cols[c - c1] = KeptColumn(a.mgr, c, r1, r2)) != nullptr))
                last = std::max(last, cols[c - c1]->LastRow());
        if (kept) {
            const Stored empty;
            for (int r = r1; r <= std::min(r2, last); ++r)
                for (int c = c1; c <= c2; ++c) {
                    const Column& col = *cols[c - c1];
                    ++g_cellsRead;
                    if (!fn(r <= col.LastRow() ? col.values[size_t(r - col.r1)] : empty))
                        return;
                }
            return;
        }
    }
    std::vector<std::pair<long long, const CCCell*>> cells;
    a.mgr->EnumCells(c1, r1, c2, r2, [&](CCCell* cell, int c, int r) {
        if (cell)
            cells.emplace_back((long long)r * 256 + c, cell);
        return true;
    });
    auto byKey = [](auto& x, auto& y) { return x.first < y.first; };
    if (!std::is_sorted(cells.begin(), cells.end(), byKey))
        std::sort(cells.begin(), cells.end(), byKey);
    g_cellsRead += cells.size();
    for (auto& [key, cell] : cells)
        if (!fn(StoredOf(cell->GetValue())))
            return;
}

namespace {
// Handler and run pointer are kept per thread and belong together, so they are set and restored as
// a pair.
thread_local DynamicReadHandler g_dynamicRead = nullptr;
thread_local void* g_dynamicRun = nullptr;
} // namespace

// Hands back the former pair so that a nested user can put it back when done. Passing null for
// either output skips it.
void SetDynamicReadHandler(DynamicReadHandler handler, void* run, DynamicReadHandler* previous, void** previousRun)
{
    if (previous)
        *previous = g_dynamicRead;
    if (previousRun)
        *previousRun = g_dynamicRun;
    g_dynamicRead = handler;
    g_dynamicRun = run;
}

// Passes true to the handler where BeforeRead passes false; otherwise the two are alike. Without a
// handler, or for an area without a sheet, both do nothing.
void BeforeDynamicRead(const Area& area)
{
    if (g_dynamicRead && area.mgr)
        g_dynamicRead(g_dynamicRun, area, true);
}

void BeforeRead(const Area& area)
{
    if (g_dynamicRead && area.mgr)
        g_dynamicRead(g_dynamicRun, area, false);
}

// Starts with nothing kept, also when nested: an inner scope empties the columns of the outer one,
// which are then read again when needed.
RunScope::RunScope()
{
    RunState& st = State();
    ++st.depth;
    st.columns.clear();
    st.refused.clear();
    st.sumUsers.clear();
    st.slots = 0;
    fn::AllowLookupIndex(false, true);
}

// Kept values must not outlive the scope, since changes made after it are not reported here. At
// depth 0 the kept columns are no longer consulted.
RunScope::~RunScope()
{
    RunState& st = State();
    --st.depth;
    st.columns.clear();
    st.refused.clear();
    st.sumUsers.clear();
    st.slots = 0;
    fn::AllowLookupIndex(false, true);
}

void RunScope::Allow(bool allowed)
{
    fn::AllowLookupIndex(allowed, false);
}

namespace {

// A criterion's results that read the row of its column (or of its sum column, at the offset) go.
void DropCriteriaFrom(Column& c, int row, uint64_t sumKey)
{
    RunState& st = State();
    // Many criteria (one a formula, or ranges of many first rows) all go: a column the run
    // changes between their formulas does not pay for each of them per change.
    if (c.criteria.size() > 64) {
        for (auto& [key, cr] : c.criteria)
            st.slots -= std::min(st.slots, cr.at.size() * 3);
        c.criteria.clear();
        return;
    }
    for (auto& [key, cr] : c.criteria) {
        const int r1 = std::get<1>(key);
        // Brings a changed sum row back to its criterion row: with an offset of 5, row 20 of the
        // sum column belongs to criterion row 15.
        const int at = sumKey == ~uint64_t(0) ? row : row - std::get<3>(key);
        if (std::get<2>(key) != sumKey && sumKey != ~uint64_t(0))
            continue;
        if (at < r1)
            continue;
        if (cr.memoR2 >= at)
            cr.memoR2 = -1;
        // Totals above the changed row remain good. For a first row 1 and a change in row 15, the
        // 14 entries of rows 1 to 14 stay and the rest are made again on demand.
        if (size_t(at - r1) < cr.at.size()) {
            st.slots -= std::min(st.slots, (cr.at.size() - size_t(at - r1)) * 3);
            cr.at.resize(size_t(at - r1));
        }
    }
}

} // namespace

// To be called with the new value for each cell that changes during a run; a missed call leaves
// old values and totals in use.
void RunScope::CellChanged(CCCellManager* mgr, int col, int row, const CCCellValue& value)
{
    RunState& st = State();
    if (st.columns.empty() || !mgr)
        return;
    const uint64_t key = (uint64_t(mgr->GetId()) << 8) | uint64_t(col);
    // Done before the checks on the changed column itself, because results in other columns may
    // depend on it whatever rows it covers.
    if (!st.sumUsers.empty())
        if (auto users = st.sumUsers.find(key); users != st.sumUsers.end())
            for (uint64_t user : users->second)
                if (auto u = st.columns.find(user); u != st.columns.end())
                    DropCriteriaFrom(u->second, row, key);
    auto it = st.columns.find(key);
    // A row not yet read needs no update: if the column grows over it later, Fill takes the value
    // from the sheet.
    if (it == st.columns.end() || row < it->second.r1 || row > it->second.r2)
        return;
    Column& c = it->second;
    if (c.totalsFrom >= 0 && row >= c.totalsFrom && size_t(row - c.totalsFrom) < c.totals.size()) {
        const size_t kept = size_t(row - c.totalsFrom);
        st.slots -= std::min(st.slots, (c.totals.size() - kept) * 3);
        c.totals.resize(kept);
    }
    if (c.equal && row >= c.equal->from && row <= c.equal->to) {
        st.slots -= std::min(st.slots, size_t(c.equal->to - c.equal->from + 1));
        // The index is dropped whole, as taking one row out would need its old value's list. The
        // drop count is what makes MatchTotal stop rebuilding it.
        c.equal.reset();
        ++c.equalDrops;
    }
    if (!c.criteria.empty())
        DropCriteriaFrom(c, row, ~uint64_t(0));
    const size_t at = size_t(row - c.r1);
    // A value below the last stored cell makes the column longer, with the rows between left
    // empty.
    if (at >= c.values.size()) {
        st.slots += at + 1 - c.values.size();
        c.values.resize(at + 1);
    }
    c.values[at] = StoredOf(value);
}

// ForEachCell does not report an early stop, so `go` records it and keeps the remaining areas from
// being visited. A cell lying in two of the areas is visited twice.
void Evaluator::ForEachArea(const Operand& ref, bool skipEmpty, const std::function<bool(int, int, const Operand&)>& fn)
{
    bool go = true;
    auto wrap = [&](int c, int r, const Operand& v) { return go = fn(c, r, v); };
    ForEachCell(ref.area, skipEmpty, wrap);
    if (ref.more)
        for (size_t i = 0; go && i < ref.more->size(); ++i)
            ForEachCell((*ref.more)[i], skipEmpty, wrap);
}

// Gives null for several areas or more than 4,000,000 cells: 61 full columns of 65536 rows make
// 3,997,696 and fit, 62 do not. An existing array is shared and not copied, so the caller must not
// write to the result.
std::shared_ptr<Array> Evaluator::ToArray(const Operand& op)
{
    if (op.more)
        return nullptr;
    if (op.kind == Operand::Arr && op.arr)
        return op.arr;
    if (op.kind == Operand::Ref) {
        const Area& a = op.area;
        long long cells = (long long)a.Rows() * a.Cols();
        if (cells > 4'000'000)
            return nullptr;
        auto arr = std::make_shared<Array>(a.Rows(), a.Cols());
        if (a.mgr)
            a.mgr->EnumCells(a.c1, a.r1, a.c2, a.r2, [&](CCCell* cell, int c, int r) {
                if (cell)
                    arr->at(r - a.r1, c - a.c1) = ValueOf(*cell);
                return true;
            });
        return arr;
    }
    // Any other operand, an error included, becomes an array of one item.
    auto arr = std::make_shared<Array>(1, 1);
    arr->v[0] = op;
    return arr;
}

// Empty and missing count as 0 and a logical as 1 or 0. On false, err is set and `out` is left
// alone.
bool Evaluator::ToNumber(const Operand& v, double& out, int& err)
{
    switch (v.kind) {
    case Operand::Number:
    case Operand::Bool:
        out = v.num;
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out = 0;
        return true;
    case Operand::Text: {
        CCCellValue parsed;
        // Text is read as if typed into a cell, so dates or percentages in the user's locale count
        // as numbers. Empty text is EK_VALUE, unlike an empty cell.
        if (v.text.empty() || !ScanEntry(ctx.GetLCTX(), v.text.view(), parsed, ctx.IsDate1904()) || !parsed.IsNumber()) {
            err = EK_VALUE;
            return false;
        }
        out = parsed.GetDouble();
        return true;
    }
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        // An array item could itself be a reference or array; stopping here limits the recursion
        // to one more step.
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToNumber(d, out, err);
    }
    }
}

std::u16string Evaluator::NumberText(double v)
{
    return dec::General(v, ctx.GetLCTX().DecimalSeparator());
}

// Numbers take the locale's decimal separator but not the cell's number format, and logicals
// become the fixed words TRUE and FALSE.
bool Evaluator::ToText(const Operand& v, std::u16string& out, int& err)
{
    switch (v.kind) {
    case Operand::Text:
        out = v.text.str();
        return true;
    case Operand::Number:
        out = NumberText(v.num);
        return true;
    case Operand::Bool:
        out = v.num != 0 ? u"TRUE" : u"FALSE";
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out.clear();
        return true;
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToText(d, out, err);
    }
    }
}

// A text must be TRUE or FALSE in any letter case; "1" gives EK_VALUE, although the number 1 is
// true.
bool Evaluator::ToBool(const Operand& v, bool& out, int& err)
{
    switch (v.kind) {
    case Operand::Number:
    case Operand::Bool:
        out = v.num != 0;
        return true;
    case Operand::Empty:
    case Operand::Missing:
        out = false;
        return true;
    case Operand::Text:
        if (CompareText(v.text.view(), u"TRUE") == 0) {
            out = true;
            return true;
        }
        if (CompareText(v.text.view(), u"FALSE") == 0) {
            out = false;
            return true;
        }
        err = EK_VALUE;
        return false;
    case Operand::Error:
        err = v.err;
        return false;
    default: {
        Operand d = Deref(v);
        if (d.kind == Operand::Ref || d.kind == Operand::Arr) {
            err = EK_VALUE;
            return false;
        }
        return ToBool(d, out, err);
    }
    }
}

// ---- Call ----

Call::Call(Evaluator& e, const CCOpFormula& n, Operand& o) : ev(e), node(n), out(o), m_args(m_inline)
{
    if (const int count = n.GetArgs().GetCount(); count > kInline) {
        m_heap.resize(size_t(count));
        m_heapDone.assign(size_t(count), false);
        m_args = m_heap.data();
    }
}

// Looks at the tree without evaluating. An argument left blank counts as omitted, while a
// reference to an empty cell does not.
bool Call::Omitted(int i) const
{
    if (i >= Count())
        return true;
    const CCFormula* f = node.GetArgs().GetAt(i);
    return f->GetType() == FK_CONST && static_cast<const CCConstFormula*>(f)->GetValue().IsEmpty();
}

// For functions that take one area at most: a reference to several areas is seen as EK_VALUE.
// Those that accept several use RawAreas.
const Operand& Call::Raw(int i)
{
    static const Operand kSeveralAreas = Operand::Err(EK_VALUE);
    const Operand& whole = RawAreas(i);
    return whole.more ? kSeveralAreas : whole;
}

// Evaluates an argument on first use and keeps the result, so an argument nobody asks for is not
// computed and one asked for twice is computed once.
const Operand& Call::RawAreas(int i)
{
    if (i < 0 || i >= Count())
        return kEmpty;
    if (!IsDone(i)) {
        // Array mode is switched on for this function's arguments alone and put back afterwards,
        // or it would leak into siblings evaluated later. A mode already on stays on for nested
        // calls.
        bool saved = ev.arrayMode;
        if (node.GetFunc()->GetFlags() & FF_ARRAYARGS)
            ev.arrayMode = true;
        ev.Eval(*node.GetArgs().GetAt(i), m_args[size_t(i)]);
        ev.arrayMode = saved;
        SetDone(i);
    }
    return m_args[size_t(i)];
}

// Supplies an argument's value from outside, and marking it done keeps the tree from being
// evaluated for it.
void Call::Preset(int i, const Operand& v)
{
    if (i < 0 || i >= Count())
        return;
    m_args[size_t(i)] = v;
    SetDone(i);
}

// Missing is kept apart from Empty so that a function can tell an argument left out from a
// reference to an empty cell.
Operand Call::Value(int i)
{
    if (Omitted(i)) {
        Operand m;
        m.kind = Operand::Missing;
        return m;
    }
    return ev.Deref(Raw(i));
}

// On false the error is already in the result, so the function can simply return. Num, Int, Str
// and Bool share this rule.
bool Call::Num(int i, double& v)
{
    int err = 0;
    if (!ev.ToNumber(Value(i), v, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

// Plain Num would read an omitted argument as 0; here it takes the default. BoolOr does the same
// for logicals.
bool Call::NumOr(int i, double def, double& v)
{
    if (Omitted(i)) {
        v = def;
        return true;
    }
    return Num(i, v);
}

bool Call::Int(int i, long long& v)
{
    double d;
    if (!Num(i, d))
        return false;
    // Below 9e15 a double still holds every whole number exactly (the limit is 2^53, about
    // 9.007e15), and the conversion cannot overflow.
    if (std::fabs(d) > 9e15) {
        SetErr(EK_NUM);
        return false;
    }
    // Cuts toward zero: 2.7 gives 2 and -2.7 gives -2. A function that needs rounding down must do
    // it on the double.
    v = (long long)std::trunc(d);
    return true;
}

bool Call::Str(int i, std::u16string& s)
{
    int err = 0;
    if (!ev.ToText(Value(i), s, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

bool Call::Bool(int i, bool& b)
{
    int err = 0;
    if (!ev.ToBool(Value(i), b, err)) {
        SetErr(err);
        return false;
    }
    return true;
}

bool Call::BoolOr(int i, bool def, bool& b)
{
    if (Omitted(i)) {
        b = def;
        return true;
    }
    return Bool(i, b);
}

void Call::SetNum(double v, unsigned char fmt)
{
    out = Operand::Num(v, fmt);
}

void Call::SetStr(std::u16string_view s)
{
    // The length is counted in UTF-16 units; 32767 still passes, and one more turns the result
    // into EK_VALUE instead of a shortened text.
    if (s.size() > 32767) {
        out = Operand::Err(EK_VALUE);
        return;
    }
    out = Operand::Str(s);
}

void Call::SetBool(bool b)
{
    out = Operand::Boolean(b);
}

void Call::SetErr(int kind)
{
    out = Operand::Err(kind);
}

void Call::SetRef(const Area& a)
{
    out = Operand::Reference(a);
}

// Appends to `values`, and a negative `last` means up to the last argument. Within references and
// arrays, texts and logicals are passed over unless the flag is set, but a direct argument is
// converted: TRUE given directly adds 1, a cell holding TRUE adds nothing. On false the error is
// set and `values` may be partly filled.
bool Call::CollectNumbers(std::vector<double>& values, int first, int last, bool countLogicalsInRefs)
{
    if (last < 0)
        last = Count() - 1;
    for (int i = first; i <= last; ++i) {
        const Operand& raw = RawAreas(i);
        if (raw.kind == Operand::Ref || raw.kind == Operand::Arr) {
            int err = 0;
            auto visit = [&](const Operand& v) {
                if (v.kind == Operand::Error) {
                    err = v.err;
                    return false;
                }
                if (v.kind == Operand::Number)
                    values.push_back(v.num);
                else if (countLogicalsInRefs && v.kind == Operand::Bool)
                    values.push_back(v.num);
                else if (countLogicalsInRefs && v.kind == Operand::Text)
                    values.push_back(0);
                return true;
            };
            if (raw.kind == Operand::Ref) {
                auto stored = [&](const Stored& v) {
                    switch (v.kind) {
                    case Stored::Number: values.push_back(v.num); return true;
                    case Stored::Logical:
                    case Stored::Text:
                        if (countLogicalsInRefs)
                            values.push_back(v.num);
                        return true;
                    case Stored::Error: err = v.err; return false;
                    default: return true;
                    }
                };
                ev.ForEachStored(raw.area, stored);
                // The walk does not tell why it ended, so err decides whether the further areas
                // are read.
                if (raw.more)
                    for (size_t k = 0; !err && k < raw.more->size(); ++k)
                        ev.ForEachStored((*raw.more)[k], stored);
            } else if (raw.arr) {
                for (const Operand& v : raw.arr->v)
                    if (!visit(v))
                        break;
            }
            if (err) {
                SetErr(err);
                return false;
            }
            continue;
        }
        // A blank argument counts as the number 0 and is not skipped, which matters to functions
        // that also use how many values there are.
        if (Omitted(i)) {
            values.push_back(0);
            continue;
        }
        double d;
        if (!Num(i, d))
            return false;
        values.push_back(d);
    }
    return true;
}

// ---- values of results ----

void OperandToValue(Evaluator& ev, const Operand& opIn, CCCellValue& out)
{
    Operand op = opIn;
    if (op.kind == Operand::Ref || op.kind == Operand::Arr)
        op = ev.Deref(op);
    switch (op.kind) {
    case Operand::Number: {
        // The exact format of the source cell wins over the general code in fmt.
        if (op.fmtSrc) {
            out.Set(op.num, *op.fmtSrc);
            return;
        }
        CCNumberFormat f;
        switch (op.fmt) {
        case 2:
            f.SetDefault(NFT_CURRENCY, &ev.ctx.GetLCTX());
            break;
        case 3:
            f.SetDefault(NFT_PERCENT, &ev.ctx.GetLCTX());
            break;
        case 6:
            f.SetDefault(NFT_TIME, &ev.ctx.GetLCTX());
            break;
        case 7:
            f.SetDefault(NFT_DATE, &ev.ctx.GetLCTX());
            break;
        case 17:
            f.SetDefault(NFT_DATE, &ev.ctx.GetLCTX());
            // Starts from the locale's default date and adds the time without seconds.
            f.setTime(TRUE);
            f.setTimeSeconds(FALSE);
            break;
        default:
            break;
        }
        out.Set(op.num, f);
        return;
    }
    case Operand::Bool:
        out.SetLogical(op.num != 0);
        return;
    case Operand::Text:
        out.SetText(op.text.view());
        return;
    case Operand::Error:
        out.SetError(op.err);
        return;
    default:
        // A result that stays empty becomes 0, so a formula that just refers to an empty cell
        // shows 0.
        out.Set(0.0);
        return;
    }
}

} // namespace cells::eval

// ---- node evaluation ----

using cells::eval::Evaluator;
using cells::eval::Operand;

// An empty constant stands for an argument left blank and gives Missing. CCRefFormula, which also
// uses this for cell values, turns Missing back into Empty.
void CCConstFormula::Evaluate(Evaluator&, Operand& out) const
{
    switch (m_value.GetKind()) {
    case VK_NUMBER:
        out = m_value.IsLogical() ? Operand::Boolean(m_value.GetDouble() != 0)
                                  : Operand::Num(m_value.GetDouble(), m_value.GetSubKind());
        break;
    case VK_TEXT:
        out = Operand();
        out.kind = Operand::Text;
        out.text = m_value.GetText();
        break;
    case VK_ERROR:
        out = Operand::Err(m_value.GetError());
        break;
    default:
        out = Operand();
        out.kind = Operand::Missing;
        break;
    }
}

// Builds a new array on every evaluation, so the result shares nothing with the tree. Items go
// through CCConstFormula and follow the same rules as single constants.
void CCConstArrayFormula::Evaluate(Evaluator& ev, Operand& out) const
{
    auto arr = std::make_shared<cells::eval::Array>(m_rows, m_cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c) {
            CCConstFormula item(GetAt(r, c));
            item.Evaluate(ev, arr->at(r, c));
        }
    out = Operand();
    out.kind = Operand::Arr;
    out.arr = arr;
}

// The order matters: a named item comes before a defined name of the same spelling, and a link
// that is not to a sheet must be fetched as a value before ResolveRef, which would answer EK_REF
// for it. The remaining cases give an area without reading its cells.
void CCRefFormula::Evaluate(Evaluator& ev, Operand& out) const
{
    if (!m_ref) {
        out = Operand::Err(EK_REF);
        return;
    }
    if (m_ref->GetType() == RK_NAME) {
        // A named item of the manager (a document's field cell) first.
        CCCellManager* mgr = ev.ctx.GetCellManager();
        if (mgr) {
            // The result is the item's value and not a reference, so the caller cannot get an area
            // from such a name.
            if (CCItem* item = mgr->GetItem(m_ref.get()); item && item->GetCell()) {
                const CCCellValue& v = item->GetCell()->GetValue();
                CCCellValue copy = v;
                cells::eval::Operand o;
                CCConstFormula(copy).Evaluate(ev, o);
                if (o.kind == Operand::Missing)
                    o.kind = Operand::Empty;
                out = o;
                return;
            }
        }
    }
    if (m_ref->GetType() == RK_REMOTE && !static_cast<const CCRemoteRef*>(m_ref.get())->IsSheetLink()) {
        CCCellManager* mgr = ev.ctx.GetCellManager();
        CCCellValue v;
        // The manager fetches the value; if there is none or it cannot, the result is EK_REF.
        if (!mgr || !mgr->DoRemoteGetValue(m_ref.get(), v, 0)) {
            out = Operand::Err(EK_REF);
            return;
        }
        CCConstFormula(v).Evaluate(ev, out);
        if (out.kind == Operand::Missing)
            out.kind = Operand::Empty;
        return;
    }
    if (m_ref->GetType() == RK_NAME) {
        // A name is one reference to all of its areas.
        CCCellManager* mgr = ev.ctx.GetCellManager();
        auto areas = mgr ? mgr->ResolveNameAreas(static_cast<const CCNameRef*>(m_ref.get())->GetName().view())
                         : std::vector<std::unique_ptr<CCRef>>();
        // A name without areas goes on to ResolveRef below, which settles the value or the error.
        if (!areas.empty()) {
            std::vector<cells::eval::Area> resolved(areas.size());
            for (size_t i = 0; i < areas.size(); ++i) {
                int err = 0;
                // One area that cannot be resolved makes the whole name an error; the others are
                // not used without it.
                if (!ev.ResolveRef(areas[i].get(), nullptr, resolved[i], err)) {
                    out = Operand::Err(err);
                    return;
                }
                // The handler learns of each area before any function reads from it.
                cells::eval::BeforeRead(resolved[i]);
            }
            out = Operand::Reference(resolved.front());
            // The first area sits in the operand itself and the rest in `more`. With a single area
            // `more` must stay null, because Deref, Raw and ToArray take any `more` as a sign of
            // several areas.
            if (resolved.size() > 1)
                out.more = std::make_shared<const std::vector<cells::eval::Area>>(resolved.begin() + 1, resolved.end());
            return;
        }
    }
    cells::eval::Area area;
    int err = 0;
    // Passes this node as the holder, so that a sheet link can use the target already parsed here.
    if (!ev.ResolveRef(m_ref.get(), this, area, err)) {
        out = Operand::Err(err);
        return;
    }
    cells::eval::BeforeRead(area);
    out = Operand::Reference(area);
}
