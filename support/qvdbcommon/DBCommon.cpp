/*
 * Describes the tables, views and columns of a database file and builds the SELECT for one of
 * them. The query object asks the database object whether a name exists and which columns it has,
 * so a source is taken first, then filter and sort texts are set against its columns, and finally
 * the source text is produced. Database errors are caught here and become FALSE, 0, null or an
 * empty list. The query object keeps a plain pointer to the database object, which must outlive
 * it.
 */
#include "support/qvdbcommon/DBCommon.h"

#include "support/qvdbcommon/ConditionParser.h"

namespace {

std::u16string Str(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

bool SameName(const std::u16string& a, const CString& b)
{
    if (a.size() != size_t(b.GetLength()))
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (low(a[i]) != low(b[int(i)]))
            return false;
    }
    return true;
}

// Whether a view's text joins selects (a union query).
bool IsCompound(const std::u16string& sql)
{
    // Folding to upper case first lets one spelling of each keyword match a view written in any
    // case.
    std::u16string up;
    for (char16_t c : sql)
        up += c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    for (const char16_t* w : {u" UNION ", u" INTERSECT ", u" EXCEPT ", u"\nUNION", u"\nINTERSECT", u"\nEXCEPT"})
        if (up.find(w) != std::u16string::npos)
            return true;
    return false;
}

dao::Value Text(const CString& s)
{
    dao::Value v;
    v.v.vt = VT_BSTR;
    v.v.bstrVal = SysAllocStringLen(s.GetString(), UINT(s.GetLength()));
    return v;
}

} // namespace

// ---- CBCommonDBInfo ----

CBCommonDBInfo::CBCommonDBInfo(void*, dao::Database* pDatabase) : m_pDatabase(pDatabase) {}

// Closing frees the database only if OpenDatabase created it; one passed to the constructor is
// merely let go.
CBCommonDBInfo::~CBCommonDBInfo() { CloseDatabase(); }

BOOL CBCommonDBInfo::OpenDatabase(LPCWSTR lpszPath, int, int nWritable, int, LPCWSTR)
{
    // Whatever was open is closed before the new path is looked at, so a failed call leaves the
    // object closed, not on its former file.
    CloseDatabase();
    if (!lpszPath || !*lpszPath)
        return FALSE;
    try {
        m_pDatabase = new dao::Database(lpszPath, nWritable == 0);
        m_bOwnsDatabase = true;
        return TRUE;
    } catch (const dao::Error&) {
        m_pDatabase = nullptr;
        return FALSE;
    }
}

void CBCommonDBInfo::CloseDatabase()
{
    if (m_bOwnsDatabase)
        delete m_pDatabase;
    m_pDatabase = nullptr;
    m_bOwnsDatabase = false;
}

BOOL CBCommonDBInfo::GetTables(CStringArray& names)
{
    if (!m_pDatabase)
        return FALSE;
    try {
        for (const auto& n : m_pDatabase->ObjectNames("table"))
            names.Add(CString(n.c_str()));
        return TRUE;
    } catch (const dao::Error&) {
        return FALSE;
    }
}

// An error while listing gives 0, the same answer as for a name that is no view.
int CBCommonDBInfo::QueryKind(const CString& name)
{
    if (!m_pDatabase)
        return 0;
    try {
        for (const auto& n : m_pDatabase->ObjectNames("view"))
            if (SameName(n, name))
                return IsCompound(m_pDatabase->ViewText(n)) ? 11 : 3;
    } catch (const dao::Error&) {
    }
    return 0;
}

BOOL CBCommonDBInfo::GetQueries(int nKind, LPCWSTR lpszName, CStringArray& names)
{
    names.RemoveAll();
    if (!m_pDatabase)
        return FALSE;
    try {
        for (const auto& n : m_pDatabase->ObjectNames("view")) {
            const int kind = IsCompound(m_pDatabase->ViewText(n)) ? 11 : 3;
            if (kind != nKind)
                continue;
            if (lpszName && *lpszName && !SameName(n, lpszName))
                continue;
            names.Add(CString(n.c_str()));
        }
        return TRUE;
    } catch (const dao::Error&) {
        return FALSE;
    }
}

BOOL CBCommonDBInfo::IsTable(const CString& name)
{
    if (!m_pDatabase)
        return FALSE;
    try {
        for (const auto& n : m_pDatabase->ObjectNames("table"))
            if (SameName(n, name))
                return TRUE;
    } catch (const dao::Error&) {
    }
    return FALSE;
}

// Gives an empty list when closed or on an error. The parsers then know no column and refuse every
// non-empty filter or sort text.
std::vector<std::u16string> CBCommonDBInfo::Columns(const CString& name)
{
    if (!m_pDatabase)
        return {};
    try {
        return m_pDatabase->Columns(Str(name));
    } catch (const dao::Error&) {
        return {};
    }
}

CBColData* CBCommonDBInfo::GetFieldInfo(LPCWSTR lpszTable, LPCWSTR lpszField, int)
{
    if (!m_pDatabase || !lpszTable || !lpszField)
        return nullptr;
    std::u16string column;
    // Picks up the stored spelling, so a request for "city" finds the description kept under
    // "City" in the lookup below.
    for (const auto& c : Columns(lpszTable))
        if (SameName(c, lpszField))
            column = c;
    if (column.empty())
        return nullptr;
    auto data = std::make_unique<CBColData>();
    data->m_strName = column.c_str();
    try {
        // The suite keeps value lists and internal types in its own table, when the file has one.
        std::vector<dao::Value> row = m_pDatabase->QueryRow(
            u"SELECT internal_type, value_list FROM qv_fieldinfo WHERE tbl = ? AND col = ?",
            {Text(lpszTable), Text(column.c_str())});
        // Any other row size leaves the defaults: a plain column of internal type 0. The two
        // values are checked separately, so a NULL list does not discard the type.
        if (row.size() == 2) {
            if (row[0].v.vt == VT_I4)
                data->m_nInternalType = row[0].v.lVal;
            if (row[1].v.vt == VT_BSTR && row[1].v.bstrVal && *row[1].v.bstrVal) {
                data->m_nKind = CBColData::kindValueList;
                data->m_strValueList = row[1].v.bstrVal;
            }
        }
    } catch (const dao::Error&) {
        // A file without the suite's table describes plain columns.
    }
    return data.release();
}

int CBCommonDBInfo::GetInternalFieldType(LPCWSTR lpszSource, LPCWSTR lpszField)
{
    // GetFieldInfo gives up ownership of its result, so it is held here to be freed on return.
    std::unique_ptr<CBColData> data(GetFieldInfo(lpszSource, lpszField, 0));
    return data ? data->m_nInternalType : 0;
}

// ---- CBCommonQueryInfo ----

CBCommonQueryInfo::CBCommonQueryInfo(CBCommonDBInfo* pDBInfo, int nType) : m_pDBInfo(pDBInfo), m_nType(nType) {}

CBCommonQueryInfo::~CBCommonQueryInfo() = default;

// Success is 0 here, whereas TakeTable and TakeSource answer 1 for it. After a refusal the earlier
// source stays as it was.
int CBCommonQueryInfo::TakeCompleteQuery(LPCWSTR lpszName, int, int)
{
    if (!m_pDBInfo || !lpszName || m_pDBInfo->QueryKind(lpszName) != 11)
        return 1;
    m_strSource = lpszName;
    m_nSourceKind = 11;
    return 0;
}

int CBCommonQueryInfo::TakeTable(LPCWSTR lpszName) { return TakeSource(lpszName, 1); }

int CBCommonQueryInfo::TakeSource(LPCWSTR lpszName, int nKind)
{
    if (!m_pDBInfo || !lpszName || !*lpszName)
        return 0;
    const CString name(lpszName);
    if (nKind == 1 && m_pDBInfo->IsTable(name)) {
        m_strSource = name;
        m_nSourceKind = 1;
        return 1;
    }
    // Accepts any view, a union included; taken this way it has kind 2, so GetSourceText applies
    // filter and sort to it, which it does not for kind 11.
    if (nKind == 2 && m_pDBInfo->QueryKind(name) != 0) {
        m_strSource = name;
        m_nSourceKind = 2;
        return 1;
    }
    return 0;
}

// Parses just to check the text, then stores the original, which GetSourceText parses again. An
// empty text skips the check and clears the filter, since the grammar has no empty expression. On
// refusal the previous filter stays in place.
BOOL CBCommonQueryInfo::SetFilterText(const CString& text)
{
    if (!text.IsEmpty()) {
        qvdb::Condition c;
        if (!qvdb::ParseFilter(Str(text), m_pDBInfo ? m_pDBInfo->Columns(m_strSource) : std::vector<std::u16string>{},
                               c))
            return FALSE;
    }
    m_strFilterText = text;
    return TRUE;
}

BOOL CBCommonQueryInfo::SetSortText(const CString& text)
{
    if (!text.IsEmpty()) {
        std::u16string order;
        if (!qvdb::ParseSort(Str(text), m_pDBInfo ? m_pDBInfo->Columns(m_strSource) : std::vector<std::u16string>{},
                             order))
            return FALSE;
    }
    m_strSortText = text;
    return TRUE;
}

// On a result other than 0 the text is left untouched. After 2, params may already hold values
// from a filter that did parse, so they are not to be used.
int CBCommonQueryInfo::GetSourceText(CString& text, std::vector<dao::Value>& params)
{
    params.clear();
    if (!m_pDBInfo || m_strSource.IsEmpty() || m_nSourceKind == 0)
        return 1;
    const std::vector<std::u16string> columns = m_pDBInfo->Columns(m_strSource);
    // A table's rows carry their rowid as the first column, ahead of its own columns; a view is
    // selected without one.
    std::u16string sql = m_nSourceKind == 1 ? u"SELECT rowid, * FROM " : u"SELECT * FROM ";
    sql += qvdb::QuoteIdentifier(Str(m_strSource));
    if (m_nSourceKind != 11) {
        std::u16string where;
        // The stored texts are parsed again because these members are public and the source may
        // have changed since they were set.
        for (const CString* f : {&m_strFilterText, &m_strCustomFilter}) {
            if (f->IsEmpty())
                continue;
            qvdb::Condition c;
            if (!qvdb::ParseFilter(Str(*f), columns, c))
                return 2;
            where += (where.empty() ? u"(" : u" AND (") + c.sql + u")";
            // Values are appended in the order in which the filters enter the SQL, so they line up
            // with its question marks.
            for (auto& p : c.params)
                params.push_back(p);
        }
        // Each filter stands in its own brackets, so an OR inside one cannot escape the AND
        // between them: "A = 1 OR B = 2" with "C = 3" gives ("A" = ? OR "B" = ?) AND ("C" = ?).
        if (!where.empty())
            sql += u" WHERE " + where;
        std::u16string order;
        if (!m_strSortText.IsEmpty()) {
            if (!qvdb::ParseSort(Str(m_strSortText), columns, order))
                return 2;
        } else {
            // The list counts only while the sort text is empty. An entry is a sort text itself,
            // so it may carry a direction, and one bad entry fails the whole call.
            for (int i = 0; i < m_sortList.GetSize(); ++i) {
                std::u16string key;
                if (!qvdb::ParseSort(Str(m_sortList[i]), columns, key))
                    return 2;
                order += (order.empty() ? u"" : u", ") + key;
            }
        }
        if (!order.empty())
            sql += u" ORDER BY " + order;
    }
    text = sql.c_str();
    return 0;
}
