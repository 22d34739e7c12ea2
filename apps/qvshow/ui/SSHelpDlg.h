// CPSSHelpDlg: the slide show's help (dialog 17188), a plain dialog without handlers.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CPSSHelpDlg final : public CXHelpDialog {
public:
    enum : UINT { IDD = 17188 };
    explicit CPSSHelpDlg(CWnd* parent);
    ~CPSSHelpDlg() override;
};
