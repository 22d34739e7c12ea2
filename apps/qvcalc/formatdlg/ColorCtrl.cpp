#include "apps/qvcalc/formatdlg/ColorCtrl.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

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
        RECT focus = box;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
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
    if (message == WM_LBUTTONDOWN) {
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        const int hit = HitTest(x, y, -2);
        if (hit == -2)
            return 0;
        selection = hit;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace qvcalc
