#include "RecordingServer.h"

#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartValueAxis.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qvchart;
using qvchart_test::RecordingServer;

namespace {

class SeriesDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        server = std::make_unique<RecordingServer>();
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
    }
    void TearDown() override
    {
        series.clear();
        server.reset();
        CoUninitialize();
    }
    // A series of the type over the box (0, 0, 300, 200) with the values in its first row.
    CChartGroup& Make(int type, int subtype, std::vector<VARIANT> values, int index = 0)
    {
        auto s = std::make_unique<CChartGroup>(&chart);
        IQVDataSource* ds = nullptr;
        CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&ds));
        for (size_t i = 0; i < values.size(); ++i) {
            ds->SetValue(LONG(i), 0, values[i]);
            VariantClear(&values[i]);
        }
        s->SetSource(kSeriesValues, ds);
        ds->Release();
        IAttributeSet* set = chart.NewAttributeSet();
        s->SetAttributes(set);
        set->Release();
        s->SetIndex(index);
        s->SetBox(0, 0, 300, 200);
        s->SetStackState(&stack);
        SeriesLayout& l = s->Layout();
        l.type = type;
        l.subtype = subtype;
        l.categoryScale = 1;
        l.valueScale = 2;
        l.pointStep = 50;
        l.barWidth = 10;
        l.stacked = IsStacked(type, subtype);
        series.push_back(std::move(s));
        return *series.back();
    }
    static VARIANT N(double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        return v;
    }
    static VARIANT T(const char16_t* s)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    }
    std::vector<std::string> Lines(const std::string& part)
    {
        std::vector<std::string> out;
        for (const std::string& l : server->Lines(part))
            out.push_back(l.substr(l.find('.') + 1));
        return out;
    }
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
    StackState stack;
    std::vector<std::unique_ptr<CChartGroup>> series;
};

TEST_F(SeriesDrawing, ClusteredColumnsSitSideBySide)
{
    for (int j = 0; j < 3; ++j) {
        CChartGroup& s = Make(kColumn, 0, {N(10), N(20)}, j);
        s.BuildDrawing();
    }
    auto boxes = Lines("SetBox");
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0], "SetBox 10 180 20 200");  // series 0 starts one bar width in
    EXPECT_EQ(boxes[1], "SetBox 60 160 70 200");  // its next bar one point step further
    EXPECT_EQ(boxes[4], "SetBox 30 180 40 200");  // series 2: (2 + 1) × 10
    EXPECT_EQ(Lines("put_ShapeType 1").size(), 6u);
    EXPECT_EQ(qvchart_test::AttributeOf(series[0]->Attributes(), 508), 1);
    EXPECT_EQ(qvchart_test::AttributeOf(series[0]->Drawing() ? series[0]->Attributes() : nullptr, 443), 1);
}

// A column given a colour of its own fills flat with it, keeping the rest of its series' look;
// the others keep the series' set. The columns all took the series' fill.
TEST_F(SeriesDrawing, AColumnsOwnColourFillsItFlat)
{
    CChartGroup& s = Make(kColumn, 0, {N(10), N(20), N(30)});
    s.Attributes()->SetAttribute(384, 7);
    s.Attributes()->SetAttribute(385, 0x0000FF);
    s.Attributes()->SetAttribute(448, 0x123456);
    s.SetPointColour(1, 0x00FF00);
    s.BuildDrawing();
    const auto sets = server->Lines("shape#");
    std::vector<std::string> given;
    for (const std::string& l : sets)
        if (l.find(".SetAttributes ") != std::string::npos)
            given.push_back(l.substr(l.find(".SetAttributes ") + 15));
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0], given[2]);
    ASSERT_NE(given[0], given[1]);
    // The point's set: the series' set with the hairline the drawing gives, filled flat green.
    const std::string own = given[1];
    EXPECT_EQ(server->Lines(own + ".SetAttribute 385 ").size(), 1u);
    EXPECT_EQ(server->Lines(own + ".SetAttribute 385 65280").size(), 1u);
    EXPECT_EQ(server->Lines(own + ".SetAttribute 384 0").size(), 1u);
    // The copy is made after the drawing gave the series its line.
    const auto all = server->Lines("");
    const auto line = std::find(all.begin(), all.end(), given[0] + ".SetAttribute 508 1");
    const auto copy = std::find_if(all.begin(), all.end(),
                                   [&](const std::string& l) { return l.find(".SetAttributes " + own) != std::string::npos; });
    EXPECT_LT(line - all.begin(), copy - all.begin());
    EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 385), 0x0000FF) << "the series keeps its own";
}

// Bars take a black hairline and lines a palette line unless their series says how its line is
// drawn: a series' own line (read from a chart part, or set in its property pages) was
// overwritten by every drawing, and bars a part gives no outline were drawn with one. A line a
// drawing gave follows the type when it changes.
TEST_F(SeriesDrawing, SeriesKeepTheirOwnLine)
{
    struct Case {
        const char* what;
        int first, then;        // the types drawn, in turn
        LONG_PTR drawn, colour; // the series' own before drawing (-1: not set)
        LONG_PTR wantDrawn, wantColour;
    } const cases[] = {
        {"bars, none of their own", kColumn, kColumn, -1, -1, 1, 0},
        {"bars without a line", kColumn, kColumn, 0, -1, 0, -1},
        {"bars with a green line", kColumn, kColumn, 1, 0x00FF00, 1, 0x00FF00},
        {"a line of its own", kLine, kLine, 1, 0x00FF00, 1, 0x00FF00},
        {"bars turned into a line", kColumn, kLine, -1, -1, 1, LONG_PTR(PaletteColor(0))},
        {"a line turned into bars", kLine, kColumn, -1, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        series.clear();
        CChartGroup& s = Make(c.first, 0, {N(10), N(20)});
        if (c.drawn >= 0)
            s.Attributes()->SetAttribute(508, c.drawn);
        if (c.colour >= 0)
            s.Attributes()->SetAttribute(448, c.colour);
        s.BuildDrawing();
        s.Layout().type = c.then;
        s.Layout().line = c.then == kLine;
        s.BuildDrawing();
        EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 508), c.wantDrawn);
        EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 448), c.wantColour);
    }
}

TEST_F(SeriesDrawing, StacksGrowAwayFromTheAxisBySign)
{
    // The value axis runs from -10, so 0 is 20 points above the plot's bottom.
    for (int j = 0; j < 3; ++j) {
        CChartGroup& s = Make(kColumn, 1, {N(j == 0 ? 5 : j == 1 ? -3 : 2)}, j);
        s.Layout().valueMinimum = -10;
        s.BuildDrawing();
    }
    auto boxes = Lines("SetBox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "SetBox 10 170 40 180");  // 0 .. 5, three bar widths wide
    EXPECT_EQ(boxes[1], "SetBox 10 186 40 180");  // 0 .. -3 below the axis
    EXPECT_EQ(boxes[2], "SetBox 10 166 40 170");  // 5 .. 7 on top of the first
}

// Columns and bars start where the category axis crosses, 0 kept inside the value axis's
// limits, and stop at the plot's edge: with a fixed minimum of 10 their feet ran below the plot
// over the category labels, and a value past the maximum ran out of the plot.
TEST_F(SeriesDrawing, ColumnsAndBarsStayInsideTheValueAxisLimits)
{
    // The box is 300 × 200 at 2 points a unit: the axis runs from the minimum to minimum + 100
    // upright, to minimum + 150 across.
    struct Case {
        int type, subtype;
        double minimum;
        bool reversed;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        // 5 below the minimum: no height; 40 from the foot at 10; 150 cut at the top.
        {kColumn, 0, 10, false, {"SetBox 10 200 20 200", "SetBox 60 140 70 200", "SetBox 110 0 120 200"}},
        // Reversed, the foot at the top.
        {kColumn, 0, 10, true, {"SetBox 10 0 20 0", "SetBox 60 60 70 0", "SetBox 110 200 120 0"}},
        // Limits -200 .. -100: all values above the maximum, the bars hang from the top.
        {kColumn, 0, -200, false, {"SetBox 10 0 20 0", "SetBox 60 0 70 0", "SetBox 110 0 120 0"}},
        // Stacked on a minimum of 10: the first series starts at the minimum.
        {kColumn, 1, 10, false, {"SetBox 10 200 40 200", "SetBox 60 140 90 200", "SetBox 110 0 140 200"}},
        // Bars from the left edge at 10; 150 cut at the right.
        {kBar, 0, 10, false, {"SetBox 0 180 0 190", "SetBox 0 130 60 140", "SetBox 0 80 280 90"}},
        {kBar, 0, 40, false, {"SetBox 0 180 0 190", "SetBox 0 130 0 140", "SetBox 0 80 220 90"}},
        {kBar, 0, 10, true, {"SetBox 300 180 300 190", "SetBox 300 130 240 140", "SetBox 300 80 20 90"}},
    };
    for (const Case& c : cases) {
        server->ClearLog();
        stack = StackState();
        CChartGroup& s = Make(c.type, c.subtype, {N(5), N(40), N(150)});
        s.Layout().valueMinimum = float(c.minimum);
        s.SetValueReversed(c.reversed);
        s.BuildDrawing();
        EXPECT_EQ(Lines("SetBox"), c.boxes) << c.type << "/" << c.subtype << " from " << c.minimum
                                            << (c.reversed ? " reversed" : "");
    }
}

TEST_F(SeriesDrawing, HundredPercentStacksDivideByTheCategoryTotal)
{
    stack.categories.resize(1);
    stack.categories[0].Add(5);
    stack.categories[0].Add(-3);
    stack.categories[0].Add(2);
    EXPECT_EQ(stack.categories[0].total, 10);
    EXPECT_EQ(stack.categories[0].signedSum, 4);
    Make(kColumn, 2, {N(5)}).BuildDrawing();
    EXPECT_EQ(Lines("SetBox"), std::vector<std::string>{"SetBox 10 100 40 200"});
    // A total of 0 counts as 1.
    server->ClearLog();
    stack = StackState();
    stack.categories.resize(1);
    Make(kColumn, 2, {N(0.5)}).BuildDrawing();
    EXPECT_EQ(Lines("SetBox"), std::vector<std::string>{"SetBox 10 100 40 200"});
}

TEST_F(SeriesDrawing, ShapeTypesAndTextCells)
{
    struct Case {
        int type, subtype;
        std::string shapeType;
    };
    const Case cases[] = {{kColumn, 4, "put_ShapeType 207"}, {kBar, 7, "put_ShapeType 206"},
                          {kColumn, 15, "put_ShapeType 4095"}, {kBar, 13, "put_ShapeType 208"}};
    for (const Case& c : cases) {
        server->ClearLog();
        Make(c.type, c.subtype, {T(u"x")}).BuildDrawing();
        EXPECT_EQ(Lines("put_ShapeType"), std::vector<std::string>{c.shapeType}) << c.subtype;
    }
    // The text cell gave a zero-height column.
    server->ClearLog();
    Make(kColumn, 0, {T(u"x")}).BuildDrawing();
    EXPECT_EQ(Lines("SetBox"), std::vector<std::string>{"SetBox 10 200 20 200"});
}

TEST_F(SeriesDrawing, ShapeAdjustmentsNeverDivideByZero)
{
    stack.categories.resize(1); // all sums 0
    Make(kColumn, 10, {N(0)}).BuildDrawing();
    for (const std::string& l : Lines("SetAdjustment")) {
        EXPECT_EQ(l.find("nan"), std::string::npos) << l;
        EXPECT_EQ(l.find("inf"), std::string::npos) << l;
    }
    server->ClearLog();
    Make(kColumn, 9, {N(-2)}).BuildDrawing();
    EXPECT_EQ(Lines("SetAdjustment"), std::vector<std::string>{"SetAdjustment 0 0 1 0.01"});
}

TEST_F(SeriesDrawing, BarsRunFromTheLeftEdgeUpwards)
{
    Make(kBar, 0, {N(10), N(20)}).BuildDrawing();
    EXPECT_EQ(Lines("SetBox"), (std::vector<std::string>{"SetBox 0 180 20 190", "SetBox 0 130 40 140"}));
}

TEST_F(SeriesDrawing, LinePointsSitMidStepAndCarryThePaletteLine)
{
    CChartGroup& s = Make(kLine, 0, {N(10), N(20), N(30)}, 16);
    s.Attributes()->SetAttribute(448, 0x123456);
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreatePolyline"), std::vector<std::string>{"CreatePolyline (20,180) (70,160) (120,140)"});
    EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 448), LONG_PTR(PaletteColor(1)));
    EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 443), 0);
}

// A file's line sets its points in the middle of their categories, over their labels (half a
// bar width short of it, they stood left of their labels); the chart's own line keeps them there.
TEST_F(SeriesDrawing, FileLinePointsSitInTheMiddleOfTheirCategories)
{
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    chart.SetValueAxis(&axis);
    Make(kLine, 0, {N(10), N(20), N(30)}).BuildDrawing();
    chart.SetValueAxis(nullptr);
    EXPECT_EQ(Lines("CreatePolyline"), std::vector<std::string>{"CreatePolyline (25,180) (75,160) (125,140)"});
}

// A line over horizontal bars follows their categories up the plot, its values across, each
// point in the middle of its category as the bars' own (it drew as bars, then up the plot as
// over columns).
TEST_F(SeriesDrawing, ALineOverBarsRunsUpThePlot)
{
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    chart.SetValueAxis(&axis);
    chart.SetChartTypeFields(kBar, 0);
    Make(kLine, 0, {N(10), N(20), N(30)}).BuildDrawing();
    chart.SetChartTypeFields(kColumn, 0);
    chart.SetValueAxis(nullptr);
    EXPECT_EQ(Lines("CreatePolyline"), std::vector<std::string>{"CreatePolyline (20,175) (40,125) (60,75)"});
}

TEST_F(SeriesDrawing, AreasCloseOnTheZeroLine)
{
    Make(kArea, 0, {N(10), N(20), N(30)}).BuildDrawing();
    EXPECT_EQ(Lines("CreatePolygone"),
              std::vector<std::string>{"CreatePolygone (0,200) (0,180) (50,160) (300,140) (300,200)"});
    server->ClearLog();
    stack = StackState();
    Make(kArea, 1, {N(-5), N(-5)}).BuildDrawing();
    Make(kArea, 1, {N(-5), N(-5)}).BuildDrawing();
    auto polys = Lines("CreatePolygone");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[1], "CreatePolygone (0,220) (300,220) (300,210) (0,210)");
}

// A file's area (its value axis scaled by the workbook rule) puts its points on their
// categories' ticks, evenly from the left edge to the right, plain and stacked: the chart's own
// steps of a category's width left the last step twice as wide, off the axis's labels.
TEST_F(SeriesDrawing, FileAreasPutTheirPointsOnTheirTicks)
{
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    chart.SetValueAxis(&axis);
    Make(kArea, 0, {N(10), N(20), N(30), N(40)}).BuildDrawing();
    Make(kArea, 1, {N(5), N(5), N(5), N(5)}).BuildDrawing();
    chart.SetValueAxis(nullptr);
    EXPECT_EQ(Lines("CreatePolygone"),
              (std::vector<std::string>{"CreatePolygone (0,200) (0,180) (100,160) (200,140) (300,120) (300,200)",
                                        "CreatePolygone (0,190) (100,190) (200,190) (300,190) (300,200) (200,200) (100,200) (0,200)"}));
}

TEST_F(SeriesDrawing, ScatterUsesNumericXValuesAndMarkers)
{
    CChartGroup& s = Make(kScatter, 0, {N(1), N(2), N(3)});
    IQVDataSource* xs = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&xs));
    xs->SetValue(0, 0, N(4));
    VARIANT t = T(u"x");
    xs->SetValue(1, 0, t);
    VariantClear(&t);
    xs->SetValue(2, 0, N(10));
    s.SetSource(kSeriesXValues, xs);
    xs->Release();
    s.SetCategoryMinimum(2);
    s.Layout().hasMarkers = true;
    s.Layout().line = false;
    s.SetIndex(1); // marker style 2, a diamond
    s.BuildDrawing();
    auto polys = Lines("CreatePolygone");
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[0], "CreatePolygone (2,200.5) (4.5,198) (2,195.5) (-0.5,198)");  // X 4 - 2
    EXPECT_EQ(polys[1], "CreatePolygone (1,198.5) (3.5,196) (1,193.5) (-1.5,196)");  // the text X: index 1
    EXPECT_TRUE(Lines("CreatePolyline").empty());
}

// A series' own marker (a file's) outlasts the layouts, which give a series the chart's style by
// its index and the plot area's size: a circle 8 points across stays one, and a style of none
// draws no marker; without one the index's style and the plot's size come back.
TEST_F(SeriesDrawing, AnOwnMarkerOutlastsTheLayout)
{
    struct Case {
        int style;
        float size;
        const char* first; // the first point's figure
    } const cases[] = {
        {8, 8, "CreateEllipse6 20 196 4 4"},
        {0, 0, ""},
        {-1, 0, "CreatePolygone (18.5,197.5) (21.5,197.5) (21.5,194.5) (18.5,194.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        server->ClearLog();
        CChartGroup& s = Make(kLine, 3, {N(2), N(3)});
        s.Layout().hasMarkers = true;
        s.Layout().line = false;
        s.SetIndex(0); // the chart's style by index: 1, a square
        s.SetOwnMarker(c.style, c.size);
        s.SetMarkerSize(3); // the plot area's size, as each layout gives it
        s.BuildDrawing();
        std::vector<std::string> figures = Lines("CreatePolygone");
        for (const std::string& e : Lines("CreateEllipse6"))
            figures.push_back(e);
        if (!*c.first) {
            EXPECT_TRUE(figures.empty());
            continue;
        }
        ASSERT_EQ(figures.size(), 2u);
        EXPECT_EQ(figures[0], c.first);
    }
}

TEST(Markers, EachStyleAddsItsFigures)
{
    CoInitialize(nullptr);
    {
        RecordingServer server;
        CChartCore chart;
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
        ICurve2* curve = chart.NewCurve();
        const std::pair<int, size_t> counts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4},
                                                 {6, 2}, {7, 2}, {8, 1}, {9, 2}, {10, 0}};
        for (auto [style, figures] : counts) {
            server.ClearLog();
            MarkerFormat m;
            m.style = style;
            CreateMarker(10, 10, m, curve);
            EXPECT_EQ(server.Lines("Create").size(), figures) << style;
        }
        curve->Release();
    }
    CoUninitialize();
}

} // namespace

namespace {

TEST_F(SeriesDrawing, PieSlicesFollowTheirSharesAndPushOut)
{
    CChartGroup& s = Make(kPie, 0, {N(1), N(-1), N(2)});
    s.Layout().shapeValue = 0; // no explosion
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreateArcs6"), (std::vector<std::string>{"CreateArcs6 150 100 100 100 -90 0 1",
                                                              "CreateArcs6 150 100 100 100 0 90 1",
                                                              "CreateArcs6 150 100 100 100 90 270 1"}));
    EXPECT_EQ(Lines("SetAttribute 470").size(), 3u);
    // A file's first slice a quarter turn on starts at the right.
    server->ClearLog();
    s.SetFirstSliceAngle(90);
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreateArcs6"), (std::vector<std::string>{"CreateArcs6 150 100 100 100 0 90 1",
                                                              "CreateArcs6 150 100 100 100 90 180 1",
                                                              "CreateArcs6 150 100 100 100 180 360 1"}));
    server->ClearLog();
    Make(kPie, 0, {N(0), N(0)}).BuildDrawing();
    for (const std::string& l : Lines("CreateArcs6"))
        EXPECT_NE(l.find(" -90 -90 1"), std::string::npos) << l;
}

TEST_F(SeriesDrawing, DoughnutSeriesAreNestedRings)
{
    for (int j = 0; j < 2; ++j) {
        CChartGroup& s = Make(kDoughnut, 0, {N(1)}, j);
        s.Layout().shapeValue = 20;
        s.Layout().valueScale = 1;
        s.BuildDrawing();
    }
    EXPECT_EQ(Lines("CreateSector1"), (std::vector<std::string>{"CreateSector1 150 100 20 20 30 30 -90 270",
                                                                "CreateSector1 150 100 30 30 40 40 -90 270"}));
}

TEST_F(SeriesDrawing, BubblesNeedAPositiveSizeAndAUsableDivisor)
{
    CChartGroup& s = Make(kBubble, 0, {N(5), N(6), N(7)});
    IQVDataSource* sizes = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&sizes));
    sizes->SetValue(0, 0, N(2));
    sizes->SetValue(1, 0, N(0));
    sizes->SetValue(2, 0, N(-1));
    s.SetSource(kSeriesSizes, sizes);
    sizes->Release();
    s.Layout().shapeValue = 4;
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreateEllipse6"), std::vector<std::string>{"CreateEllipse6 1 190 5 5"});
    server->ClearLog();
    s.Layout().shapeValue = 0;
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreateEllipse6"), std::vector<std::string>{"CreateEllipse6 1 190 0 0"});
}

// A file's bubble chart (its value axis scaled by the workbook rule) sizes its bubbles by area,
// the largest a quarter of the plot's smaller side across; the chart's own rule drew it 10 value
// units wide each way, which covered the plot of a chart whose values span a few units.
// A file's markers are filled, as Office draws them: alone, in the series' own (unfilled
// before) curve; on a line, in a curve of their own filled in the line's colour, as the line's
// curve would close if filled. The chart's own markers stay in the line's unfilled curve.
TEST_F(SeriesDrawing, FileMarkersAreFilled)
{
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    const struct {
        const char* name;
        int type;
        bool file, line;
        LONG seriesFilled;
        bool ownMarkers;
    } cases[] = {
        {"a file's scatter markers alone", kScatter, true, false, 1, false},
        {"a file's scatter markers on a line", kScatter, true, true, 0, true},
        {"a file's line markers", kLine, true, true, 0, true},
        {"the chart's own scatter markers", kScatter, false, false, 0, false},
        {"the chart's own line markers", kLine, false, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart.SetValueAxis(c.file ? &axis : nullptr);
        CChartGroup& s = Make(c.type, 0, {N(1), N(2)});
        s.Attributes()->SetAttribute(508, 1); // a line of its own
        s.Attributes()->SetAttribute(448, 0x123456);
        s.Layout().hasMarkers = true;
        s.Layout().line = c.line;
        s.SetIndex(7); // marker style 8, a circle
        s.BuildDrawing();
        EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 443), c.seriesFilled);
        ASSERT_EQ(s.MarkerDrawing() != nullptr, c.ownMarkers);
        if (c.ownMarkers) {
            IAttributeSet* markers = nullptr;
            ASSERT_EQ(s.MarkerDrawing()->GetAttributes(&markers), S_OK);
            EXPECT_EQ(qvchart_test::AttributeOf(markers, 443), 1);
            EXPECT_EQ(qvchart_test::AttributeOf(markers, 385), 0x123456) << "the line's colour";
            markers->Release();
        }
        // Moved with the plot, the markers stay on their points.
        if (c.ownMarkers) {
            _tagAARect_i before{}, after{};
            s.MarkerDrawing()->GetBox(&before);
            s.MoveBy(10, 5, 10, 5);
            s.MarkerDrawing()->GetBox(&after);
            EXPECT_FLOAT_EQ(after.Xmin - before.Xmin, 10);
            EXPECT_FLOAT_EQ(after.Ymax - before.Ymax, 5);
        }
    }
    chart.SetValueAxis(nullptr);
}

TEST_F(SeriesDrawing, FileBubblesAreSizedByAreaAgainstThePlot)
{
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    chart.SetValueAxis(&axis);
    CChartGroup& s = Make(kBubble, 0, {N(5), N(6), N(7)});
    IQVDataSource* sizes = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&sizes));
    sizes->SetValue(0, 0, N(4));
    sizes->SetValue(1, 0, N(1));
    sizes->SetValue(2, 0, N(0));
    s.SetSource(kSeriesSizes, sizes);
    sizes->Release();
    s.Layout().shapeValue = 4;
    s.BuildDrawing();
    chart.SetValueAxis(nullptr);
    EXPECT_EQ(Lines("CreateEllipse6"),
              (std::vector<std::string>{"CreateEllipse6 1 190 25 25", "CreateEllipse6 2 188 12.5 12.5"}));
}

TEST_F(SeriesDrawing, RangeLinesReachTheirMarks)
{
    chart.SetChartTypeFields(kRange, 0);
    CChartGroup& s = Make(kRange, 0, {N(2)});
    IQVDataSource* highs = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&highs));
    highs->SetValue(0, 0, N(8));
    IQVDataSource* marks = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&marks));
    marks->SetValue(0, 0, N(10));
    s.SetSource(kSeriesXValues, highs);
    s.SetSource(kSeriesSizes, marks);
    highs->Release();
    marks->Release();
    s.BuildDrawing();
    EXPECT_EQ(Lines("CreatePolyline"), std::vector<std::string>{"CreatePolyline (25,180) (25,196)"});
    EXPECT_EQ(Lines("CreateRectangle3"), std::vector<std::string>{"CreateRectangle3 25 180 26 181"});
}

} // namespace

namespace {

// A file's value label beyond the end of a bar that reaches the chart's edge stays inside the
// chart, as its program keeps it (it ran past the edge and was cut there); the chart's own rule
// leaves it at the bar's end.
TEST_F(SeriesDrawing, FileValueLabelsStayInsideTheChart)
{
    // Every text 40 points wide: its label's box is 46.
    SetTextMeasurerForTesting([](std::u16string_view, const char16_t*, int, double) { return SIZE{800, 200}; });
    chart.SetSize(300, 200);
    CChartValueAxis axis(&chart);
    chart.SetValueAxis(&axis);
    for (bool file : {false, true}) {
        SCOPED_TRACE(file);
        axis.Scale().workbookRule = file;
        // Bars of 20 and 280 points.
        CChartGroup& bars = Make(kBar, 0, {N(10), N(140)});
        bars.SetValueLabels(true, kLabelDefault, u"");
        bars.BuildDrawing();
        ASSERT_EQ(bars.ValueLabelList().size(), 2u);
        const CChartTitle& shortBar = *bars.ValueLabelList()[0];
        const CChartTitle& longBar = *bars.ValueLabelList()[1];
        EXPECT_FLOAT_EQ(shortBar.left, 20.0f) << "at the short bar's end";
        EXPECT_FLOAT_EQ(longBar.left, file ? 300.0f - 46.0f : 280.0f);
        EXPECT_FLOAT_EQ(longBar.right, file ? 300.0f : 326.0f);
    }
    chart.SetValueAxis(nullptr);
    SetTextMeasurerForTesting(nullptr);
}

} // namespace

// A scatter point whose X is an error value has no place: the others are drawn at their X.
TEST_F(SeriesDrawing, AScatterPointWithAnErrorForItsXIsNotDrawn)
{
    CChartGroup& s = Make(kScatter, 0, {N(1), N(2), N(3)});
    IQVDataSource* xs = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&xs));
    xs->SetValue(0, 0, N(4));
    VARIANT e;
    VariantInit(&e);
    e.vt = VT_ERROR;
    e.scode = QVErrorValueBase + qvErrName;
    xs->SetValue(1, 0, e);
    xs->SetValue(2, 0, N(10));
    s.SetSource(kSeriesXValues, xs);
    xs->Release();
    s.SetCategoryMinimum(2);
    s.Layout().hasMarkers = true;
    s.Layout().line = false;
    s.SetIndex(1); // marker style 2, a diamond
    s.BuildDrawing();
    auto polys = Lines("CreatePolygone");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0], "CreatePolygone (2,200.5) (4.5,198) (2,195.5) (-0.5,198)"); // X 4 - 2
    EXPECT_EQ(polys[1], "CreatePolygone (8,196.5) (10.5,194) (8,191.5) (5.5,194)"); // X 10 - 2
}
