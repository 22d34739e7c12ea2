// CQVPropSheet: the tabbed property sheet of a form field (template 23110). It owns its pages,
// loads them from the field, checks and applies them on OK and tells the field of each stage
// (CQVCell::OnPSNotify): 1 pages built, 5 loaded, 2 initialised, 6 accepted, 4 applied (5, 2, 6
// and 4 once for each page in page order, with its window), 3 sheet gone.
#pragma once

#include "support/qvshare/dialogs/PropPages.h"

class CQVDoc;
class CQVOleRectItem;
class CQVFieldSheetPage;

class CQVPropSheet : public CXPropSheetDialog {
    DECLARE_DYNAMIC(CQVPropSheet)
public:
    // The pages of a field; the page classes come from the framework services, which make
    // them through the page seam.
    enum PageRole {
        kGeneral,
        kColor,
        kFont,
        kBorder,
        kAlignment,
        kLineStyle,
        kCheck,
        kList,
        kAttributes,
        kNumberFormat,
        kPageRoles
    };
    // The control type's own page: 1 check box; 2 and 3 list; 0 none (a start page above 6 is
    // lowered by one so that it still names the same page).
    CQVPropSheet(CWnd* pParent, CQVOleRectItem* pItem, CQVDoc* pDoc, int nStartPage);
    ~CQVPropSheet() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CQVFieldSheetPage* GetRolePage(PageRole role) const { return m_pages[role]; }
    UINT GetStartPage() const { return m_nStartPage; }

    CQVOleRectItem* m_pItem; // not owned
    CQVDoc* m_pDoc;          // not owned

private:
    void Notify(UINT code, CWnd* page);
    void NotifyEachPage(UINT code);
    CQVFieldSheetPage* m_pages[kPageRoles] = {}; // owned
};
