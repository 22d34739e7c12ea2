/*
 * Asks where a chart should go and hands the answer back in newSheet and name. Opening fills the
 * name box and the sheet list, later edits in either one move the radio buttons to match, and OK
 * reads the chosen side and checks it against the workbook before the dialog may close.
 */
#include "apps/qvcalc/views/ChartSheetLocationDlg.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <vector>

CSObjLocationDlg::CSObjLocationDlg(CWnd* parent, std::u16string proposed, CSWorkbook* workbook)
    : CXHelpDialog(CSIDD_OBJ_LOCATION, parent), name(std::move(proposed)), m_workbook(workbook)
{
}

bool CSObjLocationDlg::IsNewNameAcceptable(const CSWorkbook& workbook, std::u16string_view text)
{
    return !text.empty() && text.find(u' ') == std::u16string_view::npos && workbook.FindSheetByName(text) < 0 &&
           !workbook.IsSheetReference(text);
}

BOOL CSObjLocationDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(CSIDC_LOCATION_NAME, name.c_str());
    HWND sheets = ::GetDlgItem(m_hWnd, CSIDC_LOCATION_SHEETS);
    if (m_workbook) {
        // Strings go in by sheet order, so the active sheet's index also serves as the list index
        // below; a sorting combo box would break that match.
        for (int i = 0; i < m_workbook->GetSheetCount(); ++i) {
            const CString sheet = m_workbook->GetSheetName(i);
            ::SendMessageW(sheets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sheet.GetString()));
        }
        ::SendMessageW(sheets, CB_SETCURSEL, WPARAM(m_workbook->GetActiveSheetIndex()), 0);
    }
    // Filling the name box must not count as the user's typing.
    CheckDlgButton(CSIDC_LOCATION_NEW, BST_UNCHECKED);
    CheckDlgButton(CSIDC_LOCATION_EXISTING, BST_CHECKED);
    return TRUE;
}

BOOL CSObjLocationDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == CSIDC_LOCATION_NAME && code == EN_CHANGE) {
        CheckDlgButton(CSIDC_LOCATION_NEW, BST_CHECKED);
        CheckDlgButton(CSIDC_LOCATION_EXISTING, BST_UNCHECKED);
    } else if (id == CSIDC_LOCATION_SHEETS && code == CBN_SELCHANGE) {
        CheckDlgButton(CSIDC_LOCATION_EXISTING, BST_CHECKED);
        CheckDlgButton(CSIDC_LOCATION_NEW, BST_UNCHECKED);
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CSObjLocationDlg::OnOK()
{
    // Both newSheet and name are written before the answer is checked, so a caller may rely on
    // them only after the dialog has closed with OK.
    newSheet = IsDlgButtonChecked(CSIDC_LOCATION_NEW) == BST_CHECKED ? 1 : 0;
    CString text;
    bool ok = false;
    if (newSheet) {
        GetDlgItemText(CSIDC_LOCATION_NAME, text);
        name = std::u16string(text.GetString());
        ok = m_workbook && IsNewNameAcceptable(*m_workbook, name);
    } else {
        HWND sheets = ::GetDlgItem(m_hWnd, CSIDC_LOCATION_SHEETS);
        const LRESULT at = ::SendMessageW(sheets, CB_GETCURSEL, 0, 0);
        if (at >= 0) {
            // The reported length leaves out the terminating null, hence the extra element; an
            // error result is negative and is clamped to 0, so the buffer holds at least one
            // character.
            const LRESULT length = ::SendMessageW(sheets, CB_GETLBTEXTLEN, WPARAM(at), 0);
            std::vector<char16_t> buffer(size_t(std::max<LRESULT>(length, 0)) + 1, u'\0');
            ::SendMessageW(sheets, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(buffer.data()));
            name = std::u16string(buffer.data());
        }
        // The picked name is looked up again, so only a sheet the workbook still knows is
        // accepted.
        ok = m_workbook && !name.empty() && m_workbook->FindSheetByName(name) >= 0;
    }
    if (!ok) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    CXHelpDialog::OnOK();
}
