/*
 * Keeps a bar's buttons in two parallel vectors: the button records, and the rectangles that
 * Layout derives from them. Changes to the button list, the sizes or the styles that affect
 * geometry lead back to Layout, and painting and hit testing take their positions from its result.
 * A mouse press marks one button and captures the mouse; the release clears the mark, updates
 * check state and sends the command if it ends on the same button. At idle a CCmdUI subclass
 * writes enabled and checked state back through SetButtonStyle, which repaints only when a style
 * really changes.
 */
#include "platform/mfcui/ToolBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"
#include "platform/win/Resource.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &CToolBar::OnMouseLeave)
END_MESSAGE_MAP()

namespace {

// Goes into iImage of the separators SetButtons makes, since a separator has no image;
// SetButtonInfo can set another width.
constexpr int kSeparatorWidth = 8;

// The state of one button as update handlers set it.
class CToolCmdUI : public CCmdUI {
public:
    // Must be set before an update handler runs, because the overrides use it unchecked;
    // OnUpdateCmdUI points it at the bar.
    CToolBar* m_pBar = nullptr;

    void Enable(BOOL bOn) override
    {
        // Tells CCmdUI::DoUpdate that the enabled state is settled, so its default for commands
        // without a handler does not overwrite it.
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetButtonStyle(int(m_nIndex)) & ~UINT(TBBS_DISABLED);
        // Disabling also drops the pressed bit, so a button disabled in the middle of a click does
        // not stay sunk. The checked bit is kept.
        if (!bOn)
            style = (style | UINT(TBBS_DISABLED)) & ~UINT(TBBS_PRESSED);
        m_pBar->SetButtonStyle(int(m_nIndex), style);
    }
    void SetCheck(int nCheck) override
    {
        // Both bits are cleared first because checked and indeterminate exclude each other here; a
        // value other than 1 or 2 leaves the button unchecked.
        UINT style = m_pBar->GetButtonStyle(int(m_nIndex)) & ~UINT(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= UINT(TBBS_CHECKED);
        else if (nCheck == 2)
            style |= UINT(TBBS_INDETERMINATE);
        // A button whose handler reports a check state becomes a check box, so later clicks toggle
        // it in OnLButtonUp. A check-group button already has this bit and stays in its group.
        m_pBar->SetButtonStyle(int(m_nIndex), style | UINT(TBBS_CHECKBOX));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override {} // buttons show images
};

// Builds the value from single bytes, so the resource data needs no alignment: bytes 0x17 0x00
// give 23.
WORD le16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

} // namespace

CToolBar::CToolBar()
{
    // Create passes these widths on, while CreateEx replaces them with its rcBorders, which are
    // zero by default.
    m_cxLeftBorder = m_cxRightBorder = 4;
    m_cyTopBorder = m_cyBottomBorder = 2;
}

CToolBar::~CToolBar()
{
    if (m_hbmImageWell != nullptr)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The CRect only carries four border widths. The control style is 0, without TBSTYLE_FLAT, so
    // DoPaint gives every visible button a raised edge.
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    // Borders and styles are stored before the window is made, so messages handled during creation
    // already see them.
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    m_dwStyle = dwStyle & CBRS_ALL;
    m_dwCtrlStyle = dwCtrlStyle;
    // The CBRS_* bits stay in m_dwStyle for the layout code and are stripped here, so that they do
    // not reach the window as style bits.
    const DWORD wndStyle = (dwStyle & ~DWORD(CBRS_ALL)) | WS_CHILD;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == nullptr)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    HRSRC res = ::FindResourceW(hInst, lpszResourceName, RT_TOOLBAR);
    const auto* data = res ? static_cast<const BYTE*>(::LockResource(::LoadResource(hInst, res))) : nullptr;
    const DWORD size = res ? ::SizeofResource(hInst, res) : 0;
    // The data starts with four 16-bit words: version (must be 1), image width, image height and
    // item count. The command ids follow.
    if (data == nullptr || size < 8 || le16(data) != 1)
        return FALSE;
    const WORD width = le16(data + 2), height = le16(data + 4), count = le16(data + 6);
    // The size is known to be at least 8 here, so the subtraction cannot wrap. A count of 5 needs
    // 10 bytes after the header, 18 in all.
    if (width == 0 || height == 0 || size_t(count) * 2 > size - 8)
        return FALSE;
    std::vector<UINT> ids(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = le16(data + 8 + 2 * i);
    // The last step that can fail, so it runs before the buttons and sizes are replaced.
    if (!LoadBitmap(lpszResourceName))
        return FALSE;
    SetButtons(ids.data(), int(ids.size()));
    // The resource gives the image size; 7 more pixels each way make the button. A 16 x 15 image
    // gives 23 x 22, which meets the minimum that SetSizes enforces.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    return TRUE;
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    m_hInstImageWell = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    HBITMAP hbm = ::LoadBitmapW(m_hInstImageWell, lpszResourceName);
    if (hbm == nullptr)
        return FALSE;
    // The old bitmap is deleted only once the new one is loaded, so a failed load leaves the bar
    // its images.
    if (m_hbmImageWell != nullptr)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbm;
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    // Sizes that do not fit are ignored without a report: a 16 x 15 image needs a button of at
    // least 23 x 21.
    if (sizeImage.cx <= 0 || sizeImage.cy <= 0 || sizeButton.cx - sizeImage.cx < 7 || sizeButton.cy - sizeImage.cy < 6)
        return;
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    Layout();
}

void CToolBar::SetHeight(int cyHeight)
{
    // The height given is the whole bar's. With borders of 2 and 2, a height of 32 makes buttons
    // 28 high; a result not above the image height is ignored.
    const int inner = cyHeight - m_cyTopBorder - m_cyBottomBorder;
    if (inner > m_sizeImage.cy) {
        m_sizeButton.cy = inner;
        Layout();
    }
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0)
        return FALSE;
    // Starts from fresh records, so old texts and states are lost even for ids that appear again.
    m_buttons.assign(size_t(nIDCount), Button{});
    // Counts only real buttons, because the bitmap has no picture for a separator. For button,
    // separator, button the images are 0 and 1, and the separator's iImage is 8.
    int image = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        Button& b = m_buttons[i];
        b.nID = lpIDArray ? lpIDArray[i] : 0;
        if (b.nID == ID_SEPARATOR) {
            b.nStyle = TBBS_SEPARATOR;
            b.iImage = kSeparatorWidth;
        } else {
            b.nStyle = TBBS_BUTTON;
            b.iImage = image++;
        }
    }
    m_nCount = nIDCount;
    // A press in progress refers to an index in the old list, so it is forgotten.
    m_nPressed = -1;
    Layout();
    return TRUE;
}

// The shared bounds check for indexes from callers, negative ones included. The pointer is good
// only until m_buttons is next reassigned.
const CToolBar::Button* CToolBar::ButtonAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_buttons.size() ? &m_buttons[size_t(nIndex)] : nullptr;
}

// When several items share an id, the first is returned.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].nID == nIDFind)
            return int(i);
    }
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    const Button* b = ButtonAt(nIndex);
    return b ? b->nID : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect != nullptr)
        *lpRect = (nIndex >= 0 && size_t(nIndex) < m_rects.size()) ? m_rects[size_t(nIndex)] : CRect();
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    const Button* b = ButtonAt(nIndex);
    nID = b ? b->nID : 0;
    nStyle = b ? b->nStyle : 0;
    iImage = b ? b->iImage : 0;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (ButtonAt(nIndex) == nullptr)
        return;
    Button& b = m_buttons[size_t(nIndex)];
    b.nID = nID;
    b.nStyle = nStyle;
    // A separator's iImage is its width; a negative one would make Layout step backwards over the
    // previous button.
    b.iImage = (nStyle & TBBS_SEPARATOR) ? std::max(iImage, 0) : iImage;
    Layout();
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    const Button* b = ButtonAt(nIndex);
    return b ? b->nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    // Idle updates set the same styles again and again; without this early return each of them
    // would repaint the button.
    if (ButtonAt(nIndex) == nullptr || m_buttons[size_t(nIndex)].nStyle == nStyle)
        return;
    // XOR leaves just the bits that differ. Going from checked to checked and disabled leaves
    // TBBS_DISABLED, so one rectangle is repainted; a change of TBBS_HIDDEN moves the buttons
    // after it and needs a full layout.
    const UINT changed = m_buttons[size_t(nIndex)].nStyle ^ nStyle;
    m_buttons[size_t(nIndex)].nStyle = nStyle;
    if (changed & UINT(TBBS_HIDDEN | TBBS_SEPARATOR | TBBS_WRAPPED))
        Layout();
    else if (m_hWnd != nullptr && size_t(nIndex) < m_rects.size())
        InvalidateRect(&m_rects[size_t(nIndex)], TRUE);
}

CString CToolBar::GetButtonText(int nIndex) const
{
    const Button* b = ButtonAt(nIndex);
    return b ? b->strText : CString();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    if (ButtonAt(nIndex) == nullptr)
        return FALSE;
    // Null is stored as an empty text, which ButtonExtent treats as no text at all.
    m_buttons[size_t(nIndex)].strText = lpszText ? lpszText : u"";
    Layout(); // a bar without images sizes its buttons to their texts
    return TRUE;
}

int CToolBar::ButtonExtent(size_t i, bool horz) const
{
    const Button& b = m_buttons[i];
    if (b.nStyle & TBBS_SEPARATOR)
        return b.iImage;
    if (!horz)
        return m_sizeButton.cy;
    // Text widens a button only on a horizontal bar without images.
    if (m_hbmImageWell != nullptr || b.strText.IsEmpty())
        return m_sizeButton.cx;
    int width = m_sizeButton.cx;
    // Uses the screen's DC because a layout can run before the bar has a window. If none is
    // available, the plain button width is returned.
    if (HDC dc = ::GetDC(nullptr)) {
        // Must be the font DoPaint selects, or the measured width would not fit the drawn text.
        HGDIOBJ old = ::SelectObject(dc, GetTextFont());
        RECT r{0, 0, 0, 0};
        ::DrawTextW(dc, b.strText.GetString(), b.strText.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
        // Adds 12 pixels of room around the text: with 23-pixel buttons a 40-pixel text gives 52,
        // while an 8-pixel text gives 20 and stays at 23.
        width = std::max<int>(width, r.right - r.left + 12);
    }
    return width;
}

void CToolBar::Layout()
{
    // Vertical only when the vertical bit is set alone; with both or neither the bar is laid out
    // horizontally.
    const bool horz = (m_dwStyle & CBRS_ORIENT_VERT) == 0 || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // One rectangle per button, hidden ones included, so that an index means the same item in both
    // vectors.
    m_rects.assign(m_buttons.size(), CRect());
    int pos = horz ? m_cxLeftBorder : m_cyTopBorder;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.nStyle & TBBS_HIDDEN)
            continue;
        const int extent = ButtonExtent(i, horz);
        // With 23-pixel buttons and a left border of 4, button, separator, button occupy x 4 to
        // 27, 27 to 35 and 35 to 58.
        m_rects[i] = horz ? CRect(pos, m_cyTopBorder, pos + extent, m_cyTopBorder + m_sizeButton.cy)
                          : CRect(m_cxLeftBorder, pos, m_cxLeftBorder + m_sizeButton.cx, pos + extent);
        pos += extent;
    }
    if (m_hWnd != nullptr)
        Invalidate(TRUE);
}

// Measures for the orientation asked for, which may differ from the current one in m_dwStyle. Two
// 23 x 22 buttons around an 8-pixel separator, with borders 4 and 2, need 62 x 26 horizontally.
CSize CToolBar::ContentSize(BOOL bHorz) const
{
    int length = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!(m_buttons[i].nStyle & TBBS_HIDDEN))
            length += ButtonExtent(i, bHorz != FALSE);
    }
    return bHorz ? CSize(length + m_cxLeftBorder + m_cxRightBorder, m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder)
                 : CSize(m_sizeButton.cx + m_cxLeftBorder + m_cxRightBorder, length + m_cyTopBorder + m_cyBottomBorder);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = ContentSize(bHorz);
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // The requested length is not used: the bar stays a single row or column.
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

int CToolBar::HitTest(CPoint point) const
{
    for (size_t i = 0; i < m_rects.size(); ++i) {
        // Disabled buttons do count as hits, so their prompts still show in the frame;
        // OnLButtonDown tests for them itself.
        if (!(m_buttons[i].nStyle & (TBBS_SEPARATOR | TBBS_HIDDEN)) && ::PtInRect(&m_rects[i], point))
            return int(i);
    }
    return -1;
}

void CToolBar::OnLButtonDown(UINT, CPoint point)
{
    const int hit = HitTest(point);
    if (hit < 0 || (m_buttons[size_t(hit)].nStyle & TBBS_DISABLED))
        return;
    // Remembered for the release. The capture taken below brings that release here even when the
    // mouse has left the bar.
    m_nPressed = hit;
    SetButtonStyle(hit, m_buttons[size_t(hit)].nStyle | UINT(TBBS_PRESSED));
    ::SetCapture(m_hWnd);
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
    const int pressed = m_nPressed;
    // Cleared before anything else, so each early return below also ends the press.
    m_nPressed = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (pressed < 0 || size_t(pressed) >= m_buttons.size())
        return;
    SetButtonStyle(pressed, m_buttons[size_t(pressed)].nStyle & ~UINT(TBBS_PRESSED));
    // A copy with the pressed bit already gone; the check changes below edit the stored record,
    // not this one.
    const Button b = m_buttons[size_t(pressed)];
    // The disabled bit is tested again because an idle update may have set it since the press.
    if (HitTest(point) != pressed || (b.nStyle & TBBS_DISABLED))
        return; // released elsewhere: no command
    // Tested before the plain check box because a group button has that bit too. Clicking a
    // checked group button leaves it checked instead of toggling it.
    if ((b.nStyle & TBBS_CHECKGROUP) == UINT(TBBS_CHECKGROUP)) {
        // Neighbouring check-group buttons are exclusive: the clicked one is checked, the rest cleared.
        size_t first = size_t(pressed), last = size_t(pressed);
        // The group is the unbroken run of check-group items around the click; a separator or
        // other button ends it. With group items at 0, 1 and 3 and a separator at 2, a click on 1
        // affects 0 and 1.
        while (first > 0 && (m_buttons[first - 1].nStyle & TBBS_CHECKGROUP) == UINT(TBBS_CHECKGROUP))
            --first;
        while (last + 1 < m_buttons.size() && (m_buttons[last + 1].nStyle & TBBS_CHECKGROUP) == UINT(TBBS_CHECKGROUP))
            ++last;
        for (size_t i = first; i <= last; ++i)
            SetButtonStyle(int(i), i == size_t(pressed) ? m_buttons[i].nStyle | UINT(TBBS_CHECKED)
                                                        : m_buttons[i].nStyle & ~UINT(TBBS_CHECKED));
    } else if (b.nStyle & TBBS_CHECKBOX) {
        SetButtonStyle(pressed, m_buttons[size_t(pressed)].nStyle ^ UINT(TBBS_CHECKED));
    }
    // Sent last, so the owner's handler already sees the new check state.
    if (CWnd* pOwner = GetOwner())
        pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(b.nID, 0 /* BN_CLICKED */), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CDC images;
    // Stays null when there is no bitmap or no memory DC, and so doubles as the sign that images
    // can be drawn.
    HGDIOBJ old = nullptr;
    if (m_hbmImageWell != nullptr && images.CreateCompatibleDC(pDC))
        old = images.SelectObject(static_cast<HGDIOBJ>(m_hbmImageWell));
    for (size_t i = 0; i < m_buttons.size() && i < m_rects.size(); ++i) {
        const Button& b = m_buttons[i];
        const CRect& r = m_rects[i];
        if (b.nStyle & TBBS_HIDDEN)
            continue;
        if (b.nStyle & TBBS_SEPARATOR) {
            // Two one-pixel lines, dark then light, look etched. A separator from x 27 to 35 gets
            // them at 30 and 31.
            const int x = r.left + r.Width() / 2 - 1;
            pDC->FillSolidRect(x, r.top + 2, 1, r.Height() - 4, shadow);
            pDC->FillSolidRect(x + 1, r.top + 2, 1, r.Height() - 4, light);
            continue;
        }
        const bool down = (b.nStyle & (TBBS_CHECKED | TBBS_PRESSED)) != 0;
        // On a flat bar only a checked or pressed button has an edge; swapping the two colours
        // makes it look sunk.
        if (down || !(m_dwCtrlStyle & TBSTYLE_FLAT))
            pDC->Draw3dRect(&r, down ? shadow : light, down ? light : shadow);
        if (old != nullptr && !(b.nStyle & TBBS_DISABLED)) {
            // Centres the image and shifts it by a pixel when the button is down: a 16-pixel image
            // in a 23-pixel button starts 3 pixels in, or 4.
            const int x = r.left + (r.Width() - m_sizeImage.cx) / 2 + (down ? 1 : 0);
            const int y = r.top + (r.Height() - m_sizeImage.cy) / 2 + (down ? 1 : 0);
            // The bitmap is one horizontal strip of equal images, so with a width of 16 image 2
            // starts at x 32.
            pDC->BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &images, b.iImage * m_sizeImage.cx, 0, SRCCOPY);
        } else if (m_hbmImageWell == nullptr && !b.strText.IsEmpty()) {
            // A bar without images shows its buttons' texts.
            CRect text = r;
            if (down)
                text.OffsetRect(1, 1);
            HGDIOBJ oldFont = pDC->SelectObject(static_cast<HGDIOBJ>(GetTextFont()));
            const int oldMode = pDC->SetBkMode(TRANSPARENT);
            const COLORREF oldColor =
                pDC->SetTextColor(::GetSysColor((b.nStyle & TBBS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            pDC->DrawText(b.strText, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            pDC->SetTextColor(oldColor);
            pDC->SetBkMode(oldMode);
            pDC->SelectObject(oldFont);
        }
    }
    // The bitmap must leave the memory DC before that DC goes away, as a selected bitmap cannot be
    // deleted or selected elsewhere.
    if (old != nullptr)
        images.SelectObject(old);
}

void CToolBar::SetFlyby(int nIndex)
{
    // Mouse moves arrive constantly; the frame is told only when the button changes.
    if (nIndex == m_nFlyby)
        return;
    m_nFlyby = nIndex;
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->SendMessage(WM_SETMESSAGESTRING, nIndex >= 0 ? m_buttons[size_t(nIndex)].nID : AFX_IDS_IDLEMESSAGE);
}

void CToolBar::OnMouseMove(UINT, CPoint point)
{
    if (!(m_dwStyle & CBRS_FLYBY))
        return;
    const int hit = HitTest(point);
    // A leave request is used up by one WM_MOUSELEAVE, so it is made anew whenever the mouse comes
    // onto a button from none.
    if (hit >= 0 && m_nFlyby < 0) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    SetFlyby(hit);
}

LRESULT CToolBar::OnMouseLeave(WPARAM, LPARAM)
{
    SetFlyby(-1);
    return 0;
}

void CToolBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    Layout();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(m_buttons.size());
    // The size is tested again on each pass because an update handler may shorten the button list.
    for (UINT i = 0; i < state.m_nIndexMax && i < m_buttons.size(); ++i) {
        if (m_buttons[i].nStyle & TBBS_SEPARATOR)
            continue;
        state.m_nIndex = i;
        state.m_nID = m_buttons[i].nID;
        // The bar's own handlers first, then the owner frame's route.
        if (CWnd::OnCmdMsg(state.m_nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Windows placed on the bar are not in m_buttons and are updated separately.
    UpdateChildControls(pTarget, bDisableIfNoHndler);
}
