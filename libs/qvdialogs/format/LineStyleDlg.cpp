/*
 * Carries one value, the line colour, between the attribute set and the colour picker: loading
 * reads it into the picker, and the picker's CPN_SELENDOK message writes it back and reports the
 * change.
 */
#include "libs/qvdialogs/format/LineStyleDlg.h"

namespace QVComDlg {

namespace {
constexpr LONG kLineColour = 448;
constexpr int IDC_COLOUR = 55064, IDC_STYLE = 55090;
} // namespace

CLineStyleDlg::CLineStyleDlg(IAttributeSet* set, CWnd* parent) : CFormatPage(IDD, set, parent) {}

CLineStyleDlg::~CLineStyleDlg() = default;

BOOL CLineStyleDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_colour.SubclassDlgItem(IDC_COLOUR, this);
    m_style.SubclassDlgItem(IDC_STYLE, this);
    m_style.InitItems();
    m_style.SetCurSel(0);
    if (m_pSet) {
        LONG_PTR colour = -1;
        Read(kLineColour, colour);
        m_colour.SetColour(COLORREF(colour));
    }
    // Nonzero whatever the base returned, so the dialog manager sets the initial focus.
    return result | 1;
}

int CLineStyleDlg::ReinitDialog()
{
    if (m_pSet) {
        LONG_PTR colour = -1;
        Read(kLineColour, colour);
        m_colour.SetColour(COLORREF(colour));
    }
    return 1;
}

LRESULT CLineStyleDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries the colour and lParam the control id; the message ends here even when another
    // control sent it.
    if (message == CPN_SELENDOK) {
        if (lParam == IDC_COLOUR) {
            Write(kLineColour, LONG_PTR(COLORREF(wParam)));
            Changed();
        }
        return 1;
    }
    return CFormatPage::WindowProc(message, wParam, lParam);
}

CNumberFormatDlg::CNumberFormatDlg(CWnd* parent) : CDialog(IDD, parent) {}

CNumberFormatDlg::~CNumberFormatDlg() = default;

} // namespace QVComDlg
