#include "RecordingServer.h"

#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartValueAxis.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qvchart;
using qvchart_test::AttributeOf;
using qvchart_test::RecordingServer;

namespace {

class Legend : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        SetTextMeasurerForTesting([](std::u16string_view, const char16_t*, int, double) { return SIZE{0, 0}; });
        server = std::make_unique<RecordingServer>();
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
        plot = std::make_unique<CChartPlotArea>(&chart);
        legend = std::make_unique<CChartLegend>(&chart);
    }
    void TearDown() override
    {
        legend.reset();
        plot.reset();
        server.reset();
        SetTextMeasurerForTesting(nullptr);
        CoUninitialize();
    }
    void Rebuild(int series)
    {
        for (int i = 0; i < series; ++i)
            plot->AddSeries();
        chart.SetElementBox(*legend, 400, 0, 500, 300);
        legend->Rebuild();
    }
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<CChartPlotArea> plot;
    std::unique_ptr<CChartLegend> legend;
};

TEST_F(Legend, RowsAreCentredAndTwiceTheFontHigh)
{
    Rebuild(3);
    EXPECT_EQ(legend->top, 120);
    EXPECT_EQ(legend->bottom, 180);
    ASSERT_EQ(legend->Entries().size(), 3u);
    const CChartTextObject& second = *legend->Entries()[1];
    EXPECT_EQ(second.top, 140);
    EXPECT_EQ(second.bottom, 160);
    EXPECT_EQ(second.left, 420);
    EXPECT_EQ(std::u16string(second.Text()), u"Series 2");
    EXPECT_EQ(legend->ChildCount(), 3u);
    // Keys are squares a quarter row in from the cell.
    EXPECT_EQ(server->Lines("CreateRectangle3 405 125 415 135").size(), 1u);
}

// A legend across the chart gives each entry its label's measured width where that is wider than
// about half an em a character (capitals ran into the next entry's key); else the estimate.
TEST_F(Legend, EntriesSideBySideAreAsWideAsTheirLabelsMeasure)
{
    const struct {
        int twipsPerCharacter; // the measurer's width of a character; 0 unmeasured
        float entryWidth;      // label and half an em (the font is 10 points)
    } cases[] = {{180, 8 * 9.0f + 5}, {0, 8 * 5.5f + 5}, {60, 8 * 5.5f + 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twipsPerCharacter);
        SetTextMeasurerForTesting([&c](std::u16string_view text, const char16_t*, int, double) {
            return SIZE{LONG(text.size()) * c.twipsPerCharacter, 240};
        });
        legend = std::make_unique<CChartLegend>(&chart);
        legend->SetHorizontal(true);
        if (plot->SeriesCount() == 0)
            for (int i = 0; i < 2; ++i)
                plot->AddSeries();
        chart.SetElementBox(*legend, 0, 400, 1000, 440);
        legend->Rebuild();
        ASSERT_EQ(legend->Entries().size(), 2u);
        for (const auto& entry : legend->Entries())
            EXPECT_FLOAT_EQ(entry->right - entry->left, c.entryWidth) << "Series 1 and Series 2 are 8 characters";
        EXPECT_GE(legend->Entries()[1]->left, legend->Entries()[0]->right);
    }
}

// A label is drawn four points in from its box's left edge: it is fitted to the rest of the box,
// so that its end stays inside the legend's frame. Fitted to the whole box, "Series 2" ran past
// the frame and lost its last letters at the chart's edge.
TEST_F(Legend, LabelsFitTheRoomRightOfWhereTheyAreDrawn)
{
    // Six tenths of an em a character: "Series 1" is 4.8 points a point of size.
    SetTextMeasurerForTesting([](std::u16string_view text, const char16_t*, int size, double) {
        return SIZE{LONG(text.size()) * size * 12, size * 24};
    });
    const struct {
        float entryWidth; // the label's box, right of its key
        LONG size;        // the size the label is drawn at
    } cases[] = {{60, 10}, {52, 10}, {50, 9}, {46, 8}, {40, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryWidth);
        legend = std::make_unique<CChartLegend>(&chart);
        if (plot->SeriesCount() == 0)
            for (int i = 0; i < 2; ++i)
                plot->AddSeries();
        // Rows of twice the 10-point font: the key takes the row's first 20 points.
        chart.SetElementBox(*legend, 400, 0, 420 + c.entryWidth, 300);
        legend->Rebuild();
        ASSERT_EQ(legend->Entries().size(), 2u);
        for (const auto& entry : legend->Entries()) {
            EXPECT_FLOAT_EQ(entry->right - entry->left, c.entryWidth);
            const LONG_PTR size = AttributeOf(entry->Attributes(), kAttrFontSize);
            EXPECT_EQ(size, c.size);
            EXPECT_LE(kTextDrawInset + 4.8f * float(size), entry->right - entry->left) << "the label runs past its box";
        }
    }
}

TEST_F(Legend, ManyRowsShareTheBoxAndNoneLeaveAThinBox)
{
    Rebuild(20);
    EXPECT_EQ(legend->bottom - legend->top, 300);
    EXPECT_EQ(legend->Entries()[1]->top - legend->Entries()[0]->top, 15);
    legend.reset();
    plot = std::make_unique<CChartPlotArea>(&chart);
    legend = std::make_unique<CChartLegend>(&chart);
    Rebuild(0);
    EXPECT_EQ(legend->bottom - legend->top, 1.0f);
    EXPECT_TRUE(legend->Entries().empty());
}

TEST_F(Legend, MarkersUseIntegerHalvingInRebuild)
{
    Rebuild(20); // rows 15 high
    CChartGroup* s = plot->Series(0);
    s->Layout().hasMarkers = true;
    s->SetMarkerStyle(1);
    server->ClearLog();
    legend->Rebuild();
    auto squares = server->Lines("CreatePolygone");
    ASSERT_EQ(squares.size(), 1u);
    // Centred at (400 + 7, 0 + 8) with the default half size 2.5.
    EXPECT_NE(squares[0].find("(404.5,10.5) (409.5,10.5) (409.5,5.5) (404.5,5.5)"), std::string::npos) << squares[0];
    s->SetMarkerStyle(0);
    server->ClearLog();
    legend->Rebuild();
    EXPECT_TRUE(server->Lines("CreatePolygone").empty());
}

TEST_F(Legend, PieChartsListThePointsInPaletteColours)
{
    IClassFactory* factory = NewClassFactory(&CDataSource::Create);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    IQVDataSource* data = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&data));
    for (LONG r = 0; r < 5; ++r) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = r + 1;
        data->SetValue(0, r, v);
    }
    chart.Table().BuildFromDataSource(data);
    chart.SetChartTypeFields(kPie, 0);
    Rebuild(2);
    ASSERT_EQ(legend->Entries().size(), 5u);
    EXPECT_EQ(std::u16string(legend->Entries()[4]->Text()), u"5");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server->Lines("SetAttribute 385 " + std::to_string(PaletteColor(i))).size() >= 1, true) << i;
    chart.Table().Clear();
    data->Release();
    CoRevokeClassObject(cookie);
    factory->Release();
}

// A file's legend (compact) has rows of a line and a quarter, is as wide as its key, widest
// name and half an em, and outlines a pie's point keys thinly in their slice's colour: in rows
// of two lines and the chart's 2.25-point line, its keys of a file's size were all outline, and
// in the legend's black line they were framed as no slice is.
TEST_F(Legend, AFilesLegendHasRowsOfALineAndAQuarterAndThinPointKeys)
{
    IClassFactory* factory = NewClassFactory(&CDataSource::Create);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    IQVDataSource* data = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&data));
    for (LONG r = 0; r < 4; ++r) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = r + 1;
        data->SetValue(0, r, v);
    }
    chart.Table().BuildFromDataSource(data);
    chart.SetChartTypeFields(kPie, 0);
    const std::string thin = "SetAttribute " + std::to_string(kAttrLineWeight) + " " + std::to_string(FloatAttribute(0.75f));
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        legend->SetCompact(compact);
        server->ClearLog();
        Rebuild(compact ? 0 : 1);
        ASSERT_EQ(legend->Entries().size(), 4u);
        // Four rows of the 10-point text, centred in 0 to 300.
        const CChartTextObject& second = *legend->Entries()[1];
        EXPECT_EQ(second.top, compact ? 137 : 130);
        EXPECT_EQ(second.bottom, compact ? 149 : 150);
        EXPECT_EQ(server->Lines(thin).size(), compact ? 4u : 0u);
        // The keys' outlines (a chart's own keys keep the legend's line).
        for (int i = 0; compact && i < 4; ++i)
            EXPECT_EQ(server->Lines("SetAttribute " + std::to_string(kAttrLineColor) + " " + std::to_string(PaletteColor(i))).size(), 1u)
                << i;
    }
    // The measurer gives the names no width: the key's row and half an em.
    EXPECT_FLOAT_EQ(legend->ContentWidth(), 17.5f);
    chart.Table().Clear();
    data->Release();
    CoRevokeClassObject(cookie);
    factory->Release();
}

// A file's legend too short for its rows keeps its text's size and shows the rows that fit (at
// least one, the box grown to it); the chart's own fits every row in its box. Squeezed, a small
// chart's rows left a few points for each label.
TEST_F(Legend, AFilesShortLegendShowsTheRowsThatFitAtItsSize)
{
    const struct {
        bool compact;
        int series;
        float height;   // the legend's box, from 0
        int shown;      // rows with a label
        float rowHeight;
    } cases[] = {
        {true, 6, 40, 3, 12},    // 12.5-point rows: three fit in 40
        {true, 3, 40, 3, 12},    // all fit: as before
        {true, 4, 8, 1, 12},     // not one fits: one row, the box grown to it
        {false, 6, 36, 6, 6},    // the chart's own: every row, squeezed
        {false, 20, 300, 20, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.compact ? "file " : "own ") << c.series << " in " << c.height);
        plot.reset(); // a plot area leaving takes its chart's place with it
        plot = std::make_unique<CChartPlotArea>(&chart);
        for (int i = 0; i < c.series; ++i)
            plot->AddSeries();
        legend->SetCompact(c.compact);
        for (bool update : {false, true}) {
            chart.SetElementBox(*legend, 400, 0, 500, c.height);
            update ? legend->Update() : legend->Rebuild();
            ASSERT_EQ(legend->Entries().size(), size_t(c.series)) << update;
            int labelled = 0;
            for (const auto& entry : legend->Entries()) {
                const bool shown = entry->Text() && *entry->Text();
                labelled += shown;
                if (shown) {
                    EXPECT_NEAR(entry->bottom - entry->top, c.rowHeight, 0.5f) << update;
                    EXPECT_GE(entry->top, legend->top - 0.01f) << update;
                    EXPECT_LE(entry->bottom, legend->bottom + 0.01f) << update;
                } else {
                    EXPECT_EQ(entry->bottom, entry->top) << update;
                }
            }
            EXPECT_EQ(labelled, c.shown) << update;
        }
    }
}

// A file's legend keys a line series by a stretch of its line across the key's cell, its marker
// on it; bars keep their squares, and a chart's own legend its marker alone.
TEST_F(Legend, AFilesLineSeriesIsKeyedByItsLine)
{
    Rebuild(2);
    CChartGroup* line = plot->Series(0);
    line->Layout().line = true;
    size_t squares[2] = {};
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        legend->SetCompact(compact);
        server->ClearLog();
        legend->Rebuild();
        EXPECT_EQ(server->Lines("CreatePolyline").size(), compact ? 1u : 0u);
        squares[compact] = server->Lines("CreateRectangle3").size();
    }
    EXPECT_EQ(squares[false], squares[true] + 1) << "the line series' square, the other series' kept";
    line->Layout().hasMarkers = true;
    line->SetMarkerStyle(1);
    legend->SetCompact(true);
    server->ClearLog();
    legend->Rebuild();
    EXPECT_EQ(server->Lines("CreatePolyline").size(), 1u);
    EXPECT_EQ(server->Lines("CreatePolygone").size(), 1u) << "the marker on the line";
    // A file's line whose markers are drawn filled apart from it keys its marker so too: in a
    // curve of its own, of the markers' look, not in the line's.
    CChartValueAxis axis(&chart);
    axis.Scale().workbookRule = true;
    chart.SetValueAxis(&axis);
    IQVDataSource* values = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&values));
    VARIANT one;
    VariantInit(&one);
    one.vt = VT_R8;
    one.dblVal = 1;
    values->SetValue(0, 0, one);
    line->SetSource(kSeriesValues, values);
    values->Release();
    line->Layout().type = kLine;
    line->BuildDrawing();
    ASSERT_TRUE(line->MarkerDrawing());
    server->ClearLog();
    legend->Rebuild();
    chart.SetValueAxis(nullptr);
    const auto polylines = server->Lines("CreatePolyline"), polygons = server->Lines("CreatePolygone");
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NE(polylines[0].substr(0, polylines[0].find('.')), polygons[0].substr(0, polygons[0].find('.')));
}

// A file's bar chart lists its series from the last down, as its bars stand from the first at
// the foot (Office's order); its stacked bars (the first at the left), other kinds, and the
// chart's own legend, from the first.
TEST_F(Legend, AFilesBarChartListsItsSeriesFromTheLast)
{
    const struct {
        const char* name;
        int type, subtype;
        bool compact, last;
    } cases[] = {
        {"a file's bars", kBar, 0, true, true},
        {"a file's stacked bars", kBar, 1, true, false},
        {"a file's bars stacked to 100%", kBar, 2, true, false},
        {"a file's columns", kColumn, 0, true, false},
        {"the chart's own bars", kBar, 0, false, false},
    };
    Rebuild(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chart.SetChartTypeFields(c.type, c.subtype);
        legend->SetCompact(c.compact);
        for (bool update : {false, true}) {
            update ? legend->Update() : legend->Rebuild();
            ASSERT_EQ(legend->Entries().size(), 3u);
            EXPECT_EQ(std::u16string(legend->Entries()[0]->Text()), u"Series 1");
            const float first = legend->Entries()[0]->top, last = legend->Entries()[2]->top;
            EXPECT_EQ(first > last, c.last) << (update ? "update" : "rebuild");
        }
    }
}

TEST_F(Legend, UpdateReusesEntriesWithFractionalRows)
{
    Rebuild(3);
    const CChartTextObject* first = legend->Entries()[0].get();
    plot->AddSeries();
    chart.SetElementBox(*legend, 400, 0, 500, 70);
    legend->Update();
    ASSERT_EQ(legend->Entries().size(), 4u);
    EXPECT_EQ(legend->Entries()[0].get(), first);
    EXPECT_FLOAT_EQ(legend->Entries()[1]->top - legend->Entries()[0]->top, 17.5f);
    EXPECT_EQ(legend->ChildCount(), 4u);
}

} // namespace

namespace {

// A pie's entries name their points' categories where the data labels them (the point number
// stands where it does not): the legend of a pie of quarters listed 1, 2, 3, 4.
TEST_F(Legend, PieEntriesNameTheirCategories)
{
    IClassFactory* factory = NewClassFactory(&CDataSource::Create);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    IQVDataSource* data = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&data));
    data->FreezeEvents(1);
    data->put_LabelColumns(1);
    data->put_LabelRows(1);
    const char16_t* const names[] = {u"1st Qtr", u"2nd Qtr", u"", u"4th Qtr"};
    for (LONG r = 0; r < 4; ++r) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(names[r]);
        data->SetValue(0, r + 1, v);
        VariantClear(&v);
        v.vt = VT_R8;
        v.dblVal = 8.0 - r;
        data->SetValue(1, r + 1, v);
    }
    data->FreezeEvents(0);
    chart.Table().BuildFromDataSource(data);
    chart.SetChartTypeFields(kPie, 0);
    Rebuild(1);
    ASSERT_EQ(legend->Entries().size(), 4u);
    const char16_t* const expected[] = {u"1st Qtr", u"2nd Qtr", u"3", u"4th Qtr"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(legend->Entries()[i]->Text()), expected[i]) << i;
    chart.Table().Clear();
    data->Release();
    CoRevokeClassObject(cookie);
    factory->Release();
}

} // namespace

namespace {

// A file's square keys stand at the right of their cells, next to their labels (centred in the
// cell they stood a quarter of a row off); the chart's own legend keeps them centred.
TEST_F(Legend, AFilesSquareKeysStandNextToTheirLabels)
{
    Rebuild(1);
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        legend->SetCompact(compact);
        server->ClearLog();
        legend->Rebuild();
        // The frame's rectangle, then the key's.
        const std::vector<std::string> rects = server->Lines("CreateRectangle3");
        ASSERT_EQ(rects.size(), 2u);
        float l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(rects[1].c_str() + rects[1].find(' '), "%f %f %f %f", &l, &t, &r, &b), 4);
        ASSERT_EQ(legend->Entries().size(), 1u);
        const float label = legend->Entries()[0]->left;
        const float cell = label - 400.0f;
        EXPECT_NEAR(r - l, cell / 2, 1.0f) << "half the row's height wide";
        if (compact)
            EXPECT_NEAR(r, label, 1.0f) << "at the label";
        else
            EXPECT_NEAR(l - 400.0f, label - r, 1.0f) << "centred in its cell";
    }
}

} // namespace
