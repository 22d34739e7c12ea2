/*
 * Turns records into totals per combination of key texts and hands those groups out one at a time.
 * executeQuery pulls rows through the virtual readRows into m_groups, a sorted map whose keys hold
 * page, row and column texts in that order. getFirstValues and getNextValues share produce, which
 * skips filtered groups, splits the key again and remembers its place in m_position. The walk
 * relies on keyFields and dataFields being unchanged since the query ran. dowrite and doread store
 * and restore those lists and the filters, not the groups.
 */
#include "support/qvpivot/PivotDataSource.h"

#include "support/qvpivot/PivotRecords.h"
#include "platform/win/WinError.h"

#include <set>

namespace orvanta::pivot {

namespace {

// These numbers go into the stored data, so changing one keeps earlier data from being read back.
enum : WORD {
    kOwnData = 4160,
    kKeyList = 4161,  // instance: the list
    kDataField = 4162,
    kFilter = 4163,   // instance: the list
    kFieldName = 4164,
    kFilterEntry = 4165,
};

// A key field position beyond this cannot come from a table (the sheet has 256 columns).
constexpr DWORD kMaxKeyPosition = 4096;

// A part missing from the vector still gets its separator, so the result holds exactly count of
// them: parts A, B, C with from 1 and count 2 give B, U+0001, C, U+0001.
CString JoinParts(const std::vector<CString>& parts, size_t from, size_t count)
{
    CString out;
    for (size_t i = 0; i < count; ++i) {
        if (from + i < parts.size())
            out += parts[from + i];
        out += types::kKeySeparator;
    }
    return out;
}

// A part ends at its separator, so empty texts keep their place: A, U+0001, U+0001 gives A and an
// empty text. An empty key gives no parts.
std::vector<CString> SplitKey(const CString& key)
{
    std::vector<CString> parts;
    const std::u16string& s = key.str();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == types::kKeySeparator) {
            parts.emplace_back(std::u16string_view(s).substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

} // namespace

CPivotDataSource::~CPivotDataSource() = default;

HRESULT CPivotDataSource::init()
{
    m_initialised = true;
    return S_OK;
}

void CPivotDataSource::unInitialize()
{
    // Emptying the map invalidates m_position, so m_positioned must fall with it.
    m_initialised = false;
    m_groups.clear();
    m_positioned = false;
}

HRESULT CPivotDataSource::getAvailableDSNames(std::vector<CString>&, DWORD)
{
    return S_OK;
}

HRESULT CPivotDataSource::getFieldNames(const CString&, std::vector<CString>& names)
{
    return getFieldNames(names);
}

HRESULT CPivotDataSource::executeQuery()
{
    // Old groups go before the validity check, so a failed query leaves no stale totals to walk.
    m_groups.clear();
    m_positioned = false;
    if (!ValidateE())
        return E_UNEXPECTED;
    std::vector<CString> columns;
    for (const auto& list : keyFields)
        columns.insert(columns.end(), list.begin(), list.end());
    // Keys come first, then data fields, so row[keys + j] belongs to dataFields[j]; with three key
    // fields the first data value is at index 3.
    const size_t keys = columns.size();
    for (const auto& d : dataFields)
        columns.push_back(d.sourceField);
    const size_t data = dataFields.size();
    GroupMap groups;
    const HRESULT hr = readRows(columns, [&](std::span<const CPivotValue* const> row) {
        CString key;
        // A null entry still contributes its separator, or later parts would shift to the wrong
        // field. With no key fields the key is empty and all records share one group.
        for (size_t i = 0; i < keys; ++i) {
            if (i < row.size() && row[i])
                key += row[i]->toString();
            key += types::kKeySeparator;
        }
        auto& acc = groups[key];
        // Sized even when the values are null, because produce indexes one accumulator per data
        // field.
        if (acc.size() < data)
            acc.resize(data);
        for (size_t j = 0; j < data; ++j)
            if (keys + j < row.size() && row[keys + j])
                acc[j].acumulate(*row[keys + j]);
    });
    if (FAILED(hr))
        return hr;
    m_groups = std::move(groups);
    return S_OK;
}

// Values are duplicates when their texts match; the first one met is cloned. The result counts
// entries the caller already had in the list.
int CPivotDataSource::getValuesOf(const CString& field, CPivotValueList& values)
{
    if (!ValidateE())
        return 0;
    std::set<CString> seen;
    bool known = true;
    const HRESULT hr = readRows({field}, [&](std::span<const CPivotValue* const> row) {
        if (row.empty() || !row[0]) {
            known = false;
            return;
        }
        if (row[0]->getType() == kEmptyValue)
            return;
        if (seen.insert(row[0]->toString()).second)
            values.push_back(row[0]->clone());
    });
    if (FAILED(hr) || !known)
        return 0;
    return int(values.size());
}

// Slot i filters key field i of that list, and an empty or absent slot lets everything through. A
// list number outside 0 to 2 is ignored.
void CPivotDataSource::setValueFilters(int list, std::vector<std::optional<CValueFilter>> filters)
{
    if (list >= 0 && list < 3)
        m_filters[list] = std::move(filters);
}

void CPivotDataSource::clearValueFilters()
{
    for (auto& f : m_filters)
        f.clear();
}

bool CPivotDataSource::passesFilters(const CString& key) const
{
    const std::vector<CString> parts = SplitKey(key);
    // Runs over the key's parts across all three lists, while i restarts in each. With one page
    // field and two row fields, the second row field has i = 1 but at = 2.
    size_t at = 0;
    for (int list = 0; list < 3; ++list) {
        for (size_t i = 0; i < keyFields[list].size(); ++i, ++at) {
            if (i < m_filters[list].size() && m_filters[list][i] && at < parts.size()
                && !m_filters[list][i]->filterValue(CTextPivotValue(parts[at])))
                return false;
        }
    }
    return true;
}

// Filters apply here rather than during grouping, so changing them takes no new query. Values are
// appended; the list is not emptied first.
HRESULT CPivotDataSource::produce(GroupMap::const_iterator from, CString& out1, CString& out2, CString& out3,
                                  CPivotValueList& values)
{
    for (auto it = from; it != m_groups.end(); ++it) {
        if (!passesFilters(it->first))
            continue;
        const std::vector<CString> parts = SplitKey(it->first);
        const size_t n0 = keyFields[0].size(), n1 = keyFields[1].size(), n2 = keyFields[2].size();
        // With 1 page, 2 row and 1 column fields, part 0 goes to out3, parts 1 and 2 to out2, and
        // part 3 to out1.
        out3 = n0 ? JoinParts(parts, 0, n0) : CString();
        out2 = n1 ? JoinParts(parts, n0, n1) : CString();
        out1 = n2 ? JoinParts(parts, n0 + n1, n2) : CString();
        for (size_t j = 0; j < dataFields.size(); ++j) {
            const CSubtotals& acc = it->second[j];
            const int fn = dataFields[j].function;
            const double v = acc.getValue(fn);
            // Counts stay plain numbers even over currency data.
            if (acc.hasCurrency() && fn != cfCount && fn != cfCountNums)
                values.push_back(std::make_unique<CCurrencyPivotValue>(v));
            else
                values.push_back(std::make_unique<CDblPivotValue>(v));
        }
        m_position = it;
        m_positioned = true;
        return S_OK;
    }
    // Parking at the end makes getNextValues keep failing until getFirstValues starts over.
    m_position = m_groups.end();
    m_positioned = true;
    return E_FAIL;
}

HRESULT CPivotDataSource::getFirstValues(CString& out1, CString& out2, CString& out3, CPivotValueList& values)
{
    return produce(m_groups.begin(), out1, out2, out3, values);
}

HRESULT CPivotDataSource::getNextValues(CString& out1, CString& out2, CString& out3, CPivotValueList& values)
{
    // Both tests must precede std::next: the iterator may be unset or stale, and the end cannot be
    // stepped past.
    if (!m_positioned || m_position == m_groups.end())
        return E_FAIL;
    return produce(std::next(m_position), out1, out2, out3, values);
}

void CPivotDataSource::dowrite(std::vector<BYTE>& out) const
{
    PivotRecordWriter w(out);
    w.open(kOwnData);
    for (int list = 0; list < 3; ++list) {
        w.open(kKeyList, list);
        for (const auto& name : keyFields[list])
            w.stringRecord(kFieldName, name);
        w.close();
    }
    for (const auto& d : dataFields) {
        // The name has no stored length and is read to the end of the body, so the function must
        // come before it.
        w.open(kDataField);
        w.u32(DWORD(d.function));
        w.text(d.sourceField);
        w.close();
    }
    for (int list = 0; list < 3; ++list)
        for (size_t i = 0; i < m_filters[list].size(); ++i) {
            // Unset slots are not written. The position stored with a filter restores its slot: a
            // lone filter on the second field is written with 1, and reading resizes the list to
            // two.
            if (!m_filters[list][i])
                continue;
            w.open(kFilter, list);
            w.u32(DWORD(i));
            for (const auto& e : m_filters[list][i]->getFilter()) {
                w.open(kFilterEntry);
                w.u32(DWORD(e.value->getType()));
                w.u32(e.shown ? 1 : 0);
                if (e.value->getType() == kTextValue)
                    w.text(e.value->toString());
                else if (e.value->isNumber())
                    w.f64(e.value->toDouble());
                w.close();
            }
            w.close();
        }
    w.close();
}

PivotReadResult CPivotDataSource::doread(std::span<const BYTE> bytes)
{
    PivotRecordReader outer(bytes);
    auto own = outer.next();
    if (!own)
        return {outer.failed() ? "record runs past the end" : "no data", outer.offset()};
    if (own->type != kOwnData)
        return {"not the source's data", own->offset};

    // Everything is read into locals and moved into the members after the last check, so an early
    // return changes nothing.
    std::vector<CString> keys[3];
    std::vector<CPivotDataField> data;
    std::vector<std::optional<CValueFilter>> filters[3];
    // Adding the 8 header bytes keeps nested offsets relative to the whole input.
    PivotRecordReader reader(own->body, own->offset + 8);
    while (auto r = reader.next()) {
        if (r->type == kKeyList) {
            if (r->instance > 2)
                return {"key list out of range", r->offset};
            PivotRecordReader names(r->body, r->offset + 8);
            while (auto n = names.next())
                if (n->type == kFieldName)
                    keys[r->instance].push_back(PivotCursor(n->body).rest());
            if (names.failed())
                return {"field name runs past its list", names.offset()};
        } else if (r->type == kDataField) {
            PivotCursor c(r->body);
            const DWORD function = c.u32();
            if (c.failed() || function > DWORD(cfNone))
                return {"bad data field", r->offset};
            data.push_back({c.rest(), int(function)});
        } else if (r->type == kFilter) {
            // The cursor sees at most the 4 position bytes. A shorter body fails the check below,
            // which is what makes subspan(4) valid; entries then start 12 bytes after the record's
            // offset, header plus position.
            PivotCursor c(r->body.first(std::min<size_t>(4, r->body.size())));
            const DWORD position = c.u32();
            // The bound must hold before the resize below, or a damaged position could demand a
            // huge list.
            if (c.failed() || r->instance > 2 || position >= kMaxKeyPosition)
                return {"bad value filter", r->offset};
            CValueFilter filter;
            PivotRecordReader entries(r->body.subspan(4), r->offset + 12);
            while (auto e = entries.next()) {
                if (e->type != kFilterEntry)
                    continue;
                PivotCursor ec(e->body);
                const DWORD type = ec.u32();
                const bool shown = ec.u32() != 0;
                double number = 0;
                CString text;
                if (type == kTextValue)
                    text = ec.rest();
                else if (type >= kDoubleValue && type <= kIntValue)
                    number = ec.f64();
                if (ec.failed() || type > kIntValue)
                    return {"bad filter entry", e->offset};
                filter.setShown(*MakePivotValue(int(type), number, text), shown);
            }
            if (entries.failed())
                return {"filter entry runs past its filter", entries.offset()};
            auto& list = filters[r->instance];
            if (list.size() <= position)
                list.resize(size_t(position) + 1);
            // A later record for the same slot replaces the earlier one.
            list[position] = std::move(filter);
        }
    }
    if (reader.failed())
        return {"record runs past the source's data", reader.offset()};
    for (int i = 0; i < 3; ++i) {
        keyFields[i] = std::move(keys[i]);
        m_filters[i] = std::move(filters[i]);
    }
    dataFields = std::move(data);
    return {};
}

CMemoryPivotDataSource::CMemoryPivotDataSource(std::vector<CString> fields, std::vector<CPivotValueList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

// The copy gets the fields and cloned values, and starts uninitialised, without key fields or
// filters.
std::unique_ptr<CPivotDataSource> CMemoryPivotDataSource::clone() const
{
    std::vector<CPivotValueList> rows;
    for (const auto& row : m_rows) {
        CPivotValueList copy;
        for (const auto& v : row)
            copy.push_back(v->clone());
        rows.push_back(std::move(copy));
    }
    return std::make_unique<CMemoryPivotDataSource>(m_fields, std::move(rows));
}

HRESULT CMemoryPivotDataSource::getFieldNames(std::vector<CString>& names)
{
    if (!ValidateE())
        return E_UNEXPECTED;
    names.insert(names.end(), m_fields.begin(), m_fields.end());
    return S_OK;
}

HRESULT CMemoryPivotDataSource::readRows(const std::vector<CString>& columns, const RowSink& sink)
{
    // Names are resolved once, before the rows; -1 marks an unknown column, and the first of two
    // equal field names wins.
    std::vector<int> index;
    for (const auto& c : columns) {
        int at = -1;
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i] == c) {
                at = int(i);
                break;
            }
        index.push_back(at);
    }
    // Stands in for cells beyond the end of a short row, so null keeps meaning an unknown column.
    static const CEmptyPivotValue empty;
    std::vector<const CPivotValue*> row(columns.size());
    for (const auto& r : m_rows) {
        for (size_t i = 0; i < index.size(); ++i)
            row[i] = index[i] < 0 ? nullptr : size_t(index[i]) < r.size() ? r[size_t(index[i])].get() : &empty;
        // The same vector is refilled for the next record, so a sink must not keep the span.
        sink(row);
    }
    return S_OK;
}

} // namespace orvanta::pivot
