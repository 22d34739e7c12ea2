// CQVPropPage: the base of the pages of a form field's property sheet (CQVPropSheet) and of the
// field wizard. A page loads itself from the field, fills its controls once, checks them when
// left and applies them to the field; as a wizard page it also answers Back, Next and Finish.
#pragma once

#include "support/qvshare/dialogs/PropPages.h"

class CQVDoc;
class CQVOleRectItem;
class CQVPropSheet;

// What a field wizard tells its pages: the document, and the field it works on.
class CQVFieldWizardHost {
public:
    virtual ~CQVFieldWizardHost();
    virtual CQVDoc* GetWizardDocument() const = 0;
    virtual CQVOleRectItem* GetWizardItem() const = 0;
};

class CQVPropPage : public CXPropPageDialog {
    DECLARE_DYNAMIC(CQVPropPage)
public:
    explicit CQVPropPage(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CQVPropPage() override;

    virtual BOOL OnApplyToItem(CQVOleRectItem* pItem);
    virtual BOOL OnLoadFromItem(CQVOleRectItem* pItem);
    virtual void OnInitPage();
    virtual BOOL OnShowPage();
    virtual BOOL OnHidePage();
    virtual BOOL OnLeavePage();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();

    // The sheet holding the page (none for a wizard page) and the wizard (none for a sheet page).
    CWnd* GetPropSheet() const;
    CWnd* GetWizard() const;
    // The sheet's document; the wizard's, else the document of the wizard's field.
    CQVDoc* GetDocument() const;
    // Focus to the first child, in window order, that is visible, enabled and a tab stop.
    BOOL SetFocusToFirstControl();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    UINT m_bInitialized = 0;
    UINT m_bWizardPage = 0;

protected:
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()
};
