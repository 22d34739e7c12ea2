// The engine's pivot table: fields placed in layout areas over a data source, recalculated into
// cells keyed by row key and column key (levels joined with U+0001), with titles, subtotal
// settings per row level and exact totals at any level.
#pragma once

#include "support/qvpivot/PivotDataSource.h"

namespace orvanta::pivot {

enum LayoutItem { liRow = 0, liColumn = 1, liPage = 2, liData = 3 };
inline constexpr int kLayoutAreas = 4;

class CPivotField : public types::CObject {
public:
    ~CPivotField() override;
    int kind = 0; // 3: a calculated (data) field
    CString name;
    CString caption;
    DWORD kindValue = 0;
    CValueFilter filter;
    CPivotFieldSubtotals subtotals;
    const CString& label() const { return caption.empty() ? name : caption; }
};

// A data field: a function over a base field.
class CPivotCalcField final : public CPivotField {
public:
    CPivotCalcField(CString base, int calcFunction);
    // The name the field takes for a function: the function's name, " of ", the base field
    // ("Average of Sales"); the base field alone for an unknown function.
    CString generateName(int calcFunction) const;
    CString baseField;
    int function = cfSum;
};

class CBasePivotTable : public types::CObject {
public:
    explicit CBasePivotTable(std::unique_ptr<CPivotDataSource> source = nullptr);
    ~CBasePivotTable() override;
    // Valid: a valid source.
    bool Validate() const override;
    // A new plain table with this one's fields, filters, options, caption and design style over
    // a clone of its source (which, as every cloned source, is initialised before the table
    // runs); it has not run (the next update recalculates).
    virtual std::unique_ptr<CBasePivotTable> clone() const;

    CPivotDataSource* getDataSource() const { return m_source.get(); }
    void setDataSource(std::unique_ptr<CPivotDataSource> source);

    HRESULT getFieldList(std::vector<CString>& names) const;
    // Adds fields of the source to an area (data fields as sums); E_INVALIDARG and nothing added
    // when a name is not a field of the source or the area is unknown. A field already in a key
    // area moves.
    HRESULT addFieldsTo(int area, const std::vector<CString>& names);
    bool removeField(int area, const CString& name);
    void removeFields(int area);
    int getFieldsCount(int area) const;
    int getRowFieldsCount() const { return getFieldsCount(liRow); }
    int getColFieldsCount() const { return getFieldsCount(liColumn); }
    int getDataFieldsCount() const { return getFieldsCount(liData); }
    // Null / empty when the index is out of range.
    CPivotField* getField(int area, int index) const;
    CString getFieldName(int area, int index) const;
    std::vector<CString> getPageFieldLabels() const { return labels(liPage); }
    std::vector<CString> getRowFieldLabels() const { return labels(liRow); }
    std::vector<CString> getColumnFieldLabels() const { return labels(liColumn); }
    std::vector<const CPivotCalcField*> getCalcFields() const;
    // Moves a field within its area or to another; false when not found.
    bool moveField(int fromArea, int index, int toArea, int toIndex);

    // Titles of the last recalculation, one value per level, in key order.
    const std::vector<CPivotValueList>& getRowTitles() const { return m_rowTitles; }
    const std::vector<CPivotValueList>& getColumnTitles() const { return m_columnTitles; }
    const std::vector<CPivotValueList>& getDataFieldTitles() const { return m_dataTitles; }
    // The record walk (column, row and page keys, each part followed by U+0001); non-zero at the end.
    HRESULT getFirstValues(CString& column, CString& row, CString& page, CPivotValueList& values);
    HRESULT getNextValues(CString& column, CString& row, CString& page, CPivotValueList& values);
    void extractRowsSubtotalsInfo(std::vector<CPivotFieldSubtotals>& info) const;
    // Row key -> per column key one accumulator per data field (keys without a trailing U+0001).
    const std::map<CString, SubtotalRecord>& getSubtotals() const { return m_cells; }
    // Everything under a row key prefix and a column key prefix, cut at level boundaries (no
    // prefix takes all): a cell, a subtotal or a grand total, exactly.
    CSubtotals aggregate(const std::optional<CString>& rowPrefix, const std::optional<CString>& columnPrefix,
                         size_t dataField) const;

    // Filters of a field in a key area; false when there is no such field.
    bool getFilter(const CString& field, CValueFilter& filter) const;
    bool modifyFilter(const CString& field, const CValueFilter& filter);

    // Runs the query and rebuilds cells and titles; the source's failure, or S_OK.
    HRESULT recalc();
    // Recalculates when something changed since the last run.
    HRESULT update();
    bool isChanged() const { return m_changed; }
    void invalidate() { m_changed = true; }

    CString caption;
    bool rowGrandTotals = true;
    bool columnGrandTotals = true;
    bool autoFormat = true;
    bool mergeLabels = false;
    bool preserveFormatting = false;
    bool fieldCaptions = true;
    // The options dialog's setters: each change makes the next update recompute.
    void setCaption(const CString& text) { set(caption, text); }
    void setColsGrandTotals(bool on) { set(columnGrandTotals, on); }
    void setRowsGrandTotals(bool on) { set(rowGrandTotals, on); }
    void setAutoFormat(bool on) { set(autoFormat, on); }
    void setMergeLabels(bool on) { set(mergeLabels, on); }
    void setPreserveFormatting(bool on) { set(preserveFormatting, on); }
    CString getPivotDesingStyle() const { return m_designStyle; }
    void setPivotDesingStyle(const CString& name) { m_designStyle = name; }

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (!(field == value)) {
            field = value;
            m_changed = true;
        }
    }
    std::vector<CString> labels(int area) const;
    CPivotField* findKeyField(const CString& name, int* area = nullptr, size_t* index = nullptr) const;

    std::unique_ptr<CPivotDataSource> m_source;
    std::vector<std::unique_ptr<CPivotField>> m_areas[kLayoutAreas];
    std::map<CString, SubtotalRecord> m_cells;
    std::vector<CPivotValueList> m_rowTitles;
    std::vector<CPivotValueList> m_columnTitles;
    std::vector<CPivotValueList> m_dataTitles;
    CString m_designStyle;
    bool m_changed = true;
};

} // namespace orvanta::pivot
