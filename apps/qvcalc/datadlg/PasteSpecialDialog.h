// CSPasteSpecialDialog: which parts of the copied cells are pasted, the option box and the
// operation combining them with the target. CSOleDataSource: copied cells in the native form,
// handed to a consumer on demand.
#pragma once

#include "platform/mfcui/OleDataSource.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

class CSDoc;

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

class CSOleDataSource : public COleDataSource {
public:
    // The sheet is not owned; the native block is copied.
    CSOleDataSource(CSDoc* sheet, std::vector<BYTE> native);
    ~CSOleDataSource() override;
    // The native format: into a given block at least as large (FALSE when smaller), or a new
    // block of exactly the native size. Other formats are not rendered here.
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal) override;

private:
    CSDoc* m_sheet;
    std::vector<BYTE> m_native;
};
