/*
 * Keeps an output DC's mapping in step with that of an attribute DC, so that drawing laid out for
 * a printer appears scaled on the screen. Mapping calls change the attribute DC alone;
 * MirrorMapping then derives the output DC's extents and origins from it, the two resolutions, the
 * scale ratio and the offset. It does nothing until both DCs are set, so they may be attached in
 * either order.
 */
#include "platform/mfcui/PreviewDC.h"

#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <numeric>

IMPLEMENT_DYNAMIC(CPreviewDC, CDC)

namespace {

// Falls back to 96 when there is no DC or it reports no resolution, so the result can serve as a
// divisor.
int Dpi(HDC dc, int index)
{
    const int v = dc ? ::GetDeviceCaps(dc, index) : 0;
    return v > 0 ? v : 96;
}

// num/den reduced, so that extents multiplied by them stay in range.
void Reduce(int64_t& num, int64_t& den)
{
    // 96/1200 has the common divisor 48 and becomes 2/25.
    const int64_t g = std::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
}

int Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v); }

} // namespace

CPreviewDC::CPreviewDC() = default;

CPreviewDC::~CPreviewDC()
{
    // The handles are not this object's to delete, so they are cleared before the base destructor
    // runs.
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
}

void CPreviewDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
    m_sizePrinterDpi = CSize(Dpi(hDC, LOGPIXELSX), Dpi(hDC, LOGPIXELSY));
    MirrorMapping();
}

void CPreviewDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
    m_sizeScreenDpi = CSize(Dpi(hDC, LOGPIXELSX), Dpi(hDC, LOGPIXELSY));
    MirrorMapping();
}

void CPreviewDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CPreviewDC::ReleaseOutputDC() { m_hDC = nullptr; }

void CPreviewDC::SetScaleRatio(int nNumerator, int nDenominator)
{
    m_nScaleNum = nNumerator;
    // A zero denominator becomes 1, which keeps it out of the divisions.
    m_nScaleDen = nDenominator != 0 ? nDenominator : 1;
    MirrorMapping();
}

void CPreviewDC::SetTopLeftOffset(CSize sizeTop)
{
    m_sizeTopLeft = sizeTop;
    MirrorMapping();
}

void CPreviewDC::PrinterDPtoScreenDP(LPPOINT lpPoint) const
{
    if (!lpPoint)
        return;
    auto scale = [&](LONG v, int screen, int printer) {
        // With a 600 dpi printer, a 96 dpi screen and a scale of 1/2, 600 printer pixels become
        // 600 * 96 / (600 * 2) = 48. The products are 64-bit; the preview's offset is not
        // included.
        const int64_t num = int64_t(v) * screen * m_nScaleNum, den = int64_t(printer) * m_nScaleDen;
        return LONG(Clamp32(den != 0 ? num / den : v));
    };
    lpPoint->x = scale(lpPoint->x, m_sizeScreenDpi.cx, m_sizePrinterDpi.cx);
    lpPoint->y = scale(lpPoint->y, m_sizeScreenDpi.cy, m_sizePrinterDpi.cy);
}

void CPreviewDC::MirrorMapping()
{
    // When both handles are the same DC, mirroring would scale its mapping again on each call.
    if (!m_hDC || !m_hAttribDC || m_hDC == m_hAttribDC)
        return;
    SIZE wext{1, 1}, vext{1, 1};
    if (::GetMapMode(m_hAttribDC) != MM_TEXT) {
        ::GetWindowExtEx(m_hAttribDC, &wext);
        ::GetViewportExtEx(m_hAttribDC, &vext);
    }
    // The ratio is split over the two extents, denominator to the window and numerator to the
    // viewport. In MM_TEXT, with the values above, they are 25 and 2, and 600 logical units again
    // come to 48 pixels.
    int64_t numX = int64_t(m_sizeScreenDpi.cx) * m_nScaleNum, denX = int64_t(m_sizePrinterDpi.cx) * m_nScaleDen;
    int64_t numY = int64_t(m_sizeScreenDpi.cy) * m_nScaleNum, denY = int64_t(m_sizePrinterDpi.cy) * m_nScaleDen;
    Reduce(numX, denX);
    Reduce(numY, denY);
    POINT worg{}, vorg{};
    ::GetWindowOrgEx(m_hAttribDC, &worg);
    ::GetViewportOrgEx(m_hAttribDC, &vorg);
    // The viewport origin is in printer pixels and needs scaling; the window origin is in logical
    // units and passes unchanged. The output DC must be made anisotropic before its extents are
    // set, as GDI ignores them in the fixed modes.
    PrinterDPtoScreenDP(&vorg);
    ::SetMapMode(m_hDC, MM_ANISOTROPIC);
    ::SetWindowExtEx(m_hDC, Clamp32(wext.cx * denX), Clamp32(wext.cy * denY), nullptr);
    ::SetViewportExtEx(m_hDC, Clamp32(vext.cx * numX), Clamp32(vext.cy * numY), nullptr);
    ::SetWindowOrgEx(m_hDC, worg.x, worg.y, nullptr);
    ::SetViewportOrgEx(m_hDC, vorg.x + m_sizeTopLeft.cx, vorg.y + m_sizeTopLeft.cy, nullptr);
}

int CPreviewDC::SetMapMode(int nMapMode)
{
    const int old = m_hAttribDC ? ::SetMapMode(m_hAttribDC, nMapMode) : 0;
    MirrorMapping();
    return old;
}

CPoint CPreviewDC::SetViewportOrg(int x, int y)
{
    // The former origin returned is the attribute DC's, in printer pixels, or 0, 0 when there is
    // none.
    POINT p{};
    if (m_hAttribDC)
        ::SetViewportOrgEx(m_hAttribDC, x, y, &p);
    MirrorMapping();
    return p;
}

CPoint CPreviewDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT p{};
    // The offset is added to the printer's origin and the screen's is worked out afresh, so
    // rounding does not build up over many calls.
    if (m_hAttribDC)
        ::OffsetViewportOrgEx(m_hAttribDC, nWidth, nHeight, &p);
    MirrorMapping();
    return p;
}

CSize CPreviewDC::SetViewportExt(int cx, int cy)
{
    SIZE s{};
    if (m_hAttribDC)
        ::SetViewportExtEx(m_hAttribDC, cx, cy, &s);
    MirrorMapping();
    return s;
}

CSize CPreviewDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    SIZE s{};
    if (m_hAttribDC)
        ::ScaleViewportExtEx(m_hAttribDC, xNum, xDenom, yNum, yDenom, &s);
    MirrorMapping();
    return s;
}

CSize CPreviewDC::SetWindowExt(int cx, int cy)
{
    SIZE s{};
    if (m_hAttribDC)
        ::SetWindowExtEx(m_hAttribDC, cx, cy, &s);
    MirrorMapping();
    return s;
}

CSize CPreviewDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    // As with the other mapping calls, the extent returned is the attribute DC's former one, not
    // the enlarged one given to the output DC.
    SIZE s{};
    if (m_hAttribDC)
        ::ScaleWindowExtEx(m_hAttribDC, xNum, xDenom, yNum, yDenom, &s);
    MirrorMapping();
    return s;
}
