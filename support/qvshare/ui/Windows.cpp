#include "support/qvshare/ui/Windows.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Resource.h"

#include <cwctype>

IMPLEMENT_DYNAMIC(CXLogoWnd, CWnd)
IMPLEMENT_DYNAMIC(CFlatComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CXLogoWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXLogoWnd::CXLogoWnd(UINT nIDBitmap) : m_nIDBitmap(nIDBitmap) {}

CXLogoWnd::~CXLogoWnd()
{
    EndLogo();
    if (m_hBitmap != nullptr)
        ::DeleteObject(m_hBitmap);
}

BOOL CXLogoWnd::BeginLogo()
{
    if (m_hWnd != nullptr)
        return TRUE;
    if (m_hBitmap == nullptr) {
        HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(m_nIDBitmap), RT_BITMAP);
        m_hBitmap = ::LoadBitmapW(h, MAKEINTRESOURCEW(m_nIDBitmap));
        if (m_hBitmap == nullptr)
            return FALSE;
        BITMAP bm{};
        ::GetObjectW(m_hBitmap, sizeof bm, &bm);
        m_size = CSize(bm.bmWidth, bm.bmHeight);
    }
    int x = (::GetSystemMetrics(SM_CXSCREEN) - m_size.cx) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - m_size.cy) / 2;
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, x, y, m_size.cx,
                  m_size.cy, nullptr, nullptr))
        return FALSE;
    UpdateWindow();
    return TRUE;
}

void CXLogoWnd::EndLogo()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

void CXLogoWnd::OnPaint()
{
    CPaintDC dc(this);
    if (m_hBitmap == nullptr)
        return;
    HDC mem = ::CreateCompatibleDC(dc.m_hDC);
    HGDIOBJ old = ::SelectObject(mem, m_hBitmap);
    ::BitBlt(dc.m_hDC, 0, 0, m_size.cx, m_size.cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

CXMenu::CXMenu() = default;
CXMenu::~CXMenu() = default;

BOOL CXMenu::RemapMenu(CMenu* pMenu)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return FALSE;
    for (UINT i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_DATA | MIIM_ID;
        if (!::GetMenuItemInfoW(pMenu->m_hMenu, i, TRUE, &info))
            continue;
        if (info.hSubMenu != nullptr) {
            CMenu sub;
            sub.Attach(info.hSubMenu);
            RemapMenu(&sub);
            sub.Detach();
        }
        if (info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW))
            continue;
        CString text;
        pMenu->GetMenuString(i, text, MF_BYPOSITION);
        UINT_PTR data = m_nextData++;
        m_texts[data] = text;
        MENUITEMINFOW change{};
        change.cbSize = sizeof change;
        change.fMask = MIIM_FTYPE | MIIM_DATA;
        change.fType = info.fType | MFT_OWNERDRAW;
        change.dwItemData = data;
        ::SetMenuItemInfoW(pMenu->m_hMenu, i, TRUE, &change);
    }
    return TRUE;
}

BOOL CXMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    if (lpMIS == nullptr || lpMIS->CtlType != ODT_MENU)
        return FALSE;
    auto it = m_texts.find(lpMIS->itemData);
    if (it == m_texts.end())
        return FALSE;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, it->second.GetString(), it->second.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    lpMIS->itemWidth = UINT(size.cx + 40);
    lpMIS->itemHeight = UINT(std::max<LONG>(size.cy + 6, 20));
    return TRUE;
}

BOOL CXMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (lpDIS == nullptr || lpDIS->CtlType != ODT_MENU)
        return FALSE;
    auto it = m_texts.find(lpDIS->itemData);
    if (it == m_texts.end())
        return FALSE;
    HDC dc = lpDIS->hDC;
    RECT rc = lpDIS->rcItem;
    bool selected = (lpDIS->itemState & ODS_SELECTED) != 0;
    bool disabled = (lpDIS->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    HBRUSH back = ::CreateSolidBrush(selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_MENU));
    ::FillRect(dc, &rc, back);
    ::DeleteObject(back);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, disabled ? ::GetSysColor(COLOR_GRAYTEXT)
                                : selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_MENUTEXT));
    if (lpDIS->itemState & ODS_CHECKED)
        ::TextOutW(dc, rc.left + 4, rc.top + 2, u"\u2713", 1);
    RECT text = rc;
    text.left += 24;
    CString label = it->second;
    int tab = label.Find(u'\t');
    ::DrawTextW(dc, (tab >= 0 ? label.Left(tab) : label).GetString(), tab >= 0 ? tab : label.GetLength(), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab >= 0) {
        CString keys = label.Mid(tab + 1);
        text.right -= 8;
        ::DrawTextW(dc, keys.GetString(), keys.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    return TRUE;
}

LRESULT CXMenu::FindKeyboardShortcut(UINT nChar, UINT, CMenu* pMenu)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return 0;
    char16_t wanted = char16_t(std::towlower(wint_t(nChar)));
    for (UINT i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (!::GetMenuItemInfoW(pMenu->m_hMenu, i, TRUE, &info))
            continue;
        auto it = m_texts.find(info.dwItemData);
        if (it == m_texts.end())
            continue;
        const CString& text = it->second;
        for (int k = 0; k + 1 < text.GetLength(); ++k) {
            if (text[k] != u'&')
                continue;
            if (text[k + 1] == u'&') {
                ++k;
                continue;
            }
            if (char16_t(std::towlower(wint_t(text[k + 1]))) == wanted)
                return MAKELRESULT(WORD(i), 2); // MNC_EXECUTE
            break;
        }
    }
    return 0;
}

CFlatComboBox::CFlatComboBox() = default;
CFlatComboBox::~CFlatComboBox() = default;

BOOL CFlatComboBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_hWnd != nullptr &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        CString text;
        GetWindowText(text);
        int index = int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.GetString())));
        if (index >= 0) {
            SendMessage(CB_SETCURSEL, WPARAM(index), 0);
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
        }
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
