/*
 * Holds fields in four layout areas and turns them into a query on the data source, whose groups
 * are then folded into cells keyed by row key and column key. Adding, moving, removing or
 * filtering a field and swapping the source set m_changed, and update runs recalc while it is set.
 * Titles and cells are rebuilt together, so both describe the same run. aggregate answers totals
 * from the cells, whereas the record walk goes straight to the source.
 */
#include "support/qvpivot/PivotTable.h"

#include "platform/win/WinError.h"

#include <set>

namespace orvanta::pivot {

namespace {

// Source list of each key area: page fields first, then rows, then columns.
constexpr int kSourceList[3] = {1, 2, 0}; // indexed by liRow, liColumn, liPage

// A key with n separators gives n + 1 parts, so empty levels between separators are kept. An empty
// key gives no parts at all, even when it stands for one empty level, so callers fill missing
// parts with empty strings.
std::vector<CString> Split(const CString& key)
{
    std::vector<CString> parts;
    if (key.empty())
        return parts;
    const int n = key.countofchar();
    for (int i = 0; i <= n; ++i)
        parts.push_back(key.extract(i));
    return parts;
}

// A joined key of the walk (each part followed by U+0001) without its last separator.
CString Cut(const CString& walkKey)
{
    return walkKey.empty() ? walkKey : walkKey.stripendTo();
}

// The character after the prefix must be a separator or the end of the key: "US" takes "US" and
// "US" joined with "East", but not "USA". An absent prefix takes everything, while an empty one
// takes just keys whose first level is empty.
bool UnderPrefix(const CString& key, const std::optional<CString>& prefix)
{
    if (!prefix)
        return true;
    const auto& k = key.str();
    const auto& p = prefix->str();
    return k.size() >= p.size() && k.compare(0, p.size(), p) == 0
           && (k.size() == p.size() || k[p.size()] == types::kKeySeparator);
}

CPivotValueList TitleOf(const CString& key, size_t levels)
{
    CPivotValueList title;
    const auto parts = Split(key);
    for (size_t i = 0; i < levels; ++i)
        title.push_back(std::make_unique<CTextPivotValue>(i < parts.size() ? parts[i] : CString()));
    return title;
}

} // namespace

CPivotField::~CPivotField() = default;

CPivotCalcField::CPivotCalcField(CString base, int calcFunction) : baseField(std::move(base)), function(calcFunction)
{
    kind = 3;
    // Copied from baseField because base has already been moved from. This name is also what
    // removeField compares for data fields.
    name = baseField;
}

CString CPivotCalcField::generateName(int calcFunction) const
{
    // Indexed by the function number, so the order must follow the calculation function constants;
    // Paint in the table UI keeps a list in the same order.
    static const char16_t* const names[kCalcFunctionCount] = {u"Sum",        u"Count",  u"Average", u"Max",
                                                              u"Min",        u"Product", u"Count Nums", u"StdDev",
                                                              u"StdDevp",    u"Var",    u"Varp"};
    if (calcFunction < 0 || calcFunction >= kCalcFunctionCount)
        return baseField;
    return CString(names[calcFunction]) + CString(u" of ") + baseField;
}

CBasePivotTable::CBasePivotTable(std::unique_ptr<CPivotDataSource> source) : m_source(std::move(source)) {}

CBasePivotTable::~CBasePivotTable() = default;

std::unique_ptr<CBasePivotTable> CBasePivotTable::clone() const
{
    auto copy = std::make_unique<CBasePivotTable>(m_source ? m_source->clone() : nullptr);
    for (int a = 0; a < kLayoutAreas; ++a)
        for (const std::unique_ptr<CPivotField>& f : m_areas[a])
            if (const auto* data = dynamic_cast<const CPivotCalcField*>(f.get()))
                copy->m_areas[a].push_back(std::make_unique<CPivotCalcField>(*data));
            else
                copy->m_areas[a].push_back(std::make_unique<CPivotField>(*f));
    copy->caption = caption;
    copy->rowGrandTotals = rowGrandTotals;
    copy->columnGrandTotals = columnGrandTotals;
    copy->autoFormat = autoFormat;
    copy->mergeLabels = mergeLabels;
    copy->preserveFormatting = preserveFormatting;
    copy->fieldCaptions = fieldCaptions;
    copy->m_designStyle = m_designStyle;
    return copy;
}

bool CBasePivotTable::Validate() const
{
    return m_source && m_source->ValidateE();
}

// Placed fields are kept, and the cells and titles stay those of the previous source until the
// next recalculation.
void CBasePivotTable::setDataSource(std::unique_ptr<CPivotDataSource> source)
{
    m_source = std::move(source);
    m_changed = true;
}

HRESULT CBasePivotTable::getFieldList(std::vector<CString>& names) const
{
    if (!Validate())
        return E_UNEXPECTED;
    return m_source->getFieldNames(names);
}

// Searches the key areas and leaves out the data area, where one source field may appear several
// times and may also be a key. addFieldsTo and moveField use this search to keep a name from
// entering the key areas twice.
CPivotField* CBasePivotTable::findKeyField(const CString& name, int* area, size_t* index) const
{
    for (int a : {liRow, liColumn, liPage})
        for (size_t i = 0; i < m_areas[a].size(); ++i)
            if (m_areas[a][i]->name == name) {
                if (area)
                    *area = a;
                if (index)
                    *index = i;
                return m_areas[a][i].get();
            }
    return nullptr;
}

HRESULT CBasePivotTable::addFieldsTo(int area, const std::vector<CString>& names)
{
    if (area < 0 || area >= kLayoutAreas)
        return E_INVALIDARG;
    std::vector<CString> known;
    if (FAILED(getFieldList(known)))
        return E_UNEXPECTED;
    // All names are checked before the first one is placed, so an unknown name cannot leave the
    // list half added.
    for (const auto& n : names)
        if (std::find(known.begin(), known.end(), n) == known.end())
            return E_INVALIDARG;
    for (const auto& n : names) {
        if (area == liData) {
            m_areas[liData].push_back(std::make_unique<CPivotCalcField>(n, cfSum));
            continue;
        }
        int from = 0;
        size_t at = 0;
        std::unique_ptr<CPivotField> field;
        if (findKeyField(n, &from, &at)) {
            // Moving the object itself keeps its caption, filter and subtotal settings. The field
            // goes to the end of the target area, even when it was already in that area.
            field = std::move(m_areas[from][at]);
            m_areas[from].erase(m_areas[from].begin() + std::ptrdiff_t(at));
        } else {
            field = std::make_unique<CPivotField>();
            field->name = n;
        }
        m_areas[area].push_back(std::move(field));
    }
    m_changed = true;
    return S_OK;
}

bool CBasePivotTable::removeField(int area, const CString& name)
{
    if (area < 0 || area >= kLayoutAreas)
        return false;
    auto& list = m_areas[area];
    // Removes the first match and stops; in the data area, further fields over the same base
    // remain.
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->name == name) {
            list.erase(it);
            m_changed = true;
            return true;
        }
    return false;
}

void CBasePivotTable::removeFields(int area)
{
    if (area >= 0 && area < kLayoutAreas && !m_areas[area].empty()) {
        m_areas[area].clear();
        m_changed = true;
    }
}

// toIndex counts positions after the field has been taken out: with A, B, C, moving index 0 to
// toIndex 1 gives B, A, C. A negative or too large toIndex appends.
bool CBasePivotTable::moveField(int fromArea, int index, int toArea, int toIndex)
{
    if (fromArea < 0 || fromArea >= kLayoutAreas || toArea < 0 || toArea >= kLayoutAreas || index < 0
        || size_t(index) >= m_areas[fromArea].size())
        return false;
    // Data fields and key fields are of different kinds; between them a field is made anew.
    auto field = std::move(m_areas[fromArea][size_t(index)]);
    m_areas[fromArea].erase(m_areas[fromArea].begin() + index);
    // Crossing between key and data areas keeps just the base name; caption, filter and subtotals
    // are not carried over, and a new data field starts as a sum.
    if ((fromArea == liData) != (toArea == liData)) {
        const CString base = fromArea == liData ? static_cast<CPivotCalcField&>(*field).baseField : field->name;
        if (toArea == liData) {
            field = std::make_unique<CPivotCalcField>(base, cfSum);
        } else {
            // The base already sits in a key area, so the data field is dropped without adding a
            // second key, and the move still counts as a change.
            if (findKeyField(base))
                return m_changed = true;
            field = std::make_unique<CPivotField>();
            field->name = base;
        }
    }
    auto& to = m_areas[toArea];
    const size_t at = toIndex < 0 || size_t(toIndex) > to.size() ? to.size() : size_t(toIndex);
    to.insert(to.begin() + std::ptrdiff_t(at), std::move(field));
    m_changed = true;
    return true;
}

int CBasePivotTable::getFieldsCount(int area) const
{
    return area >= 0 && area < kLayoutAreas ? int(m_areas[area].size()) : 0;
}

CPivotField* CBasePivotTable::getField(int area, int index) const
{
    if (area < 0 || area >= kLayoutAreas || index < 0 || size_t(index) >= m_areas[area].size())
        return nullptr;
    return m_areas[area][size_t(index)].get();
}

CString CBasePivotTable::getFieldName(int area, int index) const
{
    const CPivotField* f = getField(area, index);
    return f ? f->name : CString();
}

std::vector<CString> CBasePivotTable::labels(int area) const
{
    std::vector<CString> out;
    for (const auto& f : m_areas[area])
        out.push_back(fieldCaptions ? f->label() : f->name);
    return out;
}

std::vector<const CPivotCalcField*> CBasePivotTable::getCalcFields() const
{
    std::vector<const CPivotCalcField*> out;
    for (const auto& f : m_areas[liData])
        out.push_back(static_cast<const CPivotCalcField*>(f.get()));
    return out;
}

// Old results are cleared first, so a failure leaves no cells or row and column titles from an
// earlier run. m_changed is reset at the very end, so when update gets a failure here, the next
// update tries again.
HRESULT CBasePivotTable::recalc()
{
    m_cells.clear();
    m_rowTitles.clear();
    m_columnTitles.clear();
    m_dataTitles.clear();
    if (!Validate())
        return E_UNEXPECTED;
    CPivotDataSource& s = *m_source;
    for (int a : {liRow, liColumn, liPage}) {
        const int list = kSourceList[a];
        s.keyFields[list].clear();
        // The filters run parallel to the key field names of the same list, so a field that hides
        // nothing still takes a slot, as nullopt.
        std::vector<std::optional<CValueFilter>> filters;
        for (const auto& f : m_areas[a]) {
            s.keyFields[list].push_back(f->name);
            filters.push_back(f->filter.hidesAny() ? std::optional<CValueFilter>(f->filter) : std::nullopt);
        }
        s.setValueFilters(list, std::move(filters));
    }
    // The order of the data area fixes the index of each accumulator, which is also the dataField
    // index that aggregate takes.
    s.dataFields.clear();
    for (const auto* d : getCalcFields()) {
        s.dataFields.push_back({d->baseField, d->function});
        m_dataTitles.push_back(CPivotValueList{});
        m_dataTitles.back().push_back(std::make_unique<CTextPivotValue>(d->label()));
    }
    const HRESULT hr = s.executeQuery();
    if (FAILED(hr))
        return hr;
    const size_t pages = s.keyFields[0].size(), rows = s.keyFields[1].size(), cols = s.keyFields[2].size();
    const size_t data = s.dataFields.size();
    std::set<CString> columnKeys;
    for (const auto& [key, accs] : s.groups()) {
        // Filtering has to come before the folding below, because the page part of the key is lost
        // there.
        if (!s.passesFilters(key))
            continue;
        // The parts come as pages, rows, columns. With one page, two row and one column field, P,
        // R1, R2, C gives the row key R1 joined with R2 and the column key C.
        const auto parts = Split(Cut(key));
        CString rowKey, colKey;
        for (size_t i = 0; i < rows; ++i) {
            if (i)
                rowKey += types::kKeySeparator;
            rowKey += pages + i < parts.size() ? parts[pages + i] : CString();
        }
        for (size_t i = 0; i < cols; ++i) {
            if (i)
                colKey += types::kKeySeparator;
            colKey += pages + rows + i < parts.size() ? parts[pages + rows + i] : CString();
        }
        // A record is built just for a row key not met before. Groups that differ only in their
        // page parts reach the same cell, and the loop below merges their accumulators.
        auto [it, fresh] = m_cells.try_emplace(rowKey, data);
        auto& cell = it->second.at(colKey);
        for (size_t j = 0; j < data && j < accs.size(); ++j)
            cell[j].add(accs[j]);
        columnKeys.insert(colKey);
    }
    // Without row fields everything lies under one empty row key, which gets no title. Otherwise
    // the titles follow the map's order, so title i belongs to the i-th entry of m_cells.
    if (rows)
        for (const auto& [rowKey, record] : m_cells)
            m_rowTitles.push_back(TitleOf(rowKey, rows));
    if (cols)
        for (const auto& colKey : columnKeys)
            m_columnTitles.push_back(TitleOf(colKey, cols));
    m_changed = false;
    return S_OK;
}

HRESULT CBasePivotTable::update()
{
    return m_changed ? recalc() : S_OK;
}

// Reads the source's own walk, not m_cells, so neither this nor getNextValues triggers a
// recalculation.
HRESULT CBasePivotTable::getFirstValues(CString& column, CString& row, CString& page, CPivotValueList& values)
{
    if (!Validate())
        return E_UNEXPECTED;
    return m_source->getFirstValues(column, row, page, values);
}

HRESULT CBasePivotTable::getNextValues(CString& column, CString& row, CString& page, CPivotValueList& values)
{
    if (!Validate())
        return E_UNEXPECTED;
    return m_source->getNextValues(column, row, page, values);
}

void CBasePivotTable::extractRowsSubtotalsInfo(std::vector<CPivotFieldSubtotals>& info) const
{
    info.clear();
    const auto calc = getCalcFields();
    for (const auto& f : m_areas[liRow]) {
        // Works on a copy, so the stored setting stays automatic. Automatic resolves to the
        // function of the first data field, or to a sum when there is none; a custom list passes
        // unchanged.
        CPivotFieldSubtotals s = f->subtotals;
        if (s.type == CPivotFieldSubtotals::kAutomatic)
            s.functions = {calc.empty() ? int(cfSum) : calc.front()->function};
        else if (s.type == CPivotFieldSubtotals::kNone)
            s.functions.clear();
        info.push_back(std::move(s));
    }
}

// Merges accumulators rather than finished results, so an average over several cells is not an
// average of averages. Each call scans the stored rows; a dataField out of range gives an empty
// total.
CSubtotals CBasePivotTable::aggregate(const std::optional<CString>& rowPrefix, const std::optional<CString>& columnPrefix,
                                      size_t dataField) const
{
    CSubtotals total;
    for (const auto& [rowKey, record] : m_cells) {
        if (!UnderPrefix(rowKey, rowPrefix))
            continue;
        for (const auto& [colKey, accs] : record.values())
            if (UnderPrefix(colKey, columnPrefix) && dataField < accs.size())
                total.add(accs[dataField]);
    }
    return total;
}

bool CBasePivotTable::getFilter(const CString& field, CValueFilter& filter) const
{
    const CPivotField* f = findKeyField(field);
    if (!f)
        return false;
    filter = f->filter;
    return true;
}

bool CBasePivotTable::modifyFilter(const CString& field, const CValueFilter& filter)
{
    CPivotField* f = findKeyField(field);
    if (!f)
        return false;
    f->filter = filter;
    // Marks the table changed even when the new filter equals the old one.
    m_changed = true;
    return true;
}

} // namespace orvanta::pivot
