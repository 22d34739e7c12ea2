/*
 * Hosts the number-format engine's panels in a property page and passes the page's events on to
 * it. Activation lays the panels over a placeholder and shows the one for the current category;
 * leaving the page or pressing OK has the engine take over what was chosen. Handlers that depend
 * on the controls test m_hWnd first, as a page may not have its window yet.
 */
#include "apps/qvcalc/formatdlg/NumberPage.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

CSNumberPage::CSNumberPage(cells::CTX& ctx) : CXHelpPropertyPage(CSIDD_NUMBER_PAGE), CCNumberDialogEngine(ctx) {}

CSNumberPage::~CSNumberPage() = default;

BOOL CSNumberPage::OnInitDialog()
{
    const BOOL base = CXHelpPropertyPage::OnInitDialog();
    return base && DoInitDialog();
}

int CSNumberPage::SelectedCategoryForTesting() const
{
    if (!m_hWnd)
        return -1;
    return int(::SendMessageW(::GetDlgItem(m_hWnd, IDC_CC_NFCATEGORIES), LB_GETCURSEL, 0, 0));
}

BOOL CSNumberPage::OnSetActive()
{
    if (m_hWnd) {
        RECT place{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_CC_NFPLACEHOLDER), &place);
        POINT tl{place.left, place.top};
        ::ScreenToClient(m_hWnd, &tl);
        // Placing each panel behind the category list in the z-order also makes it follow the list
        // in tab order.
        HWND list = ::GetDlgItem(m_hWnd, IDC_CC_NFCATEGORIES);
        for (auto& panel : m_panels) {
            ::ShowWindow(panel->m_hWnd, SW_HIDE);
            ::SetWindowPos(panel->m_hWnd, list, tl.x, tl.y, place.right - place.left, place.bottom - place.top,
                           SWP_NOACTIVATE);
        }
        // Custom wins over a chosen category; with neither, -1 clears the list's selection.
        const int category = m_custom ? CustomCategory : m_chosen ? m_category : -1;
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(category), 0);
        ShowPanel(category);
        LoadPanel(category);
        DrawPreview();
    }
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSNumberPage::OnKillActive()
{
    if (m_hWnd)
        UpdateFormatMember();
    return CXHelpPropertyPage::OnKillActive();
}

void CSNumberPage::OnOK()
{
    if (m_hWnd)
        DoOK();
    CXHelpPropertyPage::OnOK();
}

BOOL CSNumberPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CC_NFCATEGORIES && HIWORD(wParam) == LBN_SELCHANGE) {
        DoSelChangeNumberFormats();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}
