// DAO's record access on SQLite database files: a Database opens a file, OpenRecordset runs a
// source text with its parameters into a Recordset (a cursor over the rows, kept in memory),
// whose Fields read and, for a recordset of one table, write values. Every failure throws
// dao::Error with the engine's description.
#pragma once

#include "platform/com/ComDef.h"
#include "platform/com/OleAuto.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dao {

class Error : public _com_error {
public:
    Error(HRESULT hr, std::u16string description) : _com_error(hr), m_description(std::move(description)) {}
    const std::u16string& Description() const { return m_description; }

private:
    std::u16string m_description;
};

// A VARIANT that frees itself.
class Value {
public:
    Value() { VariantInit(&v); }
    Value(const Value& o);
    Value& operator=(const Value& o);
    // Takes the other's value, leaving it empty.
    Value(Value&& o) noexcept : v(o.v) { VariantInit(&o.v); }
    Value& operator=(Value&& o) noexcept;
    // Numbers and empty values hold nothing to free (a recordset keeps many of them).
    ~Value()
    {
        if (v.vt != VT_EMPTY && v.vt != VT_NULL && v.vt != VT_I4 && v.vt != VT_R8)
            VariantClear(&v);
    }
    VARIANT v;
};

class Recordset;
struct DatabaseContext;

class Database {
public:
    // Opens an existing regular file; never creates one. Throws Error when it cannot.
    Database(const std::u16string& path, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsReadOnly() const;
    // The rows of a query: sql with "?" placeholders for params, DAO's recordset type (2,
    // dynaset), the table or view the rows come from (its column formats, kept in the suite's
    // table "qv_fieldinfo") and whether writes go back to that table (it must then select the
    // rowid first, which the recordset keeps apart from the fields).
    std::unique_ptr<Recordset> OpenRecordset(const std::u16string& sql, const std::vector<Value>& params, int type,
                                             const std::u16string& source, bool writable);
    // Names of the file's tables or views (kind "table" / "view"), without internal ones.
    std::vector<std::u16string> ObjectNames(const char* kind);
    // The SQL text that made a view, empty when there is none.
    std::u16string ViewText(const std::u16string& name);
    // The columns of a table or view, in order; empty for an unknown name.
    std::vector<std::u16string> Columns(const std::u16string& name);
    // Runs one statement with parameters (internal tables of the suite); throws on failure.
    void Execute(const std::u16string& sql, const std::vector<Value>& params);
    // One row of a query (empty when none).
    std::vector<Value> QueryRow(const std::u16string& sql, const std::vector<Value>& params);

private:
    std::unique_ptr<DatabaseContext> m_ctx;
    friend class Recordset;
};

class Field {
public:
    const std::u16string& Name() const { return m_name; }
    // The current record's value; throws at BOF/EOF.
    const VARIANT& GetValue() const;
    // Only between Edit and Update.
    void SetValue(const VARIANT& value);
    // The field's binary property ("InternalFormat": the number format the suite keeps for the
    // column); empty when it has none.
    std::vector<BYTE> GetBinaryProperty(std::u16string_view name) const;

private:
    friend class Recordset;
    friend class Database;
    friend class Fields;
    Recordset* m_rs = nullptr;
    int m_index = 0;
    std::u16string m_name;
};

class Fields {
    friend class Field;
public:
    int Count() const { return int(m_fields.size()); }
    // Throws for an index out of range or an unknown name.
    Field& Item(int index);
    Field& Item(const std::u16string& name);

private:
    friend class Recordset;
    friend class Database;
    std::vector<Field> m_fields;
};

class Recordset {
public:
    ~Recordset();
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool IsBOF() const { return m_pos < 0; }
    bool IsEOF() const { return m_pos >= int(m_rowids.size()); }
    int RecordCount() const { return int(m_rowids.size()); }
    int GetAbsolutePosition() const { return IsBOF() || IsEOF() ? -1 : m_pos; }
    // Throws for a position outside the records.
    void SetAbsolutePosition(int position);
    bool Updatable() const;
    void Edit();
    // A new record whose fields start empty (NULL); Update appends it as the last record and
    // the current record stays where it was.
    void AddNew();
    // type 1: the edited values are written into the current record's row (or the new row).
    void Update(int type, bool force);
    // Deletes the current record's row; the record after it becomes current.
    void Delete();
    Fields& GetFields() { return m_fields; }
    void Close();

private:
    friend class Database;
    friend class Field;
    Recordset() = default;
    Database* m_db = nullptr;
    std::u16string m_source;
    bool m_writable = false;
    // The records' values a row after the other, as many a row as there are fields.
    // (Kept in blocks: a table read whole is never moved while it grows.)
    std::deque<Value> m_values;
    std::vector<long long> m_rowids; // one a record
    std::deque<Value>::iterator Row(int position) { return m_values.begin() + std::ptrdiff_t(size_t(position) * m_fields.m_fields.size()); }
    std::vector<std::vector<BYTE>> m_formats; // per field
    Fields m_fields;
    int m_pos = 0;
    bool m_editing = false;
    bool m_adding = false;
    std::vector<Value> m_edit;
    std::vector<bool> m_dirty;
};

} // namespace dao
