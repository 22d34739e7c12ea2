// A table read as chart data: which cells are numbers and where the labels stand.
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "platform/mfc/CString.h"

namespace {

// Labels and values of the sample a table that does not fit shows.
constexpr UINT IdsSampleColumn = 15091, IdsSampleRow = 15094;

bool IsNumber(CTableItem* item)
{
    int value = 0;
    CTableItemCell* cell = item ? item->GetCell() : nullptr;
    return cell && cell->GetNumber(value);
}

CString LabelOf(CTableItem* item)
{
    CString text;
    if (CTableItemCell* cell = item ? item->GetCell() : nullptr)
        cell->GetPlainText(text);
    return text;
}

CString Resource(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// Returns 0 when the table does not fit, 1 for values only, 2 for labels in the first row, 3 for
// labels in the first column and 4 for both. Rows "A, B" and "1, 2" give 2: the corner is text, r
// is true and c is false.
int CTable::ClassifyChartData() const
{
    if (m_rows.empty() || m_rows[0]->m_items.empty())
        return 0;
    for (const TableRow* row : m_rows)
        for (const CTableItem* item : row->m_items)
            if (item->m_nKind == CTableItem::Reference)
                return 0;
    // The corner cell is judged apart, since text there can belong to either the row or the column
    // labels. Every cell outside the first row and column must be a number.
    const bool n = IsNumber(m_rows[0]->m_items[0]);
    for (size_t r = 1; r < m_rows.size(); ++r)
        for (size_t i = 1; i < m_rows[r]->m_items.size(); ++i)
            if (!IsNumber(m_rows[r]->m_items[i]))
                return 0;
    bool r = false;
    for (size_t i = 1; i < m_rows[0]->m_items.size(); ++i)
        r = r || !IsNumber(m_rows[0]->m_items[i]);
    bool c = false;
    for (size_t row = 1; row < m_rows.size(); ++row)
        c = c || (!m_rows[row]->m_items.empty() && !IsNumber(m_rows[row]->m_items[0]));
    // With a single row, text beyond the corner leaves no row of values, so the table is rejected;
    // text in the corner alone is that row's label.
    if (m_rows.size() == 1)
        return r ? 0 : n ? 1 : 3;
    if (m_rows[0]->m_items.size() == 1)
        return c ? 0 : n ? 1 : 2;
    if (n && !c)
        return r ? 2 : 1;
    if (c)
        return r ? 4 : 3;
    return r ? 2 : 3;
}

void CTable::GetChartValues(std::vector<int>& values, int firstRow, int firstColumn) const
{
    // The first row sets the width for all: shorter rows are filled up with 0 and longer ones cut,
    // which keeps the values a full grid. They are appended, so the caller clears the vector.
    const size_t width = m_rows.empty() ? 0 : m_rows[0]->m_items.size();
    for (size_t r = size_t(firstRow); r < m_rows.size(); ++r) {
        const std::vector<CTableItem*>& items = m_rows[r]->m_items;
        for (size_t i = size_t(firstColumn); i < width; ++i) {
            int value = 0;
            CTableItemCell* cell = i < items.size() ? items[i]->GetCell() : nullptr;
            if (cell)
                cell->GetNumber(value);
            values.push_back(value);
        }
    }
}

void CTable::GetChartData(std::vector<CString>& columnLabels, std::vector<int>& values,
                          std::vector<CString>& rowLabels, UINT& rowCount, UINT& columnCount) const
{
    columnLabels.clear();
    values.clear();
    rowLabels.clear();
    // The counts include label rows and columns: a 3 by 3 table of layout 4 reports 3 and 3 but
    // yields four values.
    rowCount = UINT(m_rows.size());
    columnCount = m_rows.empty() ? 0 : UINT(m_rows[0]->m_items.size());
    const int layout = ClassifyChartData();
    // A row without items still adds an empty label, so labels stay matched to rows.
    auto firstItems = [&](size_t from) {
        for (size_t r = from; r < m_rows.size(); ++r)
            rowLabels.push_back(m_rows[r]->m_items.empty() ? CString() : LabelOf(m_rows[r]->m_items[0]));
    };
    auto firstRow = [&](size_t from) {
        // Needs a first row, which any layout other than 0 guarantees.
        const std::vector<CTableItem*>& items = m_rows[0]->m_items;
        for (size_t i = from; i < items.size(); ++i)
            columnLabels.push_back(LabelOf(items[i]));
    };
    switch (layout) {
    case 1:
        GetChartValues(values, 0, 0);
        break;
    case 2:
        firstRow(0);
        GetChartValues(values, 1, 0);
        break;
    case 3:
        firstItems(0);
        GetChartValues(values, 0, 1);
        break;
    case 4:
        firstRow(1);
        firstItems(1);
        GetChartValues(values, 1, 1);
        break;
    default:
        values = {4, 5, 6, 4, 5, 6, 7, 8, 9};
        for (UINT i = 0; i < 3; ++i) {
            columnLabels.push_back(Resource(IdsSampleColumn + i));
            rowLabels.push_back(Resource(IdsSampleRow + i));
        }
        // Three rows and columns of sample values plus one each for the labels, counted as in
        // layout 4.
        rowCount = 4;
        columnCount = 4;
        break;
    }
}
