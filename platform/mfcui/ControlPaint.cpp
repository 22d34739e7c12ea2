#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/StaticPicture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"

#include <algorithm>

namespace qvmfc {

namespace {

constexpr DWORD kBsPushLike = 0x1000, kBsMultiLine = 0x2000;
constexpr DWORD kSsTypeMask = 0x1F, kSsBlackRect = 4, kSsGrayRect = 5, kSsWhiteRect = 6, kSsBlackFrame = 7,
                kSsGrayFrame = 8, kSsWhiteFrame = 9, kSsSimple = 0xB, kSsLeftNoWrap = 0xC, kSsEtchedHorz = 0x10,
                kSsEtchedVert = 0x11, kSsEtchedFrame = 0x12, kSsNoPrefix = 0x80, kSsSunken = 0x1000,
                kSsEndEllipsis = 0x4000, kSsPathEllipsis = 0x8000;
constexpr DWORD kEsCenter = 1, kEsRight = 2, kLbsOwnerDraw = 0x30;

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

int widthOf(HDC dc, const std::u16string& s, size_t n)
{
    SIZE sz{};
    if (n)
        GetTextExtentPoint32W(dc, s.c_str(), int(n), &sz);
    return sz.cx;
}

void drawText(HDC dc, const std::u16string& text, RECT r, UINT format)
{
    DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
}

} // namespace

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

void PaintEditFace(HWND h, HDC dc, int selStart, int selEnd, HFONT font)
{
    RECT rc;
    GetClientRect(h, &rc);
    const DWORD style = styleOf(h);
    FontScope fs(dc, font);
    const bool plain = IsWindowEnabled(h) && !(style & ES_READONLY);
    HBRUSH back = plain ? colours(h, dc, WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT)
                        : colours(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT);
    FillRect(dc, &rc, back);
    std::u16string text = textOf(h);
    if (style & ES_PASSWORD)
        text.assign(text.size(), u'*');
    const bool focused = GetFocus() == h;
    RECT area{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom};
    if (style & ES_MULTILINE) {
        drawText(dc, text, area, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
        return;
    }
    const int n = int(text.size());
    const int a = std::clamp(std::min(selStart, selEnd), 0, n), b = std::clamp(std::max(selStart, selEnd), 0, n);
    const int caret = std::clamp(selEnd, 0, n);
    const int width = area.right - area.left, full = widthOf(dc, text, size_t(n));
    // The text scrolls to keep the caret in view.
    int x = area.left;
    if (full <= width)
        x += (style & 3) == kEsCenter ? (width - full) / 2 : (style & 3) == kEsRight ? width - full : 0;
    else
        x -= std::max(0, widthOf(dc, text, size_t(caret)) - width + 1);
    const int th = lineHeight(dc);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    TextOutW(dc, x, area.top, text.c_str(), n);
    if (focused && a < b) {
        RECT sel{x + widthOf(dc, text, size_t(a)), area.top, x + widthOf(dc, text, size_t(b)), area.top + th};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutW(dc, sel.left, area.top, text.c_str() + a, b - a);
    } else if (focused) {
        RECT bar{x + widthOf(dc, text, size_t(caret)), area.top, x + widthOf(dc, text, size_t(caret)) + 1,
                 area.top + th};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    RestoreDC(dc, saved);
}

void PaintListFace(HWND h, HDC dc, const ListFace& list, HFONT font)
{
    RECT rc;
    GetClientRect(h, &rc);
    FontScope fs(dc, font);
    HBRUSH back = colours(h, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW, COLOR_WINDOWTEXT);
    const COLORREF text = GetTextColor(dc);
    FillRect(dc, &rc, back);
    const bool ownerDraw = (styleOf(h) & kLbsOwnerDraw) != 0;
    const int row = std::max(1, list.itemHeight);
    const int count = int(list.texts->size());
    for (int i = std::max(0, list.top); i < count && (i - list.top) * row < rc.bottom; ++i) {
        RECT item{rc.left, rc.top + (i - list.top) * row, rc.right, rc.top + (i - list.top + 1) * row};
        const bool selected = i == list.cursel || (size_t(i) < list.selected->size() && (*list.selected)[size_t(i)]);
        if (ownerDraw) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = UINT(GetDlgCtrlID(h));
            dis.itemID = UINT(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = selected ? ODS_SELECTED : 0;
            dis.hwndItem = h;
            dis.hDC = dc;
            dis.rcItem = item;
            dis.itemData = ULONG_PTR(SendMessageW(h, LB_GETITEMDATA, WPARAM(i), 0));
            SendMessageW(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected) {
            FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT t{item.left + 2, item.top, item.right - 2, item.bottom};
        drawText(dc, (*list.texts)[size_t(i)], t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void PaintComboFace(HWND h, HDC dc, const std::u16string& text, HFONT font)
{
    RECT rc;
    GetClientRect(h, &rc);
    FontScope fs(dc, font);
    const bool list = (styleOf(h) & 3) == 3; // CBS_DROPDOWNLIST
    HBRUSH back = colours(h, dc, list ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT);
    RECT field{rc.left, rc.top, rc.right, rc.top + std::min<int>(lineHeight(dc) + 8, rc.bottom - rc.top)};
    if ((styleOf(h) & 3) != 1)
        field = rc; // a drop-down combo's client area is its field
    else
        FillRect(dc, &rc, colours(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT));
    FillRect(dc, &field, back);
    RECT edge = field;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if ((styleOf(h) & 3) != 1) { // not CBS_SIMPLE: the drop button
        const int arrow = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), edge.right - edge.left);
        RECT button{edge.right - arrow, edge.top, edge.right, edge.bottom};
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (IsWindowEnabled(h) ? 0 : DFCS_INACTIVE));
        edge.right = button.left;
    }
    RECT t{edge.left + 2, edge.top, edge.right - 1, edge.bottom};
    if (list && GetFocus() == h) {
        FillRect(dc, &t, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    drawText(dc, text, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

} // namespace qvmfc
