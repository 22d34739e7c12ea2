/*
 * Lets the user edit a page background on a copy of its fields. ShowBackgroundDlg fills the
 * dialog, runs it modally and, only on OK, writes the fields back and rebuilds the image. The
 * texture picker and the picture controls exclude each other, and m_nPicture decides which side is
 * enabled. The wash-out lives in m_nWashOut as 0 to 255; the slider and the percent edit are two
 * views of it, and each handler updates the member first and then the other view.
 */
#include "libs/pagefx/background/BackgroundDlg.h"

#include "libs/pagefx/background/PageBackground.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <string>

namespace {

constexpr int IDC_PICKER = 16043, IDC_OPTION = 16064, IDC_PATH = 16066, IDC_BROWSE = 16067, IDC_PLACEMENT = 16068,
              IDC_PICTURE = 16069, IDC_WASHOUT = 16070, IDC_PERCENT = 16071;
constexpr UINT kPlacementTexts = 16106, kFilterText = 16084;

} // namespace

BEGIN_MESSAGE_MAP(CBackgroundDlg, CXHelpDialog)
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(IDC_PICTURE, &CBackgroundDlg::OnPictureClicked)
    ON_BN_CLICKED(IDC_BROWSE, &CBackgroundDlg::OnBrowse)
    ON_EN_CHANGE(IDC_PERCENT, &CBackgroundDlg::OnPercentChanged)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CBackgroundDlg::CBackgroundDlg(CWnd* pParent) : CXHelpDialog(UINT(IDD), pParent) {}

CBackgroundDlg::~CBackgroundDlg() = default;

// m_nWashOut is not exchanged here, so UpdateData neither reads nor shows it; OnHScroll and
// OnPercentChanged keep it current themselves.
void CBackgroundDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PICTURE, m_nPicture);
    DDX_Check(pDX, IDC_OPTION, m_nOption);
    DDX_Text(pDX, IDC_PATH, m_strPath);
    DDX_CBIndex(pDX, IDC_PLACEMENT, m_nPlacement);
}

BOOL CBackgroundDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_picker.SubclassDlgItem(IDC_PICKER, this);
    m_picker.m_bSelected = true;
    EnablePicture();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_PLACEMENT);
    // The strings 16106 to 16108 become the entries 0 to 2, the index kept in m_nPlacement. They
    // must be in the list before the selection is set, since an empty list has no entry to select.
    for (UINT id = kPlacementTexts; id < kPlacementTexts + 3; ++id) {
        CString text;
        text.LoadString(id);
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(m_nPlacement), 0);
    HWND slider = ::GetDlgItem(m_hWnd, IDC_WASHOUT);
    ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    ::SendMessageW(slider, TBM_SETTICFREQ, 16, 0);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, m_nWashOut);
    ShowPercent();
    return TRUE;
}

void CBackgroundDlg::EnablePicture()
{
    if (m_picker.m_hWnd)
        m_picker.EnableWindow(!m_nPicture);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PATH), m_nPicture != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_BROWSE), m_nPicture != 0);
}

void CBackgroundDlg::ShowPercent()
{
    // Setting the edit's text sends EN_CHANGE at once, which would enter OnPercentChanged and from
    // there this method again. The flag makes that handler return.
    m_bUpdating = true;
    std::string digits = std::to_string(pagefx::WashOutPercent(m_nWashOut)) + "%";
    std::u16string text(digits.begin(), digits.end());
    ::SetWindowTextW(::GetDlgItem(m_hWnd, IDC_PERCENT), text.c_str());
    int caret = m_nWashOut <= 23 ? 1 : (m_nWashOut > 252 ? 3 : 2);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_PERCENT), EM_SETSEL, WPARAM(caret), LPARAM(caret));
    m_bUpdating = false;
}

void CBackgroundDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    CRect picker;
    if (m_picker.m_hWnd && !m_nPicture) {
        m_picker.GetWindowRect(&picker);
        // The click is in dialog coordinates, so the picker's rectangle is brought into them
        // first, and the picker's corner is then subtracted for HitTest. With the picker at (20,
        // 30), a click at (50, 70) becomes (30, 40).
        ScreenToClient(&picker);
        if (picker.PtInRect(point)) {
            // Read the controls before changing anything; the UpdateData(FALSE) below would
            // otherwise overwrite a path typed since the last exchange.
            UpdateData(TRUE);
            CPoint inPicker(point.x - picker.left, point.y - picker.top);
            m_picker.HitTest(inPicker);
            m_nPicture = 0;
            UpdateData(FALSE);
            EnablePicture();
        }
    }
    CXHelpDialog::OnLButtonDown(nFlags, point);
}

void CBackgroundDlg::OnPictureClicked()
{
    // Brings the new check state into m_nPicture, which EnablePicture reads below. The picker goes
    // back to its first cell whether the box was checked or cleared.
    UpdateData(TRUE);
    m_picker.m_nColumn = 0;
    m_picker.m_nRow = 0;
    if (m_picker.m_hWnd)
        m_picker.Invalidate();
    EnablePicture();
}

void CBackgroundDlg::OnBrowse()
{
    CString filter;
    // The filter is the library's own string, whatever the language.
    filter.LoadString(GetModuleHandleW(u"PageFX"), kFilterText);
    // OFN_NOCHANGEDIR keeps the process's current directory as it was. The chosen path goes only
    // into the edit control; m_strPath receives it at the next UpdateData(TRUE).
    CFileDialog dlg(TRUE, u"bmp", nullptr,
                    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    filter.GetString(), this);
    if (dlg.DoModal() == IDOK)
        ::SetWindowTextW(::GetDlgItem(m_hWnd, IDC_PATH), dlg.GetPathName().GetString());
}

void CBackgroundDlg::OnPercentChanged()
{
    if (m_bUpdating)
        return;
    UpdateData(TRUE);
    char16_t text[32] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, IDC_PERCENT), text, 32);
    int percent = 0;
    // Reads the leading digits and stops at the percent sign or any other character; the bound of
    // 1000 keeps the number from overflowing. "50%" gives 50 and a wash-out of 127, "150%" ends at
    // 255 and is shown as "100%", and an empty edit gives 0.
    for (const char16_t* p = text; *p >= u'0' && *p <= u'9' && percent < 1000; ++p)
        percent = percent * 10 + (*p - u'0');
    m_nWashOut = pagefx::WashOutFromPercent(percent);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_WASHOUT), TBM_SETPOS, TRUE, m_nWashOut);
    UpdateData(FALSE);
    ShowPercent();
}

void CBackgroundDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The position is asked from the slider because nPos carries it only for some scroll codes.
    m_nWashOut = int(::SendMessageW(::GetDlgItem(m_hWnd, IDC_WASHOUT), TBM_GETPOS, 0, 0));
    ShowPercent();
    CXHelpDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CBackgroundDlg::OnOK()
{
    // When the exchange fails the dialog stays open and the parent hears nothing. The message is
    // posted, not sent, so closing does not wait for the parent to handle it.
    if (!UpdateData(TRUE))
        return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_USER + 1, 0, 0);
    EndDialog(IDOK);
}

void CBackgroundDlg::OnCancel()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_USER + 2, 0, 0);
    EndDialog(IDCANCEL);
}

int ShowBackgroundDlg(CPageBackground& background)
{
    CBackgroundDlg dlg;
    dlg.m_nPicture = background.m_nPicture;
    dlg.m_nOption = background.m_nOption;
    dlg.m_strPath = background.m_strPath;
    dlg.m_nPlacement = background.m_nPlacement;
    dlg.m_nWashOut = background.m_nWashOut;
    // The texture number is spread over six columns and six rows: 8 gives column 2, row 1. The
    // second remainder keeps the row within 0 to 5.
    dlg.m_picker.m_nColumn = background.m_nTexture % 6;
    dlg.m_picker.m_nRow = (background.m_nTexture / 6) % 6;
    if (dlg.DoModal() != IDOK)
        return 0;
    // Accepting the dialog drops a plain background colour, even when neither a picture nor a
    // texture was chosen.
    background.m_nColorKind = nNoneBackColor;
    background.m_nPicture = dlg.m_nPicture;
    background.m_nOption = dlg.m_nOption;
    background.m_nPlacement = dlg.m_nPlacement;
    background.m_strPath = dlg.m_strPath;
    background.m_nWashOut = dlg.m_nWashOut;
    int value = dlg.m_picker.GetValue();
    // A nonzero picker value is 4000 plus the texture number, and GetBackgroundImage adds the 4000
    // again to find the bitmap. The rebuild comes last because it reads the fields set above.
    background.m_nTexture = value != 0 ? value - 4000 : 0;
    GetBackgroundImage(background);
    return 1;
}
