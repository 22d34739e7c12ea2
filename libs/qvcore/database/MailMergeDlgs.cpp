/*
 * Runs the two mail-merge dialogs and installs them as hooks that exchange plain strings with the
 * caller. The first gathers the distinct sources of the document's merge cells and lets the user
 * pick one. The second fills its combos in a chain, file to sources to fields, through the cell
 * manager, inside a session opened in OnInitDialog and ended once, by OnClose or the destructor.
 * The fill methods read the controls and not the member strings, so a control must hold its new
 * text before they are called.
 */
#include "libs/qvcore/database/MailMergeDlgs.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/fields/DlgItems.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Transport.h"
#include "support/qvdbcommon/DBCommon.h"

#include <algorithm>

namespace {

constexpr int kSourceList = 55092;
constexpr int kFileEdit = 55077;
constexpr int kSourceCombo = 55066;
constexpr int kFieldCombo = 55064;
constexpr int kBrowse = 55052;
constexpr WORD kEditKillFocus = 0x0200; // EN_KILLFOCUS

// The view points into the string's own buffer, so it is valid only while that string lives
// unchanged.
std::u16string_view View(const CString& s) { return std::u16string_view(s.GetString(), size_t(s.GetLength())); }

// Goes through a null-terminated pointer, so the text ends at the first embedded null.
CString Str(const cells::CCText& t) { return CString(std::u16string(t.view()).c_str()); }

// Database work shows no wait cursor while the lists fill.
class NoWaitCursor {
public:
    // Remembers the flag found, so nested or repeated use restores the outer state on every return
    // path.
    NoWaitCursor() : m_old(QVGetModuleState()->m_bWaitCursor) { QVGetModuleState()->m_bWaitCursor = FALSE; }
    ~NoWaitCursor() { QVGetModuleState()->m_bWaitCursor = m_old; }

private:
    BOOL m_old;
};

} // namespace

// ---- choosing the data source ----

BEGIN_MESSAGE_MAP(CQVDlgDoMailMerge, CXHelpDialog)
    ON_LBN_SELCHANGE(kSourceList, &CQVDlgDoMailMerge::OnSelchangeListDatasources)
    ON_COMMAND(55096, &CQVDlgDoMailMerge::OnNothing)
END_MESSAGE_MAP()

CQVDlgDoMailMerge::CQVDlgDoMailMerge(CQVDoc* pDoc, CWnd* pParent) : CXHelpDialog(23100, pParent), m_pDoc(pDoc) {}

CQVDlgDoMailMerge::~CQVDlgDoMailMerge() = default;

BOOL CQVDlgDoMailMerge::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    DoFillDataSourcesLB();
    return TRUE;
}

// Row numbers of the list box serve directly as indexes into m_candidates, so both must keep the
// same order; a list box that sorted its rows would select the wrong source.
void CQVDlgDoMailMerge::DoFillDataSourcesLB()
{
    CWnd* list = GetDlgItem(kSourceList);
    if (list)
        list->SendMessage(LB_RESETCONTENT);
    m_candidates.clear();
    m_nChosen = -1;
    if (m_pDoc) {
        // The document's folder, for sources stored by their bare file name.
        const CString docPath = m_pDoc->GetPathName();
        // Either kind of slash may come last, and -1 means none. For "C:\docs\a.x" the cut is 7
        // and the folder becomes "C:\docs\". A document without a path gives an empty folder.
        int cut = std::max(docPath.ReverseFind(u'\\'), docPath.ReverseFind(u'/'));
        const CString folder = cut >= 0 ? docPath.Left(cut + 1) : CString();
        POSITION pos = m_pDoc->GetStartPosition();
        while (pos) {
            auto* cell = dynamic_cast<CQVCell*>(m_pDoc->GetNextItem(pos));
            if (!cell || !cell->m_bBrowse || cell->m_nFieldType != 1 || cell->m_strDataSourceName.IsEmpty())
                continue;
            // The completed path is written back into the cell itself, not only into the list, and
            // this happens before the cell is asked for its reference. With no folder known, the
            // bare name stays.
            if (cell->m_strDataSourceName.Find(u'\\') < 0 && cell->m_strDataSourceName.Find(u'/') < 0 &&
                !folder.IsEmpty())
                cell->m_strDataSourceName = folder + cell->m_strDataSourceName;
            CCRemoteRef ref = cell->GetDataSource();
            bool known = false;
            // Many cells usually share one source, so each reference is compared with those
            // already collected and only the first of equal ones is kept.
            for (const CCRemoteRef& c : m_candidates)
                known = known || c.IsEqual(&ref);
            if (!known)
                m_candidates.push_back(ref);
        }
    }
    for (const CCRemoteRef& c : m_candidates) {
        const CString line = Str(c.GetName()) + u"->" + Str(c.GetItem());
        if (list)
            list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
    }
    if (list)
        list->SendMessage(LB_SETCURSEL, 0);
    // Ending the dialog while OnInitDialog is still running closes it before the user sees it.
    // m_nChosen is still -1 here, so GetChosenSource returns null.
    if (m_candidates.empty()) {
        EndDialog(IDCANCEL);
        return;
    }
    // The first row counts as chosen from the start, matching the list box selection, so OK works
    // without a click.
    m_nChosen = 0;
    if (m_candidates.size() == 1)
        EndDialog(IDOK);
}

void CQVDlgDoMailMerge::OnSelchangeListDatasources()
{
    CWnd* list = GetDlgItem(kSourceList);
    const int at = list ? int(list->SendMessage(LB_GETCURSEL)) : -1;
    // LB_GETCURSEL gives -1 when no row is selected; the earlier choice then stands.
    if (at >= 0 && size_t(at) < m_candidates.size())
        m_nChosen = at;
}

const CCRemoteRef* CQVDlgDoMailMerge::GetChosenSource() const
{
    // The pointer refers into m_candidates, so it ends with the dialog or with the next fill of
    // the list.
    return m_nChosen >= 0 && size_t(m_nChosen) < m_candidates.size() ? &m_candidates[size_t(m_nChosen)] : nullptr;
}

// ---- a merge field's source and field ----

BEGIN_MESSAGE_MAP(CQVDlgInsertMailMergeField, CXHelpDialog)
    ON_BN_CLICKED(kBrowse, &CQVDlgInsertMailMergeField::OnBrouseFile)
    ON_EN_CHANGE(kFileEdit, &CQVDlgInsertMailMergeField::OnChangeFileName)
    ON_CONTROL(kEditKillFocus, kFileEdit, &CQVDlgInsertMailMergeField::OnKillfocusFilename)
    ON_CBN_EDITCHANGE(kSourceCombo, &CQVDlgInsertMailMergeField::OnEditChangeDataSource)
    ON_CBN_SELCHANGE(kSourceCombo, &CQVDlgInsertMailMergeField::OnSelChangeDataSource)
    ON_CONTROL(CBN_KILLFOCUS, kSourceCombo, &CQVDlgInsertMailMergeField::OnKillfocusDatasource)
    ON_CBN_SELENDOK(kSourceCombo, &CQVDlgInsertMailMergeField::OnKillfocusDatasource)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CQVDlgInsertMailMergeField::CQVDlgInsertMailMergeField(CCTransportInterface* pCellManager, CWnd* pParent)
    : CXHelpDialog(23103, pParent), m_pCellManager(pCellManager)
{
}

// A session left open by OK or Cancel ends with the dialog.
CQVDlgInsertMailMergeField::~CQVDlgInsertMailMergeField()
{
    // The flag is still set only when OnClose has not already ended the session.
    if (m_bSession && m_pCellManager)
        m_pCellManager->EndSession();
}

void CQVDlgInsertMailMergeField::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kFileEdit, m_strFileName);
    DDX_Text(pDX, kSourceCombo, m_strDataSource);
    DDX_Text(pDX, kFieldCombo, m_strDataItem);
}

BOOL CQVDlgInsertMailMergeField::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // The session has to be open before Initialize, whose fills query the cell manager. The flag
    // prevents a second BeginSession.
    if (m_pCellManager && !m_bSession) {
        m_pCellManager->BeginSession();
        m_bSession = TRUE;
    }
    Initialize();
    return TRUE;
}

void CQVDlgInsertMailMergeField::Initialize()
{
    // The order matters: the first fill selects a source, and the second reads that source from
    // the combo to fetch its fields.
    DoFillCBDataSource();
    DoFillCBDataItem();
    UpdateControls();
}

CString CQVDlgInsertMailMergeField::ItemText(int id) const
{
    CString text;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return text;
}

// Replaces the combo's rows and settles its text: the current text if it is among the names,
// otherwise the first name, otherwise nothing. An empty list still returns TRUE, since FALSE is
// kept for a missing control or missing names.
BOOL CQVDlgInsertMailMergeField::FillCombo(int id, const CStringArray* names, const CString& current)
{
    auto combo = qvcore::ComboOf(this, id);
    if (!combo || !names)
        return FALSE;
    combo.ResetContent();
    for (INT_PTR i = 0; i < names->GetSize(); ++i)
        combo.AddString(names->GetAt(i));
    // The search ignores case, and the current spelling is then put back: with Customers and
    // Orders listed, "orders" selects row 1 and still reads "orders".
    const int found = current.IsEmpty() ? CB_ERR : combo.FindStringExact(-1, current);
    if (found != CB_ERR) {
        combo.SetCurSel(found);
        combo.SetWindowText(current);
    } else if (names->GetSize() > 0) {
        combo.SetCurSel(0);
        combo.SetWindowText(names->GetAt(0));
    } else {
        combo.SetWindowText(u"");
    }
    return TRUE;
}

BOOL CQVDlgInsertMailMergeField::DoFillCBDataSource()
{
    NoWaitCursor noWait;
    CString file = ItemText(kFileEdit);
    // Trimming serves only the test for a blank name; the reference is built from the text as
    // typed.
    file.Trim();
    if (file.IsEmpty() || !m_pCellManager)
        return FALSE;
    CCRemoteRef ref(View(ItemText(kFileEdit)), u"");
    CStringArray names;
    if (!m_pCellManager->DoRemoteGetDataSources(&ref, names, 7))
        return FALSE;
    return FillCombo(kSourceCombo, &names, ItemText(kSourceCombo));
}

BOOL CQVDlgInsertMailMergeField::DoFillCBDataItem()
{
    NoWaitCursor noWait;
    CString file = ItemText(kFileEdit);
    file.Trim();
    if (file.IsEmpty() || !m_pCellManager)
        return FALSE;
    CCRemoteRef ref(View(ItemText(kFileEdit)), View(ItemText(kSourceCombo)));
    CStringArray names;
    // A failed fetch returns before FillCombo, so the combo keeps its earlier rows and text.
    if (!m_pCellManager->DoRemoteGetItems(&ref, names))
        return FALSE;
    return FillCombo(kFieldCombo, &names, ItemText(kFieldCombo));
}

// Enables each combo only once what it depends on is present: the source needs a file, the field
// needs both file and source.
void CQVDlgInsertMailMergeField::UpdateControls()
{
    const bool file = !ItemText(kFileEdit).IsEmpty();
    if (CWnd* w = GetDlgItem(kSourceCombo))
        w->EnableWindow(file);
    if (CWnd* w = GetDlgItem(kFieldCombo))
        w->EnableWindow(file && !ItemText(kSourceCombo).IsEmpty());
}

void CQVDlgInsertMailMergeField::OnKillfocusFilename()
{
    m_strFileName = ItemText(kFileEdit);
    CString trimmed = m_strFileName;
    trimmed.Trim();
    auto edit = qvcore::EditOf(this, kFileEdit);
    // Fetching is slow enough to be worth avoiding, so merely passing through the field does
    // nothing; the modify flag tells whether the user has typed.
    if (trimmed.IsEmpty() || !edit || !edit.GetModify())
        return;
    // Cleared before the fetch, so leaving the field again without typing does not query the
    // database a second time.
    edit.SetModify(FALSE);
    DoFillCBDataSource();
    DoFillCBDataItem();
    UpdateControls();
}

void CQVDlgInsertMailMergeField::OnKillfocusDatasource()
{
    DoFillCBDataItem();
    UpdateControls();
}

void CQVDlgInsertMailMergeField::OnSelChangeDataSource()
{
    // CBN_SELCHANGE arrives before the combo's edit text follows the new row. The row's text is
    // therefore copied in by hand; otherwise DoFillCBDataItem would fetch the fields of the
    // previous source.
    auto combo = qvcore::ComboOf(this, kSourceCombo);
    if (combo && combo.GetCurSel() >= 0) {
        CString text;
        combo.GetLBText(combo.GetCurSel(), text);
        combo.SetWindowText(text);
    }
    DoFillCBDataItem();
    UpdateControls();
}

void CQVDlgInsertMailMergeField::OnBrouseFile()
{
    CString ext, filter;
    ext.LoadString(23407);
    filter.LoadString(23444);
    CFileDialog dlg(TRUE, ext, nullptr, 0x205800, filter, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    // The path must be in the edit control first, because both fills below read it from there.
    if (CWnd* edit = GetDlgItem(kFileEdit))
        edit->SetWindowText(path);
    CBCommonDBInfo db;
    db.OpenDatabase(path, 0, 0, 1, u";pwd=");
    // Only the first failure is reported: without sources the fields are not tried. Neither
    // failure returns early, so the database is closed and the controls are updated in each case.
    if (!DoFillCBDataSource())
        AfxMessageBox(23404, MB_OK | MB_ICONWARNING);
    else if (!DoFillCBDataItem())
        AfxMessageBox(23401, MB_OK | MB_ICONWARNING);
    db.CloseDatabase();
    UpdateControls();
}

void CQVDlgInsertMailMergeField::OnOK()
{
    CCRemoteRef ref(View(ItemText(kFileEdit)), View(ItemText(kSourceCombo)));
    // Validity is judged from file and source alone, not from the field. On failure the base class
    // is not called, so the dialog stays open for correction.
    if (!m_pCellManager || !m_pCellManager->DoRemoteIsValidRef(&ref)) {
        AfxMessageBox(23400, MB_OK | MB_ICONWARNING);
        return;
    }
    CXHelpDialog::OnOK();
}

void CQVDlgInsertMailMergeField::OnClose()
{
    if (m_bSession && m_pCellManager) {
        m_pCellManager->EndSession();
        // Cleared so that the destructor does not end the same session again.
        m_bSession = FALSE;
    }
    CXHelpDialog::OnClose();
}

BOOL CQVDlgInsertMailMergeField::DDX_DataFromCell(CQVCell* pCell)
{
    if (!pCell)
        return FALSE;
    m_strFileName = pCell->m_strDataSourceName;
    m_strDataSource = pCell->m_strDataSourceType;
    m_strDataItem = pCell->m_strDataSourceItem;
    return TRUE;
}

BOOL CQVDlgInsertMailMergeField::DDX_DataToCell(CQVCell* pCell)
{
    if (!pCell)
        return FALSE;
    // The member strings are used here, not the controls, so this also works after the dialog
    // window is gone.
    pCell->SetDataSource(CCRemoteRef(View(m_strFileName), View(m_strDataSource)));
    pCell->SetDataSourceItem(m_strDataItem);
    pCell->SetBrowseEnable(1);
    return TRUE;
}

namespace qvcore::services {

void InstallMailMergeDialogs(seams::Hooks& hooks)
{
    hooks.chooseMergeSource = [](CQVDoc* doc, CString& name, CString& type) {
        CQVDlgDoMailMerge dlg(doc, AfxGetMainWnd());
        // With a single source DoModal returns IDOK without any user action, and with none it
        // returns IDCANCEL.
        if (dlg.DoModal() != IDOK || !dlg.GetChosenSource())
            return false;
        // The strings are copied out while the dialog still exists, since the chosen reference
        // lives inside it.
        name = Str(dlg.GetChosenSource()->GetName());
        type = Str(dlg.GetChosenSource()->GetItem());
        return true;
    };
    hooks.insertMergeField = [](CString& name, CString& type, CString& field) {
        // The cell manager is looked up each time the hook runs, not when it is installed.
        CQVDlgInsertMailMergeField dlg(QVGetModuleState()->m_pCellManager, AfxGetMainWnd());
        // The caller's strings prefill the dialog and are overwritten only after OK; cancelling
        // leaves them untouched.
        dlg.m_strFileName = name;
        dlg.m_strDataSource = type;
        dlg.m_strDataItem = field;
        if (dlg.DoModal() != IDOK)
            return false;
        name = dlg.m_strFileName;
        type = dlg.m_strDataSource;
        field = dlg.m_strDataItem;
        return true;
    };
}

} // namespace qvcore::services
