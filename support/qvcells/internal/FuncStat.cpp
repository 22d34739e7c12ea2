/*
 * Computes the statistical worksheet functions, from averages, counts and order statistics to
 * regression on pairs and probability distributions with their inverses. Each function gets a
 * Call, reads its arguments through it and leaves a number or an error code in it; when a read
 * fails the function simply returns, relying on the error having been recorded by then. Sample
 * functions gather plain vectors first, check their size, and only then use Mean, SumSq or
 * Regression, which do not check it themselves. Distribution functions validate scalar parameters
 * before they reach the special functions in sf, because those formulas contain logarithms and
 * divisions. Nothing is kept between calls.
 */
#include "support/qvcells/internal/FuncImpl.h"
#include "support/qvcells/internal/Special.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace cells::fn {

namespace {

// Compensated summation: comp collects the low-order part that each addition rounds away and is
// added once at the end. For 1e16, 1, -1e16 a plain loop gives 0; here the 1 lost in the first
// addition is kept in comp and the result is 1. Compiler options that allow floating-point terms
// to be regrouped would cancel the correction.
double Sum(const std::vector<double>& v)
{
    double s = 0, comp = 0;
    for (double x : v) {
        double t = s + x;
        // The lost part must be taken from the larger operand, since only the smaller one loses
        // digits in s + x. That is why the two are compared by magnitude before subtracting.
        comp += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
        s = t;
    }
    return s + comp;
}

// Needs a non-empty vector; with no values this is 0/0 and yields NaN, not an error code. Callers
// therefore test the size first.
double Mean(const std::vector<double>& v)
{
    return Sum(v) / double(v.size());
}

// Sum of squared deviations from the given mean, not yet divided by anything. The squares are
// stored first so that they too go through the compensated Sum.
double SumSq(const std::vector<double>& v, double mean)
{
    std::vector<double> d;
    d.reserve(v.size());
    for (double x : v)
        d.push_back((x - mean) * (x - mean));
    return Sum(d);
}

// Numbers of one argument (a reference, an array or a value).
bool ArgNumbers(Call& c, int i, std::vector<double>& v)
{
    // The same index as first and last bound limits the collection to this one argument, where the
    // aggregates take the whole list.
    return c.CollectNumbers(v, i, i);
}

// Pairs of numbers from two equally long ranges, where both are numbers.
bool Pairs(Call& c, int ia, int ib, std::vector<double>& xs, std::vector<double>& ys)
{
    // Appends to xs and ys, which the callers pass in empty, and keeps them aligned: entry k of
    // one always belongs to entry k of the other. On false the error is already set, so callers
    // only return.
    auto A = c.ev.ToArray(c.Raw(ia)), B = c.ev.ToArray(c.Raw(ib));
    // An argument that is itself an error is reported before the lengths are compared, otherwise
    // it would be hidden behind EK_NA.
    if (c.Raw(ia).kind == Operand::Error) {
        c.SetErr(c.Raw(ia).err);
        return false;
    }
    if (c.Raw(ib).kind == Operand::Error) {
        c.SetErr(c.Raw(ib).err);
        return false;
    }
    // Only the number of elements is compared, not the shape, so a row of 5 pairs with a column of
    // 5 in storage order.
    if (!A || !B || A->v.size() != B->v.size()) {
        c.SetErr(EK_NA);
        return false;
    }
    for (size_t k = 0; k < A->v.size(); ++k) {
        const Operand& a = A->v[k];
        const Operand& b = B->v[k];
        if (a.kind == Operand::Error) {
            c.SetErr(a.err);
            return false;
        }
        if (b.kind == Operand::Error) {
            c.SetErr(b.err);
            return false;
        }
        // If either side is not a number the whole pair is dropped. The pairs (1, text) and (2, 5)
        // leave just 2 in xs and 5 in ys.
        if (a.kind == Operand::Number && b.kind == Operand::Number) {
            xs.push_back(a.num);
            ys.push_back(b.num);
        }
    }
    return true;
}

// Returns both means and the undivided sums of squares and products of deviations, from which the
// paired functions derive their results. Needs x and y of equal, non-zero length. For x = {1, 2,
// 3} and y = {2, 4, 6} it gives mx = 2, my = 4, sxx = 2, syy = 8 and sxy = 4.
void Regression(const std::vector<double>& x, const std::vector<double>& y, double& sxx, double& syy, double& sxy,
                double& mx, double& my)
{
    mx = Mean(x);
    my = Mean(y);
    std::vector<double> a, b, d;
    for (size_t i = 0; i < x.size(); ++i) {
        a.push_back((x[i] - mx) * (x[i] - mx));
        b.push_back((y[i] - my) * (y[i] - my));
        d.push_back((x[i] - mx) * (y[i] - my));
    }
    sxx = Sum(a);
    syy = Sum(b);
    sxy = Sum(d);
}

// Checks a probability against [0, 1] when closed is true and against the open interval otherwise,
// and records EK_NUM itself. The inverse normal needs the open form, as its value at 0 and 1 is
// infinite.
bool Prob01(Call& c, double p, bool closed)
{
    if (closed ? (p < 0 || p > 1) : (p <= 0 || p >= 1)) {
        c.SetErr(EK_NUM);
        return false;
    }
    return true;
}

} // namespace

void AVERAGE(Call& c)
{
    // When OneColumnTotal can answer, its total and count replace the collected vector. The branch
    // has to keep the outcomes of the general path below: an error passes through and a count of
    // zero is EK_DIV0.
    if (eval::Total t; OneColumnTotal(c, t)) {
        if (t.err)
            c.SetErr(t.err);
        else if (t.count == 0)
            c.SetErr(EK_DIV0);
        else
            c.SetNum(t.Value() / t.count);
        return;
    }
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum(Mean(v));
}

void AVERAGEA(Call& c)
{
    std::vector<double> v;
    // The final true is what sets this apart from AVERAGE; MinMax and Variance pass their logicals
    // flag in the same position.
    if (!c.CollectNumbers(v, 0, -1, true))
        return;
    if (v.empty()) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum(Mean(v));
}

// Mean absolute deviation from the mean. For {1, 2, 6} the mean is 3, the distances are 2, 1 and
// 3, and the result is 2.
void AVEDEV(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    double m = Mean(v);
    std::vector<double> d;
    for (double x : v)
        d.push_back(std::fabs(x - m));
    c.SetNum(Sum(d) / double(v.size()));
}

// Undivided sum of squared deviations. A single value gives 0, while an empty list is EK_NUM, not
// EK_DIV0 as in the averages.
void DEVSQ(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(SumSq(v, Mean(v)));
}

// What counts depends on where the value stands. Inside references and arrays only true numbers
// count, but a value given directly also counts if it is a logical or text that converts to a
// number. So the text "3" adds 1 as a direct argument and nothing when it sits in a cell. Error
// values are passed over, not returned.
void COUNT(Call& c)
{
    double n = 0;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.RawAreas(i);
        if (raw.kind == Operand::Ref) {
            c.ev.ForEachArea(raw, true, [&](int, int, const Operand& v) {
                n += v.kind == Operand::Number;
                return true;
            });
        } else if (raw.kind == Operand::Arr) {
            for (const Operand& v : raw.arr->v)
                n += v.kind == Operand::Number;
        } else if (!c.Omitted(i)) {
            double d;
            int err = 0;
            if (raw.kind == Operand::Number || raw.kind == Operand::Bool ||
                (raw.kind == Operand::Text && c.ev.ToNumber(raw, d, err)))
                ++n;
        }
    }
    c.SetNum(n);
}

// Counts values of any kind, errors included. The array branch tests for Empty itself, while the
// reference branch counts whatever the walk hands over and so depends on that walk leaving empty
// cells out.
void COUNTA(Call& c)
{
    double n = 0;
    for (int i = 0; i < c.Count(); ++i) {
        const Operand& raw = c.RawAreas(i);
        if (raw.kind == Operand::Ref) {
            c.ev.ForEachArea(raw, true, [&](int, int, const Operand&) {
                ++n;
                return true;
            });
        } else if (raw.kind == Operand::Arr) {
            for (const Operand& v : raw.arr->v)
                n += v.kind != Operand::Empty;
        } else if (!c.Omitted(i)) {
            ++n;
        }
    }
    c.SetNum(n);
}

void COUNTBLANK(Call& c)
{
    const Operand& raw = c.Raw(0);
    if (raw.kind != Operand::Ref) {
        c.SetErr(raw.kind == Operand::Error ? int(raw.err) : int(EK_VALUE));
        return;
    }
    // Blanks are found by subtraction, so cells the walk does not visit count as blank, and so do
    // cells holding empty text. In a range of 10 with 4 cells visited, one of them empty text,
    // filled is 3 and the result 7. The product is formed in double, so a large range cannot
    // overflow int.
    double total = double(raw.area.Rows()) * raw.area.Cols(), filled = 0;
    c.ev.ForEachCell(raw.area, true, [&](int, int, const Operand& v) {
        if (!(v.kind == Operand::Text && v.text.empty()))
            ++filled;
        return true;
    });
    c.SetNum(total - filled);
}

void COUNTIF(Call& c)
{
    const Operand& raw = c.Raw(0);
    if (raw.kind == Operand::Error) {
        c.SetErr(raw.err);
        return;
    }
    Criterion crit(c.ev, c.Value(1));
    // MatchTotal may answer for a plain reference without visiting cells here; when it declines,
    // the criterion is applied value by value below.
    if (eval::Total t; raw.kind == Operand::Ref && c.ev.MatchTotal(raw.area, nullptr, crit.Spec(), t)) {
        c.SetNum(t.count);
        return;
    }
    double n = 0;
    if (raw.kind == Operand::Ref) {
        // Whether an empty operand satisfies the criterion decides how the range is walked. If it
        // does, the flag that the other counting functions pass as true becomes false, because
        // empty cells then belong in the count.
        bool empty = crit.Matches(Operand());
        c.ev.ForEachCell(raw.area, !empty, [&](int, int, const Operand& v) {
            n += crit.Matches(v);
            return true;
        });
    } else {
        auto a = c.ev.ToArray(raw);
        for (const Operand& v : a->v)
            n += crit.Matches(v);
    }
    c.SetNum(n);
}

// Shared body of MAX, MIN, MAXA and MINA. An empty list gives 0 and no error; that test must also
// stay ahead of max_element and min_element, whose result on an empty range may not be
// dereferenced.
static void MinMax(Call& c, bool isMax, bool logicals)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v, 0, -1, logicals))
        return;
    if (v.empty()) {
        c.SetNum(0);
        return;
    }
    c.SetNum(isMax ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end()));
}

void MAX(Call& c)
{
    MinMax(c, true, false);
}
void MIN(Call& c)
{
    MinMax(c, false, false);
}
void MAXA(Call& c)
{
    MinMax(c, true, true);
}
void MINA(Call& c)
{
    MinMax(c, false, true);
}

void MEDIAN(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // With an odd count the middle element is taken, with an even one the mean of the two middle
    // ones: {1, 3, 5, 9} has n = 4, so (v[1] + v[2]) / 2 = 4.
    c.SetNum(n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void MODE(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    // The most frequent value; among equals the one that comes first.
    std::map<double, int> counts;
    for (double x : v)
        ++counts[x];
    // Starting at 1 means a value has to occur at least twice to win, so a list without repeats,
    // or an empty one, ends in EK_NA.
    int best = 1;
    double value = 0;
    bool found = false;
    // Walks v and not the map, because the map is ordered by value and would lose the argument
    // order. With the strict comparison, {3, 1, 1, 3} gives 3: both occur twice, and 3 is met
    // first.
    for (double x : v) {
        int n = counts[x];
        if (n > best) {
            best = n;
            value = x;
            found = true;
        }
    }
    if (!found)
        c.SetErr(EK_NA);
    else
        c.SetNum(value);
}

// LARGE and SMALL take k first in the engine.
static void KthValue(Call& c, bool large)
{
    double k;
    if (!c.Num(0, k))
        return;
    std::vector<double> v;
    if (!ArgNumbers(c, 1, v))
        return;
    // A fractional k is rounded up, so 1.2 asks for the second value. The range is tested while kk
    // is still a double, before it is turned into an index.
    double kk = std::ceil(k);
    if (kk < 1 || kk > double(v.size())) {
        c.SetErr(EK_NUM);
        return;
    }
    std::sort(v.begin(), v.end());
    // After the ascending sort, LARGE counts from the end and SMALL from the start. For {1, 4, 7,
    // 9} and k = 2 that is v[2] = 7 and v[1] = 4.
    c.SetNum(large ? v[v.size() - size_t(kk)] : v[size_t(kk) - 1]);
}

void LARGE(Call& c)
{
    KthValue(c, true);
}
void SMALL(Call& c)
{
    KthValue(c, false);
}

// Interpolates linearly between the sorted neighbours of position p * (n - 1). For {1, 2, 3, 4}
// and p = 0.25 the position is 0.75, so the result is 1 + 0.75 * (2 - 1) = 1.75. It sorts its own
// copy of the values and returns false for an empty list or p outside 0 to 1, which callers turn
// into EK_NUM.
static bool Percentile(std::vector<double> v, double p, double& out)
{
    if (v.empty() || p < 0 || p > 1)
        return false;
    std::sort(v.begin(), v.end());
    double pos = p * double(v.size() - 1);
    size_t lo = size_t(std::floor(pos));
    double frac = pos - double(lo);
    // At p = 1 the position is the last element and there is no right neighbour to read.
    out = lo + 1 < v.size() ? v[lo] + frac * (v[lo + 1] - v[lo]) : v[lo];
    return true;
}

void PERCENTILE(Call& c)
{
    double p;
    if (!c.Num(0, p))
        return;
    std::vector<double> v;
    if (!ArgNumbers(c, 1, v))
        return;
    double r;
    if (!Percentile(v, p, r))
        c.SetErr(EK_NUM);
    else
        c.SetNum(r);
}

void QUARTILE(Call& c)
{
    double q;
    if (!c.Num(0, q))
        return;
    std::vector<double> v;
    if (!ArgNumbers(c, 1, v))
        return;
    // Truncation comes before the range test, so 4.9 is accepted as 4, the maximum, and 1.5 is
    // taken as the first quartile.
    q = std::trunc(q);
    double r;
    if (q < 0 || q > 4 || !Percentile(v, q / 4, r))
        c.SetErr(EK_NUM);
    else
        c.SetNum(r);
}

void PERCENTRANK(Call& c)
{
    double x;
    if (!c.Num(0, x))
        return;
    std::vector<double> v;
    if (!ArgNumbers(c, 1, v))
        return;
    double sig = 3;
    if (c.Count() > 2 && !c.NumOr(2, 3, sig))
        return;
    sig = std::trunc(sig);
    if (v.empty() || sig < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // Values outside the data have no rank. This also guarantees that an x falling between two
    // entries has a left neighbour, so below - 1 cannot wrap around further down.
    if (x < v.front() || x > v.back()) {
        c.SetErr(EK_NA);
        return;
    }
    double rank;
    // A single value would make n - 1 zero; x then equals that value and ranks 1.
    if (n == 1) {
        rank = 1;
    } else {
        // Number of entries smaller than x. If x is in the list its rank is below / (n - 1);
        // otherwise the ranks of its two neighbours are interpolated. In {1, 2, 3, 4}, x = 2 gives
        // 1/3, shown as 0.333 with three digits, and x = 2.5 lies halfway between 1/3 and 2/3,
        // giving 0.5.
        size_t below = size_t(std::lower_bound(v.begin(), v.end(), x) - v.begin());
        if (below < n && v[below] == x) {
            rank = double(below) / double(n - 1);
        } else {
            double lo = v[below - 1], hi = v[below];
            double r0 = double(below - 1) / double(n - 1), r1 = double(below) / double(n - 1);
            rank = r0 + (x - lo) / (hi - lo) * (r1 - r0);
        }
    }
    // Truncated to the significant digits asked.
    double scale = std::pow(10.0, sig);
    // The small addition keeps a product that falls just short of a whole number from losing a
    // digit: 0.29 * 100 is 28.999999999999996 in double and would otherwise be cut to 0.28.
    c.SetNum(std::floor(rank * scale + 1e-9) / scale);
}

void RANK(Call& c)
{
    double x;
    if (!c.Num(0, x))
        return;
    // The list may be a name of several areas: its numbers are gathered from all of them.
    const Operand& raw = c.RawAreas(1);
    if (raw.kind != Operand::Ref) {
        c.SetErr(raw.kind == Operand::Error ? int(raw.err) : int(EK_VALUE));
        return;
    }
    std::vector<double> v;
    if (!ArgNumbers(c, 1, v))
        return;
    double order = 0;
    if (!c.NumOr(2, 0, order))
        return;
    // A number not in the list ranks where it would stand among them.
    double rank = 1;
    // Order 0 counts the larger values, any other order the smaller ones. Equal values do not push
    // each other down: in {5, 3, 3, 1} both threes rank 2, and the 1 ranks 4.
    for (double y : v)
        if (y != x && (order == 0 ? y > x : y < x))
            ++rank;
    c.SetNum(rank);
}

// Shared by the four deviation and variance functions. The sample form divides by n - 1 and so
// needs two values, the population form divides by n and needs one. For {2, 4} the squared
// deviations sum to 2, giving 2 for VAR and 1 for VARP.
static void Variance(Call& c, bool sample, bool root, bool logicals)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v, 0, -1, logicals))
        return;
    size_t need = sample ? 2 : 1;
    if (v.size() < need) {
        c.SetErr(EK_DIV0);
        return;
    }
    double var = SumSq(v, Mean(v)) / double(v.size() - (sample ? 1 : 0));
    c.SetNum(root ? std::sqrt(var) : var);
}

void STD(Call& c)
{
    Variance(c, true, true, false);
}
void STDEVP(Call& c)
{
    Variance(c, false, true, false);
}
void VAR(Call& c)
{
    Variance(c, true, false, false);
}
void VARP(Call& c)
{
    Variance(c, false, false, false);
}

// Sample excess kurtosis with bias correction. The factors n - 1, n - 2 and n - 3 stand in
// denominators, hence the minimum of four values.
void KURT(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    double n = double(v.size());
    if (n < 4) {
        c.SetErr(EK_DIV0);
        return;
    }
    double m = Mean(v), s = std::sqrt(SumSq(v, m) / (n - 1));
    // Equal values have no spread, and dividing by s would give NaN.
    if (s == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    std::vector<double> q;
    for (double x : v)
        q.push_back(std::pow((x - m) / s, 4));
    c.SetNum(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * Sum(q) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

// Sample skewness from the cubed standardized deviations; the factor n - 2 in the denominator is
// why three values are needed.
void SKEW(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    double n = double(v.size());
    if (n < 3) {
        c.SetErr(EK_DIV0);
        return;
    }
    double m = Mean(v), s = std::sqrt(SumSq(v, m) / (n - 1));
    if (s == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    std::vector<double> q;
    for (double x : v)
        q.push_back(std::pow((x - m) / s, 3));
    c.SetNum(n / ((n - 1) * (n - 2)) * Sum(q));
}

void GEOMEAN(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    // Averages logarithms instead of multiplying the values, as a long product could overflow or
    // underflow. The logarithm is also why zero and negative values are refused.
    std::vector<double> logs;
    for (double x : v) {
        if (x <= 0) {
            c.SetErr(EK_NUM);
            return;
        }
        logs.push_back(std::log(x));
    }
    c.SetNum(std::exp(Sum(logs) / double(v.size())));
}

void HARMEAN(Call& c)
{
    std::vector<double> v;
    if (!c.CollectNumbers(v))
        return;
    if (v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    std::vector<double> inv;
    for (double x : v) {
        if (x <= 0) {
            c.SetErr(EK_NUM);
            return;
        }
        inv.push_back(1 / x);
    }
    // Every reciprocal is positive after the check above, so their sum cannot be zero.
    c.SetNum(double(v.size()) / Sum(inv));
}

void TRIMMEAN(Call& c)
{
    std::vector<double> v;
    if (!ArgNumbers(c, 0, v))
        return;
    double p;
    if (!c.Num(1, p))
        return;
    if (p < 0 || p >= 1 || v.empty()) {
        c.SetErr(EK_NUM);
        return;
    }
    std::sort(v.begin(), v.end());
    // The share p is split over both ends and rounded down for each. With 10 values and p = 0.25,
    // 1.25 becomes 1, so one value goes from each end and 8 remain. As p is below 1, 2k stays
    // below n and something is left for Mean.
    size_t k = size_t(std::floor(double(v.size()) * p / 2));
    std::vector<double> kept(v.begin() + long(k), v.end() - long(k));
    c.SetNum(Mean(kept));
}

void STANDARDIZE(Call& c)
{
    double x, m, s;
    if (!c.Num(0, x) || !c.Num(1, m) || !c.Num(2, s))
        return;
    if (s <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum((x - m) / s);
}

void CORREL(Call& c)
{
    std::vector<double> x, y;
    if (!Pairs(c, 0, 1, x, y))
        return;
    if (x.size() < 2) {
        c.SetErr(EK_DIV0);
        return;
    }
    double sxx, syy, sxy, mx, my;
    Regression(x, y, sxx, syy, sxy, mx, my);
    // A constant series has no spread, and the correlation would be a division by zero.
    if (sxx == 0 || syy == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum(sxy / std::sqrt(sxx * syy));
}
void PEARSON(Call& c)
{
    CORREL(c);
}

// Squares the result that CORREL left in c.out. The kind is tested because CORREL may have left an
// error there, which must stay as it is.
void RSQ(Call& c)
{
    CORREL(c);
    if (c.out.kind == Operand::Number)
        c.SetNum(c.out.num * c.out.num);
}

void COVAR(Call& c)
{
    std::vector<double> x, y;
    if (!Pairs(c, 0, 1, x, y))
        return;
    if (x.empty()) {
        c.SetErr(EK_DIV0);
        return;
    }
    double sxx, syy, sxy, mx, my;
    Regression(x, y, sxx, syy, sxy, mx, my);
    // Divides by n, not n - 1, so one pair is enough and gives 0.
    c.SetNum(sxy / double(x.size()));
}

void SLOPE(Call& c)
{
    std::vector<double> y, x;
    // The known y values are the first argument, so y and x are passed to Pairs in that order.
    // Regression then takes x first; exchanging either pair would give the slope of x on y.
    if (!Pairs(c, 0, 1, y, x))
        return;
    double sxx, syy, sxy, mx, my;
    if (x.size() < 2) {
        c.SetErr(EK_DIV0);
        return;
    }
    Regression(x, y, sxx, syy, sxy, mx, my);
    if (sxx == 0)
        c.SetErr(EK_DIV0);
    else
        c.SetNum(sxy / sxx);
}

void INTERCEPT(Call& c)
{
    std::vector<double> y, x;
    if (!Pairs(c, 0, 1, y, x))
        return;
    double sxx, syy, sxy, mx, my;
    if (x.size() < 2) {
        c.SetErr(EK_DIV0);
        return;
    }
    Regression(x, y, sxx, syy, sxy, mx, my);
    // If all x are equal the fitted line would be vertical, with no slope to extrapolate from.
    if (sxx == 0)
        c.SetErr(EK_DIV0);
    else
        c.SetNum(my - sxy / sxx * mx);
}

void STEYX(Call& c)
{
    std::vector<double> y, x;
    if (!Pairs(c, 0, 1, y, x))
        return;
    double sxx, syy, sxy, mx, my;
    if (x.size() < 3) {
        c.SetErr(EK_DIV0);
        return;
    }
    Regression(x, y, sxx, syy, sxy, mx, my);
    if (sxx == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    // Root of the residual sum of squares over n - 2, as the line has already used up two
    // parameters. This is why three pairs are required.
    c.SetNum(std::sqrt((syy - sxy * sxy / sxx) / double(x.size() - 2)));
}

void FORECAST(Call& c)
{
    double x0;
    if (!c.Num(0, x0))
        return;
    std::vector<double> y, x;
    if (!Pairs(c, 1, 2, y, x))
        return;
    double sxx, syy, sxy, mx, my;
    if (x.size() < 2) {
        c.SetErr(EK_DIV0);
        return;
    }
    Regression(x, y, sxx, syy, sxy, mx, my);
    if (sxx == 0)
        c.SetErr(EK_DIV0);
    else
        c.SetNum(my + sxy / sxx * (x0 - mx));
}

void PROB(Call& c)
{
    std::vector<double> x, p;
    if (!Pairs(c, 0, 1, x, p))
        return;
    double lo, hi;
    // The lower bound must be read first, since it is the default for the upper one. Without an
    // upper bound the result is the probability of exactly lo.
    if (!c.Num(2, lo) || !c.NumOr(3, lo, hi))
        return;
    double total = 0, sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (p[i] < 0 || p[i] > 1) {
            c.SetErr(EK_NUM);
            return;
        }
        total += p[i];
        if (x[i] >= lo && x[i] <= hi)
            sum += p[i];
    }
    // The probabilities have to add up to 1. The tolerance absorbs rounding, as tenths have no
    // exact binary form.
    if (std::fabs(total - 1) > 1e-9) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(sum);
}

// ---- distributions ----

void NORMDIST(Call& c)
{
    double x, m, s;
    bool cum;
    if (!c.Num(0, x) || !c.Num(1, m) || !c.Num(2, s) || !c.BoolOr(3, false, cum))
        return;
    if (s <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    double z = (x - m) / s;
    // The density is divided by s because z is already scaled; the cumulative form needs no such
    // factor.
    c.SetNum(cum ? sf::NormCdf(z) : std::exp(-z * z / 2) / (s * std::sqrt(2 * M_PI)));
}

void NORMSDIST(Call& c)
{
    double z;
    if (!c.Num(0, z))
        return;
    c.SetNum(sf::NormCdf(z));
}

void NORMINV(Call& c)
{
    double p, m, s;
    if (!c.Num(0, p) || !c.Num(1, m) || !c.Num(2, s))
        return;
    if (s <= 0 || !Prob01(c, p, false)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(m + s * sf::NormInv(p));
}

void NORMSINV(Call& c)
{
    double p;
    if (!c.Num(0, p) || !Prob01(c, p, false))
        return;
    c.SetNum(sf::NormInv(p));
}

void LOGNORMDIST(Call& c)
{
    double x, m, s;
    if (!c.Num(0, x) || !c.Num(1, m) || !c.Num(2, s))
        return;
    if (x <= 0 || s <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(sf::NormCdf((std::log(x) - m) / s));
}

void LOGINV(Call& c)
{
    double p, m, s;
    if (!c.Num(0, p) || !c.Num(1, m) || !c.Num(2, s))
        return;
    if (s <= 0 || !Prob01(c, p, false)) {
        c.SetErr(EK_NUM);
        return;
    }
    // The logarithm of the variable is normal, so the normal quantile is exponentiated.
    c.SetNum(std::exp(m + s * sf::NormInv(p)));
}

void BINOMDIST(Call& c)
{
    double k, n, p;
    bool cum;
    if (!c.Num(0, k) || !c.Num(1, n) || !c.Num(2, p) || !c.Bool(3, cum))
        return;
    k = std::trunc(k);
    n = std::trunc(n);
    if (k < 0 || k > n || p < 0 || p > 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Probability of exactly i successes, computed through logarithms so that large binomial
    // coefficients do not overflow. p = 0 and p = 1 are answered apart, because 0 times the
    // logarithm of 0 would be NaN.
    auto pmf = [&](double i) {
        if (p == 0)
            return i == 0 ? 1.0 : 0.0;
        if (p == 1)
            return i == n ? 1.0 : 0.0;
        return std::exp(sf::LogComb(n, i) + i * std::log(p) + (n - i) * std::log1p(-p));
    };
    if (!cum) {
        c.SetNum(pmf(k));
        return;
    }
    if (p == 0 || p == 1) {
        c.SetNum(p == 0 || k >= n ? 1.0 : 0.0);
        return;
    }
    // The cumulative sum is expressed through the incomplete beta function, so its cost does not
    // grow with k. Its second parameter n - k must be positive, hence the separate answer for k =
    // n.
    c.SetNum(k >= n ? 1.0 : 1 - sf::BetaI(k + 1, n - k, p));
}

void CRITBINOM(Call& c)
{
    double n, p, a;
    if (!c.Num(0, n) || !c.Num(1, p) || !c.Num(2, a))
        return;
    n = std::trunc(n);
    if (n < 0 || p < 0 || p > 1 || a < 0 || a > 1) {
        c.SetErr(EK_NUM);
        return;
    }
    if (p == 0 || p == 1 || a == 0) {
        c.SetNum(p == 1 && a > 0 ? n : 0);
        return;
    }
    // Beyond a million trials the sum would take too long: the smallest k whose distribution
    // reaches alpha is found by halving over the same distribution BINOMDIST gives.
    if (n > 1e6) {
        // hi always holds a k whose distribution reaches a, at first n itself. lo starts at 0
        // untested, which is why the last step still evaluates it before choosing between lo and
        // hi.
        double lo = 0, hi = n;
        for (int step = 0; step < 2200 && hi - lo > 1; ++step) {
            double mid = std::floor(lo + (hi - lo) / 2);
            // For very large n neighbouring doubles are more than 1 apart, so the midpoint can
            // fall on an end of the interval. Without this exit the loop would repeat without
            // progress up to its step limit.
            if (mid <= lo || mid >= hi)
                break;
            if (1 - sf::BetaI(mid + 1, n - mid, p) >= a * (1 - 1e-14))
                hi = mid;
            else
                lo = mid;
        }
        c.SetNum(1 - sf::BetaI(lo + 1, n - lo, p) >= a * (1 - 1e-14) ? lo : hi);
        return;
    }
    double cum = 0;
    for (double k = 0; k <= n; ++k) {
        double pmf = p == 0 ? (k == 0) : p == 1 ? (k == n)
                                                : std::exp(sf::LogComb(n, k) + k * std::log(p) + (n - k) * std::log1p(-p));
        cum += pmf;
        // The slight slack keeps rounding in the running sum from moving the answer to the next k.
        // For n = 2, p = 0.5 and a = 0.75 the sum goes 0.25, 0.75 and k = 1 is returned.
        if (cum >= a * (1 - 1e-14)) {
            c.SetNum(k);
            return;
        }
    }
    c.SetNum(n);
}

void HYPGEOMDIST(Call& c)
{
    double x, n, M, N;
    if (!c.Num(0, x) || !c.Num(1, n) || !c.Num(2, M) || !c.Num(3, N))
        return;
    x = std::trunc(x), n = std::trunc(n), M = std::trunc(M), N = std::trunc(N);
    // Besides the plain ranges, the n - x remaining draws must fit into the N - M other items,
    // otherwise the second coefficient below would be undefined.
    if (x < 0 || n < 0 || M < 0 || N < 0 || x > n || x > M || n > N || M > N || n - x > N - M) {
        c.SetErr(EK_NUM);
        return;
    }
    // Quotient of binomial coefficients taken in logarithms. For x = 1, n = 2, M = 2, N = 4 it is
    // 2 * 2 / 6, about 0.667.
    c.SetNum(std::exp(sf::LogComb(M, x) + sf::LogComb(N - M, n - x) - sf::LogComb(N, n)));
}

void NEGBINOMDIST(Call& c)
{
    double f, s, p;
    if (!c.Num(0, f) || !c.Num(1, s) || !c.Num(2, p))
        return;
    f = std::trunc(f), s = std::trunc(s);
    if (f < 0 || s < 1 || p < 0 || p > 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // With p = 1 the term f * log1p(-p) is 0 times minus infinity for f = 0, so the certain case
    // is answered directly.
    if (p == 1) {
        c.SetNum(f == 0 ? 1 : 0);
        return;
    }
    c.SetNum(std::exp(sf::LogComb(f + s - 1, s - 1) + s * std::log(p) + f * std::log1p(-p)));
}

void POISSON(Call& c)
{
    double x, m;
    bool cum;
    if (!c.Num(0, x) || !c.Num(1, m) || !c.Bool(2, cum))
        return;
    x = std::trunc(x);
    if (x < 0 || m < 0) {
        c.SetErr(EK_NUM);
        return;
    }
    // A mean of zero puts all probability on x = 0; the formula below would take the logarithm of
    // 0.
    if (m == 0) {
        c.SetNum(cum || x == 0 ? 1 : 0);
        return;
    }
    if (cum)
        c.SetNum(sf::GammaQ(x + 1, m));
    else
        c.SetNum(std::exp(x * std::log(m) - m - std::lgamma(x + 1)));
}

void EXPONDIST(Call& c)
{
    double x, l;
    bool cum;
    if (!c.Num(0, x) || !c.Num(1, l) || !c.Bool(2, cum))
        return;
    if (x < 0 || l <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    // expm1 keeps the digits of small results: for l * x = 1e-20, 1 - exp(-l * x) would round to
    // 0.
    c.SetNum(cum ? -std::expm1(-l * x) : l * std::exp(-l * x));
}

void WEIBULL(Call& c)
{
    double x, a, b;
    bool cum;
    if (!c.Num(0, x) || !c.Num(1, a) || !c.Num(2, b) || !c.Bool(3, cum))
        return;
    if (x < 0 || a <= 0 || b <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    double t = std::pow(x / b, a);
    c.SetNum(cum ? -std::expm1(-t) : a / std::pow(b, a) * std::pow(x, a - 1) * std::exp(-t));
}

void GAMMADIST(Call& c)
{
    double x, a, b;
    bool cum;
    if (!c.Num(0, x) || !c.Num(1, a) || !c.Num(2, b) || !c.BoolOr(3, false, cum))
        return;
    if (x < 0 || a <= 0 || b <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    if (cum)
        c.SetNum(sf::GammaP(a, x / b));
    else if (x == 0)
        c.SetNum(a < 1 ? HUGE_VAL : a == 1 ? 1 / b : 0);
    else
        c.SetNum(std::exp((a - 1) * std::log(x) - x / b - std::lgamma(a) - a * std::log(b)));
}

void GAMMAINV(Call& c)
{
    double p, a, b;
    if (!c.Num(0, p) || !c.Num(1, a) || !c.Num(2, b))
        return;
    if (a <= 0 || b <= 0 || p < 0 || p >= 1) {
        c.SetErr(EK_NUM);
        return;
    }
    if (p == 0) {
        c.SetNum(0);
        return;
    }
    // Solved for scale 1, then multiplied by b. The upper bound here is only a starting guess, and
    // the last argument is true in such calls; BETAINV passes false, as its variable cannot exceed
    // 1.
    double x = sf::Invert([&](double t) { return sf::GammaP(a, t); }, p, 0, std::max(1.0, a * 2), true);
    c.SetNum(x * b);
}

void GAMMALN(Call& c)
{
    double x;
    if (!c.Num(0, x))
        return;
    if (x <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(std::lgamma(x));
}

void BETADIST(Call& c)
{
    double x, a, b, lo, hi;
    if (!c.Num(0, x) || !c.Num(1, a) || !c.Num(2, b) || !c.NumOr(3, 0, lo) || !c.NumOr(4, 1, hi))
        return;
    if (a <= 0 || b <= 0 || x < lo || x > hi || lo >= hi) {
        c.SetErr(EK_NUM);
        return;
    }
    // Maps x from [lo, hi] to [0, 1]: with bounds 1 and 5, x = 3 becomes 0.5. The test lo >= hi
    // above keeps the divisor positive.
    c.SetNum(sf::BetaI(a, b, (x - lo) / (hi - lo)));
}

void BETAINV(Call& c)
{
    double p, a, b, lo, hi;
    if (!c.Num(0, p) || !c.Num(1, a) || !c.Num(2, b) || !c.NumOr(3, 0, lo) || !c.NumOr(4, 1, hi))
        return;
    if (a <= 0 || b <= 0 || p <= 0 || p > 1 || lo >= hi) {
        c.SetErr(EK_NUM);
        return;
    }
    double x = sf::Invert([&](double t) { return sf::BetaI(a, b, t); }, p, 0, 1, false);
    c.SetNum(lo + x * (hi - lo));
}

void CHIDIST(Call& c)
{
    double x, df;
    if (!c.Num(0, x) || !c.Num(1, df))
        return;
    df = std::trunc(df);
    if (df < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // The right tail: all of the distribution lies above a negative x.
    c.SetNum(x <= 0 ? 1.0 : sf::GammaQ(df / 2, x / 2));
}

void CHIINV(Call& c)
{
    double p, df;
    if (!c.Num(0, p) || !c.Num(1, df))
        return;
    df = std::trunc(df);
    if (p <= 0 || p > 1 || df < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Upper tail p: P(df/2, x/2) = 1 - p.
    double x = sf::Invert([&](double t) { return sf::GammaP(df / 2, t / 2); }, 1 - p, 0, std::max(1.0, df * 2), true);
    c.SetNum(x);
}

void FDIST(Call& c)
{
    double x, d1, d2;
    if (!c.Num(0, x) || !c.Num(1, d1) || !c.Num(2, d2))
        return;
    d1 = std::trunc(d1), d2 = std::trunc(d2);
    if (x < 0 || d1 < 1 || d2 < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Right tail of the distribution: at x = 0 the last argument is 1 and so is the result, and it
    // falls towards 0 as x grows.
    c.SetNum(sf::BetaI(d2 / 2, d1 / 2, d2 / (d2 + d1 * x)));
}

void FINV(Call& c)
{
    double p, d1, d2;
    if (!c.Num(0, p) || !c.Num(1, d1) || !c.Num(2, d2))
        return;
    d1 = std::trunc(d1), d2 = std::trunc(d2);
    if (p <= 0 || p > 1 || d1 < 1 || d2 < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // The cdf 1 - upper tail is increasing in x.
    double x = sf::Invert([&](double t) { return 1 - sf::BetaI(d2 / 2, d1 / 2, d2 / (d2 + d1 * t)); }, 1 - p, 0, 2,
                          true);
    c.SetNum(x);
}

void TDIST(Call& c)
{
    double x, df, tails;
    if (!c.Num(0, x) || !c.Num(1, df) || !c.Num(2, tails))
        return;
    df = std::trunc(df), tails = std::trunc(tails);
    if (x < 0 || df < 1 || (tails != 1 && tails != 2)) {
        c.SetErr(EK_NUM);
        return;
    }
    // One tail is half of two by symmetry. This holds only for x at or above 0, so negative x is
    // refused above.
    double two = sf::StudentT2(x, df);
    c.SetNum(tails == 2 ? two : two / 2);
}

void TINV(Call& c)
{
    double p, df;
    if (!c.Num(0, p) || !c.Num(1, df))
        return;
    df = std::trunc(df);
    if (p <= 0 || p > 1 || df < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Two-tailed: the t with P(|T| > t) = p; 1 - StudentT2 grows with t.
    double t = sf::Invert([&](double x) { return 1 - sf::StudentT2(x, df); }, 1 - p, 0, 2, true);
    c.SetNum(t);
}

void FISHER(Call& c)
{
    double x;
    if (!c.Num(0, x))
        return;
    if (x <= -1 || x >= 1) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(std::atanh(x));
}

void FISHERINV(Call& c)
{
    double y;
    if (!c.Num(0, y))
        return;
    c.SetNum(std::tanh(y));
}

void CONFIDENCE(Call& c)
{
    double a, s, n;
    if (!c.Num(0, a) || !c.Num(1, s) || !c.Num(2, n))
        return;
    n = std::trunc(n);
    if (a <= 0 || a >= 1 || s <= 0 || n < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Half-width of the interval, with a split over both tails. For a = 0.05, s = 10 and n = 25
    // the quantile at 0.975 is about 1.96, and 1.96 * 10 / 5 gives 3.92.
    c.SetNum(sf::NormInv(1 - a / 2) * s / std::sqrt(n));
}

} // namespace cells::fn
