// Point and rectangle values of the drawing-object library.
#pragma once

#include <algorithm>

namespace qvo {

template <class T>
struct TDPoint {
    T x{};
    T y{};
    friend bool operator==(const TDPoint&, const TDPoint&) = default;
};

// x0, y0, x1, y1 in the order left, top, right, bottom (not necessarily normalised).
template <class T>
struct TDRect {
    T x0{};
    T y0{};
    T x1{};
    T y1{};
    friend bool operator==(const TDRect&, const TDRect&) = default;
};

using DPoint = TDPoint<double>;
using DRect = TDRect<double>;

// x between the smaller and larger x bound, both included; y strictly between the y bounds.
template <class T>
bool point_in_rect(const TDRect<T>& r, const TDPoint<T>& p)
{
    const T xl = std::min(r.x0, r.x1), xh = std::max(r.x0, r.x1);
    const T yl = std::min(r.y0, r.y1), yh = std::max(r.y0, r.y1);
    return p.x >= xl && p.x <= xh && p.y > yl && p.y < yh;
}

template <class T>
TDRect<T> normalized(const TDRect<T>& r)
{
    return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

} // namespace qvo
