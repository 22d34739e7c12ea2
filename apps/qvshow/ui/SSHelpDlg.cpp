/*
 * Hands the dialog resource id and the parent to CXHelpDialog.
 */
#include "apps/qvshow/ui/SSHelpDlg.h"

CPSSHelpDlg::CPSSHelpDlg(CWnd* parent) : CXHelpDialog(IDD, parent) {}
CPSSHelpDlg::~CPSSHelpDlg() = default;
