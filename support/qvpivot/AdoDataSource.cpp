/*
 * Feeds a pivot from a table or view of an SQLite database file, and saves and restores the choice
 * of file and table. The connection string is only stored at first; connect opens the file when a
 * method needs it, and later calls share that handle until the string changes. A table name is
 * looked up in the database's own list before it is put into an SQL text, and it is quoted there.
 * Row reading maps the columns asked for onto those the table has and hands each row to a
 * callback.
 */
#include "support/qvpivot/AdoDataSource.h"

#include "support/qvpivot/PivotRecords.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <sqlite3.h>

#include <algorithm>

namespace orvanta::pivot {

namespace {

// Strips blanks and tabs at both ends only, so the inner blank of "Data Source" stays.
std::u16string Trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return std::u16string(s);
}

// Ignores case for the letters A to Z alone; other characters have to match exactly.
bool SameKey(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Items of a connection string as key and value.
std::vector<std::pair<std::u16string, std::u16string>> Items(const CString& connection)
{
    std::vector<std::pair<std::u16string, std::u16string>> items;
    std::u16string_view s(connection.str());
    while (!s.empty()) {
        const size_t end = s.find(u';');
        const std::u16string_view item = s.substr(0, end);
        // Only the first "=" divides key from value, so "DBQ = a=b" gives "DBQ" and "a=b". An item
        // without one becomes a key with an empty value, and blank items, as after a closing
        // semicolon, are skipped.
        const size_t eq = item.find(u'=');
        if (eq != std::u16string_view::npos)
            items.emplace_back(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)));
        else if (!Trim(item).empty())
            items.emplace_back(Trim(item), std::u16string());
        // Must come before the remove_prefix: npos + 1 wraps to 0, so nothing would be removed and
        // the loop would never end.
        if (end == std::u16string_view::npos)
            break;
        s.remove_prefix(end + 1);
    }
    return items;
}

// Makes an SQL identifier: a quote inside the name is doubled, so a"b becomes "a""b" and cannot
// end the identifier early. Going byte by byte is fine in UTF-8, where no part of a longer
// character equals a quote.
std::string Quoted(const CString& name)
{
    std::string out = "\"";
    for (char c : qvwin::ToUtf8(name.str())) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// The text is asked for before its size, as that call converts the value to UTF-16 and the size
// then refers to that form. It is copied at once because SQLite's pointer lasts only until the
// next step or finalize. NULL gives an empty string.
CString ColumnText(sqlite3_stmt* st, int i)
{
    const void* p = sqlite3_column_text16(st, i);
    const int bytes = sqlite3_column_bytes16(st, i);
    if (!p)
        return CString();
    return CString(std::u16string(static_cast<const char16_t*>(p), size_t(bytes) / 2));
}

// Record types in the saved form, shared by write and read; with other values, sources already
// saved could no longer be read.
enum : WORD { kAdoSource = 4117, kConnection = 4119, kSelected = 4120 };

} // namespace

// Owns the database handle. Statements have to be finalized before it goes, since sqlite3_close
// refuses to close a handle that still has some.
struct CADODataSource::Connection {
    sqlite3* db = nullptr;
    ~Connection()
    {
        // SQLite usually supplies a handle even when opening fails, so this also cleans up after a
        // failed connect.
        if (db)
            sqlite3_close(db);
    }
    // Tables and views by name.
    std::vector<CString> sources()
    {
        std::vector<CString> names;
        sqlite3_stmt* st = nullptr;
        // SQLite's own tables, such as sqlite_sequence, stay out of the list. If the query cannot
        // be prepared the list is empty, and hasSource then finds nothing.
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                   "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                               -1, &st, nullptr) != SQLITE_OK)
            return names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names.push_back(ColumnText(st, 0));
        sqlite3_finalize(st);
        return names;
    }
    // Reads the list anew on each call, so a table dropped since it was selected is noticed.
    bool hasSource(const CString& name)
    {
        const auto names = sources();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Column names and declared types of a checked source.
    std::vector<std::pair<CString, std::string>> columns(const CString& source)
    {
        std::vector<std::pair<CString, std::string>> out;
        sqlite3_stmt* st = nullptr;
        // The statement is prepared but never stepped: names and declared types are known without
        // reading a row, for views too.
        const std::string sql = "SELECT * FROM " + Quoted(source) + " LIMIT 0";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const char* decl = sqlite3_column_decltype(st, i);
            // An expression in a view has no declared type and gets an empty one. Capitals let
            // readRows search for a type name however the table spelled it.
            std::string type = decl ? decl : "";
            std::transform(type.begin(), type.end(), type.begin(), [](char c) { return char(std::toupper(c)); });
            const void* name = sqlite3_column_name16(st, i);
            out.emplace_back(CString(name ? static_cast<const char16_t*>(name) : u""), type);
        }
        sqlite3_finalize(st);
        return out;
    }
};

CADODataSource::CADODataSource() = default;
CADODataSource::~CADODataSource() = default;

// The open database is not shared; the copy opens its own when first used.
std::unique_ptr<CPivotDataSource> CADODataSource::clone() const
{
    auto copy = std::make_unique<CADODataSource>();
    copy->m_connection = m_connection;
    copy->m_selected = m_selected;
    return copy;
}

// Shows no dialog. S_FALSE also passes SUCCEEDED, so a caller has to compare with S_OK to learn
// whether a connection is set.
HRESULT CADODataSource::browseForDataSource()
{
    return m_connection.empty() ? S_FALSE : S_OK;
}

// Rebuilds the string from its items, so blanks around keys and values go as well: "DBQ=a.db;
// pwd=x ;ReadOnly" becomes "DBQ=a.db;ReadOnly".
CString CADODataSource::WithoutPassword(const CString& connection)
{
    std::u16string out;
    for (const auto& [key, value] : Items(connection)) {
        if (SameKey(key, u"Password") || SameKey(key, u"Pwd"))
            continue;
        if (!out.empty())
            out += u';';
        out += key;
        if (!value.empty())
            out += u'=' + value;
    }
    return CString(std::move(out));
}

// Closing the old database makes the next connect open the new file. The selected table stays as
// it was and is checked again when it is used.
void CADODataSource::setConnectionString(const CString& connection)
{
    m_connection = WithoutPassword(connection);
    m_db.reset();
}

// The first of the three keys in the string wins, even with an empty value. The result is UTF-8,
// which sqlite3_open_v2 expects.
std::string CADODataSource::FileOf(const CString& connection)
{
    for (const auto& [key, value] : Items(connection))
        if (SameKey(key, u"Data Source") || SameKey(key, u"DBQ") || SameKey(key, u"Database"))
            return qvwin::ToUtf8(value);
    return {};
}

// The returned pointer belongs to m_db and is valid until the connection string is set again. When
// it is null, hr holds the error.
CADODataSource::Connection* CADODataSource::connect(HRESULT& hr)
{
    hr = S_OK;
    if (m_db)
        return m_db.get();
    const std::string file = FileOf(m_connection);
    if (file.empty()) {
        hr = E_FAIL;
        return nullptr;
    }
    // Opening alone does not read the file, so the small query is what turns away a file that is
    // no database. On failure c closes its handle and m_db stays empty, so the next call tries
    // again.
    auto c = std::make_unique<Connection>();
    // Read-only and never created: a wrong name must not leave an empty database behind.
    if (sqlite3_open_v2(file.c_str(), &c->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_exec(c->db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        hr = E_FAIL;
        return nullptr;
    }
    m_db = std::move(c);
    return m_db.get();
}

HRESULT CADODataSource::getAvailableDSNames(std::vector<CString>& names, DWORD)
{
    HRESULT hr = S_OK;
    Connection* c = connect(hr);
    if (!c)
        return hr;
    const auto found = c->sources();
    // Found names are added behind whatever the caller's list already holds.
    names.insert(names.end(), found.begin(), found.end());
    return S_OK;
}

HRESULT CADODataSource::selectPVSource(const CString& name)
{
    HRESULT hr = S_OK;
    Connection* c = connect(hr);
    if (!c)
        return hr;
    // The check comes before the assignment, so an unknown name leaves the earlier selection in
    // place.
    if (!c->hasSource(name))
        return E_INVALIDARG;
    m_selected = name;
    return S_OK;
}

HRESULT CADODataSource::getFieldNames(std::vector<CString>& names)
{
    if (!ValidateE() || m_selected.empty())
        return E_UNEXPECTED;
    return getFieldNames(m_selected, names);
}

HRESULT CADODataSource::getFieldNames(const CString& table, std::vector<CString>& names)
{
    HRESULT hr = S_OK;
    Connection* c = connect(hr);
    if (!c)
        return hr;
    if (!c->hasSource(table))
        return E_INVALIDARG;
    for (const auto& col : c->columns(table))
        names.push_back(col.first);
    return S_OK;
}

// A failure also gives 0, the same as no columns.
int CADODataSource::getColumnsCount()
{
    std::vector<CString> names;
    return SUCCEEDED(getFieldNames(names)) ? int(names.size()) : 0;
}

int CADODataSource::getRowCount()
{
    HRESULT hr = S_OK;
    Connection* c = connect(hr);
    if (!c || !c->hasSource(m_selected))
        return 0;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT COUNT(*) FROM " + Quoted(m_selected);
    int n = 0;
    if (sqlite3_prepare_v2(c->db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    // SQLite accepts a null statement here, so a failed prepare needs no branch of its own.
    sqlite3_finalize(st);
    return n;
}

// Each row handed to the sink has one entry per requested column, in the caller's order. The
// pointers are good only during that call, because the next row replaces the values; the sink has
// to copy what it keeps.
HRESULT CADODataSource::readRows(const std::vector<CString>& columns, const RowSink& sink)
{
    HRESULT hr = S_OK;
    Connection* c = connect(hr);
    if (!c)
        return hr;
    if (!c->hasSource(m_selected))
        return E_UNEXPECTED;
    const auto known = c->columns(m_selected);
    // Only columns the source has are selected; the others stay null for the caller.
    std::vector<int> slot(columns.size(), -1);
    std::vector<bool> currency;
    std::string list;
    int selected = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == columns[i]; });
        if (it == known.end())
            continue;
        if (selected)
            list += ',';
        list += Quoted(columns[i]);
        // Matches part of the declared type, so SMALLMONEY counts as currency too.
        currency.push_back(it->second.find("CURRENCY") != std::string::npos || it->second.find("MONEY") != std::string::npos);
        slot[i] = selected++;
    }
    // Selecting a plain NULL still returns one result per table row, so the sink is called the
    // right number of times with null entries.
    if (!selected)
        list = "NULL";
    const std::string sql = "SELECT " + list + " FROM " + Quoted(m_selected);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c->db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return E_FAIL;
    std::vector<std::unique_ptr<CPivotValue>> values(size_t(std::max(selected, 0)));
    std::vector<const CPivotValue*> row(columns.size());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < selected; ++i) {
            // SQLite stores a type with each value and not with the column, so it is asked for in
            // every row. A currency column takes priority over the integer and float cases.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, i);
                if (currency[size_t(i)])
                    values[size_t(i)] = std::make_unique<CCurrencyPivotValue>(v);
                else if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
                    values[size_t(i)] = std::make_unique<CIntPivotValue>(v);
                else
                    values[size_t(i)] = std::make_unique<CDblPivotValue>(v);
                break;
            }
            case SQLITE_NULL:
                values[size_t(i)] = std::make_unique<CEmptyPivotValue>();
                break;
            default:
                values[size_t(i)] = std::make_unique<CTextPivotValue>(ColumnText(st, i));
            }
        }
        // A null pointer means the source has no such column, while a NULL in the database arrives
        // as an empty value object.
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = slot[i] < 0 ? nullptr : values[size_t(slot[i])].get();
        sink(row);
    }
    sqlite3_finalize(st);
    // The loop also ends on an error midway. The sink has then already received some rows, so
    // E_FAIL means the data is incomplete.
    return rc == SQLITE_DONE ? S_OK : E_FAIL;
}

// Connection and selection go first and the records of dowrite last, all inside one outer record.
// read relies on this order, as it takes everything from the first record it does not know as
// belonging to doread.
void CADODataSource::write(std::vector<BYTE>& out) const
{
    PivotRecordWriter w(out);
    w.open(kAdoSource);
    w.stringRecord(kConnection, WithoutPassword(m_connection));
    w.stringRecord(kSelected, m_selected);
    dowrite(out);
    w.close();
}

PivotReadResult CADODataSource::read(std::span<const BYTE> bytes)
{
    PivotRecordReader outer(bytes);
    const auto rec = outer.next();
    if (!rec)
        return {"record runs past the end", outer.offset()};
    if (rec->type != kAdoSource)
        return {"not a database source", rec->offset};
    // The body starts 8 bytes after its record, and passing that position on keeps error offsets
    // relative to the whole input.
    PivotRecordReader inner(rec->body, rec->offset + 8);
    CString connection, selected;
    std::span<const BYTE> own;
    while (auto r = inner.next()) {
        if (r->type == kConnection)
            connection = PivotCursor(r->body).rest();
        else if (r->type == kSelected)
            selected = PivotCursor(r->body).rest();
        else if (own.empty())
            own = rec->body.subspan(r->offset - rec->offset - 8);
    }
    // next gives nothing both at the end and on a damaged record; only failed tells them apart.
    if (inner.failed())
        return {"record runs past the source", inner.offset()};
    // Runs before the members are set, so if doread fails the old connection and selection remain.
    if (!own.empty()) {
        auto result = doread(own);
        if (!result)
            return result;
    }
    // Going through the setter drops a password found in the saved string and closes a database
    // still open. The file itself is not opened here, so a missing one shows up only on first use.
    setConnectionString(connection);
    m_selected = selected;
    return {};
}

} // namespace orvanta::pivot
