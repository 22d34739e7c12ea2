/*
 * Runs the print dialog on its own template and turns the choices made there into a list of pages.
 * The radio buttons, the page list and the odd/even combo are copied into members by OnOK, and
 * PagesToPrint reads those members, so it belongs after the dialog has closed with OK.
 */
#include "apps/qvwrite/dialogs/PrnDlg.h"

#include "apps/qvwrite/dialogs/PageRangeList.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/Print.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {
constexpr int kAll = 1056, kCurrent = 55114, kPages = 55125, kPageList = 55128, kParity = 55172;
constexpr int kPrinters = QV_PD_PRINTER;
} // namespace

CPrnDlg::CPrnDlg(CWnd* pParentWnd)
    : CXPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION, pParentWnd)
{
    m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(IDD);
}

CPrnDlg::~CPrnDlg() = default;

void CPrnDlg::DoDataExchange(CDataExchange* pDX)
{
    CXPrintDialog::DoDataExchange(pDX);
    // The radio group starts at this button, and its order has to match Range: all, current page,
    // page list.
    DDX_Radio(pDX, kAll, m_nRange);
    DDX_Text(pDX, kPageList, m_strPages);
}

BOOL CPrnDlg::OnInitDialog()
{
    CXPrintDialog::OnInitDialog();
    if (HWND parity = ::GetDlgItem(m_hWnd, kParity)) {
        ::SendMessageW(parity, CB_RESETCONTENT, 0, 0);
        // The strings go in the order of Parity, because OnOK takes the combo's row as the value.
        for (UINT id : {14952u, 14953u, 14954u}) {
            CString text;
            text.LoadString(id);
            ::SendMessageW(parity, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
        ::SendMessageW(parity, CB_SETCURSEL, 0, 0);
    }
    EnablePages(m_nRange == PageList);
    return TRUE;
}

void CPrnDlg::EnablePages(bool enable)
{
    if (HWND edit = ::GetDlgItem(m_hWnd, kPageList)) {
        ::EnableWindow(edit, enable);
        if (enable)
            ::SetFocus(edit);
    }
}

BOOL CPrnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        // These clicks end here and do not reach the base class.
        case kPages: EnablePages(true); m_bCurrentPage = 0; return TRUE;
        case kCurrent: EnablePages(false); m_bCurrentPage = 1; return TRUE;
        case kAll: EnablePages(false); m_bCurrentPage = 0; return TRUE;
        default: break;
        }
    }
    return CXPrintDialog::OnCommand(wParam, lParam);
}

void CPrnDlg::OnOK()
{
    HWND printers = ::GetDlgItem(m_hWnd, kPrinters);
    // Returning without the base call keeps the dialog open.
    if (printers == nullptr || ::SendMessageW(printers, CB_GETCURSEL, 0, 0) < 0)
        return;
    if (!UpdateData(TRUE))
        return;
    // The radio buttons decide, also when a script set them without a click.
    m_bCurrentPage = m_nRange == CurrentPage ? 1 : 0;
    const LRESULT parity = ::GetDlgItem(m_hWnd, kParity) ? ::SendMessageW(::GetDlgItem(m_hWnd, kParity), CB_GETCURSEL, 0, 0) : 0;
    // No selection (-1) or a row past the last one counts as all entries.
    m_nParity = parity < 0 || parity > EvenEntries ? AllEntries : int(parity);
    CXPrintDialog::OnOK();
}

std::vector<UINT> CPrnDlg::PagesToPrint(const std::vector<UINT>& range, UINT currentPage, UINT pageCount) const
{
    std::vector<INT> typed;
    if (m_nRange == PageList)
        ParsePageRangeList(std::u16string_view(m_strPages.GetString(), size_t(m_strPages.GetLength())), typed);
    std::vector<UINT> list;
    // A typed list that yields no pages falls through to the choices below.
    if (!typed.empty()) {
        for (INT page : typed)
            list.push_back(UINT(page));
    } else if (m_bCurrentPage) {
        list.push_back(currentPage);
    } else {
        list = range;
    }
    std::vector<UINT> pages;
    // Odd and even go by place in the list, not by page number: 4, 7, 9 with OddEntries gives 4
    // and 9. Entries beyond the page count still take up a place, since the bounds are tested
    // afterwards.
    for (size_t i = 0; i < list.size(); ++i) {
        if ((m_nParity == OddEntries && i % 2 != 0) || (m_nParity == EvenEntries && i % 2 == 0))
            continue;
        // A negative typed page has become a huge unsigned number and fails the upper bound.
        if (list[i] >= 1 && list[i] <= pageCount)
            pages.push_back(list[i]);
    }
    return pages;
}
