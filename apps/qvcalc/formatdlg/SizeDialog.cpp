/*
 * Runs the dialog that edits a row height or column width as text, with a spin control and a box
 * for the standard size. Number parses the edit box afresh while the window exists and the text
 * member otherwise, so callers can still ask after closing. Typing and spinning lead to
 * OnValueChange, which keeps the tick in step with the number. OnOK stores the text only after the
 * range check.
 */
#include "apps/qvcalc/formatdlg/SizeDialog.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

constexpr int kMaxSize = 16384;

std::u16string Digits(long long n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// A decimal integer at the start of the text (after blanks); anything else reads as 0.
long long ReadNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Digits stop being read once n reaches 1000000000, so the largest result is 9999999999, well
    // within long long.
    long long n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && n < 1000000000; ++i)
        n = n * 10 + (text[i] - u'0');
    return negative ? -n : n;
}

} // namespace

CSSizeDialog::CSSizeDialog(UINT templateId, UINT rangeMessage, WORD standardSize, CWnd* parent)
    : CXHelpDialog(templateId, parent), standard(standardSize), m_rangeMessage(rangeMessage)
{
}

CSRowHeightDialog::CSRowHeightDialog(CWnd* parent) : CSSizeDialog(CSIDD_ROW_HEIGHT, 10061, CSAppSettings::Get().rowSize, parent)
{
}

CSColumnWidthDialog::CSColumnWidthDialog(CWnd* parent)
    : CSSizeDialog(CSIDD_COLUMN_WIDTH, 10060, CSAppSettings::Get().columnSize, parent)
{
}

int CSSizeDialog::Number() const
{
    CString box;
    if (m_hWnd)
        GetDlgItemText(CSIDC_SIZE_VALUE, box);
    else
        box = text;
    const long long n = ReadNumber(box.GetString());
    // The clamp makes the cast to int fit and still leaves oversized input outside 0 to kMaxSize:
    // 99999999 becomes 1000000 and is refused.
    return n > 1000000 ? 1000000 : n < -1000000 ? -1000000 : int(n);
}

BOOL CSSizeDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(CSIDC_SIZE_VALUE, text.GetString());
    // The spin control only produces steps.
    ::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_SIZE_SPIN), UDM_SETRANGE, 0, MAKELPARAM(1, -1));
    OnValueChange();
    return TRUE;
}

void CSSizeDialog::OnValueChange()
{
    // CheckDlgButton sends no click, so setting the tick here does not run OnUseStandard.
    CheckDlgButton(CSIDC_SIZE_USE_STANDARD, Number() == standard ? BST_CHECKED : BST_UNCHECKED);
}

void CSSizeDialog::OnUseStandard()
{
    // Clearing the tick leaves the number alone.
    if (IsDlgButtonChecked(CSIDC_SIZE_USE_STANDARD) != BST_CHECKED)
        return;
    text = Digits(standard).c_str();
    SetDlgItemText(CSIDC_SIZE_VALUE, text.GetString());
}

void CSSizeDialog::OnSpin(int delta)
{
    // At 16384 a step up gives 16385, which beeps and leaves the box unchanged; a step below 0
    // does the same.
    const long long n = (long long)Number() + delta;
    if (n < 0 || n > kMaxSize) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    SetDlgItemText(CSIDC_SIZE_VALUE, Digits(n).c_str());
    OnValueChange();
}

void CSSizeDialog::OnOK()
{
    const int n = Number();
    if (n < 0 || n > kMaxSize) {
        // The base OnOK is not reached, so the dialog stays open for a correction.
        AfxMessageBox(m_rangeMessage, MB_OK | MB_ICONWARNING);
        return;
    }
    GetDlgItemText(CSIDC_SIZE_VALUE, text);
    CXHelpDialog::OnOK();
}

BOOL CSSizeDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == CSIDC_SIZE_VALUE && code == EN_CHANGE) {
        OnValueChange();
        return TRUE;
    }
    if (id == CSIDC_SIZE_USE_STANDARD && code == BN_CLICKED) {
        OnUseStandard();
        return TRUE;
    }
    if (id == CSIDC_SIZE_STANDARD && code == BN_CLICKED) {
        GetDlgItemText(CSIDC_SIZE_VALUE, text);
        // Ending with the button's own id lets the caller of the modal dialog tell it from OK and
        // Cancel.
        EndDialog(CSIDC_SIZE_STANDARD);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

BOOL CSSizeDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == CSIDC_SIZE_SPIN && hdr->code == UDN_DELTAPOS) {
        // Only the step counts here, not the control's position; the zero result set next lets the
        // control proceed.
        OnSpin(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
        *pResult = 0;
        return TRUE;
    }
    return CXHelpDialog::OnNotify(wParam, lParam, pResult);
}
