/*
 * Two controls for choosing a colour: a field of hue across and saturation up, and a luminance bar
 * with an arrow. Each keeps a memory bitmap of its colours, and a click, drag or arrow key goes
 * through UpdateCursorPos, which reads the colour back from a pixel of it and sends WM_UPDATECOLOR
 * to the parent. SetColor, SetHue, SetSaturation and SetLuminance move the marks from outside
 * without that message. The base class holds the conversions, the bitmap and the mouse handling;
 * the static m_eHasFocus is shared by all the controls.
 */
#include "libs/qvdialogs/colour/ColorBase.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WndMsgMap.h"

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;
constexpr int kBarWidth = 14;
// Leaves room for the arrow, which reaches four rows above and below its middle.
constexpr int kBarInset = 4;

// A COLORREF has red in the low byte, a 32-bit DIB pixel has blue there: red, 0x0000FF as a
// COLORREF, becomes 0xFF0000.
DWORD ToPixel(COLORREF c) { return DWORD(GetBValue(c)) | DWORD(GetGValue(c)) << 8 | DWORD(GetRValue(c)) << 16; }

} // namespace

// ---- CColorBase ----

IMPLEMENT_DYNAMIC(CColorBase, CStatic)

CColorBase::FocusedControl CColorBase::m_eHasFocus = CColorBase::None;

BEGIN_MESSAGE_MAP(CColorBase, CStatic)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CColorBase::CColorBase() = default;

CColorBase::~CColorBase()
{
    // The bitmap must be out of the device context before the members are destroyed, since GDI
    // does not delete a selected bitmap.
    if (m_dcMem.GetSafeHdc() && m_oldBitmap)
        m_dcMem.SelectObject(m_oldBitmap);
}

// All three results lie in 0 to 1. Greys have no hue and get hue 0 and saturation 0; the test for
// them also keeps the divisions below from dividing by zero.
void CColorBase::RGBtoHSL(COLORREF rgb, double* hue, double* saturation, double* luminance)
{
    const double r = GetRValue(rgb) / 255.0, g = GetGValue(rgb) / 255.0, b = GetBValue(rgb) / 255.0;
    const double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            h = (g - b) / d;
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        // Sixths of the circle become a fraction of it. Magenta (255, 0, 255) gives -1, then
        // -0.1667, and wraps to 0.8333; blue gives 4 / 6 = 0.667.
        h /= 6;
        if (h < 0)
            h += 1;
    }
    *hue = h;
    *saturation = s;
    *luminance = l;
}

// One colour channel at hue position t, between the low level p and the high level q: it rises
// during the first sixth, stays at q up to a half, falls until two thirds and stays at p for the
// rest. The callers shift t by a third either way, so it is wrapped into 0 to 1 first.
double CColorBase::HuetoRGB(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (kTwoThirds - t) * 6;
    return p;
}

// Luminance comes before saturation here, while RGBtoHSL returns them the other way round. Hue 0,
// luminance 0.5, saturation 1 gives q = 1 and p = 0, hence (255, 0, 0). Channels are cut off, not
// rounded: a grey of 0.5 becomes 127.
COLORREF CColorBase::HLStoRGB(double hue, double luminance, double saturation)
{
    if (saturation == 0) {
        const int v = int(luminance * 255);
        return RGB(v, v, v);
    }
    const double q = luminance < 0.5 ? luminance * (1 + saturation) : luminance + saturation - luminance * saturation;
    const double p = 2 * luminance - q;
    const int r = int(HuetoRGB(p, q, hue + kThird) * 255);
    const int g = int(HuetoRGB(p, q, hue) * 255);
    const int b = int(HuetoRGB(p, q, hue - kThird) * 255);
    return RGB(r, g, b);
}

void CColorBase::SetColor(COLORREF color, bool)
{
    if (m_color == CLR_INVALID)
        return;
    m_color = color;
    // Hue, saturation and luminance are derived here; picking by cursor changes m_color and leaves
    // these three alone.
    RGBtoHSL(color, &m_hue, &m_saturation, &m_luminance);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CColorBase::Notify(COLORREF color)
{
    // SendMessage returns after the parent has handled the colour, so the parent may call back
    // into the controls meanwhile.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_UPDATECOLOR, WPARAM(color), 0);
}

void CColorBase::UpdateCursorPos(CPoint point, bool notify)
{
    EnsureImage();
    // GetPixel gives CLR_INVALID outside the bitmap, as in a drag beyond the edge: colour and
    // parent are then left alone, but the position still follows the point.
    const COLORREF c = m_dcMem.GetSafeHdc() ? m_dcMem.GetPixel(point) : CLR_INVALID;
    if (c != CLR_INVALID) {
        m_color = c;
        if (notify)
            Notify(c);
    }
    m_x = point.x;
    m_y = point.y;
}

bool CColorBase::Init()
{
    if (!m_hWnd)
        return false;
    // Without SS_NOTIFY a static control gets no mouse messages.
    ModifyStyle(0, SS_NOTIFY);
    return true;
}

BOOL CColorBase::PreCreateWindow(CREATESTRUCT& cs)
{
    // Called for windows made through Create, not for subclassed ones. Clearing the flag keeps
    // PreSubclassWindow from calling Init, which OnCreate then does; a subclassed control never
    // sees WM_CREATE and relies on PreSubclassWindow.
    m_bSubclassed = false;
    return CStatic::PreCreateWindow(cs);
}

void CColorBase::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    if (m_bSubclassed)
        Init();
}

int CColorBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    Init();
    return 0;
}

// Replaces the memory bitmap and returns its pixels, row by row from the top without padding, or
// null for an empty size or a failure. The bitmap owns the pixels: the pointer is good until the
// next call.
DWORD* CColorBase::MakeImage(int width, int height)
{
    if (!m_dcMem.GetSafeHdc()) {
        if (!m_dcMem.CreateCompatibleDC(nullptr))
            return nullptr;
    }
    // The previous bitmap is swapped out first, because it cannot be deleted while selected.
    if (m_oldBitmap) {
        m_dcMem.SelectObject(m_oldBitmap);
        m_oldBitmap = nullptr;
    }
    m_bmpMem.DeleteObject();
    if (width <= 0 || height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !m_bmpMem.Attach(bitmap))
        return nullptr;
    m_oldBitmap = m_dcMem.SelectObject(m_bmpMem.GetSafeHandle());
    return static_cast<DWORD*>(bits);
}

void CColorBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    CStatic::OnLButtonDown(nFlags, point);
    // Capture keeps the moves coming when the drag leaves the control, until the button is
    // released.
    SetCapture();
    UpdateCursorPos(point, true);
    if (GetFocus() != this)
        SetFocus();
}

void CColorBase::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!(nFlags & MK_LBUTTON))
        return;
    UpdateCursorPos(point, true);
    if (GetFocus() != this)
        SetFocus();
}

void CColorBase::OnLButtonUp(UINT, CPoint) { ReleaseCapture(); }

void CColorBase::OnLButtonDblClk(UINT, CPoint point) { UpdateCursorPos(point, true); }

void CColorBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!OnArrow(nChar))
        CStatic::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Otherwise the dialog would use the arrow keys to move between controls and OnKeyDown would not
// see them.
UINT CColorBase::OnGetDlgCode() { return DLGC_WANTARROWS; }

BOOL CColorBase::OnEraseBkgnd(CDC*) { return TRUE; } // painting covers everything; no flicker

// ---- CColorWnd ----

IMPLEMENT_DYNAMIC(CColorWnd, CColorBase)

BEGIN_MESSAGE_MAP(CColorWnd, CColorBase)
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CColorWnd::CColorWnd() = default;
CColorWnd::~CColorWnd() = default;

void CColorWnd::EnsureImage()
{
    // Built once, at the client size of the first use; a later size change keeps it.
    if (m_imageMade || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    DWORD* bits = MakeImage(w, h);
    if (!bits)
        return;
    // Hue grows to the right and saturation upwards, at luminance 0.5. In a field of 200 by 100,
    // pixel (100, 0) has hue 0.5 and saturation 0.99; the bottom row is grey.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(y) * w + x] = ToPixel(HLStoRGB(double(x) / w, 0.5, double(h - 1 - y) / h));
    // Set after the pixels are filled, so a failed attempt is repeated at the next use.
    m_imageMade = true;
}

void CColorWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    EnsureImage();
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc.SelectClipRgn(&clip);
    CDC buffer;
    buffer.CreateCompatibleDC(&dc);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = buffer.SelectObject(&surface);
    if (m_dcMem.GetSafeHdc())
        buffer.BitBlt(0, 0, client.Width(), client.Height(), &m_dcMem, 0, 0, SRCCOPY);
    // The cross goes onto the buffer, not into m_dcMem: colours are read back from there, and the
    // cross would be picked as a colour.
    DrawCrossHair(&buffer);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    // surface is destroyed before buffer, being declared later, so it must be deselected by now.
    buffer.SelectObject(old);
}

void CColorWnd::DrawCrossHair(CDC* pDC)
{
    const COLORREF pen = m_eHasFocus == HueSaturation ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // Four arms three pixels thick, 5 to 9 pixels from the cursor; the centre stays free.
    pDC->FillSolidRect(m_x - 9, m_y - 1, 5, 3, pen);
    pDC->FillSolidRect(m_x + 5, m_y - 1, 5, 3, pen);
    pDC->FillSolidRect(m_x - 1, m_y - 9, 3, 5, pen);
    pDC->FillSolidRect(m_x - 1, m_y + 5, 3, 5, pen);
}

void CColorWnd::SetColor(COLORREF color, bool move)
{
    CColorBase::SetColor(color, move);
    // With a field 200 wide and 100 high, hue 0.25 and saturation 0.75 put the cursor at (50, 25).
    if (move && m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_x = int(client.Width() * m_hue);
        m_y = client.Height() - int(client.Height() * m_saturation);
    }
}

void CColorWnd::UpdateCursorPos(CPoint point, bool notify)
{
    CColorBase::UpdateCursorPos(point, notify);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorWnd::SetHue(double hue)
{
    m_hue = hue;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    // Reads m_color from the field at the new column and the present row; false keeps the parent
    // from being told.
    UpdateCursorPos(CPoint(int(client.Width() * hue), m_y), false);
}

void CColorWnd::SetSaturation(double saturation)
{
    m_saturation = saturation;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    UpdateCursorPos(CPoint(m_x, client.Height() - int(client.Height() * saturation)), false);
}

bool CColorWnd::OnArrow(UINT vk)
{
    // False hands the key on to the default handling in OnKeyDown.
    if (m_eHasFocus != HueSaturation)
        return false;
    CRect client;
    GetClientRect(&client);
    CPoint p(m_x, m_y);
    switch (vk) {
    case VK_LEFT: p.x = std::max(0, p.x - 1); break;
    case VK_UP: p.y = std::max(0, p.y - 1); break;
    case VK_RIGHT: p.x = std::min(int(client.Width()), p.x + 1); break;
    case VK_DOWN: p.y = std::min(int(client.Height()), p.y + 1); break;
    default: return false;
    }
    UpdateCursorPos(p, true);
    return true;
}

void CColorWnd::OnSetFocus(CWnd* pOldWnd)
{
    CColorBase::OnSetFocus(pOldWnd);
    m_eHasFocus = HueSaturation;
    Invalidate(FALSE);
}

void CColorWnd::OnKillFocus(CWnd* pNewWnd)
{
    CColorBase::OnKillFocus(pNewWnd);
    // The control losing the focus hears of it before the one gaining it, so None does not
    // overwrite the new owner's value.
    m_eHasFocus = None;
    Invalidate(FALSE);
}

// ---- CColorLum ----

IMPLEMENT_DYNAMIC(CColorLum, CColorBase)

BEGIN_MESSAGE_MAP(CColorLum, CColorBase)
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CColorLum::CColorLum() = default;
CColorLum::~CColorLum() = default;

int CColorLum::BarHeight() const
{
    CRect bar;
    GetLumBarRect(bar);
    return bar.Height();
}

// A client height of 120 gives a bar from 4 to 116, 112 high. Without a window the height comes
// out as -8, which MakeImage turns down.
void CColorLum::GetLumBarRect(CRect& rect) const
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    rect = CRect(client.left, client.top + kBarInset, client.left + kBarWidth, client.bottom - kBarInset);
}

void CColorLum::EnsureImage()
{
    // The bar shows the current hue and saturation: remade when they changed since it was drawn.
    const int h = BarHeight();
    if (m_dcMem.GetSafeHdc() && m_imageHue == m_hue && m_imageSaturation == m_saturation && m_imageHeight == h)
        return;
    DWORD* bits = MakeImage(kBarWidth, h);
    if (!bits)
        return;
    // The top row has luminance 1, which is white; with 100 rows, row 25 has 0.75 and the last row
    // 0.01.
    for (int r = 0; r < h; ++r) {
        const DWORD px = ToPixel(HLStoRGB(m_hue, double(h - r) / h, m_saturation));
        for (int x = 0; x < kBarWidth; ++x)
            bits[size_t(r) * kBarWidth + x] = px;
    }
    m_imageHue = m_hue;
    m_imageSaturation = m_saturation;
    m_imageHeight = h;
}

void CColorLum::DrawLuminanceBar(CDC* pDC)
{
    m_imageHeight = -1; // drawn anew on every paint
    EnsureImage();
    CRect bar;
    GetLumBarRect(bar);
    if (m_dcMem.GetSafeHdc())
        pDC->BitBlt(bar.left, bar.top, bar.Width(), bar.Height(), &m_dcMem, 0, 0, SRCCOPY);
}

void CColorLum::DrawSliderArrow(CDC* pDC)
{
    CRect bar;
    GetLumBarRect(bar);
    // The marker counts from the top of the bar, so the inset is added; at luminance 0 it would
    // fall just below the bar and is held on its last row.
    const int t = std::min(m_markerY + kBarInset, int(bar.bottom) - 1);
    const bool focused = m_eHasFocus == Luminance;
    const COLORREF fill = focused ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
    for (int d = -4; d <= 4; ++d) {
        // The tip points left at the bar: the middle row covers columns 17 to 25, the top row
        // starts at 24 and the bottom row is column 25 alone.
        const int start = d < 0 ? 16 + 2 * -d : 17 + 2 * d;
        if (start >= 26)
            continue;
        pDC->FillSolidRect(start, t + d, 26 - start, 1, fill);
        if (!focused) {
            // A black outline: the slanted edge and the back.
            pDC->SetPixelV(start, t + d, RGB(0, 0, 0));
            pDC->SetPixelV(25, t + d, RGB(0, 0, 0));
            if (d == -4 || d == 4)
                pDC->FillSolidRect(start, t + d, 26 - start, 1, RGB(0, 0, 0));
        }
    }
}

void CColorLum::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc.SelectClipRgn(&clip);
    CDC buffer;
    buffer.CreateCompatibleDC(&dc);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = buffer.SelectObject(&surface);
    HBRUSH brush = nullptr;
    // The parent is asked for its static control brush, so the area around the bar matches the
    // dialog. The brush remains the parent's and is not deleted here.
    if (CWnd* parent = GetParent())
        brush = reinterpret_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd)));
    if (brush)
        ::FillRect(buffer.GetSafeHdc(), &client, brush);
    else
        buffer.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    DrawLuminanceBar(&buffer);
    DrawSliderArrow(&buffer);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    buffer.SelectObject(old);
}

void CColorLum::SetColor(COLORREF color, bool move)
{
    CColorBase::SetColor(color, move);
    if (move) {
        const int h = BarHeight();
        // Uses the luminance the base call has just derived: a bar of 100 rows and luminance 0.25
        // give row 75.
        m_markerY = m_y = h - int(h * m_luminance);
    }
}

void CColorLum::UpdateCursorPos(CPoint point, bool notify)
{
    EnsureImage();
    // All columns of a row have the same colour, so column 0 will do for any x. Unlike in the base
    // class, a point outside the image changes nothing, not even the marker.
    const COLORREF c = m_dcMem.GetSafeHdc() ? m_dcMem.GetPixel(0, point.y) : CLR_INVALID;
    if (c == CLR_INVALID)
        return;
    m_color = c;
    if (notify)
        Notify(c);
    m_x = 0;
    m_y = m_markerY = point.y;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorLum::SetLuminance(double luminance)
{
    m_luminance = luminance;
    const int h = BarHeight();
    // Set before the call as well: luminance 0 gives row h, one past the image, where
    // UpdateCursorPos returns before moving the marker.
    m_markerY = m_y = h - int(h * luminance);
    UpdateCursorPos(CPoint(m_x, m_y), false);
}

bool CColorLum::OnArrow(UINT vk)
{
    if (m_eHasFocus != Luminance)
        return false;
    CRect bar;
    GetLumBarRect(bar);
    CPoint p(m_x, m_y);
    // Left and right are not handled and go on to the default.
    if (vk == VK_UP)
        p.y = std::max(0, p.y - 1);
    else if (vk == VK_DOWN)
        p.y = std::min(int(bar.bottom), p.y + 1);
    else
        return false;
    UpdateCursorPos(p, true);
    return true;
}

void CColorLum::OnSetFocus(CWnd* pOldWnd)
{
    CColorBase::OnSetFocus(pOldWnd);
    m_eHasFocus = Luminance;
    Invalidate(FALSE);
}

void CColorLum::OnKillFocus(CWnd* pNewWnd)
{
    CColorBase::OnKillFocus(pNewWnd);
    m_eHasFocus = None;
    Invalidate(FALSE);
}
