// CPoint, CSize and CRect over POINT, SIZE and RECT with MFC's rules: a rectangle holds the
// points with left <= x < right and top <= y < bottom; it is empty when its width or height is
// not positive and null when all four sides are 0.
#pragma once

#include "platform/win/WinDef.h"

#include <algorithm>

class CSize;
class CRect;

class CPoint : public tagPOINT {
public:
    CPoint() noexcept : tagPOINT{0, 0} {}
    CPoint(int initX, int initY) noexcept : tagPOINT{initX, initY} {}
    CPoint(POINT initPt) noexcept : tagPOINT(initPt) {}
    CPoint(SIZE initSize) noexcept : tagPOINT{initSize.cx, initSize.cy} {}
    // x in the low word, y in the high word, both sign-extended.
    explicit CPoint(LPARAM dwPoint) noexcept : tagPOINT{(SHORT)LOWORD(dwPoint), (SHORT)HIWORD(dwPoint)} {}

    void Offset(int xOffset, int yOffset) noexcept { x += xOffset, y += yOffset; }
    void Offset(POINT point) noexcept { Offset(point.x, point.y); }
    void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y) noexcept { x = X, y = Y; }

    bool operator==(POINT p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const noexcept { return !(*this == p); }
    // Same-type forms keep C++20's reversed candidates from being ambiguous.
    bool operator==(const CPoint& p) const noexcept { return x == p.x && y == p.y; }
    bool operator!=(const CPoint& p) const noexcept { return !(*this == p); }
    void operator+=(SIZE s) noexcept { Offset(s); }
    void operator-=(SIZE s) noexcept { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) noexcept { Offset(p); }
    void operator-=(POINT p) noexcept { Offset(-p.x, -p.y); }
    CPoint operator+(SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    inline CSize operator-(POINT p) const noexcept;
    inline CRect operator+(const RECT* lpRect) const noexcept;
    inline CRect operator-(const RECT* lpRect) const noexcept;
};

class CSize : public tagSIZE {
public:
    CSize() noexcept : tagSIZE{0, 0} {}
    CSize(int initCX, int initCY) noexcept : tagSIZE{initCX, initCY} {}
    CSize(SIZE initSize) noexcept : tagSIZE(initSize) {}
    CSize(POINT initPt) noexcept : tagSIZE{initPt.x, initPt.y} {}
    explicit CSize(DWORD dwSize) noexcept : tagSIZE{(SHORT)LOWORD(dwSize), (SHORT)HIWORD(dwSize)} {}

    bool operator==(SIZE s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const noexcept { return !(*this == s); }
    bool operator==(const CSize& s) const noexcept { return cx == s.cx && cy == s.cy; }
    bool operator!=(const CSize& s) const noexcept { return !(*this == s); }
    void operator+=(SIZE s) noexcept { cx += s.cx, cy += s.cy; }
    void operator-=(SIZE s) noexcept { cx -= s.cx, cy -= s.cy; }
    void SetSize(int CX, int CY) noexcept { cx = CX, cy = CY; }
    CSize operator+(SIZE s) const noexcept { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const noexcept { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const noexcept { return CPoint(cx + p.x, cy + p.y); }
    CPoint operator-(POINT p) const noexcept { return CPoint(cx - p.x, cy - p.y); }
    inline CRect operator+(const RECT* lpRect) const noexcept;
    inline CRect operator-(const RECT* lpRect) const noexcept;
};

class CRect : public tagRECT {
public:
    CRect() noexcept : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : tagRECT{l, t, r, b} {}
    CRect(const RECT& srcRect) noexcept : tagRECT(srcRect) {}
    CRect(LPCRECT lpSrcRect) noexcept : tagRECT(*lpSrcRect) {}
    CRect(POINT point, SIZE size) noexcept : tagRECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) noexcept : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    // The corners as points that alias the rectangle's fields.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight() noexcept { std::swap(left, right); }
    static void SwapLeftRight(LPRECT r) noexcept { std::swap(r->left, r->right); }

    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    BOOL IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int x1, int y1, int x2, int y2) noexcept { left = x1, top = y1, right = x2, bottom = y2; }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT lpSrcRect) noexcept { *static_cast<RECT*>(this) = *lpSrcRect; }
    BOOL EqualRect(LPCRECT r) const noexcept
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    void InflateRect(int x, int y) noexcept { left -= x, top -= y, right += x, bottom += y; }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
    void InflateRect(LPCRECT r) noexcept { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
    void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT r) noexcept { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) noexcept { left += l, top += t, right -= r, bottom -= b; }

    void OffsetRect(int x, int y) noexcept { left += x, right += x, top += y, bottom += y; }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void NormalizeRect() noexcept
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    void MoveToY(int y) noexcept { bottom = Height() + y, top = y; }
    void MoveToX(int x) noexcept { right = Width() + x, left = x; }
    void MoveToXY(int x, int y) noexcept { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT point) noexcept { MoveToXY(point.x, point.y); }

    // The overlap; none leaves the rectangle all 0 and answers FALSE.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept
    {
        CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (r.IsRectEmpty() || CRect(a).IsRectEmpty() || CRect(b).IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding both; empty inputs are ignored; both empty gives all 0.
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept
    {
        bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
        if (ea && eb) {
            SetRectEmpty();
            return FALSE;
        }
        if (ea) {
            CopyRect(b);
        } else if (eb) {
            CopyRect(a);
        } else {
            CRect r(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom));
            *this = r;
        }
        return TRUE;
    }
    // a without b where b covers a whole side of a; otherwise a itself. FALSE when empty.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept
    {
        CRect r(a);
        CRect cut;
        if (!r.IsRectEmpty() && cut.IntersectRect(a, b)) {
            if (cut.top == r.top && cut.bottom == r.bottom) {
                if (cut.left == r.left)
                    r.left = std::min(cut.right, r.right);
                else if (cut.right == r.right)
                    r.right = std::max(cut.left, r.left);
            } else if (cut.left == r.left && cut.right == r.right) {
                if (cut.top == r.top)
                    r.top = std::min(cut.bottom, r.bottom);
                else if (cut.bottom == r.bottom)
                    r.bottom = std::max(cut.top, r.top);
            }
        }
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }

    bool operator==(const RECT& r) const noexcept { return EqualRect(&r); }
    bool operator!=(const RECT& r) const noexcept { return !EqualRect(&r); }
    bool operator==(const CRect& r) const noexcept { return EqualRect(&r); }
    bool operator!=(const CRect& r) const noexcept { return !EqualRect(&r); }
    void operator+=(POINT p) noexcept { OffsetRect(p); }
    void operator+=(SIZE s) noexcept { OffsetRect(s); }
    void operator+=(LPCRECT r) noexcept { InflateRect(r); }
    void operator-=(POINT p) noexcept { OffsetRect(-p.x, -p.y); }
    void operator-=(SIZE s) noexcept { OffsetRect(-s.cx, -s.cy); }
    void operator-=(LPCRECT r) noexcept { DeflateRect(r); }
    void operator&=(const RECT& r) noexcept
    {
        CRect a(*this);
        IntersectRect(&a, &r);
    }
    void operator|=(const RECT& r) noexcept
    {
        CRect a(*this);
        UnionRect(&a, &r);
    }
    CRect operator+(POINT p) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator+(SIZE s) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const noexcept
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    CRect operator+(LPCRECT lpRect) const noexcept
    {
        CRect r(*this);
        r.InflateRect(lpRect);
        return r;
    }
    CRect operator-(LPCRECT lpRect) const noexcept
    {
        CRect r(*this);
        r.DeflateRect(lpRect);
        return r;
    }
    CRect operator&(const RECT& b) const noexcept
    {
        CRect r;
        r.IntersectRect(this, &b);
        return r;
    }
    CRect operator|(const RECT& b) const noexcept
    {
        CRect r;
        r.UnionRect(this, &b);
        return r;
    }
    CRect MulDiv(int nMultiplier, int nDivisor) const noexcept
    {
        auto md = [&](int v) {
            if (nDivisor == 0)
                return -1;
            long long p = (long long)v * nMultiplier;
            long long q = p >= 0 ? (p + nDivisor / 2) / nDivisor : (p - nDivisor / 2) / nDivisor;
            return int(q);
        };
        return CRect(md(left), md(top), md(right), md(bottom));
    }
};

inline CSize CPoint::operator-(POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
inline CRect CPoint::operator+(const RECT* lpRect) const noexcept
{
    CRect r(lpRect);
    r.OffsetRect(x, y);
    return r;
}
inline CRect CPoint::operator-(const RECT* lpRect) const noexcept
{
    CRect r(lpRect);
    r.OffsetRect(-x, -y);
    return r;
}
inline CRect CSize::operator+(const RECT* lpRect) const noexcept
{
    CRect r(lpRect);
    r.OffsetRect(cx, cy);
    return r;
}
inline CRect CSize::operator-(const RECT* lpRect) const noexcept
{
    CRect r(lpRect);
    r.OffsetRect(-cx, -cy);
    return r;
}
