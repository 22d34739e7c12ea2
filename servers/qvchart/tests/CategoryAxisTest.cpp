#include "RecordingServer.h"

#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartValueAxis.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvchart;
using qvchart_test::RecordingServer;

namespace {

class CategoryAxis : public ::testing::Test {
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
    // A horizontal axis under a plot 280 points wide.
    void Build(int type, int count, IQVDataSource* values = nullptr)
    {
        chart.SetChartTypeFields(type, 0);
        axis = std::make_unique<CChartCategoryAxis>(&chart);
        axis->SetCategoryCount(count);
        axis->SetValuesSource(values);
        chart.SetElementBox(*axis, 40, 30, 320, 270);
        axis->Rebuild();
    }
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> out;
        for (auto& label : axis->Labels())
            out.push_back(label->Text());
        return out;
    }
    // A data source whose first row holds the values.
    IQVDataSource* Row(std::vector<VARIANT> cells)
    {
        IQVDataSource* ds = nullptr;
        CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&ds));
        for (size_t i = 0; i < cells.size(); ++i) {
            ds->SetValue(LONG(i), 0, cells[i]);
            VariantClear(&cells[i]);
        }
        return ds;
    }
    static VARIANT Num(double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        return v;
    }
    static VARIANT Text(const char16_t* s)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    }
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<CChartCategoryAxis> axis;
};

TEST_F(CategoryAxis, ColumnCategoriesSpanBandsAndCountFromOne)
{
    Build(0, 4);
    EXPECT_FLOAT_EQ(axis->Scale().scale, 70);
    EXPECT_EQ(axis->Scale().maximum, 4);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
    const CChartTitle& second = *axis->Labels()[1];
    EXPECT_EQ(second.left, 110);
    EXPECT_EQ(second.right, 180);
    // The axis line lies along the bottom of its box; ticks hang below it.
    auto lines = server->Lines("CreatePolyline");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "curve#1.CreatePolyline (40,270) (320,270)");
    EXPECT_EQ(lines[1], "curve#1.CreatePolyline (40,276) (40,270)");
}

// The categories of horizontal bars stand up the left side, counted from the bottom: each label
// spans the band of its bar, as a column's does (they were centred on the ticks, half a band
// above their bars). Areas keep theirs centred on the ticks.
TEST_F(CategoryAxis, BarCategoriesSpanTheBandsOfTheirBars)
{
    auto build = [&](int type) {
        chart.SetChartTypeFields(type, 0);
        axis = std::make_unique<CChartCategoryAxis>(&chart);
        axis->SetRotated(true);
        axis->SetCategoryCount(4);
        chart.SetElementBox(*axis, 40, 30, 320, 270);
        axis->Rebuild();
    };
    build(1);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"4", u"3", u"2", u"1"}));
    std::vector<std::pair<float, float>> bands;
    for (const auto& label : axis->Labels())
        bands.emplace_back(label->top, label->bottom);
    EXPECT_EQ(bands, (std::vector<std::pair<float, float>>{{30, 90}, {90, 150}, {150, 210}, {210, 270}}));
    build(4);
    ASSERT_FALSE(axis->Labels().empty());
    EXPECT_FLOAT_EQ(axis->Labels()[0]->top, 30 - 40);
    EXPECT_FLOAT_EQ(axis->Labels()[0]->bottom, 30 + 40);
}

TEST_F(CategoryAxis, AreaCategoriesSitOnTheTicks)
{
    Build(4, 4);
    EXPECT_FLOAT_EQ(axis->Scale().scale, 280.0f / 3);
    const CChartTitle& first = *axis->Labels()[0];
    EXPECT_FLOAT_EQ(first.left, 40 - 140.0f / 3);
    Build(4, 1);
    EXPECT_EQ(axis->Scale().scale, 1.0f);
}

TEST_F(CategoryAxis, NumericCategoriesGetAValueScale)
{
    IQVDataSource* xs = Row({Num(1.5), Num(2), Num(7)});
    Build(5, 0, xs);
    xs->Release();
    EXPECT_TRUE(axis->NumericScale());
    EXPECT_EQ(axis->Scale().majorUnit, 1);
    EXPECT_EQ(axis->CategoryLabelText(0), u"1");
    axis->Scale().majorUnit = 0.5f;
    EXPECT_EQ(axis->CategoryLabelText(1), u"1.5");
}

// A scatter chart's X axis labels every mark of its scale, the one at its maximum too (the last
// was left out: a scale of 1 to 4 in halves printed no "4").
TEST_F(CategoryAxis, NumericScalesLabelTheirLastMark)
{
    IQVDataSource* xs = Row({Num(1), Num(2), Num(3), Num(4)});
    Build(5, 0, xs);
    xs->Release();
    ASSERT_TRUE(axis->NumericScale());
    // The scale rounds its limits out to 1.5 .. 4.5 in halves: seven marks, seven labels.
    EXPECT_EQ(axis->Scale().majorUnit, 0.5f);
    EXPECT_EQ(axis->Scale().minimum, 1.5);
    EXPECT_EQ(axis->Scale().maximum, 4.5);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"1.5", u"2", u"2.5", u"3", u"3.5", u"4", u"4.5"}));
}

// X values of a number format show in it, dates as dates (their serials showed).
TEST_F(CategoryAxis, NumericScalesLabelInTheValuesFormat)
{
    IQVDataSource* xs = Row({Num(45000), Num(45002), Num(45004)});
    Build(5, 0, xs);
    xs->Release();
    ASSERT_TRUE(axis->NumericScale());
    axis->SetNumberFormat(u"d/m/yyyy");
    axis->Rebuild();
    const double first = axis->Scale().minimum;
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().front(), FormatAxisDate(first, u"d/m/yyyy").value());
    EXPECT_NE(Texts().front().find(u"/2023"), std::u16string::npos) << "a date of March 2023";
    axis->SetNumberFormat(u"#,##0.0");
    EXPECT_EQ(axis->CategoryLabelText(0), FormatAxisNumber(first, u"#,##0.0").value());
    axis->SetNumberFormat(u"");
    EXPECT_EQ(axis->CategoryLabelText(0).substr(0, 3), u"450") << "the serial";
}

TEST_F(CategoryAxis, OneTextMakesATextAxis)
{
    IQVDataSource* xs = Row({Num(1), Text(u"north"), Num(3)});
    Build(0, 0, xs);
    xs->Release();
    EXPECT_FALSE(axis->NumericScale());
    EXPECT_EQ(axis->CategoryCount(), 3);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"1", u"north", u"3"}));
}

// Under the workbook rule (a file's chart) X values that show nothing are points without an X:
// the axis stays numeric (a column of numbers running on into empty-looking cells was labelled
// cell by cell as text). Text still makes a text axis, and nothing but blanks too; the chart's
// own rule is unchanged.
TEST_F(CategoryAxis, BlankXValuesOfAFilesChartKeepANumericScale)
{
    const struct {
        bool workbook;
        std::vector<const char16_t*> cells; // null: the number of its index
        bool numeric;
    } cases[] = {
        {true, {nullptr, nullptr, u""}, true},
        {true, {nullptr, u"north", u""}, false},
        {true, {u"", u""}, false},
        {false, {nullptr, nullptr, u""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.workbook) + " " + std::to_string(c.cells.size()));
        std::vector<VARIANT> cells;
        for (size_t i = 0; i < c.cells.size(); ++i)
            cells.push_back(c.cells[i] ? Text(c.cells[i]) : Num(double(i + 1)));
        IQVDataSource* xs = Row(cells);
        chart.SetChartTypeFields(5, 0);
        axis = std::make_unique<CChartCategoryAxis>(&chart);
        axis->Scale().workbookRule = c.workbook;
        axis->SetValuesSource(xs);
        chart.SetElementBox(*axis, 40, 30, 320, 270);
        axis->Rebuild();
        xs->Release();
        EXPECT_EQ(axis->NumericScale(), c.numeric);
    }
}

TEST_F(CategoryAxis, BubbleValuesArePaddedBeforeScaling)
{
    IQVDataSource* xs = Row({Num(0), Num(50)});
    Build(7, 0, xs);
    xs->Release();
    // Padded to -10 .. 60, scaled and rounded to -20 .. 70 in units of 10, unpadded, then
    // widened by a unit on the far side and below.
    EXPECT_EQ(axis->Scale().majorUnit, 10);
    EXPECT_EQ(axis->Scale().minimum, -20);
    EXPECT_EQ(axis->Scale().maximum, 70);
}

// Groups of a multi-level axis are labelled in rows under the categories, each group's edges a
// line from under the axis down through its own row, as the workbooks' programs separate them
// (no line stood between the groups). Four categories in two groups of two; bands of 70.
TEST_F(CategoryAxis, GroupsAreSeparatedByLinesDownToTheirRow)
{
    chart.SetChartTypeFields(0, 0);
    axis = std::make_unique<CChartCategoryAxis>(&chart);
    axis->SetCategoryCount(4);
    axis->AddCategoryGroup(1, 0, u"West");
    axis->AddCategoryGroup(1, 2, u"East");
    chart.SetElementBox(*axis, 40, 30, 320, 270);
    axis->Rebuild();
    std::vector<std::u16string> texts = Texts();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[4], u"West");
    EXPECT_EQ(texts[5], u"East");
    const CChartTitle& west = *axis->Labels()[4];
    // Lines at the groups' edges (40, 180, 320), from under the axis to the row's foot.
    std::vector<std::string> edges;
    for (const std::string& line : server->Lines("CreatePolyline"))
        for (const char* x : {"(40,", "(180,", "(320,"})
            if (line.find(x) != std::string::npos && line.find(std::to_string(int(west.bottom)) + ")") != std::string::npos)
                edges.push_back(line);
    EXPECT_EQ(edges.size(), 3u) << ::testing::PrintToString(server->Lines("CreatePolyline"));
}

TEST_F(CategoryAxis, MinorTicksWithoutMajorTicksGiveNoLabels)
{
    chart.SetChartTypeFields(0, 0);
    axis = std::make_unique<CChartCategoryAxis>(&chart);
    axis->SetCategoryCount(4);
    axis->Scale().majorTickMark = QVTickMarkNone;
    axis->Scale().minorTickMark = QVTickMarkOutside;
    chart.SetElementBox(*axis, 40, 30, 320, 270);
    axis->Rebuild();
    EXPECT_TRUE(axis->Labels().empty());
    EXPECT_GT(server->Lines("CreatePolyline").size(), 1u);
}

} // namespace

namespace {

VARIANT Error(LONG code)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = QVErrorValueBase + code;
    return v;
}

} // namespace

// An error value among X values (a table's total the worksheet could not work out) is a point
// without an X, under either rule: the numbers keep the axis numeric (one error made a text axis,
// so a scatter chart stood its points at 1, 2, 3). Errors alone give no numbers to scale.
TEST_F(CategoryAxis, ErrorXValuesArePointsWithoutAValue)
{
    const struct {
        bool workbook;
        bool errorOnly;
        bool numeric;
    } cases[] = {{true, false, true}, {false, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.workbook) + " " + std::to_string(c.errorOnly));
        IQVDataSource* xs =
            c.errorOnly ? Row({Error(qvErrName), Error(qvErrNA)}) : Row({Num(10.5), Num(22.25), Error(qvErrName)});
        chart.SetChartTypeFields(5, 0);
        axis = std::make_unique<CChartCategoryAxis>(&chart);
        axis->Scale().workbookRule = c.workbook;
        axis->SetValuesSource(xs);
        chart.SetElementBox(*axis, 40, 30, 320, 270);
        axis->Rebuild();
        xs->Release();
        EXPECT_EQ(axis->NumericScale(), c.numeric);
        EXPECT_EQ(axis->TextScale(), !c.numeric);
    }
    // On a text axis an error shows by its name.
    IQVDataSource* labels = Row({Text(u"north"), Error(qvErrDiv0)});
    Build(0, 0, labels);
    labels->Release();
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"north", u"#DIV/0!"}));
}

// The axis judges its values at every layout: values that were text when it first laid out
// (cells read after the chart, a total not yet worked out) and numbers since give a numeric
// axis, not the text one of the first layout.
TEST_F(CategoryAxis, EachLayoutJudgesTheValuesAfresh)
{
    IQVDataSource* xs = Row({Num(10.5), Text(u"Total"), Num(47)});
    Build(5, 0, xs);
    ASSERT_TRUE(axis->TextScale());
    VARIANT n = Num(22.25);
    xs->SetValue(1, 0, n);
    axis->Rebuild();
    EXPECT_TRUE(axis->NumericScale());
    EXPECT_FALSE(axis->TextScale());
    xs->Release();
}
