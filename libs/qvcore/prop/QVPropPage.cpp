#include "libs/qvcore/prop/QVPropPage.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/prop/QVPropSheet.h"
#include "platform/user/WinUser.h"

CQVFieldWizardHost::~CQVFieldWizardHost() = default;

CQVFieldSheetPage::~CQVFieldSheetPage() = default;

BOOL CQVFieldSheetPage::FocusFirstControl(HWND page)
{
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const DWORD style = DWORD(::GetWindowLongW(child, GWL_STYLE));
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED) && (style & WS_TABSTOP)) {
            ::SetFocus(child);
            return TRUE;
        }
    }
    return FALSE;
}

IMPLEMENT_DYNAMIC(CQVPropPage, CXPropPageDialog)

BEGIN_MESSAGE_MAP(CQVPropPage, CXPropPageDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CQVPropPage::CQVPropPage(UINT nIDTemplate, CWnd* pParentWnd) : CXPropPageDialog(nIDTemplate, pParentWnd) {}

CQVPropPage::~CQVPropPage() = default;

BOOL CQVPropPage::OnApplyToItem(CQVOleRectItem*) { return TRUE; }

BOOL CQVPropPage::OnLoadFromItem(CQVOleRectItem*) { return TRUE; }

void CQVPropPage::OnInitPage()
{
    UpdateData(FALSE);
    m_bInitialized = 1;
}

BOOL CQVPropPage::OnShowPage()
{
    SetFocusToFirstControl();
    return TRUE;
}

BOOL CQVPropPage::OnHidePage() { return TRUE; }

BOOL CQVPropPage::OnLeavePage()
{
    UpdateData(TRUE);
    return TRUE;
}

LRESULT CQVPropPage::OnWizardBack() { return 0; }

LRESULT CQVPropPage::OnWizardNext()
{
    UpdateData(TRUE);
    return 0;
}

BOOL CQVPropPage::OnWizardFinish()
{
    UpdateData(TRUE);
    return TRUE;
}

CWnd* CQVPropPage::GetPropSheet() const { return m_bWizardPage ? nullptr : GetParent(); }

CWnd* CQVPropPage::GetWizard() const { return m_bWizardPage ? GetParent() : nullptr; }

CQVDoc* CQVPropPage::GetDocument() const
{
    CWnd* parent = GetParent();
    if (!parent)
        return nullptr;
    if (!m_bWizardPage) {
        auto* sheet = dynamic_cast<CQVPropSheet*>(parent);
        return sheet ? sheet->m_pDoc : nullptr;
    }
    auto* host = dynamic_cast<CQVFieldWizardHost*>(parent);
    if (!host)
        return nullptr;
    if (CQVDoc* doc = host->GetWizardDocument())
        return doc;
    CQVOleRectItem* item = host->GetWizardItem();
    return item ? item->GetQVDocument() : nullptr;
}

BOOL CQVPropPage::SetFocusToFirstControl() { return FocusFirstControl(m_hWnd); }

BOOL CQVPropPage::PreTranslateMessage(MSG* pMsg)
{
    if (m_bWizardPage)
        return CDialog::PreTranslateMessage(pMsg);
    return CXPropPageDialog::PreTranslateMessage(pMsg);
}

BOOL CQVPropPage::OnInitDialog()
{
    CXPropPageDialog::OnInitDialog();
    SetFocusToFirstControl();
    return FALSE;
}

void CQVPropPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CXPropPageDialog::OnShowWindow(bShow, nStatus);
    if (bShow)
        OnShowPage();
    else
        OnHidePage();
}
