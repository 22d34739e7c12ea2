// Drawing a text effect: its cached image, rendered at most at 300 dots per inch and shared
// through the pool, stretched onto the target.
#include "libs/pagefx/effect/FX.h"

#include "libs/pagefx/effect/FXDibPool.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// A single pool serves every CFX in the process, so a count or image in it may belong to several
// effects at once.
CFXDibPool CFX::m_dibpool;

namespace {

// Measurements such as resolution and mapping are asked of the attribute DC when there is one,
// while output goes to m_hDC.
HDC AttribDC(CDC* dc) { return dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC; }

// Drops the fraction and saturates: 3e9 gives INT_MAX and -2.7 gives -2. NaN fails both
// comparisons and becomes 0, so the cast is reached only with a value that fits.
int Trunc(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    return int(v);
}

// Logical 0.1 mm to pixels of the DC (the DC itself answers unless it records a metafile).
void ScreenReference(HDC hdc, CRect& r)
{
    // Thousandths of a pixel per 0.01 mm: at 96 dots per inch this is 37.8, rounded to 38, so 100
    // units of 0.1 mm become 38 pixels.
    int kx = int(std::lround(1000.0 * GetDeviceCaps(hdc, LOGPIXELSX) / 2540));
    int ky = int(std::lround(1000.0 * GetDeviceCaps(hdc, LOGPIXELSY) / 2540));
    auto cx = [&](LONG v) { return Trunc(double(v) * kx / 1000 * 10); };
    auto cy = [&](LONG v) { return Trunc(double(v) * ky / 1000 * 10); };
    r = CRect(cx(r.left), cy(r.top), cx(r.right), cy(r.bottom));
}

// Compares only what the fill kind uses, so settings left over from another kind do not keep two
// effects from sharing. Texture fills look at the id alone; a kind other than 1 or 2 counts as
// equal.
bool SameGradient(int fill, int texA, int texB, int gradA, int gradB, COLORREF a1, COLORREF b1, COLORREF a2,
                  COLORREF b2, int angleA, int angleB)
{
    if (fill == 2)
        return texA == texB;
    if (fill == 1) {
        if (gradA != gradB || a1 != b1)
            return false;
        // The second colour matters for gradient kinds other than 0, and the angle for kind 1
        // alone.
        if (gradA != 0 && a2 != b2)
            return false;
        if (gradA == 1 && angleA != angleB)
            return false;
    }
    return true;
}

bool Serves(const CFX& e, const CFX& p, int cx, int cy)
{
    // A difference of up to 5 pixels is accepted, as Draw stretches the image anyway: a 200-pixel
    // request can use an image 195 to 205 wide.
    if (std::abs(cx - p.m_bmi.bmiHeader.biWidth) > 5 || std::abs(cy - p.m_bmi.bmiHeader.biHeight) > 5)
        return false;
    if (e.m_nBackFill != p.m_nBackFill || e.m_nBodyFill != p.m_nBodyFill)
        return false;
    if (!SameGradient(e.m_nBackFill, e.m_nBackTexture, p.m_nBackTexture, e.m_nBackGradient, p.m_nBackGradient,
                      e.m_clrBack1, p.m_clrBack1, e.m_clrBack2, p.m_clrBack2, e.m_nBackGradAngle, p.m_nBackGradAngle))
        return false;
    if (!SameGradient(e.m_nBodyFill, e.m_nBodyTexture, p.m_nBodyTexture, e.m_nBodyGradient, p.m_nBodyGradient,
                      e.m_clrBody1, p.m_clrBody1, e.m_clrBody2, p.m_clrBody2, e.m_nBodyGradAngle, p.m_nBodyGradAngle))
        return false;
    // The font is compared byte by byte, including whatever follows the terminator of the face
    // name, so leftovers there would make equal fonts differ.
    return e.m_nBorderBlur == p.m_nBorderBlur && e.m_strText == p.m_strText && e.m_nRotAngle == p.m_nRotAngle &&
           std::memcmp(&e.m_lf, &p.m_lf, sizeof e.m_lf) == 0 && e.m_nCurShape == p.m_nCurShape &&
           e.m_nShadowX == p.m_nShadowX && e.m_nShadowY == p.m_nShadowY && e.m_nShadowRadius == p.m_nShadowRadius &&
           e.m_nShadowBlur == p.m_nShadowBlur && e.m_clrShadow == p.m_clrShadow && e.m_clrBorder == p.m_clrBorder &&
           e.m_nBorderPos == p.m_nBorderPos && e.m_nBorderWidth == p.m_nBorderWidth;
}

} // namespace

CFXDibPool::CFXDibPool() = default;
CFXDibPool::~CFXDibPool() = default;

// Finds or renders a matching entry, counts the effect as a borrower and lets go of the image it
// held before.
void CFXDibPool::Acquire(CFX& effect, CDC* dc, CRect rect)
{
    CSize size = rect.Size();
    CFX::LP2Pix(dc, size);
    FX_Count* entry = nullptr;
    for (auto& e : m_entries)
        if (Serves(effect, e->fx, size.cx, size.cy)) {
            entry = e.get();
            break;
        }
    if (!entry) {
        auto created = std::make_unique<FX_Count>();
        created->fx = effect;
        // The assignment may have copied the effect's private image along with its cleared flag,
        // so the flag is set again to force a render at this size.
        created->fx.m_bRegenerate = 1;
        entry = created.get();
        m_entries.push_back(std::move(created));
    }
    if (entry->fx.m_bRegenerate)
        entry->fx.GenerateImage(dc, rect);
    // Counted before the old image is released: if the effect already borrows this entry as its
    // only user, the count goes 1, 2, 1 and the entry survives.
    entry->count += 1;
    if (effect.m_pBits) {
        if (effect.m_bPooled)
            Release(effect);
        else
            delete[] effect.m_pBits;
    }
    effect.m_bPooled = 1;
    // Only the pointer is borrowed; the entry's own effect keeps ownership of the pixels. The
    // header and stride are copied so that they describe this buffer.
    effect.m_pBits = entry->fx.m_pBits;
    effect.m_bmi = entry->fx.m_bmi;
    effect.m_nStride = entry->fx.m_nStride;
    effect.m_bRegenerate = 0;
}

// Finds the entry by the address of its pixels, so m_pBits must still be set when this is called.
void CFXDibPool::Release(CFX& effect)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->fx.m_pBits != effect.m_pBits)
            continue;
        // The last borrower erases the entry, whose effect frees the pixels in its destructor. The
        // loop is left at once because the iterator is then invalid.
        if ((*it)->count-- == 1) {
            m_entries.erase(it);
            effect.m_pBits = nullptr;
            effect.m_bRegenerate = 1;
        }
        return;
    }
}

int CFXDibPool::BorrowersOf(const void* bits) const
{
    for (const auto& e : m_entries)
        if (e->fx.m_pBits == bits)
            return e->count;
    return 0;
}

// Measures the mapping over 1000 units and interpolates: if 1000 units span 378 pixels from 0,
// then 250 gives 94.5, cut to 94.
void CFX::LP2Pix(CDC* dc, CPoint& p)
{
    POINT pts[2] = {{0, 0}, {1000, 1000}};
    LPtoDP(AttribDC(dc), pts, 2);
    p.x = Trunc(double(pts[1].x - pts[0].x) * p.x / 1000 + pts[0].x);
    p.y = Trunc(double(pts[1].y - pts[0].y) * p.y / 1000 + pts[0].y);
}

void CFX::LP2Pix(CDC* dc, CSize& s)
{
    // Subtracting the mapped origin leaves a pure extent; its sign is kept where an axis runs the
    // other way.
    CPoint a(0, 0), b(s.cx, s.cy);
    LP2Pix(dc, a);
    LP2Pix(dc, b);
    s = CSize(b.x - a.x, b.y - a.y);
}

void CFX::LP2Pix(CDC* dc, CRect& r)
{
    CPoint a(r.left, r.top), b(r.right, r.bottom);
    LP2Pix(dc, a);
    LP2Pix(dc, b);
    r = CRect(a.x, a.y, b.x, b.y);
}

void CFX::Draw(CDC* dc, CRect rect)
{
    CRect r2 = rect;
    int resX = GetDeviceCaps(AttribDC(dc), LOGPIXELSX), resY = GetDeviceCaps(AttribDC(dc), LOGPIXELSY);
    // A finer device gets a smaller image that is stretched later: at 600 dots per inch a width of
    // 1000 is rendered as 500.
    if (resX > 300)
        r2.right = rect.left + rect.Width() * 300 / resX;
    if (resY > 300)
        r2.bottom = rect.top + rect.Height() * 300 / resY;
    CSize px = r2.Size();
    LP2Pix(dc, px);
    if (m_bRegenerate == 1 || std::abs(px.cx - m_bmi.bmiHeader.biWidth) > 5 ||
        std::abs(px.cy - m_bmi.bmiHeader.biHeight) > 5)
        m_dibpool.Acquire(*this, dc, r2);
    if (!m_pBits)
        return;
    HDC hdc = dc->m_hDC;
    int oldMode = SetStretchBltMode(hdc, COLORONCOLOR);
    const int w = m_bmi.bmiHeader.biWidth, h = m_bmi.bmiHeader.biHeight;
    // Only asks whether the module is already loaded; the call does not load it.
    if (!GetModuleHandleW(u"pdfintf.dll")) {
        StretchDIBits(hdc, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, w, h, m_pBits, &m_bmi,
                      DIB_RGB_COLORS, SRCCOPY);
    } else {
        // The PDF writer takes 24-bit pictures only.
        int row = (3 * w + 3) & ~3;
        // Rows are padded to a multiple of 4 bytes, as a DIB requires: 5 pixels take 15 bytes and
        // a row of 16.
        std::vector<BYTE> copy(size_t(row) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(&copy[size_t(y) * row + size_t(x) * 3], m_pBits + (size_t(y) * w + size_t(x)) * 4, 3);
        BITMAPINFO bmi = m_bmi;
        bmi.bmiHeader.biBitCount = 24;
        bmi.bmiHeader.biSizeImage = DWORD(row * h);
        StretchDIBits(hdc, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, w, h, copy.data(), &bmi,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    SetStretchBltMode(hdc, oldMode);
}

void CFX::GenerateImage(CDC* dc, CRect rect)
{
    CRect r(0, 0, rect.Width(), rect.Height());
    CRect rs = r;
    HWND desktop = GetDesktopWindow();
    HDC desktopDC = GetDC(desktop);
    ScreenReference(desktopDC, rs);
    ReleaseDC(desktop, desktopDC);
    CRect rp = r;
    LP2Pix(dc, rp);
    ReleaseImage();
    // Ratio of target pixels to screen pixels: 1000 units of 0.1 mm are 380 pixels at 96 dots per
    // inch and about 1181 at 300, which gives roughly 3.1.
    double z = 1;
    // An empty reference keeps the textures at their own size.
    if (rs.Width() != 0 && GetMapMode(AttribDC(dc)) != MM_TEXT)
        z = std::fabs(double(rp.Width()) / rs.Width());
    ZoomTextures(z);
    HDC screen = GetDC(nullptr);
    CDC screenDC;
    screenDC.Attach(screen);
    RetriveText(&screenDC);
    MemoryDraw(&screenDC, rp);
    // Detached first, since the CDC destructor would otherwise delete a handle that has to go back
    // through ReleaseDC.
    screenDC.Detach();
    ReleaseDC(nullptr, screen);
    m_rcLast = rect;
    m_bRegenerate = 0;
}
