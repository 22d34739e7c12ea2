#include "apps/qvcalc/formatdlg/ColorCtrl.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>

namespace qvcalc {

namespace {

constexpr UINT CSSTR_NO_COLOUR = 10422;

RECT CellRect(int column, int row)
{
    const int x = 3 + 18 * column, y = 36 + 18 * row + (row >= 5 ? 10 : 0);
    return RECT{x, y, x + 12, y + 12};
}

int EntryOf(int column, int row)
{
    return row < 5 ? column + 8 * row + 16 : column + 8 * (row - 5);
}

// The cell showing the entry; row -1 for no colour (or an entry not shown).
POINT CellOf(int entry)
{
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 8; ++column)
            if (EntryOf(column, row) == entry)
                return POINT{column, row};
    return POINT{0, -1};
}

} // namespace

int CSColorCtrl::NearestColorIndex(COLORREF rgb)
{
    int best = 0, bestDistance = -1;
    for (int i = 0; i < 56; ++i) {
        const COLORREF c = PaletteIndexToRGB(i);
        const int d = std::abs(int(GetRValue(c)) - int(GetRValue(rgb))) +
                      std::abs(int(GetGValue(c)) - int(GetGValue(rgb))) +
                      std::abs(int(GetBValue(c)) - int(GetBValue(rgb)));
        if (d == 0)
            return i;
        if (bestDistance < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

COLORREF CSColorCtrl::GetSelectedColor() const
{
    return selection < 0 ? RGB(255, 255, 255) : (PaletteIndexToRGB(selection) & 0xFFFFFF);
}

void CSColorCtrl::SelectPaletteIndex(int index)
{
    selection = NearestColorIndex(PaletteIndexToRGB(index));
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CSColorCtrl::GetNormalizedSelection() const
{
    return NearestColorIndex(selection < 0 ? RGB(255, 255, 255) : PaletteIndexToRGB(selection));
}

int CSColorCtrl::HitTest(int x, int y, int unchanged)
{
    if (x >= 3 && x <= 141 && y >= 3 && y <= 33)
        return -1;
    int dx = x - 3, dy = y - 36;
    if (dx < 0 || dy < 0)
        return unchanged;
    const int column = dx / 18;
    int row = dy / 18;
    if (column > 7 || row > 4) {
        row = (dy - 10) / 18;
        dy -= 10;
    }
    if (column > 7 || row > 6 || dy < 0 || dx % 18 > 12 || dy % 18 > 12)
        return unchanged;
    return (column + 8 * row + 16) % 56;
}

int CSColorCtrl::KeyTarget(int selection, UINT key)
{
    const POINT at = CellOf(selection);
    int column = int(at.x), row = selection < 0 ? -1 : int(at.y);
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        // Along the rows, on from one row's end to the next one's start; none before the first.
        const int order = row < 0 ? -1 : row * 8 + column;
        const int next = std::clamp(order + (key == VK_LEFT ? -1 : 1), -1, 55);
        return next < 0 ? -1 : EntryOf(next % 8, next / 8);
    }
    case VK_UP: return row <= 0 ? -1 : EntryOf(column, row - 1);
    case VK_DOWN: return EntryOf(column, std::min(row + 1, 6));
    case VK_HOME: return EntryOf(0, 0);
    case VK_END: return EntryOf(7, 6);
    default: return -2;
    }
}

void CSColorCtrl::Choose(int index)
{
    selection = index;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_hWnd));
}

void CSColorCtrl::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    const RECT box{3, 3, 141, 30};
    if (selection < 0) {
        HBRUSH grey = CreateSolidBrush(RGB(220, 220, 220));
        FillRect(dc, &box, grey);
        DeleteObject(grey);
        FrameRect(dc, &box, shadow);
        if (::GetFocus() == m_hWnd) {
            RECT focus = box;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    } else {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(dc, &box, black);
        DeleteObject(black);
    }
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 8; ++column) {
            const RECT cell = CellRect(column, row);
            const int entry = EntryOf(column, row);
            if (entry == selection) {
                RECT plate = cell;
                InflateRect(&plate, 3, 3);
                HBRUSH grey = CreateSolidBrush(RGB(220, 220, 220));
                FillRect(dc, &plate, grey);
                DeleteObject(grey);
                FrameRect(dc, &plate, shadow);
                if (::GetFocus() == m_hWnd) {
                    InflateRect(&plate, 2, 2);
                    DrawFocusRect(dc, &plate);
                }
            }
            HBRUSH fill = CreateSolidBrush(PaletteIndexToRGB(entry));
            FillRect(dc, &cell, fill);
            DeleteObject(fill);
            FrameRect(dc, &cell, shadow);
        }
    DeleteObject(shadow);
    CString text;
    text.LoadString(CSSTR_NO_COLOUR);
    const int mode = SetBkMode(dc, TRANSPARENT);
    RECT r = box;
    DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, mode);
}

LRESULT CSColorCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ::InvalidateRect(m_hWnd, nullptr, FALSE); break;
    case WM_KEYDOWN:
        // The arrows, Home and End choose as a click does; Space chooses the colour shown.
        if (wParam == VK_SPACE) {
            Choose(selection);
            return 0;
        }
        if (const int to = KeyTarget(selection, UINT(wParam)); to != -2) {
            Choose(to);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        if (::GetFocus() != m_hWnd)
            ::SetFocus(m_hWnd);
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        const int hit = HitTest(x, y, -2);
        if (hit == -2)
            return 0;
        Choose(hit);
        break;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace qvcalc
