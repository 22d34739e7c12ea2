// The axis along which the categories lie: horizontal in column, line and area charts,
// vertical (rotated) in bar charts, and the numeric X axis of scatter and bubble charts.
#pragma once

#include "servers/qvchart/model/ChartAxis.h"

#include <string>
#include <utility>
#include <vector>

namespace qvchart {

class CChartCategoryAxis : public CChartAxis {
public:
    explicit CChartCategoryAxis(CChartCore* chart);
    ~CChartCategoryAxis() override;

    std::pair<int, int> GetLabelExtent() override;
    // Also drops both sources and the category count.
    void ResetScale() override;
    bool IsValueAxis() const override { return false; }
    void MoveBy(float dLeft, float dTop, float dRight, float dBottom) override;

    // Counted references; null drops the source.
    void SetValuesSource(IQVDataSource* source);
    void SetLabelsSource(IQVDataSource* source);
    int CategoryCount() const { return m_count; }
    void SetCategoryCount(int count) { m_count = count; }
    bool NumericScale() const { return m_numeric; }
    bool TextScale() const { return m_textScale; }
    // The text of label `index` (from the labels source, the numeric scale, the values or the
    // index + 1).
    std::u16string CategoryLabelText(int index) const;
    // A workbook number format code for the labels of the numeric scale (empty: the chart's own
    // texts). Kept over layouts.
    void SetNumberFormat(std::u16string code) { m_numberFormat = std::move(code); }
    const std::u16string& NumberFormat() const { return m_numberFormat; }

    void ComputeScale() override;

    // Groups of categories at outer levels (1 beside the labels), each from its first category
    // to the next group of its level, labelled in rows under the labels of a horizontal axis of
    // text categories; they are kept over layouts until cleared.
    void ClearCategoryGroups() { m_groups.clear(); }
    void AddCategoryGroup(int level, int start, std::u16string text);
    // The `index`th group of a level; false past its last.
    bool CategoryGroupAt(int level, size_t index, int& start, std::u16string& text) const;

    // Where a file's horizontal axis stands on the value axis: QVAxisCrossesAutomatic (at 0,
    // the chart's own rule), QVAxisCrossesMinimum, QVAxisCrossesMaximum, or QVAxisCrossesCustom
    // at `value` (kept inside the value axis's run). Kept over layouts.
    void SetCrossing(int kind, double value)
    {
        m_crossing = kind;
        m_crossingValue = value;
    }
    int Crossing() const { return m_crossing; }
    double CrossingValue() const { return m_crossingValue; }
    // A file's date axis, laid out here as this axis of categories: its time units as read,
    // which its save writes back (units 0 days, 1 months, 2 years, -1 not given; steps 0 not
    // given). Kept over layouts.
    struct DateScale {
        bool on = false;
        int base = -1;
        double major = 0;
        int majorUnit = -1;
        double minor = 0;
        int minorUnit = -1;
    };
    void SetDateScale(const DateScale& scale) { m_dateScale = scale; }
    const DateScale& GetDateScale() const { return m_dateScale; }
    // The labels of an axis at the top of the plot stand above it.
    bool LabelsAbove() const;

    // A file's labels under a horizontal axis (a bar chart's stand beside its vertical one).
    bool FileLabelsUnder() const;
    // Those labels in one row of their height under the tick marks: not turned upright (as of
    // the last layout, which decides that).
    bool FileLabelRow() const { return FileLabelsUnder() && !m_turned; }

protected:
    void BuildAxis() override;
    void DrawTicksAndLabels(ICurve2* curve) override;
    void AddLabel(TickCursor& cursor) override;
    void SetLabelAttributes(int index, IAttributeSet* set) override;
    void PlaceMinorTick(TickCursor& cursor, float k, float step) override;
    virtual void PlaceMajorTick(TickCursor& cursor);

private:
    // Whether a file's chart turns its text labels upright: when the widest of them would have
    // to shrink below half the axis's size to fit its band across. The height they then take
    // below the axis.
    bool TurnLabels(int size);
    // Of the text category labels at size points, in points (count: how many; may be null).
    float WidestLabel(int size, LONG* count) const;

    // Rows of groups the axis shows (none on a vertical or numeric axis).
    // Points the major tick marks reach below the axis line.
    float LabelTickRoom() const;
    int GroupRows() const;
    // The groups' labels in rows under the categories' and, on curve (none: no lines), a line
    // at each group's edges from under the axis down through its row.
    void AddGroupLabels(const TickCursor& cursor, float rowHeight, ICurve2* curve);

    struct CategoryGroup {
        int start;
        std::u16string text;
    };
    std::vector<std::vector<CategoryGroup>> m_groups; // by level - 1, in order of their starts
    size_t m_innerLabels = 0;                         // the category labels before the groups'
    float m_innerHeight = 0;
    int m_count = 0;
    bool m_turned = false;
    int m_turnedHeight = 0;
    IQVDataSource* m_values = nullptr;
    IQVDataSource* m_labelsSource = nullptr;
    bool m_numeric = false;
    std::u16string m_numberFormat;
    bool m_textScale = false;
    int m_crossing = QVAxisCrossesAutomatic;
    double m_crossingValue = 0;
    DateScale m_dateScale;
};

} // namespace qvchart
