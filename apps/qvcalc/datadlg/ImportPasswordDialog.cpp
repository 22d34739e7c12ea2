/*
 * Runs the protection dialog in its Unprotect mode under an import caption and hands the typed
 * password to the caller.
 */
#include "apps/qvcalc/datadlg/ImportPasswordDialog.h"

#include "platform/mfc/CString.h"

CSImportPasswordDialog::CSImportPasswordDialog(CWnd* parent) : CCProtectDialog(parent, Unprotect) {}

CSImportPasswordDialog::~CSImportPasswordDialog() = default;

BOOL CSImportPasswordDialog::OnInitDialog()
{
    const BOOL result = CCProtectDialog::OnInitDialog();
    password.clear();
    CString caption;
    caption.LoadString(CSSTR_IMPORT_PASSWORD);
    // Set after the base class initialisation, so this caption is the one that remains.
    SetWindowText(caption.GetString());
    return result;
}

void CSImportPasswordDialog::OnOK()
{
    CCProtectDialog::OnOK();
    password = GetPasswordText();
}

bool CSImportPasswordDialog::Request(CWnd* parent, std::u16string& out)
{
    out.clear();
    CSImportPasswordDialog dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached on IDOK only; after a cancel the caller's string stays empty.
    out = dialog.password;
    return true;
}
