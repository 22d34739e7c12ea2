// A rectangular range of a worksheet as a pivot data source: the top row names the fields,
// every row below is a record. Keys group by the cells' displayed texts; data cells give text,
// currency or number values.
#pragma once

#include "support/qvpivot/PivotDataSource.h"

class CSWorkbook;
class CSDoc;

class CSPivotDataSource : public orvanta::pivot::CPivotDataSource {
public:
    using CString = orvanta::types::CString;
    using CPivotValueList = orvanta::pivot::CPivotValueList;

    CSPivotDataSource();
    ~CSPivotDataSource() override;

    // A new source without a range.
    std::unique_ptr<orvanta::pivot::CPivotDataSource> clone() const override;
    // False without a range.
    bool Validate() const override;
    // The non-empty header cells' texts, left to right; E_UNEXPECTED when invalid.
    HRESULT getFieldNames(std::vector<CString>& names) override;
    // Groups the records by the displayed texts of the key cells (each followed by U+0001).
    HRESULT executeQuery() override;
    int getColumnsCount() override;
    int getRowCount() override;
    // The distinct texts of the named fields per record (records rejected by the first filter
    // dropped), trailing empty parts removed, in ordinal order; the number of lists appended.
    int GetGroupValues(const std::vector<CString>& fields, std::vector<CPivotValueList>& groups,
                       const std::vector<std::optional<orvanta::pivot::CValueFilter>>* filters);

    // E_POINTER without a workbook; E_INVALIDARG (nothing stored) when it has no such sheet or
    // the rectangle is not inside the sheet or lacks a record row's header.
    HRESULT initRange(CSWorkbook* workbook, const CString& sheetName, int left, int top, int right, int bottom);
    const CString& sheetName() const { return m_sheetName; }
    // The bound sheet; null before initRange.
    CSDoc* sheet() const { return m_sheet; }
    // The bound range's columns and rows, inclusive.
    void GetRect(int& left, int& top, int& right, int& bottom) const
    {
        left = m_left, top = m_top, right = m_right, bottom = m_bottom;
    }
    // Record 4118: the sheet name (4121), the rectangle (256: top, left, bottom, right), then the
    // own data.
    void write(std::vector<BYTE>& out) const;
    // Reads record 4118 and binds the range in the workbook; damage or a range that cannot be
    // bound leaves the source as it was.
    [[nodiscard]] orvanta::pivot::PivotReadResult read(std::span<const BYTE> bytes, CSWorkbook* workbook);

protected:
    HRESULT readRows(const std::vector<CString>& columns, const RowSink& sink) override;

private:
    // The column whose header text equals the name exactly; -1 when none.
    int ColumnOf(const CString& name) const;
    std::unique_ptr<orvanta::pivot::CPivotValue> ValueAt(int col, int row) const;

    CSDoc* m_sheet = nullptr;
    CString m_sheetName;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};
