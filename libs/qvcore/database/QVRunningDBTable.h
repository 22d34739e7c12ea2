// The open data references of the database manager: one entry per distinct reference, each
// with its database, query record and recordset, answering by index (handle − 1).
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Ref.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCCellValue;
class CPtrArray;
class CStringArray;
class CBCommonDBInfo;
class CBCommonQueryInfo;
class CQVDBManager;
class CQVDoc;
namespace dao {
class Recordset;
}

class CQVRunningDB {
public:
    CQVRunningDB();
    // Closes the recordset and the database.
    virtual ~CQVRunningDB();

    // Opens the database, prepares the query and opens the recordset; FALSE when any fails.
    BOOL Open(const CCRemoteRef& ref, CQVDoc* pDoc);
    BOOL MoveFirst();
    BOOL MoveNext();
    BOOL MovePrevious();
    BOOL MoveLast();
    BOOL MoveTo(int record);
    // The current record's values (new CCCellValue objects for the caller).
    BOOL ReadRecord(CPtrArray& values);
    BOOL SetValueIndex(int index);
    BOOL NextValue();
    BOOL ReadValue(CCCellValue& value);
    BOOL WriteValue(const CCCellValue& value);
    BOOL GetSize(SIZE& size);
    BOOL GetItemNames(CStringArray& names);
    // The same reference (see the source for the rule); FALSE when its record is unreadable.
    BOOL Matches(const CCRemoteRef& ref, int recordIndex, bool hasRecord) const;

    int m_nPosition = 0;
    int m_bNotStarted = 1;
    CCRemoteRef m_ref;
    CString m_strFieldName;
    int m_nFixedRecord = -1;
    std::unique_ptr<CBCommonDBInfo> m_pDBInfo;
    std::unique_ptr<CBCommonQueryInfo> m_pQueryInfo;
    std::unique_ptr<dao::Recordset> m_pRecordset;

    // How many stored column formats this entry has parsed (one per column that keeps one).
    int FormatParsesForTesting() const { return m_nFormatParses; }

private:
    BOOL Prepare(const CCRemoteRef& ref, CQVDoc* pDoc);
    std::map<std::u16string, int> m_internalTypes;
    // The column formats the file keeps, by field, parsed at the first record read; empty for a
    // column without one or with one that cannot be read.
    void ReadColumnFormats();
    std::vector<std::optional<CCNumberFormat>> m_formats;
    bool m_bFormatsRead = false;
    int m_nFormatParses = 0;
    int ValuesPerRecord() const;
};

class CQVRunningDBTable {
public:
    explicit CQVRunningDBTable(CQVDBManager* pManager) : m_pManager(pManager) {}
    ~CQVRunningDBTable();

    int Find(const CCRemoteRef& ref) const;
    // The entry's index, rewound when it was open; -1 when it cannot be opened.
    int FindOrOpen(const CCRemoteRef& ref);
    BOOL First(int index, CPtrArray& values);
    BOOL Next(int index, CPtrArray& values);
    BOOL Previous(int index, CPtrArray& values);
    BOOL Last(int index, CPtrArray& values);
    BOOL Record(int index, int record, CPtrArray& values);
    BOOL ValueAt(int index, int valueIndex, CCCellValue& value);
    BOOL NextValue(int index, CCCellValue& value);
    BOOL SetValue(int index, const CCCellValue& value);
    BOOL Size(int index, SIZE& size);
    BOOL ItemNames(int index, CStringArray& names);
    CBCommonQueryInfo* QueryInfo(int index) const;
    void CloseAll();
    int GetCount() const { return int(m_entries.size()); }
    CQVRunningDB* Entry(int index) const;

private:
    CQVDBManager* m_pManager;
    std::vector<std::unique_ptr<CQVRunningDB>> m_entries;
};
