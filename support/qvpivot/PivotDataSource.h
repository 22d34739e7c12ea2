// The engine's data source: three key-field lists (page, row and column fields, in this order),
// the data fields with their functions and optional value filters per key field. executeQuery
// groups the records by the texts of all key fields (each part followed by U+0001) and
// accumulates every data field; the table and the walk read the groups back.
#pragma once

#include "support/qvpivot/Subtotals.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace orvanta::pivot {

struct CPivotDataField {
    CString sourceField;
    int function = cfSum;
    bool operator==(const CPivotDataField&) const = default;
};

// The outcome of reading stored data: empty reason = read.
struct PivotReadResult {
    std::string reason;
    size_t offset = 0;
    explicit operator bool() const { return reason.empty(); }
};

using GroupMap = std::map<CString, std::vector<CSubtotals>>;

class CPivotDataSource : public types::CObject {
public:
    ~CPivotDataSource() override;

    virtual std::unique_ptr<CPivotDataSource> clone() const = 0;
    bool Validate() const override { return m_initialised; }
    bool ValidateE() const { return VOE(); }
    virtual HRESULT init();
    virtual void unInitialize();

    virtual HRESULT getAvailableDSNames(std::vector<CString>& names, DWORD flags);
    // E_UNEXPECTED when the source is not valid.
    virtual HRESULT getFieldNames(std::vector<CString>& names) = 0;
    virtual HRESULT getFieldNames(const CString& table, std::vector<CString>& names);
    // Groups the records (below); S_OK, or the row reader's failure with no groups kept.
    virtual HRESULT executeQuery();
    virtual int getColumnsCount() { return 0; }
    virtual int getRowCount() { return 0; }
    // Appends the distinct non-empty values of a field in order of first appearance; answers
    // the list's size (0 for an invalid source or an unknown field).
    virtual int getValuesOf(const CString& field, CPivotValueList& values);
    // The next group that passes the filters: out3 the page parts, out2 the row parts, out1 the
    // column parts (each part followed by U+0001) and one value per data field. E_FAIL at the end.
    virtual HRESULT getFirstValues(CString& out1, CString& out2, CString& out3, CPivotValueList& values);
    virtual HRESULT getNextValues(CString& out1, CString& out2, CString& out3, CPivotValueList& values);

    void setValueFilters(int list, std::vector<std::optional<CValueFilter>> filters);
    void clearValueFilters();
    // True when every key part of a group key passes its field's filter.
    bool passesFilters(const CString& key) const;

    // The source's own stored data: key-field lists, data fields and value filters.
    void dowrite(std::vector<BYTE>& out) const;
    // Damaged data gives its reason and offset; what was stored before stays as it was.
    [[nodiscard]] PivotReadResult doread(std::span<const BYTE> bytes);

    std::vector<CString> keyFields[3];
    std::vector<CPivotDataField> dataFields;
    const GroupMap& groups() const { return m_groups; }

protected:
    using RowSink = std::function<void(std::span<const CPivotValue* const>)>;
    // Calls the sink once per record with the values of the named columns, in their order (a
    // null entry for a column the source does not have).
    virtual HRESULT readRows(const std::vector<CString>& columns, const RowSink& sink) = 0;

    bool m_initialised = false;
    GroupMap m_groups;

private:
    HRESULT produce(GroupMap::const_iterator from, CString& out1, CString& out2, CString& out3,
                    CPivotValueList& values);

    std::vector<std::optional<CValueFilter>> m_filters[3];
    GroupMap::const_iterator m_position;
    bool m_positioned = false;
};

// A source over records held in memory (field names and rows of values).
class CMemoryPivotDataSource : public CPivotDataSource {
public:
    CMemoryPivotDataSource(std::vector<CString> fields, std::vector<CPivotValueList> rows);
    std::unique_ptr<CPivotDataSource> clone() const override;
    HRESULT getFieldNames(std::vector<CString>& names) override;
    int getColumnsCount() override { return int(m_fields.size()); }
    int getRowCount() override { return int(m_rows.size()); }

protected:
    HRESULT readRows(const std::vector<CString>& columns, const RowSink& sink) override;

private:
    std::vector<CString> m_fields;
    std::vector<CPivotValueList> m_rows;
};

} // namespace orvanta::pivot
