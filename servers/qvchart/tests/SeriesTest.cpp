/*
 * Checks how series take their cells from data sources, which type, offset, marker and colour a
 * group ends up with, and what it sends to the drawing server. The fixture registers the data
 * source class, starts a RecordingServer and lets the chart take its class objects before a test
 * body runs. Tests then write cells into `data`, hand it to a SeriesSourceTable or a CChartGroup,
 * and read cells back through ValueOf. Drawing is judged by the recorded log, so a test clears
 * that log before the call it measures. The last test needs no fixture, as it calls free functions
 * only.
 */
#include "RecordingServer.h"

#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/SeriesSourceTable.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

using namespace qvchart;
using qvchart_test::RecordingServer;

namespace {

// A VT_R8 variant owns no memory, so the result can be passed as a temporary and needs no
// VariantClear.
VARIANT Num(double d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

// The caller owns the BSTR and has to VariantClear the result after use.
VARIANT Text(const char16_t* s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

// Takes the column before the row. A cell that is not VT_R8 gives -999, so a text or empty cell
// fails a comparison instead of passing for 0.
double At(IQVDataSource* ds, LONG c, LONG r)
{
    VARIANT v;
    VariantInit(&v);
    ds->ValueOf(c, r, &v);
    double d = v.vt == VT_R8 ? v.dblVal : -999;
    VariantClear(&v);
    return d;
}

// The string is copied out before VariantClear frees the BSTR; a cell without text gives "?".
std::u16string TextAt(IQVDataSource* ds, LONG c, LONG r)
{
    VARIANT v;
    VariantInit(&v);
    ds->ValueOf(c, r, &v);
    std::u16string s = v.vt == VT_BSTR ? std::u16string(v.bstrVal) : u"?";
    VariantClear(&v);
    return s;
}

class Series : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        factory = NewClassFactory(&CDataSource::Create);
        // Column ranges are made through this registration: once it is revoked, a table built from
        // `data` has no entries.
        CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        server = std::make_unique<RecordingServer>();
        // The recording server has to exist by now, because TakeClassObjects fails when a drawing
        // class is not registered.
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
        CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&data));
    }
    void TearDown() override
    {
        data->Release();
        server.reset();
        // A test that revokes the class itself sets the cookie to 0, which keeps it from being
        // revoked twice.
        if (cookie)
            CoRevokeClassObject(cookie);
        factory->Release();
        CoUninitialize();
    }
    // Row 0: "", "A", "B", "C"; rows 1..2: a label, then three numbers.
    void FillTable()
    {
        const char16_t* names[] = {u"", u"A", u"B", u"C"};
        for (LONG c = 0; c < 4; ++c) {
            VARIANT t = Text(names[c]);
            data->SetValue(c, 0, t);
            VariantClear(&t);
        }
        const char16_t* labels[] = {u"Q1", u"Q2"};
        for (LONG r = 1; r <= 2; ++r) {
            VARIANT t = Text(labels[r - 1]);
            data->SetValue(0, r, t);
            VariantClear(&t);
            // Each number tells its own place, 10 × column + row: column 2 holds 21 and 22.
            for (LONG c = 1; c < 4; ++c)
                data->SetValue(c, r, Num(10 * c + r));
        }
        // One label row and one label column leave three data columns of two points each.
        data->put_LabelRows(1);
        data->put_LabelColumns(1);
    }
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
    IQVDataSource* data = nullptr;
};

TEST_F(Series, SourceTableCutsOneEntryPerDataColumn)
{
    FillTable();
    SeriesSourceTable table;
    ASSERT_TRUE(table.BuildFromDataSource(data));
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.PointCount(), 2);
    SeriesSourcePair b = table.Entry(1);
    EXPECT_EQ(TextAt(b.Name(), 0, 0), u"B");
    // A table column is read back lying on its side: the cells of rows 1 and 2 stand at (0, 0) and
    // (1, 0) of the range, so the point number is the range's column.
    EXPECT_EQ(At(b.Values(), 0, 0), 21);
    EXPECT_EQ(At(b.Values(), 1, 0), 22);
    ASSERT_TRUE(table.CategoryLabels());
    EXPECT_TRUE(table.Entry(-1).Empty());
    EXPECT_TRUE(table.Entry(3).Empty());
    // The label entry goes in front and moves the series up by one: entry 0 now holds "Q1" and
    // "Q2", and the count rises from 3 to 4 until it is switched off.
    table.SetLabelEntry(true);
    EXPECT_EQ(table.Count(), 4);
    EXPECT_EQ(TextAt(table.Entry(0).Values(), 1, 0), u"Q2");
    table.SetLabelEntry(false);
    EXPECT_EQ(table.Count(), 3);
}

TEST_F(Series, WithoutLabelsThereAreNoNamesNorCategoryLabels)
{
    data->SetValue(0, 0, Num(1));
    data->SetValue(1, 0, Num(2));
    SeriesSourceTable table;
    table.BuildFromDataSource(data);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Entry(0).Name(), nullptr);
    EXPECT_EQ(table.CategoryLabels(), nullptr);
    EXPECT_FALSE(table.BuildFromDataSource(nullptr));
}

TEST_F(Series, AColumnWhoseRangeCannotBeMadeIsSkipped)
{
    FillTable();
    CoRevokeClassObject(cookie);
    cookie = 0;
    SeriesSourceTable table;
    // A range that cannot be made drops its column but does not fail the build, so the result is
    // true with a count of 0.
    EXPECT_TRUE(table.BuildFromDataSource(data));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.CategoryLabels(), nullptr);
}

TEST_F(Series, BuildFromSeriesAddsBubbleSizesAsASecondEntry)
{
    CChartGroup bubble(&chart), plain(&chart);
    IQVDataSource* sizes = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&sizes));
    // One cell in column 4 makes this source five columns wide. No cell of `data` is set, so the
    // five points expected below come from the sizes.
    sizes->SetValue(4, 0, Num(1));
    bubble.SetSource(kSeriesValues, data);
    bubble.SetSource(kSeriesSizes, sizes);
    bubble.SetSource(kSeriesXValues, data);
    plain.SetSource(kSeriesValues, data);
    SeriesSourceTable table;
    table.BuildFromSeries({&bubble, &plain});
    // The bubble group gives two entries, its values and then its sizes at index 1, and the plain
    // group gives one: 2 + 1 = 3.
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Entry(1).Values(), sizes);
    EXPECT_EQ(table.PointCount(), 5);
    EXPECT_EQ(table.CategoryLabels(), data);
    EXPECT_EQ(table.LabelPair().Values(), data);
    sizes->Release();
}

// Series with more category labels than values (a name over a table column with its header)
// have as many categories as labels: the labels were spread over the values' categories,
// shifted from their bars.
TEST_F(Series, MoreCategoryLabelsThanValuesMakeCategoriesOfTheirOwn)
{
    CChartGroup one(&chart);
    IQVDataSource* values = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&values));
    for (LONG i = 0; i < 4; ++i)
        values->SetValue(i, 0, Num(double(i + 1)));
    IQVDataSource* labels = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&labels));
    for (LONG i = 0; i < 5; ++i)
        labels->SetValue(i, 0, Num(double(i)));
    one.SetSource(kSeriesValues, values);
    one.SetSource(kSeriesXValues, labels);
    SeriesSourceTable table;
    table.BuildFromSeries({&one});
    EXPECT_EQ(table.PointCount(), 5);
    one.SetSource(kSeriesXValues, nullptr);
    // A second build starts over: nothing of the five labels is left, and the count falls back to
    // the four values.
    table.BuildFromSeries({&one});
    EXPECT_EQ(table.PointCount(), 4) << "no labels: the values' count";
    values->Release();
    labels->Release();
}

TEST_F(Series, TypesAreRefusedOutsideTheirChartAndEqualTypesDoNothing)
{
    struct Case {
        int chartType, seriesType, result;
    };
    // Result 1 is a refusal and leaves the layout's type at 0. The last case asks for the type the
    // group already has, which succeeds without making a drawing.
    const Case cases[] = {{kBubble, kLine, 1}, {kColumn, kBubble, 1}, {kColumn, kRange, 1},
                          {kRange, kRange, 0}, {kColumn, kLine, 0},   {kColumn, kColumn, 0}};
    for (const Case& c : cases) {
        chart.SetChartTypeFields(c.chartType, 0);
        CChartGroup s(&chart);
        EXPECT_EQ(s.SetChartType(c.seriesType), c.result) << c.chartType << " " << c.seriesType;
        EXPECT_EQ(s.Layout().type, c.result ? 0 : c.seriesType);
        // Only a change builds a drawing.
        EXPECT_EQ(s.Drawing() != nullptr, c.result == 0 && c.seriesType != kColumn) << c.seriesType;
    }
}

TEST_F(Series, RangesHoldZeroAndCountTextAsZero)
{
    data->SetValue(0, 0, Num(5));
    VARIANT t = Text(u"x");
    data->SetValue(1, 0, t);
    VariantClear(&t);
    data->SetValue(2, 0, Num(9));
    CChartGroup s(&chart);
    s.SetSource(kSeriesValues, data);
    // Both bounds start at 1, a value that neither may keep: the cells 5, "x" and 9 give 0 to 9,
    // and the text still counts as a point.
    double low = 1, high = 1;
    s.ValueRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(s.PointCount(), 3);
}

TEST_F(Series, PaletteMarkersAndBorrowedLineColours)
{
    EXPECT_EQ(PaletteColor(15), PaletteColor(0));
    EXPECT_EQ(PaletteColor(0), 0xFF9595u);
    chart.SetChartTypeFields(kLine, 0);
    CChartGroup s(&chart);
    s.SetIndex(9);
    s.Layout().hasMarkers = true;
    s.UpdateSeriesOffset();
    ASSERT_TRUE(s.Marker());
    EXPECT_EQ(s.Marker()->style, 1);
    IAttributeSet* set = chart.NewAttributeSet();
    s.SetAttributes(set);
    // The group holds its own reference to the set, so the creator's can go at once although the
    // set is used further down.
    set->Release();
    s.SetChartType(kLine);
    server->ClearLog();
    s.Draw(nullptr);
    // The palette colour is set for the draw only.
    EXPECT_EQ(server->Lines("SetAttribute 448").size(), 1u);
    EXPECT_EQ(qvchart_test::AttributeOf(s.Attributes(), 448), -1);
    // With a colour of its own the series borrows none, so the next draw does not write attribute
    // 448 at all.
    s.Attributes()->SetAttribute(448, 0x123456);
    server->ClearLog();
    s.Draw(nullptr);
    EXPECT_TRUE(server->Lines("SetAttribute 448").empty());
}

TEST_F(Series, OffsetsPlaceClusteredBarsSideBySide)
{
    struct Case {
        int type;
        bool stacked;
        float offset;
    };
    // Clustered columns, bars and areas are shifted by (index + 1) × bar width, here (2 + 1) × 0.5
    // = 1.5. Stacked columns and lines get 0.
    const Case cases[] = {{kColumn, false, 3 * 0.5f}, {kBar, false, 3 * 0.5f}, {kArea, false, 3 * 0.5f},
                          {kColumn, true, 0},         {kLine, false, 0},        {kBubble, false, 7}};
    for (const Case& c : cases) {
        CChartGroup s(&chart);
        s.SetIndex(2);
        s.Layout().type = c.type;
        s.Layout().stacked = c.stacked;
        s.Layout().barWidth = 0.5f;
        // A starting value that no case computes: bubbles still have 7 afterwards, which shows
        // that their offset is left alone.
        s.Layout().offset = 7;
        s.UpdateSeriesOffset();
        EXPECT_EQ(s.Layout().offset, c.offset) << c.type;
    }
}

// The index counts from 0 and the name from 1, so index 2 without a name source gives "Series 3",
// or the bare "3" when the flag is true. Stacking depends on the type together with the second
// number: columns are stacked at 5 but not at 3.
TEST(SeriesName, NameCellOrNumber)
{
    EXPECT_EQ(SeriesName(nullptr, 2, false), u"Series 3");
    EXPECT_EQ(SeriesName(nullptr, 2, true), u"3");
    EXPECT_TRUE(IsStacked(kLine, 4));
    EXPECT_TRUE(IsStacked(kColumn, 5));
    EXPECT_FALSE(IsStacked(kColumn, 3));
}

} // namespace
