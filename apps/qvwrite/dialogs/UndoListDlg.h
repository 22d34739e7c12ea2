// The undo and redo list: the steps of the undo (or redo) stack, most recent first; the user
// picks a step and every step from the top down to it is undone (or redone) at once.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

class CWURDlg;

// Keeps its selection a block from the first item down to the caret item.
class CWURListBox : public CListBox {
public:
    ~CWURListBox() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SyncSelection();
    CWURDlg* m_pDlg = nullptr;
    int m_nCaret = -1;
};

// Shows the title and how many steps are chosen.
class CWURPreview : public CStatic {
public:
    ~CWURPreview() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWURDlg* m_pDlg = nullptr;
};

class CWURDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14133 };
    CWURDlg();
    ~CWURDlg() override;

    BOOL OnInitDialog() override;
    // The title, then string 14644 with the count, then string 14847 for more than one step.
    CString PreviewText() const;

    // Set by the caller before the dialog runs: the title (string 14931 or 14853) and the
    // steps' descriptions in list order.
    CString m_strTitle;
    std::vector<CString> m_descriptions;
    // The chosen number of steps; 1 at the start, the result after OK.
    int m_nCount = 1;
    CWURListBox m_list;
    CWURPreview m_preview;
};
