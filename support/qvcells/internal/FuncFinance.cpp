/*
 * Computes the financial functions of cell formulas: annuities, rates of return, depreciation and
 * rate conversions. Each one reads its arguments from the Call, checks their ranges and sets one
 * number or one error. The annuity functions rest on Pv, Fv, Pmt and Ipmt, closed formulas over
 * one balance equation in which money paid and money received have opposite signs. RATE, IRR and
 * XIRR have no closed formula; they hand a function and its derivative to SolveRate. Dates matter
 * here only as day differences, except in ACCRINTM, which needs the calendar.
 */
#include "support/qvcells/internal/FuncImpl.h"

#include "support/qvcells/DateTime.h"

#include <algorithm>
#include <cmath>

namespace cells::fn {

// Defined with the date functions and declared here by hand, so a change to its parameters has to
// be made in both places.
bool YearFraction(double s, double e, int basis, double& out);

namespace {

// Excel's relations between rate, periods, payment, present and future value.
double Pv(double r, double n, double pmt, double fv, int type)
{
    // The four formulas solve pv * f + pmt * (1 + r * type) * (f - 1) / r + fv = 0, with f = (1 +
    // r)^n, for a different unknown. At a zero rate the division by r has no value, so the plain
    // sum of the payments stands in. A type of 1 puts payments at the start of a period, where
    // each earns one period more.
    if (r == 0)
        return -(pmt * n + fv);
    double f = std::pow(1 + r, n);
    return -(pmt * (1 + r * type) * (f - 1) / r + fv) / f;
}

double Fv(double r, double n, double pmt, double pv, int type)
{
    if (r == 0)
        return -(pv + pmt * n);
    double f = std::pow(1 + r, n);
    return -(pv * f + pmt * (1 + r * type) * (f - 1) / r);
}

// A debt of 1000 over 12 periods at 1% gives about -88.85: received money is positive, so the
// payment is negative. The number of periods must not be 0; the callers check that.
double Pmt(double r, double n, double pv, double fv, int type)
{
    if (r == 0)
        return -(pv + fv) / n;
    double f = std::pow(1 + r, n);
    return -(pv * f + fv) * r / ((1 + r * type) * (f - 1));
}

// The interest part of payment number per, which is the rate times the balance still owed. For
// 1000 at 1% over 12 periods the first is -10; then 921.15 is owed and the second is about -9.21.
double Ipmt(double r, double per, double n, double pv, double fv, int type)
{
    double pmt = Pmt(r, n, pv, fv, type);
    double ip;
    if (per == 1)
        ip = type ? 0 : -pv * r;
    else if (type)
        ip = (Fv(r, per - 2, pmt, pv, 1) - pmt) * r;
    else
        ip = Fv(r, per - 1, pmt, pv, 0) * r;
    return ip;
}

bool Values(Call& c, int i, std::vector<double>& v)
{
    return c.CollectNumbers(v, i, i);
}

// Newton on f with a bisection fallback inside a bracket when one is found.
template <typename F, typename D>
bool SolveRate(F&& f, D&& df, double guess, double& out)
{
    double x = guess;
    for (int i = 0; i < 200; ++i) {
        double fx = f(x), d = df(x);
        if (!std::isfinite(fx) || !std::isfinite(d) || d == 0)
            break;
        double nx = x - fx / d;
        // A step to -100% or below would leave the range where powers of 1 + r make sense, so x
        // goes halfway towards -1 instead: from 0.1 to -0.45.
        if (nx <= -1)
            nx = (x - 1) / 2;
        // Converged when the step is tiny relative to the rate, or to 1 for rates below 1. If this
        // does not happen within 200 rounds, or the slope is zero or a value not finite, the
        // search below starts afresh without using x.
        if (std::fabs(nx - x) <= 1e-15 * std::max(1.0, std::fabs(nx))) {
            out = nx;
            return true;
        }
        x = nx;
    }
    // Bracket and bisect.
    double lo = -0.999999, hi = 1.0;
    double flo = f(lo), fhi = f(hi);
    // The lower end stays just above -100% and the upper end doubles from 100% until the
    // function's signs differ at the two ends.
    for (int i = 0; i < 60 && flo * fhi > 0; ++i) {
        hi *= 2;
        fhi = f(hi);
    }
    // Written as a negation so that a NaN at either end is refused as well.
    if (!(flo * fhi <= 0))
        return false;
    for (int i = 0; i < 400; ++i) {
        double mid = (lo + hi) / 2;
        double fm = f(mid);
        // The end that shares its sign with the middle moves, so the sign change stays between lo
        // and hi. The count of rounds ends the loop for large rates, where neighbouring doubles
        // lie further apart than the width asked for.
        if ((fm < 0) == (flo < 0))
            lo = mid, flo = fm;
        else
            hi = mid;
        if (hi - lo < 1e-16)
            break;
    }
    out = (lo + hi) / 2;
    return true;
}

} // namespace

// The engine's PV, FV and PMT take the payment (or present value) first and answer it with
// its own sign, as the older spreadsheets did.
void PV(Call& c)
{
    double p, r, n;
    if (!c.Num(0, p) || !c.Num(1, r) || !c.Num(2, n))
        return;
    if (r <= -1) {
        c.SetErr(EK_NUM);
        return;
    }
    // The payment is negated on the way in, so a payment of 100 over 12 periods at 1% gives about
    // +1125.51, with the payment's own sign. FV and PMT do the same.
    c.SetNum(Pv(r, n, -p, 0, 0), 2);
}

void FV(Call& c)
{
    double p, r, n;
    if (!c.Num(0, p) || !c.Num(1, r) || !c.Num(2, n))
        return;
    c.SetNum(Fv(r, n, -p, 0, 0), 2);
}

void PMT(Call& c)
{
    double pv, r, n;
    if (!c.Num(0, pv) || !c.Num(1, r) || !c.Num(2, n))
        return;
    if (n == 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(Pmt(r, n, -pv, 0, 0), 2);
}

void NPER(Call& c)
{
    double r, pmt, pv, fv, type;
    if (!c.Num(0, r) || !c.Num(1, pmt) || !c.Num(2, pv) || !c.NumOr(3, 0, fv) || !c.NumOr(4, 0, type))
        return;
    // Every type other than 0 counts as payment at the start of the period.
    int t = type != 0;
    if (r == 0) {
        if (pmt == 0) {
            c.SetErr(EK_NUM);
            return;
        }
        c.SetNum(-(pv + fv) / pmt);
        return;
    }
    double num = pmt * (1 + r * t) - fv * r, den = pv * r + pmt * (1 + r * t);
    // No count of periods reaches the goal when the ratio is not positive. Paying 5 a period on a
    // debt of 1000 at 1% does not cover the interest of 10: the ratio is -5 / 5 = -1. Paying 100
    // gives -100 / -90, and the answer is about 10.59 periods.
    if (num / den <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(std::log(num / den) / std::log1p(r));
}

void RATE(Call& c)
{
    double n, pmt, pv, fv, type, guess;
    if (!c.Num(0, n) || !c.Num(1, pmt) || !c.Num(2, pv) || !c.NumOr(3, 0, fv) || !c.NumOr(4, 0, type) ||
        !c.NumOr(5, 0.1, guess))
        return;
    int t = type != 0;
    auto f = [&](double r) {
        // Close to zero (g - 1) / r would divide two vanishing numbers, so the zero-rate sum is
        // used.
        if (std::fabs(r) < 1e-12)
            return pv + pmt * n + fv;
        double g = std::pow(1 + r, n);
        return pv * g + pmt * (1 + r * t) * (g - 1) / r + fv;
    };
    auto df = [&](double r) {
        // The slope is taken from two points around r; the step grows with the rate but never
        // falls below 1e-7, so the difference is not lost in rounding.
        double h = std::max(1e-7, std::fabs(r) * 1e-7);
        return (f(r + h) - f(r - h)) / (2 * h);
    };
    double r;
    // The result is put back into the equation, since the solver stops on the size of its step or
    // interval and not on the value reached. What remains may be at most a millionth of the
    // amounts involved.
    if (n <= 0 || !SolveRate(f, df, guess, r) || std::fabs(f(r)) > 1e-6 * std::max(1.0, std::fabs(pv) + std::fabs(fv))) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(r, 3);
}

void IPMT(Call& c)
{
    double r, per, n, pv, fv, type;
    if (!c.Num(0, r) || !c.Num(1, per) || !c.Num(2, n) || !c.Num(3, pv) || !c.NumOr(4, 0, fv) || !c.NumOr(5, 0, type))
        return;
    if (per < 1 || per > n) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(Ipmt(r, per, n, pv, fv, type != 0), 2);
}

void PPMT(Call& c)
{
    double r, per, n, pv, fv, type;
    if (!c.Num(0, r) || !c.Num(1, per) || !c.Num(2, n) || !c.Num(3, pv) || !c.NumOr(4, 0, fv) || !c.NumOr(5, 0, type))
        return;
    if (per < 1 || per > n) {
        c.SetErr(EK_NUM);
        return;
    }
    // Principal is what the payment leaves after interest, so IPMT and PPMT for the same period
    // add up to the whole payment: -88.85 less -10 is -78.85 in the first period of the loan
    // above.
    c.SetNum(Pmt(r, n, pv, fv, type != 0) - Ipmt(r, per, n, pv, fv, type != 0), 2);
}

// More periods than any loan or asset has: functions that go period by period refuse them
// rather than run for ages.
constexpr double kMaxPeriods = 1e6;

static void Cumulative(Call& c, bool interest)
{
    double r, n, pv, s, e, type;
    if (!c.Num(0, r) || !c.Num(1, n) || !c.Num(2, pv) || !c.Num(3, s) || !c.Num(4, e) || !c.Num(5, type))
        return;
    s = std::trunc(s), e = std::trunc(e);
    // Unlike the single-period functions, this takes only 0 or 1 as type and wants a positive
    // rate, length and amount. The last test bounds the loop below.
    if (r <= 0 || n <= 0 || pv <= 0 || s < 1 || e < s || e > n || (type != 0 && type != 1) || e - s > kMaxPeriods) {
        c.SetErr(EK_NUM);
        return;
    }
    double pmt = Pmt(r, n, pv, 0, int(type)), total = 0;
    // Both end periods count. For 1000 at 1% over 12 periods, the interest of periods 1 to 2 is
    // -10 - 9.21 = -19.21.
    for (double p = s; p <= e; ++p) {
        double ip = Ipmt(r, p, n, pv, 0, int(type));
        total += interest ? ip : pmt - ip;
    }
    c.SetNum(total, 2);
}

void CUMIPMT(Call& c)
{
    Cumulative(c, true);
}
void CUMPRINC(Call& c)
{
    Cumulative(c, false);
}

void NPV(Call& c)
{
    double r;
    if (!c.Num(0, r))
        return;
    if (r == -1) {
        c.SetErr(EK_DIV0);
        return;
    }
    std::vector<double> v;
    if (!c.CollectNumbers(v, 1))
        return;
    double s = 0, f = 1;
    for (double x : v) {
        // The factor grows before its first use, so even the first value is discounted by one
        // period: at 10%, 110 and 121 give 100 + 100 = 200.
        f *= 1 + r;
        s += x / f;
    }
    c.SetNum(s, 2);
}

void IRR(Call& c)
{
    // IRR(values [; guess]) or the older IRR(guess; precision; values).
    int valuesArg = c.Count() == 3 ? 2 : 0;
    double guess = 0.1;
    // The argument count alone tells the two forms apart. In the older one the precision is not
    // read, because SolveRate uses its own tolerance.
    if (c.Count() == 3) {
        if (!c.Num(0, guess))
            return;
    } else if (c.Count() == 2 && !c.NumOr(1, 0.1, guess)) {
        return;
    }
    std::vector<double> v;
    if (!Values(c, valuesArg, v))
        return;
    bool pos = false, neg = false;
    for (double x : v)
        pos = pos || x > 0, neg = neg || x < 0;
    // Without both a payment in and a payment out the sum cannot cross zero at a rate above -100%,
    // so there is nothing to solve.
    if (!pos || !neg) {
        c.SetErr(EK_NUM);
        return;
    }
    auto f = [&](double r) {
        double s = 0, g = 1;
        for (double x : v) {
            // Here the first value stands undiscounted, unlike in NPV: -100 followed by 110 gives
            // zero at 10%. Being constant, it is left out of the derivative below.
            s += x / g;
            g *= 1 + r;
        }
        return s;
    };
    auto df = [&](double r) {
        double s = 0;
        for (size_t i = 1; i < v.size(); ++i)
            s -= double(i) * v[i] / std::pow(1 + r, double(i) + 1);
        return s;
    };
    double r;
    if (!SolveRate(f, df, guess, r)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(r, 3);
}

void MIRR(Call& c)
{
    // The engine's order: finance rate, reinvestment rate, values.
    double fr, rr;
    if (!c.Num(0, fr) || !c.Num(1, rr))
        return;
    std::vector<double> v;
    if (!Values(c, 2, v))
        return;
    double n = double(v.size());
    double npvPos = 0, npvNeg = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] > 0)
            npvPos += v[i] / std::pow(1 + rr, double(i));
        else
            npvNeg += v[i] / std::pow(1 + fr, double(i));
    }
    // Both sums end up in a quotient and n - 1 is a divisor, so a missing side or a single value
    // has no result.
    if (npvNeg == 0 || npvPos == 0 || n < 2) {
        c.SetErr(EK_DIV0);
        return;
    }
    // The gains are carried forward to the last value's time and compared with the outlays at the
    // first. For -100, 0, 144 reinvested at 20%, the gains are worth 100 at the start and 144 at
    // the end; the square root of 1.44 less 1 is 0.2.
    c.SetNum(std::pow(-npvPos * std::pow(1 + rr, n) / (npvNeg * (1 + rr)), 1 / (n - 1)) - 1, 3);
}

// Reads amounts and their dates as two lists paired by position, so their lengths must match.
// Later dates may come in any order, but none may lie before the first, from which the discounting
// counts. Only differences are used, so the date system does not matter.
static bool Dated(Call& c, int vi, int di, std::vector<double>& v, std::vector<double>& d)
{
    if (!Values(c, vi, v) || !Values(c, di, d))
        return false;
    if (v.size() != d.size() || v.empty()) {
        c.SetErr(EK_NUM);
        return false;
    }
    for (double x : d)
        if (std::floor(x) < std::floor(d[0])) {
            c.SetErr(EK_NUM);
            return false;
        }
    return true;
}

void XNPV(Call& c)
{
    double r;
    if (!c.Num(0, r))
        return;
    std::vector<double> v, d;
    if (!Dated(c, 1, 2, v, d))
        return;
    double s = 0;
    // A year is 365 days here whatever the calendar says, and times of day are dropped: 110 due
    // 365 days after the first date is worth 100 at 10%.
    for (size_t i = 0; i < v.size(); ++i)
        s += v[i] / std::pow(1 + r, (std::floor(d[i]) - std::floor(d[0])) / 365.0);
    c.SetNum(s, 2);
}

void XIRR(Call& c)
{
    std::vector<double> v, d;
    if (!Dated(c, 0, 1, v, d))
        return;
    double guess;
    if (!c.NumOr(2, 0.1, guess))
        return;
    auto f = [&](double r) {
        double s = 0;
        for (size_t i = 0; i < v.size(); ++i)
            s += v[i] / std::pow(1 + r, (std::floor(d[i]) - std::floor(d[0])) / 365.0);
        return s;
    };
    auto df = [&](double r) {
        double s = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            double t = (std::floor(d[i]) - std::floor(d[0])) / 365.0;
            // The exact derivative of one term; amounts on the first date have t = 0 and add
            // nothing.
            s -= t * v[i] / std::pow(1 + r, t + 1);
        }
        return s;
    };
    double r;
    if (!SolveRate(f, df, guess, r)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(r, 3);
}

void SLN(Call& c)
{
    double cost, salvage, life;
    if (!c.Num(0, cost) || !c.Num(1, salvage) || !c.Num(2, life))
        return;
    if (life == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    c.SetNum((cost - salvage) / life, 2);
}

void SYD(Call& c)
{
    double cost, salvage, life, per;
    if (!c.Num(0, cost) || !c.Num(1, salvage) || !c.Num(2, life) || !c.Num(3, per))
        return;
    // The period after the life depreciates nothing.
    if (life <= 0 || per <= 0 || per > life + 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Each period gets a share by the periods still left: for 1000 down to 100 over 5, the first
    // takes 900 * 5 * 2 / 30 = 300.
    c.SetNum((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)), 2);
}

static double Ddb(double cost, double salvage, double life, double per, double factor)
{
    double rate = factor / life;
    // A rate of 100% or more writes off everything down to the salvage value in the first period;
    // the power below would otherwise work on zero or a negative base.
    if (rate >= 1)
        return per == 1 ? std::max(cost - salvage, 0.0) : 0;
    double old = cost * std::pow(1 - rate, per - 1);
    double nw = cost * std::pow(1 - rate, per);
    // The book value never goes below the salvage value. For 1000 down to 100 over 5 at factor 2,
    // the fifth period starts at 129.6 and would end at 77.76, so only 29.6 is taken. Once the
    // salvage value is reached, the clamp below gives 0.
    double dep = old - std::max(nw, salvage);
    return dep < 0 ? 0 : dep;
}

void DDB(Call& c)
{
    double cost, salvage, life, per, factor;
    if (!c.Num(0, cost) || !c.Num(1, salvage) || !c.Num(2, life) || !c.Num(3, per) || !c.NumOr(4, 2, factor))
        return;
    if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || per > life || factor <= 0) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(Ddb(cost, salvage, life, per, factor), 2);
}

void DB(Call& c)
{
    double cost, salvage, life, per, month;
    if (!c.Num(0, cost) || !c.Num(1, salvage) || !c.Num(2, life) || !c.Num(3, per) || !c.NumOr(4, 12, month))
        return;
    life = std::trunc(life), per = std::trunc(per), month = std::trunc(month);
    // The period after the life takes the months the first year left (none with 12).
    if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || month < 1 || month > 12 || per > life + 1 ||
        per > kMaxPeriods) {
        c.SetErr(EK_NUM);
        return;
    }
    // Answered early because the rate below divides by the cost.
    if (cost == 0) {
        c.SetNum(0, 2);
        return;
    }
    // The rate is rounded to three decimals as part of the method: 1000 down to 100 over 5 gives
    // 0.369, not 0.36904. Rounding later would change every period's amount.
    double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
    double total = cost * rate * month / 12, dep = total;
    // Each period depends on the total written off before it, so they are run through in order.
    // With 6 months in the first year, the example above takes 184.5 first and then 815.5 * 0.369,
    // about 300.92.
    for (double p = 2; p <= per; ++p) {
        if (p == life + 1)
            dep = (cost - total) * rate * (12 - month) / 12;
        else
            dep = (cost - total) * rate;
        total += dep;
    }
    c.SetNum(per == 1 ? cost * rate * month / 12 : dep, 2);
}

void VDB(Call& c)
{
    double cost, salvage, life, start, end, factor;
    bool noSwitch;
    if (!c.Num(0, cost) || !c.Num(1, salvage) || !c.Num(2, life) || !c.Num(3, start) || !c.Num(4, end) ||
        !c.NumOr(5, 2, factor) || !c.BoolOr(6, false, noSwitch))
        return;
    if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life || factor <= 0 ||
        end > kMaxPeriods) {
        c.SetErr(EK_NUM);
        return;
    }
    // Period by period (fractional edges prorated), switching to straight line when it is
    // larger, unless told not to.
    double value = cost, total = 0;
    double period = 0;
    bool switched = false;
    double slnDep = 0;
    while (period < end && period < life) {
        double ddb = value * factor / life;
        if (value - ddb < salvage)
            ddb = std::max(value - salvage, 0.0);
        double remaining = life - period;
        double sl = remaining > 0 ? (value - salvage) / remaining : 0;
        double dep;
        // Once straight line wins, its amount is fixed for the remaining periods. For 1000 down to
        // 0 over 5 at factor 2, the periods take 400, 240 and 144; then 216 / 2 = 108 beats 86.4,
        // and the last two take 108 each.
        if (!noSwitch && (switched || sl > ddb)) {
            if (!switched) {
                switched = true;
                slnDep = sl;
            }
            dep = slnDep;
        } else {
            dep = ddb;
        }
        double next = std::min(std::floor(period) + 1, life);
        // Only the part of the period between start and end is added, in proportion: a start of
        // 0.5 takes half of the first 400. The book value below still drops by the full amount,
        // also in periods before the start, so later ones begin from the right value.
        double overlapStart = std::max(period, start), overlapEnd = std::min(next, end);
        if (overlapEnd > overlapStart)
            total += dep * (overlapEnd - overlapStart) / (next - period);
        value -= dep;
        period = next;
    }
    c.SetNum(total, 2);
}

void EFFECT(Call& c)
{
    double nom, n;
    if (!c.Num(0, nom) || !c.Num(1, n))
        return;
    n = std::trunc(n);
    if (nom <= 0 || n < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    // Compounds the nominal rate n times a year: 12% over 12 periods is 1.01^12 - 1, about 12.68%.
    // NOMINAL is the inverse.
    c.SetNum(std::pow(1 + nom / n, n) - 1, 3);
}

void NOMINAL(Call& c)
{
    double eff, n;
    if (!c.Num(0, eff) || !c.Num(1, n))
        return;
    n = std::trunc(n);
    if (eff <= 0 || n < 1) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum((std::pow(1 + eff, 1 / n) - 1) * n, 3);
}

void DOLLARDE(Call& c)
{
    double x, f;
    if (!c.Num(0, x) || !c.Num(1, f))
        return;
    f = std::trunc(f);
    if (f < 0) {
        c.SetErr(EK_NUM);
        return;
    }
    if (f == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    double ip = std::trunc(x), frac = x - ip;
    // The number of decimals the numerator takes up in the written price. With f = 16 it is 2, so
    // 1.02 means 1 and 2/16 and gives 1 + 0.02 * 100 / 16 = 1.125. Truncation towards zero gives
    // both parts the same sign, so negative prices mirror positive ones.
    double digits = std::ceil(std::log10(f));
    c.SetNum(ip + frac * std::pow(10, digits) / f);
}

void DOLLARFR(Call& c)
{
    double x, f;
    if (!c.Num(0, x) || !c.Num(1, f))
        return;
    f = std::trunc(f);
    if (f < 0) {
        c.SetErr(EK_NUM);
        return;
    }
    if (f == 0) {
        c.SetErr(EK_DIV0);
        return;
    }
    // The way back from DOLLARDE, with the same count of decimals: 1.125 in sixteenths is 1 +
    // 0.125 * 16 / 100 = 1.02.
    double ip = std::trunc(x), frac = x - ip;
    double digits = std::ceil(std::log10(f));
    c.SetNum(ip + frac * f / std::pow(10, digits));
}

void FVSCHEDULE(Call& c)
{
    double p;
    if (!c.Num(0, p))
        return;
    std::vector<double> v;
    if (!Values(c, 1, v))
        return;
    // Each rate applies to the amount grown so far: 1000 with 10% and 20% gives 1320. An empty
    // list leaves the principal as it is.
    for (double r : v)
        p *= 1 + r;
    c.SetNum(p);
}

void ACCRINTM(Call& c)
{
    double issue, settle, rate, par, basis;
    if (!c.Num(0, issue) || !c.Num(1, settle) || !c.Num(2, rate) || !c.NumOr(3, 1000, par) || !c.NumOr(4, 0, basis))
        return;
    double yf;
    // The day count reads the calendar: serials of the 1900 count.
    const double from = std::floor(SystemTo1900(issue, c.ev.ctx.IsDate1904()));
    const double to = std::floor(SystemTo1900(settle, c.ev.ctx.IsDate1904()));
    // Issue and settlement must be tested in this order because YearFraction swaps reversed dates
    // and would hide the mistake. It comes last and also refuses an unknown basis; yf is set only
    // when it succeeds.
    if (rate <= 0 || par <= 0 || issue >= settle || !YearFraction(from, to, int(basis), yf)) {
        c.SetErr(EK_NUM);
        return;
    }
    c.SetNum(par * rate * yf);
}

} // namespace cells::fn
