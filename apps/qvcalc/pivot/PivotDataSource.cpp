/*
 * Turns the cells of a bound sheet rectangle into grouped accumulators, row values and distinct
 * key lists for the pivot engine. A range has to be bound by initRange or read first; until then
 * the queries refuse through ValidateE. Fields are addressed by header text: ColumnOf maps a name
 * to a column, ValueAt wraps a cell of that column as a typed value, and the record loops run from
 * the row below the header to the bottom row inclusive. The sheet is held by plain pointer and
 * read afresh on each call, so only the groups in m_groups outlive a query.
 */
#include "apps/qvcalc/pivot/PivotDataSource.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/WinError.h"
#include "support/qvpivot/PivotRecords.h"

#include <set>

using namespace orvanta::pivot;

namespace {

// Record types shared by write and read: kRangeSource encloses the other two, so a change here
// changes the stored format on both sides.
enum : WORD { kRangeSource = 4118, kSheetName = 4121, kRectangle = 256 };

} // namespace

CSPivotDataSource::CSPivotDataSource() = default;
CSPivotDataSource::~CSPivotDataSource() = default;

std::unique_ptr<CPivotDataSource> CSPivotDataSource::clone() const
{
    return std::make_unique<CSPivotDataSource>();
}

bool CSPivotDataSource::Validate() const
{
    return m_sheet && CPivotDataSource::Validate();
}

// Every check and init() come before the first assignment, so a failing call leaves the earlier
// binding in place. Testing two opposite corners is enough for the whole rectangle once left <=
// right and top <= bottom hold. A range of one row passes: it has a header and no records.
HRESULT CSPivotDataSource::initRange(CSWorkbook* workbook, const CString& sheetName, int left, int top, int right,
                                     int bottom)
{
    if (!workbook)
        return E_POINTER;
    const int index = workbook->FindSheetByName(sheetName.str());
    if (index < 0)
        return E_INVALIDARG;
    CSDoc* sheet = workbook->GetSheet(index);
    if (!sheet || left > right || top > bottom || !sheet->IsInBounds(left, top) || !sheet->IsInBounds(right, bottom))
        return E_INVALIDARG;
    const HRESULT hr = init();
    if (FAILED(hr))
        return hr;
    m_sheet = sheet;
    m_sheetName = sheetName;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    return hr;
}

HRESULT CSPivotDataSource::getFieldNames(std::vector<CString>& names)
{
    if (!ValidateE())
        return E_UNEXPECTED;
    // Names are appended to what the caller's vector holds. Blank headers are skipped, so an index
    // in the list is no column offset: headers "Region", "", "Sales" give two names, and "Sales"
    // at index 1 stands in the third column.
    for (int col = m_left; col <= m_right; ++col) {
        const std::u16string text = m_sheet->GetCellValueText(col, m_top);
        if (!text.empty())
            names.push_back(CString(std::u16string_view(text)));
    }
    return S_OK;
}

HRESULT CSPivotDataSource::executeQuery()
{
    m_groups.clear();
    if (!ValidateE())
        return E_UNEXPECTED;
    // The key fields of all lists are flattened in list order into one column sequence; that order
    // fixes the order of the parts in each group key.
    std::vector<int> keys;
    for (const auto& list : keyFields)
        for (const auto& name : list)
            keys.push_back(ColumnOf(name));
    std::vector<int> data;
    for (const auto& d : dataFields)
        data.push_back(ColumnOf(d.sourceField));
    for (int r = m_top + 1; r <= m_bottom; ++r) {
        std::u16string key;
        for (int col : keys) {
            if (col >= 0)
                key += m_sheet->GetCellValueText(col, r);
            // The separator follows even a field without a column, so part i of each key belongs
            // to key field i. Texts "East" and "" give "East", U+0001, U+0001.
            key += orvanta::types::kKeySeparator;
        }
        // Records with equal keys meet in one entry. The resize gives a new entry one accumulator
        // per data field and changes nothing on later records; a data field without a column keeps
        // its slot, unfed, so the indexes still match dataFields.
        auto& acc = m_groups[CString(std::move(key))];
        acc.resize(data.size());
        for (size_t j = 0; j < data.size(); ++j)
            if (data[j] >= 0)
                acc[j].acumulate(*ValueAt(data[j], r));
    }
    return S_OK;
}

int CSPivotDataSource::getColumnsCount()
{
    return m_right - m_left;
}

int CSPivotDataSource::getRowCount()
{
    // The header row is not a record: rows 0 to 10 give 10.
    return m_bottom - m_top;
}

int CSPivotDataSource::ColumnOf(const CString& name) const
{
    if (!m_sheet)
        return -1;
    // The scan goes left to right and stops at the first match, so of two columns with the same
    // header only the left one can be reached by name.
    for (int col = m_left; col <= m_right; ++col)
        if (m_sheet->GetCellValueText(col, m_top) == name.str())
            return col;
    return -1;
}

std::unique_ptr<CPivotValue> CSPivotDataSource::ValueAt(int col, int row) const
{
    // The casts keep the low 8 bits of the column and the low 16 of the row, so callers have to
    // stay inside the bound range.
    const CCCell* cell = m_sheet->GetCellAt(BYTE(col), WORD(row));
    if (!cell)
        return std::make_unique<CEmptyPivotValue>();
    const CCCellValue& v = cell->GetValue();
    if (v.IsText())
        return std::make_unique<CTextPivotValue>(CString(m_sheet->GetCellValueText(col, row)));
    // Currency is tested before the plain number case, which would accept it too and lose the
    // kind. What is neither text nor number ends as an empty value, so the result is never null
    // and callers may dereference it.
    if (v.IsNumber() && v.GetSubKind() == NSK_CURRENCY)
        return std::make_unique<CCurrencyPivotValue>(v.GetDouble());
    if (v.IsNumber())
        return std::make_unique<CDblPivotValue>(v.GetDouble());
    return std::make_unique<CEmptyPivotValue>();
}

HRESULT CSPivotDataSource::readRows(const std::vector<CString>& columns, const RowSink& sink)
{
    if (!ValidateE())
        return E_UNEXPECTED;
    // A field no header carries has no column: its entries stay null, nothing past the row is read.
    std::vector<int> at;
    for (const auto& c : columns)
        at.push_back(ColumnOf(c));
    // This vector owns the values while row lends plain pointers to them. The next record replaces
    // them, so the sink must not keep a pointer after it returns.
    std::vector<std::unique_ptr<CPivotValue>> values(columns.size());
    std::vector<const CPivotValue*> row(columns.size());
    for (int r = m_top + 1; r <= m_bottom; ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (at[i] < 0) {
                row[i] = nullptr;
                continue;
            }
            // Keys group by the displayed text: a key cell gives its text as the value's text.
            values[i] = ValueAt(at[i], r);
            row[i] = values[i].get();
        }
        sink(row);
    }
    return S_OK;
}

int CSPivotDataSource::GetGroupValues(const std::vector<CString>& fields, std::vector<CPivotValueList>& groups,
                                      const std::vector<std::optional<CValueFilter>>* filters)
{
    if (!ValidateE())
        return 0;
    // Fields without a column are left out here, so the parts of a list follow the fields that
    // were found.
    std::vector<int> at;
    for (const auto& f : fields)
        if (const int col = ColumnOf(f); col >= 0)
            at.push_back(col);
    // Null when there is no filter list, the list is empty or its first entry is unset; then every
    // record is kept.
    const CValueFilter* first = filters && !filters->empty() && filters->front() ? &*filters->front() : nullptr;
    std::set<std::u16string> distinct;
    for (int r = m_top + 1; r <= m_bottom; ++r) {
        std::u16string text;
        bool keep = true;
        for (int col : at) {
            text += m_sheet->GetCellValueText(col, r);
            text += orvanta::types::kKeySeparator;
            if (first && !first->filterValue(*ValueAt(col, r)))
                keep = false;
        }
        if (!keep)
            continue;
        // Only trailing separators go: "East" followed by an empty field becomes plain "East",
        // while an empty first field keeps its separator and so its position.
        while (!text.empty() && text.back() == orvanta::types::kKeySeparator)
            text.pop_back();
        distinct.insert(text);
    }
    for (const auto& text : distinct) {
        CPivotValueList list;
        const CString key(text);
        // One separator means two parts, hence the inclusive loop bound below.
        const int parts = key.countofchar();
        for (int i = 0; i <= parts; ++i)
            list.push_back(std::make_unique<CTextPivotValue>(key.extract(i)));
        groups.push_back(std::move(list));
    }
    return int(distinct.size());
}

void CSPivotDataSource::write(std::vector<BYTE>& out) const
{
    PivotRecordWriter w(out);
    w.open(kRangeSource);
    w.stringRecord(kSheetName, m_sheetName);
    // The order top, left, bottom, right is what read expects in rect[0] to rect[3].
    w.open(kRectangle);
    w.u32(DWORD(m_top));
    w.u32(DWORD(m_left));
    w.u32(DWORD(m_bottom));
    w.u32(DWORD(m_right));
    w.close();
    // The base data goes into the same buffer while the outer record is still open, so it lies
    // inside that record; closing earlier would put it behind.
    dowrite(out);
    w.close();
}

PivotReadResult CSPivotDataSource::read(std::span<const BYTE> bytes, CSWorkbook* workbook)
{
    PivotRecordReader outer(bytes);
    const auto rec = outer.next();
    if (!rec)
        return {"record runs past the end", outer.offset()};
    if (rec->type != kRangeSource)
        return {"not a sheet-range source", rec->offset};
    // The body starts 8 bytes after the record's own offset; adding them keeps reported offsets
    // relative to the whole input.
    PivotRecordReader inner(rec->body, rec->offset + 8);
    CString name;
    int rect[4] = {0, 0, 0, 0};
    bool haveRect = false;
    std::span<const BYTE> own;
    while (auto r = inner.next()) {
        if (r->type == kSheetName) {
            name = PivotCursor(r->body).rest();
        } else if (r->type == kRectangle) {
            PivotCursor c(r->body);
            for (int& v : rect)
                v = int(c.u32());
            if (c.failed())
                return {"short rectangle", r->offset};
            haveRect = true;
        } else if (own.empty()) {
            // The first record of another type starts the base class's data, which runs to the end
            // of the body. With the outer record at 0 and this one at 60, the slice starts at body
            // byte 52.
            own = rec->body.subspan(r->offset - rec->offset - 8);
        }
    }
    if (inner.failed())
        return {"record runs past the source", inner.offset()};
    if (!haveRect)
        return {"no rectangle", rec->offset};
    // The range is tried on a throwaway object first, so a missing sheet or a bad rectangle is
    // reported before this source is touched. The real binding comes after doread, which can still
    // fail; its result can be dropped because the same arguments have just passed.
    CSPivotDataSource probe;
    if (FAILED(probe.initRange(workbook, name, rect[1], rect[0], rect[3], rect[2])))
        return {"the range is not in the workbook", rec->offset};
    if (!own.empty()) {
        auto result = doread(own);
        if (!result)
            return result;
    }
    (void)initRange(workbook, name, rect[1], rect[0], rect[3], rect[2]);
    return {};
}
