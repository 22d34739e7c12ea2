/*
 * Answers the cell engine's questions about names, document information and sessions from the
 * document that the module state marks as being calculated, and passes data references on to the
 * database manager. The methods that need a document look it up anew, so a change of that pointer,
 * which RecalcCell itself can make, redirects the calls that follow. Without a current document,
 * name lookups and information calls fail, while sessions fall back to the base class.
 */
#include "libs/qvcore/database/QVCellManager.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVDBManager.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/Moniker.h"
#include "platform/mfc/OleDateTime.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Ref.h"

namespace {

// The view borrows the string's buffer, so it is valid only while that string lives unchanged.
std::u16string_view View(const CString& s) { return std::u16string_view(s.GetString(), size_t(s.GetLength())); }

// The database manager, told which document the reserved words belong to.
CQVDBManager* DB(const CQVCellManager* m)
{
    // One manager serves the whole process and keeps the document it was last told, so it has to
    // be set again before each forwarded call. It may be set to null here.
    CQVDBManager* db = QVGetDBManager();
    db->SetDocument(m->GetCurrentDocument());
    return db;
}

// Calls a document getter through a member pointer and hands the value to set only if the getter
// succeeds. On a null document or a failed getter the caller's output stays untouched.
template <class T, class Set>
BOOL Forward(CQVDoc* doc, BOOL (CQVDoc::*get)(T&), Set set)
{
    T value{};
    if (!doc || !(doc->*get)(value))
        return FALSE;
    set(value);
    return TRUE;
}

} // namespace

CQVCellManager::CQVCellManager() = default;
CQVCellManager::~CQVCellManager() = default;

CQVDoc* CQVCellManager::GetCurrentDocument() const { return QVGetModuleState()->m_pCurrentCalcDoc; }

CQVCell* CQVCellManager::GetQVCell(LPCWSTR name)
{
    CQVDoc* doc = GetCurrentDocument();
    if (!doc || !name)
        return nullptr;
    // Named field cells are asked first, so they take precedence over what the document's own
    // lookup would return.
    if (CQVCell* cell = doc->FindCellNamed(name))
        return cell;
    return doc->GetQVCell(name);
}

CQVCell* CQVCellManager::GetQVCell(const CCRef* ref)
{
    // The cast gives null both for a null reference and for one of another class, so this one test
    // covers both.
    auto* name = dynamic_cast<const CCNameRef*>(ref);
    if (!name)
        return nullptr;
    // The name comes as a view, which need not be terminated; the copy supplies the terminated
    // string the lookup takes.
    const std::u16string n(name->GetName().view());
    return GetQVCell(n.c_str());
}

// The cell itself is passed along so that its own use of the name does not count against it. With
// no document or no name there is nothing to clash with, and the answer is TRUE.
BOOL CQVCellManager::IsUniqueCellName(const CQVCell* cell, LPCWSTR name)
{
    CQVDoc* doc = GetCurrentDocument();
    if (!doc || !name)
        return TRUE;
    return !doc->IsCellNameUsedByOther(cell, name);
}

// Resolves a name in two steps: a field cell yields the engine cell it holds, and only if no field
// cell is found does the document look for a cell of that name.
CCItem* CQVCellManager::GetItem(const CCRef* ref)
{
    // This type test is what permits the unchecked static_cast further down.
    if (!ref || ref->GetType() != RK_NAME)
        return nullptr;
    if (CQVCell* cell = GetQVCell(ref))
        return cell->GetCCCell();
    CQVDoc* doc = GetCurrentDocument();
    if (!doc)
        return nullptr;
    const std::u16string n(static_cast<const CCNameRef*>(ref)->GetName().view());
    return doc->GetCell(n.c_str());
}

// Turns the reference's path into a moniker and asks the COM running object table about it, so a
// document counts as open once a program has registered it there. Any failure on the way answers
// FALSE.
BOOL CQVCellManager::IsRemoteDocumentOpen(const CCRef* ref)
{
    auto* r = dynamic_cast<const CCRemoteRef*>(ref);
    if (!r)
        return FALSE;
    const std::u16string path(r->GetName().view());
    IBindCtx* bc = nullptr;
    if (FAILED(CreateBindCtx(0, &bc)))
        return FALSE;
    ULONG eaten = 0;
    IMoniker* mk = nullptr;
    BOOL running = FALSE;
    if (SUCCEEDED(MkParseDisplayName(bc, path.c_str(), &eaten, &mk))) {
        IRunningObjectTable* rot = nullptr;
        // The result is not tested; rot stays null on failure, and the next lines check for that.
        bc->GetRunningObjectTable(&rot);
        // IsRunning reports "not running" as S_FALSE, which is also a success code, so only an
        // exact S_OK counts.
        running = rot && rot->IsRunning(mk) == S_OK;
        if (rot)
            rot->Release();
        mk->Release();
    }
    bc->Release();
    return running;
}

// The document runs the session when there is one, otherwise the base class does. EndSession makes
// the same choice anew, so the two pair up only while the current document stays the same.
int CQVCellManager::BeginSession()
{
    if (CQVDoc* doc = GetCurrentDocument())
        return doc->DoBeginSession();
    return CCCellManager::BeginSession();
}

void CQVCellManager::EndSession()
{
    if (CQVDoc* doc = GetCurrentDocument())
        doc->DoEndSession();
    else
        CCCellManager::EndSession();
}

void CQVCellManager::EndSession(int count)
{
    if (CQVDoc* doc = GetCurrentDocument())
        doc->DoEndSession(count);
    else
        CCCellManager::EndSession(count);
}

BOOL CQVCellManager::DoTransport(const CCRef* ref, CFile* arg)
{
    CQVDoc* doc = GetCurrentDocument();
    auto* r = dynamic_cast<const CCRemoteRef*>(ref);
    // The file is checked here because it is passed on by reference.
    if (!doc || !r || !arg)
        return FALSE;
    const std::u16string name(r->GetName().view());
    return doc->DoTransportFile(name.c_str(), *arg);
}

void CQVCellManager::SetDirty()
{
    if (CQVDoc* doc = GetCurrentDocument())
        doc->SetModifiedFlag(TRUE);
}

BOOL CQVCellManager::GetDataSources(CStringArray& out, int kind)
{
    // Only kind 7 is answered; for another kind the caller's list is left as it was.
    if (kind != 7)
        return FALSE;
    // Emptied before the document is looked up, so without a document the call still succeeds with
    // an empty list.
    out.RemoveAll();
    if (CQVDoc* doc = GetCurrentDocument()) {
        POSITION pos = doc->GetStartPosition();
        // GetNextItem moves pos on and makes it null after the last item. Items that are not field
        // cells fail the cast and are skipped.
        while (pos)
            if (auto* cell = dynamic_cast<CQVCell*>(doc->GetNextItem(pos)))
                out.Add(cell->m_strName);
    }
    return TRUE;
}

// A field that belongs to another document is not recalculated here: its owner becomes the current
// document, which stays so after the return, and the result is 0. Everything else goes to the base
// class, including references that name no field.
int CQVCellManager::RecalcCell(const CCRef* ref, CCCell* cell)
{
    if (CQVCell* field = GetQVCell(ref)) {
        CQVDoc* owner = field->GetQVDocument();
        if (owner && owner != GetCurrentDocument()) {
            QVGetModuleState()->m_pCurrentCalcDoc = owner;
            return 0;
        }
    }
    return CCCellManager::RecalcCell(ref, cell);
}

// ---- document information ----

#define QV_FORWARD_DATE(Name)                                                                               \
    BOOL CQVCellManager::GetDocument##Name(CCCellValue& out)                                                \
    {                                                                                                       \
        return Forward<COleDateTime>(GetCurrentDocument(), &CQVDoc::GetQVDocument##Name,                    \
                                     [&out](const COleDateTime& d) { out.Set(double(DATE(d))); });          \
    }
// The name is pasted into both the override and the CQVDoc getter, so each use needs a non-const
// getter called GetQVDocument plus that name, returning BOOL and taking a CString reference.
#define QV_FORWARD_TEXT(Name)                                                                               \
    BOOL CQVCellManager::GetDocument##Name(CCCellValue& out)                                                \
    {                                                                                                       \
        return Forward<CString>(GetCurrentDocument(), &CQVDoc::GetQVDocument##Name,                         \
                                [&out](const CString& s) { out.SetText(View(s)); });                        \
    }
// A double holds every 32-bit count exactly, so the conversion loses nothing.
#define QV_FORWARD_COUNT(Name)                                                                              \
    BOOL CQVCellManager::GetDocument##Name(CCCellValue& out)                                                \
    {                                                                                                       \
        return Forward<DWORD>(GetCurrentDocument(), &CQVDoc::GetQVDocument##Name,                           \
                              [&out](DWORD n) { out.Set(double(n)); });                                     \
    }

// Dates leave as OLE serial numbers, whole days with the time as a fraction: six in the morning
// adds 0.25 to the day's number.
QV_FORWARD_DATE(CreateDate)
QV_FORWARD_DATE(EditTime)
QV_FORWARD_DATE(PrintDate)
QV_FORWARD_DATE(SaveDate)
QV_FORWARD_TEXT(Author)
QV_FORWARD_TEXT(Comments)
QV_FORWARD_TEXT(FileName)
QV_FORWARD_TEXT(Keywords)
QV_FORWARD_TEXT(Subject)
QV_FORWARD_TEXT(Title)
QV_FORWARD_COUNT(NumChars)
QV_FORWARD_COUNT(NumPages)
QV_FORWARD_COUNT(NumWords)
QV_FORWARD_COUNT(RevNum)
QV_FORWARD_COUNT(MergeRec)
QV_FORWARD_COUNT(MergeCount)

BOOL CQVCellManager::GetDocumentFileSize(CCCellValue& out)
{
    // The size is fetched as a double rather than a DWORD, so it does not fit the count macro.
    return Forward<double>(GetCurrentDocument(), &CQVDoc::GetQVDocumentFileSize, [&out](double d) { out.Set(d); });
}

BOOL CQVCellManager::GetDocumentPage(CCCellValue& out, const CCRef* ref)
{
    CQVDoc* doc = GetCurrentDocument();
    auto* remote = dynamic_cast<const CCRemoteRef*>(ref);
    DWORD n = 0;
    // The order matters: the document is tested before it is used, and the reference must resolve
    // to a field cell before the page is asked for. The getter receives null when the reference is
    // not a remote one.
    if (!doc || !GetQVCell(ref) || !doc->GetQVDocumentPage(n, const_cast<CCRemoteRef*>(remote)))
        return FALSE;
    out.Set(double(n));
    return TRUE;
}

BOOL CQVCellManager::GetDocumentColumn(CCCellValue& out, const CCRef* ref)
{
    CQVDoc* doc = GetCurrentDocument();
    auto* remote = dynamic_cast<const CCRemoteRef*>(ref);
    DWORD n = 0;
    // Same conditions as for the page; out is written only after all three hold.
    if (!doc || !GetQVCell(ref) || !doc->GetQVDocumentColumn(n, const_cast<CCRemoteRef*>(remote)))
        return FALSE;
    out.Set(double(n));
    return TRUE;
}

BOOL CQVCellManager::GetDocumentRow(CCCellValue& out, const CCRef* ref)
{
    CQVDoc* doc = GetCurrentDocument();
    auto* remote = dynamic_cast<const CCRemoteRef*>(ref);
    DWORD n = 0;
    if (!doc || !GetQVCell(ref) || !doc->GetQVDocumentRow(n, const_cast<CCRemoteRef*>(remote)))
        return FALSE;
    out.Set(double(n));
    return TRUE;
}

BOOL CQVCellManager::GetDocumentName(CCCellValue& out)
{
    CQVDoc* doc = GetCurrentDocument();
    if (!doc)
        return FALSE;
    out.SetText(View(doc->GetDocumentName()));
    return TRUE;
}

// ---- data references ----

BOOL CQVCellManager::IsValidRemoteRef(const CCRef* ref, DWORD flags) { return DB(this)->IsValidRemoteRef(ref, flags); }
BOOL CQVCellManager::OnRemoteIsValidRef(const CCRef* ref) { return DB(this)->OnRemoteIsValidRef(ref); }
BOOL CQVCellManager::OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int index)
{
    return DB(this)->OnRemoteGetValue(ref, value, index);
}
BOOL CQVCellManager::OnRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds)
{
    return DB(this)->OnRemoteGetDataSources(ref, out, kinds);
}
BOOL CQVCellManager::OnRemoteGetItems(const CCRef* ref, CStringArray& items) { return DB(this)->OnRemoteGetItems(ref, items); }
// The returned handle is what the record calls below expect back; 0 means the reference could not
// be opened.
WORD CQVCellManager::OnRemoteOpenRef(const CCRef* ref) { return DB(this)->OnRemoteOpenRef(ref); }
BOOL CQVCellManager::OnRemoteGetFirstRecord(const CCRef* ref, WORD handle, CPtrArray& values)
{
    return DB(this)->OnRemoteGetFirstRecord(ref, handle, values);
}
BOOL CQVCellManager::OnRemoteGetNextRecord(const CCRef* ref, WORD handle, CPtrArray& values)
{
    return DB(this)->OnRemoteGetNextRecord(ref, handle, values);
}
BOOL CQVCellManager::OnRemoteGetPreviousRecord(const CCRef* ref, WORD handle, CPtrArray& values)
{
    return DB(this)->OnRemoteGetPreviousRecord(ref, handle, values);
}
BOOL CQVCellManager::OnRemoteGetLastRecord(const CCRef* ref, WORD handle, CPtrArray& values)
{
    return DB(this)->OnRemoteGetLastRecord(ref, handle, values);
}
// Records count from 1 at this level; the database manager converts to the table's zero-based
// index.
BOOL CQVCellManager::OnRemoteGetRecord(const CCRef* ref, WORD handle, DWORD record, CPtrArray& values)
{
    return DB(this)->OnRemoteGetRecord(ref, handle, record, values);
}
BOOL CQVCellManager::OnRemoteRefSize(const CCRef* ref, WORD handle, SIZE& size)
{
    return DB(this)->OnRemoteRefSize(ref, handle, size);
}
BOOL CQVCellManager::OnRemoteNextValue(const CCRef* ref, WORD handle, CCCellValue& value)
{
    return DB(this)->OnRemoteNextValue(ref, handle, value);
}
// The manager only answers TRUE to this; entries stay open until the running table is closed as a
// whole.
BOOL CQVCellManager::OnRemoteCloseRef(const CCRef* ref, WORD handle) { return DB(this)->OnRemoteCloseRef(ref, handle); }
BOOL CQVCellManager::OnRemoteIsSingleValue(const CCRef* ref) { return DB(this)->OnRemoteIsSingleValue(ref); }
BOOL CQVCellManager::OnRemoteSetSourceValue(const CCRef* ref, const CCCellValue& value)
{
    return DB(this)->OnRemoteSetSourceValue(ref, value);
}
BOOL CQVCellManager::OnRemoteSetValueInCompound(const CCRef* ref, LPCWSTR field, DWORD record, const CCCellValue& value)
{
    return DB(this)->OnRemoteSetValueInCompound(ref, field, record, value);
}

namespace qvcore::services {


// Fills only the slots that are still empty, so services already placed in the state are kept and
// a repeated call changes nothing.
void InstallInto(CQV_MODULE_STATE& state)
{
    // Made once per process and never deleted, so the pointer handed to the state stays valid for
    // every state that gets it.
    static CQVCellManager* cells = new CQVCellManager;
    if (!state.m_pCellManager)
        state.m_pCellManager = cells;
    CQVDBManager* db = QVGetDBManager();
    if (!state.m_pDBManager)
        state.m_pDBManager = db;
    // The lambda holds the manager's pointer, which lives as long as the process. Its int argument
    // is ignored: every running entry is closed.
    if (!state.closeRunningDatabases)
        state.closeRunningDatabases = [db](int) { db->EndDBSession(); };
}

} // namespace qvcore::services
