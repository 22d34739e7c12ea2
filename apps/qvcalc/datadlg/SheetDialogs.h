// The workbook's small sheet dialogs: renaming a sheet (also a copied sheet's clashing name),
// moving or copying sheets between open workbooks, showing a hidden sheet, choosing the active
// sheet and a one-line prompt.
#pragma once

#include "apps/qvcalc/formatdlg/ColorCtrl.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

class CSWorkbook;

enum : int {
    CSIDD_SELECT_SHEET = 11322,
    CSIDD_MOVE_SHEET = 11323,
    CSIDD_RENAME_SHEET = 11324,
    CSIDD_ACTIVE_SHEET = 11333,
    CSIDD_INPUT_ONE = 11347,
    CSIDD_SHEET_COLOR = 11346,
    CSIDC_SHEET_COLOR_GRID = 1376,
    CSIDC_SELECT_LIST = 1157,
    CSIDC_MOVE_SOURCE = 1158,
    CSIDC_MOVE_TARGET = 1159,
    CSIDC_MOVE_COPY = 1160,
    CSIDC_MOVE_MOVE = 1161,
    CSIDC_RENAME_NAME = 1162,
    CSIDC_MOVE_BOOK = 1168,
    CSIDC_INPUT_TEXT = 1377,
    CSIDC_INPUT_PROMPT = 1378,
    CSIDC_ACTIVE_LIST = 5535,
    CSSTR_RENAME_SHEET = 10247,
    CSSTR_NAME_CLASH = 10417,
    CSSTR_INPUT_CAPTION = 10442,
    CSSTR_INPUT_PROMPT = 10443,
    CSMSG_SHEET_LIMIT = 10077,
    CSMSG_NAME_WITH_SPACE = 10534,
};

class CSRenSheetDlg : public CXHelpDialog {
public:
    // renamed: the sheet whose name is edited (-1: a sheet from elsewhere, as a copy's clash).
    CSRenSheetDlg(CSWorkbook* workbook, UINT caption, int renamed = -1, CWnd* parent = nullptr);
    ~CSRenSheetDlg() override;
    std::u16string name; // in and out
    int beeps = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CSWorkbook* m_workbook;
    UINT m_caption;
    int m_renamed;
};

class CSMoveSheetDlg : public CXHelpDialog {
public:
    explicit CSMoveSheetDlg(CSWorkbook* source, CWnd* parent = nullptr);
    ~CSMoveSheetDlg() override;
    // The open workbooks offered as destinations: every open workbook of every template, in
    // template and document order (the source first when the application does not list it).
    std::vector<CSWorkbook*> workbooks;

    void Copy();
    void Move();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSWorkbook* Destination() const;
    std::vector<int> SelectedSources() const;
    void FillSource();
    void FillTarget();
    void UpdateButtons();
    // Asks for another name while the destination has this one; false when cancelled.
    bool ResolveClash(CSWorkbook& destination, std::u16string& name);
    bool CheckLimit(CSWorkbook& destination, size_t count);

    CSWorkbook* m_source;
};

class CSSelectSheet : public CXHelpDialog {
public:
    static constexpr int kMaxNames = 15;
    explicit CSSelectSheet(CWnd* parent = nullptr);
    ~CSSelectSheet() override;
    // Names past the fifteenth are not offered; false then.
    bool AddName(const std::u16string& name);
    int chosen = -1;
    std::u16string ChosenName() const;
    // The unhide command: offers the workbook's hidden sheets and shows the chosen one; false
    // when there is none or the dialog is cancelled.
    static bool ShowHiddenSheet(CSWorkbook& workbook, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<std::u16string> m_names;
};

class CSChangeActiveSheetDlg : public CXHelpDialog {
public:
    CSChangeActiveSheetDlg(CSWorkbook* workbook, CWnd* parent = nullptr);
    ~CSChangeActiveSheetDlg() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CSWorkbook* m_workbook;
};

class CSInputOneDlg : public CXHelpDialog {
public:
    explicit CSInputOneDlg(CWnd* parent = nullptr);
    ~CSInputOneDlg() override;
    UINT caption = CSSTR_INPUT_CAPTION;
    UINT prompt = CSSTR_INPUT_PROMPT;
    std::u16string text;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// A sheet tab's colour from the 56-colour grid.
class CSSheetColorDialog : public CXHelpDialog {
public:
    explicit CSSheetColorDialog(CWnd* parent = nullptr);
    ~CSSheetColorDialog() override;
    // Palette index 0-55 preset and chosen; -1: none (the grid's no-colour box).
    int color = -1;
    // The workbook's tab-colour prompt: the preset in, the choice out; FALSE when cancelled.
    static BOOL Ask(int& paletteIndex);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    qvcalc::CSColorCtrl m_grid;
};

// The frame's prompts for the workbook and the views: the insert and delete cells dialogs, the
// rename and insert sheet-name dialog (over the active workbook) and the tab-colour dialog.
void InstallSheetDialogPrompts();
