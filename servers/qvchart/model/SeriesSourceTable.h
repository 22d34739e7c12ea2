// The cut of a chart's data source into series: one entry per data column (the name cell and
// the values as sub-range sources), the category labels and the largest point count.
#pragma once

#include "servers/qvchart/public/QVChart.h"

#include <vector>

namespace qvchart {

class CChartGroup;

// Two counted sources; either may be null.
class SeriesSourcePair {
public:
    SeriesSourcePair() = default;
    SeriesSourcePair(const SeriesSourcePair& other);
    SeriesSourcePair& operator=(const SeriesSourcePair& other);
    ~SeriesSourcePair();

    IQVDataSource* Name() const { return m_name; }
    IQVDataSource* Values() const { return m_values; }
    void SetName(IQVDataSource* source);
    void SetValues(IQVDataSource* source);
    bool Empty() const { return !m_name && !m_values; }

private:
    IQVDataSource* m_name = nullptr;
    IQVDataSource* m_values = nullptr;
};

class SeriesSourceTable {
public:
    SeriesSourceTable() = default;
    ~SeriesSourceTable();
    SeriesSourceTable(const SeriesSourceTable&) = delete;
    SeriesSourceTable& operator=(const SeriesSourceTable&) = delete;

    void Clear();
    // False only for a null source. Sub-ranges that cannot be made leave their entry out.
    bool BuildFromDataSource(IQVDataSource* source);
    // The series' own sources, in list order; a bubble series adds its sizes as a second entry.
    bool BuildFromSeries(const std::vector<CChartGroup*>& series);
    // On: the category labels become entry 0 (once); off: entry 0 is taken out again.
    void SetLabelEntry(bool on);
    // An empty pair outside 0 .. Count() - 1.
    SeriesSourcePair Entry(int i) const;
    int Count() const { return int(m_entries.size()); }
    bool InsertEntry(int i, const SeriesSourcePair& pair);
    bool RemoveEntry(int i);

    IQVDataSource* CategoryLabels() const { return m_categoryLabels; }
    const SeriesSourcePair& LabelPair() const { return m_labelPair; }
    int PointCount() const { return m_pointCount; }

private:
    bool SplitDataSource(IQVDataSource* source);
    // The pair for data column c; its point count, 0 when the values cannot be made.
    int SeriesFromColumn(IQVDataSource* source, LONG labelRows, LONG rows, LONG c, SeriesSourcePair& pair);

    std::vector<SeriesSourcePair> m_entries;
    SeriesSourcePair m_labelPair;
    bool m_labelEntry = false;
    IQVDataSource* m_categoryLabels = nullptr;
    int m_pointCount = 0;
};

} // namespace qvchart
