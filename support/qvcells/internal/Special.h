// Special functions and distributions of the statistical functions, in double precision.
#pragma once

namespace cells::sf {

double NormCdf(double z);
double NormInv(double p); // p in (0, 1)
// Regularised incomplete gamma P(a, x) and Q = 1 - P.
double GammaP(double a, double x);
double GammaQ(double a, double x);
// Regularised incomplete beta I_x(a, b).
double BetaI(double a, double b, double x);
// Inverts a continuous increasing CDF on [lo, hi] (hi may grow when the root lies beyond).
template <typename F>
double Invert(F&& cdf, double p, double lo, double hi, bool growHi);
double StudentT2(double t, double df); // two-tailed P(|T| > t)
double LogComb(double n, double k);

} // namespace cells::sf

#include <cmath>

namespace cells::sf {

template <typename F>
double Invert(F&& cdf, double p, double lo, double hi, bool growHi)
{
    if (growHi)
        for (int i = 0; i < 200 && cdf(hi) < p; ++i) {
            lo = hi;
            hi *= 2;
        }
    for (int i = 0; i < 300; ++i) {
        double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi)
            break;
        if (cdf(mid) < p)
            lo = mid;
        else
            hi = mid;
        if (hi - lo <= 1e-16 * std::fabs(mid))
            break;
    }
    return 0.5 * (lo + hi);
}

} // namespace cells::sf
