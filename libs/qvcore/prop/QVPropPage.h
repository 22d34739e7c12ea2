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

// What the field sheet asks of each of its pages, whichever dialog class shows the page: the
// holder the sheet shows, and the page's four steps (load from the field, start, check on OK,
// apply to the field).
class CQVFieldSheetPage {
public:
    virtual ~CQVFieldSheetPage();
    virtual CXPropPageHolder* GetPageHolder() = 0;
    virtual BOOL OnLoadFromItem(CQVOleRectItem* pItem) = 0;
    virtual void OnInitPage() = 0;
    virtual BOOL OnLeavePage() = 0;
    virtual BOOL OnApplyToItem(CQVOleRectItem* pItem) = 0;

    // Focus to the first child of the page, in window order, that is visible, enabled and a tab
    // stop.
    static BOOL FocusFirstControl(HWND page);
};

class CQVPropPage : public CXPropPageDialog, public CQVFieldSheetPage {
    DECLARE_DYNAMIC(CQVPropPage)
public:
    explicit CQVPropPage(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CQVPropPage() override;

    CXPropPageHolder* GetPageHolder() override { return this; }
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    virtual BOOL OnShowPage();
    virtual BOOL OnHidePage();
    BOOL OnLeavePage() override;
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
