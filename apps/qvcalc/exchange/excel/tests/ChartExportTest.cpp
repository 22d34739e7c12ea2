#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartPlacement.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/ChartExport.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "libs/qvo/objects/OleItem.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string Hex(const std::vector<BYTE>& b)
{
    std::string s;
    char buf[4];
    for (BYTE v : b) {
        std::snprintf(buf, sizeof buf, "%02X", v);
        s += buf;
    }
    return s;
}

TEST(ExcelChartExport, ChartTypesAndTheirRecords)
{
    const struct {
        LONG type, subType;
        WORD id;
        const char* data;
    } cases[] = {
        {0, 0, 0x1017, "000032000000"},   // clustered columns: overlap 0, gap 50
        {1, 1, 0x1017, "9CFF96000300"},   // stacked horizontal bars: overlap -100, gap 150
        {0, 2, 0x1017, "9CFF96000600"},   // 100 percent stacked columns
        {2, 0, 0x1018, "0000"},
        {3, 0, 0x1019, "000000000000"},
        {6, 0, 0x1019, "000032000000"},   // doughnut: a hole of 50 percent
        {4, 1, 0x101A, "0100"},
        {4, 2, 0x101A, "0300"},
        {5, 0, 0x101B, "640001000000"},
        {7, 0, 0x101B, "640001000100"},   // bubbles
    };
    for (const auto& k : cases) {
        const auto [id, data] = ChartTypeRecord(k.type, k.subType);
        EXPECT_EQ(id, k.id) << k.type << "/" << k.subType;
        EXPECT_EQ(Hex(data), k.data) << k.type << "/" << k.subType;
    }
}

TEST(ExcelChartExport, LineAndScatterSeriesSayWhetherTheyDrawLinesAndMarkers)
{
    const struct {
        LONG type, subType;
        const char* marker; // MARKERFORMAT data, "" for none
        WORD pattern;       // of a solid line (0)
    } cases[] = {
        {2, 0, "000000000000000000000000" "4D004D00" "3C000000", 0}, // lines, no markers
        {2, 2, "000000000000000000000000" "4D004D00" "3C000000", 0},
        {2, 3, "", 0},
        {5, 0, "", 5}, // markers, no line
        {5, 1, "000000000000000000000000" "4D004D00" "3C000000", 0},
        {0, 0, "", 0},
        {7, 0, "", 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Hex(SeriesMarkerFormat(k.type, k.subType)), k.marker) << k.type << "/" << k.subType;
        EXPECT_EQ(SeriesLinePattern(k.type, k.subType, 0), k.pattern) << k.type << "/" << k.subType;
    }
    EXPECT_EQ(SeriesLinePattern(2, 0, 3), 3); // a line chart keeps its dotted line
}

TEST(ExcelChartExport, SeriesReferencesAreAreasOfTheirSheet)
{
    auto xti = [](std::u16string_view sheet) { return sheet == u"Sheet1" ? 0 : sheet == u"Other" ? 3 : -1; };
    // kind, type 2, no options, no format, token length, then ptgArea3d or ptgRef3d (absolute).
    EXPECT_EQ(Hex(SeriesReferenceRecord(1, u"Sheet1!A1:A3", xti)), "0102000000000B003B00000000020000000000");
    EXPECT_EQ(Hex(SeriesReferenceRecord(0, u"Other!B2:B2", xti)), "00020000000007003A030001000100");
    // No reference, or a sheet the workbook lacks: an empty reference.
    EXPECT_EQ(Hex(SeriesReferenceRecord(2, u"", xti)), "0200000000000000");
    EXPECT_EQ(Hex(SeriesReferenceRecord(1, u"Gone!A1:A3", xti)), "0100000000000000");
    // One cell as the source prints it; a list of areas as their union in parentheses.
    EXPECT_EQ(Hex(SeriesReferenceRecord(0, u"Other!B2", xti)), "00020000000007003A030001000100");
    EXPECT_EQ(Hex(SeriesReferenceRecord(1, u"Sheet1!A1:A2,Other!C4:C5", xti)),
              "01020000000018003B000000000100000000003B030003000400020002001015");
    EXPECT_EQ(Hex(SeriesReferenceRecord(1, u"Sheet1!A1:A2;Gone!C4:C5", xti)), "0100000000000000");
}

TEST(ExcelChartExport, ShadedAndPictureFillsAreOfficeArtPropertyTables)
{
    // Six properties: shade, the two colours as RGB, both opaque, the angle of -270 degrees.
    EXPECT_EQ(Hex(FillFrameData(4, 0x0000FF, 0xFFFFFF)), "63000BF024000000"
                                                        "800104000000" "8101FF000000" "820100000100"
                                                        "8301FFFFFF00" "840100000100" "8B010000F2FE");
    EXPECT_EQ(Hex(FillFrameData(7, 0x010203, 0)).substr(0, 28), "63000BF024000000800104000000");
    // The element's own angle and focus as read (a file's vertical shade went out at -270 degrees).
    EXPECT_EQ(Hex(FillFrameData(4, 0x0000FF, 0xFFFFFF, {}, 0, 100)), "73000BF02A000000"
                                                                   "800104000000" "8101FF000000" "820100000100"
                                                                   "8301FFFFFF00" "840100000100" "8B0100000000"
                                                                   "8C0164000000");
    // Two properties: a picture, its BLIP's length, then the BLIP.
    const std::vector<BYTE> blip = {0xA0, 0x6E, 0x1E, 0xF0, 1, 0, 0, 0, 0x55};
    EXPECT_EQ(Hex(FillFrameData(3, 0, 0, blip)), "23000BF015000000" "800103000000" "86C109000000" "A06E1EF00100000055");
    // The chart's pattern fill (1), a solid one and a picture fill without a picture: no frame.
    EXPECT_TRUE(FillFrameData(1, 0, 0, blip).empty());
    EXPECT_TRUE(FillFrameData(0, 0, 0).empty());
    EXPECT_TRUE(FillFrameData(2, 0, 0).empty());
    EXPECT_TRUE(FillFrameData(8, 0, 0).empty());
}

class ExcelCharts : public drawtest::SheetTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        SheetTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    // A new workbook opened from a file, with what the chart import saw of each chart; null
    // when it does not open.
    CSWorkbook* OpenSeeing(const std::string& path, std::vector<CSImportedChart>& seen)
    {
        chartimport::SetImportObserverForTesting([&](const CSImportedChart& d) { seen.push_back(d); });
        CSWorkbook* back = NewBook();
        const bool opened = back->OnOpenDocument(booktest::Path16(path));
        chartimport::SetImportObserverForTesting(nullptr);
        return opened ? back : nullptr;
    }
    // A chart on the sheet at rect over the cells from A1 to (lastCol, lastRow); null when the
    // chart server made none. The caller gives it its kind and releases it.
    IQVChart* ChartOfCells(const qvo::DRect& rect, int lastCol, int lastRow)
    {
        auto* item = calcdraw::CreateWorkbookClientItem(c);
        if (!item->create_stored_item_embed(CLSID_QVChart, nullptr))
            return nullptr;
        qvo::TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(*stub, rect, item);
        IQVChart* chart = calcdraw::GetDrawingChart(qvo::query<qvo::I_base_object>(object), c);
        if (!chart)
            return nullptr;
        IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
        const bool bound = calcdraw::SetSourceRange(range, 0, 0, 0, lastCol, lastRow);
        if (bound)
            chart->put_Data(range);
        range->Release();
        if (!bound) {
            chart->Release();
            return nullptr;
        }
        return chart;
    }
    // A column chart of the two cells 4 and 5 (A1:B1); null when it cannot be made.
    IQVChart* ColumnChartOfTwoCells(const qvo::DRect& rect = {100, 80, 400, 280})
    {
        Enter(*doc, 0, 0, u"4");
        Enter(*doc, 0, 1, u"5");
        IQVChart* chart = ChartOfCells(rect, 0, 1);
        if (chart)
            chart->CreateColumnChart();
        return chart;
    }
    // An attribute of a chart element's set.
    static void SetAttribute(IUnknown* element, LONG id, LONG_PTR value)
    {
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        ASSERT_TRUE(SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support);
        ASSERT_TRUE(SUCCEEDED(support->GetAttributtes(&unknown)) && unknown);
        ASSERT_TRUE(SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set);
        set->SetAttribute(id, value);
        set->Release();
        unknown->Release();
        support->Release();
    }
    static LONG_PTR Attribute(IUnknown* element, LONG id)
    {
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        LONG_PTR value = -1;
        if (SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support) {
            if (SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
                SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
                set->GetAttribute(id, 1, &value);
                set->Release();
            }
            if (unknown)
                unknown->Release();
            support->Release();
        }
        return value;
    }
    struct Font {
        std::string name;
        LONG size = 0, bold = 0, italic = 0;
        bool operator==(const Font&) const = default;
        friend std::ostream& operator<<(std::ostream& o, const Font& f)
        {
            return o << f.name << " " << f.size << (f.bold ? " bold" : "") << (f.italic ? " italic" : "");
        }
    };
    template <class Element>
    static void SetFont(Element* element, const Font& f)
    {
        IQVFont* font = nullptr;
        ASSERT_TRUE(SUCCEEDED(element->get_Font(&font)) && font);
        const std::u16string name = qvwin::FromUtf8(f.name);
        BSTR text = SysAllocStringLen(name.data(), UINT(name.size()));
        font->put_Name(text);
        SysFreeString(text);
        font->put_Size(f.size);
        font->put_Bold(f.bold);
        font->put_Italic(f.italic);
        font->Release();
    }
    template <class Element>
    static Font FontOf(Element* element)
    {
        Font f;
        IQVFont* font = nullptr;
        if (FAILED(element->get_Font(&font)) || !font)
            return f;
        BSTR text = nullptr;
        if (SUCCEEDED(font->get_Name(&text)) && text)
            f.name = booktest::U8(std::u16string_view(text, SysStringLen(text)));
        SysFreeString(text);
        font->get_Size(&f.size);
        font->get_Bold(&f.bold);
        font->get_Italic(&f.italic);
        f.bold = f.bold != 0;
        f.italic = f.italic != 0;
        font->Release();
        return f;
    }
    // The first chart of the first sheet of a workbook (counted), or null.
    static IQVChart* FirstChart(CSWorkbook* book)
    {
        STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
        IQVChart* chart = nullptr;
        for (const auto& o : s->Objects().items())
            if (!chart)
                chart = calcdraw::GetDrawingChart(o, s->Context());
        return chart;
    }
    std::string Run(const std::string& command)
    {
        const std::string out = TempPath("cmd.out");
        std::system((command + " > '" + out + "' 2>&1").c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }
    static inline bool s_ready = false;
};

// Line charts without markers, scatter charts of markers or of lines, and the title travel
// through the file.
TEST_F(ExcelCharts, TitlesLinesAndMarkersComeBack)
{
    // Two columns: a scatter chart takes the first as its x values.
    for (int row = 0; row < 3; ++row) {
        Enter(*doc, 0, row, std::u16string(1, char16_t(u'1' + row)).c_str());
        Enter(*doc, 1, row, std::u16string(1, char16_t(u'4' + row)).c_str());
    }
    const struct {
        LONG type, subType;
        const char16_t* title;
    } cases[] = {{2, 0, u"Plain lines"}, {2, 3, u""}, {5, 0, u"Markers only"}, {5, 1, u"Lines only"}};
    std::vector<std::string> written;
    int at = 0;
    for (const auto& k : cases) {
        const double top = 20.0 + 220.0 * at++;
        IQVChart* chart = ChartOfCells({100, top, 400, top + 200}, 1, 2);
        ASSERT_TRUE(chart);
        ASSERT_TRUE(SUCCEEDED(chart->ChangeType(k.type, k.subType)));
        IQVChartTitle* title = nullptr;
        ASSERT_TRUE(SUCCEEDED(chart->get_ChartTitle(&title)) && title);
        BSTR text = SysAllocString(k.title);
        title->put_Text(text);
        SysFreeString(text);
        title->Release();
        chart->Release();
        written.push_back(std::to_string(k.type) + "/" + std::to_string(k.subType) + " " + booktest::U8(k.title));
    }
    const std::string path = TempPath("chart-looks.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
    std::vector<std::string> read;
    for (const auto& o : s->Objects().items()) {
        IQVChart* chart = calcdraw::GetDrawingChart(o, s->Context());
        if (!chart)
            continue;
        qvChartType type{};
        qvChartSubType subType{};
        chart->get_ChartType(&type);
        chart->get_ChartSubType(&subType);
        std::u16string titleText;
        IQVChartTitle* title = nullptr;
        if (SUCCEEDED(chart->get_ChartTitle(&title)) && title) {
            BSTR text = nullptr;
            if (SUCCEEDED(title->get_Text(&text)) && text)
                titleText.assign(text, SysStringLen(text));
            SysFreeString(text);
            title->Release();
        }
        chart->Release();
        read.push_back(std::to_string(type) + "/" + std::to_string(subType) + " " + booktest::U8(titleText));
    }
    std::sort(written.begin(), written.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, written);
    Close(back);
}

// A value axis scale the user fixed comes back; what the chart decides stays its own.
TEST_F(ExcelCharts, AFixedValueScaleComesBack)
{
    IQVChart* chart = ColumnChartOfTwoCells();
    ASSERT_TRUE(chart);
    IQVChartAxis* axis = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_ValueAxis(&axis)) && axis);
    axis->put_MinValueIsAuto(0);
    axis->put_MinValue(2);
    axis->put_MaxValueIsAuto(0);
    axis->put_MaxValue(12.5);
    axis->put_MajorUnitIsAuto(0);
    axis->put_MajorUnit(2.5f);
    axis->put_MinorUnitIsAuto(1);
    axis->Release();
    chart->Release();

    const std::string path = TempPath("chart-scale.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
    IQVChart* read = nullptr;
    for (const auto& o : s->Objects().items())
        if (!read)
            read = calcdraw::GetDrawingChart(o, s->Context());
    ASSERT_TRUE(read);
    ASSERT_TRUE(SUCCEEDED(read->get_ValueAxis(&axis)) && axis);
    double minimum = 0, maximum = 0;
    float major = 0;
    LONG autoMin = 1, autoMax = 1, autoMajor = 1, autoMinor = 0;
    axis->get_MinValue(&minimum);
    axis->get_MaxValue(&maximum);
    axis->get_MajorUnit(&major);
    axis->get_MinValueIsAuto(&autoMin);
    axis->get_MaxValueIsAuto(&autoMax);
    axis->get_MajorUnitIsAuto(&autoMajor);
    axis->get_MinorUnitIsAuto(&autoMinor);
    axis->Release();
    read->Release();
    EXPECT_EQ(minimum, 2.0);
    EXPECT_EQ(maximum, 12.5);
    EXPECT_EQ(major, 2.5f);
    EXPECT_EQ(autoMin, 0);
    EXPECT_EQ(autoMax, 0);
    EXPECT_EQ(autoMajor, 0);
    EXPECT_NE(autoMinor, 0);
    Close(back);
}

TEST_F(ExcelCharts, TheLegendAndPlotAreaKeepTheirPlaces)
{
    IQVChart* chart = ColumnChartOfTwoCells({100, 80, 500, 380});
    ASSERT_TRUE(chart);
    float width = 0, height = 0;
    chart->GetWidth(MAP_MODE(0), &width);
    chart->GetHeight(MAP_MODE(0), &height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Places away from the fixed ones the writer falls back on.
    IQVChartLegend* legend = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_ChartLegend(&legend)) && legend);
    legend->put_Left(width * 0.1f);
    legend->put_Top(height * 0.7f);
    legend->put_Width(width * 0.3f);
    legend->put_Height(height * 0.2f);
    float want[4] = {};
    legend->get_Left(&want[0]);
    legend->get_Top(&want[1]);
    legend->get_Width(&want[2]);
    legend->get_Height(&want[3]);
    legend->Release();
    IQVPlotArea* plot = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_PlotArea(&plot)) && plot);
    plot->put_Left(width * 0.4f);
    plot->put_Top(height * 0.05f);
    float wantPlot[2] = {};
    plot->get_Left(&wantPlot[0]);
    plot->get_Top(&wantPlot[1]);
    plot->Release();
    chart->Release();

    // What our reader finds in the file: each place in 1/4000 of the chart, the legend's size
    // in points (the screen has no resolution here, so 96 pixels an inch).
    std::vector<CSImportedChart> seen;
    const std::string path = TempPath("chart-places.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    const CSImportedPos& l = seen[0].legendPos;
    ASSERT_TRUE(l.set);
    EXPECT_EQ(l.bottomRightMode, 1);
    auto part = [](float v, float whole) { return std::lround(v * 4000 / whole); };
    EXPECT_EQ(long(l.x1), part(want[0], width));
    EXPECT_EQ(long(l.y1), part(want[1], height));
    EXPECT_EQ(long(l.x2), std::lround(want[2] * 72 / 96));
    EXPECT_EQ(long(l.y2), std::lround(want[3] * 72 / 96));
    const CSImportedPos& p = seen[0].plotPos;
    ASSERT_TRUE(p.set);
    EXPECT_EQ(long(p.x1), part(wantPlot[0], width));
    EXPECT_EQ(long(p.y1), part(wantPlot[1], height));
    EXPECT_NE(long(p.x1), 200) << "not the fixed place";
}

// A series on the secondary value axis is saved in a second chart group on the secondary axes
// (AXISPARENT 1, SERTOCRT 1), of its own kind: after a save every series was on the primary axis.
TEST_F(ExcelCharts, ASeriesOnTheSecondaryAxisKeepsItsAxisGroupWhenSaved)
{
    for (int row = 0; row < 3; ++row) {
        Enter(*doc, 0, row, row == 0 ? u"2" : u"3");
        Enter(*doc, 1, row, row == 0 ? u"200" : u"300");
    }
    IQVChart* chart = ChartOfCells({100, 80, 400, 280}, 1, 2);
    ASSERT_TRUE(chart);
    chart->CreateColumnChart();
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    LONG count = 0;
    all->get_Count(&count);
    ASSERT_EQ(count, 2);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 1;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(index, &series), S_OK);
    series->put_ChartType(2);
    series->put_AxisGroup(2);
    series->Release();
    all->Release();
    chart->Release();

    std::vector<CSImportedChart> seen;
    const std::string path = TempPath("chart-secondary.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    const CSImportedChart& d = seen[0];
    ASSERT_EQ(d.series.size(), 2u);
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_FALSE(d.groups[0].secondary);
    EXPECT_TRUE(d.groups[1].secondary);
    EXPECT_EQ(d.series[0].group, 0);
    EXPECT_EQ(d.series[1].group, 1);
    EXPECT_EQ(d.groups[0].type, 0) << "the columns";
    EXPECT_EQ(d.groups[1].type, 2) << "the line";
    EXPECT_EQ(d.type, 0);
}

// The bar spacing a chart holds from a file goes out in its bar group and comes back; a chart
// spaced by its own rule writes the group's fixed spacing.
TEST_F(ExcelCharts, TheBarSpacingComesBack)
{
    for (int row = 0; row < 3; ++row) {
        Enter(*doc, 0, row, u"2");
        Enter(*doc, 1, row, u"3");
    }
    IQVChart* chart = ChartOfCells({100, 80, 400, 280}, 1, 2);
    ASSERT_TRUE(chart);
    chart->CreateColumnChart();
    const std::string path = TempPath("chart-spacing.xls");
    std::vector<std::pair<int, int>> read;
    for (const auto& [gap, overlap] : {std::pair{-1L, 0L}, std::pair{75L, -20L}, std::pair{300L, 100L}}) {
        ASSERT_EQ(chart->put_BarSpacing(gap, overlap), S_OK);
        std::vector<CSImportedChart> seen;
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        CSWorkbook* back = OpenSeeing(path, seen);
        ASSERT_TRUE(back);
        Close(back);
        ASSERT_EQ(seen.size(), 1u);
        read.emplace_back(seen[0].barGap, seen[0].barOverlap);
    }
    chart->Release();
    EXPECT_EQ(read, (std::vector<std::pair<int, int>>{{50, 0}, {75, -20}, {300, 100}}));
}

// Gridlines keep their colour, dash and width through the file, on either axis; a gridline of
// no colour of its own comes back automatic.
TEST_F(ExcelCharts, GridlinesKeepTheirDashesThroughTheFile)
{
    IQVChart* chart = ColumnChartOfTwoCells();
    ASSERT_TRUE(chart);
    IQVChartAxis* axes[2] = {nullptr, nullptr};
    ASSERT_TRUE(SUCCEEDED(chart->get_CategoryAxis(&axes[0])) && axes[0]);
    ASSERT_TRUE(SUCCEEDED(chart->get_ValueAxis(&axes[1])) && axes[1]);
    auto gridlineSet = [](IQVChartAxis* axis, LONG kind) {
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(axis->GetGridlineAttributes(kind, &unknown)) && unknown)
            unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
        if (unknown)
            unknown->Release();
        return set;
    };
    const struct {
        int axis;
        LONG kind;
        LONG_PTR colour, dashing;
        float width;
        WORD pattern;
        short weight;
    } lines[] = {
        {0, 1, 0x808080, 1, 0.75f, 1, 0},   // dashed, narrow
        {1, 1, 0x336699, 2, 0.25f, 2, -1},  // dotted hairline
        {1, 2, 0x000000, 8, 1.5f, 3, 1},    // a drawing's long dash-dot: the file's dash-dot
    };
    for (const auto& l : lines) {
        (l.kind == 1 ? axes[l.axis]->put_HasMajorGridlines(1) : axes[l.axis]->put_HasMinorGridlines(1));
        IAttributeSet* set = gridlineSet(axes[l.axis], l.kind);
        ASSERT_TRUE(set);
        set->SetAttribute(448, l.colour);
        set->SetAttribute(462, l.dashing);
        set->SetAttribute(459, LONG_PTR(std::bit_cast<int32_t>(l.width)));
        set->Release();
    }
    for (IQVChartAxis* a : axes)
        a->Release();
    const std::string path = TempPath("chart-gridlines.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    chart->Release();
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_EQ(seen.size(), 1u);
    for (const auto& l : lines) {
        const CSImportedAxisLines& read = l.axis == 0 ? seen[0].categoryLines : seen[0].valueLines;
        const CSImportedLook& look = l.kind == 1 ? read.major : read.minor;
        SCOPED_TRACE(std::to_string(l.axis) + "/" + std::to_string(l.kind));
        EXPECT_TRUE(look.lineSet);
        EXPECT_FALSE(l.kind == 1 ? read.majorAuto : read.minorAuto);
        EXPECT_EQ(look.lineColor, COLORREF(l.colour));
        EXPECT_EQ(look.lineStyle, l.pattern);
        EXPECT_EQ(look.lineWeight, l.weight);
    }
    // The reopened chart draws the value axis's major gridlines dotted.
    IQVChart* reopened = FirstChart(back);
    ASSERT_TRUE(reopened);
    IQVChartAxis* values = nullptr;
    ASSERT_TRUE(SUCCEEDED(reopened->get_ValueAxis(&values)) && values);
    IAttributeSet* set = gridlineSet(values, 1);
    ASSERT_TRUE(set);
    LONG_PTR dashing = -1;
    set->GetAttribute(462, 1, &dashing);
    EXPECT_EQ(dashing, 2);
    set->Release();
    values->Release();
    reopened->Release();
    Close(back);
}

// A series' line keeps its dash through the file, and one not drawn comes back not drawn: the
// pattern was the line style (the drawing's compound line), so a dashed line left solid and a
// reopened dashed line printed double.
TEST_F(ExcelCharts, SeriesLinesKeepTheirDashesThroughTheFile)
{
    for (int row = 0; row < 3; ++row)
        Enter(*doc, 0, row, std::u16string(1, char16_t(u'4' + row)).c_str());
    const struct {
        LONG_PTR dashing, drawn;
        WORD pattern;             // the file's
        LONG_PTR dashingBack;     // the reopened series'
    } cases[] = {
        {0, 1, 0, 0}, {1, 1, 1, 1}, {2, 1, 2, 2}, {3, 1, 3, 3}, {4, 1, 4, 4},
        {7, 1, 1, 1},  // a drawing's long dash: the file's dash
        {1, 0, 5, 0},  // not drawn: no line
    };
    int at = 0;
    for (const auto& k : cases) {
        const double top = 20.0 + 220.0 * at++;
        IQVChart* chart = ChartOfCells({100, top, 400, top + 200}, 0, 2);
        ASSERT_TRUE(chart);
        ASSERT_TRUE(SUCCEEDED(chart->ChangeType(2, 0)));
        IQVChartSeriesCollection* all = nullptr;
        ASSERT_TRUE(SUCCEEDED(chart->get_Series(&all)) && all);
        VARIANT first;
        VariantInit(&first);
        first.vt = VT_I4;
        first.lVal = 0;
        IQVChartSeries* series = nullptr;
        ASSERT_TRUE(SUCCEEDED(all->get_Item(first, &series)) && series);
        all->Release();
        SetAttribute(series, 448, 0x336699);
        SetAttribute(series, 462, k.dashing);
        SetAttribute(series, 508, k.drawn);
        series->Release();
        chart->Release();
    }
    const std::string path = TempPath("chart-series-dashes.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_EQ(seen.size(), std::size(cases));
    STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
    size_t i = 0;
    for (const auto& o : s->Objects().items()) {
        IQVChart* chart = calcdraw::GetDrawingChart(o, s->Context());
        if (!chart)
            continue;
        ASSERT_LT(i, std::size(cases));
        const auto& k = cases[i];
        SCOPED_TRACE(testing::Message() << "dashing " << k.dashing << " drawn " << k.drawn);
        ASSERT_FALSE(seen[i].series.empty());
        EXPECT_EQ(seen[i].series[0].look.lineStyle, k.pattern);
        IQVChartSeriesCollection* all = nullptr;
        ASSERT_TRUE(SUCCEEDED(chart->get_Series(&all)) && all);
        VARIANT first;
        VariantInit(&first);
        first.vt = VT_I4;
        first.lVal = 0;
        IQVChartSeries* series = nullptr;
        ASSERT_TRUE(SUCCEEDED(all->get_Item(first, &series)) && series);
        all->Release();
        EXPECT_EQ(Attribute(series, 462), k.dashingBack);
        EXPECT_EQ(Attribute(series, 508), k.drawn);
        EXPECT_EQ(Attribute(series, 461), 0) << "one stroke";
        series->Release();
        chart->Release();
        ++i;
    }
    EXPECT_EQ(i, std::size(cases));
    Close(back);
}

// The axes' titles travel through the file beside the chart's, which keeps its own font.
TEST_F(ExcelCharts, AxisTitlesComeBack)
{
    IQVChart* chart = ColumnChartOfTwoCells();
    ASSERT_TRUE(chart);
    IQVChartTitle* title = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_ChartTitle(&title)) && title);
    BSTR text = SysAllocString(u"Sales");
    title->put_Text(text);
    SysFreeString(text);
    SetFont(title, {"Liberation Serif", 14, 1, 0});
    title->Release();
    const std::pair<HRESULT (IQVChart::*)(IQVChartAxis**), const char16_t*> axes[] = {
        {&IQVChart::get_CategoryAxis, u"Month"}, {&IQVChart::get_ValueAxis, u"Units sold"}};
    for (const auto& [get, words] : axes) {
        IQVChartAxis* axis = nullptr;
        ASSERT_TRUE(SUCCEEDED((chart->*get)(&axis)) && axis);
        BSTR b = SysAllocString(words);
        axis->put_Title(b);
        SysFreeString(b);
        SetFont(axis, {"Liberation Sans", 8, 0, 1});
        axis->Release();
    }
    chart->Release();
    const std::string path = TempPath("chart-axis-titles.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(booktest::U8(seen[0].title), "Sales");
    EXPECT_EQ(seen[0].titleFont.size, 14) << "the title's font, not an axis title's";
    IQVChart* reopened = FirstChart(back);
    ASSERT_TRUE(reopened);
    std::string titles;
    for (const auto& [get, words] : axes) {
        IQVChartAxis* axis = nullptr;
        ASSERT_TRUE(SUCCEEDED((reopened->*get)(&axis)) && axis);
        BSTR b = nullptr;
        axis->get_Title(&b);
        titles += (titles.empty() ? "" : "/") + (b ? booktest::U8(std::u16string_view(b, SysStringLen(b))) : "none");
        SysFreeString(b);
        axis->Release();
    }
    EXPECT_EQ(titles, "Month/Units sold");
    reopened->Release();
    Close(back);
}

// Each axis writes its line and the walls; the value axis its major gridlines when it shows them.
TEST_F(ExcelCharts, AxesWriteTheirLinesGridlinesAndWalls)
{
    IQVChart* chart = ColumnChartOfTwoCells();
    ASSERT_TRUE(chart);
    for (const LONG shown : {1, 0}) {
        IQVChartAxis* axis = nullptr;
        ASSERT_TRUE(SUCCEEDED(chart->get_ValueAxis(&axis)) && axis);
        axis->put_HasMajorGridlines(shown);
        axis->Release();
        biff::StreamWriter out;
        WriteChartSubstream(out, chart, CSExcelChartPlace{0, 0, 200, 150}, [](std::u16string_view) { return 0; });
        // The AXISLINEFORMAT kinds in order, each followed by its LINEFORMAT.
        const std::vector<BYTE>& b = out.Bytes();
        std::string kinds;
        for (size_t at = 0; at + 4 <= b.size();) {
            const unsigned id = b[at] | b[at + 1] << 8, len = b[at + 2] | b[at + 3] << 8;
            if (id == 0x1021 && len == 2) {
                kinds += std::to_string(b[at + 4] | b[at + 5] << 8);
                const size_t next = at + 4 + len;
                ASSERT_LE(next + 4, b.size());
                EXPECT_EQ(b[next] | b[next + 1] << 8, 0x1007);
            }
            at += 4 + len;
        }
        EXPECT_EQ(kinds, shown ? "03013" : "0303") << "gridlines " << shown;
    }
    // The category axis' AXCEXT carries the axis' minimum and maximum.
    IQVChartAxis* axis = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_CategoryAxis(&axis)) && axis);
    axis->put_MinValueIsAuto(0);
    axis->put_MinValue(1);
    axis->put_MaxValueIsAuto(0);
    axis->put_MaxValue(3);
    double limits[2] = {-1, -1};
    axis->get_MinValue(&limits[0]);
    axis->get_MaxValue(&limits[1]);
    axis->Release();
    biff::StreamWriter out;
    WriteChartSubstream(out, chart, CSExcelChartPlace{0, 0, 200, 150}, [](std::u16string_view) { return 0; });
    const std::vector<BYTE>& b = out.Bytes();
    bool found = false;
    for (size_t at = 0; at + 4 <= b.size() && !found;) {
        const unsigned id = b[at] | b[at + 1] << 8, len = b[at + 2] | b[at + 3] << 8;
        if (id == 0x1062 && len == 18) {
            found = true;
            EXPECT_EQ(b[at + 4] | b[at + 5] << 8, std::lround(limits[0]));
            EXPECT_EQ(b[at + 6] | b[at + 7] << 8, std::lround(limits[1]));
            EXPECT_EQ(b[at + 20] | b[at + 21] << 8, 0x00EF);
        }
        at += 4 + len;
    }
    EXPECT_TRUE(found);
    chart->Release();
}

// A 1 x 1 PNG of one red pixel.
const std::vector<BYTE> kRedPixel = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9,
    0xFE, 0x92, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A chart with its own fonts on every text, a shaded series and a picture in the plot area.
class ExcelChartLooks : public ExcelCharts {
protected:
    static constexpr LONG kSeriesFill = 0x3366CC, kSeriesBack = 0xFFCC00;
    IQVChart* LookedChart()
    {
        IQVChart* chart = ColumnChartOfTwoCells({100, 80, 500, 380});
        if (!chart)
            return nullptr;
        IChartArea* area = nullptr;
        chart->get_ChartArea(&area);
        SetFont(area, kDefault);
        area->Release();
        IQVChartTitle* title = nullptr;
        chart->get_ChartTitle(&title);
        BSTR text = SysAllocString(u"Sales");
        title->put_Text(text);
        SysFreeString(text);
        SetFont(title, kTitle);
        title->Release();
        IQVChartAxis* axis = nullptr;
        chart->get_CategoryAxis(&axis);
        SetFont(axis, kCategories);
        axis->Release();
        chart->get_ValueAxis(&axis);
        SetFont(axis, kValues);
        axis->Release();
        IQVChartLegend* legend = nullptr;
        chart->get_ChartLegend(&legend);
        SetFont(legend, kLegend);
        legend->Release();
        IQVChartSeriesCollection* all = nullptr;
        chart->get_Series(&all);
        VARIANT first;
        VariantInit(&first);
        first.vt = VT_I4;
        first.lVal = 0;
        IQVChartSeries* series = nullptr;
        all->get_Item(first, &series);
        all->Release();
        SetAttribute(series, 384, 4);
        SetAttribute(series, 385, kSeriesFill);
        SetAttribute(series, 387, kSeriesBack);
        series->Release();
        const std::string png = TempPath("red.png");
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kRedPixel.data()), std::streamsize(kRedPixel.size()));
        const LONG picture = calcdraw::AddPictureFileToPool(qvwin::FromUtf8(png));
        IQVPlotArea* plot = nullptr;
        chart->get_PlotArea(&plot);
        SetAttribute(plot, 384, 3);
        SetAttribute(plot, 385, 0xFFFFFF);
        SetAttribute(plot, 390, picture);
        plot->Release();
        return picture ? chart : nullptr;
    }
    const Font kDefault{"DejaVu Serif", 12, 0, 0}, kTitle{"DejaVu Sans Mono", 16, 1, 0}, kCategories{"URW Gothic", 8, 0, 1},
        kValues{"Nimbus Sans", 9, 1, 0}, kLegend{"DejaVu Sans", 11, 0, 1};
};

TEST_F(ExcelChartLooks, TextsFontsAndFillsComeBack)
{
    IQVChart* chart = LookedChart();
    ASSERT_TRUE(chart) << "no chart or no picture in the pool";
    chart->Release();
    std::vector<CSImportedChart> seen;
    const std::string path = TempPath("chart-looks.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_EQ(seen.size(), 1u);
    // The default text came as its own text, the legend's inside the legend: neither is taken
    // for the title.
    EXPECT_EQ(booktest::U8(seen[0].defaultFont.name), kDefault.name);
    EXPECT_EQ(booktest::U8(seen[0].legendFont.name), kLegend.name);
    EXPECT_EQ(booktest::U8(seen[0].titleFont.name), kTitle.name);
    EXPECT_TRUE(seen[0].titlePos.set);
    EXPECT_EQ(seen[0].titlePos.x1, 0u) << "a title keeps the place the chart gives it";
    // The plot area's picture: the PNG as the pool gave it.
    ASSERT_EQ(seen[0].pictures.size(), 1u);
    EXPECT_EQ(booktest::U8(seen[0].pictures[0].ending), "png");
    ASSERT_GE(seen[0].pictures[0].bytes.size(), 8u);
    EXPECT_TRUE(std::equal(kRedPixel.begin(), kRedPixel.begin() + 8, seen[0].pictures[0].bytes.begin()));

    IQVChart* read = FirstChart(back);
    ASSERT_TRUE(read);
    IChartArea* area = nullptr;
    read->get_ChartArea(&area);
    EXPECT_EQ(FontOf(area), kDefault);
    area->Release();
    IQVChartTitle* title = nullptr;
    read->get_ChartTitle(&title);
    EXPECT_EQ(FontOf(title), kTitle);
    title->Release();
    IQVChartAxis* axis = nullptr;
    read->get_CategoryAxis(&axis);
    EXPECT_EQ(FontOf(axis), kCategories);
    axis->Release();
    read->get_ValueAxis(&axis);
    EXPECT_EQ(FontOf(axis), kValues);
    axis->Release();
    IQVChartLegend* legend = nullptr;
    read->get_ChartLegend(&legend);
    EXPECT_EQ(FontOf(legend), kLegend);
    legend->Release();
    IQVPlotArea* plot = nullptr;
    read->get_PlotArea(&plot);
    EXPECT_EQ(Attribute(plot, 384), 3);
    EXPECT_NE(Attribute(plot, 390), -1) << "the picture went to the pool";
    plot->Release();
    read->Release();
    Close(back);
}

// A shaded plot area comes back with its shade, in the frame's order.
TEST_F(ExcelChartLooks, AShadedPlotAreaComesBack)
{
    IQVChart* chart = LookedChart();
    ASSERT_TRUE(chart);
    IQVPlotArea* plot = nullptr;
    chart->get_PlotArea(&plot);
    SetAttribute(plot, 384, 5);
    SetAttribute(plot, 385, kSeriesFill);
    SetAttribute(plot, 387, kSeriesBack);
    plot->Release();
    chart->Release();
    std::vector<CSImportedChart> seen;
    const std::string path = TempPath("chart-shade.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_EQ(seen.size(), 1u);
    std::vector<std::pair<LONG, LONG>> shade;
    for (const CSImportedFill& f : seen[0].plotLook.fills)
        shade.emplace_back(f.id, f.value);
    const std::vector<std::pair<LONG, LONG>> want{{384, 4},           {385, kSeriesFill}, {386, 0x10000},
                                                  {387, kSeriesBack}, {388, 0x10000},     {395, LONG(0xFEF20000)}};
    EXPECT_EQ(shade, want);
    EXPECT_TRUE(seen[0].pictures.empty());
    IQVChart* read = FirstChart(back);
    ASSERT_TRUE(read);
    read->get_PlotArea(&plot);
    EXPECT_EQ(Attribute(plot, 384), 4);
    EXPECT_EQ(Attribute(plot, 385), kSeriesFill);
    plot->Release();
    read->Release();
    Close(back);
}

// LibreOffice reads the fonts, the shaded series and the picture in the plot area.
TEST_F(ExcelChartLooks, LibreOfficeReadsTheFontsAndFills)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/python3 is not installed";
    IQVChart* chart = LookedChart();
    ASSERT_TRUE(chart);
    chart->Release();
    const std::string dir = TempPath("xls-looks");
    std::filesystem::create_directories(dir + "/out");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(dir + "/looks.xls")));
    Run("cd '" + dir + "' && HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
        dir + "/profile --convert-to xlsx --outdir '" + dir + "/out' looks.xls");
    // Each text's first run properties: "face size bold italic".
    const std::string out = Run(
        "/usr/bin/python3 -c \"import zipfile,sys,re; z=zipfile.ZipFile(sys.argv[1]); "
        "c=[x for x in z.namelist() if x.startswith('xl/charts/chart')]; x=z.read(c[0]).decode() if c else ''; "
        "part=lambda a,b: x[x.find(a):x.find(b)] if a in x else ''; "
        "font=lambda t: (lambda m, f: '%s %s %s %s' % (f.group(1) if f else '-', m.group('sz') if m else '-', 'b' if m and m.group('b')=='1' else '', 'i' if m and m.group('i')=='1' else ''))"
        "(re.search('<a:(?:defRPr|rPr)(?=[^>]*sz=.(?P<sz>[0-9]+))(?=(?:[^>]*b=.(?P<b>[01]))?)(?=(?:[^>]*i=.(?P<i>[01]))?)', t), re.search('typeface=.([^\\x22]+)', t)); "
        "print('title', re.findall('<a:t>([^<]*)', part('<c:title>', '</c:title>')), font(part('<c:title>', '</c:title>'))); "
        "print('categories', font(part('<c:catAx>', '</c:catAx>'))); print('values', font(part('<c:valAx>', '</c:valAx>'))); "
        "print('legend', font(part('<c:legend>', '</c:legend>'))); "
        "print('shade', '<a:gradFill' in part('<c:ser>', '</c:ser>')); "
        "p=x[:x.find('</c:plotArea>')]; print('picture', '<a:blipFill' in p[p.rfind('<c:spPr>'):])\" '" + dir + "/out/looks.xlsx'");
    EXPECT_NE(out.find("title ['Sales'] DejaVu Sans Mono 1600 b \n"), std::string::npos) << out;
    EXPECT_NE(out.find("categories URW Gothic 800  i\n"), std::string::npos) << out;
    EXPECT_NE(out.find("values Nimbus Sans 900 b \n"), std::string::npos) << out;
    EXPECT_NE(out.find("legend DejaVu Sans 1100  i\n"), std::string::npos) << out;
    EXPECT_NE(out.find("shade True"), std::string::npos) << out;
    EXPECT_NE(out.find("picture True"), std::string::npos) << out;
}

TEST_F(ExcelChartLooks, ALibreOfficeShadeReadsWithItsColours)
{
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice is not installed";
    IQVChart* chart = LookedChart();
    ASSERT_TRUE(chart);
    IQVPlotArea* plot = nullptr;
    chart->get_PlotArea(&plot);
    SetAttribute(plot, 384, 4);
    SetAttribute(plot, 385, kSeriesFill);
    SetAttribute(plot, 387, kSeriesBack);
    plot->Release();
    chart->Release();
    const std::string dir = TempPath("xls-shade");
    std::filesystem::create_directories(dir + "/out");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(dir + "/shade.xls")));
    Run("cd '" + dir + "' && HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
        dir + "/profile --convert-to xls:\"MS Excel 97\" --outdir '" + dir + "/out' shade.xls");
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(dir + "/out/shade.xls", seen);
    ASSERT_TRUE(back) << "LibreOffice wrote no workbook";
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    std::vector<LONG> colours;
    for (const CSImportedFill& f : seen[0].plotLook.fills)
        if (f.id == 385 || f.id == 387)
            colours.push_back(f.value);
    std::sort(colours.begin(), colours.end());
    std::vector<LONG> want{kSeriesFill, kSeriesBack};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(colours, want);
}

// A series over two areas goes as their union: our reader and LibreOffice find both.
TEST_F(ExcelCharts, ASeriesOverTwoAreasKeepsBoth)
{
    for (int row = 0; row < 5; ++row)
        Enter(*doc, 0, row, std::u16string(1, char16_t(u'1' + row)).c_str());
    auto* item = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
    qvo::TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(*stub, {100, 80, 400, 280}, item);
    IQVChart* chart = calcdraw::GetDrawingChart(qvo::query<qvo::I_base_object>(object), c);
    ASSERT_TRUE(chart);
    // Stacked one under the other (a new source merges vertically): one column, one series.
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    const CString sheetName = wb->GetSheetName(0);
    const std::u16string name(sheetName.GetString(), size_t(sheetName.GetLength()));
    BSTR areas = SysAllocString((name + u"!A1:A2," + name + u"!A4:A5").c_str());
    ASSERT_EQ(range->put_DataRange(areas), S_OK);
    SysFreeString(areas);
    chart->put_Data(range);
    range->Release();
    chart->CreateColumnChart();
    chart->Release();
    const std::string dir = TempPath("xls-union");
    std::filesystem::create_directories(dir + "/out");
    const std::string path = dir + "/union.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    IQVChart* read = FirstChart(back);
    ASSERT_TRUE(read);
    IQVChartSeriesCollection* all = nullptr;
    read->get_Series(&all);
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    first.lVal = 0;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(first, &series), S_OK);
    all->Release();
    IQVDataSource* values = nullptr;
    ASSERT_TRUE(SUCCEEDED(series->get_Data(1, &values)) && values);
    series->Release();
    BSTR text = nullptr;
    values->get_DataRange(&text);
    const std::string ranges = booktest::U8(std::u16string_view(text, SysStringLen(text)));
    SysFreeString(text);
    LONG cols = 0, rows = 0;
    values->ColumnCount(&cols);
    values->RowCount(&rows);
    values->Release();
    read->Release();
    Close(back);
    EXPECT_NE(ranges.find("A1:A2"), std::string::npos) << ranges;
    EXPECT_NE(ranges.find("A4:A5"), std::string::npos) << ranges;
    EXPECT_EQ(cols * rows, 4) << ranges;

    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        return;
    Run("cd '" + dir + "' && HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
        dir + "/profile --convert-to xlsx --outdir '" + dir + "/out' union.xls");
    const std::string out = Run("/usr/bin/python3 -c \"import zipfile,sys,re; z=zipfile.ZipFile(sys.argv[1]); "
                                "c=[x for x in z.namelist() if x.startswith('xl/charts/chart')]; "
                                "print('refs', re.findall('<c:f>([^<]*)</c:f>', z.read(c[0]).decode()) if c else None)\" '" +
                                dir + "/out/union.xlsx'");
    EXPECT_NE(out.find("$A$1:$A$2"), std::string::npos) << out;
    EXPECT_NE(out.find("$A$4:$A$5"), std::string::npos) << out;
}

TEST_F(ExcelCharts, PeersReadOurChartWithItsCellsAndTheComment)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/python3 is not installed";
    Enter(*doc, 0, 0, u"4");
    Enter(*doc, 0, 1, u"5");
    Enter(*doc, 0, 2, u"6");
    IQVChart* chart = ChartOfCells({100, 80, 400, 280}, 0, 2);
    ASSERT_TRUE(chart);
    chart->CreateColumnChart();
    IQVChartAxis* values = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_ValueAxis(&values)) && values);
    BSTR axisTitle = SysAllocString(u"Units");
    values->put_Title(axisTitle);
    SysFreeString(axisTitle);
    values->Release();
    chart->Release();
    CSCell* noted = doc->GetOrCreateCell(0, 3);
    noted->SetComment(std::make_unique<CSCommentData>(noted));
    noted->GetComment()->SetText(u"a note");

    const std::string dir = TempPath("xls-chart");
    std::filesystem::create_directories(dir + "/out");
    const std::string path = dir + "/chart.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    // Our reader finds the chart again with its type and series.
    {
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
        STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
        IQVChart* read = nullptr;
        for (const auto& o : s->Objects().items())
            if (!read)
                read = calcdraw::GetDrawingChart(o, s->Context());
        ASSERT_TRUE(read);
        qvChartType type{};
        read->get_ChartType(&type);
        EXPECT_EQ(int(type), 0);
        IQVChartSeriesCollection* all = nullptr;
        read->get_Series(&all);
        LONG n = 0;
        all->get_Count(&n);
        EXPECT_EQ(n, 1);
        all->Release();
        read->Release();
        ASSERT_NE(back->GetSheet(0)->FindCell(0, 3), nullptr);
        ASSERT_NE(back->GetSheet(0)->FindCell(0, 3)->GetComment(), nullptr);
        EXPECT_EQ(back->GetSheet(0)->FindCell(0, 3)->GetComment()->GetText(), u"a note");
        Close(back);
    }
    // The series carries its fill (an AREAFORMAT inside the chart's substream).
    if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") == 0) {
        const std::string out = Run("/usr/bin/python3 -c \"import olefile,sys,struct; d=olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read(); "
                                    "i=0; ids=[]\nwhile i+4<=len(d):\n t,n=struct.unpack_from('<HH',d,i); ids.append(t); i+=4+n\n"
                                    "a=ids.index(0x1003); print('area', 0x100A in ids[a:ids.index(0x1045)], 'frames', ids.count(0x1032))\" '" + path + "'");
        EXPECT_NE(out.find("area True"), std::string::npos) << out;
        // The chart area's, the plot area's and the legend's frames.
        EXPECT_NE(out.find("frames 3"), std::string::npos) << out;
    }
    // The cells still read in a reader that skips charts.
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        const std::string out = Run("/usr/bin/python3 -c \"import xlrd,sys; s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                                    "print([s.cell_value(r,0) for r in range(3)])\" '" + path + "'");
        EXPECT_NE(out.find("[4.0, 5.0, 6.0]"), std::string::npos) << out;
    }
    Run("cd '" + dir + "' && HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
        dir + "/profile --convert-to xlsx --outdir '" + dir + "/out' chart.xls");
    const std::string out = Run(
        "/usr/bin/python3 -c \"import zipfile,sys,re; z=zipfile.ZipFile(sys.argv[1]); n=z.namelist(); "
        "c=[x for x in n if x.startswith('xl/charts/chart')]; print('charts', len(c)); "
        "x=z.read(c[0]).decode() if c else ''; print('bar', '<c:barChart>' in x, 'series', x.count('<c:ser>')); "
        "print('refs', re.findall('<c:f>([^<]*)</c:f>', x)); print('texts', re.findall('<a:t>([^<]*)</a:t>', x)); "
        "print('comments', any(y.startswith('xl/comments') for y in n))\" '" + dir + "/out/chart.xlsx'");
    EXPECT_NE(out.find("charts 1"), std::string::npos) << out;
    EXPECT_NE(out.find("bar True series 1"), std::string::npos) << out;
    EXPECT_NE(out.find("texts ['Units']"), std::string::npos) << "the value axis's title: " << out;
    EXPECT_NE(out.find("$A$1:$A$3"), std::string::npos) << out;
    EXPECT_NE(out.find("comments True"), std::string::npos) << out;
}

} // namespace

// A series named by its own words (not by a cell) lost its name on a save: its AI said no
// name and no text followed, so the legend read "Series 1".
TEST_F(ExcelCharts, ASeriesNameOfItsOwnWordsComesBack)
{
    for (int row = 0; row < 3; ++row) {
        Enter(*doc, 0, row, row == 0 ? u"2" : u"3");
        Enter(*doc, 1, row, row == 0 ? u"5" : u"7");
    }
    IQVChart* chart = ChartOfCells({100, 80, 400, 280}, 1, 2);
    ASSERT_TRUE(chart);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(index, &series), S_OK);
    BSTR name = SysAllocString(u"1st Column");
    series->put_Name(name);
    SysFreeString(name);
    series->Release();
    all->Release();
    chart->Release();

    std::vector<CSImportedChart> seen;
    const std::string path = TempPath("chart-series-name.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].series.size(), 2u);
    EXPECT_EQ(booktest::U8(seen[0].series[0].nameText), "1st Column");
    EXPECT_EQ(booktest::U8(seen[0].series[1].nameText), "");
}

// The X axis of a scatter chart went out as a category axis: its fixed maximum was lost and the
// saved chart's axis ended where the chart chose (80, not 90).
TEST_F(ExcelCharts, AScatterChartsXScaleComesBack)
{
    for (int row = 0; row < 3; ++row) {
        Enter(*doc, 0, row, row == 0 ? u"10" : row == 1 ? u"20" : u"30");
        Enter(*doc, 1, row, row == 0 ? u"4" : u"5");
    }
    IQVChart* chart = ChartOfCells({100, 80, 400, 280}, 1, 2);
    ASSERT_TRUE(chart);
    ASSERT_TRUE(SUCCEEDED(chart->ChangeType(5, 1)));
    IQVChartAxis* axis = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_CategoryAxis(&axis)) && axis);
    // As a chart read from a workbook file is scaled.
    axis->put_WorkbookScaling(1);
    axis->put_MaxValueIsAuto(0);
    axis->put_MaxValue(90);
    double set = 0;
    axis->get_MaxValue(&set);
    EXPECT_EQ(set, 90.0);
    axis->Release();
    chart->Release();

    const std::string path = TempPath("chart-scatter-scale.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 5);
    const CSImportedChart::Scale& x = seen[0].categoryScale;
    ASSERT_TRUE(x.set);
    EXPECT_FALSE(x.automatic[1]);
    EXPECT_EQ(x.value[1], 90.0);
    EXPECT_TRUE(x.automatic[0]);
}

// A chart sheet went out as a very hidden worksheet holding its chart: the saved workbook showed
// no chart and printed its other sheets instead. It goes as a chart sheet of its own substream.
TEST_F(ExcelCharts, AChartSheetStaysAChartSheet)
{
    ASSERT_GE(wb->GetSheetCount(), 2);
    for (int row = 0; row < 3; ++row)
        Enter(*wb->GetSheet(1), 0, row, row == 0 ? u"4" : u"5");
    // The first sheet becomes the chart sheet: its first object is the chart of the second's cells.
    auto* item = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
    qvo::TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(*stub, {0, 0, 600, 400}, item);
    IQVChart* chart = calcdraw::GetDrawingChart(qvo::query<qvo::I_base_object>(object), c);
    ASSERT_TRUE(chart);
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 1, 0, 0, 0, 2));
    chart->put_Data(range);
    range->Release();
    chart->CreateColumnChart();
    chart->Release();
    doc->SetChartSheet(true);
    doc->SetChartPageSize(500, 300);

    const std::string path = TempPath("chart-sheet.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    ASSERT_GE(back->GetSheetCount(), 2);
    CSDoc& first = *back->GetSheet(0);
    EXPECT_TRUE(first.IsChartSheet());
    EXPECT_TRUE(first.IsShown());
    EXPECT_EQ(first.ChartPageSize(), (std::pair<double, double>{500, 300}));
    EXPECT_FALSE(back->GetSheet(1)->IsChartSheet());
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].series.size(), 1u);
    if (access("/usr/bin/python3", X_OK) == 0 && Run("/usr/bin/python3 -c 'import xlrd' && echo ok") == "ok\n") {
        // xlrd lists worksheets only: the chart sheet is not one of them.
        EXPECT_EQ(Run("/usr/bin/python3 -c 'import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).sheet_names()[0])' '" +
                      path + "'"),
                  booktest::U8(back->GetSheetName(1).GetString()) + "\n");
    }
    Close(back);
}

// The legend went out without its FRAME: a legend the file drew without a border came back with
// the reader's default border. Its line (none here) and fill go with it.
TEST_F(ExcelCharts, TheLegendKeepsItsBorderAndFill)
{
    IQVChart* chart = ColumnChartOfTwoCells();
    ASSERT_TRUE(chart);
    IQVChartLegend* legend = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->get_ChartLegend(&legend)) && legend);
    SetAttribute(legend, 448, 0x000000); // a line colour, and the line not drawn
    SetAttribute(legend, 508, 0);
    SetAttribute(legend, 385, 0x00FFFF);
    legend->Release();
    chart->Release();

    const std::string path = TempPath("chart-legend-frame.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    std::vector<CSImportedChart> seen;
    CSWorkbook* back = OpenSeeing(path, seen);
    ASSERT_TRUE(back);
    Close(back);
    ASSERT_EQ(seen.size(), 1u);
    const CSImportedLook& look = seen[0].legendLook;
    ASSERT_TRUE(look.lineSet);
    EXPECT_EQ(look.lineStyle, 5) << "no line";
    ASSERT_TRUE(look.areaSet);
    EXPECT_EQ(look.areaFore, COLORREF(0x00FFFF));
}
