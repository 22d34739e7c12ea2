#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/StaticPicture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"

#include <algorithm>
#include <string>

namespace qvmfc {

namespace {

constexpr DWORD kBsPushLike = 0x1000, kBsMultiLine = 0x2000;
constexpr DWORD kSsTypeMask = 0x1F, kSsBlackRect = 4, kSsGrayRect = 5, kSsWhiteRect = 6, kSsBlackFrame = 7,
                kSsGrayFrame = 8, kSsWhiteFrame = 9, kSsSimple = 0xB, kSsLeftNoWrap = 0xC, kSsEtchedHorz = 0x10,
                kSsEtchedVert = 0x11, kSsEtchedFrame = 0x12, kSsNoPrefix = 0x80, kSsSunken = 0x1000,
                kSsEndEllipsis = 0x4000, kSsPathEllipsis = 0x8000;

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

std::u16string textOf(HWND h)
{
    std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
    t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
    return t;
}

// The parent's colours for the control (WM_CTLCOLORxxx), else the system's.
HBRUSH colours(HWND h, HDC dc, UINT message, int back, int text)
{
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? text : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(back));
    SetBkMode(dc, TRANSPARENT);
    HWND parent = GetParent(h);
    auto* brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(h)))
                         : nullptr;
    SetBkMode(dc, TRANSPARENT);
    return brush ? brush : GetSysColorBrush(back);
}

struct FontScope {
    FontScope(HDC dc, HFONT font) : dc(dc)
    {
        old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~FontScope() { SelectObject(dc, old); }
    HDC dc;
    HGDIOBJ old;
};

int lineHeight(HDC dc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return std::max<int>(1, tm.tmHeight);
}

void drawText(HDC dc, const std::u16string& text, RECT r, UINT format)
{
    DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
}

} // namespace

HBRUSH ControlColours(HWND h, HDC dc, UINT message, int back, int text) { return colours(h, dc, message, back, text); }

void PaintButtonFace(HWND h, HDC dc, int check, bool pushed, HFONT font)
{
    RECT rc;
    GetClientRect(h, &rc);
    const DWORD style = styleOf(h);
    const DWORD type = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(h) != FALSE;
    const bool focused = GetFocus() == h;
    FontScope fs(dc, font);
    HBRUSH back = colours(h, dc, WM_CTLCOLORBTN, COLOR_BTNFACE, COLOR_BTNTEXT);
    const std::u16string text = textOf(h);
    const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                     type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    if (type == BS_GROUPBOX) {
        FillRect(dc, &rc, back);
        const int th = lineHeight(dc);
        RECT frame{rc.left, rc.top + th / 2, rc.right, rc.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT t{rc.left + 8, rc.top, rc.right - 8, rc.top + th};
            RECT measure = t;
            DrawTextW(dc, text.c_str(), int(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
            RECT under{t.left - 2, t.top, std::min(measure.right + 2, rc.right), t.bottom};
            FillRect(dc, &under, back);
            drawText(dc, text, t, DT_SINGLELINE | DT_LEFT | DT_TOP);
        }
        return;
    }
    if (box && !(style & kBsPushLike)) {
        FillRect(dc, &rc, back);
        const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        const int size = std::min<int>(13, rc.bottom - rc.top);
        RECT mark{rc.left, rc.top + (rc.bottom - rc.top - size) / 2, rc.left + size,
                  rc.top + (rc.bottom - rc.top - size) / 2 + size};
        UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (check == BST_CHECKED)
            state |= DFCS_CHECKED;
        else if (check == 2) // indeterminate
            state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (!enabled)
            state |= DFCS_INACTIVE;
        if (pushed)
            state |= DFCS_PUSHED;
        DrawFrameControl(dc, &mark, DFC_BUTTON, state);
        RECT t{mark.right + 4, rc.top, rc.right, rc.bottom};
        const UINT format = (style & kBsMultiLine) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
        drawText(dc, text, t, format | DT_LEFT);
        if (focused && !text.empty()) {
            RECT measure = t;
            DrawTextW(dc, text.c_str(), int(text.size()), &measure, format | DT_LEFT | DT_CALCRECT);
            const int th = measure.bottom - measure.top;
            RECT f{t.left - 1, t.top + (t.bottom - t.top - th) / 2 - 1, std::min(measure.right + 1, rc.right),
                   t.top + (t.bottom - t.top - th) / 2 + th + 1};
            DrawFocusRect(dc, &f);
        }
        return;
    }
    // A push button (or a push-like box): raised, sunk while pressed or checked.
    FillRect(dc, &rc, back);
    RECT face = rc;
    const bool down = pushed || (box && check == BST_CHECKED);
    if (type == BS_DEFPUSHBUTTON || (focused && type == BS_PUSHBUTTON)) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    RECT t = face;
    if (down)
        OffsetRect(&t, 1, 1);
    drawText(dc, text, t,
             DT_CENTER | ((style & kBsMultiLine) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER));
    if (focused) {
        RECT f = face;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void PaintStaticFace(HWND h, HDC dc, HFONT font)
{
    RECT rc;
    GetClientRect(h, &rc);
    const DWORD style = styleOf(h);
    FontScope fs(dc, font);
    HBRUSH back = colours(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT);
    const DWORD type = style & kSsTypeMask;
    switch (type) {
    case kSsBlackRect: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case kSsGrayRect: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case kSsWhiteRect: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case kSsBlackFrame:
    case kSsGrayFrame:
    case kSsWhiteFrame:
        FillRect(dc, &rc, back);
        FrameRect(dc, &rc,
                  GetSysColorBrush(type == kSsBlackFrame  ? COLOR_WINDOWFRAME
                                   : type == kSsGrayFrame ? COLOR_BTNSHADOW
                                                          : COLOR_WINDOW));
        return;
    case kSsEtchedHorz:
    case kSsEtchedVert:
    case kSsEtchedFrame: {
        FillRect(dc, &rc, back);
        RECT e = rc;
        DrawEdge(dc, &e, EDGE_ETCHED, type == kSsEtchedHorz ? BF_TOP : type == kSsEtchedVert ? BF_LEFT : BF_RECT);
        return;
    }
    }
    FillRect(dc, &rc, back);
    RECT area = rc;
    if (style & kSsSunken) {
        DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    if (PaintStaticPicture(h, dc, area))
        return;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != kSsSimple && type != kSsLeftNoWrap)
        return; // owner-drawn statics: their owners draw them
    UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    if (type == kSsSimple || type == kSsLeftNoWrap || (style & SS_CENTERIMAGE))
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER;
    if (style & kSsNoPrefix)
        format |= DT_NOPREFIX;
    if (style & kSsEndEllipsis)
        format |= DT_END_ELLIPSIS;
    if (style & kSsPathEllipsis)
        format |= DT_PATH_ELLIPSIS;
    drawText(dc, textOf(h), area, format);
}

} // namespace qvmfc
