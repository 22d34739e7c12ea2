// The new-workbook dialog: the spreadsheet templates (*.qxt) of the user's and the program's
// template folders, the default template always offered first, and one option box whose meaning
// the caller gives.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

enum : int {
    CSIDD_FILE_NEW = 11325,
    CSIDC_FILE_NEW_LIST = 1170,
    CSIDC_FILE_NEW_OPTION = 1172,
    CSSTR_DEFAULT_TEMPLATE = 10724,
    CSMSG_TEMPLATE_UNREADABLE = 10080,
};

class CSFileNewDlg : public CXHelpDialog {
public:
    CSFileNewDlg();
    ~CSFileNewDlg() override;

    // The chosen template's path; empty for a blank workbook.
    std::u16string path;
    // 1 when the option box was checked at OK.
    int option = 1;
    // The folders searched in order (each ending in a separator): the user's templates folder
    // (application data, "Templates\"), then the program's for the active language.
    std::vector<std::u16string> folders;

    // The listed titles in order and each one's path (empty for the default without a file).
    std::vector<std::u16string> titles;
    std::vector<std::u16string> paths;

protected:
    BOOL OnInitDialog() override;
    // A chosen file that is no structured storage asks 10080 (unless the entry is "Normal"):
    // No keeps the dialog open, Yes gives a blank workbook.
    void OnOK() override;

private:
    void Fill();
};
