/*
 * Implements a toolbar that owns its button objects, arranges them in rows, follows mouse presses,
 * sends commands to its owner window and stores its buttons as records. Adding or removing buttons
 * marks the cached sizes dirty. A committing pass of Layout then measures the buttons, breaks and
 * evens the rows, marks row ends with XCBTN_WRAPPED and sets the positions that painting and hit
 * testing read. A press lives in m_nPressed together with the mouse capture, from button down to
 * release or cancel. An attached manager takes over the image list and the instance counts;
 * without one the bar uses its own list.
 */
#include "apps/qvwrite/frames/XCCustomToolBar.h"

#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DockBar.h"
#include "platform/mfcui/DockContext.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

// ---- buttons ----

CXCStdBtn::CXCStdBtn() = default;

CXCStdBtn::~CXCStdBtn() = default;

// Keeps a plain pointer to the bar and measures at once, since the size depends on the bar's image
// size. The separator style must be set before this call, or the button gets the full width.
void CXCStdBtn::Attach(CXCCustomToolBar* pBar)
{
    m_pBar = pBar;
    RecalcSize();
}

// With 16 by 15 images a button is 23 by 22 and a separator (16 + 8) / 3 = 8 wide. The bar's
// widest value is only raised here, so Layout zeroes it before measuring everything again.
void CXCStdBtn::RecalcSize()
{
    const int cx = m_pBar != nullptr ? m_pBar->m_nImageCx : 16, cy = m_pBar != nullptr ? m_pBar->m_nImageCy : 15;
    m_cx = (m_dwStyle & XCBTN_SEPARATOR) ? (cx + 8) / 3 : cx + 7;
    m_cy = cy + 7;
    if (m_pBar != nullptr)
        m_pBar->m_nWidest = std::max(m_pBar->m_nWidest, m_cx);
}

std::vector<BYTE> CXCStdBtn::SaveExtra() const
{
    // One byte marks a button that holds an instance count at the manager. LoadExtra looks at the
    // length of the data, not at the byte's value.
    if (m_dwStyle & XCBTN_COUNTED)
        return {0x10};
    return {};
}

void CXCStdBtn::LoadExtra(std::span<const BYTE> data)
{
    // Data of another length is ignored, and a button already counted is not counted a second
    // time.
    if (data.size() != 1 || (m_dwStyle & XCBTN_COUNTED))
        return;
    m_dwStyle |= XCBTN_COUNTED;
    // Balanced by ReleaseInstance in RemoveButton, which goes by the same style bit.
    if (m_pBar != nullptr && m_pBar->m_pToolBarManager != nullptr)
        m_pBar->m_pToolBarManager->AddInstances(m_nCommand, 1);
}

void CXCStdBtn::Draw(CDC* pDC, BOOL bFlat)
{
    const CRect rect = GetRect();
    if (m_dwStyle & XCBTN_SEPARATOR) {
        // Only the flat look draws separators, and none at a row end.
        if (bFlat && !(m_dwStyle & XCBTN_WRAPPED)) {
            // A dark line with a light one to its right gives an etched groove in the middle of
            // the separator's cell.
            const int x = rect.left + rect.Width() / 2;
            pDC->FillSolidRect(x, rect.top, 1, rect.Height(), ::GetSysColor(COLOR_BTNSHADOW));
            pDC->FillSolidRect(x + 1, rect.top, 1, rect.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        return;
    }
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    pDC->FillSolidRect(&rect, face);
    // A checked button looks the same as a pressed one: the edge colours swap and the glyph shifts
    // by a pixel.
    const bool down = (m_dwStyle & (XCBTN_CHECKED | XCBTN_PRESSED)) != 0;
    // In the flat look an edge appears only while the button is down or hot.
    if (down || !bFlat || (m_dwStyle & XCBTN_HOT))
        pDC->Draw3dRect(&rect, down ? shadow : light, down ? light : shadow);
    // The glyph: a square in a colour of its image index (the images are the bitmap
    // manager's; without one every button shows its cell).
    if (m_nImageId != XCBTN_NOIMAGE) {
        const int cx = m_pBar != nullptr ? m_pBar->m_nImageCx : 16, cy = m_pBar != nullptr ? m_pBar->m_nImageCy : 15;
        // For a 23 by 22 button with 16 by 15 images the glyph starts (23 - 16 - 1) / 2 + 3 = 6
        // pixels in and (22 - 15) / 2 + 3 = 6 down, and measures 10 by 9.
        CRect glyph(CPoint(rect.left + (rect.Width() - cx - 1) / 2 + 3, rect.top + (rect.Height() - cy) / 2 + 3),
                    CSize(cx - 6, cy - 6));
        if (down)
            glyph.OffsetRect(1, 1);
        static const COLORREF colours[] = {RGB(0, 0, 160), RGB(160, 0, 0), RGB(0, 128, 0), RGB(128, 0, 128)};
        // The mask keeps the index within the four colours, so image 5 gets the same colour as
        // image 1.
        pDC->FillSolidRect(&glyph, (m_dwStyle & XCBTN_DISABLED) ? shadow : colours[m_nImageIndex & 3]);
    }
    if (m_dwStyle & XCBTN_SELECTED)
        pDC->Draw3dRect(&rect, RGB(0, 0, 0), RGB(0, 0, 0));
}

BOOL CXCStdBtn::OnLButtonDown(CPoint)
{
    // FALSE tells the bar not to begin a press: it then takes no capture and leaves m_nPressed
    // alone.
    if (m_dwStyle & XCBTN_DISABLED)
        return FALSE;
    m_dwStyle |= XCBTN_PRESSED;
    return TRUE;
}

void CXCStdBtn::OnTrackMove(CPoint pt)
{
    // The bar holds the capture during a press, so points outside the button arrive too. The
    // pressed look goes when the pointer leaves and returns when it comes back.
    const CRect r = GetRect();
    const bool inside = pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom;
    m_dwStyle = inside ? (m_dwStyle | XCBTN_PRESSED) : (m_dwStyle & ~XCBTN_PRESSED);
}

void CXCStdBtn::OnCancelPress() { m_dwStyle &= ~XCBTN_PRESSED; }

UINT CXCStdBtn::OnLButtonUp(CPoint pt)
{
    m_dwStyle &= ~XCBTN_PRESSED;
    const CRect r = GetRect();
    // Letting go outside the button gives up the press; 0 stands for no command.
    if (pt.x < r.left || pt.x > r.right || pt.y < r.top || pt.y > r.bottom)
        return 0;
    // The pair holds the bits to set and the mask to clear first. A checked button yields 0 and
    // loses its check; an unchecked or indeterminate one yields XCBTN_CHECKED. With a manager the
    // change is handed to it for the command instead of being applied to this button alone.
    if ((m_dwStyle & XCBTN_CHECK) && !(m_dwStyle & XCBTN_DISABLED)) {
        const DWORD bits = (m_dwStyle & XCBTN_CHECKED) ? 0 : XCBTN_CHECKED;
        const DWORD change[2] = {bits, XCBTN_CHECKED | XCBTN_INDETERMINATE};
        if (m_pBar != nullptr && m_pBar->m_pToolBarManager != nullptr)
            m_pBar->m_pToolBarManager->BroadcastToToolBars(m_nCommand, 1, change);
        else
            m_dwStyle = (m_dwStyle & ~change[1]) | change[0];
    }
    return m_nCommand;
}

// ---- stored buttons ----

BOOL ParseButtonsValue(std::span<const BYTE> bytes, std::vector<XCBtnInfo>& out)
{
    // Reads four bytes, lowest first. It does no bounds check, so callers must know that four
    // bytes remain.
    auto dword = [&](size_t at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
    };
    // Damaged data still fills the result: entries read up to the damage stay in out, and this
    // flag carries the failure to the return value.
    bool ok = true;
    size_t pos = 0;
    while (bytes.size() - pos >= 4) {
        XCBtnInfo info;
        info.nCommand = dword(pos);
        // The record ends after its command, with 4 to 7 bytes left in all. The button is kept and
        // its command serves as image id too.
        if (bytes.size() - pos < 8) {
            info.nImageId = info.nCommand;
            ok = false;
            pos += 4;
            out.push_back(std::move(info));
            break;
        }
        info.nImageId = dword(pos + 4);
        pos += 8;
        // Both ids are there but the length byte is not; the button is kept without extra data.
        if (pos >= bytes.size()) {
            ok = false;
            out.push_back(std::move(info));
            break;
        }
        const size_t length = bytes[pos++];
        // A length byte of 5 with 2 bytes left takes those 2 and reports failure, so the read
        // stays inside the data.
        const size_t take = std::min(length, bytes.size() - pos);
        info.extra.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + take));
        pos += take;
        if (take < length)
            ok = false;
        out.push_back(std::move(info));
    }
    // One to three stray bytes end the loop with pos short of the end and so count as damage.
    // Empty input is valid and gives no buttons.
    return ok && pos == bytes.size();
}

// Writes the form ParseButtonsValue reads. Command and image 0x0102 with the extra byte 0x10
// become the ten bytes 02 01 00 00 02 01 00 00 01 10.
std::vector<BYTE> BuildButtonsValue(const std::vector<XCBtnInfo>& buttons)
{
    std::vector<BYTE> out;
    auto put = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(v >> (8 * i)));
    };
    for (const XCBtnInfo& b : buttons) {
        put(b.nCommand);
        put(b.nImageId);
        // The length is stored in one byte, so extra data beyond 255 bytes is cut off.
        const size_t n = std::min<size_t>(b.extra.size(), 255);
        out.push_back(BYTE(n));
        out.insert(out.end(), b.extra.begin(), b.extra.begin() + std::ptrdiff_t(n));
    }
    return out;
}

IMPLEMENT_DYNCREATE(CXCCustomToolBarInfoEx, CObject)

CXCCustomToolBarInfoEx::CXCCustomToolBarInfoEx() = default;

CXCCustomToolBarInfoEx::~CXCCustomToolBarInfoEx() = default;

// The archive form holds title, count, and per button the command, a length byte and the extra
// data. Unlike the profile form it carries no image ids. Reading and writing must keep the same
// order.
void CXCCustomToolBarInfoEx::SerializeInfo(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strTitle << UINT(m_buttons.size());
        for (const XCBtnInfo& b : m_buttons) {
            const BYTE n = BYTE(std::min<size_t>(b.extra.size(), 255));
            ar << b.nCommand << n;
            ar.Write(b.extra.data(), n);
        }
        return;
    }
    m_buttons.clear();
    UINT count = 0;
    ar >> m_strTitle >> count;
    for (UINT i = 0; i < count; ++i) {
        XCBtnInfo b;
        BYTE n = 0;
        ar >> b.nCommand >> n; // a short archive throws here, before anything grows
        // The length comes from one byte, so a bad archive can ask for at most 255 bytes here.
        b.extra.resize(n);
        // Read returns a short count at the end of the archive instead of throwing, so the count
        // has to be compared.
        if (n != 0 && ar.Read(b.extra.data(), n) != n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        m_buttons.push_back(std::move(b));
    }
}

BOOL CXCCustomToolBarInfoEx::LoadFromProfile(LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    m_strTitle = app->GetProfileString(lpszSection, u"Title", u"Toolbar");
    BYTE* data = nullptr;
    UINT size = 0;
    // Without stored buttons the list stays as it was, though the title has already been replaced.
    if (!app->GetProfileBinary(lpszSection, u"Buttons", &data, &size))
        return FALSE;
    m_buttons.clear();
    // Parsing copies what it needs, so the buffer, which GetProfileBinary allocates and the caller
    // must free with delete[], can go right afterwards. On FALSE the entries read before the
    // damage are still in m_buttons.
    const BOOL ok = ParseButtonsValue(std::span<const BYTE>(data, size), m_buttons);
    delete[] data;
    return ok;
}

BOOL CXCCustomToolBarInfoEx::SaveToProfile(LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    // An empty title is not written, so a title stored earlier under this section stays.
    if (!m_strTitle.IsEmpty())
        app->WriteProfileString(lpszSection, u"Title", m_strTitle);
    std::vector<BYTE> bytes = BuildButtonsValue(m_buttons);
    app->WriteProfileBinary(lpszSection, u"Buttons", bytes.data(), UINT(bytes.size()));
    return TRUE;
}

// ---- the toolbar ----

IMPLEMENT_DYNCREATE(CXCCustomToolBar, CXCControlBar)

BEGIN_MESSAGE_MAP(CXCCustomToolBar, CXCControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_MESSAGE(TB_ADDBUTTONS, &CXCCustomToolBar::OnAddButtons)
    ON_MESSAGE(TB_DELETEBUTTON, &CXCCustomToolBar::OnDeleteButton)
END_MESSAGE_MAP()

namespace {
// A button's command state from the command route.
class CXCCustomToolCmdUI : public CCmdUI {
public:
    CXCCustomToolCmdUI(CXCCustomToolBar* pBar, int nIndex) : m_pBar(pBar)
    {
        m_nIndex = UINT(nIndex);
        m_nID = pBar->GetButton(nIndex)->m_nCommand;
        m_nIndexMax = UINT(pBar->GetButtonCount());
    }
    void Enable(BOOL bOn) override
    {
        // Tells DoUpdate that a handler has decided the state; otherwise it would go on to enable
        // or disable the button by whether a command handler exists.
        m_bEnableChanged = TRUE;
        Apply(bOn ? 0 : XCBTN_DISABLED, XCBTN_DISABLED);
    }
    void SetCheck(int nCheck) override
    {
        // Any SetCheck call, even with 0, turns the button into a check button, and OnLButtonUp
        // toggles only those. 1 means checked, 2 indeterminate, other values neither.
        const DWORD bits = XCBTN_CHECK | (nCheck == 1 ? XCBTN_CHECKED : nCheck == 2 ? XCBTN_INDETERMINATE : 0);
        Apply(bits, XCBTN_CHECK | XCBTN_CHECKED | XCBTN_INDETERMINATE);
    }

private:
    void Apply(DWORD bits, DWORD mask)
    {
        CXCStdBtn* pButton = m_pBar->GetButton(int(m_nIndex));
        const DWORD style = (pButton->m_dwStyle & ~mask) | bits;
        // Updates run over the whole bar again and again, so only a real change of style causes a
        // repaint.
        if (style != pButton->m_dwStyle) {
            pButton->m_dwStyle = style;
            if (m_pBar->m_hWnd != nullptr) {
                CRect r = pButton->GetRect();
                m_pBar->InvalidateRect(&r, FALSE);
            }
        }
    }
    CXCCustomToolBar* m_pBar;
};

// The window the bar's commands and status texts go to: its owner, else its parent.
CWnd* CommandOwner(CWnd* pBar)
{
    CWnd* pOwner = pBar->GetOwner();
    return pOwner != nullptr ? pOwner : pBar->GetParent();
}
} // namespace

void CXCCustomToolBar::InvalidateButton(int nIndex)
{
    if (m_hWnd == nullptr || nIndex < 0 || nIndex >= GetButtonCount())
        return;
    // No background erase is asked for, because DoPaint fills the client area itself.
    CRect r = GetButton(nIndex)->GetRect();
    InvalidateRect(&r, FALSE);
}

// Brings one button up to date at once, around a press, instead of waiting for the next update of
// the whole bar. It does nothing without a docking frame, for an index out of range or for a
// separator.
void CXCCustomToolBar::UpdateButtonUI(int nIndex)
{
    CFrameWnd* pTarget = GetDockingFrame();
    if (pTarget == nullptr || nIndex < 0 || nIndex >= GetButtonCount() || GetButton(nIndex)->HasStyle(XCBTN_SEPARATOR))
        return;
    CXCCustomToolCmdUI state(this, nIndex);
    state.DoUpdate(pTarget, pTarget->m_bAutoMenuEnable);
}

void CXCCustomToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    for (int i = 0; i < GetButtonCount(); ++i) {
        if (GetButton(i)->HasStyle(XCBTN_SEPARATOR))
            continue;
        CXCCustomToolCmdUI state(this, i);
        // A button with this style bit is not disabled just because its command has no handler.
        state.DoUpdate(pTarget, bDisableIfNoHndler && !(GetButton(i)->m_dwStyle & 0x10000000));
    }
    UpdateChildControls(pTarget, bDisableIfNoHndler);
}

void CXCCustomToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int index = ButtonFromPoint(point);
    if (index < 0 || m_bCustomizing || (GetButton(index)->m_dwStyle & XCBTN_DISABLED)) {
        // Off the buttons the bar itself is dragged.
        if (index < 0 && m_pDockContext != nullptr && !m_bCustomizing) {
            // StartDrag works in screen coordinates, while the message brings client ones.
            CPoint screen = point;
            ClientToScreen(&screen);
            m_pDockContext->StartDrag(screen);
            return;
        }
        Default();
        (void)nFlags;
        return;
    }
    // The command may have become unavailable since the last update. If so, the button is now
    // disabled, refuses the press below and nothing is captured.
    UpdateButtonUI(index);
    if (!GetButton(index)->OnLButtonDown(point))
        return;
    m_nPressed = index;
    InvalidateButton(index);
    // Paints the pressed look now instead of after other waiting messages.
    UpdateWindow();
    // With the capture, moves and the release reach the bar even when the pointer has left it. The
    // other mouse handlers take a lost capture as the end of the press.
    SetCapture();
    if (CWnd* pOwner = CommandOwner(this))
        pOwner->SendMessage(WM_SETMESSAGESTRING, GetButton(index)->m_nCommand);
}

void CXCCustomToolBar::OnMouseMove(UINT, CPoint point)
{
    if (m_nPressed < 0 || m_bCustomizing) {
        Default();
        return;
    }
    CXCStdBtn* pButton = GetButton(m_nPressed);
    const DWORD before = pButton->m_dwStyle;
    if (GetCapture() == this) {
        pButton->OnTrackMove(point);
    } else {
        // Another window has taken the capture, so the press ends without a command and the status
        // text returns to idle. pButton still points to the button for the repaint check below.
        pButton->OnCancelPress();
        m_nPressed = -1;
        if (CWnd* pOwner = CommandOwner(this))
            pOwner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    }
    if (pButton->m_dwStyle != before) {
        CRect r = pButton->GetRect();
        InvalidateRect(&r, FALSE);
        UpdateWindow();
    }
}

void CXCCustomToolBar::OnLButtonUp(UINT, CPoint point)
{
    if (m_nPressed < 0 || m_bCustomizing) {
        Default();
        return;
    }
    const int index = m_nPressed;
    // Stays 0 when the capture was lost or the pointer left the button, and then no command is
    // sent.
    UINT command = 0;
    if (GetCapture() == this) {
        ReleaseCapture();
        UpdateButtonUI(index);
        command = GetButton(index)->OnLButtonUp(point);
    }
    CWnd* pOwner = CommandOwner(this);
    if (pOwner != nullptr)
        pOwner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    // The release may have toggled a check; asking the handlers again brings the button back in
    // line with the real state before it is repainted.
    UpdateButtonUI(index);
    InvalidateButton(index);
    // The press is cleared before the command goes out, since its handler may change this bar or
    // run a message loop of its own. Sending comes last, so no member is used after a handler that
    // removes buttons or destroys the bar.
    m_nPressed = -1;
    if (command != 0 && pOwner != nullptr)
        pOwner->SendMessage(WM_COMMAND, WPARAM(command), 0);
}

LRESULT CXCCustomToolBar::OnAddButtons(WPARAM wParam, LPARAM lParam)
{
    const auto* records = reinterpret_cast<const BYTE*>(lParam);
    const int count = int(wParam);
    if (records == nullptr || count <= 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        // Reads fixed 20-byte records byte by byte, which is the 32-bit layout of TBBUTTON:
        // command at offset 4, state at 8, style at 9. The size of the structure in this build
        // plays no part.
        const BYTE* r = records + size_t(i) * 20;
        const UINT command = UINT(r[4]) | UINT(r[5]) << 8 | UINT(r[6]) << 16 | UINT(r[7]) << 24;
        const int index = GetButtonCount();
        // One layout, after the last.
        InsertButton(index, command, command == 0, i + 1 < count, 0);
        // The state byte goes to bits 16 to 23 and the style byte to bits 0 to 7: state 0x04 with
        // style 0x02 adds 0x00040002.
        GetButton(index)->m_dwStyle |= DWORD(r[8]) << 16 | DWORD(r[9]);
    }
    return 1;
}

LRESULT CXCCustomToolBar::OnDeleteButton(WPARAM wParam, LPARAM)
{
    // RemoveButton throws for an index out of range, so a bad one is dropped here. It may also
    // destroy the window, so nothing on the bar is touched after it.
    if (int(wParam) >= 0 && int(wParam) < GetButtonCount())
        RemoveButton(int(wParam), FALSE);
    return 1;
}

void CXCCustomToolBar::OnCancelMode()
{
    Default();
    if (m_nPressed >= 0 && !m_bCustomizing) {
        // Only the bar's own capture is released; another window may hold it by now. The press
        // ends without a command.
        if (GetCapture() == this)
            ReleaseCapture();
        GetButton(m_nPressed)->OnCancelPress();
        InvalidateButton(m_nPressed);
        m_nPressed = -1;
    }
}

CXCCustomToolBar::CXCCustomToolBar()
{
    m_cyTopBorder = m_cyBottomBorder = 3;
    m_cxLeftBorder = m_cxRightBorder = 0;
}

// The array holds plain pointers and would not free the buttons itself.
CXCCustomToolBar::~CXCCustomToolBar() { RemoveAllButtons(); }

BOOL CXCCustomToolBar::CreateEx(DWORD dwExStyle, CWnd* pParent, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle)
{
    // No size has been worked out yet, so the first layout query on a side has to commit one.
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    // WS_VISIBLE lies outside the mask and is therefore carried over separately.
    if (!CXCControlBar::Create(nullptr, lpszTitle, nID, (dwStyle & 0x0040FFFF) | (dwStyle & WS_VISIBLE),
                               dwExStyle | XCBS_CONTEXTMENU, CRect(0, 0, 0, 0), pParent, nullptr))
        return FALSE;
    // Listeners are told only once the window exists, and not for a bar with XCBS_NONOTIFY.
    if (m_pToolBarManager != nullptr && !(m_dwExStyle & XCBS_NONOTIFY))
        m_pToolBarManager->NotifyListeners(WPARAM(nID), 2);
    return TRUE;
}

BOOL CXCCustomToolBar::CreateBar(CWnd* pParent, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                                 CCreateContext*)
{
    return CreateEx(dwExStyle, pParent, dwStyle | WS_VISIBLE, nID, lpszTitle);
}

void CXCCustomToolBar::AddImages(const UINT* pIds, int nCount)
{
    // Must pick the same list as GetImageIndex. New ids are only appended and duplicates skipped,
    // so indexes already stored in buttons stay valid.
    CDWordArray& images = m_pToolBarManager != nullptr ? m_pToolBarManager->m_arrImageIds : m_images;
    for (int i = 0; i < nCount; ++i)
        if (!HasImage(pIds[i]))
            images.Add(pIds[i]);
}

BOOL CXCCustomToolBar::HasImage(UINT nImageId) const { return GetImageIndex(nImageId) >= 0; }

int CXCCustomToolBar::GetImageIndex(UINT nImageId) const
{
    // The manager's shared images serve every bar it holds.
    const CDWordArray& images = m_pToolBarManager != nullptr ? m_pToolBarManager->m_arrImageIds : m_images;
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        if (images[i] == nImageId)
            return int(i);
    return -1;
}

CXCStdBtn* CXCCustomToolBar::CreateButton(UINT nCommand, UINT nImageId)
{
    auto* pButton = new CXCStdBtn;
    pButton->m_nCommand = nCommand;
    // An image id of 0 means the image shares the command's id.
    pButton->m_nImageId = nImageId != 0 ? nImageId : nCommand;
    // A missing image falls back to index 0, so the index cannot tell whether the image exists;
    // HasImage can. The caller owns the returned button until it is in m_buttons.
    pButton->m_nImageIndex = std::max(GetImageIndex(pButton->m_nImageId), 0);
    pButton->Attach(this);
    return pButton;
}

CXCStdBtn* CXCCustomToolBar::CreateSeparator()
{
    auto* pButton = new CXCStdBtn;
    // Set before Attach, which measures the button and chooses the separator width by this bit.
    pButton->m_dwStyle = XCBTN_SEPARATOR;
    pButton->m_cx = m_nSeparatorWidth;
    pButton->m_cy = m_nImageCy + 7;
    pButton->Attach(this);
    return pButton;
}

void CXCCustomToolBar::InsertButton(int nIndex, UINT nCommand, BOOL bSeparator, BOOL bKeepLayout, UINT nImageId)
{
    // A negative index inserts at the front and one past the end appends.
    nIndex = std::clamp(nIndex, 0, GetButtonCount());
    CXCStdBtn* pButton = (bSeparator || nCommand == 0) ? CreateSeparator() : CreateButton(nCommand, nImageId);
    m_buttons.InsertAt(nIndex, pButton);
    // The remembered floating width grows with the button, so a floating bar has room for it
    // without a new row. 32767 is the width Layout uses for no limit.
    m_nMRUWidth = std::min(32767, m_nMRUWidth + pButton->m_cx);
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    // Callers that add several buttons pass bKeepLayout and lay out once at the end; the dirty
    // flags keep the old sizes from being used until then.
    if (!bKeepLayout && m_hWnd != nullptr) {
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->RecalcLayout();
        Invalidate();
    }
}

// Returns whether buttons remain and throws for an index out of range. Indexes held by a caller
// can shift by two, since a separator left without purpose goes too.
BOOL CXCCustomToolBar::RemoveButton(int nIndex, BOOL bKeepLayout)
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        AfxThrowInvalidArgException();
    CXCStdBtn* pButton = GetButton(nIndex);
    // Must come before the delete, as the command is read from the button.
    if ((pButton->m_dwStyle & XCBTN_COUNTED) && m_pToolBarManager != nullptr)
        m_pToolBarManager->ReleaseInstance(pButton->m_nCommand);
    delete pButton;
    m_buttons.RemoveAt(nIndex);
    m_nRemovedSeparators = 0;
    const int n = GetButtonCount();
    auto isSep = [&](int i) { return i >= 0 && i < GetButtonCount() && GetButton(i)->HasStyle(XCBTN_SEPARATOR); };
    // At most one separator goes with the button. Removing B from A | B leaves one at the end,
    // removing B from A | B | C leaves two side by side, and removing A from A | B leaves one in
    // front.
    int drop = -1;
    if (n > 0 && nIndex > 0 && isSep(n - 1))
        drop = n - 1;
    else if (n > 0 && isSep(nIndex) && isSep(nIndex - 1))
        drop = nIndex;
    else if (n > 0 && nIndex == 0 && isSep(0))
        drop = 0;
    if (drop >= 0) {
        delete GetButton(drop);
        m_buttons.RemoveAt(drop);
        m_nRemovedSeparators = 1;
    }
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    const BOOL remain = GetButtonCount() > 0;
    if (!bKeepLayout && m_hWnd != nullptr) {
        // A user's bar that runs empty destroys its window. The return follows at once, so the bar
        // is not used afterwards. With bKeepLayout the empty bar stays and the caller learns of it
        // from the result.
        if (!remain && UINT(GetDlgCtrlID()) >= kFirstUserToolBarId) {
            DestroyWindow();
            return FALSE;
        }
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->RecalcLayout();
        Invalidate();
    }
    return remain;
}

void CXCCustomToolBar::RemoveAllButtons()
{
    // Frees the buttons but neither lays out nor repaints; that is up to the caller.
    for (INT_PTR i = 0; i < m_buttons.GetSize(); ++i)
        delete static_cast<CXCStdBtn*>(m_buttons[i]);
    m_buttons.RemoveAll();
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
}

void CXCCustomToolBar::SetButtons(const UINT* pCommands, int nCount, BOOL bCheckImages)
{
    RemoveAllButtons();
    for (int i = 0; i < nCount; ++i) {
        const UINT command = pCommands[i];
        UINT image = 0;
        // A command without an image gets the marker id for which Draw leaves the cell blank. A
        // command of 0 becomes a separator, so {100, 0, 101} gives two buttons with a gap between.
        if (bCheckImages && command != 0 && !HasImage(command))
            image = XCBTN_NOIMAGE;
        InsertButton(GetButtonCount(), command, command == 0, TRUE, image);
    }
}

int CXCCustomToolBar::CommandToIndex(UINT nCommand) const
{
    // The first match wins when a command appears twice. A separator does not match, even with an
    // equal command.
    for (int i = 0; i < GetButtonCount(); ++i)
        if (GetButton(i)->m_nCommand == nCommand && !GetButton(i)->HasStyle(XCBTN_SEPARATOR))
            return i;
    return -1;
}

int CXCCustomToolBar::ButtonFromPoint(CPoint pt) const
{
    for (int i = 0; i < GetButtonCount(); ++i) {
        CXCStdBtn* b = GetButton(i);
        if (b->HasStyle(XCBTN_HIDDEN))
            continue;
        const CRect r = b->GetRect();
        // The edges count as inside, so a point on a border shared by two buttons goes to the
        // earlier one. A separator gives -1, which lets the bar be dragged by it.
        if (pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.top + m_nImageCy + 7)
            return b->HasStyle(XCBTN_SEPARATOR) ? -1 : i;
    }
    return -1;
}

void CXCCustomToolBar::SaveBarInfoEx(CXCControlBarInfo* pInfo)
{
    auto* ex = new CXCCustomToolBarInfoEx;
    GetWindowText(ex->m_strTitle);
    for (int i = 0; i < GetButtonCount(); ++i) {
        CXCStdBtn* b = GetButton(i);
        XCBtnInfo info;
        // Command 0 is how a stored list marks a separator, and RestoreBarInfoEx tests for it.
        info.nCommand = b->HasStyle(XCBTN_SEPARATOR) ? 0 : b->m_nCommand;
        info.nImageId = b->m_nImageId;
        info.extra = b->SaveExtra();
        ex->m_buttons.push_back(std::move(info));
    }
    // The record owns its extension, so an earlier one is freed before the new one is handed over.
    delete pInfo->m_pExtension;
    pInfo->m_pExtension = ex;
}

BOOL CXCCustomToolBar::RestoreBarInfoEx(CXCControlBarInfo* pInfo, CFrameWnd*)
{
    auto* ex = dynamic_cast<CXCCustomToolBarInfoEx*>(pInfo->m_pExtension);
    if (ex == nullptr)
        return FALSE;
    // Images are checked for the whole list before anything is removed, so a record that does not
    // apply leaves the bar as it was.
    for (const XCBtnInfo& b : ex->m_buttons)
        if (b.nCommand != 0 && !HasImage(b.nImageId != 0 ? b.nImageId : b.nCommand))
            return FALSE;
    RemoveAllButtons();
    if (!ex->m_strTitle.IsEmpty())
        SetWindowText(ex->m_strTitle);
    for (const XCBtnInfo& b : ex->m_buttons) {
        CXCStdBtn* pButton = b.nCommand == 0 ? CreateSeparator() : CreateButton(b.nCommand, b.nImageId);
        // Comes after creation, because LoadExtra reaches the manager through the bar set by
        // Attach.
        pButton->LoadExtra(b.extra);
        // Goes around InsertButton, so the remembered floating width stays and no layout runs.
        // RemoveAllButtons has already marked the sizes dirty.
        m_buttons.Add(pButton);
    }
    return TRUE;
}

// ---- layout ----

std::vector<CXCCustomToolBar::Row> CXCCustomToolBar::Wrap(int width) const
{
    // Fills rows from left to right and prefers to break at a separator. With widths 23, 23,
    // separator 8, 23 and a limit of 70 without slack, the last button would reach 77. The first
    // row therefore ends at the separator with width 46, and the button starts the second.
    std::vector<Row> rows;
    const int n = GetButtonCount();
    int start = 0, x = 0;
    auto visible = [&](int i) { return !GetButton(i)->HasStyle(XCBTN_HIDDEN); };
    for (int i = 0; i < n; ++i) {
        if (!visible(i))
            continue;
        const int w = GetButton(i)->m_cx;
        if (x + w > width + m_nWrapSlack) {
            int sep = -1;
            // The search includes the button that did not fit but leaves out the row's first one,
            // so a separator that starts a row cannot end it again.
            for (int j = i; j > start; --j)
                if (visible(j) && GetButton(j)->HasStyle(XCBTN_SEPARATOR)) {
                    sep = j;
                    break;
                }
            if (sep >= 0) {
                rows.push_back({sep, true, 0, 0});
                start = sep + 1;
                x = 0;
                // The buttons between the separator and this one move to the new row, so its width
                // is counted afresh.
                for (int k = start; k <= i; ++k)
                    if (visible(k))
                        x += GetButton(k)->m_cx;
                continue;
            }
            if (x == 0) // alone and still too wide: it stays, uncounted
                continue;
            // Without a separator to break at, the row ends just before this button: three buttons
            // of 23 with a limit of 50 give rows of two and one.
            rows.push_back({i - 1, GetButton(i - 1)->HasStyle(XCBTN_SEPARATOR) != FALSE, 0, 0});
            start = i;
            x = w;
            continue;
        }
        x += w;
    }
    // What is left forms the last row. None is added when a break has already taken in the last
    // button.
    if (n > 0 && (rows.empty() || rows.back().last < n - 1))
        rows.push_back({n - 1, false, 0, 0});
    // Widths and heights, without a separator that ends the row.
    int first = 0;
    for (Row& row : rows) {
        row.width = row.height = 0;
        for (int k = first; k <= row.last; ++k) {
            if (!visible(k) || (k == row.last && row.separatorEnd))
                continue;
            row.width += GetButton(k)->m_cx;
            row.height = std::max(row.height, GetButton(k)->m_cy);
        }
        first = row.last + 1;
    }
    return rows;
}

// Evens out row widths by moving the end of the widest row down into the next one. The number of
// rows stays the same and the order of buttons does not change.
void CXCCustomToolBar::BalanceRows(std::vector<Row>& rows) const
{
    auto recompute = [&]() {
        int first = 0;
        for (Row& row : rows) {
            row.width = row.height = 0;
            for (int k = first; k <= row.last; ++k) {
                if (GetButton(k)->HasStyle(XCBTN_HIDDEN) || (k == row.last && row.separatorEnd))
                    continue;
                row.width += GetButton(k)->m_cx;
                row.height = std::max(row.height, GetButton(k)->m_cy);
            }
            first = row.last + 1;
        }
    };
    auto firstOf = [&](size_t r) { return r == 0 ? 0 : rows[r - 1].last + 1; };
    // Each pass moves a button or a group down a row, so the passes are bounded.
    for (int guard = 0; guard < GetButtonCount() * int(rows.size()) + 1; ++guard) {
        size_t widest = 0;
        // Among equally wide rows the lowest is taken. If that is the last row, nothing lies below
        // to take a button and the work is done.
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].width >= rows[widest].width)
                widest = r;
        if (widest + 1 >= rows.size())
            return;
        Row& row = rows[widest];
        Row& next = rows[widest + 1];
        const int first = firstOf(widest);
        if (row.separatorEnd) {
            // A row that ends at a separator gives up its whole last group, so related buttons
            // stay together. Without an earlier separator there is no group to split off.
            int sep = -1;
            for (int j = row.last - 1; j > first; --j)
                if (GetButton(j)->HasStyle(XCBTN_SEPARATOR)) {
                    sep = j;
                    break;
                }
            if (sep < 0)
                return;
            int group = 0;
            for (int k = sep + 1; k < row.last; ++k)
                group += GetButton(k)->m_cx;
            // For a row of 150, a last group of 46 and a next row of 23, the test compares 69 with
            // 104 and the group moves. Otherwise the next row would end up too wide.
            if (next.width + group >= row.width - group)
                return;
            row.last = sep;
            recompute();
            continue;
        }
        if (row.last == first)
            return;
        const int b = GetButton(row.last)->m_cx;
        // The next row would become at least as wide as this one. The move then goes ahead only if
        // a later row, no further than the next separator break, has room to take a button in
        // turn.
        if (next.width + b >= row.width) {
            size_t k = widest + 1;
            while (k + 1 < rows.size() && !rows[k].separatorEnd)
                ++k;
            if (k == widest + 1 || row.width < rows[k].width + b)
                return;
        }
        --row.last;
        // The new last entry may itself be a separator, whose width then no longer counts.
        row.separatorEnd = GetButton(row.last)->HasStyle(XCBTN_SEPARATOR) != FALSE;
        recompute();
    }
}

CSize CXCCustomToolBar::Measure(const std::vector<Row>& rows) const
{
    CSize size(0, 0);
    for (const Row& row : rows) {
        size.cx = std::max(size.cx, LONG(row.width));
        // Outside a palette only a separator break adds space below its row: a separator width of
        // 8 gives 8 * 2 / 3 = 5 pixels. Layout uses the same gap when it moves to the next row.
        size.cy += row.height + (m_bPalette ? 3 : (row.separatorEnd ? m_nSeparatorWidth * 2 / 3 : 0));
    }
    return size;
}

void CXCCustomToolBar::ApplyWrap(const std::vector<Row>& rows)
{
    // Old marks go first, or earlier row ends would still break the rows. The last row gets no
    // mark.
    for (int i = 0; i < GetButtonCount(); ++i)
        GetButton(i)->m_dwStyle &= ~XCBTN_WRAPPED;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        GetButton(rows[r].last)->m_dwStyle |= XCBTN_WRAPPED;
}

// Finds rows for a wanted width or, with byHeight, for a wanted height, and returns their size
// without the bar's margins. It changes no button; ApplyWrap does that.
CSize CXCCustomToolBar::WrapSize(int target, bool byHeight, std::vector<Row>& rows) const
{
    int narrowest = 0, widest = 0;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const int w = GetButton(i)->m_cx;
        narrowest = narrowest == 0 ? w : std::min(narrowest, w);
        widest = std::max(widest, w);
    }
    if (narrowest == 0)
        narrowest = m_nImageCx + 7;
    if (!byHeight) {
        // The width is never less than the widest button, so a target of 0 means the narrowest
        // possible bar.
        rows = Wrap(std::max(target, widest));
        BalanceRows(rows);
        return Measure(rows);
    }
    const int cell = m_nImageCx + 7;
    // First guess at the width: a target height of 66 with cells 23 by 22 has room for 3 rows, so
    // 9 buttons start at 9 * 23 / 3 = 69. A height below one row asks for no width limit.
    const int fit = target / (m_nImageCy + 7);
    int width = fit <= 0 ? 32767 : std::max(narrowest, GetButtonCount() * cell / fit);
    rows = Wrap(width);
    CSize size = Measure(rows);
    if (size.cy > target) {
        // Too tall: widen by one cell at a time until the height fits or a single row is left.
        while (size.cy > target && rows.size() > 1 && width < 32767) {
            width += cell;
            rows = Wrap(width);
            size = Measure(rows);
        }
    } else {
        // Room to spare: narrow by one cell at a time and keep the last result that is not too
        // tall.
        while (size.cy < target && width - cell >= narrowest) {
            std::vector<Row> tryRows = Wrap(width - cell);
            const CSize trySize = Measure(tryRows);
            if (trySize.cy > target)
                break;
            width -= cell;
            rows = tryRows;
            size = trySize;
        }
    }
    // Balancing can change the row heights as well as the widths, so the size is measured again.
    BalanceRows(rows);
    return Measure(rows);
}

CRect CXCCustomToolBar::InsideMargins(BOOL bHorz)
{
    // The rectangle serves as four separate margins, not as an area. A docked bar with a gripper
    // gets its width added on the left when horizontal and at the top when vertical.
    CRect m(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
    if ((m_dwExStyle & XCBS_GRIPPER) && !IsFloating()) {
        if (bHorz)
            m.left += GetGripperWidth();
        else
            m.top += GetGripperWidth();
    }
    return m;
}

CSize CXCCustomToolBar::Layout(int nLength, DWORD dwMode)
{
    const BOOL bHorz = (dwMode & LM_HORZ) != 0;
    const CRect margins = InsideMargins(bHorz);
    const CSize marginSize(margins.left + margins.right, margins.top + margins.bottom);
    // Each docking state has its own cached size. Without LM_COMMIT the call just reports that
    // size and moves no button.
    CSize* cache = (dwMode & LM_HORZDOCK) ? &m_sizeCachedHorz : (dwMode & LM_VERTDOCK) ? &m_sizeCachedVert
                                                                                       : &m_sizeCachedFloat;
    // An empty bar keeps room for one cell, so it can still be seen and hit.
    if (GetButtonCount() == 0) {
        CSize size(m_nImageCx + 7 + marginSize.cx, m_nImageCy + 7 + marginSize.cy);
        if ((m_dwExStyle & XCBS_OWNROW) && nLength > 0)
            ((dwMode & LM_HORZDOCK) ? size.cx : size.cy) = nLength;
        *cache = size;
        return size;
    }
    if (dwMode & LM_COMMIT) {
        // RecalcSize only raises this value, so it must start from 0 to follow smaller images.
        m_nWidest = 0;
        for (int i = 0; i < GetButtonCount(); ++i)
            GetButton(i)->RecalcSize();
        int length = nLength;
        // A bar that shares its row gets its part of the length: 600 with a fraction of 0.5 gives
        // 300. The test leaves -1, which stands for no given length, as it is.
        if ((dwMode & LM_STRETCH) && length > 0)
            length = int(float(length) * m_fWidthFraction);
        if (m_dwStyle & CBRS_SIZE_FIXED)
            length = 32767;
        m_bVertical = (m_dwStyle & CBRS_ORIENT_VERT) != 0 && !(m_dwStyle & CBRS_FLOATING);
        const bool vertical = (dwMode & LM_VERTDOCK) != 0;
        int target;
        bool byHeight = false;
        // A target of 32767 puts all buttons in one row, and 0 stacks them as narrow as the widest
        // button allows.
        if (!(m_dwStyle & CBRS_SIZE_DYNAMIC))
            target = vertical ? 0 : 32767;
        else if (dwMode & LM_MRUWIDTH)
            target = m_nMRUWidth;
        else if (length == -1)
            target = IsFloating() ? m_nMRUWidth : (vertical ? 0 : 32767);
        else if (dwMode & LM_LENGTHY) {
            // With LM_LENGTHY the length is a height, so the vertical margins come off and
            // WrapSize searches by height.
            target = length - marginSize.cy;
            byHeight = true;
        } else {
            target = length - marginSize.cx;
        }
        std::vector<Row> rows;
        WrapSize(target, byHeight, rows);
        // The loop below starts a new row at these marks, so they must be set before it runs.
        ApplyWrap(rows);
        // Positions, row by row; centred buttons move down in taller rows.
        int x = margins.left, y = margins.top, rowHeight = 0, rowFirst = 0;
        CSize size(0, 0);
        // Centring has to wait until the row's full height is known: a button 22 high in a row of
        // 30 moves down by 4.
        auto closeRow = [&](int last) {
            for (int k = rowFirst; k <= last; ++k) {
                CXCStdBtn* b = GetButton(k);
                if (b->HasStyle(XCBTN_CENTERED) && b->m_cy < rowHeight)
                    b->SetPos(b->m_x, b->m_y + (rowHeight - b->m_cy) / 2);
            }
        };
        for (int i = 0; i < GetButtonCount(); ++i) {
            CXCStdBtn* b = GetButton(i);
            if (b->HasStyle(XCBTN_HIDDEN))
                continue;
            b->SetPos(x, y);
            rowHeight = std::max(rowHeight, b->m_cy);
            // A separator that ends a row takes no width, as in Wrap.
            if (!(b->HasStyle(XCBTN_WRAPPED) && b->HasStyle(XCBTN_SEPARATOR)))
                x += b->m_cx;
            size.cx = std::max(size.cx, LONG(x - margins.left));
            if (b->HasStyle(XCBTN_WRAPPED)) {
                closeRow(i);
                y += rowHeight + (m_bPalette ? 3 : (b->HasStyle(XCBTN_SEPARATOR) ? m_nSeparatorWidth * 2 / 3 : 0));
                x = margins.left;
                rowHeight = 0;
                rowFirst = i + 1;
            }
        }
        closeRow(GetButtonCount() - 1);
        size.cy = y + rowHeight - margins.top;
        size += marginSize;
        if (dwMode & LM_HORZDOCK) {
            if ((m_dwExStyle & XCBS_OWNROW) && nLength > 0)
                size.cx = nLength;
            m_sizeCachedHorz = m_sizeHorzDock = size;
            m_bDirtyHorz = FALSE;
        } else if (dwMode & LM_VERTDOCK) {
            m_sizeCachedVert = m_sizeVertDock = size;
            m_bDirtyVert = FALSE;
        } else {
            m_sizeCachedFloat = m_sizeFloat = size;
            // Keeps the width for the next LM_MRUWIDTH request, but not when the bar was sized by
            // its height.
            if (!(dwMode & LM_LENGTHY))
                m_nMRUWidth = size.cx - marginSize.cx;
            m_bDirtyFloat = FALSE;
        }
    }
    // The cache keeps the full size; only the returned floating size is 2 smaller each way.
    CSize result = *cache;
    if (!(dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
        result -= CSize(2, 2);
    return result;
}

CSize CXCCustomToolBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // Without LM_COMMIT this reports the size cached by the last commit, so a change of buttons
    // shows here only after CalcDynamicLayout has committed.
    return Layout(-1, bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK);
}

CSize CXCCustomToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if (!(dwMode & LM_COMMIT)) {
        // A plain query on a side whose buttons have changed would return an outdated size, so it
        // is turned into a commit, with no width limit or, for a vertical dock, the narrowest
        // width.
        const bool dirty = ((dwMode & LM_HORZDOCK) && m_bDirtyHorz) || ((dwMode & LM_VERTDOCK) && m_bDirtyVert) ||
                           ((dwMode & LM_MRUWIDTH) && m_bDirtyFloat);
        if (dirty)
            return Layout((dwMode & LM_VERTDOCK) ? 0 : 32767, dwMode | LM_COMMIT);
        return Layout(nLength, dwMode);
    }
    return Layout(nLength, dwMode);
}

void CXCCustomToolBar::DoPaint(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // Fills the whole client area, on which the repaints without a background erase depend.
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    if ((m_dwExStyle & XCBS_GRIPPER) && !IsFloating()) {
        // Two etched lines along the leading edge.
        const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
        for (int line = 0; line < 2; ++line) {
            // The lines lie at 4 to 7 and 8 to 11, within the 17 pixels InsideMargins keeps free
            // for the gripper.
            const int at = 4 + line * 4;
            CRect grip = (m_dwStyle & CBRS_ORIENT_HORZ) ? CRect(at, 3, at + 3, rect.bottom - 3)
                                                         : CRect(3, at, rect.right - 3, at + 3);
            pDC->Draw3dRect(&grip, light, shadow);
        }
    }
    // Layout gives hidden buttons no new position, so drawing them would use an old one.
    for (int i = 0; i < GetButtonCount(); ++i)
        if (!GetButton(i)->HasStyle(XCBTN_HIDDEN))
            GetButton(i)->Draw(pDC, (m_dwExStyle & XCBS_FLAT) != 0);
}
