// One data series of a chart: its own chart type and subtype, four data sources (name, values,
// X values, bubble sizes), the layout values the plot area gives it, its marker and a drawing
// rebuilt from its data.
#pragma once

#include "servers/qvchart/model/ChartBaseObject.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/LayoutObject.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvchart {

enum SeriesSourceIndex : int { kSeriesName = 0, kSeriesValues = 1, kSeriesXValues = 2, kSeriesSizes = 3 };

// Chart types; 8 is the internal range type.
enum ChartTypeCode : int {
    kColumn = 0,
    kBar = 1,
    kLine = 2,
    kPie = 3,
    kArea = 4,
    kScatter = 5,
    kDoughnut = 6,
    kBubble = 7,
    kRange = 8,
};

// Flags of a SeriesLayout: which fields a passed record carries.
enum SeriesLayoutFlag : int {
    kLayoutStacked = 0x1,
    kLayoutMarkers = 0x2,
    kLayoutCategoryScale = 0x4,
    kLayoutValueScale = 0x8,
    kLayoutPointStep = 0x10,
    kLayoutValueMinimum = 0x20,
    kLayoutOffset = 0x40,
    kLayoutShapeValue = 0x80,
    kLayoutType = 0x100,
    kLayoutSubType = 0x200,
    kLayoutBarWidth = 0x400,
    kLayoutLine = 0x800,
    kLayoutTextCategories = 0x1000,
    kLayoutSpacing = 0x2000,
};

struct SeriesLayout {
    int reserved[2] = {0, 0};
    int flags = 0;
    bool stacked = false;
    bool hasMarkers = false;
    float categoryScale = 1.0f;
    float valueScale = 1.0f;
    float pointStep = 1.0f;
    float valueMinimum = 0.0f;
    float offset = 0.0f;
    float shapeValue = 1.0f;
    int type = 0;
    int subtype = 0;
    float barWidth = 1.0f;
    bool line = false;
    bool textCategories = false;
    // A file's bar spacing (flag 0x2000): the bars of column and bar series then start `barLead`
    // into their category, the series' bars `barAdvance` apart (the bar width less the overlap).
    bool spaced = false;
    float barLead = 0.0f;
    float barAdvance = 0.0f;
};

struct MarkerFormat {
    COLORREF color = 0xFFFFFF;
    int reserved = 0;
    int style = 1;
    uint16_t one = 1;
    bool flag = false;
    float size = 5.0f;
};

// The sums of one category over the series (one record per point index).
struct CategoryRecord {
    double smallest = 0, largest = 0, signedSum = 0, total = 0, negative = 0, positive = 0;
    void Add(double v);
};
// What stacked layouts share between the series of a plot area: the category records and
// the running sums that each series stacks on and advances.
struct StackState {
    struct Running {
        double positive = 0, negative = 0;
    };
    std::vector<CategoryRecord> categories;
    std::vector<Running> running;
};

// Adds one marker of the record's style and size centred on (x, y) to the curve; style 0 and
// styles above 9 add nothing.
void CreateMarker(float x, float y, const struct MarkerFormat& marker, ICurve2* curve);

// The series palette, cycled by series index.
// The pattern of default series names, its "%d" standing for the 1-based number; empty: the
// built-in "Series %d".
void SetSeriesNamePattern(std::u16string pattern);
COLORREF PaletteColor(int index);
// Stacked: line subtype 4, or subtype mod 3 of 1 or 2.
bool IsStacked(int type, int subtype);

// Where value labels stand against their points, as a chart part's data labels say.
enum ValueLabelPosition : int {
    kLabelDefault = 0, // outside the end of columns and bars (centred when stacked), right of line points
    kLabelCentre = 1,
    kLabelInsideEnd = 2,
    kLabelInsideBase = 3,
    kLabelOutsideEnd = 4,
    kLabelAbove = 5,
    kLabelBelow = 6,
    kLabelLeft = 7,
    kLabelRight = 8,
};

// What a data label shows, in this order.
enum LabelPart : int {
    kLabelSeriesName = 0x4,
    kLabelCategoryName = 0x2,
    kLabelValue = 0x1,
    kLabelPercent = 0x8,
};

class CChartGroup : public CChartBaseObject, public CLayoutManager {
public:
    explicit CChartGroup(CChartCore* chart);
    ~CChartGroup() override;

    // Draws when visible; a line or scatter series without a usable line colour borrows its
    // palette colour for the draw.
    void Draw(IGraphics* graphics) override;
    void Rebuild() override {}
    void ReleaseDrawing() override;
    // Moves the markers' drawing with the series' (the same map of the series' box).
    void MoveBy(float dLeft, float dTop, float dRight, float dBottom) override;
    // A file's line series draws its markers filled, apart from its unfilled line; null otherwise.
    IDrawing* MarkerDrawing() const { return m_markerDrawing; }
    // The markers' drawing takes the series' line colour as its fill.
    void FillMarkers();

    // 0: done or unchanged; 1: refused (types 7 and 8 only in charts of their own type).
    int SetChartType(int type);
    int SetSubType(int subtype);
    void SetMarkerStyle(int style);
    // The size of the series' marker, now and when it is made (its own size wins).
    void SetMarkerSize(float size);
    // The series' own marker style (-1: the chart's by series index) and size (0: the chart's),
    // which the layouts keep.
    void SetOwnMarker(int style, float size);
    int PointCount() const;
    // Over every point (text counts as 0); the range always holds 0.
    void ValueRange(double& low, double& high) const;
    void SizeRange(float& low, float& high) const;
    void ReleaseSources();
    // A borrowed source (null when none).
    IQVDataSource* Source(int which) const;
    // Takes a counted reference; null drops the source.
    void SetSource(int which, IQVDataSource* source);

    // A new drawing for the series' type, filled by its kind.
    void BuildDrawing();
    void UpdateSeriesOffset();

    SeriesLayout& Layout() { return m_layout; }
    const SeriesLayout& Layout() const { return m_layout; }
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    // The series' place among the column and bar series side by side in a category, where the
    // layout spaces the bars as a file's bar group does.
    void SetBarSlot(int slot) { m_barSlot = slot; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    const MarkerFormat* Marker() const { return m_marker.get(); }
    // The plot area's shared sums (borrowed; null: stacking starts from zero every time).
    void SetStackState(StackState* state) { m_stack = state; }
    // The category axis's minimum, which scatter X values are measured from.
    void SetCategoryMinimum(double minimum) { m_categoryMinimum = minimum; }
    // Values grow downward (bars: leftward) on a reversed value axis.
    void SetValueReversed(bool on) { m_valueReversed = on; }
    // Measured on the secondary value axis (a file's secondary axis group), which the plot area
    // scales to these series alone.
    bool Secondary() const { return m_secondary; }
    void SetSecondary(bool on) { m_secondary = on; }
    // Labels of the points' values over columns, bars and lines (a chart part's data labels),
    // at a ValueLabelPosition, in a workbook number format code (empty: "%g"); off by default.
    void SetValueLabels(bool on, int position, std::u16string numberFormat);
    bool ValueLabels() const { return m_valueLabels.on; }
    int ValueLabelPosition() const { return m_valueLabels.position; }
    const std::u16string& ValueLabelFormat() const { return m_valueLabels.numberFormat; }
    int LabelParts() const { return m_valueLabels.parts; }
    const std::u16string& LabelSeparator() const { return m_valueLabels.separator; }
    // A point's own label, as the setters below leave it.
    struct PointLabel {
        int parts = -1;
        std::u16string text;
        int position = -1; // the series' where below 0
        float dx = 0, dy = 0; // shares of the chart's width and height
        int size = 0, bold = -1; // points and weight; the series' where 0 and below 0
    };
    // By point index.
    const std::map<size_t, PointLabel>& PointLabels() const { return m_valueLabels.points; }
    // A point's own colour: pies and doughnuts colour their slices by point, in the palette's
    // colours where a point has none of its own.
    // Where a pie's or doughnut's first slice starts, in degrees clockwise from the top (0 to
    // 360; others wrap into it); 0 by default.
    void SetFirstSliceAngle(int degrees) { m_firstAngle = ((degrees % 360) + 360) % 360; }
    int FirstSliceAngle() const { return m_firstAngle; }
    void SetPointColour(int index, COLORREF colour);
    COLORREF PointColour(size_t index) const;
    // The colour SetPointColour gave the point; none for a point given none.
    std::optional<COLORREF> OwnPointColour(size_t index) const;
    // What the labels show (LabelPart bits; the value alone by default) and between the parts
    // (empty: ", ").
    void SetLabelContents(int parts, std::u16string separator);
    // One point's own label: its parts (LabelPart bits, 0 for none, -1 for the series'), or its
    // own text when not empty.
    void SetPointLabel(int index, int parts, std::u16string text);
    // Where one point's label stands: a ValueLabelPosition (below 0: the series'), moved by dx
    // and dy shares of the chart's width and height; a negative index changes nothing.
    void SetPointLabelPlace(int index, int position, float dx, float dy);
    // One point's label text size in points (0: the series') and weight (1 bold, 0 regular,
    // below 0 the series'); a negative index changes nothing.
    void SetPointLabelLook(int index, int size, int bold);
    // Draws the value labels (after every series, so that none is covered).
    void DrawValueLabels(IGraphics* graphics);
    const std::vector<std::unique_ptr<CChartTitle>>& ValueLabelList() const { return m_labels; }

protected:
    // Fills the drawing for the series' type and subtype; false when nothing was drawn.
    virtual bool DrawByType();

private:
    std::vector<double> PointValues() const;
    StackState::Running& RunningAt(size_t i);
    double TotalAt(size_t i) const;
    void DrawColumns(int form);
    void DrawBars(int form);
    void AddBarShapes(const std::vector<_tagAARect_i>& rects, const std::vector<double>& values);
    bool DrawLines(int form);
    bool DrawAreas(int form);
    bool DrawScatter();
    void DrawPie();
    void DrawDoughnut();
    void DrawBubbles();
    void DrawRanges();
    // A new curve added to the series' group at `position` (0 first, -1 last); null on failure.
    ICurve2* AddCurve(int position, IAttributeSet** set);
    double NumberAt(IQVDataSource* source, LONG i, bool* numeric = nullptr) const;
    bool AddLineWithMarkers(const std::vector<_tagPoint_i>& points);
    bool AddPolygon(std::vector<_tagPoint_i>& points);
    ICurve2* Curve() const;
    // Gives the series the line its type draws with, unless its set holds a line it did not get
    // from a drawing (read from a chart part, or set in its property pages), which it keeps.
    void TakeDrawingLine(LONG_PTR colour, float weight);

    // Labels of these values at their points' boxes (a point is a box of no size).
    struct LabelAnchor {
        float left, top, right, bottom;
        double value;
        size_t index = 0; // the point's
    };
    // A point's label text from its parts; empty when it shows nothing.
    std::u16string LabelText(const LabelAnchor& a, double total) const;
    void PlaceValueLabels(const std::vector<LabelAnchor>& anchors, bool horizontal);
    // Turns the points' heights over on a reversed value axis.
    void MirrorValues(std::vector<_tagPoint_i>& points) const;

    struct {
        bool on = false;
        int position = 0;
        std::u16string numberFormat;
        int parts = 1;
        std::u16string separator;
        std::map<size_t, PointLabel> points;
    } m_valueLabels;
    std::vector<std::unique_ptr<CChartTitle>> m_labels;
    std::map<size_t, COLORREF> m_pointColours;
    float m_markerSize = 5.0f;
    int m_ownMarkerStyle = -1;
    // The type whose fill the drawing last took (-1: none yet): a series of that type keeps a
    // "no fill" given since, as a file's series of no fill.
    int m_filledForType = -1;
    float m_ownMarkerSize = 0.0f;
    StackState* m_stack = nullptr;
    StackState m_ownStack;
    double m_categoryMinimum = 0;
    bool m_valueReversed = false;
    bool m_secondary = false;

    SeriesLayout m_layout;
    bool m_visible = true;
    std::unique_ptr<MarkerFormat> m_marker;
    IDrawing* m_markerDrawing = nullptr;
    int m_index = 0;
    int m_barSlot = 0;
    int m_firstAngle = 0;
    std::array<IQVDataSource*, 4> m_sources{};
    std::array<LONG_PTR, 3> m_drawingLine{-1, -1, -1}; // line drawn, colour, weight a drawing gave last
};

// The series' display name: its name cell's text, else "Series n" (n = index + 1); only the
// number when numbersOnly.
std::u16string SeriesName(const CChartGroup* series, int index, bool numbersOnly);

} // namespace qvchart
