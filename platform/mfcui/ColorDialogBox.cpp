/*
 * Runs the modal colour dialog and converts between RGB and hue, luminance and saturation in whole
 * numbers from 0 to 240. The dialog box holds the current colour in both forms; swatches,
 * spectrum, luminance bar and number fields all change it there. After a change, Changed rewrites
 * the fields and repaints the panels that show the colour. The panels keep no colour of their own
 * but read it back from the box when they paint. The result reaches the caller's structure only on
 * OK, while custom swatches are written as soon as they are added.
 */
#include "platform/mfcui/internal/ColorDialogBox.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <array>
#include <string>

namespace qvmfc {

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// One colour channel as a function of hue: it rises from n1 to n2 over 0 to 40, stays at n2 until
// 120, falls back until 160 and is n1 for the rest. Adding 20 before dividing by 40 rounds to
// nearest. The caller shifts the hue by a third of the circle for red and blue, so one wrap in
// either direction is enough.
int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

} // namespace

// Example: RGB(255, 128, 64) has maximum 255 and minimum 64, so l = (319 * 240 + 255) / 510 = 150
// and s = 240. Red is the maximum, so the hue is bd - gd = 40 - 27 = 13.
Hls RgbToHls(COLORREF rgb)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    Hls out;
    out.l = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys leave here because the steps below divide by the difference, which is zero for them.
    if (cMax == cMin) {
        out.s = 0;
        out.h = kHlsMax * 2 / 3; // no hue: the one the spectrum starts at
        return out;
    }
    const int sum = cMax + cMin, diff = cMax - cMin;
    // The two formulas scale the difference by the largest one possible at this luminance. Neither
    // divisor can be zero, since black and white have already returned.
    if (out.l <= kHlsMax / 2)
        out.s = (diff * kHlsMax + sum / 2) / sum;
    else
        out.s = (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rd = ((cMax - r) * (kHlsMax / 6) + diff / 2) / diff;
    const int gd = ((cMax - g) * (kHlsMax / 6) + diff / 2) / diff;
    const int bd = ((cMax - b) * (kHlsMax / 6) + diff / 2) / diff;
    if (r == cMax)
        out.h = bd - gd;
    else if (g == cMax)
        out.h = kHlsMax / 3 + rd - bd;
    else
        out.h = 2 * kHlsMax / 3 + gd - rd;
    // The hue is negative when red is the maximum and blue exceeds green: RGB(255, 0, 128) gives
    // 20 - 40 = -20, which becomes 220.
    if (out.h < 0)
        out.h += kHlsMax;
    if (out.h >= kHlsMax)
        out.h -= kHlsMax;
    return out;
}

// Not an exact inverse of RgbToHls, because both round. The hue 13, luminance 150 and saturation
// 240 computed from RGB(255, 128, 64) come back as RGB(255, 126, 64). Code that holds a colour in
// both forms should therefore keep the one the user gave and derive the other.
COLORREF HlsToRgb(Hls c)
{
    const int h = std::clamp(c.h, 0, kHlsMax), l = std::clamp(c.l, 0, kHlsMax), s = std::clamp(c.s, 0, kHlsMax);
    if (s == 0) {
        const int v = (l * kRgbMax + kHlsMax / 2) / kHlsMax;
        return RGB(v, v, v);
    }
    // m2 is the highest and m1 the lowest channel value, both on the 0 to 240 scale, with the
    // luminance midway between them. For l = 150 and s = 240 they are 240 and 60.
    const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                    : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * l - m2;
    auto channel = [&](int hue) {
        return std::clamp((hueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
    };
    return RGB(channel(h + kHlsMax / 3), channel(h), channel(h - kHlsMax / 3));
}

namespace {

// The platform's basic colours, row by row.
constexpr std::array<COLORREF, 48> kBasic = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// The six edit ids must stay consecutive and in this order: Changed reaches them as kHueEdit + i
// and pairs them with its array of values.
enum : int {
    kLumBar = 702,
    kHueEdit = 703,
    kSatEdit,
    kLumEdit,
    kRedEdit,
    kGreenEdit,
    kBlueEdit,
    kPreview = 709,
    kSpectrum = 710,
    kAddCustom = 712,
    kDefine = 719,
    kBasicGrid = 720,
    kCustomGrid = 721,
};

constexpr int kCompactWidth = 232;
constexpr int kFullWidth = 464;
constexpr int kHeight = 318;

void fill(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

void frame(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = ::CreateSolidBrush(c);
    ::FrameRect(dc, &r, b);
    ::DeleteObject(b);
}

void notifyParent(HWND h)
{
    ::SendMessageW(::GetParent(h), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(h), BN_CLICKED), reinterpret_cast<LPARAM>(h));
}

// A child window painted by its owner's rules; the base makes it and serves the paint.
class Panel : public CWnd {
public:
    BOOL Make(HWND parent, int id, RECT r, DWORD style)
    {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), u"",
                        DWORD(style | WS_CHILD | WS_VISIBLE), int(r.left), int(r.top), int(r.right - r.left),
                        int(r.bottom - r.top), parent, reinterpret_cast<HMENU>(INT_PTR(id)));
    }
    void Redraw()
    {
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    // A press captures the mouse, so a drag keeps reporting points after it leaves the panel.
    // Subclasses supply only Paint and Point; Point's last argument tells the press from the moves
    // that follow it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT rc{};
            ::GetClientRect(m_hWnd, &rc);
            Paint(dc, rc);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            ::SetCapture(m_hWnd);
            m_tracking = true;
            // The casts to short keep the sign: under capture, a pointer left of or above the
            // panel has negative coordinates.
            Point(short(LOWORD(lParam)), short(HIWORD(lParam)), true);
            return 0;
        case WM_MOUSEMOVE:
            if (m_tracking)
                Point(short(LOWORD(lParam)), short(HIWORD(lParam)), false);
            return 0;
        case WM_LBUTTONUP:
            if (m_tracking) {
                // Cleared before the capture is released, because ReleaseCapture itself brings a
                // WM_CAPTURECHANGED.
                m_tracking = false;
                ::ReleaseCapture();
            }
            return 0;
        // The capture can also be lost without a button release; the drag must end then, or later
        // moves would go on changing the colour.
        case WM_CAPTURECHANGED:
            m_tracking = false;
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw();
            break;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    virtual void Paint(HDC dc, RECT rc) = 0;
    virtual void Point(int, int, bool) {}
    bool m_tracking = false;
};

// A grid of swatches: arrows move the selection, a click selects; each change is a BN_CLICKED
// to the dialog.
class SwatchGrid : public Panel {
public:
    // The colours are not copied. The array must outlive the grid, and a change to it shows at the
    // next repaint.
    SwatchGrid(const COLORREF* colors, int count, int columns) : m_colors(colors), m_count(count), m_columns(columns) {}
    int Selected() const { return m_selected; }
    // An index out of range clears the selection, and clearing never notifies. Selecting the
    // current swatch again with notify set does send BN_CLICKED, which lets the space bar apply a
    // swatch once more.
    void Select(int index, bool notify)
    {
        m_selected = index >= 0 && index < m_count ? index : -1;
        Redraw();
        if (notify && m_selected >= 0)
            notifyParent(m_hWnd);
    }
    // The swatch holding the colour; -1 when none does.
    int Find(COLORREF c) const
    {
        // The first match wins when a colour occurs twice: RGB(64, 0, 64) is in the basic table at
        // 38 and 46, and 38 is returned.
        for (int i = 0; i < m_count; ++i)
            if ((m_colors[i] & 0xFFFFFF) == (c & 0xFFFFFF))
                return i;
        return -1;
    }
    RECT Cell(int i) const
    {
        RECT rc{};
        ::GetClientRect(m_hWnd, &rc);
        // Rounded up so that a partly filled last row gets its space. The basic grid has 48 / 8 =
        // 6 rows in 216 by 138 pixels, which makes cells of 27 by 23.
        const int rows = (m_count + m_columns - 1) / m_columns;
        const int w = int(rc.right) / m_columns, h = int(rc.bottom) / rows;
        const int x = (i % m_columns) * w, y = (i / m_columns) * h;
        return RECT{x, y, x + w, y + h};
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Asks the dialog manager to leave the arrow keys to the grid instead of moving the focus
        // with them.
        if (message == WM_GETDLGCODE)
            return DLGC_WANTARROWS;
        if (message == WM_KEYDOWN) {
            // Without a selection the keys start from swatch 0, the one Paint gives the focus
            // rectangle. A move past an edge stays where it is and does not wrap.
            int at = m_selected < 0 ? 0 : m_selected;
            switch (wParam) {
            case VK_LEFT:
                at = at > 0 ? at - 1 : at;
                break;
            case VK_RIGHT:
                at = at + 1 < m_count ? at + 1 : at;
                break;
            case VK_UP:
                at = at >= m_columns ? at - m_columns : at;
                break;
            case VK_DOWN:
                at = at + m_columns < m_count ? at + m_columns : at;
                break;
            case VK_SPACE:
                break;
            default:
                return CWnd::WindowProc(message, wParam, lParam);
            }
            Select(at, true);
            return 0;
        }
        return Panel::WindowProc(message, wParam, lParam);
    }

protected:
    void Paint(HDC dc, RECT) override
    {
        const bool focused = ::GetFocus() == m_hWnd;
        for (int i = 0; i < m_count; ++i) {
            RECT c = Cell(i);
            RECT swatch{c.left + 3, c.top + 3, c.right - 3, c.bottom - 3};
            if (i == m_selected)
                frame(dc, RECT{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1}, RGB(0, 0, 0));
            RECT edge = swatch;
            ::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            fill(dc, edge, m_colors[i] & 0xFFFFFF);
            if (focused && i == (m_selected < 0 ? 0 : m_selected))
                ::DrawFocusRect(dc, &c);
        }
    }
    void Point(int x, int y, bool first) override
    {
        // Only the press selects; dragging across other swatches changes nothing.
        if (!first)
            return;
        ::SetFocus(m_hWnd);
        for (int i = 0; i < m_count; ++i) {
            RECT c = Cell(i);
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
                Select(i, true);
                return;
            }
        }
    }

private:
    const COLORREF* m_colors;
    int m_count, m_columns;
    int m_selected = -1;
};

class ColorDialogBox;

// The hue (across) and saturation (up) at middle luminance, with a cross at the current pair.
class Spectrum : public Panel {
public:
    explicit Spectrum(ColorDialogBox& box) : m_box(box) {}

protected:
    void Paint(HDC dc, RECT rc) override;
    void Point(int x, int y, bool) override;

private:
    ColorDialogBox& m_box;
};

// The luminance of the current hue and saturation from white (top) to black, the arrow at the
// current luminance.
class LumBar : public Panel {
public:
    explicit LumBar(ColorDialogBox& box) : m_box(box) {}
    static constexpr int kBarWidth = 12;

protected:
    void Paint(HDC dc, RECT rc) override;
    void Point(int x, int y, bool) override;

private:
    ColorDialogBox& m_box;
};

// The colour chosen: the colour itself and its nearest solid one, side by side.
class Preview : public Panel {
public:
    explicit Preview(ColorDialogBox& box) : m_box(box) {}

protected:
    void Paint(HDC dc, RECT rc) override;

private:
    ColorDialogBox& m_box;
};

class ColorDialogBox : public CommonDialogBox {
public:
    // The custom grid works directly on the caller's 16 colours, or on the box's own array when
    // none are passed. That array has to be declared before the grid, whose constructor takes its
    // address.
    explicit ColorDialogBox(CHOOSECOLORW& cc)
        : m_cc(cc), m_basic(kBasic.data(), int(kBasic.size()), 8),
          m_customGrid(cc.lpCustColors ? cc.lpCustColors : m_ownCustom.data(), 16, 8), m_spectrum(*this),
          m_lumBar(*this), m_preview(*this)
    {
        m_ownCustom.fill(RGB(255, 255, 255));
    }

    COLORREF Color() const { return m_color; }
    const Hls& Current() const { return m_hls; }
    // The given triple is stored as it is and not recomputed from RGB. Dragging the luminance down
    // to black and up again thus keeps hue and saturation, which RGB(0, 0, 0) could not give back.
    void SetHls(Hls hls)
    {
        m_hls = hls;
        m_color = HlsToRgb(hls);
        Changed();
    }
    // Derives the triple but keeps the RGB value exactly as given, so a chosen swatch is returned
    // without rounding.
    void SetColor(COLORREF c)
    {
        m_color = c & 0xFFFFFF;
        m_hls = RgbToHls(m_color);
        Changed();
    }

protected:
    void OnInit() override
    {
        Add(u"Static", u"&Basic colors:", SS_LEFT, -1, 8, 8, 216, 16);
        m_basic.Make(m_hWnd, kBasicGrid, RECT{8, 26, 224, 164}, WS_TABSTOP | WS_GROUP);
        Add(u"Static", u"&Custom colors:", SS_LEFT, -1, 8, 172, 216, 16);
        m_customGrid.Make(m_hWnd, kCustomGrid, RECT{8, 190, 224, 236}, WS_TABSTOP | WS_GROUP);
        HWND define = Add(u"Button", u"&Define Custom Colors >>", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kDefine, 8,
                          246, 216, 24);
        Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 8, 284, 70, 24);
        Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 84, 284, 70, 24);

        m_spectrum.Make(m_hWnd, kSpectrum, RECT{240, 8, 422, 178}, 0);
        m_lumBar.Make(m_hWnd, kLumBar, RECT{430, 4, 456, 182}, 0);
        m_preview.Make(m_hWnd, kPreview, RECT{240, 188, 300, 232}, 0);
        Add(u"Static", u"Color|S&olid", SS_LEFT, -1, 240, 236, 64, 16);
        // The tables of labels and edits are made in pairs, each label just before its edit,
        // because the dialog manager passes a label's mnemonic on to the next control that can
        // take the focus.
        const struct {
            const char16_t* label;
            int id, x, y;
        } fields[] = {
            {u"Hu&e:", kHueEdit, 306, 188}, {u"&Sat:", kSatEdit, 306, 214}, {u"&Lum:", kLumEdit, 306, 240},
            {u"&Red:", kRedEdit, 384, 188}, {u"&Green:", kGreenEdit, 384, 214}, {u"Bl&ue:", kBlueEdit, 384, 240},
        };
        for (const auto& f : fields) {
            m_right.push_back(Add(u"Static", f.label, SS_RIGHT, -1, f.x, f.y + 3, 38, 16));
            m_right.push_back(Add(u"Edit", u"", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, f.id,
                                  f.x + 40, f.y, 34, 22));
            ::SendMessageW(Item(f.id), EM_LIMITTEXT, 3, 0);
        }
        m_right.push_back(Add(u"Button", u"&Add to Custom Colors", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kAddCustom,
                              240, 284, 216, 24));
        m_right.push_back(m_spectrum.m_hWnd);
        m_right.push_back(m_lumBar.m_hWnd);
        m_right.push_back(m_preview.m_hWnd);
        // The label under the preview was created right after it and its handle was not kept, so
        // it is found as the next sibling. A control created between the two would be hidden and
        // shown in its place.
        m_right.push_back(::GetWindow(m_preview.m_hWnd, GW_HWNDNEXT));

        COLORREF initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult & 0xFFFFFF : RGB(0, 0, 0);
        m_color = initial;
        m_hls = RgbToHls(initial);
        // The starting colour is marked in one grid at most, the basic one first. No notification
        // is sent, as the colour is already set.
        if (int at = m_basic.Find(initial); at >= 0)
            m_basic.Select(at, false);
        else if (int custom = m_customGrid.Find(initial); custom >= 0 && (m_cc.Flags & CC_RGBINIT))
            m_customGrid.Select(custom, false);
        // Has to follow the creation of the fields and panels it updates.
        Changed();
        if (m_cc.Flags & CC_PREVENTFULLOPEN)
            ::EnableWindow(define, FALSE);
        // Also called with false, to hide the right half made above and to set the compact size.
        // CC_PREVENTFULLOPEN outweighs CC_FULLOPEN.
        Open((m_cc.Flags & CC_FULLOPEN) != 0 && !(m_cc.Flags & CC_PREVENTFULLOPEN));
    }

    BOOL OnItemCommand(int id, int code, HWND control) override
    {
        switch (id) {
        case kBasicGrid:
            if (m_basic.Selected() >= 0) {
                // Choosing in one grid clears the other, so at most one of them shows the source
                // of the colour.
                m_customGrid.Select(-1, false);
                SetColor(kBasic[size_t(m_basic.Selected())]);
            }
            return TRUE;
        case kCustomGrid:
            if (m_customGrid.Selected() >= 0) {
                m_basic.Select(-1, false);
                SetColor(Custom()[m_customGrid.Selected()]);
            }
            return TRUE;
        case kDefine:
            Open(true);
            // The button is disabled now: the focus moves on and OK is the default again.
            if (HWND hue = Item(kHueEdit))
                DialogSetFocus(hue);
            DialogShowDefault(m_hWnd, nullptr);
            return TRUE;
        case kAddCustom: {
            // Goes into the selected custom swatch, or else into the next one in turn. The swatch
            // after it is then selected, so repeated adds fill the row one by one; after swatch 15
            // comes swatch 0.
            int at = m_customGrid.Selected() >= 0 ? m_customGrid.Selected() : m_nextCustom;
            Custom()[at] = m_color;
            m_nextCustom = (at + 1) % 16;
            // Must not notify: the handler would load that swatch's old colour and replace the one
            // just added as the current colour.
            m_customGrid.Select(m_nextCustom, false);
            m_basic.Select(-1, false);
            return TRUE;
        }
        case kHueEdit:
        case kSatEdit:
        case kLumEdit:
        case kRedEdit:
        case kGreenEdit:
        case kBlueEdit:
            // Text set by Changed also raises EN_CHANGE. Without the flag those messages would be
            // taken for typing and start another conversion.
            if (code == EN_CHANGE && !m_updating)
                FieldChanged(id);
            return TRUE;
        default:
            return CommonDialogBox::OnItemCommand(id, code, control);
        }
    }

    BOOL OnOk() override
    {
        // The only write to the result, so Cancel leaves the caller's value alone. Custom swatches
        // already added are not taken back.
        m_cc.rgbResult = m_color;
        return TRUE;
    }

private:
    // Must pick the same array as the constructor gave to the custom grid, or added colours would
    // not appear there.
    COLORREF* Custom() { return m_cc.lpCustColors ? m_cc.lpCustColors : m_ownCustom.data(); }

    void Open(bool open)
    {
        m_open = open;
        for (HWND h : m_right)
            if (h)
                ::ShowWindow(h, open ? SW_SHOWNA : SW_HIDE);
        // Nothing closes the right half again, so the button has no further use once it is open.
        if (open)
            ::EnableWindow(Item(kDefine), FALSE);
        // The sizes are for the client area; the frame is added for the window's current styles.
        // The position is kept, so the window grows to the right and downwards.
        RECT frameRect{0, 0, open ? kFullWidth : kCompactWidth, kHeight};
        ::AdjustWindowRectEx(&frameRect, DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, int(frameRect.right - frameRect.left),
                       int(frameRect.bottom - frameRect.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // An empty field counts as 0, and reading stops at the first character that is not a digit.
    // The fields are limited to three characters, so the sum stays small.
    int FieldValue(int id) const
    {
        WCHAR text[8] = {};
        ::GetWindowTextW(Item(id), text, 8);
        int v = 0;
        for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p)
            v = v * 10 + (*p - u'0');
        return v;
    }

    void FieldChanged(int id)
    {
        if (id == kHueEdit || id == kSatEdit || id == kLumEdit) {
            // Typed values are capped here, while the field keeps its text: 999 in the hue field
            // works as 239. Hue ends at 239 because 240 would be the same point of the circle as
            // 0.
            Hls hls{std::min(FieldValue(kHueEdit), kHlsMax - 1), std::min(FieldValue(kLumEdit), kHlsMax),
                    std::min(FieldValue(kSatEdit), kHlsMax)};
            m_hls = hls;
            m_color = HlsToRgb(hls);
        } else {
            m_color = RGB(std::min(FieldValue(kRedEdit), kRgbMax), std::min(FieldValue(kGreenEdit), kRgbMax),
                          std::min(FieldValue(kBlueEdit), kRgbMax));
            m_hls = RgbToHls(m_color);
        }
        // Only the basic grid follows typed colours. A selected custom swatch stays selected, so
        // the add button can store the edited colour in it.
        m_basic.Select(m_basic.Find(m_color), false);
        Changed(id);
    }

    // Shows the current colour everywhere; the field being typed into keeps its text.
    void Changed(int typing = 0)
    {
        m_updating = true;
        const int values[] = {m_hls.h, m_hls.s, m_hls.l, GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)};
        for (int i = 0; i < 6; ++i) {
            const int id = kHueEdit + i;
            // The default typing value of 0 matches no field id, so all six are refreshed.
            // Rewriting the field in use would disturb the user halfway through a number.
            if (HWND h = Item(id); h && id != typing) {
                const std::string digits = std::to_string(values[i]);
                const std::u16string text(digits.begin(), digits.end());
                WCHAR shown[8] = {};
                ::GetWindowTextW(h, shown, 8);
                if (text != shown)
                    ::SetWindowTextW(h, text.c_str());
            }
        }
        m_updating = false;
        m_spectrum.Redraw();
        m_lumBar.Redraw();
        m_preview.Redraw();
    }

    CHOOSECOLORW& m_cc;
    std::array<COLORREF, 16> m_ownCustom{};
    SwatchGrid m_basic;
    SwatchGrid m_customGrid;
    Spectrum m_spectrum;
    LumBar m_lumBar;
    Preview m_preview;
    std::vector<HWND> m_right;
    COLORREF m_color = 0;
    Hls m_hls;
    bool m_open = false;
    bool m_updating = false;
    int m_nextCustom = 0;
};

void Spectrum::Paint(HDC dc, RECT rc)
{
    const int w = int(rc.right), h = int(rc.bottom);
    constexpr int step = 5;
    for (int y = 0; y < h; y += step)
        for (int x = 0; x < w; x += step) {
            // Paints blocks of 5 by 5 pixels, each in the colour of its top left corner. In a
            // panel 182 wide, x = 90 gives hue 90 * 240 / 182 = 118. The top row has full
            // saturation.
            Hls c{std::min(x * kHlsMax / std::max(w, 1), kHlsMax - 1), kHlsMax / 2,
                  kHlsMax - std::min(y * kHlsMax / std::max(h, 1), kHlsMax)};
            fill(dc, RECT{x, y, std::min(x + step, w), std::min(y + step, h)}, HlsToRgb(c));
        }
    const Hls& cur = m_box.Current();
    // The reverse of the mapping in Point. The four bars around this position leave the middle
    // open, so the colour under the cross can be seen.
    const int cx = cur.h * w / kHlsMax, cy = (kHlsMax - cur.s) * h / kHlsMax;
    fill(dc, RECT{cx - 9, cy - 1, cx - 3, cy + 2}, RGB(0, 0, 0));
    fill(dc, RECT{cx + 4, cy - 1, cx + 10, cy + 2}, RGB(0, 0, 0));
    fill(dc, RECT{cx - 1, cy - 9, cx + 2, cy - 3}, RGB(0, 0, 0));
    fill(dc, RECT{cx - 1, cy + 4, cx + 2, cy + 10}, RGB(0, 0, 0));
}

void Spectrum::Point(int x, int y, bool)
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    const int w = std::max(int(rc.right), 1), h = std::max(int(rc.bottom), 1);
    Hls c = m_box.Current();
    // Clamped because a captured drag can lie outside the panel. In the panel of 182 by 170, a
    // press at (91, 85) gives hue 120 and saturation 120.
    c.h = std::clamp(x * kHlsMax / w, 0, kHlsMax - 1);
    c.s = std::clamp(kHlsMax - y * kHlsMax / h, 0, kHlsMax);
    if (c.l == 0 || c.l == kHlsMax)
        c.l = kHlsMax / 2; // black and white have no hue to show
    m_box.SetHls(c);
}

void LumBar::Paint(HDC dc, RECT rc)
{
    // Four pixels stay free above and below the bar, as room for the arrow at the extremes. Paint
    // and Point must use the same margin: with h = 170, luminance 120 puts the arrow at 4 + 85 =
    // 89, and a press at 89 gives 120 again.
    const int h = int(rc.bottom) - 8;
    Hls c = m_box.Current();
    for (int y = 0; y < h; y += 2) {
        c.l = kHlsMax - y * kHlsMax / std::max(h, 1);
        fill(dc, RECT{0, 4 + y, kBarWidth, 4 + std::min(y + 2, h)}, HlsToRgb(c));
    }
    const int ay = 4 + (kHlsMax - m_box.Current().l) * h / kHlsMax;
    for (int i = 0; i < 6; ++i)
        fill(dc, RECT{kBarWidth + 2 + i, ay - (5 - i), kBarWidth + 3 + i, ay + (6 - i)}, RGB(0, 0, 0));
}

void LumBar::Point(int, int y, bool)
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    const int h = std::max(int(rc.bottom) - 8, 1);
    Hls c = m_box.Current();
    // Only the luminance changes; a drag above or below the bar stops at white or black.
    c.l = std::clamp(kHlsMax - (y - 4) * kHlsMax / h, 0, kHlsMax);
    m_box.SetHls(c);
}

void Preview::Paint(HDC dc, RECT rc)
{
    RECT edge = rc;
    ::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    fill(dc, edge, m_box.Color());
}

} // namespace

// Returns -1 when the window cannot be built, otherwise what RunModal returns. The box refers to
// cc throughout, so cc and its custom colours must stay alive during the call.
int RunColorDialogOnDisplay(CHOOSECOLORW& cc)
{
    ColorDialogBox box(cc);
    if (!box.Build(cc.hwndOwner, u"Color", kCompactWidth, kHeight))
        return -1;
    return box.RunModal();
}

} // namespace qvmfc
