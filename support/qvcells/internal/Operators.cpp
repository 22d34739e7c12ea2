/*
 * Evaluates the function calls and operators of a formula, whose operands may be single values,
 * references or arrays. CCOpFormula::Evaluate fetches the function and either lets CallElementwise
 * run it once per element or calls it once on the whole call. The arithmetic, comparison and text
 * operators hand a scalar lambda to Elementwise, which does the looping and broadcasting, while
 * the reference operators combine areas without reading cells. Errors travel as ordinary operands
 * in the call's output, and where both operands hold one the left wins.
 */
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/internal/Eval.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <cmath>

using cells::eval::Evaluator;
using cells::eval::Operand;

void CCOpFormula::Evaluate(Evaluator& ev, Operand& out) const
{
    cells::eval::EvalFn fn = m_func->GetEval();
    if (!fn) {
        out = Operand::Err(EK_VALUE);
        return;
    }
    // Set before the function runs, so both paths below report it. It is only raised here, so
    // whoever reads the flag has to clear it beforehand.
    if (m_func->IsVolatile())
        ev.sawVolatile = true;
    cells::eval::Call call(ev, *this, out);
    // True also means that an argument failed to become an array and the error is already in out,
    // so fn must not run after it.
    if ((m_func->GetFlags() & FF_ELEMENTWISE) && cells::fn::CallElementwise(call, fn))
        return;
    fn(call);
}

namespace cells::fn {

// A function of single values given an array (or an area in array mode) answers the array of
// its results for each element, as Excel calls it; false when no argument spreads.
bool CallElementwise(Call& call, eval::EvalFn fn)
{
    eval::Evaluator& ev = call.ev;
    const int n = call.Count();
    bool any = false;
    // Looks for a spreading argument before allocating anything; an ordinary call leaves here and
    // is run once by Evaluate.
    for (int i = 0; i < n; ++i)
        any = any || (!call.Omitted(i) && eval::Spreads(ev, call.Raw(i)));
    if (!any)
        return false;
    std::vector<std::shared_ptr<eval::Array>> arrays(static_cast<size_t>(n));
    int rows = 1, cols = 1;
    for (int i = 0; i < n; ++i) {
        if (call.Omitted(i) || !eval::Spreads(ev, call.Raw(i)))
            continue;
        arrays[size_t(i)] = ev.ToArray(call.Raw(i));
        if (!arrays[size_t(i)]) {
            call.SetErr(EK_VALUE);
            return true;
        }
        // The result takes the largest extent in each direction: a 3x1 and a 1x4 argument give
        // 3x4.
        rows = std::max(rows, arrays[size_t(i)]->rows);
        cols = std::max(cols, arrays[size_t(i)]->cols);
    }
    auto R = std::make_shared<eval::Array>(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            // The element call writes straight into its slot of R, so fn needs no knowledge that
            // it is being repeated.
            Operand& result = R->at(r, col);
            Call element(ev, call.node, result);
            bool inside = true;
            for (int i = 0; i < n && inside; ++i) {
                // A null entry marks an argument that does not spread; each element gets the same
                // operand for it.
                if (!arrays[size_t(i)]) {
                    element.Preset(i, call.Raw(i));
                    continue;
                }
                const Operand* v = eval::Broadcast(*arrays[size_t(i)], r, col);
                if (v)
                    element.Preset(i, *v);
                inside = v != nullptr;
            }
            // The element lies beyond one of the arrays, so fn is not called: with a 3x1 and a 2x1
            // argument the third row is #N/A.
            if (!inside) {
                result = Operand::Err(EK_NA);
                continue;
            }
            fn(element);
            // A slot holds a single value, so a reference or array answered by fn is reduced
            // first.
            if (result.kind == Operand::Ref || result.kind == Operand::Arr)
                result = ev.Deref(result);
        }
    // Starts from a fresh operand so that no field of an earlier value survives beside the array.
    call.out = Operand();
    call.out.kind = Operand::Arr;
    call.out.arr = R;
    return true;
}

namespace {

using eval::Spreads;

// Gives a non-spreading operand array form too, so that Elementwise can broadcast both sides
// alike. May return null, which the caller turns into EK_VALUE.
std::shared_ptr<eval::Array> ElementsOf(eval::Evaluator& ev, const Operand& o)
{
    return ev.ToArray(Spreads(ev, o) ? o : ev.Deref(o));
}

// Applies a scalar operation to one value or to each element of what spreads (shapes
// broadcast from 1 row or 1 column; elements outside the smaller shape are #N/A).
template <typename F>
void Elementwise(Call& c, F&& scalar)
{
    eval::Evaluator& ev = c.ev;
    int n = c.Count();
    // With one argument the scalar still takes two operands; the second is an empty placeholder
    // that the unary operators ignore.
    if (n == 1) {
        const Operand& a = c.Raw(0);
        if (Spreads(ev, a)) {
            auto A = ev.ToArray(a);
            if (!A) {
                c.SetErr(EK_VALUE);
                return;
            }
            auto R = std::make_shared<eval::Array>(A->rows, A->cols);
            // The result has the shape of A, so the flat index pairs the elements without rows and
            // columns.
            for (size_t i = 0; i < A->v.size(); ++i)
                R->v[i] = scalar(A->v[i], Operand());
            c.out = Operand();
            c.out.kind = Operand::Arr;
            c.out.arr = R;
            return;
        }
        c.out = scalar(ev.Deref(a), Operand());
        return;
    }
    const Operand& a = c.Raw(0);
    const Operand& b = c.Raw(1);
    if (Spreads(ev, a) || Spreads(ev, b)) {
        auto A = ElementsOf(ev, a), B = ElementsOf(ev, b);
        if (!A || !B) {
            c.SetErr(EK_VALUE);
            return;
        }
        int rows = std::max(A->rows, B->rows), cols = std::max(A->cols, B->cols);
        auto R = std::make_shared<eval::Array>(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < cols; ++col) {
                const Operand* x = eval::Broadcast(*A, r, col);
                const Operand* y = eval::Broadcast(*B, r, col);
                R->at(r, col) = x && y ? scalar(*x, *y) : Operand::Err(EK_NA);
            }
        c.out = Operand();
        c.out.kind = Operand::Arr;
        c.out.arr = R;
        return;
    }
    c.out = scalar(ev.Deref(a), ev.Deref(b));
}

// Wraps a numeric op for Elementwise: passes errors through, converts both sides to numbers and
// turns a nonzero code left in the op's third argument into an error. keepFormat lets the result
// inherit an operand's format.
template <typename F>
void Arith(Call& c, F&& op, bool keepFormat)
{
    eval::Evaluator& ev = c.ev;
    Elementwise(c, [&](const Operand& x, const Operand& y) {
        if (x.kind == Operand::Error)
            return x;
        if (y.kind == Operand::Error)
            return y;
        double a, b;
        int err = 0;
        if (!ev.ToNumber(x, a, err) || !ev.ToNumber(y, b, err))
            return Operand::Err(err);
        int e = 0;
        double r = op(a, b, e);
        // Tested before r is used, so the number an op returns along with an error code is
        // dropped.
        if (e)
            return Operand::Err(e);
        Operand o = Operand::Num(r);
        if (keepFormat && o.kind == Operand::Number) {
            // A date plus days stays a date; a date minus a date is a count of days.
            bool xd = x.fmt == 7 || x.fmt == 17, yd = y.fmt == 7 || y.fmt == 17;
            if (xd && yd)
                return o;
            // The left format wins when both are set; the right one counts only if the left is 0.
            // fmtSrc must come from the same operand as fmt.
            if (x.fmt) {
                o.fmt = x.fmt;
                o.fmtSrc = x.fmtSrc;
            } else if (y.fmt) {
                o.fmt = y.fmt;
                o.fmtSrc = y.fmtSrc;
            }
        }
        return o;
    });
}

// The predicate sees only the sign of the ordering: negative, zero or positive for x below, equal
// to or above y.
template <typename P>
void Compare(Call& c, P&& pred)
{
    Elementwise(c, [&](const Operand& x, const Operand& y) {
        if (x.kind == Operand::Error)
            return x;
        if (y.kind == Operand::Error)
            return y;
        return Operand::Boolean(pred(eval::CompareValues(x, y)));
    });
}

} // namespace

// Opposite numbers within 2^-48 of each other add to 0, not to the dust of their
// binary forms (0.1+0.2-0.3).
void OpAdd(Call& c)
{
    Arith(c, [](double a, double b, int&) { return (a < 0) != (b < 0) && eval::Cancels(a, -b) ? 0.0 : a + b; }, true);
}
void OpSub(Call& c)
{
    // Only numbers of the same sign can cancel in a subtraction, so 5-(-5) goes straight to a-b.
    Arith(c, [](double a, double b, int&) { return (a < 0) == (b < 0) && eval::Cancels(a, b) ? 0.0 : a - b; }, true);
}
void OpMul(Call& c)
{
    Arith(c, [](double a, double b, int&) { return a * b; }, false);
}
void OpDiv(Call& c)
{
    Arith(
        c,
        [](double a, double b, int& e) {
            if (b == 0)
                e = EK_DIV0;
            return b == 0 ? 0 : a / b;
        },
        false);
}
void OpPow(Call& c)
{
    Arith(
        c,
        [](double a, double b, int& e) {
            // Handled before std::pow, which answers 1 for 0^0 and infinity for 0^-1; here they
            // are EK_NUM and EK_DIV0.
            if (a == 0 && b == 0) {
                e = EK_NUM;
                return 0.0;
            }
            if (a == 0 && b < 0) {
                e = EK_DIV0;
                return 0.0;
            }
            double r = std::pow(a, b);
            // Catches overflow and the NaN of a negative base with a fractional exponent, such as
            // (-8)^0.5.
            if (!std::isfinite(r))
                e = EK_NUM;
            return r;
        },
        false);
}
void OpCat(Call& c)
{
    eval::Evaluator& ev = c.ev;
    Elementwise(c, [&](const Operand& x, const Operand& y) {
        if (x.kind == Operand::Error)
            return x;
        if (y.kind == Operand::Error)
            return y;
        std::u16string a, b;
        int err = 0;
        if (!ev.ToText(x, a, err) || !ev.ToText(y, b, err))
            return Operand::Err(err);
        // The limit counts UTF-16 units: a result of exactly 32767 is still allowed.
        if (a.size() + b.size() > 32767)
            return Operand::Err(EK_VALUE);
        return Operand::Str(a + b);
    });
}
void OpEq(Call& c)
{
    Compare(c, [](int r) { return r == 0; });
}
void OpNe(Call& c)
{
    Compare(c, [](int r) { return r != 0; });
}
void OpLt(Call& c)
{
    Compare(c, [](int r) { return r < 0; });
}
void OpLe(Call& c)
{
    Compare(c, [](int r) { return r <= 0; });
}
void OpGt(Call& c)
{
    Compare(c, [](int r) { return r > 0; });
}
void OpGe(Call& c)
{
    Compare(c, [](int r) { return r >= 0; });
}
void OpNeg(Call& c)
{
    eval::Evaluator& ev = c.ev;
    Elementwise(c, [&](const Operand& x, const Operand&) {
        if (x.kind == Operand::Error)
            return x;
        double a;
        int err = 0;
        if (!ev.ToNumber(x, a, err))
            return Operand::Err(err);
        // Negation keeps the operand's format together with its source.
        Operand o = Operand::Num(-a, x.fmt);
        o.fmtSrc = x.fmtSrc;
        return o;
    });
}
void OpPlus(Call& c)
{
    // No conversion to a number takes place, unlike in OpNeg, so text stays text.
    const Operand& a = c.Raw(0);
    c.out = Spreads(c.ev, a) ? a : c.ev.Deref(a);
}
void OpPct(Call& c)
{
    eval::Evaluator& ev = c.ev;
    Elementwise(c, [&](const Operand& x, const Operand&) {
        if (x.kind == Operand::Error)
            return x;
        double a;
        int err = 0;
        if (!ev.ToNumber(x, a, err))
            return Operand::Err(err);
        // The result gets format 3 whatever the operand had: 50 becomes 0.5.
        return Operand::Num(a / 100, 3);
    });
}
void OpRange(Call& c)
{
    const Operand& a = c.Raw(0);
    const Operand& b = c.Raw(1);
    if (a.kind == Operand::Error) {
        c.out = a;
        return;
    }
    if (b.kind == Operand::Error) {
        c.out = b;
        return;
    }
    // The kinds are tested first because area has meaning only for a reference. Both must lie on
    // one sheet, since an Area holds a single manager.
    if (a.kind != Operand::Ref || b.kind != Operand::Ref || a.area.mgr != b.area.mgr) {
        c.SetErr(EK_VALUE);
        return;
    }
    // The smallest rectangle holding both operands, in whatever order the corners come: B3:A1
    // gives A1:B3.
    eval::Area r{a.area.mgr, std::min(a.area.c1, b.area.c1), std::min(a.area.r1, b.area.r1),
                 std::max(a.area.c2, b.area.c2), std::max(a.area.r2, b.area.r2)};
    c.SetRef(r);
}
// The cells both references cover; #NULL! when they share none (or lie on different sheets).
void OpIntersect(Call& c)
{
    const Operand& a = c.Raw(0);
    const Operand& b = c.Raw(1);
    if (a.kind == Operand::Error) {
        c.out = a;
        return;
    }
    if (b.kind == Operand::Error) {
        c.out = b;
        return;
    }
    if (a.kind != Operand::Ref || b.kind != Operand::Ref) {
        c.SetErr(EK_VALUE);
        return;
    }
    // The later start and the earlier end on each axis: A1:C3 and B2:D4 give B2:C3. Without
    // overlap a start passes its end, which the next test detects.
    eval::Area r{a.area.mgr, std::max(a.area.c1, b.area.c1), std::max(a.area.r1, b.area.r1),
                 std::min(a.area.c2, b.area.c2), std::min(a.area.r2, b.area.r2)};
    if (a.area.mgr != b.area.mgr || r.c1 > r.c2 || r.r1 > r.r2) {
        c.SetErr(EK_NULL);
        return;
    }
    c.SetRef(r);
}
void OpSheetRange(Call& c)
{
    std::u16string name;
    if (!c.Str(0, name))
        return;
    CCCellManager* mgr = c.ev.ctx.GetCellManager();
    CCCellManager* target = mgr ? mgr->FindSheet(name) : nullptr;
    if (!target) {
        c.SetErr(EK_REF);
        return;
    }
    // The zero coordinates merely fill the area; what matters to OpFullRef is the manager it
    // carries.
    c.SetRef({target, 0, 0, 0, 0});
}
void OpFullRef(Call& c)
{
    const Operand& sheet = c.Raw(0);
    if (sheet.kind != Operand::Ref) {
        c.out = sheet.kind == Operand::Error ? sheet : Operand::Err(EK_REF);
        return;
    }
    const Operand& ref = c.Raw(1);
    if (ref.kind != Operand::Ref) {
        c.out = ref.kind == Operand::Error ? ref : Operand::Err(EK_REF);
        return;
    }
    // Keeps the rectangle of the second operand and replaces its sheet with that of the first.
    eval::Area a = ref.area;
    a.mgr = sheet.area.mgr;
    c.SetRef(a);
}

} // namespace cells::fn
