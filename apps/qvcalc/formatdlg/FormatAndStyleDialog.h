// CSFormatAndStyleDialog: the Format Cells sheet embedded in a dialog with a collapsible panel
// that defines, deletes and loads the workbook's named styles.
#pragma once

#include "apps/qvcalc/formatdlg/CellFormatDialog.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>

class CSWorkbook;

enum : int {
    CSIDD_FORMAT_AND_STYLE = 11331,
    CSIDC_STYLE_PLACE = 1004,
    CSIDC_STYLE_NAME = 1001,
    CSIDC_STYLE_DEFINE = 1007,
    CSIDC_STYLE_DELETE = 1012,
    CSIDC_STYLE_LOAD = 1015,
    CSIDC_STYLE_TOGGLE = 1017,
    CSIDC_STYLE_ALL_PAGES = 1019,
    CSIDC_STYLE_HIDDEN = 1022,
};

class CSFormatAndStyleDialog : public CXHelpDialog {
public:
    CSFormatAndStyleDialog(cells::CTX* ctx, CSWorkbook* workbook);
    ~CSFormatAndStyleDialog() override;

    CSCellFormatDialog& Sheet() { return m_sheet; }
    // The pages' state as a style (inner lines merged in as its edges).
    void BuildStyleFromPages(CSFormat& style);
    // The handlers (also what tests press).
    void DefineStyle();
    void DeleteStyle();
    void LoadSelectedStyle();
    void Toggle();
    void SetExpanded(bool expanded);
    // Ctrl+Tab, Ctrl+Page Down and their reverses turn the sheet's pages from the dialog's own
    // buttons too.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Remembered for the run of the program.
    static bool& Expanded();
    static bool& AllPages();
    static void ResetRememberedChoicesForTesting();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Hides the sheet's own buttons, ends the sheet above them and puts the dialog's row of
    // buttons under it.
    void FitSheetAboveButtons();
    void AddName(const std::u16string& name, int index);
    int Selected() const;
    void Enable(int id, bool on);

    CSCellFormatDialog m_sheet;
    CSWorkbook* m_workbook;
    std::u16string m_toggleCaption;
};
