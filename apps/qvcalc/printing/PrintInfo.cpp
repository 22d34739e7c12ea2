/*
 * Collects the settings of a print job: printer, copies, page range, scope and the pages to print.
 * CSPrintInfo holds a CSPrintDlg, whose OnInitDialog fills the controls from m_pd and whose Accept
 * reads them back, for OK and the preview button alike. Once the dialog ends with IDOK, DoModal
 * has CSFinishPrinterChoice settle the printer, its device mode and the DC. Page entries added
 * with AddPage are looked up through the 1-based m_nCurPage.
 */
#include "apps/qvcalc/printing/PrintInfo.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/printing/PrintOptionsDlg.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <string>

namespace {

// A count typed into an edit: 0 for an empty or unreadable text.
int EditCount(const CString& text)
{
    // Leading spaces are skipped and the first other non-digit ends the number: " 12a" gives 12,
    // "a12" gives 0.
    int v = 0;
    bool any = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u' ' && !any)
            continue;
        if (c < u'0' || c > u'9')
            return any ? v : 0;
        any = true;
        // Capping at each digit keeps the int from overflowing on long input and lets the result
        // fit a WORD: "70000" becomes 65535.
        v = std::min(v * 10 + (c - u'0'), 0xFFFF);
    }
    return v;
}

} // namespace

BOOL CSFinishPrinterChoice(CPrintDialog& d)
{
    PRINTDLG& pd = d.m_pd;
    if (pd.hDevNames == nullptr) {
        // The default printer; a device mode of the caller's is kept.
        HGLOBAL mode = pd.hDevMode;
        // GetDefaults asks for the default printer, which the common dialog grants only while both
        // handles are null; the caller's mode is therefore set aside.
        pd.hDevMode = nullptr;
        const DWORD flags = pd.Flags;
        // No DC is wanted from this call, since the one made below must reflect the final device
        // mode. Restoring the saved flags brings the caller's DC request back.
        pd.Flags &= ~DWORD(PD_RETURNDC | PD_RETURNIC);
        const BOOL ok = d.GetDefaults();
        pd.Flags = flags;
        if (!ok)
            return FALSE;
        if (mode != nullptr) {
            // The default printer's own mode is freed before its handle is overwritten, or the
            // block would leak.
            GlobalFree(pd.hDevMode);
            pd.hDevMode = mode;
        }
    }
    if (pd.hDevMode != nullptr) {
        if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode))) {
            // Has to precede CreatePrinterDC, which builds the DC from this device mode.
            dm->dmCopies = short(pd.nCopies);
            dm->dmFields |= DM_COPIES | DM_COLLATE;
            dm->dmCollate = (pd.Flags & PD_COLLATE) ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
            GlobalUnlock(pd.hDevMode);
        }
    }
    if ((pd.Flags & (PD_RETURNDC | PD_RETURNIC)) != 0) {
        if (pd.hDC != nullptr)
            ::DeleteDC(pd.hDC);
        pd.hDC = nullptr;
        if (d.CreatePrinterDC() == nullptr)
            return FALSE;
    }
    return TRUE;
}

IMPLEMENT_DYNAMIC(CSPrintDlg, CXPrintDialog)

CSPrintDlg::CSPrintDlg(CWnd* parent)
    : CXPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_ENABLEPRINTTEMPLATE, parent)
{
    m_lpszTemplateName = MAKEINTRESOURCEW(CSIDD_PRINT);
}

CSPrintDlg::~CSPrintDlg() = default;

INT_PTR CSPrintDlg::DoModal()
{
    // Reset for a dialog that is run again, or an earlier preview click would still be reported.
    m_nClosingAction = 0;
    m_lpszTemplateName = MAKEINTRESOURCEW(CSIDD_PRINT);
    // The dialog's own window, not the common dialog's headless answer.
    const INT_PTR result = CDialog::DoModal();
    // A window that could not be created (-1) reads as a cancel to the caller, as does a printer
    // failure after OK.
    if (result != IDOK)
        return result == -1 ? IDCANCEL : result;
    return CSFinishPrinterChoice(*this) ? IDOK : IDCANCEL;
}

BOOL CSPrintDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The three radio ids are consecutive, so scope 2 selects 1282 + 2 = 1284; a value above 2
    // falls back to the active sheets.
    const int scope = m_nPrintScope <= 2 ? m_nPrintScope : 1;
    CheckRadioButton(CSIDC_PRINT_SELECTION, CSIDC_PRINT_WORKBOOK, CSIDC_PRINT_SELECTION + scope);
    if (m_pd.Flags & PD_NOSELECTION)
        ::EnableWindow(::GetDlgItem(m_hWnd, CSIDC_PRINT_SELECTION), FALSE);
    // The one printer of the platform, or the one the caller chose.
    HWND combo = ::GetDlgItem(m_hWnd, CSIDC_PRINT_PRINTER);
    CString device = m_pd.hDevNames ? GetDeviceName() : CString(QV_PRINTER_DEVICE);
    if (combo != nullptr) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device.GetString()));
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    CString copies;
    copies.Format(u"%d", m_pd.nCopies ? int(m_pd.nCopies) : 1);
    SetDlgItemText(QV_PD_COPIES, copies);
    CheckDlgButton(CSIDC_PRINT_COLLATE, (m_pd.Flags & PD_COLLATE) ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CSPrintDlg::Accept()
{
    HWND combo = ::GetDlgItem(m_hWnd, CSIDC_PRINT_PRINTER);
    if (combo == nullptr || ::SendMessageW(combo, CB_GETCURSEL, 0, 0) < 0)
        return FALSE;
    const int checked = GetCheckedRadioButton(CSIDC_PRINT_SELECTION, CSIDC_PRINT_WORKBOOK);
    // With no button checked the call returns 0, and the scope becomes 1.
    m_nPrintScope = BYTE(checked >= CSIDC_PRINT_SELECTION ? checked - CSIDC_PRINT_SELECTION : 1);
    CString text;
    GetDlgItemText(QV_PD_FROMPAGE, text);
    const int from = EditCount(text);
    GetDlgItemText(QV_PD_TOPAGE, text);
    const int to = EditCount(text);
    // Both bits are cleared first so that a choice from an earlier run does not linger.
    m_pd.Flags &= ~DWORD(PD_PAGENUMS | PD_SELECTION);
    if (m_nPrintScope == 0 && !(m_pd.Flags & PD_NOSELECTION))
        m_pd.Flags |= PD_SELECTION;
    // One filled bound is enough to ask for a range; the other keeps its value in m_pd. With
    // CSPrintInfo's defaults, 3 and a blank give pages 3 to 0xFFFF.
    if (from > 0 || to > 0) {
        m_pd.Flags |= PD_PAGENUMS;
        if (from > 0)
            m_pd.nFromPage = WORD(from);
        if (to > 0)
            m_pd.nToPage = WORD(to);
    }
    GetDlgItemText(QV_PD_COPIES, text);
    // An empty or zero count still prints one copy.
    m_pd.nCopies = WORD(std::max(1, EditCount(text)));
    m_pd.Flags = IsDlgButtonChecked(CSIDC_PRINT_COLLATE) ? (m_pd.Flags | PD_COLLATE) : (m_pd.Flags & ~DWORD(PD_COLLATE));
    m_pd.Flags = IsDlgButtonChecked(QV_PD_TOFILE) ? (m_pd.Flags | PD_PRINTTOFILE) : (m_pd.Flags & ~DWORD(PD_PRINTTOFILE));
    return TRUE;
}

void CSPrintDlg::OnOK()
{
    if (Accept())
        EndDialog(IDOK);
}

BOOL CSPrintDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case CSIDC_PRINT_PREVIEW_BUTTON:
            if (Accept()) {
                // Set after Accept succeeds, as IDOK alone cannot tell the caller preview from
                // print.
                m_nClosingAction = 3;
                EndDialog(IDOK);
            }
            return TRUE;
        case CSIDC_PRINT_OPTIONS_BUTTON: {
            CString printer;
            GetDlgItemText(CSIDC_PRINT_PRINTER, printer);
            const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
            if (profile == nullptr || printer.IsEmpty())
                return TRUE;
            CSPrintOptionsDlg options(*profile, std::u16string(printer.GetString()), this);
            options.DoModal();
            // What the options left for that printer, stored or not.
            const SSPrintViewOptions& chosen = CSPrinterOptions::Get().For(std::u16string(printer.GetString()));
            m_dwOptionsMask = chosen.mask;
            m_dwOptionsValue = chosen.values;
            return TRUE;
        }
        default:
            break;
        }
    }
    return CXPrintDialog::OnCommand(wParam, lParam);
}

// ---- the job information ----

CSPrintInfo::CSPrintInfo()
{
    // The base constructor has already made a plain CPrintDialog. It is replaced before the page
    // limits are set, because those are stored in the dialog's m_pd, and GetPrintDlg's cast relies
    // on the new type.
    delete m_pPD;
    m_pPD = new CSPrintDlg;
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_bDocObject = m_bPreview = m_bDirect = FALSE;
    m_bContinuePrinting = TRUE;
    m_nCurPage = 1;
}

CSPrintInfo::~CSPrintInfo() = default; // CPrintInfo deletes the dialog and its printer DC

CSPrintInfo::SPageInfo CSPrintInfo::CurrentEntry() const
{
    // Page numbers start at 1, so an empty list throws for any current page.
    if (m_nCurPage < 1 || m_nCurPage > m_pages.size())
        AfxThrowInvalidArgException();
    return m_pages[m_nCurPage - 1];
}

int CSPrintInfo::GetCurrentSheet() const { return int(CurrentEntry() >> 24); }

int CSPrintInfo::GetCurrentSheetPage() const { return int(CurrentEntry() & 0xFFFFFF); }

// Page 5 of sheet 2 is stored as 0x02000005; the two getters undo this with the shift and the
// mask.
void CSPrintInfo::AddPage(UINT page, int sheet) { m_pages.push_back((page & 0xFFFFFF) | (DWORD(sheet) << 24)); }
