/*
 * Computes the normal, gamma and beta distribution functions that the other routines build on. The
 * gamma and beta functions pick, by where x lies, the expansion that converges quickly there, and
 * take the complement when it yields the opposite tail. Their prefactors are summed as logarithms
 * with lgamma and exponentiated last, so large parameters do not overflow on the way.
 */
#include "support/qvcells/internal/Special.h"

#include <cmath>
#include <limits>

namespace cells::sf {

// Using erfc keeps the lower tail: for z = -10, 0.5 * (1 + erf) would cancel to 0.
double NormCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double NormInv(double p)
{
    // Acklam's rational approximation, then Newton steps on the exact cdf.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01,  -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    double q, x;
    // The tails work on the logarithm of the tail probability, so p must lie strictly between 0
    // and 1. The middle branch is odd around 0.5, so p = 0.5 starts at exactly 0.
    if (p < 0.02425) {
        q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p > 1 - 0.02425) {
        q = std::sqrt(-2 * std::log(1 - p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else {
        q = p - 0.5;
        double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    for (int i = 0; i < 3; ++i) {
        double e = NormCdf(x) - p;
        // u is the error divided by the normal density, a plain Newton step; the divisor below
        // adds the second-order (Halley) correction.
        double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
        x = x - u / (1 + x * u / 2);
    }
    return x;
}

namespace {

// Lower tail P as a power series. For a = 1, x = 1 the terms 1 + 1/2 + 1/6 + ... reach e - 1, and
// the factor 1/e gives 0.632.
double GammaSeries(double a, double x)
{
    double sum = 1.0 / a, term = sum, ap = a;
    for (int n = 0; n < 10000; ++n) {
        ap += 1;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-17)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Upper tail Q as a continued fraction by Lentz's method; tiny stands in for a vanishing
// denominator. Callers pass x >= a + 1, so the first b is about 2 or more and 1 / b is well
// defined.
double GammaFraction(double a, double x)
{
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 10000; ++i) {
        double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-17)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

double BetaFraction(double a, double b, double x)
{
    const double tiny = 1e-300;
    double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double h = d;
    // Each pass applies two coefficients of the fraction, the even one and then the odd one, and
    // tests convergence only after the second.
    for (int m = 1; m < 10000; ++m) {
        int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-17)
            break;
    }
    return h;
}

} // namespace

double GammaP(double a, double x)
{
    if (x <= 0)
        return 0;
    if (x < a + 1)
        return GammaSeries(a, x);
    return 1 - GammaFraction(a, x);
}

double GammaQ(double a, double x)
{
    if (x <= 0)
        return 1;
    if (x < a + 1)
        return 1 - GammaSeries(a, x);
    // Taken directly, a small tail keeps its digits: GammaQ(1, 50) is about 2e-22, where 1 - P
    // would round to 0.
    return GammaFraction(a, x);
}

double BetaI(double a, double b, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    double lbt = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    double bt = std::exp(lbt);
    // Beyond this point the fraction converges slowly, so I_x(a, b) = 1 - I_(1-x)(b, a) is used.
    // With a = b = 1 the switch is at 0.5, and x = 0.9 is computed from 0.1.
    if (x < (a + 1) / (a + b + 2))
        return bt * BetaFraction(a, b, x) / a;
    return 1 - bt * BetaFraction(b, a, 1 - x) / b;
}

// t = 0 gives x = 1 and so probability 1; df = 1, t = 1 gives 0.5.
double StudentT2(double t, double df)
{
    return BetaI(df / 2, 0.5, df / (df + t * t));
}

double LogComb(double n, double k)
{
    return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1);
}

} // namespace cells::sf
