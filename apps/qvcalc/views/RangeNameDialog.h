// CSRangeNameDialog: the workbook's defined names: lists them, shows the reference of the
// chosen one, adds or redefines a name, deletes one name or all of them.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CSSpreadView;

enum : int {
    CSIDD_RANGE_NAME = 11304,
    CSIDC_RANGE_NAME = 1130,
    CSIDC_RANGE_REFERENCE = 1131,
    CSIDC_RANGE_NAMES = 1132,
    CSIDC_RANGE_ADD = 1133,
    CSIDC_RANGE_DELETE = 1134,
    CSIDC_RANGE_DELETE_ALL = 1135,
};

class CSRangeNameDialog : public CXHelpDialog {
public:
    // The view gives the workbook whose names are shown and the selection a new name takes.
    CSRangeNameDialog(CWnd* parent, CSSpreadView* view);
    ~CSRangeNameDialog() override;

    // The name box's name for the reference box's text; 10670 when the name or the reference
    // is refused (the list is then unchanged).
    void AddName();
    // The chosen name and its areas in the two boxes; both empty without a choice.
    void ShowSelectedName();
    // The chosen name leaves the workbook and the list; the entry at its place (else the last)
    // is chosen next. Nothing without a choice.
    void DeleteSelectedName();
    // Every name and range item leaves the workbook.
    void DeleteAllNames();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSSpreadView* m_view;
};
