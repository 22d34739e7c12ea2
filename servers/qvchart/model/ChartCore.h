// The part of a chart that its elements build on: the chart's size in points, the drawing
// server's four class objects taken at construction, and the operations that make drawing-server
// objects and give elements their boxes and attribute sets. The chart control derives from it.
#pragma once

#include "servers/qvchart/model/SeriesSourceTable.h"
#include "servers/qvchart/public/QVChart.h"

#include <memory>

namespace qvchart {

class CChartBaseObject;
class CChartPlotArea;
class CChartValueAxis;

class CChartCore {
public:
    CChartCore();
    virtual ~CChartCore();
    CChartCore(const CChartCore&) = delete;
    CChartCore& operator=(const CChartCore&) = delete;

    // Takes the shape, curve, group and attribute-set class objects in that order; the first
    // failure is returned and leaves the chart without any of them.
    HRESULT TakeClassObjects();
    bool HasClassObjects() const { return m_shapeClass != nullptr; }

    // New counted drawing-server objects; null when the class object is missing or fails.
    IDrawing* NewShape();
    ICurve2* NewCurve();
    IDrawingGroup* NewGroup();
    IAttributeSet* NewAttributeSet();

    // Stores the box as the element's and passes it on to the element's drawing.
    void SetElementBox(CChartBaseObject& element, float left, float top, float right, float bottom);
    // Gives the element a new set of the attribute-set class that inherits from `source`
    // (combine false) or holds a copy of it (combine true); its drawing gets the new set.
    void CreateElementAttributes(CChartBaseObject& element, IAttributeSet* source, bool combine);

    // The chart's size in points.
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    void SetSize(float width, float height)
    {
        m_width = width;
        m_height = height;
    }
    // The control's extent in hundredths of a millimetre.
    SIZE Extent() const { return m_extent; }
    void SetExtent(SIZE extent) { m_extent = extent; }

    void SetChanged() { m_changed = true; }
    bool Changed() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    // The plot area's element (its box bounds the gridlines) and the value axis, once made.
    CChartBaseObject* PlotAreaElement() const { return m_plotElement; }
    CChartPlotArea* PlotArea() const { return m_plotArea; }
    // The plot area registers itself; a plain element (tests) only bounds gridlines.
    void SetPlotAreaElement(CChartBaseObject* plot, CChartPlotArea* area = nullptr)
    {
        m_plotElement = plot;
        m_plotArea = area;
    }
    CChartValueAxis* ValueAxis() const { return m_valueAxis; }
    void SetValueAxis(CChartValueAxis* axis) { m_valueAxis = axis; }
    // The top of a legend band below the plot, in points (0: none), which labels under the plot
    // stop above.
    float LegendBandTop() const { return m_legendBandTop; }
    void SetLegendBandTop(float top) { m_legendBandTop = top; }
    // The chart's type (0 column … 8) and subtype.
    int ChartType() const { return m_type; }
    int ChartSubType() const { return m_subtype; }
    void SetChartTypeFields(int type, int subtype)
    {
        m_type = type;
        m_subtype = subtype;
    }

    // The chart's series source table and its data source (borrowed; null when none).
    SeriesSourceTable& Table() { return m_table; }
    IQVDataSource* DataSource() const { return m_data; }
    // Takes a counted reference; null drops the source.
    void SetDataSourcePointer(IQVDataSource* source);

    // Expires when the chart is destroyed.
    std::weak_ptr<const char> LifeToken() const { return m_life; }

    // Asks the control to draw itself again; the model only counts here.
    virtual void Redraw();
    // Places every element again at the current size.
    virtual void RelayoutChart();

protected:
    float m_width;
    float m_height;
    SIZE m_extent;
    bool m_changed = false;
    int m_type = 0;
    int m_subtype = 0;
    CChartBaseObject* m_plotElement = nullptr;
    CChartPlotArea* m_plotArea = nullptr;
    CChartValueAxis* m_valueAxis = nullptr;
    float m_legendBandTop = 0;
    SeriesSourceTable m_table;
    IQVDataSource* m_data = nullptr;
    IClassFactory* m_shapeClass = nullptr;
    IClassFactory* m_curveClass = nullptr;
    IClassFactory* m_groupClass = nullptr;
    IClassFactory* m_attributeClass = nullptr;

private:
    std::shared_ptr<const char> m_life = std::make_shared<const char>('\0');
};

// 72/2540 as a single-precision value: hundredths of a millimetre to points.
inline constexpr float kHimetricToPoints = 0.028346456f;

} // namespace qvchart
