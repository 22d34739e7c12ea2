// The autotext combo box of the command bars: it lists the autotext entries of the
// application's autocorrect list, and choosing one asks the main window, through the registered
// message "CQVATComboBox_FireUserChoice", to insert that entry.
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

class CQVApp;

class CQVATComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CQVATComboBox)
public:
    // The application running the process when none is given.
    explicit CQVATComboBox(CQVApp* app = nullptr);

    // Lists the replace texts of the autotext entries in list order, keeping the selected
    // position (the toolkit's update of the list).
    void FillList();
    // Sends the entry whose replace text is the edit text (wParam: the entry, alive only
    // during the call), then executes as any combo box does. Sends nothing when the text is
    // not listed.
    void OnExecute() override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;

    // The registered message the main window receives.
    static UINT GetFireUserChoiceMessage();

private:
    CQVApp* m_pApp;
};
