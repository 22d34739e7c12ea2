/*
 * Lays out, paints and runs a colour palette inside a host window's rectangle. Create stores the
 * owner, colour and position and computes the layout; OnDraw and the hit tests then work from
 * those stored rectangles and cells. Mouse and key handlers change the current colour, invalidate
 * the affected areas of the owner and post the result to it as a message. The static colour
 * conversions and drawing helpers keep no state. Opening and saving go through a file class that
 * writes to a temporary file first.
 */
#include "libs/qvctrls/palette/DropPaletteControl.h"

#include "libs/qvctrls/palette/FoGlobal.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/win/File.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(CFODropPaletteControl, CObject, 0)

const COLORREF CFODropPaletteControl::kColours[kCellCount] = {
    0xFFFFFF, 0xFFCCFF, 0xCCCCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFFCC, 0xFFECCC, 0xFF99FF, 0xCC99FF, 0x9999FF, 0x99CCFF, 0x99FFFF,
    0x99FFCC, 0x99FF99, 0xCCFF99, 0xFFFF66, 0xFFCC66, 0xFFCC99, 0xFFCCCC, 0xFF66FF, 0xCC66FF, 0x9966FF, 0x807CFF, 0x6699FF,
    0x66CCFF, 0x66FFFF, 0x66FFCC, 0x66FF99, 0x66FF66, 0x99FF66, 0xCCFF66, 0xFFFF00, 0xFFCC33, 0xFF9933, 0xFF9966, 0xFF9999,
    0xFF99CC, 0xFF00FF, 0xCC33FF, 0x9933FF, 0x6600FF, 0x5050FF, 0x0066FF, 0x3399FF, 0x00CCFF, 0x00FFFF, 0x33FFCC, 0x33FF99,
    0x33FF66, 0x33CC33, 0x00FF00, 0x99FF00, 0xCCFF00, 0xCCCC33, 0xFFCC00, 0xFF9900, 0xFF6600, 0xFF6633, 0xFF6666, 0xFF6699,
    0xFF66CC, 0xCC00CC, 0x9900CC, 0x9933CC, 0x9300D6, 0x6600CC, 0x0000CC, 0x0000FF, 0x0033FF, 0x0066CC, 0x0099FF, 0x0099CC,
    0x00CCCC, 0x00CC99, 0x009966, 0x009900, 0x008000, 0x00CC00, 0x66CC00, 0x99CC00, 0x999900, 0x996600, 0xCC9900, 0xCC6600,
    0xCC3300, 0xFF0000, 0xFF3333, 0xCC3333, 0xFF0066, 0xFF3399, 0xFF00CC, 0x660066, 0x800080, 0x990099, 0x663399, 0x330066,
    0x330099, 0x2100A5, 0x000080, 0x000099, 0x003399, 0x0033CC, 0x006699, 0x003366, 0x336699, 0x008080, 0x336666, 0x003333,
    0x006633, 0x003300, 0x006600, 0x339933, 0x669933, 0x808000, 0x666600, 0x663300, 0x996633, 0xCC6633, 0x993300, 0x990000,
    0xCC0000, 0x660000, 0x993333, 0x996666, 0xCC0066, 0xFF0099, 0xCC0099, 0x010101, 0xF8F8F8, 0xEAEAEA, 0xDDDDDD, 0xC0C0C0,
    0xB2B2B2, 0x969696, 0x808080, 0x777777, 0x5F5F5F, 0x4D4D4D, 0x333333, 0x292929, 0x1C1C1C, 0x111111, 0x080808, 0x000000,
};

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Takes the rectangle by value, so the caller's copy keeps its size.
CRect grown(CRect r, int n)
{
    r.InflateRect(n, n);
    return r;
}

// A file whose written data replaces the target only when it is closed; aborting leaves the
// target as it was.
class CMirrorFile : public CFile {
public:
    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override
    {
        // A read-only open goes straight to the named file and leaves m_temp empty, which tells
        // Close and Abort that there is nothing to move or delete.
        if (!(nOpenFlags & (modeWrite | modeReadWrite)))
            return CFile::Open(lpszFileName, nOpenFlags, pError);
        m_target = lpszFileName;
        // The temporary file sits beside the target, for example "a.dat.tmp~" for "a.dat". That
        // keeps both on one volume, which MoveFileExW needs here because it is not allowed to
        // copy.
        m_temp = m_target + u".tmp~";
        return CFile::Open(m_temp, nOpenFlags | modeCreate, pError);
    }
    void Close() override
    {
        // The handle must be closed before the move: the data has to be complete and the file no
        // longer held open.
        CFile::Close();
        if (!m_temp.IsEmpty() && !MoveFileExW(m_temp, m_target, MOVEFILE_REPLACE_EXISTING)) {
            // The name is cleared before throwing, so an Abort that follows does not try to delete
            // the temporary file again.
            DeleteFileW(m_temp);
            m_temp.Empty();
            AfxThrowFileException(CFileException::genericException, -1, m_target);
        }
        m_temp.Empty();
    }
    void Abort() override
    {
        CFile::Abort();
        if (!m_temp.IsEmpty())
            DeleteFileW(m_temp);
        m_temp.Empty();
    }

private:
    CString m_target;
    CString m_temp;
};

// The dialog's control with a tab stop before `from` in the tab order, wrapping round; null
// when there is none.
HWND previousTabStop(HWND dialog, HWND from)
{
    // Only direct children of the dialog are looked at, in window order, and hidden or disabled
    // ones are left out. With stops A, B, C, the answer for B is A and for A it is C.
    std::vector<HWND> stops;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if ((GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h))
            stops.push_back(h);
    auto it = std::find(stops.begin(), stops.end(), from);
    if (stops.empty() || (it != stops.end() && stops.size() == 1))
        return nullptr;
    // A window that is not itself a stop also gets the last stop.
    if (it == stops.end() || it == stops.begin())
        return stops.back() == from ? nullptr : stops.back();
    return *(it - 1);
}

} // namespace

CFODropPaletteControl::CFODropPaletteControl() : m_strCustom(u"Custom...")
{
    // Zeroed first, so the font is still created from defined values if GetObjectW fills in
    // nothing.
    LOGFONTW lf{};
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (stock == nullptr)
        stock = GetStockObject(ANSI_VAR_FONT);
    GetObjectW(stock, sizeof lf, &lf);
    // The control makes its own font from the stock font's description, so m_font can be destroyed
    // with the control without touching the stock object.
    m_font.CreateFontIndirect(&lf);
}

CFODropPaletteControl::~CFODropPaletteControl() = default;

void CFODropPaletteControl::Serialize(CArchive&) {}

void CFODropPaletteControl::Create(CWnd* pOwner, COLORREF crColor, const CRect& rcPos, BOOL bPopup)
{
    // The position has to be stored before InitColorPalette, which derives the whole layout from
    // it. The owner is only pointed to, not owned, and must outlive its use here.
    m_rcPosition = rcPos;
    m_pOwner = pOwner;
    m_crCurrent = crColor;
    m_bPopup = bPopup;
    InitColorPalette();
}

// Needed after SetRect, SetMainBorderSize or SetCustomBar, since those only store their value. It
// recomputes the layout but does not request a repaint.
void CFODropPaletteControl::UpdateAll() { InitColorPalette(); }

// Builds the layout from the bottom up: the bar and its separator are cut off the inner rectangle,
// and what remains goes to AdjustCells. For a position of (0, 0, 200, 230) and a border of 5, the
// separator spans y 203 to 207, the bar 207 to 225, and the cells end at 201.
void CFODropPaletteControl::InitColorPalette()
{
    ComputeColors();
    const int m = m_nMainBorderSize;
    CRect inner = m_rcPosition;
    inner.DeflateRect(m, m);
    // An empty button contains no point, so without a custom bar the button cannot be hit.
    m_rcCustomButton.SetRectEmpty();
    if (m_bCustomBar) {
        m_rcBarLine.SetRect(inner.left, inner.bottom - 22, inner.right, inner.bottom - 18);
        m_rcCustomBar.SetRect(inner.left, inner.bottom - 18, inner.right, inner.bottom);
        m_rcCustomButton = m_rcCustomBar;
        inner.bottom -= 24;
    }
    AdjustCells(inner);
}

// Places the hexagons in the largest centred square that fits above the bottom 30 pixels, then
// colours all cells. A position of 200 by 230 leaves a square of 200, a cell size of 200 / 13 + 1
// = 16 and a centre at (100, 100).
void CFODropPaletteControl::ComputeColors()
{
    CRect region = m_rcPosition;
    region.bottom -= 30;
    if (region.Width() > region.Height()) {
        const int d = (region.Width() - region.Height()) / 2;
        region.left += d;
        region.right -= d;
    } else {
        const int d = (region.Height() - region.Width()) / 2;
        region.top += d;
        region.bottom -= d;
    }
    // Thirteen cells span the middle row: the centre and six rings on either side.
    const int s = region.Height() / 13 + 1;
    const int cx = (region.left + region.right) / 2, cy = (region.top + region.bottom) / 2;
    m_cells[0].SetHexagon(cx, cy, s);
    // Unit steps along the six sides of a ring, 60 degrees apart, with y growing downwards. The
    // order fixes which cell gets which entry of kColours.
    static const float kDirections[6][2] = {{-0.5f, 0.8660254f}, {-1.0f, 0.0f}, {-0.5f, -0.8660254f},
                                            {0.5f, -0.8660254f}, {1.0f, 0.0f},  {0.5f, 0.8660254f}};
    // Ring k holds 6 * k cells, so the six rings and the centre use indices 0 to 126. The grey row
    // starts at 128.
    int cell = 1;
    for (int k = 1; k <= 6; ++k) {
        // Each ring starts at its rightmost cell and takes k steps in each direction. Opposite
        // steps cancel out, so the walk closes on its starting point.
        int x = cx + k * s, y = cy;
        for (const auto& d : kDirections) {
            // The step is truncated once and then repeated, which keeps the spacing even within a
            // ring. For s = 16 the first direction gives dx = -8 and dy = 13.
            const int dx = int(d[0] * float(s)), dy = int(d[1] * float(s));
            for (int i = 0; i < k; ++i) {
                m_cells[cell++].SetHexagon(x, y, s);
                x += dx;
                y += dy;
            }
        }
    }
    // A COLORREF holds red in its lowest byte, so the entry 0xFF6600 means red 0, green 0x66 and
    // blue 0xFF. SetColor also drops each cell's old brush.
    for (int i = 0; i < kCellCount; ++i)
        m_cells[i].SetColor(kColours[i]);
}

// Divides the area into 16 columns and 9 rows but uses only the last row, for the grey cells; the
// rows above it are the honeycomb's space.
void CFODropPaletteControl::AdjustCells(const CRect& rc)
{
    m_rcCells = rc;
    const double w = rc.Width(), h = rc.Height();
    int xs[17], ys[10];
    // Each edge is computed from the left side rather than from its neighbour, so truncation does
    // not add up and adjoining cells share an edge. For a width of 190 the edges start at 0, 11,
    // 23 and end at 190.
    for (int i = 0; i <= 16; ++i)
        xs[i] = rc.left + int(w * 0.0625 * i);
    for (int j = 0; j <= 9; ++j)
        ys[j] = rc.top + int(h * 0.1111111111111111 * j);
    for (int c = 0; c < 16; ++c) {
        m_cells[128 + c].SetRect(CRect(xs[c], ys[8], xs[c + 1], ys[9]));
        // From here on the cell draws, hit-tests and reports its bounds by its rectangle instead
        // of its six corners.
        m_cells[128 + c].SetHexagonType(FALSE);
    }
}

// Only rectangular cells use the border size when drawing, so the hexagons look the same whatever
// is set. Nothing is repainted here.
void CFODropPaletteControl::SetCellBorderSize(int n)
{
    m_nCellBorderSize = n;
    for (CFOColorCellObj& c : m_cells)
        c.SetBorderSize(n);
}

// Compares the cells' present colours and returns the first match, or -1. Before the layout is
// computed the cells are still white, so nothing but white is found.
int CFODropPaletteControl::FindCell(COLORREF cr) const
{
    for (int i = 0; i < kCellCount; ++i)
        if (m_cells[i].GetColor() == cr)
            return i;
    return -1;
}

BOOL CFODropPaletteControl::IsColorInCell(COLORREF cr) const
{
    // Searches the constant table, not the cells, so the answer does not depend on the layout
    // having been computed.
    return std::find(std::begin(kColours), std::end(kColours), cr) != std::end(kColours);
}

CRect CFODropPaletteControl::GetOldColorRect() const
{
    int i = FindCell(m_crCurrent);
    return i >= 0 ? m_cells[i].GetBoundRect() : CRect();
}

// ---- painting ----

void CFODropPaletteControl::OnDraw(CDC* pDC)
{
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->FillSolidRect(&m_rcPosition, RGB(0xF9, 0xF9, 0xF8));
    // DrawOtherBorder may resize the rectangle it is given, so it gets a copy; m_rcPosition must
    // stay as the layout used it.
    CRect frame = m_rcPosition;
    DrawOtherBorder(pDC, frame, m_nBorderType);
    int selected = -1;
    for (int i = 0; i < kCellCount; ++i) {
        m_cells[i].OnDraw(pDC);
        if (m_cells[i].GetColor() == m_crCurrent)
            selected = i;
    }
    // The mark is drawn after all cells because it can reach past its own cell, where a neighbour
    // painted later would cover it.
    if (selected >= 0)
        m_cells[selected].OnDrawSelect(pDC);
    if (m_bCustomBar) {
        CRect line = m_rcBarLine;
        // The separator is four pixels high; reduced to two, its shadow and white edges lie
        // directly on each other and look like a groove.
        line.bottom -= 2;
        pDC->Draw3dRect(&line, gfxData.clrBtnShadow, kWhite);
        // A current colour that matches no cell is a custom one, and the bar then shows it in a
        // swatch.
        OnCustomDraw(pDC, selected < 0);
        if (m_bCustomHot)
            OnCustomDrawSelect(pDC);
    }
    pDC->SelectObject(oldFont);
}

void CFODropPaletteControl::OnCustomDraw(CDC* pDC, BOOL bCustomColour)
{
    pDC->FillSolidRect(&m_rcCustomButton, gfxData.clrBtnFace);
    // Painting also sets the clickable area. With a custom colour the button ends 23 pixels before
    // the bar's right edge: for a bar from x 5 to 195, the button ends at 172 and the swatch runs
    // from 174 to 195. Mouse handling uses the area left by the latest paint.
    m_rcCustomButton = m_rcCustomBar;
    CRect caption = m_rcCustomBar;
    caption.DeflateRect(2, 2);
    CRect swatch;
    if (bCustomColour) {
        swatch.SetRect(m_rcCustomBar.right - 21, m_rcCustomBar.top, m_rcCustomBar.right, m_rcCustomBar.bottom);
        m_rcCustomButton.right = m_rcCustomBar.right - 23;
        caption.SetRect(m_rcCustomButton.left + 2, m_rcCustomButton.top + 2, m_rcCustomBar.right - 25,
                        m_rcCustomButton.bottom - 2);
    }
    if (!m_strCustom.IsEmpty()) {
        pDC->SetTextColor(kBlack);
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(m_strCustom, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (bCustomColour) {
        pDC->Draw3dRect(&swatch, gfxData.clrBtnShadow, kWhite);
        // The 21 by 18 swatch becomes a field of 13 by 10, which leaves a margin between the outer
        // edge and the colour.
        swatch.DeflateRect(4, 4);
        pDC->FillSolidRect(&swatch, m_crCurrent);
        CBrush shadow(gfxData.clrBtnShadow);
        pDC->FrameRect(&swatch, &shadow);
    }
}

// Marks the button like a selected rectangular cell: a white band inside and a black outline one
// pixel outside. It relies on OnCustomDraw having set the button's extent first.
void CFODropPaletteControl::OnCustomDrawSelect(CDC* pDC)
{
    CRect in = m_rcCustomButton;
    in.DeflateRect(1, 1);
    CRgn region;
    region.CreateRectRgnIndirect(&in);
    pDC->FrameRgn(&region, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 2, 2);
    CRect out = grown(m_rcCustomButton, 1);
    pDC->FrameRect(&out, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
}

void CFODropPaletteControl::DrawOtherBorder(CDC* pDC, CRect& rect, UINT nType)
{
    const FO_GLOBAL& g = gfxData;
    // Draws a one-pixel frame, with a on the top and left and b on the bottom and right. A
    // positive inset moves it inwards, a negative one outwards. It reads rect at the time of the
    // call, so the cases below resize rect only after their last frame.
    auto d3 = [&](int inset, COLORREF a, COLORREF b) {
        CRect r = rect;
        r.DeflateRect(inset, inset);
        pDC->Draw3dRect(&r, a, b);
    };
    auto outline = [&](int inset, COLORREF c) { d3(inset, c, c); };
    switch (nType) {
    case 1:
        d3(0, kBlack, kWhite);
        d3(-1, g.clrBtnShadow, g.clrBtnFace);
        // This is the one style that enlarges the caller's rectangle; the others shrink it or
        // leave it unchanged.
        rect.InflateRect(2, 2);
        break;
    case 2:
        d3(0, kWhite, kBlack);
        d3(1, g.clrBtnFace, g.clrBtnShadow);
        break;
    case 3:
        d3(0, g.clrBtnShadow, kWhite);
        d3(1, kBlack, g.clrBtnFace);
        // Inset 2 is left undrawn, which separates the outer pair of frames from the inner pair.
        d3(3, kWhite, kBlack);
        d3(4, g.clrBtnFace, g.clrBtnShadow);
        break;
    case 4:
        d3(0, kWhite, kBlack);
        d3(1, g.clrBtnFace, g.clrBtnShadow);
        d3(3, g.clrBtnShadow, kWhite);
        d3(4, kBlack, g.clrBtnFace);
        break;
    case 5:
        d3(0, g.clr3DShadow, g.clr3DHilite);
        d3(1, g.clr3DDkShadow, g.clr3DLight);
        rect.DeflateRect(1, 1);
        break;
    case 6:
        d3(0, g.clr3DShadow, g.clr3DHilite);
        break;
    case 7:
        d3(0, g.clr3DHilite, g.clr3DShadow);
        break;
    case 8:
        d3(0, g.clr3DHilite, g.clr3DDkShadow);
        d3(1, g.clr3DLight, g.clr3DShadow);
        rect.DeflateRect(1, 1);
        break;
    case 9:
        outline(0, g.clr3DDkShadow);
        outline(1, g.clr3DDkShadow);
        rect.DeflateRect(1, 1);
        break;
    case 10:
        d3(0, g.clr3DHilite, g.clr3DDkShadow);
        outline(1, g.clrInnerFrame);
        d3(2, g.clr3DDkShadow, g.clr3DHilite);
        rect.DeflateRect(2, 2);
        break;
    case 11:
        d3(0, g.clr3DHilite, g.clr3DShadow);
        outline(1, g.clrInnerFrame);
        d3(2, g.clr3DShadow, g.clr3DHilite);
        rect.DeflateRect(2, 2);
        break;
    case 12:
        d3(0, g.clr3DHilite, g.clr3DDkShadow);
        d3(1, g.clr3DDkShadow, g.clr3DHilite);
        rect.DeflateRect(1, 1);
        break;
    case 13:
        d3(0, g.clr3DHilite, g.clr3DShadow);
        d3(1, g.clr3DShadow, g.clr3DHilite);
        rect.DeflateRect(1, 1);
        break;
    case 14:
        d3(0, g.clr3DShadow, g.clr3DHilite);
        d3(1, g.clr3DHilite, g.clr3DShadow);
        rect.DeflateRect(1, 1);
        break;
    case 15:
        d3(0, g.clr3DShadow, g.clr3DHilite);
        outline(1, g.clr3DDkShadow);
        d3(2, g.clr3DHilite, g.clr3DShadow);
        rect.DeflateRect(2, 2);
        break;
    case 16:
        outline(0, g.clr3DDkShadow);
        break;
    // Unknown styles, including 0, draw nothing and leave the rectangle alone.
    default:
        break;
    }
}

// ---- colour and selection ----

void CFODropPaletteControl::SetRGB(COLORREF cr)
{
    ConvertRGBToHSL(cr, &m_dHue, &m_dSaturation, &m_dLightness);
    int oldCell = -1, newCell = -1;
    // Both cells must be found before m_crCurrent is overwritten, since the old colour is the only
    // trace of the old selection. The loop ends early once both are known.
    for (int i = 0; i < kCellCount && (oldCell < 0 || newCell < 0); ++i) {
        if (oldCell < 0 && m_cells[i].GetColor() == m_crCurrent)
            oldCell = i;
        if (newCell < 0 && m_cells[i].GetColor() == cr)
            newCell = i;
    }
    m_crCurrent = cr;
    if (newCell >= 0)
        InvalRect(m_cells[newCell].GetBoundRect());
    else
        InvalRect(m_rcCustomBar);
    if (oldCell >= 0)
        InvalRect(m_cells[oldCell].GetBoundRect());
}

// The argument order is hue, lightness, saturation, whereas ConvertRGBToHSL takes saturation
// before lightness.
void CFODropPaletteControl::SetHLS(double hue, double lightness, double saturation)
{
    if (hue != -1)
        m_dHue = hue;
    if (lightness != -1)
        m_dLightness = lightness;
    if (saturation != -1)
        m_dSaturation = saturation;
    // SetRGB recomputes the three stored values from the rounded colour, so they can differ from
    // those passed in. Lightness 0.5 with saturation 0 gives grey 127, which is stored as
    // lightness 0.498 and hue 0.
    SetRGB(GetRGBFromHLS(m_dHue, m_dLightness, m_dSaturation));
}

void CFODropPaletteControl::GetHLS(double* hue, double* lightness, double* saturation) const
{
    if (hue)
        *hue = m_dHue;
    if (lightness)
        *lightness = m_dLightness;
    if (saturation)
        *saturation = m_dSaturation;
}

// More than a query: a hit changes the current colour and invalidates both the old and the new
// cell. A miss changes nothing.
CFOColorCellObj* CFODropPaletteControl::HitTest(CPoint point)
{
    int current = -1, hit = -1;
    for (int i = 0; i < kCellCount && (current < 0 || hit < 0); ++i) {
        if (current < 0 && m_cells[i].GetColor() == m_crCurrent)
            current = i;
        if (hit < 0 && m_cells[i].PtInCell(point.x, point.y))
            hit = i;
    }
    if (hit < 0)
        return nullptr;
    // The loop above compares against the previous colour, so this assignment has to come after
    // it.
    m_crCurrent = m_cells[hit].GetColor();
    InvalRect(m_cells[hit].GetBoundRect());
    if (current >= 0)
        InvalRect(m_cells[current].GetBoundRect());
    return &m_cells[hit];
}

// The message is posted, not sent, so the owner handles it after this method has returned and, in
// popup style, after it has been hidden.
void CFODropPaletteControl::OnSelectOK(WPARAM wParam, LPARAM lParam)
{
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->PostMessage(FOM_SELECTOK, wParam, lParam);
    if (m_bCustomBar)
        UpdateCustom();
    if (m_bPopup && m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->ShowWindow(SW_HIDE);
}

void CFODropPaletteControl::OnSelectCancel(WPARAM wParam, LPARAM lParam)
{
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->PostMessage(FOM_SELECTCANCEL, wParam, lParam);
    if (m_bCustomBar)
        UpdateCustom();
    // In popup style the owner is the popup itself, so hiding it closes the palette.
    if (m_bPopup && m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->ShowWindow(SW_HIDE);
}

void CFODropPaletteControl::OnMouseMove(UINT, CPoint point)
{
    // Moving over a cell is enough to select it and report it; no button has to be down. The
    // custom button is tested only when no cell was hit.
    if (CFOColorCellObj* cell = HitTest(point)) {
        OnSelectOK(WPARAM(cell->GetColor()), 0);
        return;
    }
    if (m_bCustomBar && m_rcCustomButton.PtInRect(point)) {
        m_bCustomHot = TRUE;
        InvalRect(m_rcCustomButton);
    }
}

void CFODropPaletteControl::OnLButtonUp(UINT, CPoint point)
{
    // The hot state ends with the release wherever the pointer is, so this comes before the hit
    // tests.
    if (m_bCustomHot) {
        m_bCustomHot = FALSE;
        InvalRect(m_rcCustomButton);
    }
    // Uses PtInCell rather than HitTest, so the release reports the cell's colour without changing
    // the current one.
    for (CFOColorCellObj& cell : m_cells)
        if (cell.PtInCell(point.x, point.y)) {
            OnSelectOK(WPARAM(cell.GetColor()), 0);
            return;
        }
    if (m_bCustomBar && m_rcCustomButton.PtInRect(point)) {
        // The current colour is passed along with the request, and the palette itself does not
        // change it here.
        if (m_pOwner && m_pOwner->m_hWnd)
            m_pOwner->PostMessage(FOM_SELECTCUSTOM, WPARAM(m_crCurrent), 0);
        if (m_bPopup && m_pOwner && m_pOwner->m_hWnd)
            m_pOwner->ShowWindow(SW_HIDE);
    }
}

void CFODropPaletteControl::OnLButtonDown(UINT, CPoint) {}
void CFODropPaletteControl::OnLButtonDblClk(UINT, CPoint) {}
void CFODropPaletteControl::OnRButtonDown(UINT, CPoint) {}
void CFODropPaletteControl::OnChar(UINT, UINT, UINT) {}
void CFODropPaletteControl::OnCancelMode() {}

// Escape and Return act only in popup style, while the arrow keys and Tab work in both styles.
void CFODropPaletteControl::OnKeyDown(UINT nChar, UINT, UINT)
{
    // A custom colour counts as cell 0, so the right arrow then goes to cell 1 and the left arrow
    // to cell 143.
    int i = std::max(0, FindCell(m_crCurrent));
    switch (nChar) {
    case VK_CANCEL:
    case VK_ESCAPE:
        if (m_bPopup)
            OnSelectCancel(WPARAM(m_crCurrent), 0);
        break;
    case VK_RETURN:
        if (m_bPopup)
            OnSelectOK(WPARAM(m_crCurrent), 0);
        break;
    case VK_TAB:
        // Tab moves the focus to the stop before the owner. If the owner has no parent or there is
        // no other stop, the focus stays where it is.
        if (m_pOwner && m_pOwner->m_hWnd)
            if (HWND dialog = ::GetParent(m_pOwner->m_hWnd))
                if (HWND previous = previousTabStop(dialog, m_pOwner->m_hWnd))
                    ::SetFocus(previous);
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const bool back = nChar == VK_LEFT || nChar == VK_UP;
        // Steps by cell index, not by position on screen, and wraps round: from 143 forward to 0,
        // from 0 back to 143.
        const int next = back ? (i == 0 ? kCellCount - 1 : i - 1) : (i == kCellCount - 1 ? 0 : i + 1);
        SetRGB(m_cells[next].GetColor());
        // Posted directly instead of through OnSelectOK, which would hide a popup after the first
        // arrow key.
        if (m_pOwner && m_pOwner->m_hWnd)
            m_pOwner->PostMessage(FOM_SELECTOK, WPARAM(m_cells[next].GetColor()), 0);
        break;
    }
    default:
        break;
    }
}

// ---- invalidation and capture ----

void CFODropPaletteControl::UpdateCustom() { InvalRect(m_rcCustomBar); }

void CFODropPaletteControl::InvalRect(const CRect& rc)
{
    if (m_pOwner && m_pOwner->m_hWnd) {
        // The selection mark reaches one pixel beyond a cell or the button, so the area is
        // enlarged to cover it as well.
        CRect r = grown(rc, 2);
        m_pOwner->InvalidateRect(&r, TRUE);
    }
}

void CFODropPaletteControl::Invalidate(BOOL bErase)
{
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->Invalidate(bErase);
}

void CFODropPaletteControl::CaptureMouse(BOOL bCapture)
{
    if (bCapture) {
        if (m_pOwner && m_pOwner->m_hWnd)
            m_pOwner->SetCapture();
    } else {
        // Releasing needs no owner, so it also works after the owner has been cleared.
        ReleaseCapture();
    }
}

// ---- colour conversions ----

void CFODropPaletteControl::ConvertRGBToHSL(COLORREF cr, double* hue, double* saturation, double* lightness)
{
    const double r = GetRValue(cr) / 255.0, g = GetGValue(cr) / 255.0, b = GetBValue(cr) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // Greys have no spread to divide by, so they keep hue 0 and saturation 0.
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        double h6 = mx == r ? (g - b) / d : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
        h = h6 / 6;
        // Reds leaning towards blue come out negative: RGB(255, 0, 102) gives -0.067, which
        // becomes 0.933.
        if (h < 0)
            h += 1;
    }
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (lightness)
        *lightness = l;
}

// Computes one channel from a hue in degrees: it rises from m1 to m2 up to 60, holds until 180,
// falls until 240 and then stays at m1.
BYTE CFODropPaletteControl::GetRGBFromHue(float m1, float m2, float hue)
{
    // One turn is corrected at most, which is enough for a hue of 0 to 360 shifted by 120 either
    // way.
    if (hue > 360)
        hue -= 360;
    if (hue < 0)
        hue += 360;
    float v;
    if (hue < 60)
        v = m1 + (m2 - m1) * hue / 60;
    else if (hue < 180)
        v = m2;
    else if (hue < 240)
        v = m1 + (m2 - m1) * (240 - hue) / 60;
    else
        v = m1;
    // Truncates rather than rounds, so 0.5 gives 127.
    return BYTE(int(v * 255));
}

COLORREF CFODropPaletteControl::GetRGBFromHLSExtend(double hue, double lightness, double saturation)
{
    if (saturation == 0) {
        const BYTE v = BYTE(int(lightness * 255));
        return RGB(v, v, v);
    }
    // m2 is the highest channel value and m1 the lowest, with the lightness halfway between. Hue
    // 120, lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0, and the three shifted hues yield
    // RGB(0, 255, 0).
    const double m2 = lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    return RGB(GetRGBFromHue(float(m1), float(m2), float(hue + 120)), GetRGBFromHue(float(m1), float(m2), float(hue)),
               GetRGBFromHue(float(m1), float(m2), float(hue - 120)));
}

COLORREF CFODropPaletteControl::GetRGBFromHLS(double hue, double lightness, double saturation)
{
    return GetRGBFromHLSExtend(hue * 360.0, lightness, saturation);
}

int CFODropPaletteControl::GetAngleFromPoint(int dx, int dy)
{
    // Whole degrees from -180 to 180, truncated towards zero. With y growing downwards, positive
    // angles run clockwise: (0, 1) gives 90. The point (0, 0) gives 0.
    return int(std::atan2(double(dy), double(dx)) * 180 / 3.14159265358979);
}

// ---- drawing helpers ----

void CFODropPaletteControl::DrawRect(CDC* pDC, const CRect& rc)
{
    pDC->MoveTo(rc.left, rc.top);
    pDC->LineTo(rc.right - 1, rc.top);
    pDC->LineTo(rc.right - 1, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.top);
}

void CFODropPaletteControl::DrawRect(CDC* pDC, const CRect& rc, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* old = pDC->SelectObject(&pen);
    DrawRect(pDC, rc);
    // The old pen has to be back in the DC before the local one is destroyed at the end of the
    // scope. The other coloured overloads follow the same order.
    pDC->SelectObject(old);
}

// Unlike the CRect overload, this one includes the far edges: x = 0 with cx = 10 touches pixels 0
// to 10.
void CFODropPaletteControl::DrawRect(CDC* pDC, int x, int y, int cx, int cy)
{
    pDC->MoveTo(x, y);
    pDC->LineTo(x + cx, y);
    pDC->LineTo(x + cx, y + cy);
    pDC->LineTo(x, y + cy);
    pDC->LineTo(x, y);
}

void CFODropPaletteControl::DrawRect(CDC* pDC, int x, int y, int cx, int cy, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* old = pDC->SelectObject(&pen);
    DrawRect(pDC, x, y, cx, cy);
    pDC->SelectObject(old);
}

void CFODropPaletteControl::DrawLine(CDC* pDC, CPoint a, CPoint b) { DrawLine(pDC, a.x, a.y, b.x, b.y); }

void CFODropPaletteControl::DrawLine(CDC* pDC, CPoint a, CPoint b, COLORREF cr) { DrawLine(pDC, a.x, a.y, b.x, b.y, cr); }

// LineTo leaves out its end point, so the pixel at (x2, y2) is not drawn.
void CFODropPaletteControl::DrawLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

void CFODropPaletteControl::DrawLine(CDC* pDC, int x1, int y1, int x2, int y2, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* old = pDC->SelectObject(&pen);
    DrawLine(pDC, x1, y1, x2, y2);
    pDC->SelectObject(old);
}

void CFODropPaletteControl::DrawCircle(CDC* pDC, int x, int y, int radius)
{
    // Equal start and end points make Arc draw the complete ellipse.
    pDC->Arc(x - radius, y - radius, x + radius, y + radius, x, y - radius, x, y - radius);
}

void CFODropPaletteControl::DrawCircle(CDC* pDC, int x, int y, int radius, COLORREF cr)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* old = pDC->SelectObject(&pen);
    DrawCircle(pDC, x, y, radius);
    pDC->SelectObject(old);
}

// ---- document-style persistence (nothing is stored) ----

CFile* CFODropPaletteControl::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto* file = new CMirrorFile;
    if (!file->Open(lpszFileName, nOpenFlags, pError)) {
        delete file;
        return nullptr;
    }
    return file;
}

// If Close throws, the delete is not reached and the file still belongs to the caller, which then
// calls again with bAbort set. This way the object is deleted once.
void CFODropPaletteControl::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (pFile == nullptr)
        return;
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

BOOL CFODropPaletteControl::OpenDocument(LPCTSTR lpszPathName)
{
    CFileException error;
    CFile* file = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error);
    if (file == nullptr)
        return FALSE;
    try {
        CArchive ar(file, CArchive::load, 4096);
        // An empty file counts as a successful open without Serialize being called.
        if (file->GetLength() != 0)
            Serialize(ar);
        // Closing detaches the archive from the file, which ReleaseFile deletes while ar is still
        // in scope.
        ar.Close();
        ReleaseFile(file, FALSE);
    } catch (CException* e) {
        ReleaseFile(file, TRUE);
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CFODropPaletteControl::SaveDocument(LPCTSTR lpszPathName)
{
    CFileException error;
    // The write flag sends the data to the temporary file, so the target keeps its content until
    // ReleaseFile closes it successfully.
    CFile* file = GetFile(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error);
    if (file == nullptr)
        return FALSE;
    try {
        CArchive ar(file, CArchive::store, 4096);
        Serialize(ar);
        // The archive's buffer must reach the file before the file is closed and moved over the
        // target.
        ar.Close();
        ReleaseFile(file, FALSE);
    } catch (CException* e) {
        // Discards the temporary file. The archive has already been destroyed on leaving the try
        // block, so it no longer uses the file.
        ReleaseFile(file, TRUE);
        e->Delete();
        return FALSE;
    }
    return TRUE;
}
