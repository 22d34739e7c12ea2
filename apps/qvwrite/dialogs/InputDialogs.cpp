/*
 * Passes short texts between controls and public members, which callers set before the run and
 * read after OK; the label box also limits its length, both while typing and at the exchange.
 */
#include "apps/qvwrite/dialogs/InputDialogs.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"

CWInputDlg::CWInputDlg(CWnd* pParent) : CXHelpDialog(IDD, pParent ? pParent : AfxGetMainWnd())
{
    // Loaded here, not in OnInitDialog, so a caller can replace the caption before the run.
    m_strCaption.LoadString(15005);
}

CWInputDlg::~CWInputDlg() = default;

BOOL CWInputDlg::OnInitDialog()
{
    SetWindowText(m_strCaption);
    return CXHelpDialog::OnInitDialog();
}

void CWInputDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55331, m_strPrompt);
    DDX_Text(pDX, 55198, m_strValue);
}

CWIndexEntryDlg::CWIndexEntryDlg(const CString& text, BOOL hidden, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_strEntry(text), m_bHidden(hidden ? 1 : 0)
{
}

CWIndexEntryDlg::~CWIndexEntryDlg() = default;

void CWIndexEntryDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55451, m_strEntry);
    DDX_Check(pDX, 55452, m_bHidden);
}

CWDlgNewLabel::CWDlgNewLabel() : CXHelpDialog(IDD, nullptr) {}

CWDlgNewLabel::~CWDlgNewLabel() = default;

BOOL CWDlgNewLabel::OnInitDialog()
{
    const BOOL r = CXHelpDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(55200))
        edit->SendMessage(EM_SETLIMITTEXT, MaxChars, 0);
    return r;
}

void CWDlgNewLabel::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55200, m_strLabel);
    // EM_SETLIMITTEXT restrains typing but not text set by program, hence this second test. Fail
    // throws, which makes UpdateData return FALSE.
    if (pDX->m_bSaveAndValidate && m_strLabel.GetLength() > MaxChars)
        pDX->Fail();
}
