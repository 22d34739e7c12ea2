/*
 * Shows a grid of colour swatches with one selection, m_nSelected, where -1 means no colour and 0
 * to 55 index Colors. SetColor and a click both change that index and repaint; the click also
 * tells the parent, which can then call GetColor. SwatchRect lays out the grid for painting, while
 * OnLButtonDown works the same geometry backwards with its own arithmetic, so a change to spacing
 * has to be made in both.
 */
#include "libs/qvctrls/colour/SColorCtrl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <cstdlib>

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. The last eight
// entries repeat earlier colours; GetColorIndex does not search them, so they become selected by a
// click alone.
COLORREF CSColorCtrl::Colors[56] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x969696,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
    0xFF8080, 0x602080, 0xC0FFFF, 0xE0E0A0, 0x800060, 0x8080FF, 0xC08000, 0xFFC0C0,
    0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,
};

COLORREF CSColorCtrl::SysColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                       0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

BEGIN_MESSAGE_MAP(CSColorCtrl, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSColorCtrl::CSColorCtrl() : m_strNoColor(u"No Color") {}

CSColorCtrl::~CSColorCtrl() = default;

COLORREF CSColorCtrl::GetColor() const { return m_nSelected < 0 ? CLR_QV_NOCOLOR : Colors[m_nSelected]; }

void CSColorCtrl::SetColor(COLORREF cr)
{
    // The no-colour value must be caught before the search, which would read its low three bytes
    // as white and answer 39. Without a window the index is just stored and shows at the first
    // paint.
    m_nSelected = cr == CLR_QV_NOCOLOR ? -1 : GetColorIndex(cr);
    if (m_hWnd)
        Invalidate(FALSE);
}

int CSColorCtrl::GetColorIndex(COLORREF cr) const
{
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 48; ++i) {
        // The sum is at most 765, so the first swatch always replaces the starting distance. For
        // 0x0000FA the nearest is 0x0000FF, 5 away, at index 16.
        const int d = std::abs(int(GetRValue(Colors[i])) - int(GetRValue(cr))) +
                      std::abs(int(GetGValue(Colors[i])) - int(GetGValue(cr))) +
                      std::abs(int(GetBValue(Colors[i])) - int(GetBValue(cr)));
        if (d == 0)
            return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

CRect CSColorCtrl::SwatchRect(int index) const
{
    const int row = index / 8, column = index % 8;
    const int x = 3 + column * m_nColumnPitch;
    // The last two rows are set 10 pixels lower. Index 43 is row 5, column 3: x = 3 + 54 = 57 and
    // y = 36 + 90 + 10 = 136.
    const int y = m_nNoColorHeight + 6 + row * m_nRowPitch + (row >= 5 ? 10 : 0);
    return CRect(x, y, x + m_nCellWidth, y + m_nCellHeight);
}

void CSColorCtrl::Notify()
{
    // SendMessage returns after the parent has handled the click, so m_nSelected must be set
    // before Notify is called.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_hWnd));
}

void CSColorCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (CRect(3, 3, 3 + m_nNoColorWidth, 3 + m_nNoColorHeight).PtInRect(point)) {
        m_nSelected = -1;
        Invalidate(FALSE);
        Notify();
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    const int x = point.x - 3;
    int y = point.y - (m_nNoColorHeight + 6);
    // Division truncates towards zero, so without this test a point just left of or above the grid
    // would count as column or row 0.
    if (x < 0 || y < 0)
        return;
    const int column = x / m_nColumnPitch, dx = x % m_nColumnPitch;
    int row = y / m_nRowPitch, dy = y % m_nRowPitch;
    if (column > 7 || row > 4) {
        // Rows 5 and 6 stand 10 pixels further down.
        y -= 10;
        row = y / m_nRowPitch;
        dy = y % m_nRowPitch;
    }
    if (column > 7 || row > 6 || y < 0 || dx > m_nCellWidth || dy > m_nCellHeight)
        return; // a gap: nothing, not even the default handling
    m_nSelected = column + 8 * row;
    Invalidate(FALSE);
    Notify();
    CWnd::OnLButtonDown(nFlags, point);
}

void CSColorCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    auto swatch = [&](int i) {
        CRect r = SwatchRect(i);
        dc.FillSolidRect(&r, Colors[i]);
        dc.Draw3dRect(&r, shadow, shadow);
    };
    for (int i = 0; i < 56; ++i)
        swatch(i);
    CRect button(3, 3, 3 + m_nNoColorWidth, m_nNoColorHeight);
    CRect caption = button;
    if (m_nSelected < 0) {
        dc.FillSolidRect(&button, RGB(0xDC, 0xDC, 0xDC));
        dc.Draw3dRect(&button, shadow, hilite);
        caption.DeflateRect(3, 3);
        dc.DrawFocusRect(&caption);
    } else {
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(&button, &black);
        // The highlight covers the swatch painted earlier, so that swatch is drawn again on top.
        // It reaches 3 pixels into the 6-pixel gap and leaves the neighbours untouched.
        CRect around = SwatchRect(m_nSelected);
        around.InflateRect(3, 3);
        dc.FillSolidRect(&around, RGB(0xDC, 0xDC, 0xDC));
        dc.Draw3dRect(&around, shadow, hilite);
        swatch(m_nSelected);
    }
    CFont* font = nullptr;
    if (CWnd* parent = GetParent())
        font = CFont::FromHandle(reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT)));
    // Without a font from the parent the text keeps the font already in the device context.
    CFont* oldFont = font && font->m_hObject ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(m_strNoColor, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CSColorCtrl::OnSetFocus(CWnd* pOldWnd) { CWnd::OnSetFocus(pOldWnd); }

void CSColorCtrl::OnKillFocus(CWnd*) { Default(); }
