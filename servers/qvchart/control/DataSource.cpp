/*
 * Stores a sparse table of VARIANT cells and tells connected sinks when it changes. A lookup goes
 * from the column index to a column map, from the row number to a row key, and with that key to
 * the cell; m_rowKeys and m_rowOfKey are inverse maps and must be changed together. Renumbering
 * rows therefore rewrites just those two maps, while columns are moved as whole maps. Outside
 * calls to IUnknown go to the controlling unknown, and Inner holds the object's own count. The
 * last row and column are indices, both -1 for an empty table.
 */
#include "servers/qvchart/control/DataSource.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/qvchart/control/Module.h"

#include <algorithm>
#include <new>
#include <utility>

namespace qvchart {

struct CDataSource::Cell {
    Cell() { VariantInit(&value); }
    ~Cell() { VariantClear(&value); }
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    VARIANT value;
};

namespace {

// A VARIANT that clears itself.
struct ScopedVariant {
    ScopedVariant() { VariantInit(&v); }
    ~ScopedVariant() { VariantClear(&v); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT v;
};

VARIANT I4(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

} // namespace

HRESULT CDataSource::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    auto* p = new (std::nothrow) CDataSource(outer);
    if (!p)
        return E_OUTOFMEMORY;
    // The count starts at 0. This reference makes it 1, a successful QueryInterface 2, and the
    // Release below leaves the caller's 1; if the interface is refused, the Release reaches 0 and
    // deletes the object.
    p->m_inner.AddRef();
    HRESULT hr = p->m_inner.QueryInterface(riid, ppv);
    p->m_inner.Release();
    return hr;
}

// m_outer takes the address of m_inner and m_events takes m_outer, so the members must stay
// declared in that order. When no outer object is given, the object is its own controlling
// unknown.
CDataSource::CDataSource(IUnknown* outer)
    : m_outer(outer ? outer : static_cast<IUnknown*>(&m_inner)), m_events(DIID__IQVDataSourceEvents, m_outer)
{
    m_inner.self = this;
    ModuleLock();
}

CDataSource::~CDataSource() { ModuleUnlock(); }

STDMETHODIMP CDataSource::Inner::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown)
        *ppv = static_cast<IUnknown*>(this);
    else if (riid == IID_IQVDataSource)
        *ppv = static_cast<IQVDataSource*>(self);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer*>(self);
    else if (riid == IID_ISpecifyPropertyPages)
        *ppv = static_cast<ISpecifyPropertyPages*>(self);
    else if (riid == IID_IQVAttrSupport)
        *ppv = static_cast<IQVAttrSupport*>(self);
    else
        return E_NOINTERFACE;
    // The reference is added through the pointer handed out: IUnknown counts on this object, while
    // the other interfaces count on the controlling unknown, as aggregation demands.
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CDataSource::Inner::AddRef() { return ++self->m_refs; }

STDMETHODIMP_(ULONG) CDataSource::Inner::Release()
{
    // Deleting self destroys this Inner as well, so the count is returned from a local copy.
    ULONG n = --self->m_refs;
    if (n == 0)
        delete self;
    return n;
}

STDMETHODIMP CDataSource::QueryInterface(REFIID riid, void** ppv) { return m_outer->QueryInterface(riid, ppv); }
STDMETHODIMP_(ULONG) CDataSource::AddRef() { return m_outer->AddRef(); }
STDMETHODIMP_(ULONG) CDataSource::Release() { return m_outer->Release(); }

// ---- table ----

STDMETHODIMP CDataSource::ColumnCount(LONG* pVal)
{
    // The last index less the label columns, plus one: with last column 4 and one label column the
    // count is 4, and a fresh table gives -1 - 0 + 1 = 0.
    if (!pVal)
        return E_POINTER;
    *pVal = m_lastColumn - m_labelColumns + 1;
    return S_OK;
}

STDMETHODIMP CDataSource::RowCount(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_lastRow - m_labelRows + 1;
    return S_OK;
}

// pVal is cleared first, so it must come in as an initialised VARIANT. The swap turns the caller's
// view into stored coordinates, which IntValueOf takes as they are.
STDMETHODIMP CDataSource::ValueOf(LONG nCol, LONG nRow, VARIANT* pVal)
{
    if (!pVal)
        return E_POINTER;
    VariantClear(pVal);
    if (m_transposed)
        std::swap(nCol, nRow);
    return IntValueOf(nCol, nRow, pVal);
}

STDMETHODIMP CDataSource::IntValueOf(LONG nCol, LONG nRow, VARIANT* pVal)
{
    if (!pVal)
        return E_POINTER;
    VariantClear(pVal);
    // A missing column, row key or cell gives E_FAIL with an empty result, and SubRange then
    // copies that empty value.
    auto col = m_columns.find(uint32_t(nCol));
    if (col == m_columns.end())
        return E_FAIL;
    auto key = m_rowKeys.find(nRow);
    if (key == m_rowKeys.end())
        return E_FAIL;
    auto cell = col->second.find(key->second);
    if (cell == col->second.end())
        return E_FAIL;
    return VariantCopy(pVal, &cell->second->value);
}

uint32_t CDataSource::AllocateRowKey()
{
    // After key 4294967295 the counter wraps to 0 and m_keyReuse turns on; from then on keys still
    // in m_rowOfKey are stepped over, as two rows sharing a key would share cells.
    if (m_keyReuse)
        while (m_rowOfKey.count(m_nextRowKey))
            ++m_nextRowKey;
    uint32_t key = m_nextRowKey++;
    // Once the counter has wrapped, fresh keys may meet keys still in use.
    if (m_nextRowKey == 0)
        m_keyReuse = true;
    return key;
}

uint32_t CDataSource::KeyOfRow(int32_t row)
{
    auto it = m_rowKeys.find(row);
    if (it != m_rowKeys.end())
        return it->second;
    uint32_t key = AllocateRowKey();
    m_rowKeys[row] = key;
    m_rowOfKey[key] = row;
    return key;
}

STDMETHODIMP CDataSource::SetValue(LONG nCol, LONG nRow, VARIANT val)
{
    if (m_transposed)
        std::swap(nCol, nRow);
    m_lastColumn = std::max(m_lastColumn, int32_t(nCol));
    m_lastRow = std::max(m_lastRow, int32_t(nRow));
    Column& column = m_columns[uint32_t(nCol)];
    std::unique_ptr<Cell>& cell = column[KeyOfRow(nRow)];
    if (!cell) {
        cell.reset(new (std::nothrow) Cell);
        if (!cell)
            return E_OUTOFMEMORY;
    }
    // The old value stays alive until the event has been fired.
    ScopedVariant old;
    // The bits move from the cell to old, and the cell is then reset so that only old frees them.
    // VariantCopyInd follows a by-reference argument, so the cell gets its own copy of the value
    // and not a pointer into the caller's data. If that copy fails, no event is fired.
    old.v = cell->value;
    VariantInit(&cell->value);
    HRESULT hr = VariantCopyInd(&cell->value, &val);
    if (SUCCEEDED(hr) && !m_eventsFrozen)
        FireCellChanged(nCol, nRow, val, old.v);
    return hr;
}

STDMETHODIMP CDataSource::InsertRow(LONG nRow)
{
    ++m_lastRow;
    if (m_rowKeys.empty())
        return S_OK;
    if (m_nextRowKey == 0)
        m_keyReuse = true;
    // Rows at and above nRow move up by one; the cells stay under their keys.
    std::map<int32_t, uint32_t> moved;
    // The moved rows are collected apart, since writing row 4 while the old row 4 is still in the
    // map would overwrite its key. Inserting at 3 with rows 2, 3 and 5 stored turns 3 into 4 and 5
    // into 6, and row 3 gets a new key with no cells yet.
    for (auto it = m_rowKeys.lower_bound(nRow); it != m_rowKeys.end();) {
        moved[it->first + 1] = it->second;
        m_rowOfKey[it->second] = it->first + 1;
        it = m_rowKeys.erase(it);
    }
    m_rowKeys.insert(moved.begin(), moved.end());
    uint32_t key = AllocateRowKey();
    m_rowKeys[nRow] = key;
    m_rowOfKey[key] = nRow;
    if (!m_eventsFrozen)
        FireDimChanged(m_lastColumn, m_lastRow, m_lastColumn, m_lastRow - 1);
    return S_OK;
}

STDMETHODIMP CDataSource::InsertColumn(LONG nCol)
{
    ++m_lastColumn;
    // Every stored column at or right of nCol moves one to the right, the last one included.
    std::map<uint32_t, Column> moved;
    for (auto it = m_columns.lower_bound(uint32_t(nCol)); it != m_columns.end();) {
        moved.emplace(it->first + 1, std::move(it->second));
        it = m_columns.erase(it);
    }
    for (auto& [index, column] : moved)
        m_columns.emplace(index, std::move(column));
    m_columns[uint32_t(nCol)];
    if (!m_eventsFrozen)
        FireDimChanged(m_lastColumn, m_lastRow, m_lastColumn - 1, m_lastRow);
    return S_OK;
}

STDMETHODIMP CDataSource::DeleteColumn(LONG nCol)
{
    if (nCol > m_lastColumn)
        return S_OK;
    --m_lastColumn;
    // Only stored columns are moved: deleting 1 with 0, 2 and 3 stored erases nothing and turns 2
    // into 1 and 3 into 2. With nothing stored at or right of nCol there is nothing to shift.
    auto first = m_columns.lower_bound(uint32_t(nCol));
    if (first == m_columns.end())
        return S_OK;
    if (first->first == uint32_t(nCol))
        m_columns.erase(first);
    std::map<uint32_t, Column> moved;
    for (auto it = m_columns.upper_bound(uint32_t(nCol)); it != m_columns.end();) {
        moved.emplace(it->first - 1, std::move(it->second));
        it = m_columns.erase(it);
    }
    for (auto& [index, column] : moved)
        m_columns.emplace(index, std::move(column));
    if (!m_eventsFrozen)
        FireDimChanged(m_lastColumn, m_lastRow, m_lastColumn + 1, m_lastRow);
    return S_OK;
}

STDMETHODIMP CDataSource::DeleteRow(LONG nRow)
{
    if (nRow > m_lastRow)
        return S_OK;
    --m_lastRow;
    auto found = m_rowKeys.find(nRow);
    if (found == m_rowKeys.end())
        return S_OK;
    uint32_t key = found->second;
    // The cells go together with the key: a key handed out again after the counter has wrapped
    // would otherwise bring back the deleted row's values.
    for (auto& [index, column] : m_columns)
        column.erase(key);
    m_rowOfKey.erase(key);
    m_rowKeys.erase(found);
    std::map<int32_t, uint32_t> moved;
    for (auto it = m_rowKeys.upper_bound(nRow); it != m_rowKeys.end();) {
        moved[it->first - 1] = it->second;
        m_rowOfKey[it->second] = it->first - 1;
        it = m_rowKeys.erase(it);
    }
    m_rowKeys.insert(moved.begin(), moved.end());
    if (!m_eventsFrozen)
        FireDimChanged(m_lastColumn, m_lastRow, m_lastColumn, m_lastRow + 1);
    return S_OK;
}

STDMETHODIMP CDataSource::get_DataRange(BSTR* pVal)
{
    if (pVal)
        *pVal = nullptr;
    return E_NOTIMPL;
}

// The refusal matters to the chart: CQVChartSeries::put_Name then falls back to a new table that
// holds the given text in cell 0, 0.
STDMETHODIMP CDataSource::put_DataRange(BSTR) { return E_NOTIMPL; }

STDMETHODIMP CDataSource::get_Transpose(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_transposed;
    return S_OK;
}

// Only the flag changes; the cells stay where they are, and ValueOf and SetValue swap the indices.
STDMETHODIMP CDataSource::put_Transpose(LONG newVal)
{
    m_transposed = newVal;
    return S_OK;
}

STDMETHODIMP CDataSource::get_LabelRows(int* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_labelRows;
    return S_OK;
}

STDMETHODIMP CDataSource::put_LabelRows(int newVal)
{
    (m_transposed ? m_labelColumns : m_labelRows) = newVal;
    return S_OK;
}

STDMETHODIMP CDataSource::get_LabelColumns(int* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_labelColumns;
    return S_OK;
}

STDMETHODIMP CDataSource::put_LabelColumns(int newVal)
{
    (m_transposed ? m_labelRows : m_labelColumns) = newVal;
    return S_OK;
}

STDMETHODIMP CDataSource::get_MergeVertical(LONG* pVal)
{
    if (pVal)
        *pVal = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CDataSource::put_MergeVertical(LONG) { return E_NOTIMPL; }

STDMETHODIMP CDataSource::SubRange(LONG BeginCol, LONG BeginRow, LONG nWidth, LONG nHeight, IQVDataSource** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    IQVDataSource* range = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                  reinterpret_cast<void**>(&range));
    // A source that cannot be made is the caller's failure to see, not a silent null.
    if (FAILED(hr) || !range)
        return FAILED(hr) ? hr : E_FAIL;
    for (LONG c = BeginCol; c < BeginCol + nWidth; ++c) {
        for (LONG r = BeginRow; r < BeginRow + nHeight; ++r) {
            ScopedVariant value;
            ValueOf(c, r, &value.v);
            range->SetValue(r - BeginRow, c - BeginCol, value.v);
        }
    }
    *pVal = range;
    return S_OK;
}

STDMETHODIMP CDataSource::get_CLSID(CLSID* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = CLSID_QVDataSource;
    return S_OK;
}

STDMETHODIMP CDataSource::ToExcelFormula(BSTR* pVal)
{
    if (pVal)
        *pVal = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDataSource::FromExcelFormula(BSTR) { return E_NOTIMPL; }

// Both key maps are emptied with the cells, so numbering can start again without meeting old keys.
// Sinks stay connected and get no event from here.
STDMETHODIMP CDataSource::Reset()
{
    m_columns.clear();
    m_rowOfKey.clear();
    m_rowKeys.clear();
    m_lastRow = m_lastColumn = -1;
    m_labelRows = m_labelColumns = 0;
    m_transposed = 0;
    m_keyReuse = false;
    m_nextRowKey = 0;
    return S_OK;
}

STDMETHODIMP CDataSource::FreezeEvents(LONG bFreeze)
{
    m_eventsFrozen = bFreeze;
    // Thawing sends one CellChanged for cell 0, 0 with empty values, in place of the single events
    // held back meanwhile. The flag is no counter, so one thaw ends any number of freezes.
    if (!bFreeze) {
        VARIANT empty;
        VariantInit(&empty);
        FireCellChanged(0, 0, empty, empty);
    }
    return S_OK;
}

// ---- events ----

void CDataSource::FireDimChanged(LONG newCols, LONG newRows, LONG oldCols, LONG oldRows)
{
    const VARIANT args[4] = {I4(newCols), I4(newRows), I4(oldCols), I4(oldRows)};
    // Keep the object alive while sinks run: one may drop the last outside reference.
    m_outer->AddRef();
    m_events.Fire(DISPID_DSDIMCHANGED, args, 4);
    m_outer->Release();
}

void CDataSource::FireCellChanged(LONG col, LONG row, const VARIANT& newVal, const VARIANT& oldVal)
{
    // The values are borrowed for the call: the array holds plain copies that are not cleared
    // here.
    const VARIANT args[4] = {I4(col), I4(row), newVal, oldVal};
    m_outer->AddRef();
    m_events.Fire(DISPID_CELLCHANGED, args, 4);
    m_outer->Release();
}

STDMETHODIMP CDataSource::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDataSource::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (riid != m_events.EventsIid())
        return CONNECT_E_NOCONNECTION;
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}

STDMETHODIMP CDataSource::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    // cElems stays 0 until the array exists, so a failed call describes no pages. The caller frees
    // the array with CoTaskMemFree.
    pPages->cElems = 0;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pPages->pElems)
        return E_OUTOFMEMORY;
    pPages->pElems[0] = CLSID_QVDataSourcePage;
    pPages->cElems = 1;
    return S_OK;
}

STDMETHODIMP CDataSource::GetAttributtes(IUnknown** ppAttributes)
{
    if (ppAttributes)
        *ppAttributes = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDataSource::GetCategoryName(REFIID riid, UINT* Name)
{
    if (!Name)
        return E_POINTER;
    if (riid == CLSID_QVDataSourcePage) {
        *Name = 12002;
        return S_OK;
    }
    *Name = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CDataSource::Update() { return E_NOTIMPL; }
STDMETHODIMP CDataSource::TranslateColor(DWORD, LONG, DWORD, DWORD*) { return E_NOTIMPL; }

} // namespace qvchart
