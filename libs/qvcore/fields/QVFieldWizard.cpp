/*
 * Runs a modal wizard of seven pages that edits one field cell. The wizard loads the pages'
 * members from the cell, the pages exchange them with their controls, and OK writes them back once
 * no page objects. Next and Back follow a branching path: a page's handler picks the target, jumps
 * there through SetPage and returns -1 so that the wizard takes no step of its own. The field type
 * page's m_nKind chooses between formula and data source, and the control type page's
 * m_nControlType chooses between check box, list and attributes. Other pages read these two
 * members through GetFieldWizard, so they must be current before a page is left.
 */
#include "libs/qvcore/fields/QVFieldWizard.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVCellManager.h"
#include "libs/qvcore/fields/DlgItems.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

namespace {

constexpr int kNextButton = 55050;
constexpr int kBackButton = 55051;
constexpr WORD kEditKillFocus = 0x0200; // EN_KILLFOCUS

// The view points into the string's own buffer, so it is good only while that string lives
// unchanged.
std::u16string_view View(const CString& s) { return std::u16string_view(s.GetString(), size_t(s.GetLength())); }

// Looked up afresh at each use; it can be null, and the callers test for that.
CCCellManager* Manager() { return QVGetModuleState()->m_pCellManager; }

// An id without a string resource gives an empty string, which the check box page uses as its test
// for missing texts.
CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Clears the module's wait cursor flag for the length of a scope. The destructor puts back the
// saved value instead of TRUE, so nested scopes and early returns leave the flag as they found it.
class NoWaitCursor {
public:
    NoWaitCursor() : m_old(QVGetModuleState()->m_bWaitCursor) { QVGetModuleState()->m_bWaitCursor = FALSE; }
    ~NoWaitCursor() { QVGetModuleState()->m_bWaitCursor = m_old; }

private:
    BOOL m_old;
};

// Enables the page's children from one id through another in window order.
void EnableRange(CWnd* page, int first, int last, BOOL enable)
{
    // The range follows the order of the child windows, not the numbers of their ids: 55119
    // through 55108 is a valid range if 55119 comes first in the dialog. If the first id is absent
    // nothing changes; if the last one does not follow it, the range runs to the final child.
    bool inside = false;
    for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id == first)
            inside = true;
        if (inside)
            ::EnableWindow(child, enable);
        // Tested after the enabling, so the last control belongs to the range. A control with the
        // last id that stands before the first one does not end the loop.
        if (id == last && inside)
            break;
    }
}

void EnableItem(CWnd* page, int id, BOOL enable)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->EnableWindow(enable);
}

// A missing control gives -1, the same value as LB_ERR, so the caller has one case for "nothing
// selected".
int ListIndex(CWnd* page, int id, UINT getMsg)
{
    CWnd* w = page->GetDlgItem(id);
    return w ? int(w->SendMessage(getMsg)) : -1;
}

} // namespace

// ---- shared ----

CQVFieldWizard* CQVFieldWZPage::GetFieldWizard() const { return dynamic_cast<CQVFieldWizard*>(GetWizard()); }

// Gives null for a null item and for an item that is not a cell. The pages' load and apply methods
// then skip the cell and still report success.
CQVCell* CQVFieldWZPage::CellOf(CQVOleRectItem* pItem) { return dynamic_cast<CQVCell*>(pItem); }

// Returns -1 even when SetPage refuses the move. The wizard's button handlers take -1 as "do not
// step", so Next() or Prev() cannot add a second move to this one.
LRESULT CQVFieldWZPage::MoveTo(int page)
{
    if (CQVFieldWizard* w = GetFieldWizard())
        w->SetPage(page);
    return -1;
}

// Reads the control itself, so it sees text the user has typed before UpdateData has copied it to
// a member. A missing control reads as empty.
CString CQVFieldWZPage::Text(int id) const
{
    CString s;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(s);
    return s;
}

// Fills the table combo with the tables of the file named in the file control, then selects the
// wanted table, or the first one if that is not in the list. A blank file name is refused quietly,
// while a failed query shows message 23404. TRUE means the query worked, even if it found no
// tables.
BOOL CQVFieldWZPage::FillTables(int fileId, int tableId, const CString& table, bool setText)
{
    NoWaitCursor noWait;
    CString file = Text(fileId);
    file.Trim();
    if (file.IsEmpty())
        return FALSE;
    CStringArray names;
    CCRemoteRef ref(View(Text(fileId)), u"");
    CCCellManager* m = Manager();
    // The query needs the page's m_pScope, which OnInitPage creates; without it the call counts as
    // failed and the same message appears.
    if (!m_pScope || !m || !m->DoRemoteGetDataSources(&ref, names, 7)) {
        AfxMessageBox(23404, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    auto combo = qvcore::ComboOf(this, tableId);
    if (!combo)
        return FALSE;
    // Cleared only after the query has succeeded, so a failed one leaves the old entries in place.
    combo.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        combo.AddString(names[i]);
    // An empty name is not searched for and counts as not found. With the entries "A" and "B", the
    // table "B" gives index 1, while "C" or an empty name falls through to entry 0.
    const int at = table.IsEmpty() ? CB_ERR : combo.FindStringExact(-1, table);
    if (at != CB_ERR) {
        combo.SetCurSel(at);
        // The search ignores case, so the caller's own spelling is written back over that of the
        // list entry.
        combo.SetWindowText(table);
    } else if (names.GetSize() > 0) {
        combo.SetCurSel(0);
        if (setText)
            combo.SetWindowText(names[0]);
    }
    return TRUE;
}

// One query serves all the column combos. The arrays columnIds and columns run in parallel and
// must both hold count entries. It reads the table from its control, so that text must be up to
// date before the call.
BOOL CQVFieldWZPage::FillColumns(int fileId, int tableId, const int* columnIds, const CString* columns, int count,
                                 bool setText)
{
    NoWaitCursor noWait;
    CString file = Text(fileId);
    file.Trim();
    if (file.IsEmpty())
        return FALSE;
    CStringArray names;
    CCRemoteRef ref(View(Text(fileId)), View(Text(tableId)));
    CCCellManager* m = Manager();
    if (!m_pScope || !m || !m->DoRemoteGetItems(&ref, names)) {
        AfxMessageBox(23401, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    for (int c = 0; c < count; ++c) {
        auto combo = qvcore::ComboOf(this, columnIds[c]);
        // A combo that is missing from the dialog is passed over, and the others are still filled.
        if (!combo)
            continue;
        combo.ResetContent();
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            combo.AddString(names[i]);
        const int at = columns[c].IsEmpty() ? CB_ERR : combo.FindStringExact(-1, columns[c]);
        if (at != CB_ERR) {
            combo.SetCurSel(at);
            combo.SetWindowText(columns[c]);
        } else if (names.GetSize() > 0) {
            combo.SetCurSel(0);
            if (setText)
                combo.SetWindowText(names[0]);
        }
    }
    return TRUE;
}

void CQVFieldWZPage::BrowseFile(int fileId)
{
    CFileDialog dlg(TRUE, LoadText(23407), nullptr, 0x205800, LoadText(23444), nullptr);
    // Cancelling leaves the file control as it was.
    if (dlg.DoModal() != IDOK)
        return;
    if (CWnd* edit = GetDlgItem(fileId))
        edit->SetWindowText(dlg.GetPathName());
}

// ---- field type ----

CQVFieldWZPPFieldType::CQVFieldWZPPFieldType() : CQVFieldWZPage(23121) {}

void CQVFieldWZPPFieldType::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55073, m_strName);
    // The index of the checked radio button: 0 sends Next to the formula page, any other value to
    // the data source page.
    DDX_Radio(pDX, 55107, m_nKind);
}

BOOL CQVFieldWZPPFieldType::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (CQVCell* cell = CellOf(pItem)) {
        m_strName = cell->GetName();
        m_nKind = cell->GetFieldType();
    }
    return TRUE;
}

BOOL CQVFieldWZPPFieldType::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (CQVCell* cell = CellOf(pItem)) {
        CString name = m_strName;
        name.Trim();
        // The stored name is trimmed in the same way as the one CheckName tests. For a data source
        // field this name does not last: that page is applied later and names the field after its
        // column.
        cell->SetName(name);
        cell->SetFieldType(m_nKind);
    }
    return TRUE;
}

void CQVFieldWZPPFieldType::OnInitPage()
{
    // The scope is created once and kept in the page, so a second call does not open another.
    if (!m_pScope && GetDocument())
        m_pScope = std::make_unique<CQVDoc::CCalcEngine>(GetDocument());
    CQVFieldWZPage::OnInitPage();
}

// Tests the text now in the control and leaves the verdict to the cell. Without a wizard or a cell
// the name counts as invalid, and the message appears.
BOOL CQVFieldWZPPFieldType::CheckName()
{
    CString name = Text(55073);
    name.Trim();
    CQVFieldWizard* w = GetFieldWizard();
    CQVCell* cell = w ? CellOf(w->GetWizardItem()) : nullptr;
    if (cell && cell->IsValidName(name))
        return TRUE;
    AfxMessageBox(23402, MB_OK | MB_ICONERROR);
    return FALSE;
}

LRESULT CQVFieldWZPPFieldType::OnWizardNext()
{
    // Brings m_nKind up to date before it decides the branch.
    UpdateData(TRUE);
    if (!CheckName())
        return -1;
    return MoveTo(m_nKind == 0 ? CQVFieldWizard::kFormula : CQVFieldWizard::kMailMerge);
}

// The wizard's OK calls this even when another page is showing, so a bad name stops OK from any
// page.
BOOL CQVFieldWZPPFieldType::OnWizardFinish()
{
    UpdateData(TRUE);
    return CheckName();
}

BOOL CQVFieldWZPPFieldType::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 55093 && HIWORD(wParam) == 1) {
        UpdateData(TRUE);
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- formula ----

CQVFieldWZPPFormula::CQVFieldWZPPFormula() : CQVFieldWZPage(23117) {}

void CQVFieldWZPPFormula::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55079, m_strFormula);
    DDX_Check(pDX, 55109, m_bShowFormula);
}

BOOL CQVFieldWZPPFormula::OnLoadFromItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    // The engine guard is taken before the manager's context is used and is held until the method
    // returns.
    CQVDoc::CCalcEngine guard(cell->GetQVDocument());
    CCCellManager* m = Manager();
    if (CCCell* c = cell->GetCCCell(); c && m) {
        WCHAR buffer[1024] = {};
        c->GetFormulaText(*m->ctx(), buffer, 1024);
        m_strFormula = buffer;
    }
    m_bShowFormula = cell->GetShowFormula();
    return TRUE;
}

BOOL CQVFieldWZPPFormula::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    CQVFieldWizard* w = GetFieldWizard();
    // OK applies all the pages, including those the user's path left out. Without this test,
    // formula text left on this page could be written into a data source field.
    if (!cell || (w && w->FieldTypePage()->m_nKind != 0))
        return TRUE;
    // An empty text does not clear a formula: the cell keeps the one it has, and only the
    // show-formula flag is written.
    if (!m_strFormula.IsEmpty()) {
        CQVDoc::CCalcEngine guard(cell->GetQVDocument());
        if (CCCellManager* m = Manager(); m && cell->GetCCCell())
            cell->GetCCCell()->SetText(*m->ctx(), CString(m_strFormula), 0);
        cell->SetFormulaText(m_strFormula);
    }
    cell->SetShowFormula(m_bShowFormula);
    return TRUE;
}

LRESULT CQVFieldWZPPFormula::OnWizardBack()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kFieldType);
}

LRESULT CQVFieldWZPPFormula::OnWizardNext()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kControlType);
}

// Puts the function in place of the edit's selection, makes sure the text has a "=", and selects
// the first argument for overtyping. With "," as separator, inserting "SUM(a,b)" into an empty
// edit gives "=SUM(a,b)"; start goes from 0 to 1, open is 4, end stops at 6, and SetSel(5, 6)
// selects "a".
void CQVFieldWZPPFormula::InsertFunction(const CString& functionText)
{
    auto edit = qvcore::EditOf(this, 55079);
    if (!edit)
        return;
    edit.ReplaceSel(functionText);
    edit.SetFocus();
    CString text;
    edit.GetWindowText(text);
    int start = text.Find(functionText);
    if (text.Find(u'=') < 0) {
        text.Insert(0, u'=');
        edit.SetWindowText(text);
        // The "=" put in front moves everything right by one; -1 for "not found" must stay -1.
        start = start < 0 ? -1 : start + 1;
    }
    // Where no "(" follows, this is the final state: the caret at the start and nothing selected.
    edit.SetSel(0, 0);
    // The first argument: from after the function's "(" to the first separator or ")".
    const int open = start < 0 ? -1 : text.Find(u'(', start);
    if (open < 0)
        return;
    const char16_t separator = GetListSeparartor();
    int end = open + 1;
    // The length test ends the search when the parenthesis is never closed. For "()" end equals
    // open + 1, so the caret lands between the two with nothing selected.
    while (end < text.GetLength() && text[end] != separator && text[end] != u')')
        ++end;
    edit.SetSel(open + 1, end);
}

BOOL CQVFieldWZPPFormula::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 55055 && HIWORD(wParam) == BN_CLICKED) {
        CCCellManager* m = Manager();
        CCFunctionDialog dlg(this, m ? m->ctx() : nullptr);
        if (dlg.DoModal() == IDOK)
            InsertFunction(CString(dlg.GetFunctionText().c_str()));
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- data source ----

CQVFieldWZPPMailMerge::CQVFieldWZPPMailMerge() : CQVFieldWZPage(23118) {}

void CQVFieldWZPPMailMerge::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55077, m_strFile);
    DDX_Text(pDX, 55066, m_strTable);
    DDX_Text(pDX, 55064, m_strColumn);
    DDX_Check(pDX, 55075, m_bBrowse);
}

BOOL CQVFieldWZPPMailMerge::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (CQVCell* cell = CellOf(pItem)) {
        m_bBrowse = cell->GetBrowseEnable();
        m_strFile = cell->m_strDataSourceName;
        m_strTable = cell->m_strDataSourceType;
        m_strColumn = cell->m_strDataSourceItem;
    }
    CQV_MODULE_STATE* state = QVGetModuleState();
    // A cell without a source starts from the one last applied in this module, so several fields
    // in a row can share a file. The column has no such default.
    if (m_strFile.IsEmpty())
        m_strFile = state->m_strLastMergeSourceName;
    if (m_strTable.IsEmpty())
        m_strTable = state->m_strLastMergeSourceType;
    return TRUE;
}

BOOL CQVFieldWZPPMailMerge::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    CQVFieldWizard* w = GetFieldWizard();
    // As on the formula page, a field of the other kind must not be touched by values left here.
    if (!cell || (w && w->FieldTypePage()->m_nKind != 1))
        return TRUE;
    // An empty file name does not replace the remembered source.
    if (!m_strFile.IsEmpty()) {
        QVGetModuleState()->m_strLastMergeSourceName = m_strFile;
        QVGetModuleState()->m_strLastMergeSourceType = m_strTable;
    }
    cell->SetDataSource(CCRemoteRef(View(m_strFile), View(m_strTable)));
    cell->SetDataSourceItem(m_strColumn);
    cell->SetBrowseEnable(m_bBrowse);
    // The column's name, made unique, names the field.
    cell->SetName(cell->MakeValidName(m_strColumn));
    return TRUE;
}

void CQVFieldWZPPMailMerge::OnInitPage()
{
    if (!m_pScope && GetDocument())
        m_pScope = std::make_unique<CQVDoc::CCalcEngine>(GetDocument());
    // FillTables and FillColumns read the file and table from the controls, not from the members,
    // so the controls must be set up before the filling below.
    CQVFieldWZPage::OnInitPage();
    CString file = m_strFile;
    file.Trim();
    if (!file.IsEmpty()) {
        const int column = 55064;
        // Columns are asked for only after the tables could be read; a file that cannot be opened
        // thus gives one message, not two.
        if (FillTables(55077, 55066, m_strTable, true))
            FillColumns(55077, 55066, &column, &m_strColumn, 1, true);
    }
    UpdateControls();
}

// The table needs a file, and the column needs both a file and a table.
void CQVFieldWZPPMailMerge::UpdateControls()
{
    const bool file = !Text(55077).IsEmpty();
    EnableItem(this, 55066, file);
    EnableItem(this, 55064, file && !Text(55066).IsEmpty());
}

LRESULT CQVFieldWZPPMailMerge::OnWizardBack()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kFieldType);
}

LRESULT CQVFieldWZPPMailMerge::OnWizardNext()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kControlType);
}

BOOL CQVFieldWZPPMailMerge::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    const int column = 55064;
    auto columns = [&] {
        // The current column is read before the refill empties the combo, so it stays chosen if
        // the new table has a column of that name.
        CString current = Text(55064);
        FillColumns(55077, 55066, &column, &current, 1, true);
        UpdateControls();
    };
    if (id == 55052 && code == BN_CLICKED) {
        BrowseFile(55077);
        FillTables(55077, 55066, Text(55066), true);
        columns();
        return TRUE;
    }
    // Typing only updates which controls are enabled; the data source is not queried at each
    // keystroke.
    if ((id == 55077 && code == EN_CHANGE) || (id == 55066 && code == CBN_EDITCHANGE)) {
        UpdateControls();
        return TRUE;
    }
    if (id == 55077 && code == kEditKillFocus) {
        auto edit = qvcore::EditOf(this, 55077);
        CString file = Text(55077);
        file.Trim();
        // Queries only if the user has edited the name. The flag is cleared before the fill, so
        // leaving the control again with the same text, or losing focus to an error message, does
        // not repeat the query.
        if (!file.IsEmpty() && edit && edit.GetModify()) {
            edit.SetModify(FALSE);
            FillTables(55077, 55066, Text(55066), true);
            columns();
        }
        return TRUE;
    }
    if (id == 55066 && code == CBN_SELCHANGE) {
        auto combo = qvcore::ComboOf(this, 55066);
        // The combo's edit part may still hold the old table when this notification arrives. The
        // chosen entry is copied there first, because FillColumns reads the table from the window
        // text.
        if (combo && combo.GetCurSel() >= 0) {
            CString text;
            combo.GetLBText(combo.GetCurSel(), text);
            combo.SetWindowText(text);
        }
        columns();
        return TRUE;
    }
    // A table name typed by hand takes effect here, when the focus leaves the combo.
    if (id == 55066 && (code == CBN_SELENDOK || code == CBN_KILLFOCUS)) {
        columns();
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- control type ----

CQVFieldWZPPControlType::CQVFieldWZPPControlType() : CQVFieldWZPage(23116) {}

BOOL CQVFieldWZPPControlType::OnInitDialog()
{
    if (CWnd* list = GetDlgItem(55091)) {
        list->SendMessage(LB_RESETCONTENT);
        // An entry's position is the control type stored in the cell: 1 leads to the check box
        // page, 2 and 3 to the list page. The order must therefore stay as it is. The filling
        // comes before the base call so that the entries exist when DoDataExchange selects one.
        for (UINT id : {23415u, 23413u, 23416u, 23414u}) {
            const CString text = LoadText(id);
            list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
    }
    return CQVFieldWZPage::OnInitDialog();
}

void CQVFieldWZPPControlType::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        const int at = ListIndex(this, 55091, LB_GETCURSEL);
        // No selection counts as type 0.
        m_nControlType = at < 0 ? 0 : at;
    } else if (CWnd* list = GetDlgItem(55091)) {
        list->SendMessage(LB_SETCURSEL, WPARAM(m_nControlType));
    }
}

BOOL CQVFieldWZPPControlType::OnLoadFromItem(CQVOleRectItem* pItem)
{
    if (CQVCell* cell = CellOf(pItem))
        m_nControlType = int(cell->GetControlType());
    return TRUE;
}

BOOL CQVFieldWZPPControlType::OnApplyToItem(CQVOleRectItem* pItem)
{
    if (CQVCell* cell = CellOf(pItem))
        cell->SetControlType(m_nControlType);
    return TRUE;
}

LRESULT CQVFieldWZPPControlType::OnWizardBack()
{
    UpdateData(TRUE);
    CQVFieldWizard* w = GetFieldWizard();
    // Retraces the branch the field type page took: kind 1 came by way of the data source page,
    // any other by the formula page.
    return MoveTo(w && w->FieldTypePage()->m_nKind == 1 ? CQVFieldWizard::kMailMerge : CQVFieldWizard::kFormula);
}

LRESULT CQVFieldWZPPControlType::OnWizardNext()
{
    UpdateData(TRUE);
    switch (m_nControlType) {
    case 1:
        return MoveTo(CQVFieldWizard::kCheck);
    case 2:
    case 3:
        return MoveTo(CQVFieldWizard::kList);
    // Type 0 has no page of its own and goes straight to the attributes.
    default:
        return MoveTo(CQVFieldWizard::kAttributes);
    }
}

BOOL CQVFieldWZPPControlType::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Keeps m_nControlType current as soon as the selection moves, since the list and attributes
    // pages read it.
    if (LOWORD(wParam) == 55091 && HIWORD(wParam) == LBN_SELCHANGE) {
        UpdateData(TRUE);
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- list ----

CQVFieldWZPPList::CQVFieldWZPPList() : CQVFieldWZPage(23113) {}

void CQVFieldWZPPList::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55078, m_strLookupFile);
    DDX_Text(pDX, 55067, m_strLookupTable);
    DDX_Text(pDX, 55065, m_strLookupColumn1);
    DDX_Text(pDX, 55108, m_strLookupColumn2);
    DDX_Check(pDX, 55118, m_bUseList);
    DDX_Check(pDX, 55119, m_bDataSource);
    DDX_Text(pDX, 55072, m_strListValues);
}

BOOL CQVFieldWZPPList::OnLoadFromItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    m_strLookupFile = cell->m_strLookupName;
    m_strLookupTable = cell->m_strLookupType;
    m_strLookupColumn1 = cell->m_strLookupItem1;
    m_strLookupColumn2 = cell->m_strLookupItem2;
    m_strListValues = cell->GetLookupListValues();
    m_nControlType = int(cell->GetControlType());
    // Typed values take precedence over a lookup file. A cell that has both loads with m_bUseList
    // set and m_bDataSource clear; a cell that has neither loads with both clear.
    m_bUseList = m_bDataSource = FALSE;
    if (!m_strListValues.IsEmpty())
        m_bUseList = TRUE;
    else if (!m_strLookupFile.IsEmpty())
        m_bUseList = m_bDataSource = TRUE;
    return TRUE;
}

BOOL CQVFieldWZPPList::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    // With the list switched off nothing is written, so the lookup settings already in the cell
    // stay.
    if (!cell || !m_bUseList)
        return TRUE;
    if (!m_bDataSource) {
        cell->SetLookupListValues(m_strListValues);
    } else {
        cell->SetLookupDataSource(CCRemoteRef(View(m_strLookupFile), View(m_strLookupTable)));
        cell->SetLookupDataSourceItems(m_strLookupColumn1, m_strLookupColumn2);
    }
    return TRUE;
}

void CQVFieldWZPPList::OnInitPage()
{
    if (!m_pScope && GetDocument())
        m_pScope = std::make_unique<CQVDoc::CCalcEngine>(GetDocument());
    CQVFieldWZPage::OnInitPage();
    CString file = m_strLookupFile;
    file.Trim();
    if (!file.IsEmpty()) {
        static const int columns[] = {55065, 55108};
        // In the same order as the ids above; both combos are filled from one query.
        const CString chosen[] = {m_strLookupColumn1, m_strLookupColumn2};
        if (FillTables(55078, 55067, m_strLookupTable, false))
            FillColumns(55078, 55067, columns, chosen, 2, false);
    }
    UpdateControls();
}

void CQVFieldWZPPList::UpdateControls()
{
    // Sets the whole block first, then the code below narrows it. With a data source the values
    // part, 55114 to 55072, goes off and the source part, 55115 to 55108, goes on. With typed
    // values only the source part goes off, and the values part stays enabled from this call.
    EnableRange(this, 55119, 55108, m_bUseList);
    if (!m_bUseList)
        return;
    if (m_bDataSource) {
        EnableRange(this, 55114, 55072, FALSE);
        EnableRange(this, 55115, 55108, TRUE);
    } else {
        EnableRange(this, 55115, 55108, FALSE);
    }
}

// The label is set each time the page is shown, because the user may have gone back and changed
// the control type. Its texts are the ones the control type list uses for entries 2 and 3. Without
// a wizard the type loaded from the cell decides.
BOOL CQVFieldWZPPList::OnShowPage()
{
    CQVFieldWizard* w = GetFieldWizard();
    const int type = w ? w->ControlTypePage()->m_nControlType : m_nControlType;
    if (CWnd* label = GetDlgItem(55110))
        label->SetWindowText(LoadText(type == 2 ? 23416 : 23414));
    return TRUE;
}

LRESULT CQVFieldWZPPList::OnWizardBack()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kControlType);
}

LRESULT CQVFieldWZPPList::OnWizardNext()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kAttributes);
}

BOOL CQVFieldWZPPList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    static const int columnIds[] = {55065, 55108};
    auto columns = [&] {
        // Both columns are copied before FillColumns empties the combos. UpdateControls is not
        // needed after a refill, since enabling depends here on the two check boxes and not on any
        // text.
        const CString chosen[] = {Text(55065), Text(55108)};
        FillColumns(55078, 55067, columnIds, chosen, 2, false);
    };
    if ((id == 55118 || id == 55119) && code == BN_CLICKED) {
        // Both boxes are read whichever was clicked, as UpdateControls needs the pair.
        m_bUseList = IsDlgButtonChecked(55118) == BST_CHECKED;
        m_bDataSource = IsDlgButtonChecked(55119) == BST_CHECKED;
        UpdateControls();
        return TRUE;
    }
    if (id == 55053 && code == BN_CLICKED) {
        BrowseFile(55078);
        FillTables(55078, 55067, Text(55067), false);
        columns();
        return TRUE;
    }
    if (id == 55078 && code == kEditKillFocus) {
        auto edit = qvcore::EditOf(this, 55078);
        CString file = Text(55078);
        file.Trim();
        if (!file.IsEmpty() && edit && edit.GetModify()) {
            edit.SetModify(FALSE);
            FillTables(55078, 55067, Text(55067), false);
            columns();
        }
        return TRUE;
    }
    if (id == 55067 && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) {
        auto combo = qvcore::ComboOf(this, 55067);
        if (combo && combo.GetCurSel() >= 0) {
            CString text;
            combo.GetLBText(combo.GetCurSel(), text);
            combo.SetWindowText(text);
        }
        columns();
        return TRUE;
    }
    if (id == 55067 && code == CBN_KILLFOCUS) {
        columns();
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- check box ----

CQVFieldWZPPCheck::CQVFieldWZPPCheck() : CQVFieldWZPage(23114) {}

// Pairs the check types 0 with 1 and 2 with 3, so applying it twice gives the type back. Any other
// value, such as -1 for no selection, gives 0.
int CQVFieldWZPPCheck::Mirror(int type)
{
    switch (type) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

BOOL CQVFieldWZPPCheck::OnInitDialog()
{
    const CString first = LoadText(23491);
    // If the texts are not in the resources, the combos keep the entries they already have.
    if (!first.IsEmpty())
        for (int id : {55057, 55059})
            if (CWnd* combo = GetDlgItem(id)) {
                combo->SendMessage(CB_RESETCONTENT);
                // Both combos get the same four entries in the same order, so an index is a check
                // type, 0 to 3, in either of them.
                for (UINT s = 23491; s <= 23494; ++s) {
                    const CString text = LoadText(s);
                    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
                }
            }
    return CQVFieldWZPage::OnInitDialog();
}

void CQVFieldWZPPCheck::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Text(pDX, 55070, m_strCheckedText);
    DDX_Text(pDX, 55071, m_strClearText);
    DDX_CBIndex(pDX, 55057, m_nCheckType);
    DDX_CBIndex(pDX, 55059, m_nMirrorType);
}

BOOL CQVFieldWZPPCheck::OnLoadFromItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    // Keeps the index within the four entries: a stored 6 would load as 2, with 3 as its mirror.
    m_nCheckType = int(cell->GetCheckType() & 3);
    m_nMirrorType = Mirror(m_nCheckType);
    BOOL flag = FALSE;
    m_strCheckedText = cell->GetCheckText(TRUE, &flag);
    m_strClearText = cell->GetCheckText(FALSE, &flag);
    // Default texts are offered only in a wizard; elsewhere an empty text stays empty.
    if (m_bWizardPage || GetFieldWizard()) {
        if (m_strCheckedText.IsEmpty())
            m_strCheckedText = LoadText(23480);
        if (m_strClearText.IsEmpty())
            m_strClearText = LoadText(23442);
    }
    return TRUE;
}

BOOL CQVFieldWZPPCheck::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    // With no selection the index is -1, which is stored as type 0. The mirror type is not stored,
    // since loading derives it again.
    const int type = m_nCheckType < 0 ? 0 : m_nCheckType;
    cell->SetCheckType(type);
    // The last argument follows the low bit of the type and is opposite for the two texts. Types 0
    // and 2 pass 1 for the checked text and 0 for the clear one; types 1 and 3 pass 0 and 1.
    cell->SetCheckText(TRUE, m_strCheckedText, 1 - (type & 1));
    cell->SetCheckText(FALSE, m_strClearText, type & 1);
    return TRUE;
}

LRESULT CQVFieldWZPPCheck::OnWizardBack()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kControlType);
}

LRESULT CQVFieldWZPPCheck::OnWizardNext()
{
    UpdateData(TRUE);
    return MoveTo(CQVFieldWizard::kAttributes);
}

BOOL CQVFieldWZPPCheck::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id == 55057 || id == 55059) && HIWORD(wParam) == CBN_SELENDOK) {
        // Choosing in one combo sets the other to its mirror: picking 2 in 55057 puts 3 in 55059.
        // CB_SETCURSEL sends no notification, so the two do not set each other off, and the second
        // UpdateData is needed to bring the new index into its member.
        UpdateData(TRUE);
        const int chosen = id == 55057 ? m_nCheckType : m_nMirrorType;
        if (CWnd* other = GetDlgItem(id == 55057 ? 55059 : 55057))
            other->SendMessage(CB_SETCURSEL, WPARAM(Mirror(chosen)));
        UpdateData(TRUE);
        return TRUE;
    }
    return CQVFieldWZPage::OnCommand(wParam, lParam);
}

// ---- attributes ----

CQVFieldWZPPAttributes::CQVFieldWZPPAttributes() : CQVFieldWZPage(23119) {}

void CQVFieldWZPPAttributes::DoDataExchange(CDataExchange* pDX)
{
    CQVFieldWZPage::DoDataExchange(pDX);
    DDX_Check(pDX, 55074, m_bEditSource);
    DDX_Check(pDX, 55085, m_bHidden);
    DDX_Check(pDX, 55094, m_bLocked);
    DDX_Check(pDX, 55060, m_bSnapshot);
    DDX_Check(pDX, 55086, m_bErrorHidden);
    DDX_Check(pDX, 55087, m_bZeroHidden);
}

BOOL CQVFieldWZPPAttributes::OnLoadFromItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    // Five of the flags live in the format of the engine's cell and keep their present values if
    // there is none. The snapshot flag comes from the field itself.
    if (CCCell* c = cell->GetCCCell()) {
        const CCCellFormat& f = c->GetFormat();
        m_bEditSource = f.IsEditSourceOn();
        m_bHidden = f.IsHidden();
        m_bLocked = f.IsLocked();
        m_bErrorHidden = f.IsErrorHidden();
        m_bZeroHidden = f.IsZeroHidden();
    }
    m_bSnapshot = cell->GetSnapshotControls();
    return TRUE;
}

BOOL CQVFieldWZPPAttributes::OnApplyToItem(CQVOleRectItem* pItem)
{
    CQVCell* cell = CellOf(pItem);
    if (!cell)
        return TRUE;
    // Starts from a new format and not from the cell's current one, and gives it just the five
    // attributes of this page.
    CCCellFormat f;
    f.Clear(511);
    f.SetEditSource(m_bEditSource);
    f.SetLock(m_bLocked);
    f.SetHide(m_bHidden);
    f.SetHideZero(m_bZeroHidden);
    f.SetHideError(m_bErrorHidden);
    if (f.GetSetMask() & 511) {
        // The guard covers only the change to the engine's cell; the snapshot flag below is set on
        // the field, outside it.
        CQVDoc::CCalcEngine guard(cell->GetQVDocument());
        if (CCCellManager* m = Manager(); m && cell->GetCCCell())
            cell->GetCCCell()->SetFormat(*m->ctx(), f);
    }
    cell->SetSnapshotControls(m_bSnapshot);
    return TRUE;
}

LRESULT CQVFieldWZPPAttributes::OnWizardBack()
{
    UpdateData(TRUE);
    CQVFieldWizard* w = GetFieldWizard();
    const int type = w ? w->ControlTypePage()->m_nControlType : 0;
    // The reverse of the control type page's choice: 1 came by the check box page, 2 and 3 by the
    // list page, and type 0 directly.
    return MoveTo(type == 1 ? CQVFieldWizard::kCheck
                            : (type == 2 || type == 3) ? CQVFieldWizard::kList : CQVFieldWizard::kControlType);
}

// ---- the wizard ----

CQVFieldWizard::CQVFieldWizard(CWnd* pParent, CQVCell* pCell, CQVDoc* pDoc)
    : CXPropWizardDialog(23122, pParent), m_guard(pDoc), m_pCell(pCell), m_pDoc(pDoc)
{
    // Made in the order of their kinds, added in the order of the pages.
    auto* fieldType = new CQVFieldWZPPFieldType;
    auto* formula = new CQVFieldWZPPFormula;
    auto* mailMerge = new CQVFieldWZPPMailMerge;
    auto* attributes = new CQVFieldWZPPAttributes;
    auto* list = new CQVFieldWZPPList;
    auto* check = new CQVFieldWZPPCheck;
    auto* controlType = new CQVFieldWZPPControlType;
    // A page's place in this list is the index that MoveTo and SetPage use, so it must agree with
    // the wizard's page constants.
    for (CQVPropPage* page : std::initializer_list<CQVPropPage*>{fieldType, formula, mailMerge, controlType, list,
                                                                 check, attributes})
        AddWizardPage(page);
    // The flag records that a session was really begun, so the destructor ends only what was
    // started here.
    if (CCCellManager* m = Manager()) {
        m->BeginSession();
        m_bSession = true;
    }
}

CQVFieldWizard::~CQVFieldWizard()
{
    // The wizard owns its pages. They go first, and with them the engine scopes they hold; then
    // the session ends, and m_guard, being a member, is released only after this body.
    for (CQVPropPage*& page : m_pages) {
        delete page;
        page = nullptr;
    }
    if (m_bSession)
        if (CCCellManager* m = Manager())
            m->EndSession();
}

CQVOleRectItem* CQVFieldWizard::GetWizardItem() const { return m_pCell; }

void CQVFieldWizard::AddWizardPage(CQVPropPage* page)
{
    for (int i = 0; i < kPages; ++i)
        if (!m_pages[i]) {
            m_pages[i] = page;
            // Must be set before the pages load, because the check box page looks at it to decide
            // on default texts.
            page->m_bWizardPage = 1;
            AddPage(page);
            return;
        }
}

int CQVFieldWizard::GetPageIndex(const CQVPropPage* page) const
{
    for (int i = 0; i < kPages; ++i)
        if (m_pages[i] == page)
            return i;
    return -1;
}

BOOL CQVFieldWizard::OnInitDialog()
{
    // All pages load before any is set up, since they read each other's members. OnInitPage works
    // on the pages' controls, so it has to wait for the base call between the two loops.
    for (CQVPropPage* page : m_pages)
        page->OnLoadFromItem(m_pCell);
    CXPropWizardDialog::OnInitDialog();
    for (CQVPropPage* page : m_pages)
        page->OnInitPage();
    UpdateWizardButtons(true);
    return TRUE;
}

void CQVFieldWizard::UpdateWizardButtons(bool force)
{
    // With seven pages last is 6: Back is hidden on page 0 and Next on page 6.
    const int last = GetPageCount() - 1;
    auto set = [&](int id, bool wanted) {
        CWnd* button = CDialog::GetDlgItem(id);
        if (!button)
            return;
        // Reads the button's own style bit. IsWindowVisible would also depend on the dialog, which
        // is not yet on screen during OnInitDialog.
        const bool visible = (button->GetStyle() & WS_VISIBLE) != 0;
        // Buttons already in the right state are left alone, which avoids needless repainting;
        // force sets them regardless at the start.
        if (force || visible != wanted)
            button->ShowWindow(wanted ? SW_SHOW : SW_HIDE);
        if (force || bool(button->IsWindowEnabled()) != wanted)
            button->EnableWindow(wanted);
    };
    set(kBackButton, m_nActive > 0);
    set(kNextButton, m_nActive < last);
}

BOOL CQVFieldWizard::SetPage(int n)
{
    if (n < 0 || n >= GetPageCount())
        return FALSE;
    // The page being left must hand over its data first; if it refuses, the wizard stays where it
    // is.
    if (CXPropPageHolder* current = GetPage(m_nActive); current && !current->UpdateData(TRUE))
        return FALSE;
    return SetActivePage(n);
}

void CQVFieldWizard::OnWizardNextButton()
{
    auto* page = dynamic_cast<CQVPropPage*>(GetPage(m_nActive));
    // Next() is for a page whose handler does not choose a target itself. A result of -1 means the
    // handler has already moved or wants to stay.
    if (page && page->OnWizardNext() != -1)
        Next();
    UpdateWizardButtons(false);
    CWnd* next = CDialog::GetDlgItem(kNextButton);
    // On the last page Next has just been hidden, so OK takes the focus; otherwise the keyboard
    // would be left on an invisible button.
    CWnd* focus = next && (next->GetStyle() & WS_VISIBLE) ? next : CDialog::GetDlgItem(IDOK);
    if (focus)
        focus->SetFocus();
}

void CQVFieldWizard::OnWizardBackButton()
{
    auto* page = dynamic_cast<CQVPropPage*>(GetPage(m_nActive));
    if (page && page->OnWizardBack() != -1)
        Prev();
    UpdateWizardButtons(false);
    CWnd* back = CDialog::GetDlgItem(kBackButton);
    // On the first page Back is hidden, and Next takes the focus instead.
    CWnd* focus = back && (back->GetStyle() & WS_VISIBLE) ? back : CDialog::GetDlgItem(kNextButton);
    if (focus)
        focus->SetFocus();
}

void CQVFieldWizard::OnOK()
{
    // All pages are asked before any is applied, so a refusal leaves the cell unchanged. The first
    // page that refuses is brought to the front and the dialog stays open.
    for (int i = 0; i < kPages; ++i)
        if (!m_pages[i]->OnWizardFinish()) {
            if (i != m_nActive)
                SetActivePage(i);
            UpdateWizardButtons(false);
            return;
        }
    // Applied in page order, which matters for the name: the data source page must come after the
    // field type page to replace what that one set.
    for (CQVPropPage* page : m_pages)
        page->OnApplyToItem(m_pCell);
    EndDialog(IDOK);
}

BOOL CQVFieldWizard::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kNextButton:
        OnWizardNextButton();
        return TRUE;
    case kBackButton:
        OnWizardBackButton();
        return TRUE;
    default:
        return CXPropWizardDialog::OnCommand(wParam, lParam);
    }
}
