// The evaluator: operands (numbers, texts, logicals, errors, references to areas, arrays),
// the coercions functions apply to their arguments, and the call frame a function sees.
#pragma once

#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCCell;
class CCCellManager;

namespace cells::eval {

struct Array;

// A cell's stored value as the aggregates take it.
struct Stored {
    enum Kind : unsigned char { Empty, Number, Logical, Text, Error };
    Kind kind = Empty;
    unsigned char err = 0;
    double num = 0;
};

// Numbers added in order by Neumaier's compensated sum, with what the aggregates need beside
// it: how many were added, the largest magnitude, and the first error met (0 for none).
struct Total {
    double sum = 0, comp = 0, largest = 0;
    double count = 0;
    int err = 0;
    void Add(double x)
    {
        const double t = sum + x;
        comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
        largest = std::max(largest, std::fabs(x));
        ++count;
    }
    double Value() const { return sum + comp; }
};

// An area of one sheet (cells [c1..c2] x [r1..r2]).
struct Area {
    CCCellManager* mgr = nullptr;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    int Rows() const { return r2 - r1 + 1; }
    int Cols() const { return c2 - c1 + 1; }
    bool Single() const { return c1 == c2 && r1 == r2; }
};

struct Operand {
    enum Kind : unsigned char { Empty, Number, Text, Bool, Error, Ref, Arr, Missing };
    Kind kind = Empty;
    unsigned char err = 0;
    unsigned char fmt = 0; // number-format type the result suggests (dates, times, currency, percent)
    double num = 0;
    CCText text;
    Area area;
    // A reference of several areas (a defined name's): the areas after `area`. Only the
    // functions that take references read it; a single value of it is #VALUE!.
    std::shared_ptr<const std::vector<Area>> more;
    std::shared_ptr<Array> arr;
    // The number format of the cell a value came from (valid during one evaluation).
    const CCNumberFormat* fmtSrc = nullptr;

    static Operand Num(double v, unsigned char fmt = 0);
    static Operand Str(std::u16string_view s);
    static Operand Boolean(bool b);
    static Operand Err(int kind);
    static Operand Reference(const Area& a);
    bool IsErr() const { return kind == Error; }
};

struct Array {
    int rows = 0, cols = 0;
    std::vector<Operand> v;
    Array(int r, int c) : rows(r), cols(c), v(size_t(r) * size_t(c)) {}
    Operand& at(int r, int c) { return v[size_t(r) * size_t(cols) + size_t(c)]; }
    const Operand& at(int r, int c) const { return v[size_t(r) * size_t(cols) + size_t(c)]; }
};

// A criterion (COUNTIF, SUMIF) as the run's indexes of columns take it: `key` names it (its
// operator and value), `matches` decides a value; an equality criterion ("=" or none, a value
// other than an empty or wildcard text) also gives the value it holds equal, as "=" holds it,
// a number matching the texts that read as it too.
struct CriterionSpec {
    std::u16string key;
    bool equality = false;
    int equalKind = 0; // with equality: Operand::Number, Text, Bool or Error
    double equalNum = 0;
    std::u16string equalText; // folded to lower case
    std::function<bool(const Operand&)> matches;
};

class Evaluator {
public:
    explicit Evaluator(CTX& ctx);
    ~Evaluator();

    CTX& ctx;
    // The cell the formula belongs to (for ROW(), COLUMN(), implicit intersection); -1 none.
    int curCol = -1, curRow = -1;
    bool arrayMode = false;
    int depth = 0;
    bool sawVolatile = false;

    // Evaluates a node (references stay references).
    void Eval(const CCFormula& f, Operand& out);
    // The value of a cell of a sheet (empty when none).
    Operand CellValue(CCCellManager* mgr, int col, int row);
    Operand ValueOf(const CCCell& cell);
    // A reference as an area: cells and regions of the context's sheet, sheet links, names.
    // False (and `err` set) when it cannot be resolved.
    bool ResolveRef(const CCRef* ref, const CCRefFormula* holder, Area& out, int& err);
    // A single value from an operand: a one-cell reference's value, an implicit intersection
    // with the formula's row or column, an array's first element.
    Operand Deref(const Operand& op);
    // Visits every cell value of an area (existing cells only when `skipEmpty`).
    void ForEachCell(const Area& a, bool skipEmpty, const std::function<bool(int col, int row, const Operand&)>& fn);
    // The stored values of the cells of an area, row by row (empty ones too when they come
    // from a run's columns), without making operands of them: the aggregates' path. Stops
    // when `fn` answers false.
    void ForEachStored(const Area& a, const std::function<bool(const Stored&)>& fn);
    // The compensated sum of the numbers of a one-column area, as the aggregates add them row
    // by row, from the run's running totals of its column: a range that grows by a row costs a
    // row. False where the area is not kept in a run's column (read it with ForEachStored).
    bool RunningTotal(const Area& a, Total& out);
    // The count of the cells of a one-column area a criterion matches, and with `sum` the
    // total of the numbers beside them in the sum area (as far from its top-left cell), added
    // in row order, from the run's indexes of the column: rows of each value for equality
    // criteria, and for any other the criterion's result over the area (ranges shared by many
    // formulas) or its running totals down the column (growing ranges). False where they do
    // not apply (no run, another shape, a criterion matching empty cells): read the cells.
    bool MatchTotal(const Area& range, const Area* sum, const CriterionSpec& crit, Total& out);
    // Every area of a reference operand in turn, as ForEachCell does.
    void ForEachArea(const Operand& ref, bool skipEmpty, const std::function<bool(int col, int row, const Operand&)>& fn);
    // An area as an array of values.
    std::shared_ptr<Array> ToArray(const Operand& op);

    // Coercions of single values; false with `err` set when impossible.
    bool ToNumber(const Operand& v, double& out, int& err);
    bool ToText(const Operand& v, std::u16string& out, int& err);
    bool ToBool(const Operand& v, bool& out, int& err);
    std::u16string NumberText(double v);
};

// The frame of one function call.
class Call {
public:
    Call(Evaluator& ev, const CCOpFormula& node, Operand& out);
    Evaluator& ev;
    const CCOpFormula& node;
    Operand& out;

    int Count() const { return node.GetArgs().GetCount(); }
    bool Omitted(int i) const;
    // The argument as evaluated (references stay references); evaluated once. A reference of
    // several areas is #VALUE! here; RawAreas gives it whole to the functions that walk it.
    const Operand& Raw(int i);
    const Operand& RawAreas(int i);
    // Gives argument i this value, as if evaluated (one element of an array argument).
    void Preset(int i, const Operand& v);
    // The argument as one value.
    Operand Value(int i);
    // Typed arguments: false with the result already set to the error when the argument is
    // an error or cannot be coerced.
    bool Num(int i, double& v);
    bool NumOr(int i, double def, double& v);
    bool Int(int i, long long& v);
    bool Str(int i, std::u16string& s);
    bool Bool(int i, bool& b);
    bool BoolOr(int i, bool def, bool& b);

    void SetNum(double v, unsigned char fmt = 0);
    void SetStr(std::u16string_view s);
    void SetBool(bool b);
    void SetErr(int kind);
    void SetRef(const Area& a);

    // Every number of the arguments as aggregates take them: numbers, logicals and number
    // texts typed directly; only numbers inside references and arrays. False on the first
    // error (the result is set to it).
    bool CollectNumbers(std::vector<double>& out, int first = 0, int last = -1, bool countLogicalsInRefs = false);

    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    // Most calls take one or two arguments: those are held in place (a filled column's formula
    // is evaluated once a cell, and a frame's two allocations weighed more than its operators).
    static constexpr int kInline = 2;
    Operand m_inline[kInline];
    bool m_inlineDone[kInline] = {};
    std::vector<Operand> m_heap;
    std::vector<bool> m_heapDone;
    Operand* m_args;
    bool IsDone(int i) const { return m_heap.empty() ? m_inlineDone[i] : bool(m_heapDone[size_t(i)]); }
    void SetDone(int i)
    {
        if (m_heap.empty())
            m_inlineDone[i] = true;
        else
            m_heapDone[size_t(i)] = true;
    }
};

// What one recalculation keeps while it runs (the innermost of nested runs; each starts and
// ends empty, since an inner run changes cells an outer one kept):
// - the stored values of the columns aggregates read, so that a column is read from the
//   sheet once per run and every later range of it from an array; the run writes each value
//   it calculates into them (CellChanged);
// - an index of each vector of keys an exact lookup (VLOOKUP, HLOOKUP, MATCH, FINDEX)
//   searches: only the run's evaluations change cells between two of its evaluations, and
//   the formulas inside a lookup's table come before it. Formulas in a cycle may not use it
//   (Allow).
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    // Whether the formula evaluated next may use the lookup index.
    void Allow(bool allowed);
    // A cell of the run got a new value.
    void CellChanged(CCCellManager* mgr, int col, int row, const CCCellValue& value);
};

// A reference a formula builds as it runs (INDIRECT, OFFSET) names cells the run could not
// order first: while a recalculation runs, the formulas among them that wait for their turn
// are calculated before they are read, and so are those that such a calculation reads through
// its own references (built: false). The run installs the handler (null outside a run) and
// puts back the one it replaced (an inner run's ends with it).
using DynamicReadHandler = void (*)(void* run, const Area& area, bool built);
void SetDynamicReadHandler(DynamicReadHandler handler, void* run, DynamicReadHandler* previous = nullptr,
                           void** previousRun = nullptr);
void BeforeDynamicRead(const Area& area);
// A reference node's area about to be read.
void BeforeRead(const Area& area);

// Cell values the evaluators of this process have read, for tests: a range is read once per
// formula that reads it.
unsigned long long CellsReadForTesting();

// Whether an operand is taken element by element where a single value is wanted: an array
// (a constant or a result made of one) always, as Excel takes it in any formula; an area of
// several cells in array mode only (else by its intersection with the formula's cell).
bool Spreads(const Evaluator& ev, const Operand& o);
// The element of an array at a place of a larger shape: a single row or column repeats, a
// place outside the array has none (null).
const Operand* Broadcast(const Array& a, int r, int c);

// Compares two single values as "=" and sorting do: numbers (equal when they agree to 15
// significant digits) < texts (without case) < logicals; empty is 0 or "" as the other side
// needs. Answers -1, 0, 1.
int CompareValues(const Operand& a, const Operand& b);
// Equality of numbers as "=" holds it, as Excel compares: the same when rounded to 15
// significant digits (0.1+0.2 = 0.3; 100.0000000000004 = 100; 99.99999999999994 < 100).
bool NearlyEqual(double a, double b);
// The number with the 15 significant digits "=" compares (NearlyEqual(a, b) exactly when
// Digits15(a) == Digits15(b)): the key of indexes of exact matches.
double Digits15(double v);
// Whether a - b is the dust of binary fractions (within 2^-48 relative), which sums drop.
bool Cancels(double a, double b);

} // namespace cells::eval

namespace cells::eval {
// The value a formula's result gives its cell: a one-cell reference's value (an area by
// implicit intersection), an array's first element, empty as 0; number formats the result
// suggests go with it.
void OperandToValue(Evaluator& ev, const Operand& op, CCCellValue& out);
} // namespace cells::eval
