// The print options editors on template 11336: CSPrintOptionsPage edits the application's
// defaults, CSPrintOptionsDlg one printer's overrides on top of them.
#pragma once

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>

namespace qvmfc {
class AppProfile;
}

enum : int { CSIDD_PRINT_OPTIONS = 11336, CSIDC_PRINT_RESET = 1435, CSIDC_PRINT_COLOUR = 1304 };

// The controls of the options: each option's mask bit, its value bits and its control.
struct CSPrintOptionControl {
    DWORD mask;
    int shift;
    int width;
    int id;
};
extern const CSPrintOptionControl kPrintOptionControls[17];

// The record's values into the controls, and back (every option from its control).
void LoadPrintOptionControls(HWND dialog, const SSPrintViewOptions& options);
void ReadPrintOptionControl(HWND dialog, const CSPrintOptionControl& control, SSPrintViewOptions& into);

class CSPrintOptionsDlg : public CXHelpDialog {
public:
    CSPrintOptionsDlg(const qvmfc::AppProfile& profile, std::u16string printer, CWnd* parent = nullptr);
    const SSPrintViewOptions& Shown() const { return m_shown; }
    const SSPrintViewOptions& Edited() const { return m_edited; }
    // The defaults again and no overrides, stored at once (after message 10524).
    void ResetOverrides();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    const qvmfc::AppProfile& m_profile;
    std::u16string m_printer;
    SSPrintViewOptions m_shown;
    SSPrintViewOptions m_edited;
};

class CSPrintOptionsPage : public CXHelpPropertyPage {
public:
    CSPrintOptionsPage();
    // The defaults the Options sheet fills in and reads back.
    SSPrintViewOptions record;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
