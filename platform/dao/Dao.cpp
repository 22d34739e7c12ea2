/*
 * Opens an SQLite file and serves its rows through recordsets and fields. SQL and names are turned
 * from UTF-16 into UTF-8 on the way in and back on the way out, and values travel as VARIANTs. A
 * query is run to its end when it is opened, so moving about afterwards touches memory alone. A
 * change starts with Edit or AddNew, goes through Field::SetValue into a row buffer and reaches
 * the file in Update, which writes the fields marked as set. A recordset keeps a plain pointer to
 * its database, which must outlive its use for writing.
 */
#include "platform/dao/Dao.h"

#include "platform/win/Path.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace dao {

namespace {

std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Joins a surrogate pair into one code point and steps over its second half. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80. The size
        // is tested before s[i + 1] is read.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf16(const unsigned char* s, int n)
{
    std::u16string out;
    for (int i = 0; i < n;) {
        unsigned char b = s[i];
        char32_t c;
        int len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else {
            c = b & 0x07;
            len = 4;
        }
        // A sequence cut off by the end of the text gives one replacement character and ends the
        // loop; without this the bytes after n would be read.
        if (i + len > n) {
            out += u'\uFFFD';
            break;
        }
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::u16string Message(sqlite3* db)
{
    // The text belongs to the connection and later calls replace it, so it is copied at once.
    // Callers that close db take the message first.
    const char* m = db ? sqlite3_errmsg(db) : "database error";
    return Utf16(reinterpret_cast<const unsigned char*>(m), int(std::char_traits<char>::length(m)));
}

[[noreturn]] void Fail(sqlite3* db) { throw Error(E_FAIL, Message(db)); }

// Finalizes the statement on each way out of a function, a throw included; SQLite accepts null
// here when the prepare failed.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

void Bind(sqlite3* db, sqlite3_stmt* st, const std::vector<Value>& params)
{
    // SQLite numbers parameters from 1. One value too many fails with a range error, while a
    // parameter left without a value reads as NULL.
    int i = 1;
    for (const Value& p : params) {
        const VARIANT& v = p.v;
        int rc;
        switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL:
            rc = sqlite3_bind_null(st, i);
            break;
        case VT_I2:
            rc = sqlite3_bind_int(st, i, v.iVal);
            break;
        case VT_I4:
            rc = sqlite3_bind_int(st, i, v.lVal);
            break;
        case VT_I8:
            rc = sqlite3_bind_int64(st, i, v.llVal);
            break;
        case VT_BOOL:
            rc = sqlite3_bind_int(st, i, v.boolVal ? 1 : 0);
            break;
        case VT_R8:
            rc = sqlite3_bind_double(st, i, v.dblVal);
            break;
        case VT_R4:
            rc = sqlite3_bind_double(st, i, v.fltVal);
            break;
        default: {
            VARIANT t;
            VariantInit(&t);
            if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR)))
                throw Error(DISP_E_TYPEMISMATCH, u"A value of this kind cannot be stored.");
            std::string u = Utf8(t.bstrVal ? std::u16string(t.bstrVal) : std::u16string());
            VariantClear(&t);
            // SQLITE_TRANSIENT has SQLite copy the text, as u is gone before the statement runs.
            rc = sqlite3_bind_text(st, i, u.c_str(), int(u.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            Fail(db);
        ++i;
    }
}

Value ColumnValue(sqlite3_stmt* st, int c)
{
    Value out;
    // The type is asked for each value, since SQLite lets the rows of one column hold different
    // types.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: {
        long long n = sqlite3_column_int64(st, c);
        // Integers that do not fit 32 bits become doubles: 3000000000 is returned as VT_R8, and
        // beyond 2^53 the last digits can be lost.
        if (n >= INT32_MIN && n <= INT32_MAX) {
            out.v.vt = VT_I4;
            out.v.lVal = LONG(n);
        } else {
            out.v.vt = VT_R8;
            out.v.dblVal = double(n);
        }
        break;
    }
    case SQLITE_FLOAT:
        out.v.vt = VT_R8;
        out.v.dblVal = sqlite3_column_double(st, c);
        break;
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert the value and the
        // length must be that of the UTF-8 form.
        const unsigned char* text = sqlite3_column_text(st, c);
        const int n = sqlite3_column_bytes(st, c);
        int ascii = 0;
        while (ascii < n && text[ascii] < 0x80)
            ++ascii;
        out.v.vt = VT_BSTR;
        if (ascii == n) { // most text: widened straight into the string
            out.v.bstrVal = SysAllocStringLen(nullptr, UINT(n));
            if (out.v.bstrVal)
                std::copy(text, text + n, out.v.bstrVal);
        } else {
            std::u16string t = Utf16(text, n);
            out.v.bstrVal = SysAllocStringLen(t.data(), UINT(t.size()));
        }
        break;
    }
    case SQLITE_NULL:
        out.v.vt = VT_NULL;
        break;
    default:
        out.v.vt = VT_EMPTY; // binary columns carry no value the suite shows
    }
    return out;
}

// Names cannot be bound as parameters, so they are put into the SQL quoted, with inner quotes
// doubled: a"b becomes "a""b".
std::u16string QuoteIdentifier(const std::u16string& name)
{
    std::u16string q = u"\"";
    for (char16_t c : name) {
        if (c == u'"')
            q += u'"';
        q += c;
    }
    return q + u"\"";
}

} // namespace

Value::Value(const Value& o)
{
    VariantInit(&v);
    VariantCopy(&v, &o.v);
}

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        VariantClear(&v);
        VariantCopy(&v, &o.v);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept
{
    if (this != &o) {
        VariantClear(&v);
        v = o.v;
        // The struct copy moved ownership of the contents, so the source is emptied without being
        // cleared; otherwise both would free the same string.
        VariantInit(&o.v);
    }
    return *this;
}

struct DatabaseContext {
    sqlite3* db = nullptr;
    bool readOnly = true;
};

Database::Database(const std::u16string& path, bool readOnly) : m_ctx(std::make_unique<DatabaseContext>())
{
    // The suite names files in Windows form (backslashes, drive letters), as everywhere else.
    const std::string file = qvwin::ToLinuxPath(path);
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
        throw Error(E_FAIL, u"The database file does not exist.");
    if (!S_ISREG(st.st_mode))
        throw Error(E_FAIL, u"The database path is not a file.");
    m_ctx->readOnly = readOnly;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Neither flag set allows creating a file. SQLite usually hands out a handle even when opening
    // fails, so the message is read from it and it is closed here: the destructor does not run for
    // a constructor that throws.
    if (sqlite3_open_v2(file.c_str(), &m_ctx->db, flags, nullptr) != SQLITE_OK) {
        std::u16string m = Message(m_ctx->db);
        sqlite3_close(m_ctx->db);
        m_ctx->db = nullptr;
        throw Error(E_FAIL, m);
    }
    sqlite3_busy_timeout(m_ctx->db, 2000);
    // A file that is no database fails here rather than at the first query.
    Statement s;
    if (sqlite3_prepare_v2(m_ctx->db, "SELECT count(*) FROM sqlite_master", -1, &s.s, nullptr) != SQLITE_OK ||
        sqlite3_step(s.s) != SQLITE_ROW) {
        std::u16string m = Message(m_ctx->db);
        // sqlite3_close refuses while a statement is open, so the statement goes first. Setting it
        // to null keeps the destructor of s from finalizing it again.
        sqlite3_finalize(s.s);
        s.s = nullptr;
        sqlite3_close(m_ctx->db);
        m_ctx->db = nullptr;
        throw Error(E_FAIL, m);
    }
}

Database::~Database()
{
    if (m_ctx && m_ctx->db)
        sqlite3_close_v2(m_ctx->db);
}

bool Database::IsReadOnly() const { return m_ctx->readOnly; }

std::vector<std::u16string> Database::ObjectNames(const char* kind)
{
    std::vector<std::u16string> out;
    Statement s;
    // In LIKE a plain underscore matches one character of any kind, hence the escape: without it
    // the pattern qv_% would also hide a table named qvalues. Names with the sqlite_ or qv_ prefix
    // are left out.
    if (sqlite3_prepare_v2(m_ctx->db,
                           "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                           "AND name NOT LIKE 'qv\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &s.s, nullptr) != SQLITE_OK)
        Fail(m_ctx->db);
    sqlite3_bind_text(s.s, 1, kind, -1, SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW)
        out.push_back(Utf16(sqlite3_column_text(s.s, 0), sqlite3_column_bytes(s.s, 0)));
    if (rc != SQLITE_DONE)
        Fail(m_ctx->db);
    return out;
}

std::u16string Database::ViewText(const std::u16string& name)
{
    Value n;
    n.v.vt = VT_BSTR;
    n.v.bstrVal = SysAllocString(name.c_str());
    std::vector<Value> row = QueryRow(u"SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?", {n});
    if (row.empty() || row[0].v.vt != VT_BSTR || !row[0].v.bstrVal)
        return {};
    return row[0].v.bstrVal;
}

std::vector<std::u16string> Database::Columns(const std::u16string& name)
{
    std::vector<std::u16string> out;
    Statement s;
    // The statement is prepared but not run, since the column names are known by then. A name that
    // cannot be queried gives an empty list, not an error.
    const std::string sql = Utf8(u"SELECT * FROM " + QuoteIdentifier(name) + u" LIMIT 0");
    if (sqlite3_prepare_v2(m_ctx->db, sql.c_str(), -1, &s.s, nullptr) != SQLITE_OK)
        return out;
    for (int c = 0; c < sqlite3_column_count(s.s); ++c) {
        const char* n = sqlite3_column_name(s.s, c);
        out.push_back(Utf16(reinterpret_cast<const unsigned char*>(n), int(std::char_traits<char>::length(n))));
    }
    return out;
}

void Database::Execute(const std::u16string& sql, const std::vector<Value>& params)
{
    Statement s;
    const std::string text = Utf8(sql);
    if (sqlite3_prepare_v2(m_ctx->db, text.c_str(), -1, &s.s, nullptr) != SQLITE_OK)
        Fail(m_ctx->db);
    Bind(m_ctx->db, s.s, params);
    if (sqlite3_step(s.s) != SQLITE_DONE)
        Fail(m_ctx->db);
}

std::vector<Value> Database::QueryRow(const std::u16string& sql, const std::vector<Value>& params)
{
    Statement s;
    const std::string text = Utf8(sql);
    if (sqlite3_prepare_v2(m_ctx->db, text.c_str(), -1, &s.s, nullptr) != SQLITE_OK)
        Fail(m_ctx->db);
    Bind(m_ctx->db, s.s, params);
    // Holds the first row, and stays empty if there is none; further rows are not read.
    std::vector<Value> out;
    int rc = sqlite3_step(s.s);
    if (rc == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s.s); ++c)
            out.push_back(ColumnValue(s.s, c));
    else if (rc != SQLITE_DONE)
        Fail(m_ctx->db);
    return out;
}

std::unique_ptr<Recordset> Database::OpenRecordset(const std::u16string& sql, const std::vector<Value>& params, int,
                                                   const std::u16string& source, bool writable)
{
    Statement s;
    const std::string text = Utf8(sql);
    // Receives the place where the first statement ends. Text left there is refused, and so is an
    // empty source, for which SQLite leaves the statement null.
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_ctx->db, text.c_str(), -1, &s.s, &tail) != SQLITE_OK)
        Fail(m_ctx->db);
    // One statement, and one that only reads.
    if (!s.s || (tail && *tail) || !sqlite3_stmt_readonly(s.s))
        throw Error(E_INVALIDARG, u"The source is not a single query.");
    Bind(m_ctx->db, s.s, params);
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_db = this;
    rs->m_source = source;
    rs->m_writable = writable && !m_ctx->readOnly;
    // This follows the request and not m_writable, because the SQL of a writable request has to
    // select the rowid first. On a read-only database that column must still be skipped, or the
    // fields would shift by one.
    const int first = writable ? 1 : 0; // the rowid comes first and is no field
    const int columns = sqlite3_column_count(s.s);
    for (int c = first; c < columns; ++c) {
        Field f;
        f.m_rs = rs.get();
        f.m_index = c - first;
        const char* n = sqlite3_column_name(s.s, c);
        f.m_name = Utf16(reinterpret_cast<const unsigned char*>(n), int(std::char_traits<char>::length(n)));
        rs->m_fields.m_fields.push_back(std::move(f));
    }
    int rc;
    // Cells are appended row after row into one array: with 3 fields, row 2 starts at element 6.
    // The length of m_rowids is the row count, which is why a rowid, if only 0, is added even for
    // a query that cannot be written.
    while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
        for (int c = first; c < columns; ++c)
            rs->m_values.push_back(ColumnValue(s.s, c));
        rs->m_rowids.push_back(first ? sqlite3_column_int64(s.s, 0) : 0);
    }
    if (rc != SQLITE_DONE)
        Fail(m_ctx->db);
    // The suite's column formats, when the file keeps any.
    rs->m_formats.resize(rs->m_fields.m_fields.size());
    Statement f;
    // A file without this table is normal, so a failed prepare is passed over and the formats stay
    // empty, one per field.
    if (sqlite3_prepare_v2(m_ctx->db, "SELECT col, internal_format FROM qv_fieldinfo WHERE tbl = ?1", -1, &f.s,
                           nullptr) == SQLITE_OK) {
        const std::string src = Utf8(source);
        sqlite3_bind_text(f.s, 1, src.c_str(), int(src.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(f.s) == SQLITE_ROW) {
            std::u16string col = Utf16(sqlite3_column_text(f.s, 0), sqlite3_column_bytes(f.s, 0));
            const BYTE* blob = static_cast<const BYTE*>(sqlite3_column_blob(f.s, 1));
            const int n = sqlite3_column_bytes(f.s, 1);
            for (size_t i = 0; i < rs->m_fields.m_fields.size(); ++i)
                if (rs->m_fields.m_fields[i].m_name == col && blob && n > 0)
                    rs->m_formats[i].assign(blob, blob + n);
        }
    }
    return rs;
}

// ---- recordset ----

Recordset::~Recordset() = default;

void Recordset::Close()
{
    m_values.clear();
    m_rowids.clear();
    m_pos = 0;
}

void Recordset::MoveFirst()
{
    if (m_rowids.empty())
        throw Error(E_FAIL, u"No current record.");
    m_pos = 0;
}

void Recordset::MoveLast()
{
    if (m_rowids.empty())
        throw Error(E_FAIL, u"No current record.");
    m_pos = int(m_rowids.size()) - 1;
}

void Recordset::MoveNext()
{
    // Tested before the step, so moving on from the last row succeeds and leaves m_pos at the row
    // count; the next call throws.
    if (IsEOF())
        throw Error(E_FAIL, u"No current record.");
    ++m_pos;
}

void Recordset::MovePrevious()
{
    if (IsBOF())
        throw Error(E_FAIL, u"No current record.");
    --m_pos;
}

void Recordset::SetAbsolutePosition(int position)
{
    if (position < 0 || position >= int(m_rowids.size()))
        throw Error(E_INVALIDARG, u"Invalid record position.");
    m_pos = position;
}

bool Recordset::Updatable() const { return m_writable; }

void Recordset::Edit()
{
    if (!m_writable)
        throw Error(E_ACCESSDENIED, u"The recordset is not updatable.");
    if (IsBOF() || IsEOF())
        throw Error(E_FAIL, u"No current record.");
    // The edit works on a copy, so the stored row keeps its old values until Update has written
    // them.
    m_edit.assign(Row(m_pos), Row(m_pos + 1));
    m_dirty.assign(m_edit.size(), false);
    m_editing = true;
}

void Recordset::AddNew()
{
    if (!m_writable)
        throw Error(E_ACCESSDENIED, u"The recordset is not updatable.");
    // The fields start out empty and unmarked. Update leaves unmarked ones out of the INSERT, so
    // the database fills in their defaults.
    m_edit.assign(m_fields.m_fields.size(), Value());
    m_dirty.assign(m_edit.size(), false);
    m_editing = true;
    m_adding = true;
}

void Recordset::Delete()
{
    if (!m_writable)
        throw Error(E_ACCESSDENIED, u"The recordset is not updatable.");
    if (IsBOF() || IsEOF())
        throw Error(E_FAIL, u"No current record.");
    Value id;
    id.v.vt = VT_I8;
    id.v.llVal = m_rowids[size_t(m_pos)];
    // The database comes first: if it throws, the rows in memory stay as they were. Afterwards
    // m_pos is unchanged and so names the row that followed, or the row count if the last one was
    // deleted.
    m_db->Execute(u"DELETE FROM " + QuoteIdentifier(m_source) + u" WHERE rowid = ?", {id});
    m_values.erase(Row(m_pos), Row(m_pos + 1));
    m_rowids.erase(m_rowids.begin() + m_pos);
    m_editing = m_adding = false;
}

void Recordset::Update(int, bool)
{
    if (!m_editing)
        throw Error(E_FAIL, u"Update without Edit.");
    // Cleared before the SQL runs, so a failed Update ends the edit too and a new Edit or AddNew
    // is needed.
    m_editing = false;
    if (m_adding) {
        m_adding = false;
        std::u16string columns, marks;
        std::vector<Value> params;
        for (size_t i = 0; i < m_fields.m_fields.size(); ++i) {
            if (!m_dirty[i])
                continue;
            // Columns, marks and params grow together, and the separator depends on params still
            // being empty, so the push comes last. Fields b and c give ("b", "c") and (?, ?).
            columns += (params.empty() ? u"" : u", ") + QuoteIdentifier(m_fields.m_fields[i].m_name);
            marks += params.empty() ? u"?" : u", ?";
            params.push_back(m_edit[i]);
        }
        const std::u16string table = QuoteIdentifier(m_source);
        m_db->Execute(params.empty() ? u"INSERT INTO " + table + u" DEFAULT VALUES"
                                     : u"INSERT INTO " + table + u" (" + columns + u") VALUES (" + marks + u")",
                      params);
        const std::vector<Value> id = m_db->QueryRow(u"SELECT last_insert_rowid()", {});
        m_values.insert(m_values.end(), m_edit.begin(), m_edit.end());
        // ColumnValue returns the new rowid as VT_I4, or as VT_R8 once it is past 32 bits, so both
        // are read.
        m_rowids.push_back(id.empty() ? 0 : id[0].v.vt == VT_R8 ? (long long)id[0].v.dblVal : id[0].v.lVal);
        return;
    }
    std::u16string sql = u"UPDATE " + QuoteIdentifier(m_source) + u" SET ";
    std::vector<Value> params;
    bool any = false;
    for (size_t i = 0; i < m_fields.m_fields.size(); ++i) {
        if (!m_dirty[i])
            continue;
        if (any)
            sql += u", ";
        sql += QuoteIdentifier(m_fields.m_fields[i].m_name) + u" = ?";
        params.push_back(m_edit[i]);
        any = true;
    }
    // With no field set there is nothing to write, and an UPDATE with an empty SET would not be
    // valid SQL.
    if (!any)
        return;
    sql += u" WHERE rowid = ?";
    Value id;
    id.v.vt = VT_I8;
    id.v.llVal = m_rowids[size_t(m_pos)];
    // The rowid goes in last because its mark stands at the end of the SQL, after those of the
    // fields.
    params.push_back(id);
    m_db->Execute(sql, params);
    std::copy(m_edit.begin(), m_edit.end(), Row(m_pos));
}

// ---- fields ----

Field& Fields::Item(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(DISP_E_BADINDEX, u"Item not found in this collection.");
    return m_fields[size_t(index)];
}

Field& Fields::Item(const std::u16string& name)
{
    // The first match wins. Lengths are compared first, since std::equal would otherwise read past
    // a shorter name. Case is ignored for A to Z alone, by adding 32 ('A' 65 to 'a' 97), so
    // accented letters must match exactly.
    for (Field& f : m_fields)
        if (f.m_name.size() == name.size() &&
            std::equal(f.m_name.begin(), f.m_name.end(), name.begin(), [](char16_t a, char16_t b) {
                auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
                return low(a) == low(b);
            }))
            return f;
    throw Error(DISP_E_BADINDEX, u"Item not found in this collection.");
}

const VARIANT& Field::GetValue() const
{
    if (m_rs->IsBOF() || m_rs->IsEOF())
        throw Error(E_FAIL, u"No current record.");
    // During an edit the buffer is read, so a value just set is seen before Update.
    if (m_rs->m_editing)
        return m_rs->m_edit[size_t(m_index)].v;
    return m_rs->Row(m_rs->m_pos)[m_index].v;
}

void Field::SetValue(const VARIANT& value)
{
    if (!m_rs->m_editing)
        throw Error(E_FAIL, u"Update or CancelUpdate without AddNew or Edit.");
    VARIANT& slot = m_rs->m_edit[size_t(m_index)].v;
    VariantClear(&slot);
    VariantCopy(&slot, &value);
    m_rs->m_dirty[size_t(m_index)] = true;
}

std::vector<BYTE> Field::GetBinaryProperty(std::u16string_view name) const
{
    static constexpr std::u16string_view k_internal_format = u"InternalFormat";
    if (name != k_internal_format)
        throw Error(DISP_E_BADINDEX, u"Property not found.");
    // Empty when the file keeps no format for this field.
    return m_rs->m_formats[size_t(m_index)];
}

} // namespace dao
