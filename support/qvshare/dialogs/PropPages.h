// Dialog-based sheets and wizards of the shared library. A page is anything that holds a
// dialog (CXPropPageHolder): the sheet shows the holder's dialog as a child page, exchanges its
// data (UpdateData: save 1, load 0) and lets the holder see its messages first. A
// CXPropPageDialog is a dialog that is its own holder. CXPropSheetDialog shows its pages as
// tabs; CXPropWizardDialog steps through them with Next and Prev.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

class CXPropPageHolder {
public:
    explicit CXPropPageHolder(UINT nHolderID = 0);
    virtual ~CXPropPageHolder();
    CXPropPageHolder(const CXPropPageHolder&) = delete;
    CXPropPageHolder& operator=(const CXPropPageHolder&) = delete;

    UINT GetHolderID() const { return m_nHolderID; }
    // The dialog the sheet shows for this holder.
    virtual CDialog* GetDlg() = 0;
    // The page's data exchange: TRUE saves the controls into the members (FALSE when they are
    // not valid), FALSE loads the controls.
    virtual BOOL UpdateData(BOOL bSaveAndValidate);
    // Sees the page's messages first; setting bPassToDialog lets the dialog's own
    // pre-translation see the message too. TRUE when the message was handled.
    virtual BOOL PreTranslateMessage(MSG* pMsg, BOOL& bPassToDialog);

private:
    UINT m_nHolderID;
};

class CXPropPageDialog : public CXHelpDialog, public CXPropPageHolder {
    DECLARE_DYNAMIC(CXPropPageDialog)
public:
    explicit CXPropPageDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CXPropPageDialog() override;

    CDialog* GetDlg() override { return this; }
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE) override;
    // The holder's pre-translation first; then, when it passes the message on, the dialog's.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    using CXPropPageHolder::PreTranslateMessage;
    // Enter and Escape belong to the sheet, not to a page.
    void OnOK() override {}
    void OnCancel() override {}
};

// The sheet and wizard share this base: pages as child dialogs of the sheet's template.
class CXPropSheetDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CXPropSheetDialog)
public:
    // nIDTemplate: the sheet's own template (its buttons); the pages go into it.
    explicit CXPropSheetDialog(UINT nIDTemplate = 23110, CWnd* pParentWnd = nullptr, UINT nStartPage = 0);
    ~CXPropSheetDialog() override;

    // The holder stays owned by the caller; a null holder or one added twice is ignored.
    void AddPage(CXPropPageHolder* pHolder, int nFlags = 0);
    int GetPageCount() const { return int(m_pages.size()); }
    CXPropPageHolder* GetPage(int nPage) const;
    int GetActiveIndex() const { return m_nActive; }
    // Shows page nPage (the one shown now saves its data first; FALSE keeps it). FALSE for a
    // bad index.
    BOOL SetActivePage(int nPage);

    BOOL OnInitDialog() override;
    // Every page saves its data; the first that refuses is shown and the sheet stays open.
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL CreatePageWindow(int nPage);
    std::vector<CXPropPageHolder*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage;
};

class CXPropWizardDialog : public CXPropSheetDialog {
    DECLARE_DYNAMIC(CXPropWizardDialog)
public:
    CXPropWizardDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr, UINT nStartPage = 0);
    ~CXPropWizardDialog() override;

    // The next or previous page; FALSE at the end, at the start or when the page keeps its place.
    virtual BOOL Next();
    virtual BOOL Prev();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

protected:
    void UpdateButtons();
};
