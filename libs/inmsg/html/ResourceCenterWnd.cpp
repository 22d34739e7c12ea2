#include "libs/inmsg/html/ResourceCenterWnd.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/system/MessagingSystem.h"

namespace {
constexpr UINT kTemplate = 137;
}

BEGIN_MESSAGE_MAP(CResourceCenterWnd, WDIMsgUXDlg)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CResourceCenterWnd::CResourceCenterWnd(WMCXCoreMap* coreMap, HWND parentWindow, CMessagingSystem* messagingSystem,
                                       int width, int height, HINSTANCE resourceModule)
    : WDIMsgUXDlg(coreMap, kTemplate, parentWindow, messagingSystem, resourceModule),
      m_width(width ? width : 770), m_height(height ? height : 650)
{
    m_page = new CResourceCenterPage(coreMap, this, messagingSystem,
                                     messagingSystem ? messagingSystem->GetMessageData() : nullptr, this);
    m_pageWidth = m_width;
    m_pageHeight = m_height;
}

CResourceCenterWnd::~CResourceCenterWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page) {
        m_page->Release();
        m_page = nullptr;
    }
}

int CResourceCenterWnd::GetResult() const { return m_page ? m_page->GetResult() : -1; }

BOOL CResourceCenterWnd::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    client.right = client.left + m_width;
    client.bottom = client.top + m_height;
    m_controlRect = client;
    CRect frame = client;
    CalcWindowRect(&frame);
    ResizeWindow(frame.Width(), frame.Height());
    WDIMsgUXDlg::OnInitDialog();
    // No caption: the page is the only handle for moving the window. The client area keeps its size.
    CRect before;
    GetClientRect(&before);
    ModifyStyle(WS_CAPTION, WS_VISIBLE, SWP_FRAMECHANGED);
    CRect window(0, 0, m_width, m_height);
    CalcWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

bool CResourceCenterWnd::AdjustWizardSize()
{
    ShowWindow(SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    return false;
}

void CResourceCenterWnd::SetPageURL(const WCHAR* url)
{
    if (m_page)
        m_page->SetURL(url);
    NavigateToPage();
}

void CResourceCenterWnd::StartMove()
{
    if (!m_hWnd)
        return;
    SetCapture();
    m_dragging = true;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_dragOrigin = cursor;
    m_previousCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CResourceCenterWnd::EndDrag()
{
    m_dragging = false;
    ::SetCursor(m_previousCursor);
}

void CResourceCenterWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_dragging && ::GetCapture() == m_hWnd) {
        if (nFlags & MK_LBUTTON) {
            CPoint now = point, origin = m_dragOrigin;
            ClientToScreen(&now);
            ClientToScreen(&origin);
            CRect window;
            GetWindowRect(&window);
            window.OffsetRect(now.x - origin.x, now.y - origin.y);
            SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        } else {
            ::ReleaseCapture();
            EndDrag();
        }
    }
    Default();
}

void CResourceCenterWnd::OnLButtonUp(UINT, CPoint)
{
    ::ReleaseCapture();
    if (m_dragging)
        EndDrag();
    Default();
}
