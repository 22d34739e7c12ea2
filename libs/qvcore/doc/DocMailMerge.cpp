// CQVDoc: mail merge over one active data source of the cell engine's transport interface.
#include "libs/qvcore/doc/QVDoc.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/CellNameIndex.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Types.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Runs mail merge by opening one remote source, moving through its records and writing the current
// record's values into the cells bound to it. A nonzero m_wActiveDataSource marks a source as
// open, and the name, fields, values, position and count belong to that handle. Opening begins a
// session that CloseActiveDataSource ends, and record moves go through MoveRecord. The second half
// finds cells through the name index, makes unused names and creates merge cells. New cells depend
// on those names, and they get their first values from the same routine that record moves use.
constexpr UINT kDataBars[] = {23156, 23159};

// One map serves all documents in the process. It is built on first use, and a bar not seen before
// starts at 0.
std::map<UINT, int>& BarCounts()
{
    static std::map<UINT, int> counts;
    return counts;
}

// Each database bar keeps a process-wide count of the sources that want it shown.
void CountDataBars(bool opened)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    for (UINT id : kDataBars) {
        int& count = BarCounts()[id];
        const bool visible = frame && frame->IsBarVisible(id);
        // A bar the frame does not have keeps its count unchanged. With no frame at all the counts
        // still move, but nothing is shown.
        if (frame && !frame->HasBar(id))
            continue;
        // A bar already visible at count 0 was shown by something other than a source, so it
        // counts as one user. Opening a source then makes 2 and closing it makes 1, and the bar
        // stays visible.
        if (count == 0 && visible)
            count = 1;
        // The count stops at 0, so a close without a matching open cannot make it negative and
        // swallow a later open.
        count = opened ? count + 1 : (count > 0 ? count - 1 : 0);
        if (frame)
            frame->ShowBar(id, count != 0);
    }
}

CCCellManager* Manager() { return QVGetModuleState()->m_pCellManager; }

// The database of a data source's type text: its first part.
CString DatabaseOf(const CString& type)
{
    // The text before the first exclamation mark is the database: "sales!orders" gives "sales".
    // Text without a mark is returned whole.
    int bang = type.Find(u'!');
    return bang >= 0 ? type.Left(bang) : type;
}

// The view need not end in a null, so it is copied into a string that does before CString reads
// it.
CString Text(const cells::CCText& t) { return CString(std::u16string(t.view()).c_str()); }

} // namespace

int CQVDoc::GetDataBarShowCountForTesting(UINT barId) { return BarCounts()[barId]; }

// Creates an empty reference on first use, so callers can read its name and item even when no
// source is open.
CCRemoteRef& CQVDoc::GetActiveDataSource()
{
    if (!m_pActiveDataSource)
        m_pActiveDataSource = std::make_unique<CCRemoteRef>();
    return *m_pActiveDataSource;
}

BOOL CQVDoc::SetActiveDataSource(CCRemoteRef& ref) { return SetActiveDataSourceImpl(ref, FALSE); }

BOOL CQVDoc::SetActiveDataSourceSilent(CCRemoteRef& ref) { return SetActiveDataSourceImpl(ref, TRUE); }

// Opens the source and goes to its first record. A source already open is closed first, so after a
// failure none is active. In silent mode the bars are neither refreshed nor counted here.
BOOL CQVDoc::SetActiveDataSourceImpl(CCRemoteRef& ref, BOOL silent)
{
    // The names are copied first because ref may be the active source itself, and closing that
    // sets its name and item to empty.
    CCRemoteRef wanted(ref.GetName().view(), ref.GetItem().view());
    if (m_wActiveDataSource)
        CloseActiveDataSource();
    // Each session begun here has one end: DoEndSession below if opening fails, otherwise the one
    // in CloseActiveDataSource.
    DoBeginSession();
    BOOL ok = FALSE;
    {
        CCalcEngine guard(this);
        CCCellManager* m = Manager();
        CStringArray items;
        SIZE size{0, 0};
        WORD handle = 0;
        // The steps run in order and stop at the first failure. The handle is nonzero only once
        // the reference is open, so the else branch closes it just when reading the size failed.
        // Members change only after all three succeed.
        if (m && m->DoRemoteGetItems(&wanted, items) && (handle = m->DoRemoteOpenRef(&wanted)) != 0 &&
            m->DoRemoteRefSize(&wanted, handle, size)) {
            m_wActiveDataSource = handle;
            GetActiveDataSource().Set(wanted.GetName().view(), wanted.GetItem().view());
            m_activeDataSourceItems.RemoveAll();
            m_activeDataSourceItems.Append(items);
            m_nActiveDataSourceWidth = DWORD(size.cx);
            m_nActiveDataSourceCount = DWORD(size.cy);
            m_nActiveDataSourcePos = 0;
            ok = TRUE;
        } else if (m && handle) {
            m->DoRemoteCloseRef(&wanted, handle);
        }
    }
    if (!ok) {
        DoEndSession();
    } else {
        if (!silent)
            RefreshDataSourceBars();
        {
            CCalcEngine guard(this);
            OnRecalcDocumentItems(DRT_MERGECOUNT);
        }
        // Comes last because the move needs the handle, fields and count set above. The source
        // stays open whether or not a first record could be read.
        ActiveDataSourceDoFirst();
    }
    if (!silent)
        CountDataBars(ok);
    return ok;
}

void CQVDoc::CloseActiveDataSource()
{
    // A second call does nothing, which keeps the session end and the bar counts from being
    // applied twice.
    if (!m_wActiveDataSource)
        return;
    {
        CCalcEngine guard(this);
        // The remote side needs both reference and handle, so it is closed before either is
        // cleared.
        if (CCCellManager* m = Manager())
            m->DoRemoteCloseRef(&GetActiveDataSource(), m_wActiveDataSource);
    }
    DoEndSession(0);
    m_wActiveDataSource = 0;
    GetActiveDataSource().Set(u"", u"");
    m_activeDataSourceItems.RemoveAll();
    m_nActiveDataSourceWidth = m_nActiveDataSourceCount = m_nActiveDataSourcePos = 0;
    FreeValueArray(m_activeDataSourceValues);
    {
        CCalcEngine guard(this);
        // Recalculated after the handle is cleared, so the record number and count items find no
        // active source instead of showing the old figures.
        OnRecalcDocumentItems(DRT_MERGEREC);
        OnRecalcDocumentItems(DRT_MERGECOUNT);
    }
    CountDataBars(false);
}

// Here how is 0 for first, 1 for next, 2 for previous and 3 for last; other values fetch the given
// record. On success the cells are filled, the position is updated and the record number items are
// recalculated.
BOOL CQVDoc::MoveRecord(int how, DWORD record)
{
    // The old values go before the fetch refills the array. If the fetch then fails, the array
    // stays empty, while the cells and the position stay as they were.
    FreeValueArray(m_activeDataSourceValues);
    if (!m_wActiveDataSource)
        return 0;
    CCRemoteRef& ref = GetActiveDataSource();
    BOOL ok = FALSE;
    {
        CCalcEngine guard(this);
        CCCellManager* m = Manager();
        if (!m)
            return 0;
        switch (how) {
        case 0:
            ok = m->OnRemoteGetFirstRecord(&ref, m_wActiveDataSource, m_activeDataSourceValues);
            break;
        case 1:
            ok = m->OnRemoteGetNextRecord(&ref, m_wActiveDataSource, m_activeDataSourceValues);
            break;
        case 2:
            ok = m->OnRemoteGetPreviousRecord(&ref, m_wActiveDataSource, m_activeDataSourceValues);
            break;
        case 3:
            ok = m->OnRemoteGetLastRecord(&ref, m_wActiveDataSource, m_activeDataSourceValues);
            break;
        default:
            ok = m->OnRemoteGetRecord(&ref, m_wActiveDataSource, record, m_activeDataSourceValues);
            break;
        }
    }
    if (!ok)
        return 0;
    SetActiveDataSourceValues();
    switch (how) {
    case 0:
        m_nActiveDataSourcePos = 1;
        break;
    case 1:
        // The position is kept between 1 and the count even if the source answers a move at its
        // end: at 5 of 5, another successful next stays at 5.
        if (m_nActiveDataSourcePos < m_nActiveDataSourceCount)
            ++m_nActiveDataSourcePos;
        break;
    case 2:
        if (m_nActiveDataSourcePos > 1)
            --m_nActiveDataSourcePos;
        break;
    case 3:
        m_nActiveDataSourcePos = m_nActiveDataSourceCount;
        break;
    default:
        m_nActiveDataSourcePos = record;
        break;
    }
    CCalcEngine guard(this);
    OnRecalcDocumentItems(DRT_MERGEREC);
    return 1;
}

BOOL CQVDoc::ActiveDataSourceDoFirst() { return MoveRecord(0, 0); }
BOOL CQVDoc::ActiveDataSourceDoNext() { return MoveRecord(1, 0); }
BOOL CQVDoc::ActiveDataSourceDoPrevious() { return MoveRecord(2, 0); }
BOOL CQVDoc::ActiveDataSourceDoLast() { return MoveRecord(3, 0); }

BOOL CQVDoc::ActiveDataSourceDoRecord(DWORD nRecord)
{
    if (!m_wActiveDataSource)
        return 0;
    // Out-of-range numbers are brought to the nearest record: with 10 records, 0 asks for 1 and 25
    // asks for 10.
    if (nRecord < 1)
        nRecord = 1;
    if (nRecord > m_nActiveDataSourceCount)
        nRecord = m_nActiveDataSourceCount;
    return MoveRecord(4, nRecord);
}

// The index found also serves for m_activeDataSourceValues, which runs parallel to the field
// names. The comparison minds case; -1 means no such field.
int CQVDoc::FindActiveDataSourceItemPosition(const CString& name)
{
    for (INT_PTR i = 0; i < m_activeDataSourceItems.GetSize(); ++i)
        if (m_activeDataSourceItems[i] == name)
            return int(i);
    return -1;
}

// Writes the current record into the bound cells. A cell belongs if the database part of its type
// matches, so "sales!orders" and "sales!customers" count as the same database; the field name then
// picks the value.
void CQVDoc::SetActiveDataSourceValues()
{
    const CString database = DatabaseOf(Text(GetActiveDataSource().GetItem()));
    CCCellManager* m = Manager();
    POSITION pos = GetStartPosition();
    while (pos) {
        auto* cell = dynamic_cast<CQVCell*>(GetNextItem(pos));
        if (!cell || cell->m_strDataSourceType.IsEmpty() || DatabaseOf(cell->m_strDataSourceType) != database)
            continue;
        int at = FindActiveDataSourceItemPosition(cell->GetDataSourceItem());
        // Skips fields the source does not have, and everything when no record is loaded, as the
        // value array is then empty.
        if (at < 0 || at >= m_activeDataSourceValues.GetSize())
            continue;
        if (CCCell* part = cell->GetCCCell(); part && m) {
            auto* value = static_cast<CCCellValue*>(m_activeDataSourceValues[at]);
            // A missing value writes a default one, so the cell does not go on showing the
            // previous record's content.
            part->SetValue(*m->ctx(), value ? *value : CCCellValue());
        }
    }
}

// Publishes the active cell's field, the source's fields and the sort and filter lists in the
// module state, from which OnQvDbInsertField later takes the field name.
void CQVDoc::RefreshDataSourceBars()
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    auto* active = dynamic_cast<CQVCell*>(GetActiveItem());
    state->m_strActiveField = active ? active->GetDataSourceItem() : CString();
    state->m_dataSourceFields.RemoveAll();
    state->m_dataSourceFields.Append(m_activeDataSourceItems);
    CStringArray sortFields;
    CString customFilter;
    if (qvcore::seams::Get().queryInfo(m_wActiveDataSource, state->m_sortEntries, state->m_strSort,
                                       state->m_filterEntries, state->m_strFilter, customFilter, sortFields)) {
        auto text = [](UINT id) {
            CString s;
            s.LoadString(id);
            return s;
        };
        // When the query names no sort, the text tells whether it has sort fields of its own:
        // string 23473 for none, 23474 for some. The filter texts 23445 and 23446 follow the same
        // pattern.
        if (state->m_strSort.IsEmpty())
            state->m_strSort = text(sortFields.GetSize() == 0 ? 23473 : 23474);
        if (state->m_strFilter.IsEmpty())
            state->m_strFilter = text(customFilter.IsEmpty() ? 23445 : 23446);
        // Both inserts go to the front, so the later one ends up first: 23473, then 23474 if the
        // document has query sort fields, then the query's own entries.
        if (m_querySortFields.GetSize() > 0)
            state->m_sortEntries.InsertAt(0, text(23474));
        state->m_sortEntries.InsertAt(0, text(23473));
        if (!m_strQueryFilter.IsEmpty())
            state->m_filterEntries.InsertAt(0, text(23446));
        state->m_filterEntries.InsertAt(0, text(23445));
    }
}

// True with an open source or with at least one cell bound to one. The cell test matches what
// NewMergeCell sets: a source name and field type 1.
BOOL CQVDoc::IsMailMergeExist()
{
    if (m_wActiveDataSource)
        return TRUE;
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* cell = dynamic_cast<CQVCell*>(GetNextItem(pos));
            cell && !cell->m_strDataSourceName.IsEmpty() && cell->m_nFieldType == 1)
            return TRUE;
    return FALSE;
}

// Cancelling the choice leaves the present source open. After a choice the old source is closed
// before the new one is tried, and m_bMailMerge is set only once that opens.
BOOL CQVDoc::DoMailMerge()
{
    CString name, type;
    if (!qvcore::seams::Get().chooseMergeSource(this, name, type))
        return 0;
    if (m_wActiveDataSource)
        CloseActiveDataSource();
    CCRemoteRef ref(name.GetString(), type.GetString());
    if (SetActiveDataSource(ref)) {
        m_bMailMerge = TRUE;
        return 1;
    }
    AfxMessageBox(23400, MB_OK | MB_ICONERROR);
    return 0;
}

// Differs from DoMailMerge only in leaving the bars alone; the source dialog and the error message
// still appear.
BOOL CQVDoc::DoMailMergeSilent()
{
    CString name, type;
    if (!qvcore::seams::Get().chooseMergeSource(this, name, type))
        return 0;
    if (m_wActiveDataSource)
        CloseActiveDataSource();
    CCRemoteRef ref(name.GetString(), type.GetString());
    if (SetActiveDataSourceSilent(ref)) {
        m_bMailMerge = TRUE;
        return 1;
    }
    AfxMessageBox(23400, MB_OK | MB_ICONERROR);
    return 0;
}

// Works as a switch: it starts a merge when m_bMailMerge is off, else closes the source and
// reopens the active cell.
void CQVDoc::OnMailMerge()
{
    if (!m_bMailMerge) {
        DoMailMerge();
        return;
    }
    m_bMailMerge = FALSE;
    CloseActiveDataSource();
    if (auto* cell = dynamic_cast<CQVCell*>(GetActiveItem())) {
        // The view is fetched before Close, while the cell is still active in it, and is then used
        // to show the cell again.
        CView* view = cell->GetActiveView();
        cell->Close();
        cell->DoVerb(-1 /* OLEIVERB_SHOW */, view);
    }
}

void CQVDoc::OnUpdateMailMerge(CCmdUI* pCmdUI, bool setCheck)
{
    if (setCheck)
        pCmdUI->SetCheck(m_bMailMerge ? 1 : 0);
    pCmdUI->Enable(IsMailMergeExist());
}

namespace {
// A move writes new values into the cells, so an edit still open in the active cell is committed
// first; otherwise the new record would overwrite it.
void CommitActiveField(CQVDoc* doc)
{
    if (auto* cell = dynamic_cast<CQVCell*>(doc->GetActiveItem()))
        cell->DoFieldUpdate();
}
} // namespace

void CQVDoc::OnFirstRecord()
{
    CommitActiveField(this);
    ActiveDataSourceDoFirst();
}
void CQVDoc::OnLastRecord()
{
    CommitActiveField(this);
    ActiveDataSourceDoLast();
}
void CQVDoc::OnNextRecord()
{
    CommitActiveField(this);
    ActiveDataSourceDoNext();
}
void CQVDoc::OnPreviousRecord()
{
    CommitActiveField(this);
    ActiveDataSourceDoPrevious();
}
// First and previous are disabled only at record 1, next and last only at the final record. With
// no source all four are disabled.
void CQVDoc::OnUpdateFirstRecord(CCmdUI* ui) { ui->Enable(m_wActiveDataSource && m_nActiveDataSourcePos != 1); }
void CQVDoc::OnUpdatePreviousRecord(CCmdUI* ui) { ui->Enable(m_wActiveDataSource && m_nActiveDataSourcePos != 1); }
void CQVDoc::OnUpdateNextRecord(CCmdUI* ui)
{
    ui->Enable(m_wActiveDataSource && m_nActiveDataSourcePos != m_nActiveDataSourceCount);
}
void CQVDoc::OnUpdateLastRecord(CCmdUI* ui)
{
    ui->Enable(m_wActiveDataSource && m_nActiveDataSourcePos != m_nActiveDataSourceCount);
}
void CQVDoc::OnUpdateFieldCombos(CCmdUI* ui) { ui->Enable(m_wActiveDataSource != 0); }
void CQVDoc::OnUpdateQVATCombo(CCmdUI* ui) { ui->Enable(TRUE); }

// Applies a changed sort or filter by closing the source and opening it again, which reads the
// fields and count afresh and returns to the first record.
void CQVDoc::OnSortChanged()
{
    if (!m_wActiveDataSource)
        return;
    CCRemoteRef copy(GetActiveDataSource().GetName().view(), GetActiveDataSource().GetItem().view());
    SetActiveDataSource(copy);
}

void CQVDoc::OnFilterChanged() { OnSortChanged(); }

void CQVDoc::OnSortExecuted(NMHDR*, LRESULT* result)
{
    OnSortChanged();
    if (result)
        *result = 1;
}

void CQVDoc::OnFilterExecuted(NMHDR*, LRESULT* result)
{
    OnFilterChanged();
    if (result)
        *result = 1;
}

// The query's settings are read into locals, so cancelling the sheet changes nothing. Command
// 45022 passes 1 to the sheet and any other passes 2. The result is 1 on every path.
BOOL CQVDoc::OnQueryFormat(UINT nID)
{
    CStringArray sorts, filters, fields;
    CString sortText, filterText, custom;
    if (!m_wActiveDataSource ||
        !qvcore::seams::Get().queryInfo(m_wActiveDataSource, sorts, sortText, filters, filterText, custom, fields))
        return 1;
    if (!qvcore::seams::Get().queryFormatSheet(m_wActiveDataSource, nID == 45022 ? 1 : 2, sortText, filterText, custom,
                                               fields))
        return 1;
    CQV_MODULE_STATE* state = QVGetModuleState();
    auto text = [](UINT id) {
        CString s;
        s.LoadString(id);
        return s;
    };
    state->m_strSort = sortText.IsEmpty() ? text(fields.GetSize() == 0 ? 23473 : 23474) : sortText;
    state->m_strFilter = filterText.IsEmpty() ? text(custom.IsEmpty() ? 23445 : 23446) : filterText;
    // These two are kept in the document because RefreshDataSourceBars reads them to decide
    // whether to list the query's own filter and sort.
    m_strQueryFilter = custom;
    m_querySortFields.RemoveAll();
    m_querySortFields.Append(fields);
    // The bars are filled while the edited handle is still the active one; OnSortChanged then
    // replaces that handle with a new one.
    RefreshDataSourceBars();
    QVCloseRunningDatabases(0);
    OnSortChanged();
    return 1;
}

void CQVDoc::AddItem(CDocItem* pItem)
{
    // Asked before the base call, since afterwards an item that was already here and one that has
    // just joined look the same. Only a new one enters the index, so its place in the order is
    // given once.
    const bool joins = pItem && pItem->GetDocument() != this;
    CQVOleAmbientDoc::AddItem(pItem);
    if (!joins || pItem->GetDocument() != this)
        return;
    if (!m_pCellNames)
        m_pCellNames = std::make_unique<CQVCellNameIndex>();
    m_pCellNames->Added(pItem);
}

void CQVDoc::RemoveItem(CDocItem* pItem)
{
    // The walk's last place may be the item's, and the largest handle may go with it.
    if (pItem && pItem->GetDocument() == this)
        m_handleWalk.valid = false;
    // The index is told first, because after the base call the item may no longer name this
    // document and the test would miss it.
    if (m_pCellNames && pItem && pItem->GetDocument() == this)
        m_pCellNames->Removed(pItem);
    CQVOleAmbientDoc::RemoveItem(pItem);
}

void CQVDoc::OnCellRenamed(CQVCell* cell)
{
    if (m_pCellNames)
        m_pCellNames->Renamed(cell);
}

void CQVDoc::OnCellGone(CQVCell* cell)
{
    if (m_pCellNames)
        m_pCellNames->Forget(cell);
}

// Looks the name up, then asks each cell found whether it still has that name. One mismatch
// rebuilds the whole index from the item list. The check sees only cells that were found, so
// renames must still be reported through OnCellRenamed.
std::vector<CQVCell*> CQVDoc::CellsNamed(LPCWSTR name)
{
    if (!name || !m_pCellNames)
        return {};
    std::vector<CQVCell*> found = m_pCellNames->Find(name);
    const bool stale = std::any_of(found.begin(), found.end(), [name](const CQVCell* c) { return !c->IsIt(name); });
    if (!stale)
        return found;
    m_pCellNames->Clear();
    POSITION pos = GetStartPosition();
    // Items are added in list order because the index numbers them as they come, and Find returns
    // cells by that order.
    while (pos)
        m_pCellNames->Added(GetNextItem(pos));
    return m_pCellNames->Find(name);
}

// If several cells share the name, the first in document order wins.
CQVCell* CQVDoc::FindCellNamed(LPCWSTR name)
{
    std::vector<CQVCell*> found = CellsNamed(name);
    return found.empty() ? nullptr : found.front();
}

// A name held by except alone is not in use by another; with a null except, any cell of that name
// counts.
BOOL CQVDoc::IsCellNameUsedByOther(const CQVCell* except, LPCWSTR name)
{
    const std::vector<CQVCell*> found = CellsNamed(name);
    return std::any_of(found.begin(), found.end(), [except](const CQVCell* c) { return c != except; });
}

namespace {

// A name is taken if a cell in the index has it, if GetQVCell finds it, or if the cell engine
// resolves it to a reference.
bool NameInUse(CQVDoc* doc, const CString& name)
{
    if (doc->FindCellNamed(name))
        return true;
    if (doc->GetQVCell(name))
        return true;
    if (CCCellManager* m = Manager()) {
        if (CCRef* ref = m->ResolveName(std::u16string_view(name.GetString(), size_t(name.GetLength())))) {
            // The reference is wanted only as proof that the name resolves; it belongs to this
            // caller and is freed at once.
            delete ref;
            return true;
        }
    }
    return false;
}

} // namespace

// Returns base itself if it is free, else a numbered name. "Field7" splits into "Field" and 7, so
// the search goes on to "Field8". Plain "Field" starts at 0 and goes on to "Field1".
CString CQVDoc::GetNewCellName(CString base)
{
    CCalcEngine guard(this);
    // Trailing digits: the number to go on from; a one-character prefix keeps them.
    int end = base.GetLength();
    int start = end;
    while (start > 0 && base[start - 1] >= u'0' && base[start - 1] <= u'9')
        --start;
    long long n = 0;
    for (int i = start; i < end; ++i)
        n = n * 10 + (base[i] - u'0');
    CString prefix = base;
    // A one-character prefix would turn "A1" into "A2", so the digits stay in the prefix and a
    // taken "A1" is followed by "A11". The same holds for a name of digits only.
    if (start < end && start >= 2)
        prefix = base.Left(start);
    CString name = base;
    if (!NameInUse(this, name))
        return name;
    // Numbers go on from the last one given for the prefix: probing every name in use from the
    // base again made the n-th field of a document cost n lookups.
    if (m_pCellNames)
        n = std::max(n, m_pCellNames->NextNumber(prefix));
    // The loop tests the name before making the next, so it ends on one found free. A count of 0
    // gives the bare prefix first. The limit bounds the number of tries.
    for (int guardCount = 0; NameInUse(this, name) && guardCount < 1000000; ++guardCount) {
        if (n < 1)
            name = prefix;
        else
            name.Format(u"%s%lld", prefix.GetString(), n);
        ++n;
    }
    // n has already gone one past the number in the name, so n - 1 is recorded: after "Field8", n
    // is 9 and 8 is kept.
    if (m_pCellNames && n > 1)
        m_pCellNames->NumberUsed(prefix, n - 1);
    return name;
}

// Creates a cell bound to one field and remembers its source in the module state, which
// CreateMailMergeItem offers again when no source is open. Returns null if no cell was made.
CQVCell* CQVDoc::NewMergeCell(CQVOleItem* pItem, const CString& nameBase, const CString& source, const CString& type,
                              const CString& field)
{
    CQVCell* cell = qvcore::seams::Get().createCell(this, pItem, GetNewCellName(nameBase));
    if (!cell)
        return nullptr;
    cell->m_bBrowse = 1;
    cell->m_strDataSourceName = source;
    cell->m_strDataSourceType = type;
    cell->m_strDataSourceItem = field;
    cell->m_nFieldType = 1;
    // Runs after the binding is set, since cells are matched by type and field; the new cell thus
    // shows the current record without a move.
    SetActiveDataSourceValues();
    QVGetModuleState()->m_strLastMergeSourceName = source;
    QVGetModuleState()->m_strLastMergeSourceType = type;
    return cell;
}

CQVCell* CQVDoc::CreateFieldItem(CQVOleItem* pItem, int runWizard)
{
    CString base;
    base.LoadString(23418);
    CQVCell* cell = qvcore::seams::Get().createCell(this, pItem, GetNewCellName(base));
    if (!cell)
        return nullptr;
    // A wizard that is cancelled leaves an unbound cell, so it is deleted and the caller gets
    // null.
    if (runWizard && !qvcore::seams::Get().fieldWizard(cell, this)) {
        delete cell;
        return nullptr;
    }
    return cell;
}

CQVCell* CQVDoc::CreateMailMergeItem(CQVOleItem* pItem)
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    // Proposes the open source, or else the last one used for a merge cell.
    CString name = m_wActiveDataSource ? Text(GetActiveDataSource().GetName()) : state->m_strLastMergeSourceName;
    CString type = m_wActiveDataSource ? Text(GetActiveDataSource().GetItem()) : state->m_strLastMergeSourceType;
    CString field;
    CQVCell* cell = nullptr;
    if (qvcore::seams::Get().insertMergeField(name, type, field)) {
        CString base = field;
        // Without a field name, the cell's name is built from string 23418, as in CreateFieldItem.
        if (base.IsEmpty())
            base.LoadString(23418);
        cell = NewMergeCell(pItem, base, name, type, field);
    }
    // Without an open source the mail-merge dialog follows, whatever the answer was.
    if (!m_bMailMerge || !m_wActiveDataSource)
        DoMailMerge();
    return cell;
}

// Inserts the field chosen in the bars, bound to the active source, with no dialog of its own. It
// relies on RefreshDataSourceBars having set m_strActiveField.
void CQVDoc::OnQvDbInsertField()
{
    CQVOleItem* item = CreateOleItem();
    if (!item)
        return;
    CQV_MODULE_STATE* state = QVGetModuleState();
    CString base = state->m_strActiveField;
    if (base.IsEmpty())
        base.LoadString(23418);
    CQVCell* cell = NewMergeCell(item, base, Text(GetActiveDataSource().GetName()), Text(GetActiveDataSource().GetItem()),
                                 state->m_strActiveField);
    // If the document does not accept the new cell, nothing else will show it, so it is deleted
    // here.
    if (cell && !OnCreateItem(cell))
        delete cell;
}
