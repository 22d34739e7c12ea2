#include "libs/qvcore/prop/QVPropSheet.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/prop/QVPropPage.h"
#include "libs/qvcore/seams/Seams.h"

#include <initializer_list>

IMPLEMENT_DYNAMIC(CQVPropSheet, CXPropSheetDialog)

namespace {

using R = CQVPropSheet::PageRole;

// Loading, checking and applying go through the pages in this order.
constexpr R kWorkOrder[] = {R::kGeneral,   R::kAttributes, R::kList,   R::kCheck,     R::kFont,
                            R::kColor,     R::kLineStyle,  R::kBorder, R::kAlignment, R::kNumberFormat};
// Initialising takes alignment before border.
constexpr R kInitOrder[] = {R::kGeneral,   R::kAttributes, R::kList,      R::kCheck,  R::kFont,
                            R::kColor,     R::kLineStyle,  R::kAlignment, R::kBorder, R::kNumberFormat};
constexpr R kDeleteOrder[] = {R::kNumberFormat, R::kAttributes, R::kList,   R::kCheck,   R::kFont,
                              R::kColor,        R::kLineStyle,  R::kBorder, R::kGeneral, R::kAlignment};

} // namespace

CQVPropSheet::CQVPropSheet(CWnd* pParent, CQVOleRectItem* pItem, CQVDoc* pDoc, int nStartPage)
    : CXPropSheetDialog(23110, pParent, UINT(nStartPage < 0 ? 0 : nStartPage)), m_pItem(pItem), m_pDoc(pDoc)
{
    if (m_pDoc && !m_pDoc->IsActiveDataSource())
        m_pDoc->DoBeginSession();
    auto& make = qvcore::seams::Get().createFieldPage;
    auto build = [&](R role) {
        if (make)
            m_pages[role] = make(int(role), m_pItem);
    };
    for (R role : {R::kAttributes, R::kColor, R::kFont, R::kLineStyle, R::kBorder, R::kGeneral, R::kAlignment,
                   R::kNumberFormat})
        build(role);
    auto add = [&](R role) {
        if (m_pages[role])
            AddPage(m_pages[role]->GetPageHolder());
    };
    for (R role : {R::kGeneral, R::kColor, R::kFont, R::kBorder, R::kAlignment, R::kLineStyle})
        add(role);
    const int type = m_pItem ? m_pItem->GetFieldControlType() : 0;
    if (type == 1) {
        build(R::kCheck);
        add(R::kCheck);
    } else if (type == 2 || type == 3) {
        build(R::kList);
        add(R::kList);
    } else if (type == 0 && m_nStartPage > 6) {
        --m_nStartPage;
    }
    add(R::kAttributes);
    add(R::kNumberFormat);
    Notify(1, nullptr);
}

CQVPropSheet::~CQVPropSheet()
{
    for (R role : kDeleteOrder) {
        delete m_pages[role];
        m_pages[role] = nullptr;
    }
    Notify(3, nullptr);
    if (m_pDoc && !m_pDoc->IsActiveDataSource())
        m_pDoc->DoEndSession();
}

void CQVPropSheet::Notify(UINT code, CWnd* page)
{
    if (auto* cell = dynamic_cast<CQVCell*>(m_pItem))
        cell->OnPSNotify(code, this, page);
}

void CQVPropSheet::NotifyEachPage(UINT code)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (CXPropPageHolder* page = GetPage(i))
            Notify(code, page->GetDlg());
}

BOOL CQVPropSheet::OnInitDialog()
{
    bool loaded = true;
    for (R role : kWorkOrder)
        if (m_pages[role] && !m_pages[role]->OnLoadFromItem(m_pItem)) {
            loaded = false;
            break;
        }
    if (loaded)
        NotifyEachPage(5);
    CXPropSheetDialog::OnInitDialog();
    for (R role : kInitOrder)
        if (m_pages[role])
            m_pages[role]->OnInitPage();
    NotifyEachPage(2);
    return FALSE;
}

void CQVPropSheet::OnOK()
{
    for (R role : kWorkOrder)
        if (m_pages[role] && m_pages[role]->GetPageHolder()->GetDlg()->m_hWnd && !m_pages[role]->OnLeavePage())
            return;
    EndDialog(IDOK);
    NotifyEachPage(6);
    for (R role : kWorkOrder)
        if (m_pages[role] && !m_pages[role]->OnApplyToItem(m_pItem))
            return;
    NotifyEachPage(4);
    if (m_pItem) {
        m_pItem->Close();
        m_pItem->DoVerb(-1, m_pItem->GetActiveView());
        m_pItem->Invalidate(nullptr);
    }
}
