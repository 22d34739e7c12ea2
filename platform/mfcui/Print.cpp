#include "platform/mfcui/Print.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/SysInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

namespace {

// Parses a decimal count; -1 for anything else.
int ParseCount(const std::u16string& s)
{
    if (s.empty() || s.size() > 5)
        return -1;
    int v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

HGLOBAL NewDevNames(const char16_t* driver, const char16_t* device, const char16_t* port)
{
    std::u16string d(driver), n(device), p(port);
    size_t chars = 4 + d.size() + 1 + n.size() + 1 + p.size() + 1;
    HGLOBAL h = GlobalAlloc(GHND, chars * sizeof(char16_t));
    if (h == nullptr)
        return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(h));
    auto* text = reinterpret_cast<char16_t*>(names);
    names->wDriverOffset = 4;
    names->wDeviceOffset = WORD(names->wDriverOffset + d.size() + 1);
    names->wOutputOffset = WORD(names->wDeviceOffset + n.size() + 1);
    names->wDefault = DN_DEFAULTPRN;
    std::memcpy(text + names->wDriverOffset, d.c_str(), (d.size() + 1) * sizeof(char16_t));
    std::memcpy(text + names->wDeviceOffset, n.c_str(), (n.size() + 1) * sizeof(char16_t));
    std::memcpy(text + names->wOutputOffset, p.c_str(), (p.size() + 1) * sizeof(char16_t));
    GlobalUnlock(h);
    return h;
}

short g_testPaper = 0;
short g_testOrientation = DMORIENT_PORTRAIT;

HGLOBAL NewDevMode(const char16_t* device)
{
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEW));
    if (h == nullptr)
        return nullptr;
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(h));
    for (size_t i = 0; device[i] != 0 && i + 1 < CCHDEVICENAME; ++i)
        dm->dmDeviceName[i] = device[i];
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = QV_DEVMODEW_SIZE;
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm->dmOrientation = g_testOrientation;
    // As a printer driver installs: Letter where the user's locale measures in inches, else A4.
    WCHAR measure[4] = {};
    const bool metric = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 && measure[0] == u'0';
    dm->dmPaperSize = g_testPaper != 0 ? g_testPaper : metric ? DMPAPER_A4 : DMPAPER_LETTER;
    dm->dmCopies = 1;
    GlobalUnlock(h);
    return h;
}

// One of the three names of a DEVNAMES block; empty when the block is missing or bad.
CString DevName(HGLOBAL hDevNames, int which)
{
    if (hDevNames == nullptr)
        return CString();
    SIZE_T bytes = GlobalSize(hDevNames);
    auto* names = static_cast<const DEVNAMES*>(GlobalLock(hDevNames));
    if (names == nullptr)
        return CString();
    CString out;
    size_t chars = bytes / sizeof(char16_t);
    WORD offset = which == 0 ? names->wDriverOffset : which == 1 ? names->wDeviceOffset : names->wOutputOffset;
    const auto* text = reinterpret_cast<const char16_t*>(names);
    if (bytes >= sizeof(DEVNAMES) && offset >= 4 && offset < chars) {
        size_t end = offset;
        while (end < chars && text[end] != 0)
            ++end;
        if (end < chars)
            out = CString(text + offset, int(end - offset));
    }
    GlobalUnlock(hDevNames);
    return out;
}

} // namespace

namespace qvmfc {
void SetDefaultPrinterPaperForTesting(short paper, short orientation)
{
    g_testPaper = paper;
    g_testOrientation = orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

HDC CreatePrinterDCFromHandles(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    CString driver = DevName(hDevNames, 0), device = DevName(hDevNames, 1), port = DevName(hDevNames, 2);
    if (device.IsEmpty())
        return nullptr;
    const DEVMODEW* dm = nullptr;
    if (hDevMode != nullptr && GlobalSize(hDevMode) >= sizeof(DEVMODEW))
        dm = static_cast<const DEVMODEW*>(GlobalLock(hDevMode));
    HDC hdc = ::CreateDCW(driver, device, port, dm);
    if (dm != nullptr)
        GlobalUnlock(hDevMode);
    return hdc;
}
} // namespace qvmfc

// ---- CPrintDialog ----
CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd{}
{
    m_pParentWnd = pParentWnd;
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags;
    m_pd.Flags |= bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() = default;

BOOL CPrintDialog::GetDefaults()
{
    if (m_pd.hDevMode != nullptr || m_pd.hDevNames != nullptr)
        return FALSE; // the caller's handles would be lost
    m_pd.hDevNames = NewDevNames(QV_PRINTER_DRIVER, QV_PRINTER_DEVICE, QV_PRINTER_PORT);
    m_pd.hDevMode = NewDevMode(QV_PRINTER_DEVICE);
    if (m_pd.hDevNames == nullptr || m_pd.hDevMode == nullptr) {
        GlobalFree(m_pd.hDevNames);
        GlobalFree(m_pd.hDevMode);
        m_pd.hDevNames = m_pd.hDevMode = nullptr;
        return FALSE;
    }
    if ((m_pd.Flags & (PD_RETURNDC | PD_RETURNIC)) != 0 && CreatePrinterDC() == nullptr)
        return FALSE;
    return TRUE;
}

INT_PTR CPrintDialog::DoModal()
{
    const char16_t* title = (m_pd.Flags & PD_PRINTSETUP) ? u"Print Setup" : u"Print";
    HeadlessAnswer answer;
    if ((m_pd.Flags & (PD_ENABLEPRINTTEMPLATE | PD_PRINTSETUP)) == PD_ENABLEPRINTTEMPLATE &&
        m_pd.lpPrintTemplateName != nullptr) {
        // The program's own template: its controls are the dialog (answered as "#<id>").
        m_lpszTemplateName = m_pd.lpPrintTemplateName;
        if (CDialog::DoModal() != IDOK)
            return IDCANCEL;
    } else if (HeadlessScriptTake(title, u"", &answer)) {
        if (answer.button != IDOK)
            return answer.button == IDOK ? IDOK : IDCANCEL;
        int orientation = 0, paper = 0;
        for (const auto& [id, text] : answer.values) {
            int v = ParseCount(text);
            if (id == QV_PD_FROMPAGE && v > 0) {
                m_pd.nFromPage = WORD(v);
                m_pd.Flags = (m_pd.Flags & ~DWORD(PD_SELECTION)) | PD_PAGENUMS;
            } else if (id == QV_PD_TOPAGE && v > 0) {
                m_pd.nToPage = WORD(v);
                m_pd.Flags = (m_pd.Flags & ~DWORD(PD_SELECTION)) | PD_PAGENUMS;
            } else if (id == QV_PD_COPIES && v > 0) {
                m_pd.nCopies = WORD(v);
            } else if (id == QV_PD_TOFILE) {
                m_pd.Flags = v == 1 ? (m_pd.Flags | PD_PRINTTOFILE) : (m_pd.Flags & ~DWORD(PD_PRINTTOFILE));
            } else if ((id == QV_PD_PORTRAIT || id == QV_PD_LANDSCAPE) && v == 1) {
                orientation = id == QV_PD_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            } else if (id == QV_PD_PAPER && v > 0 && v <= 0x7FFF) {
                paper = v;
            }
        }
        if ((orientation || paper) && (m_pd.hDevMode != nullptr || (m_pd.hDevNames == nullptr && GetDefaults()))) {
            if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(m_pd.hDevMode))) {
                if (orientation) {
                    dm->dmOrientation = SHORT(orientation);
                    dm->dmFields |= DM_ORIENTATION;
                }
                if (paper) {
                    dm->dmPaperSize = SHORT(paper);
                    dm->dmFields |= DM_PAPERSIZE;
                }
                GlobalUnlock(m_pd.hDevMode);
            }
        }
    } else {
        HeadlessLog(std::u16string(u"print dialog \"") + title + u"\" answered with the default printer");
    }
    if (m_pd.hDevNames == nullptr) {
        // The default printer; a device mode of the caller's stays.
        m_pd.hDevNames = NewDevNames(QV_PRINTER_DRIVER, QV_PRINTER_DEVICE, QV_PRINTER_PORT);
        if (m_pd.hDevMode == nullptr)
            m_pd.hDevMode = NewDevMode(QV_PRINTER_DEVICE);
        if (m_pd.hDevNames == nullptr || m_pd.hDevMode == nullptr)
            return IDCANCEL;
    }
    if (m_pd.hDevMode != nullptr && (m_pd.Flags & PD_USEDEVMODECOPIES) != 0) {
        if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(m_pd.hDevMode))) {
            dm->dmCopies = short(m_pd.nCopies);
            dm->dmFields |= DM_COPIES;
            GlobalUnlock(m_pd.hDevMode);
        }
    }
    if ((m_pd.Flags & (PD_RETURNDC | PD_RETURNIC)) != 0) {
        if (m_pd.hDC != nullptr)
            ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
        if (CreatePrinterDC() == nullptr)
            return IDCANCEL;
    }
    return IDOK;
}

BOOL CPrintDialog::OnInitDialog()
{
    if (HWND printers = ::GetDlgItem(m_hWnd, QV_PD_PRINTER)) {
        ::SendMessageW(printers, CB_RESETCONTENT, 0, 0);
        ::SendMessageW(printers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(QV_PRINTER_DEVICE));
        ::SendMessageW(printers, CB_SETCURSEL, 0, 0);
    }
    if (::GetDlgItem(m_hWnd, QV_PD_COPIES) != nullptr)
        SetDlgItemInt(QV_PD_COPIES, std::max<UINT>(m_pd.nCopies, 1), FALSE);
    if (::GetDlgItem(m_hWnd, QV_PD_TOFILE) != nullptr)
        CheckDlgButton(QV_PD_TOFILE, (m_pd.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
    return CDialog::OnInitDialog();
}

void CPrintDialog::OnOK()
{
    if (::GetDlgItem(m_hWnd, QV_PD_COPIES) != nullptr) {
        BOOL ok = FALSE;
        const UINT copies = GetDlgItemInt(QV_PD_COPIES, &ok, FALSE);
        if (ok && copies > 0 && copies <= 9999)
            m_pd.nCopies = WORD(copies);
    }
    if (::GetDlgItem(m_hWnd, QV_PD_TOFILE) != nullptr)
        m_pd.Flags = IsDlgButtonChecked(QV_PD_TOFILE) ? (m_pd.Flags | PD_PRINTTOFILE) : (m_pd.Flags & ~DWORD(PD_PRINTTOFILE));
    CDialog::OnOK();
}

HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = qvmfc::CreatePrinterDCFromHandles(m_pd.hDevNames, m_pd.hDevMode);
    return m_pd.hDC;
}

HDC CPrintDialog::GetPrinterDC() const { return m_pd.hDC; }

int CPrintDialog::GetCopies() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES) {
        if (DEVMODEW* dm = GetDevMode()) {
            int n = dm->dmCopies;
            GlobalUnlock(m_pd.hDevMode);
            return n;
        }
    }
    return m_pd.nCopies;
}

BOOL CPrintDialog::PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
BOOL CPrintDialog::PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
BOOL CPrintDialog::PrintAll() const { return !PrintRange() && !PrintSelection(); }
BOOL CPrintDialog::PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
int CPrintDialog::GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
int CPrintDialog::GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }

DEVMODEW* CPrintDialog::GetDevMode() const
{
    if (m_pd.hDevMode == nullptr)
        return nullptr;
    return static_cast<DEVMODEW*>(GlobalLock(m_pd.hDevMode));
}

CString CPrintDialog::GetDriverName() const { return DevName(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return DevName(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return DevName(m_pd.hDevNames, 2); }

// ---- CPrintInfo ----
CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDocObject(FALSE),
      m_dwFlags(0), m_nOffsetPage(0), m_bDirect(FALSE), m_bPreview(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1),
      m_nNumPreviewPages(0), m_lpUserData(nullptr), m_nJobNumber(-1)
{
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    if (m_pPD != nullptr && m_pPD->m_pd.hDC != nullptr)
        ::DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = WORD(nMinPage); }
void CPrintInfo::SetMaxPage(UINT nMaxPage)
{
    m_nMaxPage = nMaxPage;
    m_pPD->m_pd.nMaxPage = WORD(std::min<UINT>(nMaxPage, 0xFFFF));
}
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_nMaxPage; }
UINT CPrintInfo::GetFromPage() const { return m_pPD->m_pd.nFromPage; }
UINT CPrintInfo::GetToPage() const
{
    const UINT to = m_pPD->m_pd.nToPage;
    return m_nMaxPage > 0xFFFF && to >= m_pPD->m_pd.nMaxPage ? m_nMaxPage : to;
}
