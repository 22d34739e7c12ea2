/*
 * Implements a small pop-up that sizes itself to one line of text and paints it in the font the
 * text names. ShowTips stores the text, builds the font, measures with it and then forces a
 * repaint, so OnEraseBkgnd and OnPaint work from m_strText and m_font as just set. Create must
 * have succeeded first, otherwise ShowTips does nothing.
 */
#include "libs/qvcore/controls/TipWnd.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"

BEGIN_MESSAGE_MAP(CQVTipWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CQVTipWnd::~CQVTipWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CQVTipWnd::Create(CWnd* pParent)
{
    // The class has no background brush; OnEraseBkgnd paints the background instead.
    const CString cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return CreateEx(0, cls, u"", WS_POPUP | WS_CHILD | WS_BORDER, 0, 0, 0, 0,
                    pParent ? pParent->GetSafeHwnd() : nullptr, nullptr);
}

void CQVTipWnd::ShowTips(CPoint point, const CString& text)
{
    if (text == m_strText || m_hWnd == nullptr)
        return;
    m_strText = text;
    LOGFONTW lf{};
    lf.lfHeight = -14;
    // At most 31 characters are copied, so the zeroed structure keeps its terminating null.
    const int n = text.GetLength() < LF_FACESIZE - 1 ? text.GetLength() : LF_FACESIZE - 1;
    for (int i = 0; i < n; ++i)
        lf.lfFaceName[i] = text[i];
    // A CFont holds one GDI font, so the previous one is released before the next is created.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    SIZE size{};
    HDC dc = ::GetDC(m_hWnd);
    // The extent depends on the selected font. A text of 60 by 16 pixels gives a window of 68 by
    // 24, border included.
    HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle());
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(m_hWnd, nullptr, point.x, point.y, size.cx + 8, size.cy + 8, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CQVTipWnd::OnEraseBkgnd(CDC* pDC)
{
    RECT box{};
    ::GetClipBox(pDC->GetSafeHdc(), &box);
    HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    ::FillRect(pDC->GetSafeHdc(), &box, brush);
    ::DeleteObject(brush);
    return TRUE;
}

void CQVTipWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), m_font.GetSafeHandle());
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    ::DrawTextW(dc.GetSafeHdc(), m_strText.GetString(), m_strText.GetLength(), &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc.GetSafeHdc(), old);
}
