// CPPrintDialog (template 17193): the print dialog of slides: the printer, all slides or a range
// of them, copies and printing to a file.
#pragma once

#include "support/qvshare/dialogs/CommonDialogs.h"

class CPPrintDialog : public CXPrintDialog {
public:
    enum : UINT { IDD = 17193 };
    CPPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd = nullptr);
    ~CPPrintDialog() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The range as chosen; a range outside the slides keeps the dialog open.
    void OnOK() override;

private:
    void EnableRange(bool enable);
};
