#include "platform/mfcui/Dc.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/HandleMap.inl"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include <cstdint>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
using DcMap = qvmfc::HandleMap<HDC, CDC>;

DcMap& Map()
{
    static DcMap& map = *new DcMap;
    return map;
}

constexpr int kHimetricInch = 2540;

int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return 0;
    int64_t v = int64_t(a) * b;
    int64_t half = std::abs(int64_t(c)) / 2;
    bool negative = (v < 0) != (c < 0);
    int64_t q = (std::abs(v) + half) / std::abs(int64_t(c));
    return int(negative ? -q : q);
}

template <typename T> T* Wrap(HGDIOBJ h)
{
    CGdiObject* p = CGdiObject::FromHandle(h);
    return dynamic_cast<T*>(p);
}

HGDIOBJ HandleOf(const CGdiObject* p) { return p != nullptr ? p->m_hObject : nullptr; }
} // namespace

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}

CDC::~CDC()
{
    if (m_hDC != nullptr)
        ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return m_hDC ? CWnd::FromHandle(::WindowFromDC(m_hDC)) : nullptr; }

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    return Map().FromHandle(hDC, [](HDC h) {
        auto dc = std::make_unique<CDC>();
        dc->m_hDC = dc->m_hAttribDC = h;
        return dc;
    }, [](HDC, const CDC&) { return true; });
}

void PASCAL CDC::DeleteTempMap() { Map().DeleteTemps(); }

BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr || m_hDC != nullptr)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    Map().SetPermanent(hDC, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h != nullptr)
        Map().RemovePermanent(h, this);
    ReleaseAttribDC();
    ReleaseOutputDC();
    return h;
}

void CDC::SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
void CDC::SetOutputDC(HDC hDC) { m_hDC = hDC; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData)));
}

BOOL CDC::CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateICW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW*>(lpInitData)));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    HDC h = ::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr);
    if (h == nullptr)
        return FALSE;
    if (!Attach(h)) {
        ::DeleteDC(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    return ::DeleteDC(Detach());
}

int CDC::SaveDC()
{
    int n = 0;
    if (m_hAttribDC != nullptr)
        n = ::SaveDC(m_hAttribDC);
    if (m_hDC != m_hAttribDC && ::SaveDC(m_hDC) != 0)
        n = -1; // the two DCs' levels differ: only "the latest" can restore both
    return n;
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    BOOL ok = TRUE;
    if (m_hDC != m_hAttribDC)
        ok = ::RestoreDC(m_hDC, nSavedDC);
    if (m_hAttribDC != nullptr)
        ok = ::RestoreDC(m_hAttribDC, nSavedDC) && ok;
    return ok;
}

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, nIndex); }

BOOL CDC::ResetDC(const DEVMODEW* lpDevMode) { return ::ResetDCW(m_hAttribDC, lpDevMode) != nullptr; }

// ---- objects ----
namespace {
// Selects into both DCs, returning what the attribute DC (else the output DC) had.
HGDIOBJ SelectBoth(HDC out, HDC attrib, HGDIOBJ h)
{
    HGDIOBJ old = nullptr;
    if (out != attrib)
        old = ::SelectObject(out, h);
    if (attrib != nullptr)
        old = ::SelectObject(attrib, h);
    return old;
}
} // namespace

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    return h ? CGdiObject::FromHandle(SelectBoth(m_hDC, m_hAttribDC, h)) : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen) { return Wrap<CPen>(SelectBoth(m_hDC, m_hAttribDC, HandleOf(pPen))); }
CBrush* CDC::SelectObject(CBrush* pBrush) { return Wrap<CBrush>(SelectBoth(m_hDC, m_hAttribDC, HandleOf(pBrush))); }
CFont* CDC::SelectObject(CFont* pFont) { return Wrap<CFont>(SelectBoth(m_hDC, m_hAttribDC, HandleOf(pFont))); }

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // A bitmap lives in one DC; the output DC is the one that draws on it.
    return Wrap<CBitmap>(::SelectObject(m_hDC, HandleOf(pBitmap)));
}

int CDC::SelectObject(CRgn* pRgn)
{
    if (pRgn == nullptr)
        return ERROR;
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    return CGdiObject::FromHandle(SelectObject(pObject->m_hObject));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    if (hObject != nullptr && ::GetObjectType(hObject) == OBJ_BITMAP)
        return ::SelectObject(m_hDC, hObject);
    return SelectBoth(m_hDC, m_hAttribDC, hObject);
}

CPen* CDC::GetCurrentPen() const { return Wrap<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return Wrap<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return Wrap<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return Wrap<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CPalette* CDC::GetCurrentPalette() const { return Wrap<CPalette>(::GetCurrentObject(m_hDC, OBJ_PAL)); }

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE h = pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr;
    return Wrap<CPalette>(::SelectPalette(m_hDC, h, bForceBackground));
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
COLORREF CDC::GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hAttribDC, crColor); }

// ---- attributes: set on both DCs, read from the attribute DC ----
#define QV_SET_BOTH(fn, ...)                        \
    do {                                            \
        if (m_hDC != m_hAttribDC)                   \
            ::fn(m_hDC, __VA_ARGS__);               \
        if (m_hAttribDC != nullptr)                 \
            return ::fn(m_hAttribDC, __VA_ARGS__);  \
    } while (0)

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF c)
{
    QV_SET_BOTH(SetBkColor, c);
    return CLR_INVALID;
}
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetBkMode(int n)
{
    QV_SET_BOTH(SetBkMode, n);
    return 0;
}
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF c)
{
    QV_SET_BOTH(SetTextColor, c);
    return CLR_INVALID;
}
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetROP2(int n)
{
    QV_SET_BOTH(SetROP2, n);
    return 0;
}
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int n)
{
    QV_SET_BOTH(SetPolyFillMode, n);
    return 0;
}
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetStretchBltMode(int n)
{
    QV_SET_BOTH(SetStretchBltMode, n);
    return 0;
}
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT n)
{
    QV_SET_BOTH(SetTextAlign, n);
    return GDI_ERROR;
}
int CDC::GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hAttribDC); }
int CDC::SetTextCharacterExtra(int n)
{
    QV_SET_BOTH(SetTextCharacterExtra, n);
    return 0x80000000;
}
int CDC::GetArcDirection() const { return ::GetArcDirection(m_hAttribDC); }
int CDC::SetArcDirection(int n)
{
    QV_SET_BOTH(SetArcDirection, n);
    return 0;
}
DWORD CDC::GetLayout() const { return ::GetLayout(m_hAttribDC); }
DWORD CDC::SetLayout(DWORD l)
{
    QV_SET_BOTH(SetLayout, l);
    return GDI_ERROR;
}
int CDC::GetGraphicsMode() const { return ::GetGraphicsMode(m_hAttribDC); }
int CDC::SetGraphicsMode(int n)
{
    QV_SET_BOTH(SetGraphicsMode, n);
    return 0;
}
BOOL CDC::SetWorldTransform(const XFORM* p)
{
    QV_SET_BOTH(SetWorldTransform, p);
    return FALSE;
}
BOOL CDC::GetWorldTransform(XFORM* p) const { return ::GetWorldTransform(m_hAttribDC, p); }
BOOL CDC::ModifyWorldTransform(const XFORM* p, DWORD mode)
{
    QV_SET_BOTH(ModifyWorldTransform, p, mode);
    return FALSE;
}

CPoint CDC::GetBrushOrg() const
{
    POINT p{};
    ::GetBrushOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT p{};
    ::SetBrushOrgEx(m_hDC, x, y, &p);
    return p;
}
CPoint CDC::SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }

// ---- coordinates ----
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
int CDC::SetMapMode(int n)
{
    QV_SET_BOTH(SetMapMode, n);
    return 0;
}

namespace {
template <typename Fn> CPoint SetPointBoth(HDC out, HDC attrib, Fn fn, int x, int y)
{
    POINT p{};
    if (out != attrib)
        fn(out, x, y, &p);
    if (attrib != nullptr)
        fn(attrib, x, y, &p);
    return p;
}
template <typename Fn> CSize SetSizeBoth(HDC out, HDC attrib, Fn fn, int x, int y)
{
    SIZE s{};
    if (out != attrib)
        fn(out, x, y, &s);
    if (attrib != nullptr)
        fn(attrib, x, y, &s);
    return s;
}
template <typename Fn> CSize ScaleBoth(HDC out, HDC attrib, Fn fn, int a, int b, int c, int d)
{
    SIZE s{};
    if (out != attrib)
        fn(out, a, b, c, d, &s);
    if (attrib != nullptr)
        fn(attrib, a, b, c, d, &s);
    return s;
}
} // namespace

CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return p;
}
CPoint CDC::SetViewportOrg(int x, int y) { return SetPointBoth(m_hDC, m_hAttribDC, ::SetViewportOrgEx, x, y); }
CPoint CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
CPoint CDC::OffsetViewportOrg(int w, int h) { return SetPointBoth(m_hDC, m_hAttribDC, ::OffsetViewportOrgEx, w, h); }
CSize CDC::GetViewportExt() const
{
    SIZE s{};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return s;
}
CSize CDC::SetViewportExt(int cx, int cy) { return SetSizeBoth(m_hDC, m_hAttribDC, ::SetViewportExtEx, cx, cy); }
CSize CDC::SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleBoth(m_hDC, m_hAttribDC, ::ScaleViewportExtEx, xNum, xDenom, yNum, yDenom);
}
CPoint CDC::GetWindowOrg() const
{
    POINT p{};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return p;
}
CPoint CDC::SetWindowOrg(int x, int y) { return SetPointBoth(m_hDC, m_hAttribDC, ::SetWindowOrgEx, x, y); }
CPoint CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
CPoint CDC::OffsetWindowOrg(int w, int h) { return SetPointBoth(m_hDC, m_hAttribDC, ::OffsetWindowOrgEx, w, h); }
CSize CDC::GetWindowExt() const
{
    SIZE s{};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return s;
}
CSize CDC::SetWindowExt(int cx, int cy) { return SetSizeBoth(m_hDC, m_hAttribDC, ::SetWindowExtEx, cx, cy); }
CSize CDC::SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleBoth(m_hDC, m_hAttribDC, ::ScaleWindowExtEx, xNum, xDenom, yNum, yDenom);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

namespace {
// A size is a length: its magnitude converts, its sign stays.
void ConvertSize(HDC hdc, LPSIZE s, BOOL(WINAPI* fn)(HDC, LPPOINT, int))
{
    POINT p[2] = {{0, 0}, {std::abs(s->cx), std::abs(s->cy)}};
    fn(hdc, p, 2);
    int cx = std::abs(p[1].x - p[0].x), cy = std::abs(p[1].y - p[0].y);
    s->cx = s->cx < 0 ? -cx : cx;
    s->cy = s->cy < 0 ? -cy : cy;
}
} // namespace

void CDC::DPtoLP(LPSIZE lpSize) const { ConvertSize(m_hAttribDC, lpSize, ::DPtoLP); }
void CDC::LPtoDP(LPSIZE lpSize) const { ConvertSize(m_hAttribDC, lpSize, ::LPtoDP); }

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    lpSize->cx = MulDivRound(lpSize->cx, kHimetricInch, GetDeviceCaps(LOGPIXELSX));
    lpSize->cy = MulDivRound(lpSize->cy, kHimetricInch, GetDeviceCaps(LOGPIXELSY));
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    lpSize->cx = MulDivRound(lpSize->cx, GetDeviceCaps(LOGPIXELSX), kHimetricInch);
    lpSize->cy = MulDivRound(lpSize->cy, GetDeviceCaps(LOGPIXELSY), kHimetricInch);
}

void CDC::LPtoHIMETRIC(LPSIZE lpSize) const
{
    LPtoDP(lpSize);
    DPtoHIMETRIC(lpSize);
}

void CDC::HIMETRICtoLP(LPSIZE lpSize) const
{
    HIMETRICtoDP(lpSize);
    DPtoLP(lpSize);
}

// ---- clipping ----
int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

int CDC::SelectClipRgn(CRgn* pRgn)
{
    HRGN h = pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr;
    int r = ERROR;
    if (m_hDC != m_hAttribDC)
        r = ::SelectClipRgn(m_hDC, h);
    if (m_hAttribDC != nullptr)
        r = ::SelectClipRgn(m_hAttribDC, h);
    return r;
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    HRGN h = pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr;
    int r = ERROR;
    if (m_hDC != m_hAttribDC)
        r = ::ExtSelectClipRgn(m_hDC, h, nMode);
    if (m_hAttribDC != nullptr)
        r = ::ExtSelectClipRgn(m_hAttribDC, h, nMode);
    return r;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    QV_SET_BOTH(IntersectClipRect, x1, y1, x2, y2);
    return ERROR;
}
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    QV_SET_BOTH(ExcludeClipRect, x1, y1, x2, y2);
    return ERROR;
}
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y)
{
    QV_SET_BOTH(OffsetClipRgn, x, y);
    return ERROR;
}
int CDC::OffsetClipRgn(SIZE size) { return OffsetClipRgn(size.cx, size.cy); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT point) const { return ::PtVisible(m_hDC, point.x, point.y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }
UINT CDC::SetBoundsRect(LPCRECT lpRectBounds, UINT flags) { return ::SetBoundsRect(m_hDC, lpRectBounds, flags); }
UINT CDC::GetBoundsRect(LPRECT lpRectBounds, UINT flags) { return ::GetBoundsRect(m_hDC, lpRectBounds, flags); }

// ---- lines and shapes ----
CPoint CDC::GetCurrentPosition() const
{
    POINT p{};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return p;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT p{};
    if (m_hDC != m_hAttribDC)
        ::MoveToEx(m_hDC, x, y, &p);
    if (m_hAttribDC != nullptr)
        ::MoveToEx(m_hAttribDC, x, y, &p);
    return p;
}
CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }

BOOL CDC::LineTo(int x, int y)
{
    // Keep the attribute DC's current position in step.
    if (m_hAttribDC != nullptr && m_hAttribDC != m_hDC)
        ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return ::LineTo(m_hDC, x, y);
}
BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Arc(LPCRECT r, POINT s, POINT e) { return Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::PolylineTo(const POINT* p, int n) { return n >= 0 && ::PolylineTo(m_hDC, p, DWORD(n)); }
BOOL CDC::PolyPolyline(const POINT* p, const DWORD* c, int n) { return n >= 0 && ::PolyPolyline(m_hDC, p, c, DWORD(n)); }
BOOL CDC::PolyBezier(const POINT* p, int n) { return n >= 0 && ::PolyBezier(m_hDC, p, DWORD(n)); }
BOOL CDC::PolyBezierTo(const POINT* p, int n) { return n >= 0 && ::PolyBezierTo(m_hDC, p, DWORD(n)); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::PolyPolygon(const POINT* p, const INT* c, int n) { return ::PolyPolygon(m_hDC, p, c, n); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(LPCRECT r, POINT s, POINT e) { return Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Chord(LPCRECT r, POINT s, POINT e) { return Chord(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (pBrush != nullptr)
        ::FillRect(m_hDC, lpRect, *pBrush);
}
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (pBrush != nullptr)
        ::FrameRect(m_hDC, lpRect, *pBrush);
}
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    ::Draw3dRect(m_hDC, x, y, cx, cy, tl, br);
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast)
{
    if (lpRect == nullptr)
        return;
    // The frame of a rectangle: its outline minus its inside, as a region.
    auto frameRgn = [](CRgn& rgn, LPCRECT r, SIZE s) {
        CRgn outside, inside;
        outside.CreateRectRgnIndirect(r);
        CRect in(r);
        in.InflateRect(-s.cx, -s.cy);
        in.IntersectRect(in, r);
        inside.CreateRectRgnIndirect(in);
        rgn.CreateRectRgn(0, 0, 0, 0);
        rgn.CombineRgn(&outside, &inside, RGN_XOR);
    };
    if (pBrush == nullptr)
        pBrush = GetHalftoneBrush();
    if (pBrushLast == nullptr)
        pBrushLast = pBrush;

    CRgn rgnNew, rgnLast, rgnUpdate;
    frameRgn(rgnNew, lpRect, size);
    if (lpRectLast != nullptr) {
        frameRgn(rgnLast, lpRectLast, sizeLast);
        // With one brush, inverting the symmetric difference erases the old frame and draws the new.
        if (pBrush->m_hObject == pBrushLast->m_hObject) {
            rgnUpdate.CreateRectRgn(0, 0, 0, 0);
            rgnUpdate.CombineRgn(&rgnLast, &rgnNew, RGN_XOR);
        }
    }
    CRect box;
    if (lpRectLast != nullptr && pBrush->m_hObject != pBrushLast->m_hObject) {
        SelectClipRgn(&rgnLast);
        GetClipBox(&box);
        CBrush* pOld = SelectObject(pBrushLast);
        PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
        SelectObject(pOld);
    }
    SelectClipRgn(rgnUpdate.m_hObject != nullptr ? &rgnUpdate : &rgnNew);
    GetClipBox(&box);
    CBrush* pOld = SelectObject(pBrush);
    PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
    if (pOld != nullptr)
        SelectObject(pOld);
    SelectClipRgn(nullptr);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
{
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) { return pRgn && pBrush && ::FillRgn(m_hDC, *pRgn, *pBrush); }
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h)
{
    return pRgn && pBrush && ::FrameRgn(m_hDC, *pRgn, *pBrush, w, h);
}
BOOL CDC::InvertRgn(CRgn* pRgn) { return pRgn && ::InvertRgn(m_hDC, *pRgn); }
BOOL CDC::PaintRgn(CRgn* pRgn) { return pRgn && ::PaintRgn(m_hDC, *pRgn); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
COLORREF CDC::SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
BOOL CDC::FloodFill(int x, int y, COLORREF c) { return ::FloodFill(m_hDC, x, y, c); }
BOOL CDC::ExtFloodFill(int x, int y, COLORREF c, UINT t) { return ::ExtFloodFill(m_hDC, x, y, c, t); }
BOOL CDC::GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, DWORD mode)
{
    return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
}

// ---- bitmaps ----
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, ws, hs, rop);
}

BOOL CDC::MaskBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, CBitmap& mask, int xMask, int yMask,
                  DWORD rop)
{
    return ::MaskBlt(m_hDC, x, y, w, h, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, mask, xMask, yMask, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int ws, int hs, UINT clr)
{
    return pSrcDC && ::TransparentBlt(m_hDC, x, y, w, h, pSrcDC->m_hDC, xSrc, ySrc, ws, hs, clr);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int ws, int hs, BLENDFUNCTION blend)
{
    return pSrcDC && ::AlphaBlend(m_hDC, x, y, w, h, pSrcDC->m_hDC, xSrc, ySrc, ws, hs, blend);
}

// ---- text ----
BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) { return ::TextOutW(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR s, UINT n, LPINT dx)
{
    return ::ExtTextOutW(m_hDC, x, y, opts, r, s, n, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, const CString& str, LPINT dx)
{
    return ExtTextOut(x, y, opts, r, str.GetString(), UINT(str.GetLength()), dx);
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR s, int n, int nTabs, LPINT tabs, int origin)
{
    LONG r = ::TabbedTextOutW(m_hDC, x, y, s, n, nTabs, tabs, origin);
    return CSize(LOWORD(r), HIWORD(r));
}

CSize CDC::TabbedTextOut(int x, int y, const CString& str, int nTabs, LPINT tabs, int origin)
{
    return TabbedTextOut(x, y, str.GetString(), str.GetLength(), nTabs, tabs, origin);
}

BOOL CDC::GrayString(CBrush* pBrush, BOOL(CALLBACK* lpfnOutput)(HDC, LPARAM, int), LPARAM lpData, int nCount, int x,
                     int y, int nWidth, int nHeight)
{
    return ::GrayStringW(m_hDC, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr, lpfnOutput, lpData, nCount,
                         x, y, nWidth, nHeight);
}

int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT fmt) { return ::DrawTextW(m_hDC, s, n, r, fmt); }
int CDC::DrawText(const CString& str, LPRECT r, UINT fmt) { return DrawText(str.GetString(), str.GetLength(), r, fmt); }
int CDC::DrawTextEx(LPTSTR s, int n, LPRECT r, UINT fmt, LPDRAWTEXTPARAMS p) { return ::DrawTextExW(m_hDC, s, n, r, fmt, p); }

CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
    SIZE sz{};
    ::GetTextExtentPoint32W(m_hAttribDC, s, n, &sz);
    return sz;
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const
{
    SIZE sz{};
    ::GetTextExtentPoint32W(m_hDC, s, n, &sz);
    return sz;
}
CSize CDC::GetOutputTextExtent(const CString& str) const { return GetOutputTextExtent(str.GetString(), str.GetLength()); }

CSize CDC::GetTabbedTextExtent(LPCTSTR s, int n, int nTabs, LPINT tabs) const
{
    DWORD r = ::GetTabbedTextExtentW(m_hAttribDC, s, n, nTabs, tabs);
    return CSize(LOWORD(r), HIWORD(r));
}

BOOL CDC::GetTextExtentExPoint(LPCTSTR s, int n, int nMax, LPINT lpnFit, LPINT alpDx, LPSIZE lpSize) const
{
    return ::GetTextExtentExPointW(m_hAttribDC, s, n, nMax, lpnFit, alpDx, lpSize);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hAttribDC, tm); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
int CDC::GetTextFace(int n, LPTSTR face) const { return ::GetTextFaceW(m_hAttribDC, n, face); }

int CDC::GetTextFace(CString& rString) const
{
    char16_t face[LF_FACESIZE] = {};
    int n = ::GetTextFaceW(m_hAttribDC, LF_FACESIZE, face);
    rString = face;
    return n;
}

UINT CDC::GetOutlineTextMetrics(UINT cb, LPOUTLINETEXTMETRICW p) const
{
    return ::GetOutlineTextMetricsW(m_hAttribDC, cb, p);
}
BOOL CDC::GetCharWidth(UINT a, UINT b, LPINT buf) const { return ::GetCharWidth32W(m_hAttribDC, a, b, buf); }
BOOL CDC::GetCharABCWidths(UINT a, UINT b, LPABC abc) const { return ::GetCharABCWidthsW(m_hAttribDC, a, b, abc); }
DWORD CDC::GetGlyphOutline(UINT c, UINT fmt, LPGLYPHMETRICS gm, DWORD cb, LPVOID buf, const MAT2* m) const
{
    return ::GetGlyphOutlineW(m_hAttribDC, c, fmt, gm, cb, buf, m);
}

// ---- paths ----
BOOL CDC::BeginPath() { return ::BeginPath(m_hDC); }
BOOL CDC::EndPath() { return ::EndPath(m_hDC); }
BOOL CDC::AbortPath() { return ::AbortPath(m_hDC); }
BOOL CDC::CloseFigure() { return ::CloseFigure(m_hDC); }
BOOL CDC::FillPath() { return ::FillPath(m_hDC); }
BOOL CDC::StrokePath() { return ::StrokePath(m_hDC); }
BOOL CDC::StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }
BOOL CDC::FlattenPath() { return ::FlattenPath(m_hDC); }
BOOL CDC::SelectClipPath(int nMode) { return ::SelectClipPath(m_hDC, nMode); }
int CDC::GetPath(LPPOINT pts, LPBYTE types, int n) const { return ::GetPath(m_hDC, pts, types, n); }

// ---- printing ----
int CDC::StartDoc(LPDOCINFO lpDocInfo) { return ::StartDocW(m_hDC, lpDocInfo); }

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFOW di{};
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }
int CDC::SetAbortProc(BOOL(CALLBACK* lpfn)(HDC, int)) { return ::SetAbortProc(m_hDC, lpfn); }
int CDC::Escape(int nEscape, int nCount, LPCSTR in, LPVOID out) { return ::Escape(m_hDC, nEscape, nCount, in, out); }

// ---- metafiles ----
BOOL CDC::PlayMetaFile(HMETAFILE hMF) { return ::PlayMetaFile(m_hDC, hMF); }
BOOL CDC::PlayMetaFile(HENHMETAFILE hEnh, LPCRECT lpBounds) { return ::PlayEnhMetaFile(m_hDC, hEnh, lpBounds); }
BOOL CDC::AddMetaFileComment(UINT n, const BYTE* p) { return ::GdiComment(m_hDC, n, p); }

CBrush* PASCAL CDC::GetHalftoneBrush()
{
    // Kept for the life of the process, like the stock objects.
    static CBrush* brush = [] {
        auto* b = new CBrush;
        const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, pattern);
        if (bm != nullptr) {
            b->Attach(::CreatePatternBrush(bm));
            ::DeleteObject(bm);
        }
        return b;
    }();
    return brush;
}

// ---- window DCs ----
CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
