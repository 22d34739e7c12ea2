// GDI+ start-up bookkeeping and metafile drawing through PlayEnhMetaFile.
#include "platform/gdi/GdiPlus.h"

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <mutex>
#include <set>

namespace {

// Keeps count of GDI+ start-ups and draws enhanced metafiles by mapping page units to device
// pixels and passing the result to plain GDI calls. The live tokens are shared by the whole
// process under one mutex, and a Graphics checks them just once, when it is constructed.
// Construction saves the DC and resets its mapping, the drawing and clipping methods rely on that
// state, and destruction restores it. Each of those methods also records its status for
// GetLastStatus.
struct Tokens {
    std::mutex mutex;
    std::set<ULONG_PTR> live;
    ULONG_PTR next = 1;
};

Tokens& tokens()
{
    static Tokens* t = new Tokens; // outlives static objects that shut GDI+ down at exit
    return *t;
}

bool started()
{
    Tokens& t = tokens();
    std::lock_guard g(t.mutex);
    return !t.live.empty();
}

// There is no background thread to hook, so this only hands out a zero token that unhook ignores.
Gdiplus::Status WINAPI hook(ULONG_PTR* token)
{
    if (!token)
        return Gdiplus::InvalidParameter;
    *token = 0;
    return Gdiplus::Ok;
}

void WINAPI unhook(ULONG_PTR) {}

} // namespace

Gdiplus::Status WINAPI GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                                      Gdiplus::GdiplusStartupOutput* output)
{
    if (!token || !input)
        return Gdiplus::InvalidParameter;
    *token = 0;
    if (input->GdiplusVersion != 1)
        return Gdiplus::UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread) {
        if (!output)
            return Gdiplus::InvalidParameter;
        output->NotificationHook = hook;
        output->NotificationUnhook = unhook;
    }
    Tokens& t = tokens();
    std::lock_guard g(t.mutex);
    *token = t.next++;
    // Tokens count up from 1, so the 0 stored above on a refused version never names a live
    // start-up.
    t.live.insert(*token);
    return Gdiplus::Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token)
{
    Tokens& t = tokens();
    std::lock_guard g(t.mutex);
    t.live.erase(token);
}

size_t GdiplusActiveTokenCountForTesting()
{
    Tokens& t = tokens();
    std::lock_guard g(t.mutex);
    return t.live.size();
}

namespace Gdiplus {

Image::~Image() = default;

Metafile::Metafile(HENHMETAFILE hEmf, BOOL deleteEmf) : m_emf(hEmf), m_delete(deleteEmf)
{
    if (!hEmf)
        m_lastStatus = InvalidParameter;
}

Metafile::~Metafile()
{
    if (m_emf && m_delete)
        DeleteEnhMetaFile(m_emf);
}

Graphics::Graphics(HDC hdc) : m_hdc(hdc)
{
    if (!started()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    // SaveDC returns 0 on failure, so m_saved doubles as the flag that this object is usable.
    // While it is 0, the other methods return the status set here and the destructor restores
    // nothing.
    m_saved = hdc ? SaveDC(hdc) : 0;
    if (!m_saved) {
        m_lastStatus = InvalidParameter;
        return;
    }
    // GDI+ works in device pixels from the DC's viewport origin; the DC's window mapping and
    // world transform do not apply to it.
    POINT vp{};
    GetViewportOrgEx(hdc, &vp);
    // Must come before the world transform is reset, which needs GM_ADVANCED.
    SetGraphicsMode(hdc, GM_ADVANCED);
    ModifyWorldTransform(hdc, nullptr, MWT_IDENTITY);
    SetMapMode(hdc, MM_TEXT);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, vp.x, vp.y, nullptr);
}

Graphics::~Graphics()
{
    // Relative to the latest save, which metafile records keep.
    if (m_saved)
        RestoreDC(m_hdc, -1);
}

Status Graphics::result(Status s)
{
    m_lastStatus = s;
    return s;
}

Status Graphics::SetPageUnit(Unit unit)
{
    if (!m_saved)
        return result(m_lastStatus);
    if (unit < UnitWorld || unit > UnitMillimeter || unit == UnitWorld)
        return result(InvalidParameter);
    m_unit = unit;
    return result(Ok);
}

// Gives pixels relative to the viewport origin. At 96 dpi, 10 mm becomes 10 * 96 / 25.4 = 37.8,
// rounded to 38.
RECT Graphics::toDevice(const Rect& r) const
{
    double perUnit = 1.0;
    double dpi = GetDeviceCaps(m_hdc, LOGPIXELSX);
    switch (m_unit) {
    case UnitPoint:
        perUnit = dpi / 72.0;
        break;
    case UnitInch:
        perUnit = dpi;
        break;
    case UnitDocument:
        perUnit = dpi / 300.0;
        break;
    case UnitMillimeter:
        perUnit = dpi / 25.4;
        break;
    default:
        break;
    }
    auto px = [&](double v) {
        double d = std::round(v * perUnit);
        // Clamped before the cast, since converting an out-of-range double to LONG is undefined.
        return d < -1e9 ? -1000000000 : d > 1e9 ? 1000000000 : LONG(d);
    };
    // Edges are rounded rather than sizes, so adjoining rectangles meet without a gap. The sum is
    // taken in double because X + Width could overflow an INT.
    return RECT{px(r.X), px(r.Y), px(double(r.X) + r.Width), px(double(r.Y) + r.Height)};
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode)
{
    if (!m_saved)
        return result(m_lastStatus);
    if (mode != CombineModeReplace && mode != CombineModeIntersect)
        return result(InvalidParameter);
    RECT d = toDevice(rect);
    POINT vp{};
    GetViewportOrgEx(m_hdc, &vp);
    // Clip regions are in device units and bypass the DC's mapping, so the viewport origin is
    // added by hand. DrawImage passes logical units and must not add it.
    HRGN rgn = CreateRectRgn(d.left + vp.x, d.top + vp.y, d.right + vp.x, d.bottom + vp.y);
    if (!rgn)
        return result(OutOfMemory);
    int res = ExtSelectClipRgn(m_hdc, rgn, mode == CombineModeReplace ? RGN_COPY : RGN_AND);
    DeleteObject(rgn);
    return result(res == ERROR ? GenericError : Ok);
}

Status Graphics::ResetClip()
{
    if (!m_saved)
        return result(m_lastStatus);
    // A null region removes the clip entirely, including one set before construction; the
    // destructor's restore brings that one back.
    return result(SelectClipRgn(m_hdc, nullptr) == ERROR ? GenericError : Ok);
}

Status Graphics::DrawImage(Image* image, const Rect& rect)
{
    if (!m_saved)
        return result(m_lastStatus);
    // The cast yields null for a null image as well as for one that is not a metafile.
    auto* mf = dynamic_cast<Metafile*>(image);
    if (!mf || !mf->Handle() || rect.Width < 0 || rect.Height < 0)
        return result(InvalidParameter);
    RECT d = toDevice(rect);
    // A rectangle that rounds to no pixels counts as drawn, for example one 1/300 inch wide at 0
    // on a 96 dpi DC (0.32 pixels).
    if (d.right == d.left || d.bottom == d.top)
        return result(Ok);
    return result(PlayEnhMetaFile(m_hdc, mf->Handle(), &d) ? Ok : GenericError);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, Rect(x, y, width, height));
}

} // namespace Gdiplus
