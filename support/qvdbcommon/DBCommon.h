// Database, query and column descriptions of the suite's database layer, over DAO.
//
// CBCommonDBInfo opens a database file and lists its tables, queries and columns;
// CBCommonQueryInfo turns a table or query name with a sort and a filter text into the source
// text of a recordset. Sort and filter texts never reach SQL as text: they are parsed with a
// small grammar of their own (ConditionParser.h), field names are checked against the source's
// columns and literals are bound as parameters.
#pragma once

#include "platform/dao/Dao.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

// A column's description.
class CBColData {
public:
    enum { kindPlain = 0, kindValueList = 8 };
    CString m_strName;
    int m_nKind = kindPlain;
    // A value list: its entries separated by line feeds, the first being the list's title.
    CString m_strValueList;
    int m_nInternalType = 0;
};

class CBCommonDBInfo {
public:
    // The engine and database arguments are DAO's; null for both opens files itself.
    explicit CBCommonDBInfo(void* pEngine = nullptr, dao::Database* pDatabase = nullptr);
    ~CBCommonDBInfo();
    CBCommonDBInfo(const CBCommonDBInfo&) = delete;
    CBCommonDBInfo& operator=(const CBCommonDBInfo&) = delete;

    // Opens an existing database file (never creates one). nExclusive is not used (files are
    // shared), nWritable 1 allows writes back, nMustExist is always honoured. The connect
    // text's password, if any, is ignored: SQLite files have none. FALSE when it does not open.
    BOOL OpenDatabase(LPCWSTR lpszPath, int nExclusive, int nWritable, int nMustExist, LPCWSTR lpszConnect);
    void CloseDatabase();
    BOOL IsOpen() const { return m_pDatabase != nullptr; }
    dao::Database* GetDatabase() const { return m_pDatabase; }

    // Appends the table names; FALSE when closed.
    BOOL GetTables(CStringArray& names);
    // Appends the names of the queries of a kind (3 select, 11 union, 2 none in SQLite files)
    // after emptying the array; lpszName, when not empty, keeps that query only.
    BOOL GetQueries(int nKind, LPCWSTR lpszName, CStringArray& names);
    // A column of a table or query (owned by the caller), null when there is none.
    CBColData* GetFieldInfo(LPCWSTR lpszTable, LPCWSTR lpszField, int nFlags);
    // The suite's internal type of a column (256: numbers kept as text), 0 when none is kept.
    int GetInternalFieldType(LPCWSTR lpszSource, LPCWSTR lpszField);

    BOOL IsTable(const CString& name);
    // The query kind of a view (3 or 11), 0 when it is no query.
    int QueryKind(const CString& name);
    std::vector<std::u16string> Columns(const CString& name);

private:
    dao::Database* m_pDatabase = nullptr;
    bool m_bOwnsDatabase = false;
};

class CBCommonQueryInfo {
public:
    // nType is the record's purpose (0: a data reference).
    CBCommonQueryInfo(CBCommonDBInfo* pDBInfo, int nType);
    ~CBCommonQueryInfo();

    // The reference's first preparation: a union query is taken whole (0: done, it takes no
    // sort or filter); anything else answers 1.
    int TakeCompleteQuery(LPCWSTR lpszName, int nReserved, int nDefault);
    // Takes the name as a table: non-zero when it is one.
    int TakeTable(LPCWSTR lpszName);
    // Takes the name as a source of a kind (2 a query, 1 a table): non-zero when it is one.
    int TakeSource(LPCWSTR lpszName, int nKind);
    // Whether the source is a query.
    BOOL IsQuerySource() const { return m_nSourceKind == 2 || m_nSourceKind == 11; }
    const CString& GetSourceName() const { return m_strSource; }
    // The database the record describes (not owned).
    CBCommonDBInfo* GetDBInfo() const { return m_pDBInfo; }

    // FALSE (the text kept unset) when the text does not parse against the source's columns.
    BOOL SetFilterText(const CString& text);
    BOOL SetSortText(const CString& text);
    // The recordset's source text with its parameters: 0 when produced, 1 without a source, 2
    // when a stored sort list entry does not parse.
    int GetSourceText(CString& text, std::vector<dao::Value>& params);
    // Whether writes go back (a table).
    BOOL IsUpdatableSource() const { return m_nSourceKind == 1; }

    // The texts and lists a document keeps with a query (the query-format sheet edits them).
    CString m_strSortText;
    int m_nSortCount = 0;
    CStringArray m_sortList;
    CString m_strFilterText;
    CString m_strCustomFilter;
    int m_nFilterCount = 0;

private:
    CBCommonDBInfo* m_pDBInfo;
    [[maybe_unused]] int m_nType;
    CString m_strSource;
    int m_nSourceKind = 0;
};
