// CSPasteSpecialDialog: which parts of the copied cells are pasted, the option box and the
// operation combining them with the target. The data source it pastes from is the model's
// CSOleDataSource.
#pragma once

#include "apps/qvcalc/model/clipboard/OleDataSource.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_PASTE_SPECIAL = 11308,
    CSIDC_PASTE_GROUP = 1046,
    CSIDC_PASTE_EXTRA1 = 1047, // operation 5, closes like OK
    CSIDC_PASTE_EXTRA2 = 1048, // operation 6, closes like OK
    CSIDC_PASTE_BIT1 = 1049,
    CSIDC_PASTE_BIT2 = 1050,
    CSIDC_PASTE_BIT4 = 1051,
    CSIDC_PASTE_OPTION = 1052,
    CSIDC_PASTE_OP3 = 1054,
    CSIDC_PASTE_OP4 = 1055,
    CSIDC_PASTE_OP0 = 1056,
    CSIDC_PASTE_OP1 = 1057,
    CSIDC_PASTE_OP2 = 1058,
};

class CSPasteSpecialDialog : public CXHelpDialog {
public:
    explicit CSPasteSpecialDialog(CWnd* parent = nullptr);
    ~CSPasteSpecialDialog() override;
    int pasteFlags = 15; // bits 1, 2, 4 from the boxes; 8 always
    int optionFlag = 0;
    int operation = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Enable();
};
