/*
 * Serves data references by mapping each to an index in a table of running entries, which does the
 * reading, stepping and writing. Value and item calls find or open the entry from the reference
 * itself, while record calls rely on the handle from OnRemoteOpenRef and ignore the reference. The
 * validity check and the listing of data sources work outside the table, opening the database
 * briefly for themselves.
 */
#include "libs/qvcore/database/QVDBManager.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "platform/mfc/Array.h"
#include "support/qvcells/CellValue.h"
#include "support/qvdbcommon/DBCommon.h"

namespace {

const CCRemoteRef* Remote(const CCRef* ref) { return dynamic_cast<const CCRemoteRef*>(ref); }

// Handle 1 is index 0. The failure handle 0 becomes -1 and reaches the table methods unfiltered,
// so they must cope with it.
int IndexOf(WORD handle) { return int(handle) - 1; }

} // namespace

CQVDBManager::CQVDBManager() : m_ctx(nullptr, &cells::user_LCTX()) {}

// Closed in the body, while the manager that the table points back to is still whole.
CQVDBManager::~CQVDBManager() { m_table.CloseAll(); }

BOOL CQVDBManager::IsValidRemoteRef(const CCRef* ref, DWORD)
{
    const CCRemoteRef* r = Remote(ref);
    // Only the path is judged, by really opening the database; table, field and record are not
    // looked at.
    return r && qvdsref::IsDatabase(qvdsref::GetPath(*r));
}

BOOL CQVDBManager::OnRemoteIsValidRef(const CCRef* ref)
{
    const CCRemoteRef* r = Remote(ref);
    // Goes further than IsValidRemoteRef: the entry is opened and stays in the table for later
    // calls.
    return r && m_table.FindOrOpen(*r) >= 0;
}

WORD CQVDBManager::OnRemoteOpenRef(const CCRef* ref)
{
    const CCRemoteRef* r = Remote(ref);
    if (!r)
        return 0;
    const int index = m_table.FindOrOpen(*r);
    // The shift by one keeps 0 free for failure. Index 65534 gives the last handle, 65535; the
    // next index would wrap to 0 and is refused.
    return index < 0 || index >= 0xFFFF ? WORD(0) : WORD(index + 1);
}

BOOL CQVDBManager::OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int index)
{
    const CCRemoteRef* r = Remote(ref);
    const int at = r ? m_table.FindOrOpen(*r) : -1;
    return at >= 0 && m_table.ValueAt(at, index, value);
}

BOOL CQVDBManager::OnRemoteSetSourceValue(const CCRef* ref, const CCCellValue& value)
{
    const CCRemoteRef* r = Remote(ref);
    const int at = r ? m_table.FindOrOpen(*r) : -1;
    return at >= 0 && m_table.SetValue(at, value);
}

BOOL CQVDBManager::OnRemoteSetValueInCompound(const CCRef* ref, LPCWSTR field, DWORD record, const CCCellValue& value)
{
    const CCRemoteRef* r = Remote(ref);
    // Records count from 1. A 0 would become -1 below, which Rebuild takes as "no record".
    if (!r || !field || record == 0)
        return FALSE;
    // A private copy, so the caller's compound reference is not changed.
    CCRemoteRef one(r->GetName().view(), r->GetItem().view());
    // Narrows the copy to one field of one record: record 3 goes in as index 2, and Rebuild writes
    // it back as 3.
    qvdsref::Rebuild(one, qvdsref::GetTable(*r), qvdsref::GetSort(*r), qvdsref::GetFilter(*r), field,
                     int(record) - 1);
    const int at = m_table.FindOrOpen(one);
    return at >= 0 && m_table.SetValue(at, value);
}

BOOL CQVDBManager::OnRemoteGetItems(const CCRef* ref, CStringArray& items)
{
    const CCRemoteRef* r = Remote(ref);
    const int at = r ? m_table.FindOrOpen(*r) : -1;
    if (at < 0) {
        // Cleared so that a failed call does not leave names from an earlier one.
        items.RemoveAll();
        return FALSE;
    }
    return m_table.ItemNames(at, items);
}

BOOL CQVDBManager::OnRemoteGetFirstRecord(const CCRef*, WORD handle, CPtrArray& values)
{
    return m_table.First(IndexOf(handle), values);
}

BOOL CQVDBManager::OnRemoteGetNextRecord(const CCRef*, WORD handle, CPtrArray& values)
{
    return m_table.Next(IndexOf(handle), values);
}

BOOL CQVDBManager::OnRemoteGetPreviousRecord(const CCRef*, WORD handle, CPtrArray& values)
{
    return m_table.Previous(IndexOf(handle), values);
}

BOOL CQVDBManager::OnRemoteGetLastRecord(const CCRef*, WORD handle, CPtrArray& values)
{
    return m_table.Last(IndexOf(handle), values);
}

BOOL CQVDBManager::OnRemoteGetRecord(const CCRef*, WORD handle, DWORD record, CPtrArray& values)
{
    // Record 1 is index 0; record 0 is refused before the subtraction.
    return record >= 1 && m_table.Record(IndexOf(handle), int(record) - 1, values);
}

BOOL CQVDBManager::OnRemoteRefSize(const CCRef*, WORD handle, SIZE& size)
{
    return m_table.Size(IndexOf(handle), size);
}

BOOL CQVDBManager::OnRemoteNextValue(const CCRef*, WORD handle, CCCellValue& value)
{
    return m_table.NextValue(IndexOf(handle), value);
}

// TRUE needs an openable database, a table, a field and a record. A missing record gives index -1
// and a malformed one throws; both end as FALSE.
BOOL CQVDBManager::OnRemoteIsSingleValue(const CCRef* ref)
{
    const CCRemoteRef* r = Remote(ref);
    if (!r || !IsValidRemoteRef(ref) || qvdsref::GetTable(*r).IsEmpty() || qvdsref::GetFieldName(*r).IsEmpty())
        return FALSE;
    try {
        return qvdsref::GetRecordIndex(*r) >= 0;
    } catch (const CQVBadRecordNumber&) {
        return FALSE;
    }
}

BOOL CQVDBManager::OnRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds)
{
    out.RemoveAll();
    const CCRemoteRef* r = Remote(ref);
    if (!r)
        return FALSE;
    try {
        CBCommonDBInfo db(nullptr, nullptr);
        if (!db.OpenDatabase(qvdsref::GetPath(*r), 0, 1, 1, u";pwd="))
            return FALSE;
        // Adds the non-empty names in the order delivered, without removing duplicates.
        auto append = [&out](const CStringArray& names) {
            for (int i = 0; i < names.GetSize(); ++i)
                if (!names[i].IsEmpty())
                    out.Add(names[i]);
        };
        // The kinds are bits and can be combined: 5 lists the tables first and then the group
        // under bit 4.
        if (kinds & 1) {
            CStringArray tables;
            db.GetTables(tables);
            append(tables);
        }
        if (kinds & 2) {
            CStringArray scratch;
            db.GetQueries(3, u"", scratch);
            append(scratch);
            db.GetQueries(11, u"", scratch);
            append(scratch);
        }
        if (kinds & 4) {
            CStringArray second;
            db.GetQueries(2, u"", second);
            append(second);
        }
        db.CloseDatabase();
        return TRUE;
    } catch (...) {
        // Names gathered before the exception are dropped, so a failure never returns a partial
        // list.
        out.RemoveAll();
        return FALSE;
    }
}

CBCommonQueryInfo* CQVDBManager::GetQueryInfo(WORD handle) { return m_table.QueryInfo(IndexOf(handle)); }

CQVDBManager* QVGetDBManager()
{
    // Lives as long as the process (the module state refers to it).
    static CQVDBManager* manager = new CQVDBManager;
    return manager;
}
