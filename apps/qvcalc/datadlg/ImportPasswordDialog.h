// CSImportPasswordDialog: asks for the password of a protected file being imported, on the
// cell engine's protection dialog with a caption of its own.
#pragma once

#include "support/qvcells/Dialogs.h"

#include <string>

enum : UINT { CSSTR_IMPORT_PASSWORD = 10145 };

class CSImportPasswordDialog : public CCProtectDialog {
public:
    explicit CSImportPasswordDialog(CWnd* parent = nullptr);
    ~CSImportPasswordDialog() override;
    std::u16string password;

    // The exchange's request: true with the typed password (possibly empty) on OK, false on
    // Cancel.
    static bool Request(CWnd* parent, std::u16string& out);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
