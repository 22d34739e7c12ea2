/*
 * Asks the user how a picture should lose colours and hands the answer back in a DitherChoice.
 * PromptWithDitherTypeDialog copies the choice into the dialog's members, DoDataExchange moves
 * them to and from the controls, and after OK they are copied out again. The click handlers keep
 * depth and palette kind current in between, and the palette controls are usable only at 8 bits.
 */
#include "libs/image/quantize/IMGDitherTypeDlg.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/win/Module.h"

namespace {

constexpr int IDC_DEPTH8 = 1000, IDC_DEPTH4 = 1001, IDC_DEPTH1 = 1002, IDC_OPTIMIZED = 1003, IDC_GREY = 1004,
              IDC_COLORS = 1005;
constexpr int kDepths[] = {8, 4, 1}; // in radio order

} // namespace

BEGIN_MESSAGE_MAP(CIMGDitherTypeDlg, CDialog)
    ON_BN_CLICKED(IDC_DEPTH8, &CIMGDitherTypeDlg::OnDepth8)
    ON_BN_CLICKED(IDC_DEPTH4, &CIMGDitherTypeDlg::OnDepth4)
    ON_BN_CLICKED(IDC_DEPTH1, &CIMGDitherTypeDlg::OnDepth1)
    ON_BN_CLICKED(IDC_OPTIMIZED, &CIMGDitherTypeDlg::OnOptimized)
    ON_BN_CLICKED(IDC_GREY, &CIMGDitherTypeDlg::OnGrey)
END_MESSAGE_MAP()

CIMGDitherTypeDlg::CIMGDitherTypeDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent)
{
    // The template is compiled into this library, not the program.
    m_hResourceModule = GetModuleHandleW(u"image");
}

CIMGDitherTypeDlg::~CIMGDitherTypeDlg() = default;

BOOL CIMGDitherTypeDlg::OnInitDialog()
{
    // The base call fills the controls first. The depth test below treats anything but 4 and 1 as
    // 8, just as DoDataExchange does.
    CDialog::OnInitDialog();
    EnablePaletteControls(m_nBitDepth != 4 && m_nBitDepth != 1);
    return TRUE;
}

void CIMGDitherTypeDlg::DoDataExchange(CDataExchange* pDX)
{
    int depth = m_nBitDepth == 1 ? 2 : m_nBitDepth == 4 ? 1 : 0;
    int palette = m_bOptimized ? 0 : 1;
    DDX_Radio(pDX, IDC_DEPTH8, depth);
    DDX_Radio(pDX, IDC_OPTIMIZED, palette);
    int colors = m_nColors;
    DDX_Text(pDX, IDC_COLORS, colors);
    // A value out of range ends the exchange here, so the assignments below are not reached.
    DDV_MinMaxInt(pDX, colors, 1, 255);
    if (pDX->m_bSaveAndValidate) {
        // Members change only once every value is valid.
        m_nBitDepth = kDepths[depth >= 0 && depth < 3 ? depth : 0];
        // An index of -1, no button chosen, counts as optimised.
        m_bOptimized = palette != 1;
        m_nColors = colors;
    }
}

void CIMGDitherTypeDlg::EnablePaletteControls(BOOL bEnable)
{
    for (int id : {IDC_OPTIMIZED, IDC_GREY, IDC_COLORS})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), bEnable);
}

void CIMGDitherTypeDlg::OnDepth8()
{
    EnablePaletteControls(TRUE);
    m_nBitDepth = 8;
}

void CIMGDitherTypeDlg::OnDepth4()
{
    EnablePaletteControls(FALSE);
    m_nBitDepth = 4;
}

void CIMGDitherTypeDlg::OnDepth1()
{
    EnablePaletteControls(FALSE);
    m_nBitDepth = 1;
}

void CIMGDitherTypeDlg::OnOptimized() { m_bOptimized = TRUE; }
void CIMGDitherTypeDlg::OnGrey() { m_bOptimized = FALSE; }

bool PromptWithDitherTypeDialog(DitherChoice& choice)
{
    CIMGDitherTypeDlg dlg;
    dlg.m_nColors = choice.colors;
    dlg.m_nBitDepth = choice.bitDepth;
    dlg.m_bOptimized = choice.optimized ? TRUE : FALSE;
    // On any other ending the caller's choice stays as it was.
    if (dlg.DoModal() != IDOK)
        return false;
    choice.colors = dlg.m_nColors;
    choice.bitDepth = dlg.m_nBitDepth;
    choice.optimized = dlg.m_bOptimized != FALSE;
    return true;
}
