// Kernel arithmetic helpers of the Win32 API that have no better home.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>

// a × b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
inline int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    int64_t v = int64_t(nNumber) * nNumerator;
    int64_t d = nDenominator;
    int64_t half = (d < 0 ? -d : d) / 2;
    int64_t r = ((v < 0) != (d < 0)) ? (v - (v < 0 ? half : -half)) / d : (v + (v < 0 ? -half : half)) / d;
    if (r > INT32_MAX || r < INT32_MIN)
        return -1;
    return int(r);
}
