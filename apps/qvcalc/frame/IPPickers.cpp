/*
 * Runs two owner-drawn picker buttons, one for colours and one for border presets, and the popup
 * window of the border presets. A mouse release records whether it fell on the arrow; the click
 * handler then either applies the current value again or opens a popup. PN_ messages bring
 * previews and the final choice back to the picker, which stores the value, notifies its parent
 * with its control id and, on acceptance, hands the value to the frame data. A separate helper
 * cuts one image out of a toolbar bitmap as an icon.
 */
#include "apps/qvcalc/frame/IPPickers.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Display.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/WFormat.h"

#include <algorithm>
#include <string>

namespace {

// The down arrow both pickers draw: a filled triangle 4 wide and 2 high whose right corner is
// half an edge in from the content's right. Moves the content's right edge left of it and
// draws the etched divider when the button is pressed or hot.
void DrawArrowPart(CDC& dc, CRect& content, bool disabled, bool divider)
{
    // With edges 2 wide and the content's right at 100, the two rows start at 95 (4 wide) and 96
    // (2 wide), the divider takes 92 to 94 and the content ends at 89. It shrinks by as much
    // without the divider, so an icon does not jump when the button turns hot.
    const int cx = GetSystemMetrics(SM_CXEDGE);
    const int right = content.right - cx / 2, ax = right - 4, ay = content.top + (content.Height() - 2) / 2;
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    for (int row = 0; row < 2; ++row)
        dc.FillSolidRect(ax + row, ay + row, 4 - 2 * row, 1, ink);
    content.right = ax - cx / 2;
    if (divider) {
        CRect line(content.right - 2, content.top, content.right, content.bottom);
        dc.DrawEdge(&line, EDGE_ETCHED, BF_RIGHT);
    }
    content.right -= 2 * cx + 1;
}

// The button-style frame: face colour, sunken when pressed, raised when hot; a pressed face
// moves its content by one pixel.
void DrawButtonFace(CDC& dc, CRect& r, bool pressed, bool hot)
{
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (pressed)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (hot)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    if (pressed)
        r.OffsetRect(1, 1);
}

// The work area of the monitor nearest the window (a popup stays on its picker's monitor); the
// screen when no monitor answers.
RECT NearestWorkArea(HWND window)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The x past which a click counts as the arrow. The sum is separate from the drawing and must
// change along with DrawArrowPart: with edges 2 wide it gives the client's right less 11, where
// the divider of the button style begins.
int ArrowBoundary(const CWnd& button)
{
    CRect client;
    button.GetClientRect(&client);
    return client.right - 3 * GetSystemMetrics(SM_CXEDGE) - 5;
}

// One request yields one WM_MOUSELEAVE, so the pickers ask again each time the mouse comes in and
// turns them hot.
void TrackLeave(CWnd& button)
{
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, button.GetSafeHwnd(), 0};
    ::TrackMouseEvent(&tme);
}

} // namespace

// The caller has to destroy the icon; null means that the bitmap, index or size does not fit or
// that a GDI step failed. Images lie side by side in one row: with 16 wide images in a 160 wide
// bitmap, index 9 is the last to pass.
HICON CreateToolBarImageIcon(HBITMAP well, int image, SIZE size)
{
    BITMAP bm{};
    if (!well || image < 0 || size.cx <= 0 || size.cy <= 0 || ::GetObjectW(well, sizeof bm, &bm) != int(sizeof bm) ||
        ((long long)image + 1) * size.cx > bm.bmWidth || size.cy > bm.bmHeight)
        return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for rows from the top down, so row 0 of the buffer is the image's top
    // and y needs no reversing below.
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> rows(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    HDC screen = ::CreateCompatibleDC(nullptr);
    const int lines = ::GetDIBits(screen, well, 0, UINT(bm.bmHeight), rows.data(), &bmi, DIB_RGB_COLORS);
    ::DeleteDC(screen);
    if (lines <= 0)
        return nullptr;
    // The image with alpha: the toolbar's grey background shows through.
    bmi.bmiHeader.biWidth = size.cx;
    bmi.bmiHeader.biHeight = -size.cy;
    void* colourBits = nullptr;
    void* maskBits = nullptr;
    HBITMAP colour = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &colourBits, nullptr, 0);
    HBITMAP mask = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    HICON icon = nullptr;
    if (colour && mask && colourBits && maskBits) {
        auto* out = static_cast<DWORD*>(colourBits);
        auto* hole = static_cast<DWORD*>(maskBits);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const DWORD p = rows[size_t(y) * size_t(bm.bmWidth) + size_t(image * size.cx + x)] & 0xFFFFFF;
                const bool clear = p == 0xC0C0C0;
                // A background pixel gets zero alpha and a white mask, which lets the screen
                // through; another pixel gets full alpha and a black mask, so 0x0000FF is written
                // as 0xFF0000FF.
                out[y * size.cx + x] = clear ? 0 : 0xFF000000 | p;
                hole[y * size.cx + x] = clear ? 0xFFFFFF : 0;
            }
        ICONINFO info{TRUE, 0, 0, mask, colour};
        icon = ::CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are freed here whether or not the icon was
    // made.
    if (colour)
        ::DeleteObject(colour);
    if (mask)
        ::DeleteObject(mask);
    return icon;
}

// ---- colour picker ----

IMPLEMENT_DYNCREATE(CSIPColorPicker, CButton)

BEGIN_MESSAGE_MAP(CSIPColorPicker, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CSIPColorPicker::OnClicked)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(PN_SELCHANGE, &CSIPColorPicker::OnSelChange)
    ON_MESSAGE(PN_SELENDOK, &CSIPColorPicker::OnSelEndOK)
    ON_MESSAGE(PN_SELENDCANCEL, &CSIPColorPicker::OnSelEndCancel)
END_MESSAGE_MAP()

CSIPColorPicker::CSIPColorPicker() : m_defaultColour(GetSysColor(COLOR_APPWORKSPACE)), m_customText(u"More Colors...")
{
    m_defaultText.LoadString(IdAutomatic);
    SetRGBText(u"RGB");
}

CSIPColorPicker::~CSIPColorPicker() = default;

// Puts string resources, whose ids run in table order, into the shared colour table. An entry
// without a string keeps the name it had, and a name is cut at 255 characters to leave room for
// the terminator.
void CSIPColorPicker::LoadColorNames()
{
    IPColorEntry* table = IPColorTable();
    for (int i = 0; i < kIPColorCount; ++i) {
        CString name;
        if (!name.LoadString(IdFirstColorName + UINT(i)))
            continue;
        const int len = std::min(name.GetLength(), 255);
        std::copy_n(LPCTSTR(name), len, table[i].name);
        table[i].name[len] = 0;
    }
}

COLORREF CSIPColorPicker::GetColor(BOOL bResolve) const
{
    return bResolve && m_colour == PICKER_AUTOMATIC ? m_defaultColour : m_colour;
}

void CSIPColorPicker::SetColor(COLORREF colour)
{
    m_colour = colour;
    Repaint();
}

void CSIPColorPicker::SetDefaultText(LPCTSTR text)
{
    m_defaultText = text ? text : u"";
    if (m_bComboStyle && m_colour == PICKER_AUTOMATIC)
        Repaint();
}

void CSIPColorPicker::SetRGBText(LPCTSTR text)
{
    m_rgbLetters = text ? text : u"";
    // GetFaceText reads letters 0 to 2 without a check, so a shorter text is padded: "RG" gets one
    // space and null gives three.
    while (m_rgbLetters.GetLength() < 3)
        m_rgbLetters += u' ';
    if (m_bComboStyle && m_colour != PICKER_AUTOMATIC)
        Repaint();
}

void CSIPColorPicker::SetShowColorName(BOOL show)
{
    m_bShowColorName = show;
    if (m_bComboStyle && m_colour != PICKER_AUTOMATIC)
        Repaint();
}

void CSIPColorPicker::SetComboStyle(BOOL combo)
{
    m_bComboStyle = combo;
    // The height becomes the font's height plus 8, so a 16 pixel font gives 24. Without a window
    // only the flag is kept, and turning the style off leaves the height as it is.
    if (combo && GetSafeHwnd()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetFont());
        const int height = dc.GetTextExtent(u"Ag", 2).cy;
        dc.SelectObject(old);
        CRect r;
        GetWindowRect(&r);
        SetWindowPos(nullptr, 0, 0, r.Width(), height + 8,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    Repaint();
}

// An automatic colour shows the default text and a colour missing from the table its values, such
// as "R:255 G:128 B:0". A known colour shows its name, followed by the values in brackets when
// m_bShowColorName is set.
CString CSIPColorPicker::GetFaceText() const
{
    if (m_colour == PICKER_AUTOMATIC)
        return m_defaultText;
    char16_t values[128];
    const char16_t r[2] = {m_rgbLetters[0], 0}, g[2] = {m_rgbLetters[1], 0}, b[2] = {m_rgbLetters[2], 0};
    wsprintfW(values, u"%s:%d %s:%d %s:%d", r, int(GetRValue(m_colour)), g, int(GetGValue(m_colour)), b,
              int(GetBValue(m_colour)));
    const int index = FindIPColor(m_colour);
    if (index < 0)
        return values;
    if (!m_bShowColorName)
        return IPColorTable()[index].name;
    const std::u16string both = std::u16string(IPColorTable()[index].name) + u" (" + values + u")";
    return both.c_str();
}

int CSIPColorPicker::GetArrowBoundary() const { return ArrowBoundary(*this); }

void CSIPColorPicker::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// SendMessage returns only when the parent has handled the notice, so the parent can change or
// destroy the picker before the caller's next line. Without a window the notice is dropped.
void CSIPColorPicker::ToParent(UINT message, COLORREF colour)
{
    if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
        parent->SendMessage(message, WPARAM(colour), LPARAM(GetDlgCtrlID()));
}

void CSIPColorPicker::PreSubclassWindow()
{
    // Owner draw makes the button send WM_DRAWITEM, which is reflected back to DrawItem. Set here,
    // the style also reaches a button that a dialog template made.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CSIPColorPicker::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    CButton::OnLButtonDown(nFlags, point);
}

void CSIPColorPicker::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Both flags must be set before the base call: the button sends BN_CLICKED from inside it, and
    // OnClicked reads m_bArrowClicked.
    m_bPressed = TRUE;
    m_bArrowClicked = point.x > GetArrowBoundary();
    CButton::OnLButtonUp(nFlags, point);
}

void CSIPColorPicker::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHot) {
        m_bHot = TRUE;
        TrackLeave(*this);
        if (m_bComboStyle)
            OnHotChange(TRUE);
        else
            Repaint();
    }
    CButton::OnMouseMove(nFlags, point);
}

void CSIPColorPicker::OnMouseLeave()
{
    if (!m_bHot)
        return;
    m_bPressed = FALSE;
    m_bHot = FALSE;
    if (m_bComboStyle)
        OnHotChange(FALSE);
    else
        Repaint();
}

void CSIPColorPicker::OnSetFocus(CWnd*) {}

// Returning TRUE ends the reflection, so the parent gets the PN_ notices and no BN_CLICKED. A
// click on the face sends the current colour through OnSelEndOK, as if it had just been picked in
// the popup.
BOOL CSIPColorPicker::OnClicked()
{
    if (!m_bArrowClicked) {
        m_bPressed = FALSE;
        OnSelEndOK(WPARAM(m_colour), 0);
        Repaint();
        return TRUE;
    }
    m_bPopupActive = TRUE;
    CRect r;
    GetWindowRect(&r);
    auto* popup = new CSIPColorPopup(CPoint(r.left, r.bottom), m_colour, this, m_defaultText, m_customText, m_section);
    if (!popup->GetSafeHwnd())
        delete popup;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ToParent(PN_DROPDOWN, m_colour);
    return TRUE;
}

BOOL CSIPColorPicker::PreTranslateMessage(MSG* pMsg)
{
    // Returning TRUE keeps a key from the dialog, which would otherwise use Up and Down to move
    // the focus to a neighbour. Alt+Down comes as WM_SYSKEYDOWN and goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd()) {
        if (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_F4) {
            // The keys open the list as the arrow does.
            m_bArrowClicked = TRUE;
            OnClicked();
            return TRUE;
        }
        if (pMsg->wParam == VK_UP)
            return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CSIPColorPicker::OnSelChange(WPARAM wParam, LPARAM)
{
    // Without m_bTrackSelection the face keeps its colour during a preview; the parent hears of it
    // either way.
    if (m_bTrackSelection)
        SetColor(COLORREF(wParam));
    ToParent(PN_SELCHANGE, COLORREF(wParam));
    return 0;
}

// Accepting the automatic entry stores the default colour, not the marker. The first two notices
// still carry the marker, so a parent can tell that choice apart, while PN_SELCHANGE carries the
// stored colour.
LRESULT CSIPColorPicker::OnSelEndOK(WPARAM wParam, LPARAM)
{
    m_bPopupActive = FALSE;
    const COLORREF chosen = COLORREF(wParam);
    SetColor(chosen == PICKER_AUTOMATIC ? m_defaultColour : chosen);
    ToParent(PN_CLOSEUP, chosen);
    ToParent(PN_SELENDOK, chosen);
    ToParent(PN_SELCHANGE, m_colour);
    // ApplyToFrame asks for the control id, and the parent may have destroyed the window during
    // the notices above.
    if (GetSafeHwnd())
        ApplyToFrame();
    return 1;
}

LRESULT CSIPColorPicker::OnSelEndCancel(WPARAM wParam, LPARAM)
{
    m_bPopupActive = FALSE;
    SetColor(COLORREF(wParam));
    ToParent(PN_CLOSEUP, COLORREF(wParam));
    ToParent(PN_SELENDCANCEL, COLORREF(wParam));
    return 0;
}

void CSIPColorPicker::ApplyToFrame()
{
    // A value with its top byte set is no colour (the popup ended over no box): nothing to apply.
    if (!Data() || (m_colour & 0xFF000000u) != 0)
        return;
    // The frame keeps a palette index, so a colour outside the palette is applied as its nearest
    // entry while the picker goes on showing the exact one.
    const BYTE index = NearestAppPaletteIndex(m_colour);
    switch (GetDlgCtrlID()) {
    case IdFontColor:
        // The apply call takes no colour, so the index has to be stored before it.
        Data()->m_fontColorIndex = index;
        Data()->ApplyFontColor();
        break;
    case IdFillColor:
        // The chosen fill becomes the frame's fill colour, as the font colour does.
        Data()->m_fillColorIndex = index;
        Data()->ApplyFillColor();
        break;
    default: break;
    }
}

void CSIPColorPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC target;
    target.Attach(lpDrawItemStruct->hDC);
    {
        // The inner block ends the memory DC while target still holds the handle it was built on.
        CSMemDCImpl dc(&target);
        SendMessage(WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
        UINT state = lpDrawItemStruct->itemState | (m_bPressed ? ODS_SELECTED : 0u);
        // Worked out before an open popup is added to the state, so a button with its popup open
        // can look pressed and still show the focus, whereas a mouse press hides it.
        const bool focus = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0 && (state & ODS_SELECTED) == 0;
        if (m_bPopupActive && !m_bComboStyle)
            state |= ODS_SELECTED;
        const bool pressed = (state & ODS_SELECTED) != 0, disabled = (state & ODS_DISABLED) != 0;
        const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
        CRect r = lpDrawItemStruct->rcItem;
        if (m_bComboStyle) {
            if (!disabled)
                dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
            dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
            r.DeflateRect(cx, cy);
            // For a 120 by 21 combo with edges 2 wide, the arrow box is 17 square from x 101 to
            // 118, the swatch comes out 11 square from x 5, and the text runs from 18 to 98.
            CRect drop(r.right - r.Height(), r.top, r.right, r.bottom);
            dc.DrawFrameControl(&drop, DFC_SCROLL,
                                DFCS_SCROLLDOWN | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | (disabled ? DFCS_INACTIVE : 0));
            r.right = drop.left;
            r.left += 1;
            r.top += 1;
            r.bottom -= 1;
        } else {
            DrawButtonFace(dc, r, pressed, m_bHot != FALSE);
        }
        if (focus) {
            CRect f = r;
            f.right -= 1;
            if (m_bComboStyle) {
                CRect inside = f;
                inside.DeflateRect(1, 1);
                dc.FillSolidRect(&inside, GetSysColor(COLOR_HIGHLIGHT));
                CBrush frame(GetSysColor(COLOR_HIGHLIGHT) ^ 0xFFFFFF);
                dc.FrameRect(&inside, &frame);
            }
            dc.DrawFocusRect(&f);
        }
        r.DeflateRect(cx, cy);
        r.right -= 1;
        if (!m_bComboStyle)
            DrawArrowPart(dc, r, disabled, pressed || m_bHot);
        CRect swatch = r;
        // A disabled picker shows no swatch, icon or text; in button style the grey arrow is what
        // remains.
        if (!disabled) {
            if (m_bComboStyle) {
                swatch.right = swatch.left + swatch.Height();
            } else {
                // A bar three pixels high under the icon, one pixel in on every side.
                swatch.SetRect(r.left + 1, r.bottom - 4, r.right - 1, r.bottom - 1);
            }
            dc.FillSolidRect(&swatch, GetColor(TRUE));
            if (!m_bComboStyle && m_hIcon)
                ::DrawIcon(dc.GetSafeHdc(), r.left + 1, r.top + 2, m_hIcon);
        }
        if (m_bComboStyle && !disabled) {
            CRect text(swatch.right + 2, r.top - 1, r.right, r.bottom + 1);
            CFont* old = dc.SelectObject(GetFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            dc.DrawText(GetFaceText(), &text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            dc.SelectObject(old);
        }
    }
    // The DC belongs to the sender of WM_DRAWITEM; without the detach the CDC destructor would
    // delete it.
    target.Detach();
}

// ---- border picker ----

IMPLEMENT_DYNCREATE(CSIPBorderPicker, CButton)

BEGIN_MESSAGE_MAP(CSIPBorderPicker, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CSIPBorderPicker::OnClicked)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(PN_SELCHANGE, &CSIPBorderPicker::OnSelChange)
    ON_MESSAGE(PN_SELENDOK, &CSIPBorderPicker::OnSelEndOK)
    ON_MESSAGE(PN_SELENDCANCEL, &CSIPBorderPicker::OnSelEndCancel)
END_MESSAGE_MAP()

CSIPBorderPicker::CSIPBorderPicker() = default;
CSIPBorderPicker::~CSIPBorderPicker() = default;

// Takes any number. One outside the icon list, such as -1, is kept, and DrawItem then draws no
// icon for it.
void CSIPBorderPicker::SetPreset(int preset)
{
    m_preset = preset;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

int CSIPBorderPicker::GetArrowBoundary() const { return ArrowBoundary(*this); }

void CSIPBorderPicker::ToParent(UINT message, int preset)
{
    if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
        parent->SendMessage(message, WPARAM(preset), LPARAM(GetDlgCtrlID()));
}

void CSIPBorderPicker::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

void CSIPBorderPicker::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    CButton::OnLButtonDown(nFlags, point);
}

void CSIPBorderPicker::OnLButtonUp(UINT nFlags, CPoint point)
{
    // As in the colour picker, the arrow test has to come before the base call that raises the
    // click.
    m_bPressed = TRUE;
    m_bArrowClicked = point.x > GetArrowBoundary();
    CButton::OnLButtonUp(nFlags, point);
}

void CSIPBorderPicker::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHot) {
        m_bHot = TRUE;
        TrackLeave(*this);
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CSIPBorderPicker::OnMouseLeave()
{
    if (!m_bHot)
        return;
    m_bPressed = FALSE;
    m_bHot = FALSE;
    Invalidate(FALSE);
}

void CSIPBorderPicker::OnSetFocus(CWnd*) {}

BOOL CSIPBorderPicker::OnClicked()
{
    if (!m_bArrowClicked) {
        m_bPressed = FALSE;
        Invalidate(FALSE);
        OnSelEndOK(WPARAM(m_preset), 0);
        return TRUE;
    }
    m_bPopupActive = TRUE;
    CRect r;
    GetWindowRect(&r);
    // The popup gets the address of m_icons, not a copy, so the vector must not shrink while it is
    // open. The picker keeps no pointer to the popup; its news comes back through OnSelChange,
    // OnSelEndOK and OnSelEndCancel.
    auto* popup = new CSIPBorderPopup(this, m_preset, &m_icons, CPoint(r.left, r.bottom));
    if (!popup->GetSafeHwnd())
        delete popup;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ToParent(PN_DROPDOWN, m_preset);
    return TRUE;
}

BOOL CSIPBorderPicker::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd()) {
        if (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_F4) {
            m_bArrowClicked = TRUE;
            OnClicked();
            return TRUE;
        }
        if (pMsg->wParam == VK_UP)
            return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CSIPBorderPicker::OnSelChange(WPARAM wParam, LPARAM)
{
    if (m_bTrackSelection)
        SetPreset(int(wParam));
    ToParent(PN_SELCHANGE, int(wParam));
    return 0;
}

LRESULT CSIPBorderPicker::OnSelEndOK(WPARAM wParam, LPARAM)
{
    m_bPopupActive = FALSE;
    // A preset of -1 survives the trip through WPARAM and back to int. The test below then keeps
    // it from the frame, though the parent still gets its notices.
    SetPreset(int(wParam));
    ToParent(PN_CLOSEUP, m_preset);
    ToParent(PN_SELENDOK, m_preset);
    ToParent(PN_SELCHANGE, m_preset);
    // The frame data refuses nothing; the grid draws only presets it knows.
    if (Data() && GetSafeHwnd() && m_preset >= 0)
        Data()->SetBorderPreset(m_preset);
    return 1;
}

LRESULT CSIPBorderPicker::OnSelEndCancel(WPARAM wParam, LPARAM)
{
    m_bPopupActive = FALSE;
    SetPreset(int(wParam));
    ToParent(PN_CLOSEUP, m_preset);
    ToParent(PN_SELENDCANCEL, m_preset);
    return 0;
}

void CSIPBorderPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    UINT state = lpDrawItemStruct->itemState | (m_bPressed ? ODS_SELECTED : 0u);
    const bool focus = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0 && (state & ODS_SELECTED) == 0;
    SendMessage(WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
    if (m_bPopupActive)
        state |= ODS_SELECTED;
    const bool pressed = (state & ODS_SELECTED) != 0, disabled = (state & ODS_DISABLED) != 0;
    CRect r = lpDrawItemStruct->rcItem;
    DrawButtonFace(dc, r, pressed, m_bHot != FALSE);
    if (focus) {
        CRect f = r;
        f.right -= 1;
        dc.DrawFocusRect(&f);
    }
    r.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    r.right -= 1;
    DrawArrowPart(dc, r, disabled, pressed || m_bHot);
    if (!disabled && m_preset >= 0 && m_preset < int(m_icons.size())) {
        // Taking 8 off both ways centres a 16 pixel icon in the space the arrow left over.
        const CPoint centre = r.CenterPoint();
        ::DrawIcon(dc.GetSafeHdc(), centre.x - 8, centre.y - 8, m_icons[size_t(m_preset)]);
    }
    dc.Detach();
}

// ---- border popup ----

BEGIN_MESSAGE_MAP(CSIPBorderPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSIPBorderPopup::CSIPBorderPopup(CWnd* pOwner, int initial, const std::vector<HICON>* icons, CPoint p)
    : m_pOwner(pOwner), m_icons(icons), m_chosenIndex(initial), m_initialPreset(initial), m_chosenPreset(initial)
{
    // Icons beyond kMaxCells are dropped, and a null list gives a popup without cells. DrawCell
    // indexes the vector relying on this count.
    m_count = icons ? std::min(int(icons->size()), kMaxCells) : 0;
    m_margin = GetSystemMetrics(SM_CXEDGE) + 1;
    // Keeps at least 5 pixels inside a cell. With edges 2 wide the margin is 3, so a cell under 13
    // is raised to 13, and 13 - 6 - 2 leaves exactly 5.
    if (m_cell - 2 * m_margin - 2 < 5)
        m_cell = 2 * m_margin + 7;
    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, nullptr,
                                      reinterpret_cast<HBRUSH>(COLOR_MENU + 1), nullptr);
    // Activating the popup repaints the top window's caption as inactive, so drawing is held off
    // meanwhile and WM_NCACTIVATE then shows the caption as active. Redrawing is turned on again
    // even when creation failed, or the top window would stay frozen.
    CWnd* top = pOwner ? pOwner->GetTopLevelParent() : nullptr;
    if (top)
        top->SetRedraw(FALSE);
    const BOOL made = cls != nullptr && CreateEx(0, cls, u"", WS_POPUP | WS_VISIBLE, p.x, p.y, 10, 10,
                                                 pOwner ? pOwner->GetSafeHwnd() : nullptr, nullptr);
    if (top) {
        top->SetRedraw(TRUE);
        if (made)
            top->SendMessage(WM_NCACTIVATE, TRUE, 0);
    }
    if (!made)
        return;
    // The window starts at 10 by 10 because Layout needs its handle to find the monitor; the true
    // size is set here.
    Layout(p);
    if (m_toolTip.Create(this))
        for (int i = 0; i < m_count; ++i) {
            CString name;
            if (!name.LoadString(IdFirstPresetName + UINT(i)))
                continue;
            CRect cell = GetCellRect(i);
            m_toolTip.AddTool(this, name, &cell, UINT_PTR(i + 1));
        }
    // With the capture, a release outside the popup also arrives in OnLButtonUp, where it cancels.
    SetCapture();
}

CSIPBorderPopup::~CSIPBorderPopup() = default;

void CSIPBorderPopup::Layout(CPoint p)
{
    m_windowRect.SetRect(p.x, p.y, p.x + 2 * m_margin + kColumns * m_cell, p.y + 2 * m_margin + GetRows() * m_cell);
    const RECT work = NearestWorkArea(GetSafeHwnd());
    // The left edge is checked after the right one, so a popup wider than the work area shows its
    // left side.
    if (m_windowRect.right > work.right)
        m_windowRect.OffsetRect(work.right - m_windowRect.right, 0);
    if (m_windowRect.left < work.left)
        m_windowRect.OffsetRect(work.left - m_windowRect.left, 0);
    if (m_windowRect.bottom > work.bottom) {
        // Above the picker instead.
        CRect owner;
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->GetWindowRect(&owner);
        // The popup starts at the owner's bottom, so moving up by both heights brings its bottom
        // to the owner's top. With an owner from 880 to 900, a popup 100 high moves from 900 to
        // 780 and ends at 880.
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + owner.Height()));
    }
    MoveWindow(&m_windowRect, TRUE);
}

// Cells fill row by row: if kColumns were 4, index 6 would sit in row 1, column 2. An index out of
// range gives an empty rectangle, which DrawCell relies on to ignore -1.
CRect CSIPBorderPopup::GetCellRect(int index) const
{
    if (index < 0 || index >= m_count)
        return CRect();
    const int x = m_margin + (index % kColumns) * m_cell, y = m_margin + (index / kColumns) * m_cell;
    return CRect(x, y, x + m_cell, y + m_cell);
}

void CSIPBorderPopup::DrawCell(CDC* pDC, int index)
{
    const CRect r = GetCellRect(index);
    if (r.IsRectEmpty())
        return;
    pDC->FillSolidRect(&r, GetSysColor(COLOR_MENU));
    if (index == m_current)
        pDC->DrawEdge(CRect(r), BDR_RAISEDINNER, BF_RECT);
    else if (index == m_chosenIndex)
        pDC->DrawEdge(CRect(r), BDR_SUNKENOUTER, BF_RECT);
    const CPoint centre = r.CenterPoint();
    ::DrawIcon(pDC->GetSafeHdc(), centre.x - 8, centre.y - 7, (*m_icons)[size_t(index)]);
}

void CSIPBorderPopup::OnPaint()
{
    CPaintDC dc(this);
    for (int i = 0; i < m_count; ++i)
        DrawCell(&dc, i);
    CRect client;
    GetClientRect(&client);
    dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

void CSIPBorderPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    int cell = -1;
    for (int i = 0; i < m_count && cell < 0; ++i)
        if (GetCellRect(i).PtInRect(point))
            cell = i;
    // Repaints just the two cells that changed. m_current is set first because DrawCell reads it
    // to decide which one is raised.
    if (cell != m_current) {
        const int old = m_current;
        m_current = cell;
        {
            CClientDC dc(this);
            DrawCell(&dc, old);
            DrawCell(&dc, cell);
        }
        // Off the cells the preview falls back: with an initial preset of 3, entering cell 5 sends
        // 5 and leaving it sends 3.
        m_chosenPreset = cell >= 0 ? cell : m_initialPreset;
        if (m_pOwner)
            m_pOwner->SendMessage(PN_SELCHANGE, WPARAM(m_chosenPreset), 0);
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CSIPBorderPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The base call comes first because End destroys the window and with it this object.
    CWnd::OnLButtonUp(nFlags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    End(m_windowRect.PtInRect(screen));
}

void CSIPBorderPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Return and Space accept the preset last previewed, or the initial one when no cell was
    // entered. Members must not be used once End has returned.
    switch (nChar) {
    case VK_RETURN:
    case VK_SPACE: End(TRUE); return;
    case VK_ESCAPE: End(FALSE); return;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CSIPBorderPopup::End(BOOL bOk)
{
    // Keeps a second end from running while the calls below send messages; PreTranslateMessage
    // reads the same flag to leave the capture alone.
    if (m_bEnded)
        return;
    m_bEnded = TRUE;
    if (!bOk)
        m_chosenPreset = m_initialPreset;
    ReleaseCapture();
    // The owner is told before the window goes, since DestroyWindow leads to PostNcDestroy, which
    // deletes this object. On a cancel the initial preset is sent, so the owner can restore it.
    if (m_pOwner)
        m_pOwner->SendMessage(bOk ? PN_SELENDOK : PN_SELENDCANCEL, WPARAM(m_chosenPreset), 0);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSIPBorderPopup::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    // The popup ends on the next release wherever it is: a window that took the mouse gives it
    // back.
    if (!m_bEnded && GetSafeHwnd()) {
        // GetCapture gives null when no window of this thread holds the mouse, and then nothing is
        // taken back, so the release in OnKillFocus stands until another window of the thread
        // takes the capture.
        CWnd* holder = CWnd::GetCapture();
        if (holder && holder->GetSafeHwnd() != GetSafeHwnd())
            SetCapture();
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CSIPBorderPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    ReleaseCapture();
}

// The boxes are drawn in palette colours: a new palette redraws them.
BOOL CSIPBorderPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CSIPBorderPopup::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // When the popup itself caused the change, or no window is named, it is not drawn again.
    if (pFocusWnd && pFocusWnd->GetSafeHwnd() != GetSafeHwnd())
        Invalidate();
}

// This is the last call a window object gets, so the popup can free itself here. It must be made
// with new, not on the stack or as a member.
void CSIPBorderPopup::PostNcDestroy() { delete this; }
