/*
 * Edits a colour as three numeric fields beside a fixed text of the current colour.
 */
#include "support/qvtool/misc/ColorDialog.h"

#include "support/qvtool/look/ResourceManager.h"

IMPLEMENT_DYNAMIC(CXTPColorDialog, CDialog)

CXTPColorDialog::CXTPColorDialog(COLORREF clrNew, COLORREF clrCurrent, DWORD, CWnd* pWndParent)
    : CDialog(XTP_IDD_COLORDIALOG, pWndParent), m_clrNew(clrNew), m_clrCurrent(clrCurrent)
{
    // The template may lie in the language library, so the module is settled here, before the
    // dialog is created from it.
    m_hResourceModule = XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(XTP_IDD_COLORDIALOG), RT_DIALOG);
}

CXTPColorDialog::~CXTPColorDialog() = default;

BOOL CXTPColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString current;
    // The text is in red, green, blue order, though a COLORREF keeps red in its lowest byte:
    // RGB(255, 128, 0) shows as #FF8000.
    current.Format(u"#%02X%02X%02X", GetRValue(m_clrCurrent), GetGValue(m_clrCurrent), GetBValue(m_clrCurrent));
    SetDlgItemText(XTP_IDC_COLOR_CURRENT, current.GetString());
    return TRUE;
}

void CXTPColorDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    int r = GetRValue(m_clrNew), g = GetGValue(m_clrNew), b = GetBValue(m_clrNew);
    DDX_Text(pDX, XTP_IDC_COLOR_RED, r);
    DDV_MinMaxInt(pDX, r, 0, 255);
    DDX_Text(pDX, XTP_IDC_COLOR_GREEN, g);
    DDV_MinMaxInt(pDX, g, 0, 255);
    DDX_Text(pDX, XTP_IDC_COLOR_BLUE, b);
    DDV_MinMaxInt(pDX, b, 0, 255);
    // Reached on saving only when all three range checks have passed, because a failed check
    // leaves by an exception; m_clrNew then keeps its old value.
    if (pDX->m_bSaveAndValidate)
        m_clrNew = RGB(r, g, b);
}
