/*
 * Keeps database recordsets open between calls and turns their fields into cell values. The table
 * looks for an entry whose reference matches, opens one if there is none, and from then on answers
 * by index. A request moves the entry, by record or by single value, and then reads or writes at
 * the place reached: the recordset's own position plus m_nPosition, the field within the record.
 * Open has to succeed first, because the moving and reading methods use the recordset without
 * testing it.
 */
#include "libs/qvcore/database/QVRunningDBTable.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVDBManager.h"
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Parse.h"
#include "support/qvdbcommon/DBCommon.h"

namespace {

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// A database value as a cell value.
void FromVariant(const VARIANT& v, CCCellValue& out)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        out.SetEmpty();
        break;
    case VT_BOOL:
        out.SetLogical(v.boolVal != 0);
        break;
    case VT_BSTR:
        out.SetText(v.bstrVal ? std::u16string_view(v.bstrVal) : std::u16string_view());
        break;
    default: {
        // The remaining types go through a double, a date becoming its day count; what has no
        // numeric form gives an empty cell. The target is initialised first because
        // VariantChangeType clears what it held.
        VARIANT d;
        VariantInit(&d);
        if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8)))
            out.Set(d.dblVal);
        else
            out.SetEmpty();
        VariantClear(&d);
    }
    }
}

} // namespace

// ---- one entry ----

CQVRunningDB::CQVRunningDB() = default;

// A failed Open can leave these members null. The recordset goes first, then the query record,
// which was built on the database object, and the database is closed last. Close may throw, and an
// exception leaving a destructor would end the program.
CQVRunningDB::~CQVRunningDB()
{
    // Closing errors are of no interest any more.
    try {
        if (m_pRecordset)
            m_pRecordset->Close();
    } catch (...) {
    }
    m_pRecordset.reset();
    m_pQueryInfo.reset();
    if (m_pDBInfo)
        m_pDBInfo->CloseDatabase();
}

// Sets up the query record for the reference's table, sort and filter. The return codes differ: 0
// from TakeCompleteQuery is success and ends here, with sort and filter ignored, while the three
// tries after it fail only when all give 0.
BOOL CQVRunningDB::Prepare(const CCRemoteRef& ref, CQVDoc* pDoc)
{
    const CString tableName = qvdsref::GetTable(ref);
    const CString sortText = qvdsref::GetSort(ref);
    const CString filterText = qvdsref::GetFilter(ref);
    CBCommonQueryInfo& q = *m_pQueryInfo;
    if (q.TakeCompleteQuery(tableName, 0, 1) == 0)
        return TRUE;
    if (q.TakeTable(tableName) == 0 && q.TakeSource(tableName, 2) == 0 && q.TakeSource(tableName, 1) == 0)
        return FALSE;
    BOOL ok = TRUE;
    bool filtered = false;
    int third = 0;
    // The filter text may equal one of two resource strings: the first sets an empty filter, the
    // second takes the filter stored in the document. Any other text is the filter itself.
    if (!filterText.IsEmpty()) {
        filtered = true;
        third = q.TakeSource(tableName, q.IsQuerySource() ? 2 : 1);
        if (filterText == LoadText(23445)) {
            ok = q.SetFilterText(CString());
        } else if (filterText == LoadText(23446)) {
            if (!pDoc)
                return FALSE; // the stored text belongs to a document no one named
            // Set directly and not through SetFilterText, so the custom filter and the count are
            // reset here as well.
            q.m_strFilterText = pDoc->m_strQueryFilter;
            q.m_strCustomFilter.Empty();
            q.m_nFilterCount = 0;
            ok = TRUE;
        } else {
            ok = q.SetFilterText(filterText);
        }
    }
    // Sorting follows the same pattern with two strings of its own. The source is taken here only
    // if there was no filter or the filter's attempt gave 0.
    if (ok && !sortText.IsEmpty()) {
        if (!filtered || third == 0)
            q.TakeSource(tableName, q.IsQuerySource() ? 2 : 1);
        if (sortText == LoadText(23473)) {
            ok = q.SetSortText(CString());
        } else if (sortText == LoadText(23474)) {
            if (!pDoc)
                return FALSE;
            q.m_strSortText.Empty();
            q.m_nSortCount = 0;
            q.m_sortList.RemoveAll();
            q.m_sortList.Append(pDoc->m_querySortFields);
            ok = TRUE;
        } else {
            ok = q.SetSortText(sortText);
        }
    }
    return ok;
}

// Builds the layers in the order they depend on each other: database, query record, source text,
// recordset. On FALSE the entry may be half built, and the caller has to drop it.
BOOL CQVRunningDB::Open(const CCRemoteRef& ref, CQVDoc* pDoc)
{
    m_pDBInfo = std::make_unique<CBCommonDBInfo>(nullptr, nullptr);
    if (!m_pDBInfo->OpenDatabase(qvdsref::GetPath(ref), 0, 1, 1, u";pwd="))
        return FALSE;
    m_pQueryInfo = std::make_unique<CBCommonQueryInfo>(m_pDBInfo.get(), 0);
    if (!Prepare(ref, pDoc))
        return FALSE;
    CString sql;
    std::vector<dao::Value> params;
    if (m_pQueryInfo->GetSourceText(sql, params) != 0)
        return FALSE;
    try {
        m_pRecordset = m_pDBInfo->GetDatabase()->OpenRecordset(sql.GetString(), params, 2,
                                                               m_pQueryInfo->GetSourceName().GetString(),
                                                               m_pQueryInfo->IsUpdatableSource() != FALSE);
    } catch (const dao::Error& e) {
        AfxMessageBox(e.Description().c_str(), MB_OK);
        return FALSE;
    }
    m_ref.Set(ref.GetName().view(), ref.GetItem().view());
    try {
        // The record count is exact after a move to the end; an empty result has no records to
        // move to and opens with none.
        if (m_pRecordset->RecordCount() > 0) {
            m_pRecordset->MoveLast();
            m_pRecordset->MoveFirst();
        }
    } catch (const dao::Error&) {
        return FALSE; // positioning failed: the entry is not usable
    }
    m_strFieldName = qvdsref::GetFieldName(ref);
    try {
        m_nFixedRecord = qvdsref::GetRecordIndex(ref);
    } catch (const CQVBadRecordNumber&) {
        // As whole records fixed at the first one.
        m_strFieldName.Empty();
        m_nFixedRecord = 0;
        return TRUE;
    }
    // Without a record component m_nFixedRecord is -1, so even an empty result passes. A reference
    // to record 5 gives 4 and needs at least five records.
    return m_pRecordset->RecordCount() > m_nFixedRecord;
}

// Runs one move. Even if it fails, the entry then counts as started and stands on field 0, so no
// field position is carried over from the former record.
template <class Move>
static BOOL MoveWith(CQVRunningDB& db, Move move)
{
    db.m_bNotStarted = 0;
    db.m_nPosition = 0;
    try {
        move(*db.m_pRecordset);
        return TRUE;
    } catch (const dao::Error&) {
        return FALSE;
    }
}

BOOL CQVRunningDB::MoveFirst()
{
    return MoveWith(*this, [](dao::Recordset& rs) { rs.MoveFirst(); });
}

BOOL CQVRunningDB::MoveNext()
{
    // Read before MoveWith clears the flag. On a newly opened entry the first MoveNext gives the
    // first record, not the second.
    const bool first = m_bNotStarted != 0;
    return MoveWith(*this, [first](dao::Recordset& rs) { first ? rs.MoveFirst() : rs.MoveNext(); });
}

BOOL CQVRunningDB::MovePrevious()
{
    return MoveWith(*this, [](dao::Recordset& rs) { rs.MovePrevious(); });
}

BOOL CQVRunningDB::MoveLast()
{
    return MoveWith(*this, [](dao::Recordset& rs) { rs.MoveLast(); });
}

BOOL CQVRunningDB::MoveTo(int record)
{
    return MoveWith(*this, [record](dao::Recordset& rs) { rs.SetAbsolutePosition(record); });
}

// Replaces the array's contents with new values. With a field name there is just that field's
// value, without a column format; otherwise there is one value per field, in field order.
BOOL CQVRunningDB::ReadRecord(CPtrArray& values)
{
    FreeValueArray(values);
    m_nPosition = 0;
    try {
        dao::Fields& fields = m_pRecordset->GetFields();
        if (!m_strFieldName.IsEmpty()) {
            // Added to the array before it is filled, so that the handler's FreeValueArray also
            // frees it when GetValue throws.
            auto* v = new CCCellValue;
            values.Add(v);
            FromVariant(fields.Item(m_strFieldName.GetString()).GetValue(), *v);
            return TRUE;
        }
        if (!m_bFormatsRead)
            ReadColumnFormats();
        for (int i = 0; i < fields.Count(); ++i) {
            auto* v = new CCCellValue;
            values.Add(v);
            FromVariant(fields.Item(i).GetValue(), *v);
            if (size_t(i) < m_formats.size() && m_formats[size_t(i)])
                v->SetNumberFormat(*m_formats[size_t(i)]);
        }
        return TRUE;
    } catch (...) {
        FreeValueArray(values);
        return FALSE;
    }
}

void CQVRunningDB::ReadColumnFormats()
{
    // Set before the work, so that a failure is not repeated for each record.
    m_bFormatsRead = true;
    dao::Fields& fields = m_pRecordset->GetFields();
    m_formats.assign(size_t(fields.Count()), std::nullopt);
    for (int i = 0; i < fields.Count(); ++i) {
        // Each column has its own handler: one bad format must not cost the others theirs.
        try {
            const std::vector<BYTE> format = fields.Item(i).GetBinaryProperty(u"InternalFormat");
            if (format.empty())
                continue;
            ++m_nFormatParses;
            CMemFile file(1024);
            file.Write(format.data(), UINT(format.size()));
            // The archive reads from the file's current position, which the write left at the end.
            file.SeekToBegin();
            CArchive ar(&file, CArchive::load, 4096);
            CCNumberFormat nf;
            nf.Read(ar);
            m_formats[size_t(i)] = std::move(nf);
        } catch (CException* e) {
            // A format that cannot be read leaves the values their own.
            e->Delete();
        } catch (...) {
        }
    }
}

int CQVRunningDB::ValuesPerRecord() const
{
    return m_strFieldName.IsEmpty() ? m_pRecordset->GetFields().Count() : 1;
}

// Goes straight to the value with this number, from 0. For whole records of 4 fields, index 10 is
// record 10 / 4 = 2 and field 10 % 4 = 2, both from 0. With a field but no record the index is the
// record; with both there is a single value, index 0.
BOOL CQVRunningDB::SetValueIndex(int index)
{
    if (index < 0)
        return FALSE;
    try {
        if (m_strFieldName.IsEmpty()) {
            const int per = m_pRecordset->GetFields().Count();
            if (per <= 0)
                return FALSE;
            m_pRecordset->SetAbsolutePosition(index / per);
            m_nPosition = index % per;
        } else if (m_nFixedRecord < 0) {
            m_pRecordset->SetAbsolutePosition(index);
            m_nPosition = 0;
        } else {
            if (index != 0)
                return FALSE;
            m_pRecordset->SetAbsolutePosition(m_nFixedRecord);
            m_nPosition = 0;
        }
        return TRUE;
    } catch (const dao::Error&) {
        return FALSE;
    }
}

// Steps through the fields of a record and then to the next record. With 3 fields m_nPosition runs
// 0, 1, 2 and returns to 0 on the following record; with a field name and no fixed record each
// step is a record.
BOOL CQVRunningDB::NextValue()
{
    try {
        if (m_bNotStarted) {
            m_bNotStarted = 0;
            // The first call does not step, or the value at the starting place would be skipped;
            // it only goes to the fixed record if there is one.
            if (m_nFixedRecord >= 0)
                m_pRecordset->SetAbsolutePosition(m_nFixedRecord);
            return TRUE;
        }
        if (m_nFixedRecord >= 0)
            return FALSE;
        if (++m_nPosition < ValuesPerRecord())
            return TRUE;
        m_pRecordset->MoveNext();
        m_nPosition = 0;
        return TRUE;
    } catch (const dao::Error&) {
        return FALSE;
    }
}

BOOL CQVRunningDB::ReadValue(CCCellValue& value)
{
    try {
        dao::Fields& fields = m_pRecordset->GetFields();
        if (!m_strFieldName.IsEmpty() && m_nFixedRecord >= 0 && m_nPosition != 0)
            return FALSE;
        dao::Field& f = m_strFieldName.IsEmpty() ? fields.Item(m_nPosition) : fields.Item(m_strFieldName.GetString());
        // The internal type of a field is asked of the file once per entry.
        auto known = m_internalTypes.find(f.Name());
        if (known == m_internalTypes.end())
            known = m_internalTypes
                        .emplace(f.Name(), m_pDBInfo->GetInternalFieldType(m_pQueryInfo->GetSourceName(),
                                                                           f.Name().c_str()))
                        .first;
        const int type = known->second;
        FromVariant(f.GetValue(), value);
        if (type == 256 && value.IsText()) {
            // Numbers kept as text read in the user's locale.
            CCCellManager* m = QVGetModuleState()->m_pCellManager;
            const cells::LCTX& locale = m && m->ctx() ? m->ctx()->GetLCTX() : cells::user_LCTX();
            // _EatNumber moves p along, so it works on a terminated copy that outlives the call.
            // Text it does not accept as a number stays text.
            const std::u16string text(value.GetText().view());
            LPCWSTR p = text.c_str();
            double number = 0;
            if (_EatNumber(locale, p, number))
                value.Set(number);
        }
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Writes to the field at the current place. DAO takes a new field value only between Edit and
// Update, so these calls must keep their order.
BOOL CQVRunningDB::WriteValue(const CCCellValue& value)
{
    try {
        if (!m_pRecordset->Updatable())
            return FALSE;
        VARIANT v;
        VariantInit(&v);
        value.Get(&v);
        if (!m_strFieldName.IsEmpty() && m_nFixedRecord >= 0 && m_nPosition != 0) {
            VariantClear(&v);
            return FALSE;
        }
        dao::Fields& fields = m_pRecordset->GetFields();
        dao::Field& f = m_strFieldName.IsEmpty() ? fields.Item(m_nPosition) : fields.Item(m_strFieldName.GetString());
        m_pRecordset->Edit();
        f.SetValue(v);
        VariantClear(&v);
        m_pRecordset->Update(1, false);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// The count is the full one because Open moved to the last record once. The width covers all
// fields, even when the reference names one.
BOOL CQVRunningDB::GetSize(SIZE& size)
{
    size.cx = m_pRecordset->GetFields().Count();
    size.cy = m_pRecordset->RecordCount();
    return TRUE;
}

BOOL CQVRunningDB::GetItemNames(CStringArray& names)
{
    names.RemoveAll();
    try {
        dao::Fields& fields = m_pRecordset->GetFields();
        for (int i = 0; i < fields.Count(); ++i)
            names.Add(CString(fields.Item(i).Name().c_str()));
        return TRUE;
    } catch (...) {
        names.RemoveAll();
        return FALSE;
    }
}

// Path, table, sort and filter must be equal. Field and record are compared only if the request
// has them: a request with neither matches an entry opened for record 3, while a request for
// record 4 does not.
BOOL CQVRunningDB::Matches(const CCRemoteRef& ref, int recordIndex, bool hasRecord) const
{
    if (!qvdsref::CompareParts(m_ref, ref, qvdsref::partPath | qvdsref::partTable | qvdsref::partSort |
                                               qvdsref::partFilter))
        return FALSE;
    const CString fieldName = qvdsref::GetFieldName(ref);
    if (!fieldName.IsEmpty() && fieldName != qvdsref::GetFieldName(m_ref))
        return FALSE;
    if (hasRecord) {
        try {
            if (qvdsref::GetRecordIndex(m_ref) != recordIndex)
                return FALSE;
        } catch (const CQVBadRecordNumber&) {
            return FALSE;
        }
    }
    return TRUE;
}

// ---- the table ----

CQVRunningDBTable::~CQVRunningDBTable() { CloseAll(); }

CQVRunningDB* CQVRunningDBTable::Entry(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)].get() : nullptr;
}

// Gives the first matching entry. A record of -1 means that the request has none, so Matches is
// told not to compare it; an unreadable record matches nothing.
int CQVRunningDBTable::Find(const CCRemoteRef& ref) const
{
    int record = -1;
    try {
        record = qvdsref::GetRecordIndex(ref);
    } catch (const CQVBadRecordNumber&) {
        return -1;
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->Matches(ref, record, record != -1))
            return int(i);
    return -1;
}

int CQVRunningDBTable::FindOrOpen(const CCRemoteRef& ref)
{
    const int found = Find(ref);
    if (found >= 0) {
        CQVRunningDB& db = *m_entries[size_t(found)];
        db.m_bNotStarted = 1;
        try {
            // DAO raises an error for a move in an empty recordset, which is no reason to refuse
            // the entry.
            db.m_pRecordset->MoveFirst();
        } catch (const dao::Error&) {
        }
        return found;
    }
    auto db = std::make_unique<CQVRunningDB>();
    try {
        // Without a manager there is no document, and Prepare then refuses a filter or sort that
        // is stored in one.
        if (!db->Open(ref, m_pManager ? m_pManager->GetDocument() : nullptr))
            return -1;
    } catch (...) {
        return -1;
    }
    db->m_bNotStarted = 1;
    m_entries.push_back(std::move(db));
    // Entries are only added at the end and removed all at once, so an index stays valid until
    // CloseAll.
    return int(m_entries.size()) - 1;
}

BOOL CQVRunningDBTable::First(int index, CPtrArray& values)
{
    CQVRunningDB* db = Entry(index);
    return db && db->MoveFirst() && db->ReadRecord(values);
}

BOOL CQVRunningDBTable::Next(int index, CPtrArray& values)
{
    CQVRunningDB* db = Entry(index);
    // Stepping past the last record is no error in DAO; it only sets the end mark, which has to be
    // tested before reading. Previous does the same with the beginning mark.
    return db && db->MoveNext() && !db->m_pRecordset->IsEOF() && db->ReadRecord(values);
}

BOOL CQVRunningDBTable::Previous(int index, CPtrArray& values)
{
    CQVRunningDB* db = Entry(index);
    return db && db->MovePrevious() && !db->m_pRecordset->IsBOF() && db->ReadRecord(values);
}

BOOL CQVRunningDBTable::Last(int index, CPtrArray& values)
{
    CQVRunningDB* db = Entry(index);
    return db && db->MoveLast() && db->ReadRecord(values);
}

BOOL CQVRunningDBTable::Record(int index, int record, CPtrArray& values)
{
    CQVRunningDB* db = Entry(index);
    return db && db->MoveTo(record) && db->ReadRecord(values);
}

BOOL CQVRunningDBTable::ValueAt(int index, int valueIndex, CCCellValue& value)
{
    CQVRunningDB* db = Entry(index);
    return db && db->SetValueIndex(valueIndex) && db->ReadValue(value);
}

BOOL CQVRunningDBTable::NextValue(int index, CCCellValue& value)
{
    CQVRunningDB* db = Entry(index);
    return db && db->NextValue() && db->ReadValue(value);
}

// Writes to value 0, which for a reference with field and record is the one value it names.
BOOL CQVRunningDBTable::SetValue(int index, const CCCellValue& value)
{
    CQVRunningDB* db = Entry(index);
    return db && db->SetValueIndex(0) && db->WriteValue(value);
}

BOOL CQVRunningDBTable::Size(int index, SIZE& size)
{
    CQVRunningDB* db = Entry(index);
    return db && db->GetSize(size);
}

BOOL CQVRunningDBTable::ItemNames(int index, CStringArray& names)
{
    CQVRunningDB* db = Entry(index);
    if (!db) {
        names.RemoveAll();
        return FALSE;
    }
    return db->GetItemNames(names);
}

CBCommonQueryInfo* CQVRunningDBTable::QueryInfo(int index) const
{
    CQVRunningDB* db = Entry(index);
    return db ? db->m_pQueryInfo.get() : nullptr;
}

// Each entry closes its recordset and database as it is destroyed; pointers from QueryInfo and
// Entry end with it.
void CQVRunningDBTable::CloseAll() { m_entries.clear(); }
