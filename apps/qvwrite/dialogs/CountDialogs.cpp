/*
 * Two modal dialogs: one shows seven counts as texts made at construction, the other edits a
 * private copy of a page number field. That copy is changed only on OK, after the exchange has
 * accepted the start number, and TakeField then hands it to the caller.
 */
#include "apps/qvwrite/dialogs/CountDialogs.h"

#include "apps/qvwrite/fields/PageNum.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"

namespace {
CString Decimal(INT v)
{
    const std::string s = std::to_string(v);
    return CString(std::u16string(s.begin(), s.end()).c_str());
}
constexpr int kCountControls[7] = {55256, 55559, 55258, 55262, 55261, 55253, 55255};
// The ten format names have consecutive string ids, and a name's place in the list is the style
// number stored in the field.
constexpr UINT kFirstFormatName = 14812;
constexpr int kFormats = 10;
} // namespace

CWWordCount::CWWordCount(const std::array<INT, 7>& c, CWnd* pParent) : CXHelpDialog(IDD, pParent)
{
    // Spaces are shown only added to the characters.
    const INT shown[7] = {c[0], c[1], c[0] + c[2], c[3], c[4], c[5], c[6]};
    for (size_t i = 0; i < 7; ++i)
        m_texts[i] = Decimal(shown[i]);
}

CWWordCount::~CWWordCount() = default;

void CWWordCount::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < 7; ++i)
        DDX_Text(pDX, kCountControls[i], m_texts[i]);
}

CWPageNumDlg::CWPageNumDlg(const GPageNum& field, CWnd* pParent)
    : CXHelpDialog(IDD, pParent ? pParent : AfxGetMainWnd()), m_field(std::make_unique<GPageNum>(field)),
      m_nStart(field.m_nStart)
{
}

CWPageNumDlg::~CWPageNumDlg() = default;

BOOL CWPageNumDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CenterWindow();
    m_formats.ResetContent();
    for (int i = 0; i < kFormats; ++i) {
        CString name;
        name.LoadString(kFirstFormatName + UINT(i));
        m_formats.AddString(name);
    }
    m_formats.SetCurSel(m_field ? m_field->m_nStyle : 0);
    // The arrows reach 30000, while a typed start may go up to 65000.
    if (CWnd* spin = GetDlgItem(55542))
        spin->SendMessage(UDM_SETRANGE32, 0, 30000);
    return TRUE;
}

void CWPageNumDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55287, m_formats);
    DDX_Text(pDX, 55349, m_nStart);
    DDV_MinMaxInt(pDX, m_nStart, 0, 65000);
}

void CWPageNumDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_field) {
        const int format = m_formats.GetCurSel();
        // With no format selected the index is -1 and the field keeps its style.
        if (format >= 0)
            m_field->m_nStyle = BYTE(format);
        m_field->m_nStart = m_nStart;
    }
    EndDialog(IDOK);
}

void CWPageNumDlg::OnCancel()
{
    // Dropped so that TakeField returns null after a cancel.
    m_field.reset();
    CXHelpDialog::OnCancel();
}
