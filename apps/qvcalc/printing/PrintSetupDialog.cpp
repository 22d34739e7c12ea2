/*
 * Extends a print dialog with a scaling choice and carries that choice between a sheet and the
 * dialog's controls. LoadFrom turns the sheet's five-element scaling array into plain members, the
 * data exchange shows and validates them, and ApplyTo writes them back, so DoModal belongs between
 * those two calls. Cancelling leaves the sheet as it was, because nothing here changes it except
 * ApplyTo.
 */
#include "apps/qvcalc/printing/PrintSetupDialog.h"

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/printing/PrintOptionsDlg.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"

#include <array>
#include <climits>
#include <string>

IMPLEMENT_DYNAMIC(CSPrintSetupDialog, CPrintDialog)

BEGIN_MESSAGE_MAP(CSPrintSetupDialog, CPrintDialog)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSPrintSetupDialog::CSPrintSetupDialog(CWnd* parent)
    : CPrintDialog(TRUE,
                   PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_ENABLESETUPTEMPLATE,
                   parent)
{
    m_lpszTemplateName = MAKEINTRESOURCEW(CSIDD_PRINT_SETUP);
}

CSPrintSetupDialog::~CSPrintSetupDialog() = default;

void CSPrintSetupDialog::LoadFrom(CSDoc& sheet)
{
    const std::array<int, 5> scaling = sheet.GetScaling();
    m_nScaling = scaling[1] == 2 ? 1 : 0;
    // Outside modes 1 and 2 the sheet prints at actual size, so 100 is shown whatever percentage
    // the array still holds.
    m_nPercent = scaling[1] == 1 || scaling[1] == 2 ? sheet.GetPrintedScale() : 100;
    // The range matches the check in DoDataExchange: a printed scale of 150 would otherwise open
    // the dialog with a value that OK refuses.
    m_nPercent = m_nPercent >= 1 && m_nPercent <= 100 ? m_nPercent : 100;
    m_nPagesWide = scaling[3] >= 1 ? scaling[3] : 1;
    m_nPagesTall = scaling[4] >= 1 ? scaling[4] : 1;
}

void CSPrintSetupDialog::ApplyTo(CSDoc& sheet) const
{
    // Starts from the sheet's own array so that element 0, which this dialog does not edit, keeps
    // its value.
    std::array<int, 5> scaling = sheet.GetScaling();
    scaling[1] = m_nScaling == 1 ? 2 : (m_nPercent != 100 ? 1 : 0);
    scaling[2] = m_nPercent;
    scaling[3] = m_nPagesWide;
    scaling[4] = m_nPagesTall;
    sheet.SetScaling(scaling);
    sheet.InvalidateBreaks();
    // The cast gives null when there is no workbook or it is of another type, and then nothing is
    // marked.
    if (auto* wb = dynamic_cast<CSWorkbook*>(sheet.GetWorkbook()))
        wb->SetModifiedFlag(TRUE);
}

INT_PTR CSPrintSetupDialog::DoModal()
{
    m_lpszTemplateName = MAKEINTRESOURCEW(CSIDD_PRINT_SETUP);
    // The qualified call goes past CPrintDialog and runs the template as an ordinary dialog;
    // CSFinishPrinterChoice completes the printer choice afterwards, and its failure counts as a
    // cancel.
    const INT_PTR result = CDialog::DoModal();
    if (result != IDOK)
        return result == -1 ? IDCANCEL : result;
    return CSFinishPrinterChoice(*this) ? IDOK : IDCANCEL;
}

BOOL CSPrintSetupDialog::OnInitDialog()
{
    if (HWND combo = ::GetDlgItem(m_hWnd, CSIDC_SETUP_PRINTER)) {
        const CString device = m_pd.hDevNames ? GetDeviceName() : CString(QV_PRINTER_DEVICE);
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device.GetString()));
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    // Subclassed before the data exchange fills them, so each takes its first value.
    const struct {
        CSSpinEdit& edit;
        UINT id;
        DWORD maximum;
    } spins[] = {{m_percentEdit, CSIDC_SETUP_PERCENT, 100},
                 {m_wideEdit, CSIDC_SETUP_WIDE, DWORD(INT_MAX)},
                 {m_tallEdit, CSIDC_SETUP_TALL, DWORD(INT_MAX)}};
    for (const auto& s : spins) {
        s.edit.SetMaximum(s.maximum);
        // A control absent from the template leaves its edit without a window, which OnVScroll
        // tests before comparing.
        if (::GetDlgItem(m_hWnd, int(s.id)))
            s.edit.SubclassDlgItem(s.id, this);
    }
    return CDialog::OnInitDialog();
}

void CSPrintSetupDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The message's window arrives as the framework's object of the handle: a subclassed spin
    // edit is that object itself.
    const void* from = pScrollBar;
    for (CSSpinEdit* edit : {&m_percentEdit, &m_wideEdit, &m_tallEdit})
        if (from && edit->GetSafeHwnd() && from == static_cast<const void*>(static_cast<CWnd*>(edit))) {
            edit->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
            return;
        }
    CPrintDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CSPrintSetupDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, CSIDC_SETUP_SCALE, m_nScaling);
    DDX_Text(pDX, CSIDC_SETUP_PERCENT, m_nPercent);
    // A range check directly follows the exchange of its own field, since a failed check returns
    // the focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nPercent, 1, 100);
    DDX_Text(pDX, CSIDC_SETUP_WIDE, m_nPagesWide);
    DDV_MinMaxInt(pDX, m_nPagesWide, 1, INT_MAX);
    DDX_Text(pDX, CSIDC_SETUP_TALL, m_nPagesTall);
    DDV_MinMaxInt(pDX, m_nPagesTall, 1, INT_MAX);
}

BOOL CSPrintSetupDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_SETUP_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
        CString printer;
        GetDlgItemText(CSIDC_SETUP_PRINTER, printer);
        if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile(); profile && !printer.IsEmpty()) {
            CSPrintOptionsDlg options(*profile, std::u16string(printer.GetString()), this);
            options.DoModal();
        }
        // The click counts as handled even when no profile or printer name was found and no dialog
        // opened.
        return TRUE;
    }
    return CPrintDialog::OnCommand(wParam, lParam);
}
