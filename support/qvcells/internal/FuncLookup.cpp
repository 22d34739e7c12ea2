#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace cells::fn {

// ---- criteria ----

namespace {

bool SameText(std::u16string_view a, std::u16string_view b)
{
    return eval::CompareValues(Operand::Str(a), Operand::Str(b)) == 0;
}

// The comparison asked for, given how the value compares with the criterion's (-1, 0, 1).
bool Holds(int op, int r)
{
    switch (op) {
    case 1: return r < 0;
    case 2: return r <= 0;
    case 3: return r > 0;
    case 4: return r >= 0;
    case 6: return r != 0;
    default: return r == 0;
    }
}

} // namespace

Criterion::Criterion(eval::Evaluator& ev, const Operand& spec) : m_ev(&ev)
{
    if (spec.kind != Operand::Text) {
        m_value = spec.kind == Operand::Missing ? Operand::Num(0) : spec;
        return;
    }
    std::u16string_view s = spec.text.view();
    if (s.rfind(u"<=", 0) == 0)
        m_op = 2, s.remove_prefix(2);
    else if (s.rfind(u">=", 0) == 0)
        m_op = 4, s.remove_prefix(2);
    else if (s.rfind(u"<>", 0) == 0)
        m_op = 6, s.remove_prefix(2);
    else if (s.rfind(u"<", 0) == 0)
        m_op = 1, s.remove_prefix(1);
    else if (s.rfind(u">", 0) == 0)
        m_op = 3, s.remove_prefix(1);
    else if (s.rfind(u"=", 0) == 0)
        m_op = 5, s.remove_prefix(1);
    // The rest is a logical, an error, a number or a text (with wildcards).
    static const char16_t* const kErrors[] = {u"#REF!", u"#DIV/0!", u"#VALUE!", u"#NAME?", u"#NUM!", u"#N/A", u"#NULL!"};
    if (SameText(s, u"TRUE") || SameText(s, u"FALSE")) {
        m_value = Operand::Boolean(SameText(s, u"TRUE"));
        return;
    }
    for (int k = 0; k < 7; ++k)
        if (SameText(s, kErrors[k])) {
            m_value = Operand::Err(k + 1);
            return;
        }
    double d;
    if (TextNumber(s, d)) {
        m_value = Operand::Num(d);
        return;
    }
    m_value = Operand::Str(s);
    m_wild = s.find_first_of(u"*?~") != std::u16string_view::npos;
}

// A text that reads as a number (not as a logical).
bool Criterion::TextNumber(std::u16string_view s, double& d) const
{
    int err = 0;
    return !s.empty() && !SameText(s, u"TRUE") && !SameText(s, u"FALSE") && m_ev->ToNumber(Operand::Str(s), d, err);
}

// As Excel counts: a criterion matches values of its own kind only, "<>" everything else
// besides; a number also matches a text reading as it ("=" only); "" matches empty cells and
// empty texts, "=" empty cells only, "<>" every cell that is not empty (an empty text too).
bool Criterion::Matches(const Operand& v) const
{
    const Operand& c = m_value;
    const bool blank = v.kind == Operand::Empty || v.kind == Operand::Missing;
    switch (c.kind) {
    case Operand::Text:
        if (c.text.empty()) {
            switch (m_op) {
            case 0: return blank || (v.kind == Operand::Text && v.text.empty());
            case 5: return blank;
            case 6: return !blank;
            // Any text lies after the empty one; the empty text is not ordered against it.
            case 3:
            case 4: return v.kind == Operand::Text && !v.text.empty();
            default: return false;
            }
        }
        if (v.kind != Operand::Text)
            return m_op == 6;
        if (m_op == 0 || m_op == 5 || m_op == 6) {
            bool eq = m_wild ? WildMatch(c.text.view(), v.text.view()) : SameText(v.text.view(), c.text.view());
            return m_op == 6 ? !eq : eq;
        }
        return Holds(m_op, eval::CompareValues(v, c));
    case Operand::Number:
        if (v.kind == Operand::Number)
            return Holds(m_op, eval::CompareValues(v, c));
        if (v.kind == Operand::Text) {
            if (m_op == 6)
                return true;
            double d;
            return (m_op == 0 || m_op == 5) && TextNumber(v.text.view(), d) && eval::NearlyEqual(d, c.num);
        }
        return m_op == 6;
    case Operand::Bool:
        if (v.kind != Operand::Bool)
            return m_op == 6;
        return Holds(m_op, eval::CompareValues(v, c));
    case Operand::Error:
        if (v.kind != Operand::Error)
            return m_op == 6;
        return m_op == 6 ? v.err != c.err : (m_op == 0 || m_op == 5) && v.err == c.err;
    default:
        // An empty criterion cell matches nothing.
        return false;
    }
}

eval::CriterionSpec Criterion::Spec() const
{
    eval::CriterionSpec spec;
    const Operand& c = m_value;
    // The key: operator, kind and value (a number by its bits, a text as written).
    spec.key.push_back(char16_t(u'0' + m_op));
    spec.key.push_back(char16_t(u'a' + int(c.kind)));
    spec.key.push_back(m_wild ? u'w' : u'-');
    uint64_t bits;
    static_assert(sizeof bits == sizeof c.num);
    std::memcpy(&bits, &c.num, sizeof bits);
    for (int i = 0; i < 4; ++i)
        spec.key.push_back(char16_t((bits >> (16 * i)) & 0xFFFF));
    spec.key.push_back(char16_t(c.err));
    if (c.kind == Operand::Text)
        spec.key += c.text.view();
    if (m_op == 0 || m_op == 5) {
        switch (c.kind) {
        case Operand::Number:
        case Operand::Bool:
            spec.equality = true;
            spec.equalNum = c.num;
            break;
        case Operand::Error:
            spec.equality = true;
            spec.equalNum = c.err;
            break;
        case Operand::Text:
            spec.equality = !c.text.empty() && !m_wild;
            for (char16_t ch : c.text.view())
                spec.equalText.push_back(ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch);
            break;
        default: break;
        }
        spec.equalKind = c.kind;
    }
    spec.matches = [this](const Operand& v) { return Matches(v); };
    return spec;
}

namespace {

const CCFunc* Func(Call& c)
{
    return c.node.GetFunc();
}

// The shape of a lookup table argument.
std::shared_ptr<eval::Array> TableOf(Call& c, int i)
{
    const Operand& raw = c.Raw(i);
    if (raw.kind == Operand::Error) {
        c.SetErr(raw.err);
        return nullptr;
    }
    auto a = c.ev.ToArray(raw);
    if (!a)
        c.SetErr(EK_VALUE);
    return a;
}

// A lookup argument as the lookup functions read it: an array, or an area whose cells are
// read only when asked (a binary search reads a few of a long column).
struct Table {
    int rows = 0, cols = 0;
    std::shared_ptr<eval::Array> arr;
    eval::Area area;
    eval::Evaluator* ev = nullptr;
    Operand at(int r, int col) const
    {
        return arr ? arr->at(r, col) : ev->CellValue(area.mgr, area.c1 + col, area.r1 + r);
    }
    // Row by row.
    Operand linear(int i) const { return at(i / cols, i % cols); }
    int size() const { return rows * cols; }
};

// False (with the result set to the error) when the argument is an error.
bool ViewOf(Call& c, int i, Table& t)
{
    const Operand& raw = c.Raw(i);
    if (raw.kind == Operand::Error) {
        c.SetErr(raw.err);
        return false;
    }
    t.ev = &c.ev;
    if (raw.kind == Operand::Ref) {
        t.area = raw.area;
        t.rows = raw.area.Rows();
        t.cols = raw.area.Cols();
        return true;
    }
    t.arr = c.ev.ToArray(raw);
    if (!t.arr) {
        c.SetErr(EK_VALUE);
        return false;
    }
    t.rows = t.arr->rows;
    t.cols = t.arr->cols;
    return true;
}

// Position (0-based) of the last element <= x among n keys sorted ascending, by binary search
// as the older spreadsheets did; -1 when none. `desc` searches descending keys for >=.
template <class Key>
int Approximate(int n, const Key& key, const Operand& x, bool desc)
{
    int lo = 0, hi = n - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        // Values of another type than x do not take part; step over them.
        int probe = mid;
        Operand e = key(probe);
        while (e.kind == Operand::Empty || (e.kind == Operand::Text) != (x.kind == Operand::Text)) {
            if (++probe > hi)
                break;
            e = key(probe);
        }
        if (probe > hi) {
            hi = mid - 1;
            continue;
        }
        int cmp = eval::CompareValues(e, x);
        bool ok = desc ? cmp >= 0 : cmp <= 0;
        if (ok) {
            found = probe;
            lo = probe + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// The keys of one vector of cells indexed for exact matches: the first position of each
// number (by its 15 significant digits, as "=" compares), text (without case), logical, error
// and empty cell. It grows by the positions a longer vector adds: a first position stays first,
// so the index of a growing range (MATCH(x, $A$1:A<n>, 0)) serves every range of its start.
struct KeyIndex {
    std::unordered_map<double, int> numbers;
    std::unordered_map<std::u16string, int> texts;
    int logicals[2] = {-1, -1};
    int error = -1, empty = -1;
    int size = 0; // positions indexed

    static std::u16string Fold(std::u16string_view s)
    {
        std::u16string f(s);
        for (char16_t& ch : f)
            if (ch >= u'A' && ch <= u'Z')
                ch = char16_t(ch + 32);
        return f;
    }
    template <class Key>
    void Extend(int n, const Key& key)
    {
        for (int i = size; i < n; ++i) {
            Operand e = key(i);
            switch (e.kind) {
            case Operand::Number: numbers.emplace(eval::Digits15(e.num), i); break;
            case Operand::Text: texts.emplace(Fold(e.text.view()), i); break;
            case Operand::Bool: {
                int& at = logicals[e.num != 0];
                if (at < 0)
                    at = i;
                break;
            }
            case Operand::Error:
                if (error < 0)
                    error = i;
                break;
            case Operand::Empty:
                if (empty < 0)
                    empty = i;
                break;
            default: break;
            }
        }
        size = std::max(size, n);
    }
    // The first position of x among the first n; -1 when none.
    int Find(const Operand& x, int n) const
    {
        int found = -1;
        switch (x.kind) {
        case Operand::Number:
            if (auto it = numbers.find(eval::Digits15(x.num)); it != numbers.end())
                found = it->second;
            break;
        case Operand::Text:
            if (auto it = texts.find(Fold(x.text.view())); it != texts.end())
                found = it->second;
            break;
        case Operand::Bool: found = logicals[x.num != 0]; break;
        case Operand::Empty: found = empty; break;
        default: break;
        }
        return found < n ? found : -1;
    }
};

struct LookupCache {
    bool allowed = false;
    // By sheet, first cell and direction (the vector's last column for one going down, its last
    // row for one going across, the other -1).
    std::map<std::tuple<CCCellManager*, int, int, int, int>, std::unique_ptr<KeyIndex>> vectors;
};

LookupCache& Cache()
{
    static LookupCache cache;
    return cache;
}

template <class Key>
int Exact(int n, const Key& key, const Operand& x)
{
    bool wild = x.kind == Operand::Text && x.text.view().find_first_of(u"*?~") != std::u16string_view::npos;
    for (int i = 0; i < n; ++i) {
        Operand e = key(i);
        if (x.kind == Operand::Text) {
            if (e.kind != Operand::Text)
                continue;
            if (wild ? WildMatch(x.text.view(), e.text.view()) : eval::CompareValues(e, x) == 0)
                return i;
        } else if (e.kind == x.kind && eval::CompareValues(e, x) == 0) {
            return i;
        }
    }
    return -1;
}

// An exact match in the vector of keys from the table's top-left cell to (c2, r2): indexed once
// per recalculation when one runs (see RunScope), else searched cell by cell.
// A table a volatile function (OFFSET, INDIRECT) made is not among the formula's registered
// ranges, so the run does not order its cells first: it is searched.
template <class Key>
int ExactIn(const Table& t, int c2, int r2, int n, const Key& key, const Operand& x)
{
    LookupCache& cache = Cache();
    bool wild = x.kind == Operand::Text && x.text.view().find_first_of(u"*?~") != std::u16string_view::npos;
    if (!cache.allowed || t.arr || !t.area.mgr || t.ev->sawVolatile || wild ||
        x.kind == Operand::Error || n < 16)
        return Exact(n, key, x);
    // The run's cells of the vector are calculated before the lookup (its range was ordered
    // first) and keep their values for the rest of the run, so the positions past n another
    // lookup indexed hold what they will hold.
    const bool down = c2 == t.area.c1 && r2 > t.area.r1;
    auto& index = cache.vectors[std::make_tuple(t.area.mgr, t.area.c1, t.area.r1, down ? c2 : -1, down ? -1 : r2)];
    if (!index)
        index = std::make_unique<KeyIndex>();
    if (index->size < n)
        index->Extend(n, key);
    return index->Find(x, n);
}

void Lookup(Call& c, bool vertical)
{
    Operand x = c.Value(0);
    if (x.kind == Operand::Error) {
        c.out = x;
        return;
    }
    // An empty cell is no key: nothing is found, before the column is looked at (Excel's
    // VLOOKUP(B1,B1,B1,TRUE) of an empty B1 is #N/A).
    if (x.kind == Operand::Empty) {
        c.SetErr(EK_NA);
        return;
    }
    Table t;
    if (!ViewOf(c, 1, t))
        return;
    double idx;
    bool approx;
    if (!c.Num(2, idx) || !c.BoolOr(3, true, approx))
        return;
    idx = std::trunc(idx);
    if (idx < 1) {
        c.SetErr(EK_VALUE);
        return;
    }
    if (idx > (vertical ? t.cols : t.rows)) {
        c.SetErr(EK_REF);
        return;
    }
    int n = vertical ? t.rows : t.cols;
    auto key = [&](int i) { return vertical ? t.at(i, 0) : t.at(0, i); };
    int pos = approx ? Approximate(n, key, x, false)
                     : ExactIn(t, vertical ? t.area.c1 : t.area.c2, vertical ? t.area.r2 : t.area.r1, n, key, x);
    if (pos < 0) {
        c.SetErr(EK_NA);
        return;
    }
    Operand r = vertical ? t.at(pos, int(idx) - 1) : t.at(int(idx) - 1, pos);
    if (r.kind == Operand::Empty)
        r = Operand::Num(0);
    c.out = r;
}

} // namespace

void AllowLookupIndex(bool allowed, bool reset)
{
    LookupCache& cache = Cache();
    if (reset)
        cache.vectors.clear();
    cache.allowed = allowed;
}

// ---- logical ----

void AND(Call& c)
{
    bool any = false, result = true;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.Raw(i);
        auto take = [&](const Operand& v, bool direct) {
            if (v.kind == Operand::Error) {
                c.out = v;
                return false;
            }
            if (v.kind == Operand::Number || v.kind == Operand::Bool) {
                any = true;
                bool b = v.num != 0;
                result = Func(c) == &ANDFunc ? result && b : result || b;
            } else if (direct && v.kind == Operand::Text) {
                bool b;
                int err = 0;
                if (!c.ev.ToBool(v, b, err)) {
                    c.SetErr(err);
                    return false;
                }
                any = true;
                result = Func(c) == &ANDFunc ? result && b : result || b;
            }
            return true;
        };
        if (raw.kind == Operand::Ref || raw.kind == Operand::Arr) {
            bool ok = true;
            if (raw.kind == Operand::Ref)
                c.ev.ForEachCell(raw.area, true, [&](int, int, const Operand& v) { return ok = take(v, false); });
            else
                for (const Operand& v : raw.arr->v)
                    if (!(ok = take(v, false)))
                        break;
            if (!ok)
                return;
        } else if (c.Omitted(i)) {
            // An empty argument is FALSE, as Excel takes it.
            any = true;
            result = Func(c) == &ANDFunc ? false : result;
        } else if (!take(raw, true)) {
            return;
        }
    }
    if (!any) {
        c.SetErr(EK_VALUE);
        return;
    }
    c.SetBool(result);
}

void OR(Call& c)
{
    // The same walk as AND; the descriptor tells which.
    bool any = false, result = false;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.Raw(i);
        auto take = [&](const Operand& v, bool direct) {
            if (v.kind == Operand::Error) {
                c.out = v;
                return false;
            }
            if (v.kind == Operand::Number || v.kind == Operand::Bool) {
                any = true;
                result = result || v.num != 0;
            } else if (direct && v.kind == Operand::Text) {
                bool b;
                int err = 0;
                if (!c.ev.ToBool(v, b, err)) {
                    c.SetErr(err);
                    return false;
                }
                any = true;
                result = result || b;
            }
            return true;
        };
        if (raw.kind == Operand::Ref || raw.kind == Operand::Arr) {
            bool ok = true;
            if (raw.kind == Operand::Ref)
                c.ev.ForEachCell(raw.area, true, [&](int, int, const Operand& v) { return ok = take(v, false); });
            else
                for (const Operand& v : raw.arr->v)
                    if (!(ok = take(v, false)))
                        break;
            if (!ok)
                return;
        } else if (c.Omitted(i)) {
            // An empty argument is FALSE, as Excel takes it.
            any = true;
        } else if (!take(raw, true)) {
            return;
        }
    }
    if (!any) {
        c.SetErr(EK_VALUE);
        return;
    }
    c.SetBool(result);
}

void NOT(Call& c)
{
    bool b;
    if (!c.Bool(0, b))
        return;
    c.SetBool(!b);
}

void IF(Call& c)
{
    bool cond;
    if (!c.Bool(0, cond))
        return;
    int branch = cond ? 1 : 2;
    if (branch >= c.Count()) {
        c.SetBool(false); // no else part
        return;
    }
    if (c.Omitted(branch)) {
        c.SetNum(0);
        return;
    }
    c.out = c.Raw(branch);
}

void TRUE_(Call& c)
{
    c.SetBool(true);
}
void FALSE_(Call& c)
{
    c.SetBool(false);
}

void IFERROR(Call& c)
{
    Operand v = c.Value(0);
    if (v.kind == Operand::Error)
        c.out = c.Omitted(1) ? Operand::Num(0) : c.Raw(1);
    else
        c.out = c.Raw(0);
}

// ---- information ----

void ISERR(Call& c)
{
    Operand v = c.Value(0);
    c.SetBool(v.kind == Operand::Error && v.err != EK_NA);
}
void ISERROR(Call& c)
{
    c.SetBool(c.Value(0).kind == Operand::Error);
}
void ISNA(Call& c)
{
    Operand v = c.Value(0);
    c.SetBool(v.kind == Operand::Error && v.err == EK_NA);
}
void ISNUMBER(Call& c)
{
    c.SetBool(c.Value(0).kind == Operand::Number);
}
void ISLOGICAL(Call& c)
{
    c.SetBool(c.Value(0).kind == Operand::Bool);
}
void ISREF(Call& c)
{
    c.SetBool(c.RawAreas(0).kind == Operand::Ref);
}
void ISTEXT(Call& c)
{
    c.SetBool(c.Value(0).kind == Operand::Text);
}
void ISNONTEXT(Call& c)
{
    c.SetBool(c.Value(0).kind != Operand::Text);
}
void ISBLANK(Call& c)
{
    // An empty value comes from an empty cell (an element of an area too).
    const Operand& raw = c.Raw(0);
    c.SetBool((raw.kind == Operand::Ref ? c.ev.Deref(raw) : raw).kind == Operand::Empty);
}
void NA(Call& c)
{
    c.SetErr(EK_NA);
}
void TYPE(Call& c)
{
    const Operand& raw = c.Raw(0);
    if (raw.kind == Operand::Arr || (raw.kind == Operand::Ref && !raw.area.Single())) {
        c.SetNum(64);
        return;
    }
    Operand v = c.Value(0);
    switch (v.kind) {
    case Operand::Text: c.SetNum(2); break;
    case Operand::Bool: c.SetNum(4); break;
    case Operand::Error: c.SetNum(16); break;
    default: c.SetNum(1); break;
    }
}

// ---- lookup and reference ----

void CHOOSE(Call& c)
{
    double i;
    if (!c.Num(0, i))
        return;
    i = std::trunc(i);
    if (i < 1 || i >= c.Count()) {
        c.SetErr(EK_VALUE);
        return;
    }
    c.out = c.Omitted(int(i)) ? Operand::Num(0) : c.Raw(int(i));
}

static void Dimension(Call& c, bool columns)
{
    const Operand& raw = c.Raw(0);
    if (raw.kind == Operand::Error) {
        c.out = raw;
        return;
    }
    if (raw.kind == Operand::Ref)
        c.SetNum(columns ? raw.area.Cols() : raw.area.Rows());
    else if (raw.kind == Operand::Arr)
        c.SetNum(columns ? raw.arr->cols : raw.arr->rows);
    else
        c.SetNum(1);
}

void COLUMNS(Call& c)
{
    Dimension(c, true);
}
void ROWS(Call& c)
{
    Dimension(c, false);
}

void VLOOKUP(Call& c)
{
    Lookup(c, true);
}
void HLOOKUP(Call& c)
{
    Lookup(c, false);
}

void LOOKUP(Call& c)
{
    Operand x = c.Value(0);
    if (x.kind == Operand::Error) {
        c.out = x;
        return;
    }
    Table t, r;
    if (!ViewOf(c, 1, t))
        return;
    int pos, results;
    std::function<Operand(int)> result;
    if (c.Count() > 2) {
        // A key vector and a result vector, each read in row order.
        if (!ViewOf(c, 2, r))
            return;
        pos = Approximate(t.size(), [&](int i) { return t.linear(i); }, x, false);
        results = r.size();
        result = [&](int i) { return r.linear(i); };
    } else if (t.cols > t.rows) {
        pos = Approximate(t.cols, [&](int i) { return t.at(0, i); }, x, false);
        results = t.cols;
        result = [&](int i) { return t.at(t.rows - 1, i); };
    } else {
        pos = Approximate(t.rows, [&](int i) { return t.at(i, 0); }, x, false);
        results = t.rows;
        result = [&](int i) { return t.at(i, t.cols - 1); };
    }
    if (pos < 0 || pos >= results) {
        c.SetErr(EK_NA);
        return;
    }
    c.out = result(pos);
}

void MATCH(Call& c)
{
    Operand x = c.Value(0);
    if (x.kind == Operand::Error) {
        c.out = x;
        return;
    }
    Table t;
    if (!ViewOf(c, 1, t))
        return;
    if (t.rows != 1 && t.cols != 1) {
        c.SetErr(EK_NA);
        return;
    }
    double type = 1;
    if (Func(c) == &FINDEXFunc)
        type = 0;
    else if (!c.NumOr(2, 1, type))
        return;
    auto key = [&](int i) { return t.linear(i); };
    int pos = type == 0 ? ExactIn(t, t.area.c2, t.area.r2, t.size(), key, x) : Approximate(t.size(), key, x, type < 0);
    if (pos < 0)
        c.SetErr(EK_NA);
    else
        c.SetNum(pos + 1);
}

void FINDEX(Call& c)
{
    MATCH(c);
}

void INDEX(Call& c)
{
    // The area or array is taken whole (a computed one is not cut to the formula's cell); the
    // indexes are single values.
    const bool saved = c.ev.arrayMode;
    c.ev.arrayMode = true;
    const Operand& whole = c.RawAreas(0);
    c.ev.arrayMode = saved;
    if (whole.kind == Operand::Error) {
        c.out = whole;
        return;
    }
    double r, col, areaNo;
    if (!c.NumOr(1, 0, r) || !c.NumOr(2, 0, col) || !c.NumOr(3, 1, areaNo))
        return;
    r = std::trunc(r), col = std::trunc(col), areaNo = std::trunc(areaNo);
    // The area number picks one area of a reference of several (a defined name's); a plain
    // reference or an array has only area 1 (below 1 #VALUE!, past the last #REF!).
    const size_t areas = whole.kind == Operand::Ref ? 1 + (whole.more ? whole.more->size() : 0) : 1;
    if (areaNo < 1 || areaNo > double(areas)) {
        c.SetErr(areaNo < 1 ? EK_VALUE : EK_REF);
        return;
    }
    Operand picked;
    if (whole.more)
        picked = Operand::Reference(areaNo == 1 ? whole.area : (*whole.more)[size_t(areaNo) - 2]);
    const Operand& raw = whole.more ? picked : whole;
    // As Excel answers: a negative index is #VALUE!; one index into an area of several rows
    // and columns (which way it counts is not said) is #REF!.
    if (r < 0 || col < 0) {
        c.SetErr(EK_VALUE);
        return;
    }
    if (c.Count() == 2 && raw.kind == Operand::Ref && raw.area.Rows() > 1 && raw.area.Cols() > 1) {
        c.SetErr(EK_REF);
        return;
    }
    if (raw.kind == Operand::Ref) {
        const eval::Area& a = raw.area;
        // One row or column: the single index counts along it.
        if (c.Count() == 2 && a.Rows() == 1) {
            col = r;
            r = 1;
        }
        if (r < 0 || col < 0 || r > a.Rows() || col > a.Cols()) {
            c.SetErr(EK_REF);
            return;
        }
        eval::Area out = a;
        if (r > 0)
            out.r1 = out.r2 = a.r1 + int(r) - 1;
        if (col > 0)
            out.c1 = out.c2 = a.c1 + int(col) - 1;
        c.SetRef(out);
        return;
    }
    auto t = c.ev.ToArray(raw);
    if (c.Count() == 2 && t->rows == 1) {
        col = r;
        r = 1;
    }
    if (r < 1 && t->rows == 1)
        r = 1;
    if (col < 1 && t->cols == 1)
        col = 1;
    if (r < 0 || col < 0 || r > t->rows || col > t->cols) {
        c.SetErr(EK_REF);
        return;
    }
    if (r >= 1 && col >= 1) {
        c.out = t->at(int(r) - 1, int(col) - 1);
        return;
    }
    // An index of 0 (or left out) takes the whole row or column of the array.
    const int rows = r >= 1 ? 1 : t->rows, cols = col >= 1 ? 1 : t->cols;
    auto part = std::make_shared<eval::Array>(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            part->at(i, j) = t->at(r >= 1 ? int(r) - 1 : i, col >= 1 ? int(col) - 1 : j);
    c.out = Operand();
    c.out.kind = Operand::Arr;
    c.out.arr = part;
}

void OFFSET(Call& c)
{
    const Operand& raw = c.Raw(0);
    if (raw.kind != Operand::Ref) {
        c.SetErr(raw.kind == Operand::Error ? int(raw.err) : int(EK_VALUE));
        return;
    }
    double dr, dc, h, w;
    if (!c.Num(1, dr) || !c.Num(2, dc) || !c.NumOr(3, raw.area.Rows(), h) || !c.NumOr(4, raw.area.Cols(), w))
        return;
    eval::Area a = raw.area;
    // Anything beyond a million is off the sheet; clamping keeps the conversions defined.
    auto whole = [](double v) { return (long long)std::trunc(std::clamp(v, -1e6, 1e6)); };
    long long r1 = a.r1 + whole(dr), c1 = a.c1 + whole(dc);
    long long hh = whole(h), ww = whole(w);
    if (hh == 0 || ww == 0) {
        c.SetErr(EK_REF);
        return;
    }
    long long r2 = hh > 0 ? r1 + hh - 1 : r1, c2 = ww > 0 ? c1 + ww - 1 : c1;
    if (hh < 0)
        r1 = r1 + hh + 1;
    if (ww < 0)
        c1 = c1 + ww + 1;
    if (r1 < 0 || c1 < 0 || r2 > CC_MAXROW || c2 > CC_MAXCOL) {
        c.SetErr(EK_REF);
        return;
    }
    eval::BeforeDynamicRead({a.mgr, int(c1), int(r1), int(c2), int(r2)});
    c.SetRef({a.mgr, int(c1), int(r1), int(c2), int(r2)});
}

void INDIRECT(Call& c)
{
    std::u16string text;
    bool a1;
    if (!c.Str(0, text) || !c.BoolOr(1, true, a1))
        return;
    CCCellManager* mgr = c.ev.ctx.GetCellManager();
    if (!a1) {
        // R1C1: absolute "R<row>C<col>", optionally ":R<row>C<col>".
        auto rc = [](std::u16string_view s, int& r, int& col) {
            if (s.size() < 4 || (s[0] != u'R' && s[0] != u'r'))
                return false;
            size_t cpos = s.find_first_of(u"Cc");
            if (cpos == std::u16string_view::npos)
                return false;
            std::string rs, cs;
            for (size_t i = 1; i < cpos; ++i)
                rs.push_back(char(s[i]));
            for (size_t i = cpos + 1; i < s.size(); ++i)
                cs.push_back(char(s[i]));
            if (rs.empty() || cs.empty() || rs.find_first_not_of("0123456789") != std::string::npos ||
                cs.find_first_not_of("0123456789") != std::string::npos || rs.size() > 6 || cs.size() > 4)
                return false;
            r = std::stoi(rs) - 1;
            col = std::stoi(cs) - 1;
            return r >= 0 && r <= CC_MAXROW && col >= 0 && col <= CC_MAXCOL;
        };
        size_t colon = text.find(u':');
        int r1, c1, r2, c2;
        if (!rc(std::u16string_view(text).substr(0, colon), r1, c1)) {
            c.SetErr(EK_REF);
            return;
        }
        r2 = r1, c2 = c1;
        if (colon != std::u16string::npos && !rc(std::u16string_view(text).substr(colon + 1), r2, c2)) {
            c.SetErr(EK_REF);
            return;
        }
        const eval::Area area{mgr, std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
        eval::BeforeDynamicRead(area);
        c.SetRef(area);
        return;
    }
    LPCWSTR p = text.c_str();
    while (*p == u' ')
        ++p;
    CCRef* ref = nullptr;
    int abs = 0;
    if (!_EatRef(c.ev.ctx, p, &ref, &abs) || *p) {
        delete ref;
        c.SetErr(EK_REF);
        return;
    }
    std::unique_ptr<CCRef> keep(ref);
    CCRefFormula holder(keep.release(), abs);
    eval::Area a;
    int err = 0;
    if (!c.ev.ResolveRef(holder.GetRef(), &holder, a, err)) {
        c.SetErr(EK_REF);
        return;
    }
    eval::BeforeDynamicRead(a);
    c.SetRef(a);
}

void ADDRESS(Call& c)
{
    double r, col, abs;
    bool a1;
    if (!c.Num(0, r) || !c.Num(1, col) || !c.NumOr(2, 1, abs) || !c.BoolOr(3, true, a1))
        return;
    r = std::trunc(r), col = std::trunc(col), abs = std::trunc(abs);
    if (r < 1 || r > CC_MAXROW + 1 || col < 1 || col > CC_MAXCOL + 1 || abs < 1 || abs > 4) {
        c.SetErr(EK_VALUE);
        return;
    }
    std::u16string sheet;
    if (c.Count() > 4 && !c.Omitted(4) && !c.Str(4, sheet))
        return;
    bool absRow = abs == 1 || abs == 2, absCol = abs == 1 || abs == 3;
    // The sheet as formulas write it: quoted with quotes doubled unless a plain name.
    std::u16string s;
    if (!sheet.empty() && _IsPlainSheetName(sheet)) {
        s = sheet + u"!";
    } else if (!sheet.empty()) {
        s = u"'";
        for (char16_t ch : sheet)
            s += ch == u'\'' ? std::u16string(u"''") : std::u16string(1, ch);
        s += u"'!";
    }
    auto num = [](double v) {
        std::u16string t;
        for (char ch : std::to_string((long long)v))
            t.push_back(char16_t(ch));
        return t;
    };
    if (a1) {
        if (absCol)
            s += u"$";
        s += ColumnLetters(int(col) - 1);
        if (absRow)
            s += u"$";
        s += num(r);
    } else {
        s += u"R" + (absRow ? num(r) : u"[" + num(r) + u"]") + u"C" + (absCol ? num(col) : u"[" + num(col) + u"]");
    }
    c.SetStr(s);
}

void AREAS(Call& c)
{
    const Operand& raw = c.RawAreas(0);
    if (raw.kind != Operand::Ref) {
        c.SetErr(raw.kind == Operand::Error ? int(raw.err) : int(EK_VALUE));
        return;
    }
    c.SetNum(1 + (raw.more ? double(raw.more->size()) : 0));
}

void HYPERLINK(Call& c)
{
    if (c.Count() > 1 && !c.Omitted(1)) {
        Operand v = c.Value(1);
        c.out = v.kind == Operand::Empty ? Operand::Num(0) : v;
        return;
    }
    std::u16string link;
    if (!c.Str(0, link))
        return;
    c.SetStr(link);
}

static void RowColumn(Call& c, bool column)
{
    if (c.Count() == 0 || c.Omitted(0)) {
        if (c.ev.curCol < 0) {
            c.SetErr(EK_VALUE);
            return;
        }
        c.SetNum(column ? c.ev.curCol + 1 : c.ev.curRow + 1);
        return;
    }
    const CCFormula* arg = c.node.GetArgs().GetAt(0);
    CCCellManager* mgr = c.ev.ctx.GetCellManager();
    if (arg->GetType() == FK_REF && mgr) {
        // The document item answers (a sheet may count pages or names its own way).
        CCCellValue v;
        const CCRef* ref = static_cast<const CCRefFormula*>(arg)->GetTargetRef();
        if (column ? mgr->GetDocumentColumn(v, ref) : mgr->GetDocumentRow(v, ref)) {
            c.SetNum(v.GetDouble());
            return;
        }
    }
    const Operand& raw = c.Raw(0);
    if (raw.kind != Operand::Ref) {
        c.SetErr(raw.kind == Operand::Error ? int(raw.err) : int(EK_VALUE));
        return;
    }
    c.SetNum(column ? raw.area.c1 + 1 : raw.area.r1 + 1);
}

void COLUMN(Call& c)
{
    RowColumn(c, true);
}
void ROW(Call& c)
{
    RowColumn(c, false);
}

// ---- document items ----

void DOCITEM(Call& c)
{
    auto df = dynamic_cast<const CCDocumentFunc*>(c.node.GetFunc());
    CCCellManager* mgr = c.ev.ctx.GetCellManager();
    if (!df || !mgr) {
        c.SetErr(EK_NA);
        return;
    }
    const CCRef* ref = nullptr;
    if (c.Count() > 0 && c.node.GetArgs().GetAt(0)->GetType() == FK_REF)
        ref = static_cast<const CCRefFormula*>(c.node.GetArgs().GetAt(0))->GetTargetRef();
    CCRCRef self(BYTE(std::max(0, c.ev.curCol)), WORD(std::max(0, c.ev.curRow)));
    if (!ref && c.ev.curCol >= 0)
        ref = &self;
    CCCellValue v;
    if (!mgr->GetDocumentValue(df->GetDocType(), v, ref)) {
        c.SetErr(EK_NA);
        return;
    }
    eval::Operand o;
    CCConstFormula(v).Evaluate(c.ev, o);
    if (o.kind == Operand::Missing)
        o = Operand::Str(u"");
    c.out = o;
}

// ---- database ----

namespace {

// The values of a database column for the records that meet the criteria.
bool DatabaseValues(Call& c, std::vector<Operand>& values)
{
    auto db = TableOf(c, 0);
    if (!db)
        return false;
    Operand field = c.Value(1);
    auto crit = TableOf(c, 2);
    if (!crit)
        return false;
    if (db->rows < 1 || crit->rows < 1) {
        c.SetErr(EK_VALUE);
        return false;
    }
    auto headerIndex = [&](const Operand& name) {
        for (int j = 0; j < db->cols; ++j)
            if (db->at(0, j).kind == Operand::Text && eval::CompareValues(db->at(0, j), name) == 0)
                return j;
        return -1;
    };
    int col = -1;
    if (field.kind == Operand::Number) {
        col = WholeInt(field.num) - 1;
    } else if (field.kind == Operand::Text) {
        col = headerIndex(field);
    } else if (field.kind == Operand::Error) {
        c.out = field;
        return false;
    } else if (field.kind == Operand::Missing && Func(c)->GetId() == 13281) {
        col = -2; // DCOUNT without a field counts records
    }
    if (col == -1 || col >= db->cols) {
        c.SetErr(EK_VALUE);
        return false;
    }
    // Criteria: the header row names columns; each further row is one alternative.
    std::vector<int> critCols;
    for (int j = 0; j < crit->cols; ++j)
        critCols.push_back(crit->at(0, j).kind == Operand::Text ? headerIndex(crit->at(0, j)) : -1);
    for (int r = 1; r < db->rows; ++r) {
        bool any = crit->rows == 1;
        for (int cr = 1; cr < crit->rows && !any; ++cr) {
            bool all = true;
            for (int j = 0; j < crit->cols && all; ++j) {
                const Operand& spec = crit->at(cr, j);
                if (spec.kind == Operand::Empty)
                    continue;
                if (critCols[size_t(j)] < 0) {
                    all = false;
                    break;
                }
                Criterion k(c.ev, spec);
                all = k.Matches(db->at(r, critCols[size_t(j)]));
            }
            any = all;
        }
        if (any)
            values.push_back(col >= 0 ? db->at(r, col) : Operand::Num(1));
    }
    return true;
}

template <typename F>
void Database(Call& c, F&& f)
{
    std::vector<Operand> values;
    if (!DatabaseValues(c, values))
        return;
    std::vector<double> nums;
    for (const Operand& v : values) {
        if (v.kind == Operand::Error) {
            c.out = v;
            return;
        }
        if (v.kind == Operand::Number)
            nums.push_back(v.num);
    }
    f(nums, values);
}

} // namespace

void DSUM(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) {
        double s = 0;
        for (double x : n)
            s += x;
        c.SetNum(s);
    });
}
void DAVERAGE(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) {
        if (n.empty()) {
            c.SetErr(EK_DIV0);
            return;
        }
        double s = 0;
        for (double x : n)
            s += x;
        c.SetNum(s / double(n.size()));
    });
}
void DCOUNT(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) { c.SetNum(double(n.size())); });
}
void DCOUNTA(Call& c)
{
    Database(c, [&](std::vector<double>&, std::vector<Operand>& v) {
        double k = 0;
        for (const Operand& o : v)
            k += o.kind != Operand::Empty;
        c.SetNum(k);
    });
}
void DGET(Call& c)
{
    Database(c, [&](std::vector<double>&, std::vector<Operand>& v) {
        if (v.empty())
            c.SetErr(EK_VALUE);
        else if (v.size() > 1)
            c.SetErr(EK_NUM);
        else
            c.out = v[0];
    });
}
void DMAX(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) { c.SetNum(n.empty() ? 0 : *std::max_element(n.begin(), n.end())); });
}
void DMIN(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) { c.SetNum(n.empty() ? 0 : *std::min_element(n.begin(), n.end())); });
}
void DPRODUCT(Call& c)
{
    Database(c, [&](std::vector<double>& n, auto&) {
        double p = n.empty() ? 0 : 1;
        for (double x : n)
            p *= x;
        c.SetNum(p);
    });
}
static void DVariance(Call& c, bool root)
{
    Database(c, [&](std::vector<double>& n, auto&) {
        if (n.size() < 2) {
            c.SetErr(EK_DIV0);
            return;
        }
        double m = 0;
        for (double x : n)
            m += x;
        m /= double(n.size());
        double ss = 0;
        for (double x : n)
            ss += (x - m) * (x - m);
        double v = ss / double(n.size() - 1);
        c.SetNum(root ? std::sqrt(v) : v);
    });
}
void DSTDEV(Call& c)
{
    DVariance(c, true);
}
void DVAR(Call& c)
{
    DVariance(c, false);
}

} // namespace cells::fn
