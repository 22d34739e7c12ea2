/*
 * Shows a page in a small window with its own strip of two arrow buttons, a progress bar and a
 * lock icon. OnCreate makes the child windows, OnInitDialog sizes the window and lets the base
 * class create the page control, and LayoutControls places them once they exist. A click travels
 * as WM_COMMAND from the strip to OnCommand, which moves through the browser's history. State
 * comes the other way: the browser's events enable the buttons, move the bar and show the lock.
 */
#include "libs/inmsg/html/MCXHTMLBrowser.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/ui/MCXMFCUI.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/user/UserResource.h"

namespace {

constexpr UINT kTemplate = 128;
constexpr UINT kToolBarId = 1072;
constexpr UINT kBackId = 1073;
constexpr UINT kForwardId = 1074;
constexpr UINT kProgressId = 1075;
constexpr UINT kLockId = 1076;
constexpr UINT kSizeGripId = 1078;
constexpr UINT kSeparatorId = 1079;
constexpr UINT kBackTip = 86;
constexpr UINT kForwardTip = 87;

// Styles of the controls (the toolbar's are kept on our own toolbar window).
constexpr DWORD kTbStyleFlat = 0x0800;
constexpr DWORD kTbStyleToolTips = 0x0100;
constexpr DWORD kCcsVert = 0x0080;
constexpr DWORD kCcsNoDivider = 0x0040;
constexpr DWORD kCcsNoResize = 0x0004;
constexpr DWORD kCcsNoMoveY = 0x0002;
constexpr DWORD kSbsSizeGrip = 0x0010;
constexpr DWORD kSbsSizeBoxBottomRightAlign = 0x0004;
constexpr UINT kStmSetIcon = 0x0170;
// TTN_NEEDTEXTW and its record.
constexpr UINT kTtnNeedText = UINT(-530);
// OnNotify casts the notification's lParam to this record, so the order and size of the fields
// must stay as the system lays them out.
struct ToolTipRecord {
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

constexpr int kButtonSize = 22;

} // namespace

// ---- the toolbar ----

BEGIN_MESSAGE_MAP(CMCXBrowserToolBar, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CMCXBrowserToolBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, AfxRegisterWndClass(0), u"", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CMCXBrowserToolBar::EnableButton(UINT command, bool enable)
{
    // Ids other than the two buttons map to -1 and are ignored. The state is kept even before the
    // window exists, and the first paint uses it.
    const int index = command == kBackId ? 0 : command == kForwardId ? 1 : -1;
    if (index < 0 || m_enabled[index] == enable)
        return;
    m_enabled[index] = enable;
    if (m_hWnd)
        Invalidate();
}

bool CMCXBrowserToolBar::IsButtonEnabled(UINT command) const
{
    return command == kBackId ? m_enabled[0] : command == kForwardId ? m_enabled[1] : false;
}

CRect CMCXBrowserToolBar::GetItemRect(int index) const
{
    // Index 0 spans x 2 to 24 and index 1 spans 24 to 46, both y 1 to 23. PtInRect leaves out the
    // right and bottom edges, so x 24 belongs to the second button alone.
    return CRect(2 + index * kButtonSize, 1, 2 + (index + 1) * kButtonSize, 1 + kButtonSize);
}

void CMCXBrowserToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < 2; ++i) {
        const CRect r = GetItemRect(i);
        const COLORREF colour = m_enabled[i] ? RGB(0, 0, 0) : RGB(160, 160, 160);
        // For button 0 the centre is (13, 12) and the arrow runs from its tip at (8, 12) to (16,
        // 6) and (16, 18); button 1 points the other way.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        POINT arrow[3];
        if (i == 0)
            arrow[0] = {cx - 5, cy}, arrow[1] = {cx + 3, cy - 6}, arrow[2] = {cx + 3, cy + 6};
        else
            arrow[0] = {cx + 5, cy}, arrow[1] = {cx - 3, cy - 6}, arrow[2] = {cx - 3, cy + 6};
        HBRUSH brush = ::CreateSolidBrush(colour);
        HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
        // The old objects are selected back before the new ones are deleted, because GDI does not
        // delete a brush or pen that a device context still holds.
        HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, brush);
        HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
        ::Polygon(dc.m_hDC, arrow, 3);
        ::SelectObject(dc.m_hDC, oldBrush);
        ::SelectObject(dc.m_hDC, oldPen);
        ::DeleteObject(brush);
        ::DeleteObject(pen);
    }
}

void CMCXBrowserToolBar::OnLButtonUp(UINT, CPoint point)
{
    for (int i = 0; i < 2; ++i) {
        if (m_enabled[i] && GetItemRect(i).PtInRect(point)) {
            const UINT id = i == 0 ? kBackId : kForwardId;
            ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
            return;
        }
    }
}

// ---- the browser window ----

BEGIN_MESSAGE_MAP(CMCXHTMLBrowser, CMCXHTMLDialog)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CMCXHTMLBrowser::CMCXHTMLBrowser(WMCXCoreMap* coreMap, WMCXCoreBase* core, MRVMCX::IMessageData* messageData,
                                 const WCHAR* url, HINSTANCE resourceModule, HWND parentWindow)
    : CMCXHTMLDialog(coreMap, core, kTemplate, resourceModule, parentWindow)
{
    // The page is held in m_page until the destructor releases it, which is why GetPageResult
    // still works after the window has closed.
    auto* page = new CMCXPage(coreMap, this, messageData);
    page->SetCore(core);
    page->SetURL(url);
    m_page = page;
}

CMCXHTMLBrowser::~CMCXHTMLBrowser()
{
    // Done here and not left to the base destructor, which runs after the toolbar and the other
    // child controls of this class are already gone.
    if (m_hWnd)
        DestroyWindow();
    if (m_page) {
        m_page->Release();
        m_page = nullptr;
    }
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
}

int CMCXHTMLBrowser::GetPageResult() const { return m_page ? m_page->GetResult() : -1; }

int CMCXHTMLBrowser::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMCXHTMLDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The full client area is just a starting rectangle for the children; LayoutControls gives
    // them their places.
    CRect client;
    GetClientRect(&client);
    m_toolBar.Create(WS_CHILD | WS_VISIBLE | kTbStyleFlat | kTbStyleToolTips | kCcsVert | kCcsNoDivider |
                         kCcsNoResize | kCcsNoMoveY,
                     client, this, kToolBarId);
    WNDCLASSEXW scrollBar{};
    scrollBar.cbSize = sizeof scrollBar;
    // Falls back to a plain window class when the ScrollBar class is not found, so that the grip
    // window can still be made: LayoutControls places nothing while one of the children is
    // missing.
    const WCHAR* gripClass = ::GetClassInfoExW(nullptr, u"ScrollBar", &scrollBar) ? u"ScrollBar" : AfxRegisterWndClass(0);
    m_sizeGrip.CreateEx(0, gripClass, u"", WS_CHILD | WS_VISIBLE | kSbsSizeGrip | kSbsSizeBoxBottomRightAlign,
                        client.left, client.top, client.Width(), client.Height(), m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSizeGripId)));
    // A child of the toolbar, so its position is in toolbar coordinates; it stays hidden until
    // OnProgressChange reports a maximum.
    m_progress.Create(WS_CHILD | PBS_SMOOTH, client, &m_toolBar, kProgressId);
    m_lockIcon.Create(u"", WS_CHILD | SS_ICON | SS_CENTERIMAGE, client, &m_toolBar, kLockId);
    m_separator.Create(u"", WS_CHILD | WS_VISIBLE | SS_GRAYFRAME, client, this, kSeparatorId);
    return 0;
}

BOOL CMCXHTMLBrowser::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    // Must be set before the base OnInitDialog, which creates the page control in this rectangle
    // and starts the navigation.
    m_controlRect = CRect(client.left, client.top, client.left + m_browserWidth, client.top + m_browserHeight);
    CRect window = m_controlRect;
    CalcWindowRect(&window);
    ResizeWindow(window.Width(), window.Height());
    CMCXHTMLDialog::OnInitDialog();
    CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    // The button images and the lock icon of the resource library.
    if (m_resourceModule) {
        m_bitmap = ::LoadBitmapW(m_resourceModule, MAKEINTRESOURCEW(131));
        m_imageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 1);
        if (m_bitmap) {
            CBitmap images;
            // Lends the handle to a wrapper for the Add call. Without Detach the wrapper's
            // destructor would delete the bitmap that m_bitmap still owns.
            images.Attach(m_bitmap);
            m_imageList.Add(&images, RGB(0, 0, 0));
            images.Detach();
        }
        // A shared icon belongs to the system and must not be destroyed here.
        if (HANDLE icon = ::LoadImageW(m_resourceModule, MAKEINTRESOURCEW(130), IMAGE_ICON, 0, 0, LR_SHARED))
            m_lockIcon.SendMessage(kStmSetIcon, reinterpret_cast<WPARAM>(icon), 0);
    }
    LayoutControls();
    return TRUE;
}

void CMCXHTMLBrowser::ResizeWindow(int width, int height)
{
    SetWindowPos(nullptr, 0, 0, width + 18, height + 28, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
}

void CMCXHTMLBrowser::LayoutControls()
{
    // Size messages arrive while the children are still being made, so nothing moves until all of
    // them exist.
    if (!m_toolBar.m_hWnd || !m_sizeGrip.m_hWnd || !m_progress.m_hWnd || !m_lockIcon.m_hWnd || !m_separator.m_hWnd ||
        !m_htmlControl.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // In a client area of 600 by 400 the page gets 600 by 373, the separator lies at y 373, the
    // toolbar covers 574 by 24 from (2, 376), and the grip fills the last 16 by 16 corner.
    const int w = client.Width(), h = client.Height();
    m_toolBar.MoveWindow(2, h - 24, w - 24 - 2, 24);
    m_sizeGrip.MoveWindow(w - 16, h - 16, 16, 16);
    m_htmlControl.MoveWindow(0, 0, w, h - 27);
    m_separator.MoveWindow(0, h - 27, w, 1);
    const CRect second = m_toolBar.GetItemRect(1);
    m_progress.MoveWindow(second.left + second.right + 10, 6, 100, 12);
    CRect bar;
    m_toolBar.GetClientRect(&bar);
    m_lockIcon.MoveWindow(bar.Width() - bar.Height() - 24, 0, 24, bar.Height());
}

void CMCXHTMLBrowser::OnSize(UINT nType, int cx, int cy)
{
    CMCXHTMLDialog::OnSize(nType, cx, cy);
    LayoutControls();
    // Before the first document the base class suppresses showing the window, so it is shown from
    // here only afterwards.
    if (IsDocumentComplete())
        ShowWindow(SW_SHOW);
}

void CMCXHTMLBrowser::OnProgressChange(LONG progress, LONG progressMax)
{
    if (!m_progress.m_hWnd)
        return;
    if (progressMax == 0) {
        m_progress.ShowWindow(SW_HIDE);
        return;
    }
    m_progress.ShowWindow(SW_SHOW);
    int lower = 0, upper = 0;
    m_progress.GetRange(lower, upper);
    // Range and position are sent only when they differ, which spares needless updates.
    if (upper != progressMax)
        m_progress.SetRange32(0, progressMax);
    if (m_progress.GetPos() != progress)
        m_progress.SetPos(progress);
}

void CMCXHTMLBrowser::OnCommandStateChange(LONG command, BOOL enable)
{
    if (command == CSC_NAVIGATEFORWARD)
        m_toolBar.EnableButton(kForwardId, enable != FALSE);
    else if (command == CSC_NAVIGATEBACK)
        m_toolBar.EnableButton(kBackId, enable != FALSE);
}

void CMCXHTMLBrowser::OnSetSecureLockIcon(int level)
{
    // Mixed content and security of unknown strength rank below this level, so they show no lock.
    if (m_lockIcon.m_hWnd)
        m_lockIcon.ShowWindow(level >= secureLockIconSecure40Bit ? SW_SHOW : SW_HIDE);
}

BOOL CMCXHTMLBrowser::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kBackId) {
        m_htmlControl.GoBack();
        return TRUE;
    }
    if (LOWORD(wParam) == kForwardId) {
        m_htmlControl.GoForward();
        return TRUE;
    }
    return CMCXHTMLDialog::OnCommand(wParam, lParam);
}

std::u16string CMCXHTMLBrowser::ToolTipText(UINT id) const
{
    if (id != kBackId && id != kForwardId)
        return {};
    WMCXCoreBase* core = ActiveCore();
    WMCXMFCUI* ui = core ? core->GetUIService() : nullptr;
    return ui ? ui->GetString(id == kBackId ? kBackTip : kForwardTip) : std::u16string();
}

BOOL CMCXHTMLBrowser::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == kTtnNeedText) {
        auto* tip = reinterpret_cast<ToolTipRecord*>(lParam);
        const std::u16string text = ToolTipText(UINT(header->idFrom));
        // The record's buffer holds 80 characters, so a text of 100 is cut to 79 and the
        // terminator goes to index 79.
        const size_t n = std::min<size_t>(text.size(), 79);
        std::char_traits<char16_t>::copy(tip->szText, text.c_str(), n);
        tip->szText[n] = 0;
        // Points into the record itself, because the local string is gone when the caller reads
        // the text.
        tip->lpszText = tip->szText;
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CMCXHTMLDialog::OnNotify(wParam, lParam, pResult);
}
