#include "apps/qvwrite/dialogs/UndoListDlg.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>

namespace {
constexpr int kList = 55254, kPreview = 55350;
}

CWURListBox::~CWURListBox() = default;

LRESULT CWURListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE) {
        // Hovering points at a step: the caret follows the mouse.
        BOOL outside = TRUE;
        const UINT item = ItemFromPoint(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), outside);
        if (!outside)
            SetCaretIndex(int(item));
    }
    const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP || wParam == VK_PRIOR || wParam == VK_NEXT)
            SyncSelection();
        break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
        SyncSelection();
        break;
    case WM_LBUTTONUP:
        // A click chooses the steps down to the one under the mouse.
        if (m_pDlg && m_pDlg->m_hWnd)
            m_pDlg->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
    default: break;
    }
    return r;
}

void CWURListBox::SyncSelection()
{
    const int caret = GetCaretIndex();
    if (caret == m_nCaret)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const BOOL want = i <= caret;
        if ((GetSel(i) > 0) != (want != FALSE))
            SetSel(i, want);
    }
    if (m_pDlg) {
        m_pDlg->m_nCount = caret + 1;
        m_pDlg->Invalidate();
        if (m_pDlg->m_preview.m_hWnd)
            m_pDlg->m_preview.Invalidate();
    }
    m_nCaret = caret;
}

CWURPreview::~CWURPreview() = default;

LRESULT CWURPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || m_pDlg == nullptr)
        return CStatic::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    HBRUSH brush = ::CreateSolidBrush(face);
    ::FillRect(memory, &client, brush);
    ::DeleteObject(brush);
    const CString text = m_pDlg->PreviewText();
    SIZE size{};
    ::GetTextExtentPoint32W(memory, text.GetString(), text.GetLength(), &size);
    ::SetBkMode(memory, OPAQUE);
    ::SetBkColor(memory, face);
    ::SetTextAlign(memory, TA_CENTER | TA_TOP);
    ::ExtTextOutW(memory, client.right / 2, client.top + (client.bottom - client.top - size.cy) / 2, ETO_CLIPPED | ETO_OPAQUE,
                  &client, text.GetString(), UINT(text.GetLength()), nullptr);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

CWURDlg::CWURDlg() : CXHelpDialog(IDD, nullptr) {}
CWURDlg::~CWURDlg() = default;

CString CWURDlg::PreviewText() const
{
    CString steps, format, plural;
    format.LoadString(14644);
    steps.Format(format.GetString(), m_nCount);
    if (m_nCount > 1)
        plural.LoadString(14847);
    return m_strTitle + steps + plural;
}

BOOL CWURDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // The dialog opens beside the mouse, keeping its size.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    ::SetWindowPos(m_hWnd, nullptr, cursor.x + (client.right - client.left) / 2, cursor.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (::GetDlgItem(m_hWnd, kList)) {
        m_list.m_pDlg = this;
        m_list.SubclassDlgItem(kList, this);
    }
    if (::GetDlgItem(m_hWnd, kPreview)) {
        m_preview.m_pDlg = this;
        m_preview.SubclassDlgItem(kPreview, this);
    }
    if (m_list.m_hWnd) {
        for (auto it = m_descriptions.rbegin(); it != m_descriptions.rend(); ++it)
            m_list.InsertString(0, it->GetString());
        m_list.SetSel(0, TRUE);
    }
    return TRUE;
}
