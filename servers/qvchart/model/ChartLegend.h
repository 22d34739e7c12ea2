// The legend: one row per series (per point for pie and doughnut charts), each a key in the
// series' colours or with its marker and a label text to its right.
#pragma once

#include "servers/qvchart/model/ChartBaseObject.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/LayoutObject.h"

#include <memory>
#include <vector>

namespace qvchart {

class CChartLegend : public CChartBaseObject, public CLayoutManager {
public:
    explicit CChartLegend(CChartCore* chart);
    ~CChartLegend() override;

    // The frame and keys, then every entry text.
    void Draw(IGraphics* graphics) override;
    // From scratch: rows centred in the box, whole-point row heights.
    void Rebuild() override;
    // Again with the entries it has (new ones are not rebuilt), fractional row heights.
    void Update();

    const std::vector<std::unique_ptr<CChartTextObject>>& Entries() const { return m_entries; }
    // Entries side by side in one row (a legend below or above the plot area) instead of rows.
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool Horizontal() const { return m_horizontal; }
    // A file's legend: rows of a line and a quarter of its text (the chart's own are two lines).
    void SetCompact(bool on) { m_compact = on; }
    // Its key, widest label and a margin, in points, at a file's rows' height; 0 without rows.
    float ContentWidth() const;

private:
    // Rows, font size and whether the rows are per point.
    int RowCount(bool& perPoint) const;
    // The place from the top of a column's row-th entry: a file's bar chart lists its series
    // from the last, as its bars stand from the first at the foot (stacked ones from the first).
    int RowPlace(int row, int count, bool perPoint) const;
    float FontSize() const;
    // The rows of `n` at font size `F` that a column of `height` points shows.
    int ShownRows(int n, float F, float height) const;
    // A row's height in lines of the text.
    float RowLines() const { return m_compact ? 1.25f : 2.0f; }
    void BuildFrame(float l, float t, float r, float b);
    void AddKey(int row, float l, float y, float h, bool integerHalving, bool perPoint);
    std::unique_ptr<CChartTextObject> NewEntry();
    std::u16string Label(int row, bool perPoint) const;
    // The entries in one row centred in the box; rebuild: as Rebuild (new entries, whole-point
    // halving), else as Update.
    void LayOutRow(bool rebuild);

    std::vector<std::unique_ptr<CChartTextObject>> m_entries;
    bool m_horizontal = false;
    bool m_compact = false;
};

} // namespace qvchart
