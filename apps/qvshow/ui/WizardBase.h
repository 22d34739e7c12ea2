// CPWizardBase: a property sheet whose OK, Cancel and Apply row becomes Cancel, Back, Next and
// Finish. Back and Next move between the pages; Finish (55141) is the derived wizard's.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPWizardBase : public CXHelpPropertySheet {
    DECLARE_DYNAMIC(CPWizardBase)
public:
    enum : UINT { kFinish = 55141, kBack = 55142, kNext = 55143 };

    CPWizardBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CPWizardBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPWizardBase() override;

    BOOL OnInitDialog() override;
    // Cancel moves one button step left of where OK was: 3 x its left - 2 x Apply's left.
    static int CancelLeft(int cancelLeft, int applyLeft) { return 3 * cancelLeft - 2 * applyLeft; }
    // Back is possible above the first page, Next below the last.
    static bool CanGoBack(int active, int) { return active > 0; }
    static bool CanGoNext(int active, int count) { return active >= 0 && active < count - 1; }

    CButton m_finish, m_back, m_next;

protected:
    afx_msg void OnBack();
    afx_msg void OnNext();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    int m_shownPage = -1; // the page Back and Next were last set for
};
