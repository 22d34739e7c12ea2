// CSObjLocationDlg: where an embedded chart should live: on a new chart sheet of a name the user
// types, or as an object on one of the workbook's sheets. Typing a name chooses a new sheet,
// picking from the list an existing one.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>

class CSWorkbook;

enum : int {
    CSIDD_OBJ_LOCATION = 11345,
    CSIDC_LOCATION_NEW = 1371,
    CSIDC_LOCATION_EXISTING = 1372,
    CSIDC_LOCATION_NAME = 1373,
    CSIDC_LOCATION_SHEETS = 1374,
};

class CSObjLocationDlg : public CXHelpDialog {
public:
    CSObjLocationDlg(CWnd* parent, std::u16string proposed, CSWorkbook* workbook);

    // Set when the new-sheet choice was confirmed.
    BYTE newSheet = 0;
    // On entry the proposed name of a new sheet; after OK the chosen new or existing sheet.
    std::u16string name;

    // Whether the workbook would take the text as a new sheet's name: no sheet has it (letter
    // case ignored), it names no sheet as a reference ("?" and a sheet's name), it has no blank
    // and is not empty.
    static bool IsNewNameAcceptable(const CSWorkbook& workbook, std::u16string_view text);

protected:
    BOOL OnInitDialog() override;
    // A refused answer beeps and keeps the dialog open.
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSWorkbook* m_workbook;
};
