// Dialog and page bases of the shared library: a dialog with context help, a property page with
// apply and revert hooks, and a property sheet that can show its pages as a tree.
// Help (F1, the Help button, the caption's help command) goes to the program's main window as
// its help command (ID_HELP).
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/PropertySheet.h"

#include <memory>

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif
#ifndef SC_CONTEXTHELP
#define SC_CONTEXTHELP 0xF180
#endif

class CXHelpDialog : public CDialog {
    DECLARE_DYNAMIC(CXHelpDialog)
public:
    CXHelpDialog();
    explicit CXHelpDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CXHelpDialog() override;

    // The caption's help command asks for help; other system commands are the window's.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnHelp();
    // Times the dialog asked the program for help (tests read it).
    int m_nHelpRequests = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

class CXHelpPropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(CXHelpPropertyPage)
public:
    CXHelpPropertyPage();
    // nIDCaption 0: the template's caption.
    explicit CXHelpPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CXHelpPropertyPage() override;

    // Marks the page changed (the sheet's Apply becomes available) or unchanged.
    void SetModifiedFlag(BOOL bChanged = TRUE);
    BOOL IsModifiedFlag() const { return m_bModifiedFlag; }
    // The page's own apply and revert steps. Nothing here calls them: the program's sheet calls
    // them for its pages after OK and on Cancel, or a page calls them from its own OK and Cancel
    // handling. The base does nothing (TRUE).
    virtual BOOL ApplyChanges();
    virtual void RevertChanges();

    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bModifiedFlag = FALSE;
};

namespace TreePropSheet {

// A property sheet that shows its pages either as tabs or as a tree (a tree item per page,
// named by the page's caption) beside the page.
class CTreePropSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CTreePropSheet)
public:
    CTreePropSheet();
    explicit CTreePropSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CTreePropSheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CTreePropSheet() override;

    // Before the sheet is shown: tree (true) or tabs; whether the page shows its caption above
    // it; whether tree items show images. FALSE once the sheet is shown.
    BOOL SetTreeViewMode(bool bTreeViewMode = true, bool bPageCaption = false, bool bTreeImages = false);
    bool IsTreeViewMode() const { return m_bTreeViewMode; }
    CTreeCtrl* GetPageTreeControl() { return m_bTreeViewMode ? &m_tree : nullptr; }
    // The tree items, one per page in page order.
    HTREEITEM GetPageTreeItem(int nPage) const;

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    static constexpr UINT kTreeID = 0x7EEE;

private:
    bool m_bTreeViewMode = false;
    bool m_bPageCaption = false;
    bool m_bTreeImages = false;
    CTreeCtrl m_tree;
    std::vector<HTREEITEM> m_items;
};

} // namespace TreePropSheet

class CXHelpPropertySheet : public TreePropSheet::CTreePropSheet {
    DECLARE_DYNAMIC(CXHelpPropertySheet)
public:
    CXHelpPropertySheet();
    explicit CXHelpPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CXHelpPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CXHelpPropertySheet() override;

    BOOL OnInitDialog() override;
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);

protected:
    DECLARE_MESSAGE_MAP()
};

namespace qvshare {
// Sends the program's main window its help command; FALSE without one.
BOOL RequestHelp();
} // namespace qvshare
