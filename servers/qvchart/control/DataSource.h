// The chart server's own table of chart data (class QVDataSource): a sparse table whose rows
// are reached through row keys, so inserting or deleting a row renumbers rows without moving
// cells. It fires _IQVDataSourceEvents to its connected sinks.
#pragma once

#include "servers/qvchart/control/ConnectionPoint.h"
#include "servers/qvchart/public/QVChart.h"

#include <cstdint>
#include <map>
#include <memory>

namespace qvchart {

class CDataSource final : public IQVDataSource,
                          public IConnectionPointContainer,
                          public ISpecifyPropertyPages,
                          public IQVAttrSupport {
public:
    // The class factory's creator: with an outer object only IUnknown may be asked for
    // (CLASS_E_NOAGGREGATION otherwise) and the object is aggregated.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    // IUnknown, delegating to the controlling unknown.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IQVDataSource
    STDMETHODIMP ColumnCount(LONG* pVal) override;
    STDMETHODIMP RowCount(LONG* pVal) override;
    STDMETHODIMP ValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override;
    STDMETHODIMP SetValue(LONG nCol, LONG nRow, VARIANT val) override;
    STDMETHODIMP InsertRow(LONG nRow) override;
    STDMETHODIMP InsertColumn(LONG nCol) override;
    STDMETHODIMP DeleteColumn(LONG nCol) override;
    STDMETHODIMP DeleteRow(LONG nRow) override;
    STDMETHODIMP IntValueOf(LONG nCol, LONG nRow, VARIANT* pVal) override;
    STDMETHODIMP get_DataRange(BSTR* pVal) override;
    STDMETHODIMP put_DataRange(BSTR newVal) override;
    STDMETHODIMP get_Transpose(LONG* pVal) override;
    STDMETHODIMP put_Transpose(LONG newVal) override;
    STDMETHODIMP get_LabelRows(int* pVal) override;
    STDMETHODIMP put_LabelRows(int newVal) override;
    STDMETHODIMP get_LabelColumns(int* pVal) override;
    STDMETHODIMP put_LabelColumns(int newVal) override;
    STDMETHODIMP get_MergeVertical(LONG* pVal) override;
    STDMETHODIMP put_MergeVertical(LONG newVal) override;
    STDMETHODIMP SubRange(LONG BeginCol, LONG BeginRow, LONG nWidth, LONG nHeight, IQVDataSource** pVal) override;
    STDMETHODIMP get_CLSID(CLSID* pVal) override;
    STDMETHODIMP ToExcelFormula(BSTR* pVal) override;
    STDMETHODIMP FromExcelFormula(BSTR formula) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP FreezeEvents(LONG bFreeze) override;

    // IConnectionPointContainer: the one point of _IQVDataSourceEvents.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pPages) override;

    // IQVAttrSupport
    STDMETHODIMP GetAttributtes(IUnknown** ppAttributes) override;
    STDMETHODIMP GetCategoryName(REFIID riid, UINT* Name) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP TranslateColor(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor) override;

    // Starts the row-key counter elsewhere, so that tests reach its wrap.
    void SetNextRowKeyForTesting(uint32_t key) { m_nextRowKey = key; }

private:
    explicit CDataSource(IUnknown* outer);
    ~CDataSource();

    // The object's own identity, reached from the outside only when it is not aggregated.
    struct Inner final : IUnknown {
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
        CDataSource* self = nullptr;
    };

    struct Cell;
    using Column = std::map<uint32_t, std::unique_ptr<Cell>>;

    uint32_t AllocateRowKey();
    uint32_t KeyOfRow(int32_t row);
    void FireDimChanged(LONG newCols, LONG newRows, LONG oldCols, LONG oldRows);
    void FireCellChanged(LONG col, LONG row, const VARIANT& newVal, const VARIANT& oldVal);

    Inner m_inner;
    IUnknown* m_outer; // the controlling unknown: the aggregate's or m_inner
    ULONG m_refs = 0;
    CConnectionPoint m_events;
    LONG m_eventsFrozen = 0;
    std::map<uint32_t, int32_t> m_rowOfKey;
    std::map<int32_t, uint32_t> m_rowKeys;
    std::map<uint32_t, Column> m_columns; // indices compared unsigned
    uint32_t m_nextRowKey = 1;
    int32_t m_lastRow = -1;
    int32_t m_lastColumn = -1;
    int32_t m_labelRows = 0;
    int32_t m_labelColumns = 0;
    LONG m_transposed = 0;
    bool m_keyReuse = false;
};

} // namespace qvchart
