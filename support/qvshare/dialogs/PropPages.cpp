#include "support/qvshare/dialogs/PropPages.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXPropPageDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXPropSheetDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXPropWizardDialog, CXPropSheetDialog)

namespace {
// Where pages go in the sheet: the rectangle of the sheet's control 0x3F00 when it has one,
// else the client area above the buttons.
constexpr int kPageAreaID = 0x3F00;
} // namespace

CXPropPageHolder::CXPropPageHolder(UINT nHolderID) : m_nHolderID(nHolderID) {}
CXPropPageHolder::~CXPropPageHolder() = default;

BOOL CXPropPageHolder::UpdateData(BOOL bSaveAndValidate)
{
    CDialog* dlg = GetDlg();
    return dlg != nullptr && dlg->m_hWnd != nullptr ? dlg->UpdateData(bSaveAndValidate) : TRUE;
}

BOOL CXPropPageHolder::PreTranslateMessage(MSG*, BOOL& bPassToDialog)
{
    bPassToDialog = TRUE;
    return FALSE;
}

CXPropPageDialog::CXPropPageDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CXHelpDialog(nIDTemplate, pParentWnd), CXPropPageHolder(nIDTemplate)
{
}

CXPropPageDialog::~CXPropPageDialog() = default;

BOOL CXPropPageDialog::UpdateData(BOOL bSaveAndValidate) { return CDialog::UpdateData(bSaveAndValidate); }

BOOL CXPropPageDialog::PreTranslateMessage(MSG* pMsg)
{
    BOOL pass = FALSE;
    if (CXPropPageHolder::PreTranslateMessage(pMsg, pass))
        return TRUE;
    return pass ? CXHelpDialog::PreTranslateMessage(pMsg) : FALSE;
}

CXPropSheetDialog::CXPropSheetDialog(UINT nIDTemplate, CWnd* pParentWnd, UINT nStartPage)
    : CXHelpDialog(nIDTemplate, pParentWnd), m_nStartPage(nStartPage)
{
}

// The holders are the caller's and may be gone by now (a derived sheet deletes its pages
// first): they are not touched. Their windows went with the sheet's.
CXPropSheetDialog::~CXPropSheetDialog() = default;

void CXPropSheetDialog::AddPage(CXPropPageHolder* pHolder, int)
{
    if (pHolder == nullptr || std::find(m_pages.begin(), m_pages.end(), pHolder) != m_pages.end())
        return;
    m_pages.push_back(pHolder);
    if (m_hWnd != nullptr && m_nActive < 0)
        SetActivePage(0);
}

CXPropPageHolder* CXPropSheetDialog::GetPage(int nPage) const
{
    return nPage >= 0 && size_t(nPage) < m_pages.size() ? m_pages[size_t(nPage)] : nullptr;
}

BOOL CXPropSheetDialog::CreatePageWindow(int nPage)
{
    CXPropPageHolder* holder = GetPage(nPage);
    CDialog* dlg = holder != nullptr ? holder->GetDlg() : nullptr;
    if (dlg == nullptr)
        return FALSE;
    if (dlg->m_hWnd != nullptr)
        return TRUE;
    // A dialog without a template of its own is made from its holder's.
    LPCTSTR name = dlg->m_lpszTemplateName;
    if (name == nullptr && holder->GetHolderID() != 0)
        name = MAKEINTRESOURCEW(holder->GetHolderID());
    if (name == nullptr || !dlg->Create(name, this))
        return FALSE;
    CRect area;
    if (CWnd* place = CDialog::GetDlgItem(kPageAreaID)) {
        place->GetWindowRect(&area);
        ScreenToClient(&area);
    } else {
        GetClientRect(&area);
        area.bottom -= 30;
    }
    dlg->ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD);
    // A page made from a pop-up's template was only owned by the sheet: it moves inside.
    if (::GetAncestor(dlg->m_hWnd, GA_PARENT) != m_hWnd)
        ::SetParent(dlg->m_hWnd, m_hWnd);
    dlg->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    dlg->ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CXPropSheetDialog::SetActivePage(int nPage)
{
    if (GetPage(nPage) == nullptr)
        return FALSE;
    if (m_hWnd == nullptr) {
        m_nStartPage = UINT(nPage);
        return TRUE;
    }
    if (nPage == m_nActive)
        return TRUE;
    if (CXPropPageHolder* old = GetPage(m_nActive)) {
        if (!old->UpdateData(TRUE))
            return FALSE;
        if (CDialog* dlg = old->GetDlg(); dlg != nullptr && dlg->m_hWnd != nullptr)
            dlg->ShowWindow(SW_HIDE);
    }
    if (!CreatePageWindow(nPage))
        return FALSE;
    m_nActive = nPage;
    CDialog* dlg = GetPage(nPage)->GetDlg();
    dlg->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CXPropSheetDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // Every page exists from the start, so that each can be filled and saved.
    for (int i = 0; i < GetPageCount(); ++i)
        CreatePageWindow(i);
    SetActivePage(int(m_nStartPage) < GetPageCount() ? int(m_nStartPage) : 0);
    return TRUE;
}

void CXPropSheetDialog::OnOK()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CXPropPageHolder* page = m_pages[size_t(i)];
        CDialog* dlg = page->GetDlg();
        if (dlg == nullptr || dlg->m_hWnd == nullptr)
            continue;
        if (!page->UpdateData(TRUE)) {
            m_nActive = -1; // show it without saving the present page again
            SetActivePage(i);
            return;
        }
    }
    EndDialog(IDOK);
}

BOOL CXPropSheetDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CXPropPageHolder* page = GetPage(m_nActive)) {
        CDialog* dlg = page->GetDlg();
        if (dlg != nullptr && dlg->m_hWnd != nullptr && (pMsg->hwnd == dlg->m_hWnd || ::IsChild(dlg->m_hWnd, pMsg->hwnd))) {
            BOOL pass = FALSE;
            if (page->PreTranslateMessage(pMsg, pass))
                return TRUE;
        }
    }
    return CXHelpDialog::PreTranslateMessage(pMsg);
}

CXPropWizardDialog::CXPropWizardDialog(UINT nIDTemplate, CWnd* pParentWnd, UINT nStartPage)
    : CXPropSheetDialog(nIDTemplate, pParentWnd, nStartPage)
{
}

CXPropWizardDialog::~CXPropWizardDialog() = default;

BOOL CXPropWizardDialog::OnInitDialog()
{
    CXPropSheetDialog::OnInitDialog();
    UpdateButtons();
    return TRUE;
}

void CXPropWizardDialog::UpdateButtons()
{
    if (CWnd* back = CDialog::GetDlgItem(ID_WIZBACK))
        back->EnableWindow(m_nActive > 0);
    if (CWnd* next = CDialog::GetDlgItem(ID_WIZNEXT))
        next->EnableWindow(m_nActive + 1 < GetPageCount());
}

BOOL CXPropWizardDialog::Next()
{
    if (m_nActive + 1 >= GetPageCount() || !SetActivePage(m_nActive + 1))
        return FALSE;
    UpdateButtons();
    return TRUE;
}

BOOL CXPropWizardDialog::Prev()
{
    if (m_nActive <= 0)
        return FALSE;
    // Going back keeps what the page holds without checking it.
    int target = m_nActive - 1;
    if (CDialog* dlg = GetPage(m_nActive)->GetDlg(); dlg != nullptr && dlg->m_hWnd != nullptr)
        dlg->ShowWindow(SW_HIDE);
    m_nActive = -1;
    BOOL ok = SetActivePage(target);
    UpdateButtons();
    return ok;
}

BOOL CXPropWizardDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_WIZNEXT:
        Next();
        return TRUE;
    case ID_WIZBACK:
        Prev();
        return TRUE;
    case ID_WIZFINISH:
        OnOK();
        return TRUE;
    default:
        return CXPropSheetDialog::OnCommand(wParam, lParam);
    }
}
