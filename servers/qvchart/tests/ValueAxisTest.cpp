#include "RecordingServer.h"

#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartValueAxis.h"

#include "platform/com/ObjBase.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace qvchart;
using qvchart_test::RecordingServer;

namespace {

class ValueAxis : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        server = std::make_unique<RecordingServer>();
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
    }
    void TearDown() override
    {
        axis.reset();
        server.reset();
        CoUninitialize();
    }
    // A vertical axis on the left of a 280-point-high plot, data from `low` to `high`.
    void Build(double low, double high)
    {
        axis = std::make_unique<CChartValueAxis>(&chart);
        axis->Scale().minimum = low;
        axis->Scale().maximum = high;
        chart.SetElementBox(*axis, 40, 30, 320, 310);
        server->ClearLog();
        axis->Rebuild();
    }
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<CChartValueAxis> axis;
};

TEST_F(ValueAxis, BuildsTheLineAndOneTickPerMajorUnit)
{
    // Half a unit from the next one is within a minor step (10 / 5): the maximum goes one
    // unit further.
    Build(0, 95);
    EXPECT_EQ(axis->Scale().maximum, 110);
    EXPECT_EQ(axis->Scale().majorUnit, 10);
    EXPECT_FLOAT_EQ(axis->Scale().scale, 280.0f / 110);
    auto lines = server->Lines("CreatePolyline");
    ASSERT_EQ(lines.size(), 13u); // the axis line and 12 major ticks
    EXPECT_EQ(lines[0], "curve#1.CreatePolyline (40,30) (40,310)");
    EXPECT_EQ(lines[1], "curve#1.CreatePolyline (34,30) (40,30)");
    // Rounding happens once in an axis's life.
    axis->ResetScale();
    axis->Scale().minimum = 0;
    axis->Scale().maximum = 95;
    axis->Rebuild();
    EXPECT_EQ(axis->Scale().maximum, 95);
}

// The scale is held in single precision, so the last mark of a walk (the minimum, at the axis's
// foot) can fall a hair past the run's end: it was dropped, and charts lost their "0" label.
TEST_F(ValueAxis, TheWalkEndsOnTheMinimum)
{
    struct Case {
        double high;
        std::vector<std::u16string> labels;
    } const cases[] = {
        {5, {u"6", u"5", u"4", u"3", u"2", u"1", u"0"}},
        {4.4, {u"4.5", u"4", u"3.5", u"3", u"2.5", u"2", u"1.5", u"1", u"0.5", u"0"}},
        {95, {u"110", u"100", u"90", u"80", u"70", u"60", u"50", u"40", u"30", u"20", u"10", u"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        Build(0, c.high);
        std::vector<std::u16string> texts;
        for (auto& label : axis->Labels())
            texts.push_back(label->Text());
        EXPECT_EQ(texts, c.labels);
        EXPECT_EQ(server->Lines("CreatePolyline").size(), c.labels.size() + 1); // the line and a tick a label
    }
}

TEST_F(ValueAxis, CrossesMaximumMovesTheLineAndTurnsOutsideTicksIn)
{
    axis = std::make_unique<CChartValueAxis>(&chart);
    axis->Scale().crosses = QVAxisCrossesMaximum;
    axis->Scale().minimum = -5.9;
    axis->Scale().maximum = 5.9;
    chart.SetElementBox(*axis, 40, 30, 320, 310);
    axis->Rebuild();
    EXPECT_EQ(axis->Scale().minimum, -8);
    EXPECT_EQ(axis->Scale().maximum, 8);
    auto lines = server->Lines("CreatePolyline");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "curve#1.CreatePolyline (320,30) (320,310)");
    EXPECT_EQ(lines[1], "curve#1.CreatePolyline (320,30) (326,30)");
}

TEST_F(ValueAxis, NoTickMarksMeansNoTicks)
{
    axis = std::make_unique<CChartValueAxis>(&chart);
    axis->Scale().majorTickMark = QVTickMarkNone;
    axis->Scale().minorTickMark = QVTickMarkNone;
    axis->Scale().minimum = 0;
    axis->Scale().maximum = 10;
    chart.SetElementBox(*axis, 0, 0, 100, 100);
    axis->Rebuild();
    EXPECT_EQ(server->Lines("CreatePolyline").size(), 1u);
}

// Without tick marks the axis still scales its run: the series are drawn with the axis's scale,
// which otherwise kept the automatic scaling's and drew a column chart squeezed into the plot
// area's foot.
TEST_F(ValueAxis, NoTickMarksStillScaleTheRun)
{
    axis = std::make_unique<CChartValueAxis>(&chart);
    axis->Scale().majorTickMark = QVTickMarkNone;
    axis->Scale().minorTickMark = QVTickMarkNone;
    axis->Scale().minimum = 0;
    axis->Scale().maximum = 95;
    chart.SetElementBox(*axis, 40, 30, 320, 310);
    axis->Rebuild();
    EXPECT_EQ(axis->Scale().maximum, 110);
    EXPECT_FLOAT_EQ(axis->Scale().scale, 280.0f / 110);
    EXPECT_TRUE(axis->Labels().empty());
}

TEST_F(ValueAxis, DegenerateUnitsEndInBoundedTime)
{
    struct Case {
        float majorUnit;
        float minorTicks;
        size_t maxLines;
    };
    // Fixed major unit 0, a unit so small every tick falls on one point, and 10^9 minor ticks.
    const Case cases[] = {{0.0f, 4, 3}, {1e-12f, 4, 2 + 281 * 5}, {10.0f, 1e9f, 2 + 281 * 29}};
    for (const Case& c : cases) {
        axis = std::make_unique<CChartValueAxis>(&chart);
        axis->Scale().majorUnitIsAuto = false;
        axis->Scale().minorUnitIsAuto = false;
        axis->Scale().majorUnit = c.majorUnit;
        axis->Scale().minorTickCount = c.minorTicks;
        axis->Scale().minorTickMark = QVTickMarkOutside;
        axis->Scale().minimum = 0;
        axis->Scale().maximum = 100;
        chart.SetElementBox(*axis, 40, 30, 320, 310);
        server->ClearLog();
        axis->Rebuild();
        auto lines = server->Lines("CreatePolyline");
        EXPECT_GE(lines.size(), 2u) << c.majorUnit;
        EXPECT_LE(lines.size(), c.maxLines) << c.majorUnit;
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("nan"), std::string::npos) << l;
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("inf"), std::string::npos) << l;
    }
}

TEST_F(ValueAxis, PercentScaleFollowsTheCategoryShares)
{
    struct Case {
        std::vector<CategorySums> sums;
        double minimum, maximum;
    };
    const Case cases[] = {
        {{{80, 0, 100}, {100, 0, 100}}, 0, 100},
        {{{60, -40, 100}, {100, 0, 100}}, -40, 100},
        {{{0, 0, 0}}, 0, 100}, // a zero total gives no share
    };
    for (const Case& c : cases) {
        axis = std::make_unique<CChartValueAxis>(&chart);
        axis->SetPercentScale(true);
        axis->Scale().needsRounding = false; // as on every build after the first
        axis->SetCategorySums(c.sums, LONG(c.sums.size()));
        chart.SetElementBox(*axis, 0, 0, 10, 140);
        axis->Rebuild();
        EXPECT_DOUBLE_EQ(axis->Scale().minimum, c.minimum);
        EXPECT_DOUBLE_EQ(axis->Scale().maximum, c.maximum);
        EXPECT_EQ(axis->LabelText(37.9), u"37%");
    }
}

TEST_F(ValueAxis, MovesKeepTheFarSideOfAnUprightAxis)
{
    Build(0, 10);
    chart.SetElementBox(*axis, 40, 30, 40, 310);
    server->ClearLog();
    axis->MoveBy(5, 5, 5, 5);
    // The axis curve moves; its gridlines take the same deltas.
    auto lines = server->Lines("SetBox");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("curve#"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(".SetBox 45 35 40 315"), std::string::npos) << lines[0];
    EXPECT_EQ(axis->left, 45);
    EXPECT_EQ(axis->right, 40);
}

TEST_F(ValueAxis, LabelsAndGridlinesFollowTheTicks)
{
    struct Plot : CChartBaseObject {
        using CChartBaseObject::CChartBaseObject;
        void Rebuild() override {}
    } plot(&chart);
    chart.SetElementBox(plot, 40, 30, 320, 230);
    chart.SetPlotAreaElement(&plot);
    axis = std::make_unique<CChartValueAxis>(&chart);
    axis->Scale().majorUnitIsAuto = false;
    axis->Scale().majorUnit = 25;
    axis->Scale().needsRounding = false;
    axis->Scale().minimum = 0;
    axis->Scale().maximum = 100;
    IAttributeSet* set = chart.NewAttributeSet();
    axis->SetAttributes(set);
    set->Release();
    chart.SetElementBox(*axis, 40, 30, 320, 230);
    server->ClearLog();
    axis->Rebuild();
    std::vector<std::u16string> texts;
    for (auto& label : axis->Labels())
        texts.push_back(label->Text());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"100", u"75", u"50", u"25", u"0"}));
    const CChartTitle& first = *axis->Labels()[0];
    EXPECT_EQ(first.right, 34);  // the tick's outer end
    EXPECT_EQ(first.top, 5);     // half a major interval above the tick
    EXPECT_EQ(first.bottom, 55);
    EXPECT_EQ(qvchart_test::AttributeOf(first.Attributes(), 1115), 2);
    ASSERT_TRUE(axis->MajorGridlines());
    std::vector<std::string> grid;
    for (const std::string& l : server->Lines("CreatePolyline (320,"))
        grid.push_back(l.substr(l.find('(')));
    EXPECT_EQ(grid, (std::vector<std::string>{"(320,30) (40,30)", "(320,80) (40,80)", "(320,130) (40,130)",
                                              "(320,180) (40,180)"}));
    axis->SetHasMajorGridlines(false);
    EXPECT_FALSE(axis->MajorGridlines());
    chart.SetPlotAreaElement(nullptr);
}

// A value axis across (a bar chart's) has its gridlines up from every mark, the last one at the
// plot's far edge too when the scale ends on it.
TEST_F(ValueAxis, GridlinesAcrossReachTheFarEdge)
{
    struct Plot : CChartBaseObject {
        using CChartBaseObject::CChartBaseObject;
        void Rebuild() override {}
    } plot(&chart);
    chart.SetElementBox(plot, 40, 30, 320, 230);
    chart.SetPlotAreaElement(&plot);
    axis = std::make_unique<CChartValueAxis>(&chart);
    axis->SetRotated(true);
    axis->Scale().majorUnitIsAuto = false;
    axis->Scale().majorUnit = 25;
    axis->Scale().needsRounding = false;
    axis->Scale().minimum = 0;
    axis->Scale().maximum = 100;
    IAttributeSet* set = chart.NewAttributeSet();
    axis->SetAttributes(set);
    set->Release();
    chart.SetElementBox(*axis, 40, 30, 320, 230);
    server->ClearLog();
    axis->Rebuild();
    ASSERT_TRUE(axis->MajorGridlines());
    std::vector<std::string> grid;
    for (const std::string& l : server->Lines("CreatePolyline (")) {
        const std::string pts = l.substr(l.find('('));
        if (pts.find(",30) (") != std::string::npos && pts.ends_with(",230)"))
            grid.push_back(pts);
    }
    EXPECT_EQ(grid, (std::vector<std::string>{"(40,30) (40,230)", "(110,30) (110,230)", "(180,30) (180,230)",
                                              "(250,30) (250,230)", "(320,30) (320,230)"}));
    chart.SetPlotAreaElement(nullptr);
}

TEST(ChartCore, AMissingDrawingClassFailsWithItsResultAndKeepsNone)
{
    CoInitialize(nullptr);
    {
        RecordingServer server(&CLSID_Group);
        CChartCore chart;
        EXPECT_EQ(chart.TakeClassObjects(), REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(chart.HasClassObjects());
        EXPECT_EQ(chart.NewCurve(), nullptr);
    }
    CoUninitialize();
}

TEST(ChartCore, ElementAttributesInheritFromTheirSource)
{
    CoInitialize(nullptr);
    {
        RecordingServer server;
        CChartCore chart;
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
        IAttributeSet* parent = chart.NewAttributeSet();
        ASSERT_TRUE(parent);
        parent->SetAttribute(448, 0x123456);
        CChartValueAxis axis(&chart);
        chart.CreateElementAttributes(axis, parent, false);
        EXPECT_EQ(qvchart_test::AttributeOf(axis.Attributes(), 448), 0x123456);
        axis.Attributes()->SetAttribute(448, 7);
        EXPECT_EQ(qvchart_test::AttributeOf(parent, 448), 0x123456);
        parent->Release();
    }
    CoUninitialize();
}

} // namespace

namespace {

// Under horizontal bars the value labels stand side by side: each gets no more than the step
// between its marks (they were 50 points wide whatever the step, and neighbours printed over
// each other: "0%10%20%"); a wide step keeps the 50 points.
TEST_F(ValueAxis, LabelsSideBySideTakeNoMoreThanTheirStep)
{
    struct Case {
        double high;
        float unit;  // 0: automatic
        float width; // each label's
    } const cases[] = {
        {95, 0, 280.0f / 11}, // steps of 10 over 0 .. 110
        {100, 50, 50},        // steps of 50 over 0 .. 100: 140 points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        axis = std::make_unique<CChartValueAxis>(&chart);
        axis->SetRotated(true);
        axis->Scale().minimum = 0;
        axis->Scale().maximum = c.high;
        if (c.unit > 0) {
            axis->Scale().majorUnitIsAuto = false;
            axis->Scale().maximumIsAuto = false;
            axis->Scale().majorUnit = c.unit;
        }
        chart.SetElementBox(*axis, 40, 30, 320, 310);
        axis->Rebuild();
        ASSERT_GE(axis->Labels().size(), 2u);
        for (const auto& label : axis->Labels())
            EXPECT_NEAR(label->right - label->left, c.width, 0.01f);
    }
}

} // namespace
