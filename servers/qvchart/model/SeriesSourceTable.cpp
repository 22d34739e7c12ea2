#include "servers/qvchart/model/SeriesSourceTable.h"

#include "servers/qvchart/model/ChartGroup.h"

#include <algorithm>

namespace qvchart {

namespace {

void Hold(IQVDataSource*& slot, IQVDataSource* source)
{
    if (slot == source)
        return;
    if (source)
        source->AddRef();
    if (slot)
        slot->Release();
    slot = source;
}

// A plain sub-range: not transposed, no label rows or columns. Null when it cannot be made.
IQVDataSource* PlainSubRange(IQVDataSource* source, LONG col, LONG row, LONG width, LONG height)
{
    IQVDataSource* range = nullptr;
    if (FAILED(source->SubRange(col, row, width, height, &range)) || !range)
        return nullptr;
    range->put_Transpose(0);
    range->put_LabelColumns(0);
    range->put_LabelRows(0);
    return range;
}

LONG ColumnsOf(IQVDataSource* source)
{
    LONG n = 0;
    if (!source || FAILED(source->ColumnCount(&n)))
        return 0;
    return n;
}

} // namespace

SeriesSourcePair::SeriesSourcePair(const SeriesSourcePair& other)
{
    SetName(other.m_name);
    SetValues(other.m_values);
}

SeriesSourcePair& SeriesSourcePair::operator=(const SeriesSourcePair& other)
{
    SetName(other.m_name);
    SetValues(other.m_values);
    return *this;
}

SeriesSourcePair::~SeriesSourcePair()
{
    SetName(nullptr);
    SetValues(nullptr);
}

void SeriesSourcePair::SetName(IQVDataSource* source) { Hold(m_name, source); }
void SeriesSourcePair::SetValues(IQVDataSource* source) { Hold(m_values, source); }

SeriesSourceTable::~SeriesSourceTable() { Clear(); }

void SeriesSourceTable::Clear()
{
    m_pointCount = 0;
    Hold(m_categoryLabels, nullptr);
    m_labelPair = SeriesSourcePair();
    m_entries.clear();
    m_labelEntry = false;
}

bool SeriesSourceTable::BuildFromDataSource(IQVDataSource* source)
{
    Clear();
    const bool ok = SplitDataSource(source);
    if (m_categoryLabels) {
        // The label pair is cut from the source's first column, like a series.
        LONG rows = 0;
        int labelRows = 0;
        source->RowCount(&rows);
        source->get_LabelRows(&labelRows);
        m_pointCount = std::max(m_pointCount, SeriesFromColumn(source, labelRows, rows, 0, m_labelPair));
    }
    return ok;
}

bool SeriesSourceTable::SplitDataSource(IQVDataSource* source)
{
    if (!source)
        return false;
    LONG cols = 0, rows = 0;
    int lc = 0, lr = 0;
    source->ColumnCount(&cols);
    source->RowCount(&rows);
    source->get_LabelColumns(&lc);
    source->get_LabelRows(&lr);
    for (LONG c = lc; c < lc + cols; ++c) {
        SeriesSourcePair pair;
        const int points = SeriesFromColumn(source, lr, rows, c, pair);
        // A column whose values could not be cut is left out rather than kept empty.
        if (!pair.Values())
            continue;
        m_pointCount = std::max(m_pointCount, points);
        m_entries.push_back(pair);
    }
    if (lc != 0) {
        IQVDataSource* labels = PlainSubRange(source, 0, lr != 0 ? 1 : 0, lc, rows);
        Hold(m_categoryLabels, labels);
        if (labels)
            labels->Release();
    }
    return true;
}

int SeriesSourceTable::SeriesFromColumn(IQVDataSource* source, LONG labelRows, LONG rows, LONG c,
                                        SeriesSourcePair& pair)
{
    if (!source)
        return 0;
    int points = 0;
    if (IQVDataSource* values = PlainSubRange(source, c, labelRows != 0 ? 1 : 0, 1, rows)) {
        pair.SetValues(values);
        points = int(ColumnsOf(values));
        values->put_MergeVertical(1);
        values->Release();
    }
    if (labelRows != 0) {
        if (IQVDataSource* name = PlainSubRange(source, c, 0, 1, 1)) {
            pair.SetName(name);
            name->Release();
        }
    }
    return points;
}

bool SeriesSourceTable::BuildFromSeries(const std::vector<CChartGroup*>& series)
{
    Clear();
    for (CChartGroup* s : series) {
        if (!s)
            continue;
        if (IQVDataSource* xs = s->Source(kSeriesXValues))
            Hold(m_categoryLabels, xs);
        SeriesSourcePair entry;
        entry.SetName(s->Source(kSeriesName));
        entry.SetValues(s->Source(kSeriesValues));
        m_pointCount = std::max(m_pointCount, int(ColumnsOf(entry.Values())));
        m_entries.push_back(entry);
        if (IQVDataSource* sizes = s->Source(kSeriesSizes)) {
            SeriesSourcePair second;
            second.SetValues(sizes);
            m_pointCount = std::max(m_pointCount, int(ColumnsOf(sizes)));
            m_entries.push_back(second);
        }
    }
    // More category labels than values make categories of their own, left empty, as the
    // workbooks' programs lay them out: the labels stand over their own categories.
    if (m_categoryLabels)
        m_pointCount = std::max(m_pointCount, int(ColumnsOf(m_categoryLabels)));
    m_labelPair = SeriesSourcePair();
    m_labelPair.SetValues(m_categoryLabels);
    return false;
}

void SeriesSourceTable::SetLabelEntry(bool on)
{
    if (on) {
        if (!m_labelEntry && m_categoryLabels) {
            m_labelEntry = true;
            m_entries.insert(m_entries.begin(), m_labelPair);
        }
    } else if (m_labelEntry) {
        if (!m_entries.empty())
            m_entries.erase(m_entries.begin());
        m_labelEntry = false;
    }
}

SeriesSourcePair SeriesSourceTable::Entry(int i) const
{
    if (i < 0 || i >= Count())
        return SeriesSourcePair();
    return m_entries[size_t(i)];
}

bool SeriesSourceTable::InsertEntry(int i, const SeriesSourcePair& pair)
{
    if (i < 0 || i > Count())
        return false;
    m_entries.insert(m_entries.begin() + i, pair);
    return true;
}

bool SeriesSourceTable::RemoveEntry(int i)
{
    if (i < 0 || i >= Count())
        return false;
    m_entries.erase(m_entries.begin() + i);
    return true;
}

} // namespace qvchart
