#include "apps/qvcalc/formatdlg/BorderPage.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kStyleFlag = 0x200;   // << side
constexpr DWORD kColourFlag = 0x2000; // << side
constexpr DWORD kAllBorderFlags = 0x1FE00;

int Side(int slot)
{
    return slot - 1;
}

void SetEdge(CSCellFormat& r, int side, int style, int colour, bool dbl)
{
    r.flags |= (kStyleFlag | kColourFlag) << side;
    r.borders &= ~(DWORD(0xFF) << (8 * side));
    r.borders |= DWORD(style & 7) << (8 * side) | DWORD(colour & 31) << (8 * side + 3);
    r.extra = BYTE(dbl ? r.extra | (1 << side) : r.extra & ~(1 << side));
}

// Copies one side's style and colour, set or unset, from one record to another.
void CopyEdge(const CSCellFormat& from, CSCellFormat& to, int side)
{
    const DWORD style = kStyleFlag << side, colour = kColourFlag << side;
    if (from.flags & style) {
        to.flags |= style;
        to.borders = (to.borders & ~(DWORD(7) << (8 * side))) | (from.borders & (DWORD(7) << (8 * side)));
        to.extra = BYTE((to.extra & ~(1 << side)) | (from.extra & (1 << side)));
    } else {
        to.flags &= ~style;
        to.extra = BYTE(to.extra & ~(1 << side));
    }
    if (from.flags & colour) {
        to.flags |= colour;
        to.borders = (to.borders & ~(DWORD(31) << (8 * side + 3))) | (from.borders & (DWORD(31) << (8 * side + 3)));
    } else {
        to.flags &= ~colour;
    }
}

COLORREF EdgeColour(int colour)
{
    return colour >= 16 ? GetSysColor(COLOR_WINDOWTEXT) : PaletteIndexToRGB(colour);
}

void DrawLine(HDC dc, int style, COLORREF colour, int x1, int y1, int x2, int y2)
{
    const int width = CSBorderPage::LineWidth(style);
    if (width == 0)
        return;
    const int penStyle = style == 4 ? PS_DOT : style == 5 || style == 6 ? PS_DASH : style == 7 ? PS_DASHDOT : PS_SOLID;
    HPEN pen = CreatePen(penStyle, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace

CSBorderPage::CSBorderPage() : CXHelpPropertyPage(CSIDD_BORDER_PAGE)
{
    m_colour[kInner] = CSBORDER_AUTOMATIC;
}

CSBorderPage::~CSBorderPage() = default;

int CSBorderPage::SampleLength(int width)
{
    return width % 8 == 0 ? width - 8 : width - width % 8;
}

int CSBorderPage::LineWidth(int style)
{
    static const int kWidths[8] = {0, 1, 2, 3, 1, 1, 1, 1};
    return style >= 0 && style < 8 ? kWidths[style] : 0;
}

void CSBorderPage::LoadFromFormat(const CSFormat& format, DWORD mixed)
{
    m_outer = format;
    m_mixed = mixed;
    CSCellFormat& r = m_outer.Record();
    for (int slot = kLeft; slot <= kBottom; ++slot) {
        const int side = Side(slot);
        if (mixed & (kStyleFlag << side)) {
            m_style[size_t(slot)] = CSBORDER_UNCHANGED;
            r.flags &= ~(kStyleFlag << side);
        } else {
            m_style[size_t(slot)] = r.IsSet(kStyleFlag << side) ? BYTE(r.GetBorderStyle(side)) : 0;
        }
        m_double[size_t(slot)] = (r.extra >> side) & 1;
        if (mixed & (kColourFlag << side)) {
            m_colour[size_t(slot)] = CSBORDER_AUTOMATIC;
            r.flags &= ~(kColourFlag << side);
        } else {
            m_colour[size_t(slot)] = BYTE(r.GetBorderColor(side));
        }
    }
    m_allDouble = m_double[kLeft] && m_double[kTop] && m_double[kRight] && m_double[kBottom];
    m_style[kInner] = 0;
    m_colour[kInner] = CSBORDER_AUTOMATIC;
}

void CSBorderPage::Activate()
{
    m_visited = true;
    m_selected = -1;
    m_currentStyle = 0;
    const CSCellFormat& r = m_outer.Record();
    if ((m_mixed & 0x1E00) == 0) {
        int shared = -1;
        for (int slot = kLeft; slot <= kBottom; ++slot) {
            const int side = Side(slot), style = m_style[size_t(slot)];
            if (!r.IsSet(kStyleFlag << side) || style == 0 || style == CSBORDER_UNCHANGED)
                continue;
            shared = shared < 0 || shared == style ? style : 0;
        }
        m_currentStyle = std::max(shared, 0);
    }
    m_currentColour = CSBORDER_AUTOMATIC;
    if ((m_mixed & 0x1E000) == 0) {
        int shared = -1;
        for (int slot = kLeft; slot <= kBottom; ++slot) {
            const int colour = m_colour[size_t(slot)];
            if (!r.IsSet(kColourFlag << Side(slot)) || colour == CSBORDER_AUTOMATIC)
                continue;
            shared = shared < 0 || shared == colour ? colour : CSBORDER_AUTOMATIC;
        }
        if (shared >= 0)
            m_currentColour = shared;
    }
    if (m_currentColour == CSBORDER_AUTOMATIC)
        m_currentColour = 0;
    if (m_hWnd) {
        m_colourBox.SelectPaletteIndex(m_currentColour < 16 ? m_currentColour : 0);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CSBorderPage::ClickEdge(int slot)
{
    if (slot == kInner) {
        m_style[kInner] = m_style[kInner] == 0 ? BYTE(m_currentStyle) : 0;
        m_selected = kInner;
        m_colour[kInner] = BYTE(m_currentColour);
    } else {
        BYTE& style = m_style[size_t(slot)];
        if (style == 0 && (m_mixed & (kStyleFlag << Side(slot)))) {
            style = CSBORDER_UNCHANGED;
            m_selected = -1;
        } else {
            if (style != 0 && style != CSBORDER_UNCHANGED && m_colour[size_t(slot)] == m_currentColour &&
                style == m_currentStyle)
                style = 0;
            else
                style = BYTE(m_currentStyle);
            m_selected = slot;
        }
        m_colour[size_t(slot)] = BYTE(m_currentColour);
    }
    Repaint(CSIDC_BORDER_PREVIEW);
}

void CSBorderPage::ClickStyle(int style)
{
    if (style < 0 || style > 7)
        return;
    m_currentStyle = style;
    if (m_selected >= 0)
        m_style[size_t(m_selected)] = BYTE(style);
    Repaint(CSIDC_BORDER_PREVIEW);
}

void CSBorderPage::ChooseColour(int colour)
{
    if (colour < 0 || colour > 16 || colour == m_currentColour)
        return;
    m_currentColour = colour;
    if (m_selected >= 0)
        m_colour[size_t(m_selected)] = BYTE(colour);
    Repaint(CSIDC_BORDER_PREVIEW);
}

void CSBorderPage::ToggleAllDouble()
{
    m_allDouble = !m_allDouble;
    for (int slot = kLeft; slot <= kBottom; ++slot)
        m_double[size_t(slot)] = m_allDouble;
    if (m_hWnd) {
        CheckDlgButton(CSIDC_BORDER_ALL_DOUBLE, m_allDouble);
        for (const auto& [id, slot] : {std::pair{CSIDC_BORDER_DOUBLE_LEFT, kLeft}, {CSIDC_BORDER_DOUBLE_TOP, kTop},
                                       {CSIDC_BORDER_DOUBLE_RIGHT, kRight}, {CSIDC_BORDER_DOUBLE_BOTTOM, kBottom}})
            CheckDlgButton(id, m_double[size_t(slot)]);
    }
    Repaint(CSIDC_BORDER_PREVIEW);
}

void CSBorderPage::SetDouble(int slot, bool on)
{
    if (slot >= kLeft && slot <= kBottom)
        m_double[size_t(slot)] = on;
    Repaint(CSIDC_BORDER_PREVIEW);
}

void CSBorderPage::CommitEdges()
{
    if (!m_visited)
        return;
    CSCellFormat& outer = m_outer.Record();
    CSCellFormat& inner = m_inner.Record();
    outer.flags &= ~kAllBorderFlags;
    inner.flags &= ~kAllBorderFlags;
    for (int slot = kLeft; slot <= kBottom; ++slot) {
        const BYTE style = m_style[size_t(slot)];
        if (style != CSBORDER_UNCHANGED)
            SetEdge(outer, Side(slot), style, m_colour[size_t(slot)], m_double[size_t(slot)]);
    }
    if (m_style[kInner] != CSBORDER_UNCHANGED)
        for (int slot = kLeft; slot <= kBottom; ++slot)
            SetEdge(inner, Side(slot), m_style[kInner], m_colour[kInner], m_double[size_t(slot)]);
}

void CSBorderPage::WriteOuterToFormat(CSFormat& result)
{
    CommitEdges();
    for (int side = 0; side < 4; ++side)
        CopyEdge(m_outer.Record(), result.Record(), side);
}

void CSBorderPage::WriteInnerToFormat(CSFormat& inner)
{
    CommitEdges();
    for (int side = 0; side < 4; ++side)
        CopyEdge(m_inner.Record(), inner.Record(), side);
}

// ---- the window ----

BOOL CSBorderPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    // The template's list gives its place and id to the picker of the palette's first 16 colours.
    if (HWND place = ::GetDlgItem(m_hWnd, CSIDC_BORDER_COLOUR)) {
        RECT r{};
        ::GetWindowRect(place, &r);
        POINT tl{r.left, r.top};
        ::ScreenToClient(m_hWnd, &tl);
        HWND after = ::GetWindow(place, GW_HWNDPREV);
        ::DestroyWindow(place);
        m_colourBox.SetSixteenColours();
        if (m_colourBox.Create(RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)}, this,
                               CSIDC_BORDER_COLOUR)) {
            ::SetWindowPos(m_colourBox.m_hWnd, after ? after : HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            m_colourBox.SelectPaletteIndex(m_currentColour < 16 ? m_currentColour : 0);
        }
    }
    return TRUE;
}

BOOL CSBorderPage::OnSetActive()
{
    Activate();
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSBorderPage::OnKillActive()
{
    CommitEdges();
    return CXHelpPropertyPage::OnKillActive();
}

int CSBorderPage::SlotOfControl(int id)
{
    switch (id) {
    case CSIDC_BORDER_INNER:
        return kInner;
    case CSIDC_BORDER_LEFT:
        return kLeft;
    case CSIDC_BORDER_TOP:
        return kTop;
    case CSIDC_BORDER_RIGHT:
        return kRight;
    case CSIDC_BORDER_BOTTOM:
        return kBottom;
    default:
        return -1;
    }
}

BOOL CSBorderPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (const int slot = SlotOfControl(id); slot >= 0 && code == BN_CLICKED) {
        ClickEdge(slot);
        return TRUE;
    }
    if (id >= CSIDC_BORDER_STYLE0 && id <= CSIDC_BORDER_STYLE0 + 7 && code == BN_CLICKED) {
        ClickStyle(id - CSIDC_BORDER_STYLE0);
        return TRUE;
    }
    if (id == CSIDC_BORDER_COLOUR && code == CBN_SELENDOK) {
        ChooseColour(m_colourBox.GetSelected());
        return TRUE;
    }
    if (id == CSIDC_BORDER_ALL_DOUBLE && code == BN_CLICKED) {
        ToggleAllDouble();
        return TRUE;
    }
    for (const auto& [box, slot] : {std::pair{CSIDC_BORDER_DOUBLE_LEFT, kLeft}, {CSIDC_BORDER_DOUBLE_TOP, kTop},
                                    {CSIDC_BORDER_DOUBLE_RIGHT, kRight}, {CSIDC_BORDER_DOUBLE_BOTTOM, kBottom}})
        if (id == box && code == BN_CLICKED) {
            SetDouble(slot, IsDlgButtonChecked(box) == BST_CHECKED);
            return TRUE;
        }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CSBorderPage::Repaint(int id)
{
    if (m_hWnd)
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::InvalidateRect(h, nullptr, TRUE);
}

void CSBorderPage::DrawButton(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &r, window);
    DeleteObject(window);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    const int id = int(item.CtlID);
    const int slot = SlotOfControl(id);
    const int style = slot >= 0 ? m_style[size_t(slot)] : id - CSIDC_BORDER_STYLE0;
    const int colour = slot >= 0 ? m_colour[size_t(slot)] : m_currentColour;
    if (style == CSBORDER_UNCHANGED) {
        // Unchanged: a checkerboard of alternate pixels.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2 + (y & 1); x < r.right - 2; x += 2)
                SetPixel(dc, x, y, GetSysColor(COLOR_WINDOWTEXT));
    } else {
        const int width = r.right - r.left, length = SampleLength(width);
        const int x = r.left + (width - length) / 2, y = (r.top + r.bottom) / 2;
        DrawLine(dc, style, EdgeColour(colour), x, y, x + length, y);
    }
    const bool selected = (slot >= 0 && slot == m_selected) || (slot < 0 && style == m_currentStyle);
    if (selected) {
        RECT sel = r;
        InflateRect(&sel, -3, -3);
        InvertRect(dc, &sel);
    }
    // The keyboard's place among the buttons shows, as on any button.
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

void CSBorderPage::PaintPreview(HDC dc, const RECT& client)
{
    HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &client, window);
    DeleteObject(window);
    const int w = client.right / 16 * 8, h = client.bottom / 16 * 8;
    const RECT cell{(client.right - w) / 2, (client.bottom - h) / 2, (client.right + w) / 2, (client.bottom + h) / 2};
    const COLORREF guide = GetSysColor(COLOR_BTNFACE);
    DrawLine(dc, 1, guide, 0, cell.top, client.right, cell.top);
    DrawLine(dc, 1, guide, 0, cell.bottom, client.right, cell.bottom);
    DrawLine(dc, 1, guide, cell.left, 0, cell.left, client.bottom);
    DrawLine(dc, 1, guide, cell.right, 0, cell.right, client.bottom);
    auto edge = [&](int slot, int style, int colour) {
        switch (slot) {
        case kLeft:
            DrawLine(dc, style, EdgeColour(colour), cell.left, cell.top, cell.left, cell.bottom);
            break;
        case kTop:
            DrawLine(dc, style, EdgeColour(colour), cell.left, cell.top, cell.right, cell.top);
            break;
        case kRight:
            DrawLine(dc, style, EdgeColour(colour), cell.right, cell.top, cell.right, cell.bottom);
            break;
        default:
            DrawLine(dc, style, EdgeColour(colour), cell.left, cell.bottom, cell.right, cell.bottom);
            break;
        }
    };
    for (int slot = kLeft; slot <= kBottom; ++slot) {
        const int own = m_style[size_t(slot)];
        if (own != 0 && own != CSBORDER_UNCHANGED)
            edge(slot, own, m_colour[size_t(slot)]);
        else if (m_style[kInner] != 0 && m_style[kInner] != CSBORDER_UNCHANGED)
            edge(slot, m_style[kInner], m_colour[kInner]);
    }
}

LRESULT CSBorderPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlID == CSIDC_BORDER_PREVIEW) {
            PaintPreview(item->hDC, item->rcItem);
            return TRUE;
        }
        if (item) {
            DrawButton(*item);
            return TRUE;
        }
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}
