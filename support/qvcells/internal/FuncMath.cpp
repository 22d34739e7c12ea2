/*
 * Implements the numeric functions of the cell formula language: rounding, combinatorics,
 * logarithms, random numbers, sums, conditional sums, subtotals and trigonometry. Each public
 * function takes a Call, pulls its arguments through Num, NumOr, CollectNumbers or Raw, and
 * reports through SetNum or SetErr. When an argument helper returns false, the function returns at
 * once and adds nothing of its own. Most one-argument functions go through Unary, and most
 * additions end in Sum, so error handling and rounding behaviour are shared. The random engine is
 * the one piece of state that outlives a call.
 */
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/FuncImpl.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace cells::fn {

namespace {

// Adapter for functions of one number. The callable gets the value and an error slot that starts
// at 0. If it sets a nonzero code, its return value is discarded, so callables may return any
// placeholder next to an error.
template <typename F>
void Unary(Call& c, F&& f)
{
    double x;
    if (!c.Num(0, x))
        return;
    int err = 0;
    double r = f(x, err);
    if (err)
        c.SetErr(err);
    else
        c.SetNum(r);
}

// Pulls a quotient onto the nearest whole number when it misses by no more than 1e-12, relative
// for magnitudes above 1. For example 0.3 / 0.1 gives 2.9999999999999996, which std::floor would
// turn into 2; snapped first, it is 3.
double Snap(double q)
{
    double r = std::round(q);
    return std::fabs(q - r) <= 1e-12 * std::max(1.0, std::fabs(q)) ? r : q;
}

// One engine per thread, seeded on that thread's first use, so drawing needs no lock and threads
// do not share a sequence.
std::mt19937_64& Rng()
{
    static thread_local std::mt19937_64 rng(std::random_device{}());
    return rng;
}

// Draws from the half-open range [0, 1). RANDBETWEEN depends on 1.0 being excluded.
double Uniform()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(Rng());
}

// A whole numeric array of an argument (references and arrays; a scalar is 1x1).
bool NumericMatrix(Call& c, int i, std::vector<double>& m, int& rows, int& cols, bool textAsZero)
{
    const Operand& raw = c.Raw(i);
    if (raw.kind == Operand::Error) {
        c.SetErr(raw.err);
        return false;
    }
    // References and arrays are passed on whole; any other operand is first evaluated through
    // Value.
    auto arr = c.ev.ToArray(raw.kind == Operand::Ref || raw.kind == Operand::Arr ? raw : c.Value(i));
    if (!arr) {
        c.SetErr(EK_VALUE);
        return false;
    }
    rows = arr->rows;
    cols = arr->cols;
    // Elements start at 0, so with textAsZero a non-numeric element simply keeps that 0. On a
    // false return the error is already set and m may be only partly filled.
    m.assign(arr->v.size(), 0);
    for (size_t k = 0; k < arr->v.size(); ++k) {
        const Operand& v = arr->v[k];
        if (v.kind == Operand::Error) {
            c.SetErr(v.err);
            return false;
        }
        if (v.kind == Operand::Number)
            m[k] = v.num;
        else if (!textAsZero) {
            c.SetErr(EK_VALUE);
            return false;
        }
    }
    return true;
}

} // namespace

void ABS(Call& c)
{
    Unary(c, [](double x, int&) { return std::fabs(x); });
}

// Rounds x up to a multiple of s. When the step is omitted it is 1 with the sign of x, which keeps
// the default clear of the mixed-sign error below.
void CEILING(Call& c)
{
    double x, s;
    if (!c.Num(0, x) || !c.NumOr(1, x < 0 ? -1 : 1, s))
        return;
    if (x == 0 || s == 0) {
        c.SetNum(0);
        return;
    }
    if (x > 0 && s < 0) {
        c.SetErr(EK_NUM);
        return;
    }
    // With x = -7, a step of -2 gives q = 3.5, then 4, and the result -8. A step of 2 gives q =
    // -3.5, then -3, and the result -6.
    double q = Snap(x / s);
    // Negative numbers with a negative step round away from zero, with a positive one up.
    double r = (x < 0 && s < 0) ? -std::ceil(std::fabs(q)) * std::fabs(s) : std::ceil(q) * s;
    // Keeps 15 significant digits to drop the noise of the multiplication: for r = 123.4 the
    // exponent is 2, so 12 decimals are kept. The tiny 1e-300 keeps log10 finite when r is 0.
    c.SetNum(dec::RoundTo(r, 15 - int(std::floor(std::log10(std::fabs(r) + 1e-300))) - 1));
}

// The counterpart of CEILING, but the step is required and a zero step is a division error unless
// x is 0, which is tested first. For x = -7, a step of -2 gives -6 and a step of 2 gives -8.
void FLOOR(Call& c)
{
    double x, s;
    if (!c.Num(0, x) || !c.Num(1, s))
        return;
    if (x == 0) {
        c.SetNum(0);
        return;
    }
    if (s == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    if (x > 0 && s < 0) {
        c.SetErr(EK_NUM);
        return;
    }
    double q = Snap(x / s);
    double r = (x < 0 && s < 0) ? -std::floor(std::fabs(q)) * std::fabs(s) : std::floor(q) * s;
    c.SetNum(dec::RoundTo(r, 15 - int(std::floor(std::log10(std::fabs(r) + 1e-300))) - 1));
}

// Reads and checks the pair shared by COMB and PERM. Truncation comes before the range test, so
// -0.5 counts as 0 here. On success 0 <= k <= n holds, which both product loops rely on.
static bool CombArgs(Call& c, double& n, double& k)
{
    if (!c.Num(0, n) || !c.Num(1, k))
        return false;
    n = std::trunc(n);
    k = std::trunc(k);
    if (n < 0 || k < 0 || k > n) {
        c.SetErr(EK_NUM);
        return false;
    }
    return true;
}

void COMB(Call& c)
{
    double n, k;
    if (!CombArgs(c, n, k))
        return;
    // Choosing k items is the same as leaving out n - k, so the shorter loop is used. After step
    // i, r equals C(n - k + i, i), a whole number, so the division leaves no fraction in exact
    // arithmetic. For n = 5, k = 2: 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    k = std::min(k, n - k);
    double r = 1;
    // Each factor is at least 2 here, so the product leaves the doubles within ~1,024 steps.
    for (double i = 1; i <= k && std::isfinite(r); ++i)
        r = r * (n - k + i) / i;
    c.SetNum(std::round(r) == r || r > 9e15 ? r : std::round(r));
}

void PERM(Call& c)
{
    double n, k;
    if (!CombArgs(c, n, k))
        return;
    double r = 1;
    // Stops once the product leaves the doubles (it is then #NUM!).
    for (double i = 0; i < k && std::isfinite(r); ++i)
        r *= n - i;
    c.SetNum(r);
}

void DEGREES(Call& c)
{
    Unary(c, [](double x, int&) { return x * 180.0 / M_PI; });
}
void RADIANS(Call& c)
{
    Unary(c, [](double x, int&) { return x * M_PI / 180.0; });
}

void EVEN(Call& c)
{
    Unary(c, [](double x, int&) {
        // Works on the magnitude and restores the sign afterwards, so rounding goes away from
        // zero: 3 becomes 4 and -1 becomes -2.
        double a = std::ceil(Snap(std::fabs(x)) / 2) * 2;
        return x < 0 ? -a : a;
    });
}

void ODD(Call& c)
{
    Unary(c, [](double x, int&) {
        double a = std::ceil(Snap(std::fabs(x)));
        // An even magnitude moves up by one, zero included: 0 becomes 1 and -2 becomes -3.
        if (std::fmod(a, 2) == 0)
            a += 1;
        return x < 0 ? -a : a;
    });
}

void FACT(Call& c)
{
    Unary(c, [](double x, int& e) {
        x = std::trunc(x);
        // 170! is the largest factorial that fits in a double.
        if (x < 0 || x > 170) {
            e = EK_NUM;
            return 0.0;
        }
        double r = 1;
        for (int i = 2; i <= int(x); ++i)
            r *= i;
        return r;
    });
}

// Argument reader for GCD and LCM. The sign is tested before truncation, so -0.5 is an error here
// rather than 0.
static bool Integers(Call& c, std::vector<double>& v)
{
    if (!c.CollectNumbers(v))
        return false;
    for (double& x : v) {
        if (x < 0) {
            c.SetErr(EK_NUM);
            return false;
        }
        x = std::trunc(x);
    }
    return true;
}

void GCD(Call& c)
{
    std::vector<double> v;
    if (!Integers(c, v))
        return;
    // Starting from 0 works because gcd(0, x) is x. Each value is folded in with Euclid's
    // algorithm: for 12 and 18 the pair (a, b) runs (12, 18), (18, 12), (12, 6), (6, 0), leaving
    // 6.
    double g = 0;
    for (double x : v) {
        double a = g, b = x;
        while (b > 0) {
            double t = std::fmod(a, b);
            a = b;
            b = t;
        }
        g = a;
    }
    c.SetNum(g);
}

void LCM(Call& c)
{
    std::vector<double> v;
    if (!Integers(c, v))
        return;
    double l = 1;
    for (double x : v) {
        // A zero settles the result at once. It also has to be caught before the division below:
        // two zeros would give a divisor of 0.
        if (x == 0) {
            c.SetNum(0);
            return;
        }
        double a = l, b = x;
        while (b > 0) {
            double t = std::fmod(a, b);
            a = b;
            b = t;
        }
        // Here a is the gcd of l and x. Dividing before multiplying keeps the intermediate value
        // small: for 4 and 6, 4 / 2 * 6 = 12.
        l = l / a * x;
    }
    c.SetNum(l);
}

void EXP(Call& c)
{
    Unary(c, [](double x, int&) { return std::exp(x); });
}

void LN(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x <= 0)
            e = EK_NUM;
        return x > 0 ? std::log(x) : 0;
    });
}

void LOG10(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x <= 0)
            e = EK_NUM;
        return x > 0 ? std::log10(x) : 0;
    });
}

void LOG(Call& c)
{
    double x, b;
    if (!c.Num(0, x) || !c.NumOr(1, 10, b))
        return;
    if (x <= 0 || b <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    if (b == 1) {
        c.SetErr(EK_DIV0);
        return;
    }
    // Base 10 has its own branch because the ratio of two natural logarithms can miss whole
    // results; log(1000) / log(10) comes out just under 3.
    c.SetNum(b == 10 ? std::log10(x) : std::log(x) / std::log(b));
}

void MDETERM(Call& c)
{
    std::vector<double> m;
    int rows, cols;
    if (!NumericMatrix(c, 0, m, rows, cols, false))
        return;
    if (rows != cols) {
        c.SetErr(EK_VALUE);
        return;
    }
    int n = rows;
    double det = 1;
    // Gaussian elimination on the row-major copy; the determinant is the product of the pivots,
    // negated for each row swap. For {1,2;3,4} the rows swap (det = -1), the pivot 3 gives -3, the
    // remaining element becomes 2 - 4/3 = 2/3, and the result is -2.
    for (int k = 0; k < n; ++k) {
        // Picking the largest element of the column as pivot limits rounding error. If even that
        // one is 0, the matrix is singular and the determinant is 0.
        int piv = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(m[size_t(i * n + k)]) > std::fabs(m[size_t(piv * n + k)]))
                piv = i;
        if (m[size_t(piv * n + k)] == 0) {
            c.SetNum(0);
            return;
        }
        if (piv != k) {
            for (int j = 0; j < n; ++j)
                std::swap(m[size_t(k * n + j)], m[size_t(piv * n + j)]);
            det = -det;
        }
        double p = m[size_t(k * n + k)];
        det *= p;
        for (int i = k + 1; i < n; ++i) {
            // The factor must be taken before the inner loop, which starts at column k and
            // overwrites the element it is computed from.
            double f = m[size_t(i * n + k)] / p;
            for (int j = k; j < n; ++j)
                m[size_t(i * n + j)] -= f * m[size_t(k * n + j)];
        }
    }
    c.SetNum(det);
}

void MROUND(Call& c)
{
    double x, m;
    if (!c.Num(0, x) || !c.Num(1, m))
        return;
    if (m == 0) {
        c.SetNum(0);
        return;
    }
    if ((x > 0 && m < 0) || (x < 0 && m > 0)) {
        c.SetErr(EK_NUM);
        return;
    }
    double q = dec::RoundTo(x / m, 0);
    // Catches overflow in either the quotient or the product before the digit count is worked out,
    // since the logarithm of an infinity cannot be converted to int.
    if (!std::isfinite(q * m)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(dec::RoundTo(q * m, 14 - int(std::floor(std::log10(std::fabs(q * m) + 1e-300)))));
}

// Rounds to a multiple of s like MROUND, but ignores the sign of the step and returns x unchanged
// for a zero step instead of 0.
void ROUNDTO(Call& c)
{
    double x, s;
    if (!c.Num(0, x) || !c.Num(1, s))
        return;
    if (s == 0) {
        c.SetNum(x);
        return;
    }
    s = std::fabs(s);
    double q = dec::RoundTo(x / s, 0);
    double r = q * s;
    // Zero is handled apart because log10(0) is minus infinity, which has no int value.
    c.SetNum(r == 0 ? 0 : dec::RoundTo(r, 14 - int(std::floor(std::log10(std::fabs(r))))));
}

void INT(Call& c)
{
    // Rounds towards minus infinity, so -2.5 becomes -3; QUOTIENT, by contrast, cuts towards zero.
    Unary(c, [](double x, int&) { return std::floor(x); });
}

void POWER(Call& c)
{
    double a, b;
    if (!c.Num(0, a) || !c.Num(1, b))
        return;
    // Must precede the log of cases below: zero to the power zero is a number error, while zero to
    // a negative power is a division by zero.
    if (a == 0 && b == 0) {
        c.SetErr(EK_NUM);
        return;
    }
    if (a == 0 && b < 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum(std::pow(a, b));
}

void QUOTIENT(Call& c)
{
    double a, b;
    if (!c.Num(0, a) || !c.Num(1, b))
        return;
    if (b == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum(std::trunc(a / b));
}

void MOD(Call& c)
{
    double a, b;
    if (!c.Num(0, a) || !c.Num(1, b))
        return;
    if (b == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    // Flooring the quotient gives the result the sign of b: -7 and 3 give -7 + 9 = 2, while 7 and
    // -3 give 7 - 9 = -2.
    double r = a - b * std::floor(a / b);
    // Residue of rounding: a result within an ulp of b is 0.
    if (std::fabs(r - b) <= std::fabs(b) * 1e-15)
        r = 0;
    c.SetNum(r);
}

void RANDBETWEEN(Call& c)
{
    double a, b;
    if (!c.Num(0, a) || !c.Num(1, b))
        return;
    // The bounds are rounded inwards, so 1.2 and 1.8 become 2 and 1, hold no whole number and end
    // in EK_NUM.
    a = std::ceil(a);
    b = std::floor(b);
    if (a > b) {
        c.SetErr(EK_NUM);
        return;
    }
    // Both ends can occur: for 1 and 6 the scaled draw lies in [0, 6), its floor is 0 to 5, and
    // the result is 1 to 6.
    c.SetNum(a + std::floor(Uniform() * (b - a + 1)));
}

void RAND(Call& c)
{
    double r = Uniform();
    // The engine's RAND scales by its arguments.
    for (int i = 0; i < c.Count(); ++i) {
        double x;
        if (!c.Num(i, x))
            return;
        r *= x;
    }
    c.SetNum(r);
}

void RANDRANGE(Call& c)
{
    double a, b;
    if (!c.Num(0, a) || !c.Num(1, b))
        return;
    c.SetNum(a + (b - a) * Uniform());
}

void ROUND(Call& c)
{
    double x, d;
    if (!c.Num(0, x) || !c.NumOr(1, 0, d))
        return;
    // ROUND, ROUNDUP, ROUNDDOWN and TRUNC differ only in the last argument, the rounding mode: 0,
    // 1, and 2 for both of the latter. The number of places defaults to 0.
    c.SetNum(dec::Round(x, Places(d), 0));
}
void ROUNDUP(Call& c)
{
    double x, d;
    if (!c.Num(0, x) || !c.NumOr(1, 0, d))
        return;
    c.SetNum(dec::Round(x, Places(d), 1));
}
void ROUNDDOWN(Call& c)
{
    double x, d;
    if (!c.Num(0, x) || !c.NumOr(1, 0, d))
        return;
    c.SetNum(dec::Round(x, Places(d), 2));
}
void TRUNC(Call& c)
{
    double x, d;
    if (!c.Num(0, x) || !c.NumOr(1, 0, d))
        return;
    c.SetNum(dec::Round(x, Places(d), 2));
}

void SIGN(Call& c)
{
    Unary(c, [](double x, int&) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
}

void SQRT(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x < 0)
            e = EK_NUM;
        return x >= 0 ? std::sqrt(x) : 0;
    });
}

void SQRTPI(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x < 0)
            e = EK_NUM;
        return x >= 0 ? std::sqrt(M_PI * x) : 0;
    });
}

void SQUARE(Call& c)
{
    Unary(c, [](double x, int&) { return x * x; });
}

static double Sum(const std::vector<double>& v)
{
    // Neumaier's compensated sum: long columns keep their last digits. Terms that cancel
    // to within 2^-48 of the largest leave no dust behind.
    double s = 0, comp = 0, largest = 0;
    for (double x : v) {
        double t = s + x;
        // The lost low digits belong to the smaller operand, so the branch decides which one to
        // recover. Adding 1e16, 1 and 1 leaves s at 1e16 while comp collects 2, giving 1e16 + 2.
        if (std::fabs(s) >= std::fabs(x))
            comp += (s - t) + x;
        else
            comp += (x - t) + s;
        s = t;
        largest = std::max(largest, std::fabs(x));
    }
    double r = s + comp;
    // For 0.1, 0.2 and -0.3 the leftover is far below 0.3 * 2^-48, about 1e-15, so the result is
    // exactly 0. An empty list also gives 0.
    return std::fabs(r) <= largest * 3.552713678800501e-15 ? 0.0 : r;
}

void SUM(Call& c)
{
    // Shortcut that gets a ready total instead of collecting the values. It applies the same
    // cancellation threshold as Sum, so both paths treat near-zero results alike; the two
    // constants must stay equal.
    if (eval::Total t; OneColumnTotal(c, t)) {
        if (t.err)
            c.SetErr(t.err);
        else {
            const double r = t.Value();
            c.SetNum(std::fabs(r) <= t.largest * 3.552713678800501e-15 ? 0.0 : r);
        }
        return;
    }
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    // The result takes its number format from the first argument only, when that is a single-cell
    // reference or a plain number. Only the four codes tested below are passed on; others become
    // 0.
    unsigned char fmt = 0;
    const CCNumberFormat* src = nullptr;
    if (c.Count() > 0) {
        const Operand& first = c.Raw(0);
        if (first.kind == Operand::Ref && first.area.Single()) {
            Operand cell = c.ev.Deref(first);
            fmt = cell.fmt;
            src = cell.fmtSrc;
        } else if (first.kind == Operand::Number) {
            fmt = first.fmt;
        }
    }
    c.SetNum(Sum(v), fmt == 7 || fmt == 6 || fmt == 2 || fmt == 3 ? fmt : 0);
    // The format source is attached after SetNum, and only if the result did end up with a format.
    if (src && c.out.fmt)
        c.out.fmtSrc = src;
}

void SUMA(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v, 0, -1, true))
        return;
    c.SetNum(Sum(v));
}

void SUMSQ(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    // Squares in place, so the loop variable has to be a reference. Sum then adds the squares with
    // its usual compensation.
    for (double& x : v)
        x *= x;
    c.SetNum(Sum(v));
}

void TIMES(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    // With no numbers at all the product is 0, not the neutral 1.
    double p = v.empty() ? 0 : 1;
    for (double x : v)
        p *= x;
    c.SetNum(p);
}

void SUMTIMES(Call& c)
{
    std::vector<std::shared_ptr<eval::Array>> arrays;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.Raw(i);
        if (raw.kind == Operand::Error) {
            c.SetErr(raw.err);
            return;
        }
        auto a = c.ev.ToArray(raw);
        if (!a) {
            c.SetErr(EK_VALUE);
            return;
        }
        // Rows and columns must both match the first array, so that index k means the same
        // position in all of them.
        if (!arrays.empty() && (a->rows != arrays[0]->rows || a->cols != arrays[0]->cols)) {
            c.SetErr(EK_VALUE);
            return;
        }
        arrays.push_back(a);
    }
    if (arrays.empty()) {
        c.SetErr(EK_VALUE);
        return;
    }
    std::vector<double> terms;
    for (size_t k = 0; k < arrays[0]->v.size(); ++k) {
        double p = 1;
        for (auto& a : arrays) {
            const Operand& v = a->v[k];
            if (v.kind == Operand::Error) {
                c.SetErr(v.err);
                return;
            }
            // A non-numeric element counts as 0 and so cancels its whole term. For {1,2} and {3,4}
            // the terms are 3 and 8, and the result is 11.
            p *= v.kind == Operand::Number ? v.num : 0;
        }
        terms.push_back(p);
    }
    c.SetNum(Sum(terms));
}

// Shared loop of SUMX2MY2, SUMX2PY2 and SUMXMY2, which supply only the term for one pair of
// numbers.
template <typename F>
static void SumPairs(Call& c, F&& f)
{
    std::vector<double> a, b;
    int ra, ca, rb, cb;
    const Operand& x = c.Raw(0);
    const Operand& y = c.Raw(1);
    auto A = c.ev.ToArray(x), B = c.ev.ToArray(y);
    if (!A || !B) {
        c.SetErr(EK_VALUE);
        return;
    }
    ra = A->rows, ca = A->cols, rb = B->rows, cb = B->cols;
    // Only the element counts have to agree, not the shapes: a 1x6 and a 6x1 argument are paired
    // in storage order.
    if (ra * ca != rb * cb) {
        c.SetErr(EK_NA);
        return;
    }
    std::vector<double> terms;
    for (size_t k = 0; k < A->v.size(); ++k) {
        const Operand& u = A->v[k];
        const Operand& v = B->v[k];
        if (u.kind == Operand::Error) {
            c.SetErr(u.err);
            return;
        }
        if (v.kind == Operand::Error) {
            c.SetErr(v.err);
            return;
        }
        // A pair counts only if both sides are numbers; otherwise it is left out, unlike in
        // SUMTIMES, where such an element acts as 0.
        if (u.kind == Operand::Number && v.kind == Operand::Number)
            terms.push_back(f(u.num, v.num));
    }
    c.SetNum(Sum(terms));
}

void SUMX2MY2(Call& c)
{
    SumPairs(c, [](double x, double y) { return x * x - y * y; });
}
void SUMX2PY2(Call& c)
{
    SumPairs(c, [](double x, double y) { return x * x + y * y; });
}
void SUMXMY2(Call& c)
{
    SumPairs(c, [](double x, double y) { return (x - y) * (x - y); });
}

void SUMIF(Call& c)
{
    const Operand& range = c.Raw(0);
    if (range.kind == Operand::Error) {
        c.SetErr(range.err);
        return;
    }
    if (range.kind != Operand::Ref) {
        c.SetErr(EK_VALUE);
        return;
    }
    Criterion crit(c.ev, c.Value(1));
    eval::Area sumArea = range.area;
    if (c.Count() > 2 && !c.Omitted(2)) {
        const Operand& s = c.Raw(2);
        if (s.kind != Operand::Ref) {
            c.SetErr(EK_VALUE);
            return;
        }
        // The sum range takes the criteria range's shape from its own top-left cell.
        sumArea = {s.area.mgr, s.area.c1, s.area.r1, s.area.c1 + range.area.Cols() - 1, s.area.r1 + range.area.Rows() - 1};
    }
    // MatchTotal may deliver the total directly, in which case the cell walk below is skipped. The
    // threshold is the same one Sum uses.
    if (eval::Total t; c.ev.MatchTotal(range.area, &sumArea, crit.Spec(), t)) {
        const double r = t.Value();
        c.SetNum(std::fabs(r) <= t.largest * 3.552713678800501e-15 ? 0.0 : r);
        return;
    }
    std::vector<double> v;
    // Offset from a criteria cell to its partner in the sum range. With criteria in A1:A10 and a
    // sum range starting at C5, dc is 2 and dr is 4, so a match in A3 adds C7.
    int dc = sumArea.c1 - range.area.c1, dr = sumArea.r1 - range.area.r1;
    // An empty criteria cell can still be paired with a number in the sum range, so the walk is
    // given a different flag when the criterion accepts an empty operand.
    bool criterionMatchesEmpty = crit.Matches(Operand());
    auto visit = [&](int col, int row, const Operand& value) {
        if (crit.Matches(value)) {
            Operand s = c.ev.CellValue(sumArea.mgr, col + dc, row + dr);
            if (s.kind == Operand::Number)
                v.push_back(s.num);
        }
        return true;
    };
    if (criterionMatchesEmpty) {
        c.ev.ForEachCell(range.area, false, visit);
    } else {
        c.ev.ForEachCell(range.area, true, visit);
    }
    c.SetNum(Sum(v));
}

void SUBTOTAL(Call& c)
{
    double f;
    if (!c.Num(0, f))
        return;
    int fn = WholeInt(f);
    // Codes 101 to 111 are folded onto 1 to 11, so 109 sums exactly as 9 does.
    if (fn > 100)
        fn -= 100;
    if (fn < 1 || fn > 11) {
        c.SetErr(EK_VALUE);
        return;
    }
    // Values of the references, leaving out other subtotals.
    std::vector<double> nums;
    int counta = 0;
    for (int i = 1; i < c.Count(); ++i) {
        const Operand& raw = c.Raw(i);
        if (raw.kind == Operand::Error) {
            c.SetErr(raw.err);
            return;
        }
        if (raw.kind != Operand::Ref) {
            c.SetErr(EK_VALUE);
            return;
        }
        int err = 0;
        c.ev.ForEachCell(raw.area, true, [&](int col, int row, const Operand& v) {
            CCCell* cell = raw.area.mgr->GetCellAt(BYTE(col), WORD(row));
            // The type test has to come before the static_cast, which is valid only for operator
            // formulas. Returning true skips the cell and continues the walk, so nested subtotals
            // are neither counted nor added twice.
            if (cell && cell->GetFormula() && cell->GetFormula()->GetType() >= FK_OP &&
                static_cast<const CCOpFormula*>(cell->GetFormula())->GetFunc() == FindBuiltInFunc(13077))
                return true;
            ++counta;
            // The two counting codes, 2 and 3, tolerate error values: such a cell raises counta
            // but adds nothing to nums. For other codes the first error ends the walk and becomes
            // the result.
            if (v.kind == Operand::Error && fn != 2 && fn != 3) {
                err = v.err;
                return false;
            }
            if (v.kind == Operand::Number)
                nums.push_back(v.num);
            return true;
        });
        if (err) {
            c.SetErr(err);
            return;
        }
    }
    size_t n = nums.size();
    double mean = n ? Sum(nums) / double(n) : 0;
    // Sum of squared deviations from the mean, used by codes 7, 8, 10 and 11. For 2, 4 and 6 the
    // mean is 4 and the sum is 8: the sample variance (10) is 8 / 2 = 4, the population variance
    // (11) is 8 / 3.
    auto ss = [&]() {
        double s = 0;
        for (double x : nums)
            s += (x - mean) * (x - mean);
        return s;
    };
    switch (fn) {
    case 1:
        if (!n)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(mean);
        break;
    case 2: c.SetNum(double(n)); break;
    case 3: c.SetNum(double(counta)); break;
    case 4: c.SetNum(n ? *std::max_element(nums.begin(), nums.end()) : 0); break;
    case 5: c.SetNum(n ? *std::min_element(nums.begin(), nums.end()) : 0); break;
    case 6: {
        double p = n ? 1 : 0;
        for (double x : nums)
            p *= x;
        c.SetNum(p);
        break;
    }
    case 7:
        // Sample statistics divide by n - 1, so they need two values; the test also keeps the
        // unsigned subtraction from wrapping at n = 0.
        if (n < 2)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(std::sqrt(ss() / double(n - 1)));
        break;
    case 8:
        if (!n)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(std::sqrt(ss() / double(n)));
        break;
    case 9: c.SetNum(Sum(nums)); break;
    case 10:
        if (n < 2)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(ss() / double(n - 1));
        break;
    case 11:
        if (!n)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(ss() / double(n));
        break;
    }
}

// ---- trigonometry ----

void ACOS(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x < -1 || x > 1)
            e = EK_NUM;
        // Clamping keeps the library call inside its domain even when the error is already set and
        // the value will be dropped.
        return std::acos(std::clamp(x, -1.0, 1.0));
    });
}
void ACOSH(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x < 1)
            e = EK_NUM;
        return x >= 1 ? std::acosh(x) : 0;
    });
}
void ASIN(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (x < -1 || x > 1)
            e = EK_NUM;
        return std::asin(std::clamp(x, -1.0, 1.0));
    });
}
void ASINH(Call& c)
{
    Unary(c, [](double x, int&) { return std::asinh(x); });
}
void ATAN(Call& c)
{
    Unary(c, [](double x, int&) { return std::atan(x); });
}
void ATAN2(Call& c)
{
    double x, y;
    if (!c.Num(0, x) || !c.Num(1, y))
        return;
    if (x == 0 && y == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    // The cell function takes x first, the library takes y first, hence the swap: arguments 0 and
    // 1 give pi / 2.
    c.SetNum(std::atan2(y, x));
}
void ATANH(Call& c)
{
    Unary(c, [](double x, int& e) {
        // Both ends are excluded, since atanh is infinite at -1 and 1.
        if (x <= -1 || x >= 1)
            e = EK_NUM;
        return (x > -1 && x < 1) ? std::atanh(x) : 0;
    });
}
void PI(Call& c)
{
    c.SetNum(M_PI);
}
void SIN(Call& c)
{
    Unary(c, [](double x, int& e) {
        // Arguments of this magnitude or more are refused with EK_NUM; COS and TAN apply the same
        // limit. The sine is still computed, but Unary discards it.
        if (std::fabs(x) >= 134217728)
            e = EK_NUM;
        return std::sin(x);
    });
}
void SINH(Call& c)
{
    Unary(c, [](double x, int&) { return std::sinh(x); });
}
void COS(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (std::fabs(x) >= 134217728)
            e = EK_NUM;
        return std::cos(x);
    });
}
void COSH(Call& c)
{
    Unary(c, [](double x, int&) { return std::cosh(x); });
}
void TAN(Call& c)
{
    Unary(c, [](double x, int& e) {
        if (std::fabs(x) >= 134217728)
            e = EK_NUM;
        return std::tan(x);
    });
}
void TANH(Call& c)
{
    Unary(c, [](double x, int&) { return std::tanh(x); });
}

} // namespace cells::fn
