// The axis that measures the data values: vertical in column, line, area, scatter and bubble
// charts, horizontal (rotated) in bar charts; in 100 % stacked charts it runs in percent.
#pragma once

#include "servers/qvchart/model/ChartAxis.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvchart {

// The sums of one category over its series, as the plot area gathers them.
struct CategorySums {
    double positive = 0;
    double negative = 0;
    double total = 0;
};

class CChartValueAxis : public CChartAxis {
public:
    explicit CChartValueAxis(CChartCore* chart);
    ~CChartValueAxis() override;

    std::pair<int, int> GetLabelExtent() override;
    void ResetScale() override;
    bool IsValueAxis() const override { return true; }
    void MoveBy(float dLeft, float dTop, float dRight, float dBottom) override;

    void SetPercentScale(bool on) { m_percent = on; }
    bool PercentScale() const { return m_percent; }
    // The plot area's category sums and the data's row count, for the percent scale.
    void SetCategorySums(std::vector<CategorySums> sums, LONG rowCount);
    // The data's own range, before the scale rounds it; forgotten by ResetScale.
    void SetDataRange(double low, double high) { m_dataRange = {low, high}; }
    std::u16string LabelText(double value) const;
    // A workbook number format code for the labels (empty: the chart's own texts).
    void SetNumberFormat(std::u16string code) { m_numberFormat = std::move(code); }
    const std::u16string& NumberFormat() const { return m_numberFormat; }
    // The secondary axis: its line at the plot's right, its labels right of it, no gridlines.
    void SetSecondary();
    bool Secondary() const { return m_secondary; }

    void ComputeScale() override;
    // A file's axis across the plot (bar charts), whose labels stand in a row under its ticks.
    bool FileLabelRow() const { return m_scale.workbookRule && m_rotated && !m_secondary; }
    // Half the wider of the labels of the run's two ends, in points; 0 without attributes.
    float EndLabelHalfWidth() const { return 0.5f * float(WidestLabel()); }

protected:
    void BuildAxis() override;
    void DrawTicksAndLabels(ICurve2* curve) override;
    void EnsureScale(TickCursor& cursor) override;
    void PlaceMinorTick(TickCursor& cursor, float k, float step) override;
    void AddLabel(TickCursor& cursor) override;
    void SetLabelAttributes(int index, IAttributeSet* set) override;

private:
    // The limits and unit of the run, as the rule of the chart or of its file gives them.
    void ComputeRunScale();
    // Of the labels of the run's two ends, in points; 0 without attributes.
    int WidestLabel() const;
    // The length of the major tick marks below the axis line, in points.
    float LabelTickRoom() const;

    bool m_percent = false;
    bool m_secondary = false;
    std::vector<CategorySums> m_sums;
    LONG m_rowCount = -1; // -1: no chart data
    std::optional<std::pair<double, double>> m_dataRange;
    std::u16string m_numberFormat;
};

} // namespace qvchart
