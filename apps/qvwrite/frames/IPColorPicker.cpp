/*
 * Draws and runs a colour button that looks either like a split toolbar button or, with the combo
 * look, like a sunken box with a swatch, a text and an arrow. A mouse release records which part
 * was hit, and the reflected click then applies the shown colour again or opens a colour popup.
 * The popup's PN_ messages come back to handlers that update the colour, notify the parent window
 * and, after a confirmed choice, call the target. DrawItem works from the same pressed, hot, popup
 * and colour members that these handlers change.
 */
#include "apps/qvwrite/frames/IPColorPicker.h"

#include "support/qvshare/ui/IPColorPopup.h"
#include "apps/qvwrite/frames/PickerTarget.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "platform/win/WFormat.h"

#include <algorithm>
#include <string>
#include <vector>

CWPickerTarget::~CWPickerTarget() = default;

IMPLEMENT_DYNAMIC(CWIPColorPicker, CButton)

BEGIN_MESSAGE_MAP(CWIPColorPicker, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CWIPColorPicker::OnClicked)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(PN_SELCHANGE, &CWIPColorPicker::OnPopupSelChange)
    ON_MESSAGE(PN_SELENDOK, &CWIPColorPicker::OnPopupSelEndOK)
    ON_MESSAGE(PN_SELENDCANCEL, &CWIPColorPicker::OnPopupSelEndCancel)
END_MESSAGE_MAP()

CWIPColorPicker::CWIPColorPicker(CWPickerTarget* pTarget)
    : m_colour(PICKER_AUTOMATIC), m_defaultColour(GetSysColor(COLOR_APPWORKSPACE)), m_pTarget(pTarget)
{
    m_defaultText.LoadString(IdAutomatic);
    m_customText.LoadString(IdMoreColours);
    CString labels;
    labels.LoadString(IdRGBLabels);
    SetRGBText(labels);
    // The stand-in has no flat-menu setting: menus and popups are drawn with 3-D edges.
    m_bFlatMenus = FALSE;
    LoadColourNames();
}

CWIPColorPicker::~CWIPColorPicker() = default;

BOOL CWIPColorPicker::LoadColourNames()
{
    CString text;
    if (!text.LoadString(IdColourNames))
        return FALSE;
    // The added comma closes the last name, so the loop needs no special case: "Black,Red" becomes
    // "Black,Red," and gives two names.
    const std::u16string all = std::u16string(LPCTSTR(text)) + u",";
    std::vector<std::u16string> names;
    for (size_t start = 0, comma; (comma = all.find(u',', start)) != std::u16string::npos; start = comma + 1)
        names.push_back(all.substr(start, comma - start));
    // A short list would leave names and colours out of step: the table keeps its names.
    if (names.size() < size_t(kIPColorCount))
        return FALSE;
    IPColorEntry* table = IPColorTable();
    for (int i = 0; i < kIPColorCount; ++i) {
        const std::u16string& n = names[size_t(i)];
        // A longer name is cut to 255 characters, so the closing zero lands at index 255 at the
        // latest.
        const size_t len = std::min<size_t>(n.size(), 255);
        std::copy_n(n.begin(), len, table[i].name);
        table[i].name[len] = 0;
    }
    return TRUE;
}

COLORREF CWIPColorPicker::GetColour(BOOL bResolveAutomatic) const
{
    // DrawItem asks for the resolved colour, so the swatch shows m_defaultColour while m_colour
    // still holds the automatic marker.
    return bResolveAutomatic && m_colour == PICKER_AUTOMATIC ? m_defaultColour : m_colour;
}

void CWIPColorPicker::SetColour(COLORREF colour)
{
    m_colour = colour;
    Repaint();
}

void CWIPColorPicker::SetDefaultText(LPCTSTR text)
{
    m_defaultText = text ? text : u"";
    // The default text is visible only in the combo look and only for the automatic colour;
    // otherwise nothing on screen changes.
    if (m_bComboLook && m_colour == PICKER_AUTOMATIC)
        Repaint();
}

void CWIPColorPicker::SetRGBText(LPCTSTR text)
{
    m_rgbLabels = text ? text : u"";
    // GetLabelText reads characters 0, 1 and 2 without checking the length. "R" gets two blanks
    // added, and null ends up as three blanks.
    while (m_rgbLabels.GetLength() < 3)
        m_rgbLabels += u' ';
    if (m_bComboLook && m_colour != PICKER_AUTOMATIC)
        Repaint();
}

void CWIPColorPicker::SetShowValueWithName(BOOL bShow)
{
    m_bShowValueWithName = bShow;
    if (m_bComboLook && m_colour != PICKER_AUTOMATIC)
        Repaint();
}

void CWIPColorPicker::SetComboLook(BOOL bCombo)
{
    m_bComboLook = bCombo;
    if (bCombo && GetSafeHwnd()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetFont());
        const int height = dc.GetTextExtent(u"Ag", 2).cy;
        dc.SelectObject(old);
        CRect r;
        GetWindowRect(&r);
        SetWindowPos(nullptr, 0, 0, r.Width(), height + 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Repaint();
}

// A hook for derived classes, called in place of a repaint in the combo look, whose drawing does
// not depend on m_bHot.
void CWIPColorPicker::OnHotChanged(BOOL) {}

void CWIPColorPicker::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CWIPColorPicker::ToParent(UINT message, COLORREF colour)
{
    // SendMessage returns only after the parent has handled the notification, so a series of calls
    // reaches it in order. Without a window nothing is sent.
    if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
        parent->SendMessage(message, WPARAM(colour), LPARAM(GetDlgCtrlID()));
}

void CWIPColorPicker::PreSubclassWindow()
{
    // Without the owner-draw style Windows sends no WM_DRAWITEM for the button, and DrawItem would
    // not be reached.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

int CWIPColorPicker::GetArrowBoundary() const
{
    CRect client;
    GetClientRect(&client);
    // With an edge 2 wide and a client width of 40 the boundary is 40 - 6 - 5 = 29: a release at x
    // 30 hits the arrow, one at 29 does not.
    return client.right - 3 * GetSystemMetrics(SM_CXEDGE) - 5;
}

void CWIPColorPicker::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    CButton::OnLButtonDown(nFlags, point);
}

void CWIPColorPicker::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bPressed = TRUE;
    // This must be settled before the base call, because the button's default handling of the
    // release sends BN_CLICKED, and OnClicked reads the flag.
    m_bArrowHit = point.x > GetArrowBoundary();
    CButton::OnLButtonUp(nFlags, point);
}

void CWIPColorPicker::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHot) {
        m_bHot = TRUE;
        // A leave request serves for one WM_MOUSELEAVE only, so it is made anew on each entry;
        // m_bHot keeps further moves from repeating it.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        if (m_bComboLook)
            OnHotChanged(TRUE);
        else
            Repaint();
    }
    CButton::OnMouseMove(nFlags, point);
}

void CWIPColorPicker::OnMouseLeave()
{
    m_bPressed = FALSE;
    m_bHot = FALSE;
    if (m_bComboLook)
        OnHotChanged(FALSE);
    else
        Repaint();
}

void CWIPColorPicker::OnSetFocus(CWnd*) {}

BOOL CWIPColorPicker::OnClicked()
{
    if (!m_bArrowHit) {
        m_bPressed = FALSE;
        // Applying the shown colour again runs the same steps as a choice in the popup, so the
        // parent and the target need no separate path for it.
        OnPopupSelEndOK(WPARAM(m_colour), 0);
        Repaint();
        // TRUE ends the reflected click here; the parent hears of it through the PN_ messages
        // instead of BN_CLICKED.
        return TRUE;
    }
    // Outside the combo look this keeps the button drawn as pressed; the two handlers for the end
    // of a selection clear it.
    m_bPopupOpen = TRUE;
    CRect r;
    GetWindowRect(&r);
    auto* popup = new CSIPColorPopup(CPoint(r.left, r.bottom), m_colour, this, m_defaultText, m_customText, m_section);
    // A popup without a window does not delete itself.
    if (!popup->GetSafeHwnd())
        delete popup;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ToParent(PN_DROPDOWN, m_colour);
    return TRUE;
}

BOOL CWIPColorPicker::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd()) {
        if (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_F4) {
            OnClicked();
            return TRUE;
        }
        // Up is consumed without effect, so the default key handling does not see it.
        if (pMsg->wParam == VK_UP)
            return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT CWIPColorPicker::OnPopupSelChange(WPARAM wParam, LPARAM)
{
    // Without tracking the button keeps its colour while the user moves through the popup, but the
    // parent still gets every colour reported.
    if (m_bTrackSelection)
        SetColour(COLORREF(wParam));
    ToParent(PN_SELCHANGE, COLORREF(wParam));
    return 0;
}

LRESULT CWIPColorPicker::OnPopupSelEndOK(WPARAM wParam, LPARAM)
{
    m_bPopupOpen = FALSE;
    const COLORREF chosen = COLORREF(wParam);
    // Automatic is replaced by the default colour in m_colour. PN_CLOSEUP and PN_SELENDOK still
    // carry the automatic marker, while PN_SELCHANGE carries the stored colour.
    SetColour(chosen == PICKER_AUTOMATIC ? m_defaultColour : chosen);
    ToParent(PN_CLOSEUP, chosen);
    ToParent(PN_SELENDOK, chosen);
    ToParent(PN_SELCHANGE, m_colour);
    // The target comes last, when m_colour already holds the new value for it to read.
    if (m_pTarget && GetSafeHwnd())
        m_pTarget->OnPickerApplied(UINT(GetDlgCtrlID()));
    return 1;
}

LRESULT CWIPColorPicker::OnPopupSelEndCancel(WPARAM wParam, LPARAM)
{
    m_bPopupOpen = FALSE;
    // The colour in the message replaces whatever tracking has shown meanwhile. Unlike a confirmed
    // choice, automatic is kept as the marker.
    SetColour(COLORREF(wParam));
    ToParent(PN_CLOSEUP, COLORREF(wParam));
    ToParent(PN_SELENDCANCEL, COLORREF(wParam));
    return 0;
}

CString CWIPColorPicker::GetLabelText() const
{
    if (m_colour == PICKER_AUTOMATIC)
        return m_defaultText;
    char16_t rgb[128];
    // Each label character becomes a string of its own, since %s needs a closing zero. With the
    // labels "RGB", pure red gives "R:255 G:0 B:0".
    const char16_t r[2] = {m_rgbLabels[0], 0}, g[2] = {m_rgbLabels[1], 0}, b[2] = {m_rgbLabels[2], 0};
    wsprintfW(rgb, u"%s:%d %s:%d %s:%d", r, int(GetRValue(m_colour)), g, int(GetGValue(m_colour)), b,
              int(GetBValue(m_colour)));
    const int index = FindIPColor(m_colour);
    // A colour outside the table has no name, so its values are shown whatever
    // m_bShowValueWithName says. A named one reads, for example, "Red" or "Red (R:255 G:0 B:0)".
    if (index < 0)
        return rgb;
    if (!m_bShowValueWithName)
        return IPColorTable()[index].name;
    std::u16string out = std::u16string(IPColorTable()[index].name) + u" (" + rgb + u")";
    return out.c_str();
}

void CWIPColorPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC target;
    target.Attach(lpDrawItemStruct->hDC);
    {
        // The memory DC is built on target, so this inner block ends its life before target gives
        // up the handle.
        CSMemDCImpl dc(&target);
        SendMessage(WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
        UINT state = lpDrawItemStruct->itemState;
        // An open popup counts as pressed only outside the combo look; there the arrow shows as
        // pushed only for a real press.
        if (m_bPressed || (m_bPopupOpen && !m_bComboLook))
            state |= ODS_SELECTED;
        const bool pressed = (state & ODS_SELECTED) != 0, disabled = (state & ODS_DISABLED) != 0;
        const bool focus = (state & ODS_FOCUS) != 0 && !pressed;
        const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
        CRect r = lpDrawItemStruct->rcItem;
        if (m_bComboLook) {
            if (!disabled)
                dc.FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
            dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
            r.DeflateRect(cx, cy);
            // The arrow is as wide as the box is high: in an inner box 100 by 20 it takes the last
            // 20 pixels and leaves 80 for swatch and text.
            CRect arrow(r.right - r.Height(), r.top, r.right, r.bottom);
            dc.DrawFrameControl(&arrow, DFC_SCROLL,
                                DFCS_SCROLLCOMBOBOX | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | (disabled ? DFCS_INACTIVE : 0));
            r.right = arrow.left;
        } else {
            dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            if (pressed)
                dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            else if (m_bHot)
                dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            // Everything drawn from r after this moves by one pixel, which makes the face look
            // pushed in.
            if (pressed)
                r.OffsetRect(1, 1);
        }
        if (focus) {
            CRect f = r;
            f.right -= 1;
            if (m_bComboLook) {
                CRect inside = f;
                inside.DeflateRect(1, 1);
                dc.FillSolidRect(&inside, GetSysColor(COLOR_HIGHLIGHT));
                // The exclusive or inverts all three channels, so the frame stands out from the
                // highlight it surrounds.
                CBrush frame(GetSysColor(COLOR_HIGHLIGHT) ^ 0xFFFFFF);
                dc.FrameRect(&inside, &frame);
            }
            dc.DrawFocusRect(&f);
        }
        r.DeflateRect(cx, cy);
        r.right -= 1;
        CRect swatch = r;
        if (!m_bComboLook) {
            // The arrow: a filled triangle 4 wide and 2 high, half an edge from the right.
            const int ax = r.right - cx / 2 - 4, ay = r.top + (r.Height() - 2) / 2;
            const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
            for (int row = 0; row < 2; ++row)
                dc.FillSolidRect(ax + row, ay + row, 4 - 2 * row, 1, ink);
            // With r.right 40 and an edge of 2 the arrow starts at 35, the divider at 32, and the
            // swatch ends at 27.
            const int divider = ax - cx - 1;
            if (pressed || m_bHot) {
                CRect line(divider, r.top, divider + 2, r.bottom);
                dc.DrawEdge(&line, EDGE_ETCHED, BF_LEFT);
            }
            swatch.right = divider - 2 * cx - 1;
        }
        if (!disabled) {
            if (m_bComboLook) {
                swatch.right = swatch.left + swatch.Height();
            } else if (m_hIcon) {
                // Icons carry no pixels here: the icon's place stays, the bar fills the bottom.
                swatch.top = swatch.bottom - 3;
            } else {
                swatch.DeflateRect(3, 3);
            }
            if (!m_bComboLook) {
                swatch.OffsetRect(0, -1);
                swatch.DeflateRect(1, 0);
            }
            dc.FillSolidRect(&swatch, GetColour(TRUE));
        }
        if (m_bComboLook) {
            CRect text(swatch.right + 2, r.top, r.right, r.bottom);
            CFont* old = dc.SelectObject(GetFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            dc.DrawText(GetLabelText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            dc.SelectObject(old);
        }
    }
    // The handle belongs to the draw request; if it stayed attached, the CDC destructor would
    // delete it.
    target.Detach();
}
