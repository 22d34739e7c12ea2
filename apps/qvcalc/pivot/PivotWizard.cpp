/*
 * Leads the user from the kind of data source to a prepared source for a new pivot table. Next on
 * the first page creates the source, gives it to the wizard to own and adds the pages that work on
 * it. Those pages hold plain references, so they have to go before the source is replaced. A sheet
 * range is bound on Finish; a database gets its connection string on Next of its first page and
 * its tables when the table page is left by Next or Finish.
 */
#include "apps/qvcalc/pivot/PivotWizard.h"

#include "apps/qvcalc/datadlg/RangeLists.h"
#include "apps/qvcalc/formatdlg/SheetRefs.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinError.h"
#include "support/qvcells/Ref.h"
#include "support/qvpivot/AdoDataSource.h"

using orvanta::pivot::CADODataSource;
using PString = orvanta::types::CString;

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::u16string TextOf(HWND dialog, int id, int limit)
{
    HWND h = ::GetDlgItem(dialog, id);
    if (!h)
        return {};
    // The buffer has one unit more than the text for the terminating zero. The reported length can
    // be larger than what is copied, so the string is cut at the first zero: a reported 8 with 5
    // characters copied gives a string of 5.
    const int n = std::min(::GetWindowTextLengthW(h), limit);
    std::u16string buffer(size_t(n) + 1, u'\0');
    ::GetWindowTextW(h, buffer.data(), n + 1);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

// A list control over a dialog's child for the length of a call.
class ListOf {
public:
    // In MFC a window object that dies while attached destroys its window. The Detach in the
    // destructor therefore keeps the dialog's list alive after each call.
    explicit ListOf(HWND h) { m_list.Attach(h); }
    ~ListOf() { m_list.Detach(); }
    CListCtrl* operator->() { return &m_list; }

private:
    CListCtrl m_list;
};

} // namespace

// ---- the sheet ----

CSPivotWizard::CSPivotWizard(CWnd* parent, CSWorkbook& workbook, std::u16string proposedRange)
    : CXHelpPropertySheet(CSIDD_PIVOT_WIZARD, parent), m_workbook(workbook), m_proposedRange(std::move(proposedRange))
{
}

CSPivotWizard::~CSPivotWizard() = default;

void CSPivotWizard::SetDataSource(std::unique_ptr<orvanta::pivot::CPivotDataSource> source)
{
    // The assignment destroys the source held before, so no page may still refer to it at this
    // point.
    m_source = std::move(source);
}

void CSPivotWizard::ShowFinishOnly()
{
    SetWizardButtons(PSWIZB_FINISH);
    // If the string cannot be loaded, the button's text is left as it is.
    const CString text = Res(CSSTR_PIVOT_FINISH);
    if (!text.IsEmpty())
        SetFinishText(text);
}

// ---- the kind of source ----

CSelectDataSourcePage::CSelectDataSourcePage(CSPivotWizard& wizard)
    : CXHelpPropertyPage(CSIDD_PIVOT_SOURCE), m_wizard(wizard)
{
}

CSelectDataSourcePage::~CSelectDataSourcePage()
{
    // The pages are taken out of the sheet before m_pages destroys them, so the sheet keeps no
    // pointer to a dead page. The wizard must still exist when this page is destroyed.
    for (auto& page : m_pages)
        m_wizard.RemovePage(page.get());
}

BOOL CSelectDataSourcePage::OnSetActive()
{
    m_wizard.SetWizardButtons(PSWIZB_NEXT);
    return CXHelpPropertyPage::OnSetActive();
}

LRESULT CSelectDataSourcePage::OnWizardNext()
{
    // Pages of an earlier Next point at the source about to be replaced: they go first.
    for (auto& page : m_pages)
        m_wizard.RemovePage(page.get());
    m_pages.clear();
    if (IsDlgButtonChecked(IdDatabase)) {
        auto source = std::make_unique<CADODataSource>();
        // The reference is taken before the move. Moving the pointer changes the owner but not the
        // object's address, so the reference stays valid for init and for both pages.
        CADODataSource& ado = *source;
        m_wizard.SetDataSource(std::move(source));
        ado.init();
        m_pages.push_back(std::make_unique<CSelectADODataSourcePage>(m_wizard, ado));
        m_pages.push_back(std::make_unique<CWZADOSelectTable>(m_wizard, ado));
    } else {
        auto source = std::make_unique<CSPivotDataSource>();
        CSPivotDataSource& range = *source;
        m_wizard.SetDataSource(std::move(source));
        m_pages.push_back(std::make_unique<CSelectSpreadSourcePage>(m_wizard, range));
    }
    // Added pages go to the end of the sheet, so the 0 returned below moves on to the first of
    // them: the connection page for a database, the range page otherwise.
    for (auto& page : m_pages)
        m_wizard.AddPage(page.get());
    return 0;
}

// ---- a sheet range ----

CSelectSpreadSourcePage::CSelectSpreadSourcePage(CSPivotWizard& wizard, CSPivotDataSource& source)
    : CXHelpPropertyPage(CSIDD_PIVOT_RANGE), m_wizard(wizard), m_source(source)
{
}

CSelectSpreadSourcePage::~CSelectSpreadSourcePage() = default;

BOOL CSelectSpreadSourcePage::OnSetActive()
{
    m_wizard.ShowFinishOnly();
    if (!m_wizard.GetProposedRange().empty())
        SetDlgItemText(IdRange, m_wizard.GetProposedRange().c_str());
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSelectSpreadSourcePage::OnWizardFinish()
{
    CSWorkbook& book = m_wizard.GetWorkbook();
    const std::u16string text = TextOf(m_hWnd, IdRange, kMaxRangeText);
    CSDoc* active = book.GetActiveSheet();
    bool bound = false;
    if (active && !text.empty()) {
        LPCWSTR cursor = text.c_str();
        // Parsing moves the cursor past what it has read, so a cursor at the terminating zero
        // means nothing follows the reference. Text such as "A1:B5 and more" fails the next test.
        std::unique_ptr<CCRef3D> ref(ParseRef3D(*active, cursor));
        // The whole text must be the one reference.
        if (ref && *cursor == 0) {
            const std::unique_ptr<CSRangeNode> list = CSRangeList::FromRef(*active, ref.get());
            auto* sheet = list ? dynamic_cast<CSDoc*>(list->sheet) : nullptr;
            // A reference that leads to no worksheet, or to one without an index in the workbook,
            // leaves bound false and ends in the message below.
            if (sheet && sheet->GetSheetIndex() >= 0) {
                // The corners are put in order for the source, so a range typed as D10:B2 is bound
                // as columns 1 to 3 and rows 1 to 9.
                const CSRange r = list->Range();
                const CString name = book.GetSheetName(sheet->GetSheetIndex());
                // A range the source cannot bind would make a table that never runs.
                bound = SUCCEEDED(m_source.initRange(&book, PString(std::u16string_view(name.GetString(), size_t(name.GetLength()))),
                                                     std::min(r.left, r.right), std::min(r.top, r.bottom),
                                                     std::max(r.left, r.right), std::max(r.top, r.bottom)));
            }
        }
    }
    if (!bound) {
        AfxMessageBox(CSMSG_PIVOT_BAD_RANGE, MB_OK);
        // FALSE keeps the wizard open, so the user can correct the text and press Finish again.
        return FALSE;
    }
    return CXHelpPropertyPage::OnWizardFinish();
}

// ---- a database's connection ----

CSelectADODataSourcePage::CSelectADODataSourcePage(CSPivotWizard& wizard, CADODataSource& source)
    : CXHelpPropertyPage(CSIDD_PIVOT_DATABASE), m_wizard(wizard), m_source(source)
{
}

CSelectADODataSourcePage::~CSelectADODataSourcePage() = default;

BOOL CSelectADODataSourcePage::OnSetActive()
{
    m_wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CXHelpPropertyPage::OnSetActive();
}

BOOL CSelectADODataSourcePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IdBrowse && HIWORD(wParam) == BN_CLICKED) {
        // Any result but S_OK leaves the connection text as it was. The edit control is what
        // counts: OnWizardNext reads the string back from it, whether it was typed or browsed.
        if (m_source.browseForDataSource() == S_OK)
            SetDlgItemText(IdConnection, m_source.getConnectionString().str().c_str());
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSelectADODataSourcePage::OnWizardNext()
{
    // The string has to be set before the table page opens, because that page asks the source for
    // its tables in OnInitDialog.
    m_source.setConnectionString(PString(TextOf(m_hWnd, IdConnection, 0x7FFF)));
    return 0;
}

// ---- a database's tables ----

CWZADOSelectTable::CWZADOSelectTable(CSPivotWizard& wizard, CADODataSource& source)
    : CXHelpPropertyPage(CSIDD_PIVOT_TABLES), m_wizard(wizard), m_source(source)
{
}

CWZADOSelectTable::~CWZADOSelectTable() = default;

BOOL CWZADOSelectTable::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    std::vector<PString> names;
    HWND h = ::GetDlgItem(m_hWnd, IdTables);
    // When the tables cannot be listed, the page still opens, with its list left empty and without
    // a column.
    if (!h || FAILED(m_source.getAvailableDSNames(names, 0)))
        return TRUE;
    ListOf list(h);
    RECT client{};
    ::GetClientRect(h, &client);
    list->InsertColumn(0, Res(CSSTR_PIVOT_TABLES), LVCFMT_LEFT, int(client.right - client.left) - 1);
    // Without the tables' picture the list keeps empty 16-pixel images.
    if (!m_images.Create(CSIDB_PIVOT_TABLES, 16, 0, RGB(255, 255, 255)))
        m_images.Create(16, 16, ILC_COLOR | ILC_MASK, 0, 1);
    list->SetImageList(&m_images, LVSIL_NORMAL);
    list->SetImageList(&m_images, LVSIL_SMALL);
    for (size_t i = 0; i < names.size(); ++i)
        list->InsertItem(int(i), names[i].str().c_str(), 0);
    if (!names.empty())
        list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The scroll bar can appear only once the items are in, so the column is narrowed afterwards.
    // With a client width of 200 and a bar of 17 it goes from 199 to 183.
    if (DWORD(::GetWindowLongW(h, GWL_STYLE)) & WS_VSCROLL)
        list->SetColumnWidth(0, int(client.right - client.left) - ::GetSystemMetrics(SM_CXVSCROLL));
    ShowFieldsOfSelection();
    return TRUE;
}

BOOL CWZADOSelectTable::OnSetActive()
{
    m_wizard.ShowFinishOnly();
    return CXHelpPropertyPage::OnSetActive();
}

void CWZADOSelectTable::ShowFieldsOfSelection()
{
    HWND h = ::GetDlgItem(m_hWnd, IdTables);
    HWND fields = ::GetDlgItem(m_hWnd, IdFields);
    if (!h || !fields)
        return;
    ListOf list(h);
    // The field list is cleared for each selected table that can be read, so with several selected
    // it ends up showing the last of them. A table whose fields cannot be read leaves the list
    // untouched.
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) {
        std::vector<PString> names;
        const CString table = list->GetItemText(i, 0);
        if (m_source.getFieldNames(PString(std::u16string_view(table.GetString(), size_t(table.GetLength()))), names) != S_OK)
            continue;
        ::SendMessageW(fields, LB_RESETCONTENT, 0, 0);
        for (const PString& n : names)
            ::SendMessageW(fields, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.str().c_str()));
    }
}

BOOL CWZADOSelectTable::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && int(header->idFrom) == IdTables) {
        if (header->code == UINT(LVN_ITEMCHANGED)) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The list reports other state changes too, such as focus; the fields are read again
            // only when an item goes from unselected to selected.
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
                ShowFieldsOfSelection();
        } else if (header->code == UINT(LVN_ITEMACTIVATE)) {
            // Pressing Finish from here takes the same path as the button, so OnWizardFinish hands
            // over the selected tables.
            m_wizard.PressButton(PSBTN_FINISH);
        }
    }
    return CXHelpPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CWZADOSelectTable::SelectSources()
{
    HWND h = ::GetDlgItem(m_hWnd, IdTables);
    if (!h)
        return;
    ListOf list(h);
    // Each search starts after the item found last and ends at -1, so every selected table goes to
    // the source in list order.
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) {
        const CString table = list->GetItemText(i, 0);
        m_source.selectPVSource(PString(std::u16string_view(table.GetString(), size_t(table.GetLength()))));
    }
}

LRESULT CWZADOSelectTable::OnWizardNext()
{
    SelectSources();
    return 0;
}

BOOL CWZADOSelectTable::OnWizardFinish()
{
    SelectSources();
    return CXHelpPropertyPage::OnWizardFinish();
}
