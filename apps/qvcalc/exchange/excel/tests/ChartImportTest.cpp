// Excel charts imported over a sheet's cells: the formats, axes, series and legend that reach
// the chart server's elements.
#include "apps/qvcalc/exchange/excel/tests/ChartImportTesting.h"

namespace {

using charttest::Bytes;
using charttest::Substream;
using charttest::Text;
using charttest::SeriesText;
using charttest::Input;
using charttest::LineFormat;
using charttest::AreaFormat;
using charttest::FormattedChart;
using charttest::PaletteInput;

// The formats reach the chart server's elements: borders and interiors, fonts, and the fill
// properties through the element's attribute set.
class ChartFormatsOnSheet : public booktest::BookTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    static inline bool s_ready = false;

    // Imports the formatted chart over the first sheet's cells; the chart the sheet then holds
    // (released by the caller), or null.
    // palette: the workbook's (entries 8 and up), else PaletteInput's three.
    // A new book whose first two columns hold 3 and 4 in rows 2 and 3, the cells the series read;
    // null when it could not be made.
    CSWorkbook* BookOfTwoColumns()
    {
        CSWorkbook* wb = NewBook();
        if (!wb->OnNewDocument()) {
            Close(wb);
            return nullptr;
        }
        for (int col = 0; col < 2; ++col) {
            Enter(*wb->GetSheet(0), col, 1, u"3");
            Enter(*wb->GetSheet(0), col, 2, u"4");
        }
        return wb;
    }
    static IQVChart* ImportFormattedChart(CSWorkbook* wb, const Substream& s = FormattedChart(),
                                          const std::vector<COLORREF>* palette = nullptr)
    {
        ExcelFormulaTables tables;
        const CString sheetName = wb->GetSheetName(0);
        tables.sheetNames = {std::u16string(sheetName.GetString(), size_t(sheetName.GetLength()))};
        tables.xtiBook = {0};
        CSChartImportInput in = PaletteInput();
        if (palette)
            in.palette = *palette;
        in.tables = &tables;
        in.workbook = wb;
        biff::RecordWalker w(s.image, 0);
        if (!chartimport::ImportChart(w, in)) {
            ADD_FAILURE() << "the chart was not imported";
            return nullptr;
        }
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
        if (!stub) {
            ADD_FAILURE() << "the sheet has no drawing layer";
            return nullptr;
        }
        const qvo::ctx::c_ctx c = stub->Context();
        IQVChart* chart = nullptr;
        for (const auto& o : stub->Objects().items())
            if (!chart)
                chart = calcdraw::GetDrawingChart(o, c);
        return chart;
    }

    // A chart's substream with values over B2:B3 and categories (X values) over A2:A3, the
    // chart kind's records to follow.
    static Substream TwoColumnSeries()
    {
        auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(2).u16(col).u16(col).b; };
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
        s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(1).size())).raw(area(1)).b);
        s.add(0x1051, Bytes().u8(2).u8(2).u16(0).u16(0).u16(int(area(0).size())).raw(area(0)).b);
        return s;
    }

    // The chart's first series (released by the caller), or null.
    static IQVChartSeries* FirstSeries(IQVChart* chart)
    {
        IQVChartSeriesCollection* all = nullptr;
        if (chart->get_Series(&all) != S_OK || !all)
            return nullptr;
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = 0;
        IQVChartSeries* series = nullptr;
        if (all->get_Item(index, &series) != S_OK)
            series = nullptr;
        all->Release();
        return series;
    }

    // The first category of the chart's first series as text ("number N" for a number, empty
    // when there is none).
    static std::string FirstCategory(IQVChart* chart)
    {
        IQVChartSeries* series = FirstSeries(chart);
        if (!series)
            return {};
        IQVDataSource* categories = nullptr;
        series->get_Data(2, &categories);
        std::string got;
        if (categories) {
            VARIANT v;
            VariantInit(&v);
            categories->ValueOf(0, 0, &v);
            if (v.vt == VT_BSTR)
                got = booktest::U8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
            else if (v.vt == VT_R8)
                got = "number " + std::to_string(int(v.dblVal));
            VariantClear(&v);
            categories->Release();
        }
        series->Release();
        return got;
    }

    // An attribute of the element's own set, -1 when it holds none.
    static LONG_PTR OwnAttribute(IUnknown* element, LONG id)
    {
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        LONG_PTR value = -1;
        if (SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
            SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set &&
            FAILED(set->GetAttribute1(id, &value)))
            value = -1;
        for (IUnknown* p : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support)})
            if (p)
                p->Release();
        return value;
    }
};

// A chart of an .xls file scales what the file leaves automatic as the workbook's program does:
// 0 to 5 in halves for a largest value of 4.4 (the chart's own rule gave 0 to 4.5).
TEST_F(ChartFormatsOnSheet, AutomaticValueAxesScaleAsTheWorkbooksProgramDoes)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    const char16_t* values[] = {u"4.3", u"2.5", u"4.4", u"1"};
    for (int row = 1; row <= 4; ++row)
        Enter(*wb->GetSheet(0), 1, row, values[row - 1]);
    IQVChart* chart = ImportFormattedChart(wb);
    ASSERT_NE(chart, nullptr);
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    double minimum = -1, maximum = -1;
    float major = -1;
    axis->get_MinValue(&minimum);
    axis->get_MaxValue(&maximum);
    axis->get_MajorUnit(&major);
    EXPECT_DOUBLE_EQ(minimum, 0);
    EXPECT_DOUBLE_EQ(maximum, 5);
    EXPECT_FLOAT_EQ(major, 0.5f);
    axis->Release();
    chart->Release();
    Close(wb);
}

// A category axis's own IFMT shows the categories in that format rather than the cells' (dates
// shown "05" labelled the axis "05" where the file asks for "Oct-09"); General or none leaves
// them as the cells show them.
TEST_F(ChartFormatsOnSheet, ACategoryAxisFormatOfItsOwnLabelsTheCategories)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const struct {
        int format; // the axis's IFMT; -1 none
        const char* want;
    } cases[] = {{-1, "10/5/2009"}, {0, "10/5/2009"}, {17, "Oct-09"}, {15, "5-Oct-09"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        Enter(*wb->GetSheet(0), 0, 1, u"10/5/2009");
        Enter(*wb->GetSheet(0), 0, 2, u"10/12/2009");
        Enter(*wb->GetSheet(0), 1, 1, u"3");
        Enter(*wb->GetSheet(0), 1, 2, u"4");
        Substream s = TwoColumnSeries();
        s.add(0x1041, Bytes().u16(0).zeros(16).b).add(0x1033, {});
        s.add(0x101D, Bytes().u16(0).zeros(16).b).add(0x1033, {});
        if (c.format >= 0)
            s.add(0x104E, Bytes().u16(c.format).b);
        s.add(0x1034, {});
        s.add(0x101D, Bytes().u16(1).zeros(16).b).add(0x1033, {}).add(0x104E, Bytes().u16(3).b).add(0x1034, {});
        s.add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(0x1017, Bytes().zeros(6).b).add(0x1034, {});
        s.add(0x1034, {});
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(FirstCategory(chart), c.want);
        chart->Release();
        Close(wb);
    }
}

// The categories of a column chart label its axis as their cells show them: dates as dates (the
// labels were the dates' serial numbers, "36526"); a scatter chart's X values stay numbers.
TEST_F(ChartFormatsOnSheet, CategoriesReadAsTheirCellsShowThem)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    for (const auto& [kind, want] : {std::pair{0x1017, std::string("1/1/2000")}, std::pair{0x101B, std::string("number 36526")}}) {
        SCOPED_TRACE(kind);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        Enter(*wb->GetSheet(0), 0, 1, u"1/1/2000");
        Enter(*wb->GetSheet(0), 0, 2, u"1/2/2000");
        Enter(*wb->GetSheet(0), 1, 1, u"3");
        Enter(*wb->GetSheet(0), 1, 2, u"4");
        // As a column (BAR) or scatter chart.
        Substream s = TwoColumnSeries();
        s.add(kind, Bytes().zeros(6).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(FirstCategory(chart), want);
        chart->Release();
        Close(wb);
    }
}

TEST_F(ChartFormatsOnSheet, TheChartsElementsCarryTheImportedFormats)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    for (int row = 1; row <= 4; ++row)
        Enter(*wb->GetSheet(0), 1, row, u"3");
    IQVChart* chart = ImportFormattedChart(wb);
    ASSERT_NE(chart, nullptr);

    auto borderOf = [](auto* element, LONG& colour, LONG& style) {
        IQVBorder* border = nullptr;
        ASSERT_EQ(element->get_Border(&border), S_OK);
        border->get_Color(&colour);
        border->get_LineStyle(&style);
        border->Release();
    };
    auto interiorColour = [](auto* element) {
        IQVInterior* interior = nullptr;
        LONG colour = -1;
        if (SUCCEEDED(element->get_Interior(&interior)) && interior) {
            interior->get_Color(&colour);
            interior->Release();
        }
        return colour;
    };
    LONG colour = 0, style = -1;
    IChartArea* area = nullptr;
    ASSERT_EQ(chart->get_ChartArea(&area), S_OK);
    borderOf(area, colour, style);
    EXPECT_EQ(colour, 0x112233);
    EXPECT_EQ(interiorColour(area), 0xAABBCC);
    area->Release();

    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    LONG count = 0;
    all->get_Count(&count);
    EXPECT_EQ(count, 1);
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    first.lVal = 0;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(first, &series), S_OK);
    borderOf(series, colour, style);
    EXPECT_EQ(style, 0) << "one stroke";
    EXPECT_EQ(OwnAttribute(series, 508), 0) << "the pattern of no line";
    IQVFont* font = nullptr;
    ASSERT_EQ(series->get_Font(&font), S_OK);
    LONG bold = 0;
    font->get_Bold(&bold);
    EXPECT_NE(bold, 0) << "the series' FontX";
    LONG underline = 0;
    font->get_UnderlineStyle(&underline);
    EXPECT_NE(underline, 0) << "the FontX's underline";
    font->Release();
    series->Release();
    all->Release();

    IQVPlotArea* plot = nullptr;
    ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
    EXPECT_EQ(interiorColour(plot), LONG(RGB(7, 8, 9))) << "the fill colour from palette index 10";
    borderOf(plot, colour, style);
    EXPECT_EQ(colour, 0xFF) << "the line colour given as RGB";
    plot->Release();
    // The import ends with the chart saved: a new chart is dirty, an imported one is not.
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(chart->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    persist->Release();
    chart->Release();
    Close(wb);
}

// A line's weight becomes its width in points and the pattern that draws no line hides it: the
// border took the weight's number as the width's bits (a hairline's -1 is no number), so a
// plot area framed by no line printed black.
TEST_F(ChartFormatsOnSheet, LineWeightsBecomeWidthsAndNoLineHidesTheFrame)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    struct Case {
        int pattern, weight;
        LONG drawn;
        float width;
        LONG dashing; // the pattern's system pen style; the grey patterns draw solid
    };
    for (const Case& k : {Case{5, -1, 0, 0.25f, 0}, Case{0, 0, 1, 0.75f, 0}, Case{0, 1, 1, 1.5f, 0}, Case{1, 2, 1, 2.25f, 1},
                          Case{2, 0, 1, 0.75f, 2}, Case{3, 0, 1, 0.75f, 3}, Case{7, 0, 1, 0.75f, 0}}) {
        SCOPED_TRACE(k.weight);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        Enter(*wb->GetSheet(0), 1, 1, u"3");
        const std::vector<BYTE> area = Bytes().u8(0x3B).u16(0).u16(1).u16(1).u16(1).u16(1).b;
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
        s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area.size())).raw(area).b);
        s.add(0x1035, {}).add(0x1007, LineFormat(0, k.pattern, k.weight));
        s.add(0x100A, AreaFormat(0xFFFFFF, 0, 1, 0)).add(0x1017, Bytes().zeros(6).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        IQVPlotArea* plot = nullptr;
        ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        ASSERT_TRUE(SUCCEEDED(plot->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support);
        ASSERT_TRUE(SUCCEEDED(support->GetAttributtes(&unknown)) && unknown);
        ASSERT_TRUE(SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set);
        LONG_PTR drawn = -1, bits = 0, dashing = -1;
        set->GetAttribute1(508, &drawn);
        set->GetAttribute1(459, &bits);
        set->GetAttribute1(462, &dashing);
        float width = 0;
        const int32_t raw = int32_t(bits);
        std::memcpy(&width, &raw, 4);
        EXPECT_EQ(LONG(drawn), k.drawn);
        EXPECT_FLOAT_EQ(width, k.width);
        EXPECT_EQ(LONG(dashing), k.dashing);
        set->Release();
        unknown->Release();
        support->Release();
        plot->Release();
        chart->Release();
        Close(wb);
    }
}

// The pen a line series prints with, for each of the file's line patterns: solid, or dashed in the
// pattern's dash (its dashes and gaps in the smallest's units). The patterns' numbers went on as
// the chart's compound line, so every dashed series printed as a hollow double or triple line
// (drawn as a picture, with no pen of its colour).
TEST_F(ChartFormatsOnSheet, ALineSeriesPrintsWithOneStrokeInItsPatternsDash)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    constexpr COLORREF kColour = 0x00C04020;
    const struct {
        int pattern;
        std::string pens; // the distinct pens of the series' colour the print uses
    } cases[] = {
        {0, "solid"}, {1, "3 1"}, {2, "1 1"}, {3, "3 1 1 1"}, {4, "3 1 1 1 1 1"}, {5, ""}, {7, "solid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        // Wide, so that a dash is many device units long; no markers, which draw with the line.
        s.add(0x1007, LineFormat(kColour, c.pattern, 2));
        s.add(0x1009, Bytes().u32(0).u32(0).u16(0).u16(0).u16(0x4D).u16(0x4D).u32(100).b);
        s.add(0x1018, Bytes().u16(0).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        HENHMETAFILE emf = drawtest::DrawnChart(chart);
        ASSERT_TRUE(emf);
        // EMR_EXTCREATEPEN: style at byte 28, colour at 40, the dash count at 48 and the dashes after.
        std::set<std::string> pens;
        EnumEnhMetaFile(
            nullptr, emf,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
                const BYTE* b = reinterpret_cast<const BYTE*>(r);
                auto u32 = [&](size_t at) { DWORD v; std::memcpy(&v, b + at, 4); return v; };
                if (r->iType != EMR_EXTCREATEPEN || r->nSize < 52 || u32(40) != kColour)
                    return 1;
                std::string text = "solid";
                if ((u32(28) & PS_STYLE_MASK) == PS_USERSTYLE) {
                    const DWORD n = u32(48);
                    if (r->nSize < 52 + 4 * n)
                        return 1;
                    DWORD unit = ~DWORD(0);
                    for (DWORD i = 0; i < n; ++i)
                        unit = std::min(unit, std::max<DWORD>(u32(52 + 4 * i), 1));
                    text.clear();
                    for (DWORD i = 0; i < n; ++i)
                        text += (i ? " " : "") + std::to_string((u32(52 + 4 * i) + unit / 2) / unit);
                }
                reinterpret_cast<std::set<std::string>*>(p)->insert(text);
                return 1;
            },
            &pens, nullptr);
        DeleteEnhMetaFile(emf);
        std::string got;
        for (const std::string& pen : pens)
            got += (got.empty() ? "" : " | ") + pen;
        EXPECT_EQ(got, c.pens);
        chart->Release();
        Close(wb);
    }
}

// The chart's axes show the titles the file links to them.
TEST_F(ChartFormatsOnSheet, TheAxesShowTheirTitles)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = BookOfTwoColumns();
    ASSERT_NE(wb, nullptr);
    Substream s = TwoColumnSeries();
    s.add(0x1018, Bytes().u16(0).b);
    s.add(0x1025, ::Text(0)).add(0x100D, SeriesText("Month")).add(0x1027, Bytes().u16(3).u16(0).u16(0).b);
    s.add(0x1025, ::Text(0)).add(0x100D, SeriesText("Units")).add(0x1027, Bytes().u16(2).u16(0).u16(0).b);
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    std::string titles;
    for (auto get : {&IQVChart::get_CategoryAxis, &IQVChart::get_ValueAxis}) {
        IQVChartAxis* axis = nullptr;
        ASSERT_TRUE(SUCCEEDED((chart->*get)(&axis)) && axis);
        BSTR text = nullptr;
        axis->get_Title(&text);
        titles += (titles.empty() ? "" : "/") + (text ? booktest::U8(std::u16string_view(text, SysStringLen(text))) : "none");
        SysFreeString(text);
        axis->Release();
    }
    EXPECT_EQ(titles, "Month/Units");
    chart->Release();
    Close(wb);
}

// A line or scatter series without a line format of its own draws in the workbook palette's
// automatic line colours (navy for the first); it took the chart's fill colours, a light blue.
// Other kinds keep the chart's colours, and a series' own line format wins.
TEST_F(ChartFormatsOnSheet, LineAndScatterSeriesTakeTheAutomaticLineColours)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    const struct {
        WORD kind;
        std::vector<BYTE> body;
        bool own; // the series has a line format
        bool navy;
        LONG colour;
    } cases[] = {
        {0x1018, Bytes().u16(0).b, false, true, LONG(RGB(0, 0, 128))},
        {0x101B, Bytes().zeros(6).b, false, true, LONG(RGB(0, 0, 128))},
        {0x1017, Bytes().zeros(6).b, false, false, 0},
        {0x1018, Bytes().u16(0).b, true, false, 0x112233},
        {0x101B, Bytes().zeros(6).b, true, false, 0x112233},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.own ? " own" : ""));
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        if (c.own)
            s.add(0x1007, LineFormat(0x00112233, 0, 0));
        s.add(c.kind, c.body);
        IQVChart* chart = ImportFormattedChart(wb, s.eof(), &palette);
        ASSERT_NE(chart, nullptr);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_NE(series, nullptr);
        IQVBorder* border = nullptr;
        ASSERT_EQ(series->get_Border(&border), S_OK);
        LONG colour = -1;
        border->get_Color(&colour);
        if (c.navy || c.own)
            EXPECT_EQ(colour, c.colour);
        else
            EXPECT_NE(colour, LONG(RGB(0, 0, 128)));
        border->Release();
        series->Release();
        chart->Release();
        Close(wb);
    }
}

// Automatic fills are the workbook's automatic series colours (the palette's entry 24, a light
// blue, first; the chart's own first colour is its palette's second), a filled point keeps its
// own; a name cell names its series as it shows (a date as a date, not its serial number); a
// value axis without a format of its own is linked to its series' values; a 3-D column chart's
// series keep their shapes.
TEST_F(ChartFormatsOnSheet, SeriesTakeTheWorkbooksAutomaticFillsAndTheirCellsTexts)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    CSWorkbook* wb = BookOfTwoColumns();
    ASSERT_NE(wb, nullptr);
    Enter(*wb->GetSheet(0), 1, 0, u"5/31/2002");
    Substream s = TwoColumnSeries();
    const std::vector<BYTE> name = Bytes().u8(0x3A).u16(0).u16(0).u16(1).b;
    s.add(0x1051, Bytes().u8(0).u8(2).u16(0).u16(0).u16(int(name.size())).raw(name).b);
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(10).u16(0).b); // the values' format, 0.00%
    s.add(0x1006, Bytes().u16(1).zeros(6).b).add(0x1033, {}).add(0x100A, AreaFormat(0x00112233, 0, 1, 0)).add(0x1034, {});
    s.add(0x105F, Bytes().u16(0).b); // box
    s.add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(0x1017, Bytes().zeros(6).b);
    s.add(0x103A, Bytes().u16(20).u16(15).u16(30).u16(100).u16(100).u16(150).u16(0).b).add(0x1034, {});
    IQVChart* chart = ImportFormattedChart(wb, s.eof(), &palette);
    ASSERT_NE(chart, nullptr);
    IQVChartSeries* series = FirstSeries(chart);
    ASSERT_NE(series, nullptr);
    IQVInterior* interior = nullptr;
    ASSERT_EQ(series->get_Interior(&interior), S_OK);
    LONG colour = -1;
    interior->get_Color(&colour);
    EXPECT_EQ(colour, LONG(palette[16])) << "entry 24";
    EXPECT_EQ(colour, LONG(RGB(0x99, 0x99, 0xFF)));
    interior->Release();
    LONG own = -1;
    EXPECT_EQ(series->get_PointColor(1, &own), S_OK);
    EXPECT_EQ(own, 0x112233);
    LONG subType = -1;
    series->get_ChartSubType(&subType);
    EXPECT_EQ(subType, 3) << "boxes of the bar shape";
    IQVDataSource* names = nullptr;
    ASSERT_TRUE(SUCCEEDED(series->get_Data(0, &names)) && names);
    VARIANT v;
    VariantInit(&v);
    names->ValueOf(0, 0, &v);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(booktest::U8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal))), "5/31/2002");
    VariantClear(&v);
    names->Release();
    series->Release();
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    BSTR code = nullptr;
    ASSERT_EQ(axis->get_NumberFormat(&code), S_OK);
    EXPECT_EQ(booktest::U8(std::u16string(code ? code : u"")), "0.00%");
    SysFreeString(code);
    axis->Release();
    chart->Release();
    Close(wb);
}

// Scatter series without X values stand at the points' numbers 1, 2, ...: each series keeps its
// own values (the first series' values became the X values of the others, and it was dropped).
TEST_F(ChartFormatsOnSheet, ScatterSeriesWithoutXValuesStandAtThePointsNumbers)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = BookOfTwoColumns();
    ASSERT_NE(wb, nullptr);
    auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(2).u16(col).u16(col).b; };
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b);
    for (int col = 0; col < 2; ++col) {
        s.add(0x1003, Bytes().zeros(12).b);
        s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(col).size())).raw(area(col)).b);
    }
    s.add(0x101B, Bytes().zeros(6).b);
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    LONG count = 0;
    all->get_Count(&count);
    EXPECT_EQ(count, 2);
    for (LONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        ASSERT_EQ(all->get_Item(index, &series), S_OK);
        IQVDataSource* x = nullptr;
        ASSERT_TRUE(SUCCEEDED(series->get_Data(2, &x)) && x);
        std::vector<double> got;
        for (LONG j = 0; j < 2; ++j) {
            VARIANT v;
            VariantInit(&v);
            x->ValueOf(j, 0, &v);
            got.push_back(v.vt == VT_R8 ? v.dblVal : -1);
            VariantClear(&v);
        }
        EXPECT_EQ(got, (std::vector<double>{1, 2}));
        x->Release();
        series->Release();
    }
    all->Release();
    chart->Release();
    Close(wb);
}

// A value axis without a format of its own, over values whose AI names none, is linked to the
// values' first cell's format.
TEST_F(ChartFormatsOnSheet, AnAxisWithoutAFormatShowsItsValuesCellsFormat)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    CCNumberFormat nf;
    nf.setCustomFormat(u"#,##0.0");
    CSFormat format;
    format.Engine().SetNumberFormat(nf);
    wb->GetSheet(0)->ApplyFormatToRange(CSRange{1, 1, 1, 2}, format, nullptr);
    Enter(*wb->GetSheet(0), 1, 1, u"1500");
    Enter(*wb->GetSheet(0), 1, 2, u"2500");
    Substream s = TwoColumnSeries();
    s.add(0x1017, Bytes().zeros(6).b);
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    BSTR code = nullptr;
    ASSERT_EQ(axis->get_NumberFormat(&code), S_OK);
    EXPECT_EQ(booktest::U8(std::u16string(code ? code : u"")), "#,##0.0");
    SysFreeString(code);
    axis->Release();
    chart->Release();
    Close(wb);
}

// A series that draws no line between its points shows its MARKERFORMAT's border colour, which
// its markers are drawn with (they took the automatic navy); an automatic marker, or a series
// whose line is drawn, keeps the line's colour.
TEST_F(ChartFormatsOnSheet, MarkersOfASeriesWithoutALineTakeTheirBorderColour)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    const struct {
        WORD kind;
        int linePattern; // -1: no line format
        int markerFlags;
        LONG colour;
    } cases[] = {
        {0x101B, 5, 0, LONG(RGB(0x33, 0xCC, 0xCC))},  // scatter, markers only
        {0x101B, -1, 0, LONG(RGB(0, 0, 128))},        // scatter of lines and markers: the line's
        {0x1018, 5, 0, LONG(RGB(0x33, 0xCC, 0xCC))},  // a line series whose line draws none
        {0x101B, 5, 1, -1},                           // an automatic marker: not the record's
        {0x1018, 0, 0, LONG(0x112233)},               // a line series with its line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " line " << c.linePattern << " flags " << c.markerFlags);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        if (c.linePattern >= 0)
            s.add(0x1007, LineFormat(0x00112233, c.linePattern, 0));
        s.add(0x1009, Bytes().u32(0x00CCCC33).u32(0x00CCCC33).u16(8).u16(c.markerFlags).u16(0x31).u16(0x31).u32(100).b);
        s.add(c.kind, c.kind == 0x1018 ? Bytes().u16(0).b : Bytes().zeros(6).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof(), &palette);
        ASSERT_NE(chart, nullptr);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_NE(series, nullptr);
        IQVBorder* border = nullptr;
        ASSERT_EQ(series->get_Border(&border), S_OK);
        LONG colour = -1;
        border->get_Color(&colour);
        if (c.colour < 0)
            EXPECT_NE(colour, LONG(RGB(0x33, 0xCC, 0xCC)));
        else
            EXPECT_EQ(colour, c.colour);
        border->Release();
        series->Release();
        chart->Release();
        Close(wb);
    }
}

// Markers of a series without a line are filled with their MARKERFORMAT's inside colour and
// ringed at a marker's 0.75 pt: they took the series' area format (a solid black that a line's
// series keeps for its legend key) inside the 2.25 pt of the type's line, a black dot in a thick
// ring. A marker whose flags hide its inside is left unfilled.
TEST_F(ChartFormatsOnSheet, MarkersOfASeriesWithoutALineTakeTheirInsideColour)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const std::vector<COLORREF>& palette = ExcelDefaultPalette();
    const struct {
        WORD kind;
        WORD markerFlags;
        LONG_PTR filled;
        LONG_PTR fill; // -1: not asked
    } cases[] = {
        {0x101B, 0, 1, LONG_PTR(RGB(0x33, 0xCC, 0xCC))},  // scatter, markers only
        {0x1018, 0, 1, LONG_PTR(RGB(0x33, 0xCC, 0xCC))},  // a line series whose line draws none
        {0x101B, 0x10, 0, -1},                            // the inside hidden
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " flags " << c.markerFlags);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        s.add(0x1007, LineFormat(0, 5, 0));
        s.add(0x100A, Bytes().u32(0).u32(0).u16(1).u16(0).u16(0x4D).u16(0x4D).b);
        s.add(0x1009, Bytes().u32(0x00CCCC33).u32(0x00CCCC33).u16(8).u16(c.markerFlags).u16(0x31).u16(0x31).u32(100).b);
        s.add(c.kind, c.kind == 0x1018 ? Bytes().u16(0).b : Bytes().zeros(6).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof(), &palette);
        ASSERT_NE(chart, nullptr);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(OwnAttribute(series, 443), c.filled);
        if (c.fill >= 0) {
            EXPECT_EQ(OwnAttribute(series, 385), c.fill);
        }
        EXPECT_EQ(OwnAttribute(series, 459), LONG_PTR(std::bit_cast<int32_t>(0.75f)));
        series->Release();
        chart->Release();
        Close(wb);
    }
}

// A scatter series' pattern of no line leaves its lines to the type (points only); taken as the
// line's dash it filled the box of the points black. Other series hide their line. Either way the
// border's style is one stroke (the pattern's number was a compound line).
TEST_F(ChartFormatsOnSheet, AScatterSeriesOfNoLineKeepsItsTypesLines)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    for (const auto& [kind, hidden] : {std::pair{0x1017, true}, std::pair{0x101B, false}}) {
        SCOPED_TRACE(kind);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        s.add(0x1007, LineFormat(0, 5, -1)).add(kind, Bytes().zeros(6).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_NE(series, nullptr);
        IQVBorder* border = nullptr;
        ASSERT_EQ(series->get_Border(&border), S_OK);
        LONG style = -1;
        border->get_LineStyle(&style);
        EXPECT_EQ(style, 0);
        border->Release();
        const LONG_PTR drawn = OwnAttribute(series, 508);
        EXPECT_EQ(drawn == 0, hidden) << drawn;
        EXPECT_NE(OwnAttribute(series, 462), 5) << "no line is no dash";
        series->Release();
        chart->Release();
        Close(wb);
    }
}

// Each axis takes its own VALUERANGE: a scatter chart's X axis its fixed limits and unit (every
// range went to the value axis, the last one read winning, and the X axis scaled itself to the
// values), and the axes of the secondary axis group none (its range replaced the primary's).
TEST_F(ChartFormatsOnSheet, EachAxisTakesItsOwnRangeAndTheSecondaryGroupNone)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    // minimum, maximum, major unit fixed (the minor unit automatic).
    auto range = [](double low, double high, double major) {
        Bytes b;
        for (double v : {low, high, major, 0.0, 0.0}) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            b.u32(DWORD(bits)).u32(DWORD(bits >> 32));
        }
        return b.u16(0x0108).b;
    };
    // Each axis group's chart group holds the chart's kind.
    auto axes = [&](Substream& s, int group, double xHigh, double yLow, double yHigh, int kind) {
        s.add(0x1041, Bytes().u16(group).zeros(16).b).add(0x1033, {});
        s.add(0x101D, Bytes().u16(0).zeros(16).b).add(0x1033, {}).add(0x101F, range(0, xHigh, 10)).add(0x1034, {});
        s.add(0x101D, Bytes().u16(1).zeros(16).b).add(0x1033, {}).add(0x101F, range(yLow, yHigh, 100)).add(0x1034, {});
        s.add(0x1035, {}).add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(kind, Bytes().zeros(6).b);
        s.add(0x1034, {}).add(0x1034, {});
    };
    const struct {
        int kind;
        double xLow, xHigh; // the category axis's limits as read back
    } cases[] = {{0x101B, 0, 90}, {0x1017, 0, 3}}; // a column chart's category axis runs over its 3 categories
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        for (int row = 1; row <= 3; ++row)
            Enter(*wb->GetSheet(0), 1, row, row == 1 ? u"600" : u"700");
        Enter(*wb->GetSheet(0), 0, 1, u"1");
        Enter(*wb->GetSheet(0), 0, 2, u"2");
        Enter(*wb->GetSheet(0), 0, 3, u"3");
        auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(3).u16(col).u16(col).b; };
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
        s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(1).size())).raw(area(1)).b);
        s.add(0x1051, Bytes().u8(2).u8(2).u16(0).u16(0).u16(int(area(0).size())).raw(area(0)).b);
        axes(s, 0, 90, 500, 1200, c.kind);
        axes(s, 1, 5, 0, 5, c.kind);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        // The secondary group's value range is the secondary value axis's.
        IQVChartAxis* second = nullptr;
        ASSERT_EQ(chart->get_SecondaryValueAxis(&second), S_OK);
        double secondLow = -1, secondHigh = -1;
        second->get_MinValue(&secondLow);
        second->get_MaxValue(&secondHigh);
        EXPECT_DOUBLE_EQ(secondLow, 0);
        EXPECT_DOUBLE_EQ(secondHigh, 5);
        second->Release();
        for (const bool value : {true, false}) {
            IQVChartAxis* axis = nullptr;
            ASSERT_EQ(value ? chart->get_ValueAxis(&axis) : chart->get_CategoryAxis(&axis), S_OK);
            double low = -1, high = -1;
            axis->get_MinValue(&low);
            axis->get_MaxValue(&high);
            EXPECT_DOUBLE_EQ(low, value ? 500 : c.xLow) << value;
            EXPECT_DOUBLE_EQ(high, value ? 1200 : c.xHigh) << value;
            if (!value && c.kind == 0x101B) {
                float major = -1;
                axis->get_MajorUnit(&major);
                EXPECT_FLOAT_EQ(major, 10.0f);
            }
            axis->Release();
        }
        chart->Release();
        Close(wb);
    }
}

// A title whose text is automatic (none given) names the chart's only series, as the file's
// program shows it (the title printed empty); a chart of two series keeps it empty, and a title
// given its own text shows that text.
TEST_F(ChartFormatsOnSheet, AnAutomaticTitleNamesTheOnlySeries)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const struct {
        int series;
        int flags;            // the title's TEXT options: 0x10 automatic
        const char* given;    // the title's own SERIESTEXT, or none
        const char* shown;
    } cases[] = {
        {1, 0x10, nullptr, "Apples"},
        {2, 0x10, nullptr, ""},
        {1, 0x00, "Fruit", "Fruit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        for (int row = 1; row <= 2; ++row)
            Enter(*wb->GetSheet(0), 1, row, u"5");
        auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(2).u16(col).u16(col).b; };
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b);
        for (int i = 0; i < c.series; ++i) {
            s.add(0x1003, Bytes().zeros(12).b);
            s.add(0x1051, Bytes().u8(0).u8(1).u16(0).u16(0).u16(0).b).add(0x100D, SeriesText(i ? "Pears" : "Apples"));
            s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(1).size())).raw(area(1)).b);
        }
        s.add(0x1025, Bytes().zeros(24).u16(c.flags).zeros(6).b).add(0x1033, {});
        if (c.given)
            s.add(0x1051, Bytes().u8(0).u8(1).u16(0).u16(0).u16(0).b).add(0x100D, SeriesText(c.given));
        s.add(0x1027, Bytes().u16(1).u16(0).u16(0).b).add(0x1034, {});
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        IQVChartTitle* title = nullptr;
        ASSERT_EQ(chart->get_ChartTitle(&title), S_OK);
        ASSERT_NE(title, nullptr);
        BSTR text = nullptr;
        ASSERT_EQ(title->get_Text(&text), S_OK);
        EXPECT_EQ(booktest::U8(std::u16string(text ? text : u"")), c.shown);
        SysFreeString(text);
        title->Release();
        chart->Release();
        Close(wb);
    }
}

// A value axis's IFMT gives its labels' number format (built-in formats of both tables here); the
// secondary group's value axis has its own ("#,##0" labels printed as "1000").
TEST_F(ChartFormatsOnSheet, EachAxisLabelsItsValuesInItsOwnNumberFormat)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    auto axes = [&](Substream& s, int group, int xFormat, int yFormat) {
        s.add(0x1041, Bytes().u16(group).zeros(16).b).add(0x1033, {});
        s.add(0x101D, Bytes().u16(0).zeros(16).b).add(0x1033, {}).add(0x104E, Bytes().u16(xFormat).b).add(0x1034, {});
        s.add(0x101D, Bytes().u16(1).zeros(16).b).add(0x1033, {}).add(0x104E, Bytes().u16(yFormat).b).add(0x1034, {});
        s.add(0x1035, {}).add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(0x101B, Bytes().zeros(6).b);
        s.add(0x1034, {}).add(0x1034, {});
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    for (int row = 1; row <= 3; ++row) {
        Enter(*wb->GetSheet(0), 0, row, row == 1 ? u"1000" : u"2000");
        Enter(*wb->GetSheet(0), 1, row, row == 1 ? u"0.5" : u"0.25");
    }
    auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(3).u16(col).u16(col).b; };
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(1).size())).raw(area(1)).b);
    s.add(0x1051, Bytes().u8(2).u8(2).u16(0).u16(0).u16(int(area(0).size())).raw(area(0)).b);
    axes(s, 0, 4, 3);
    axes(s, 1, 0, 10);
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    const struct {
        HRESULT (STDMETHODCALLTYPE IQVChart::*get)(IQVChartAxis**);
        const char16_t* code;
    } cases[] = {
        {&IQVChart::get_ValueAxis, u"#,##0"},
        {&IQVChart::get_SecondaryValueAxis, u"0.00%"},
    };
    for (const auto& c : cases) {
        IQVChartAxis* axis = nullptr;
        ASSERT_EQ((chart->*c.get)(&axis), S_OK);
        BSTR code = nullptr;
        ASSERT_EQ(axis->get_NumberFormat(&code), S_OK);
        EXPECT_EQ(std::u16string(code ? code : u""), c.code);
        SysFreeString(code);
        axis->Release();
    }
    chart->Release();
    Close(wb);
}

// Series references bind as reference lists: a union of two areas gives one source over both,
// and a one-column list runs down while a row keeps the source's own orientation.
TEST_F(ChartFormatsOnSheet, SeriesReferencesBindAsListsWithTheirOrientation)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 5; ++col)
            Enter(*wb->GetSheet(0), col, row, std::u16string(1, char16_t(u'1' + (row + col) % 9)).c_str());
    ExcelFormulaTables tables;
    const CString sheetName = wb->GetSheetName(0);
    tables.sheetNames = {std::u16string(sheetName.GetString(), size_t(sheetName.GetLength()))};
    tables.xtiBook = {0};
    CSChartImportInput in = Input();
    in.tables = &tables;
    in.workbook = wb;
    auto area = [](int top, int bottom, int left, int right) {
        return Bytes().u8(0x3B).u16(0).u16(top).u16(bottom).u16(left).u16(right).b;
    };
    auto values = [](const std::vector<BYTE>& tokens) {
        return Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(tokens.size())).raw(tokens).b;
    };
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b);
    // B2:B3 and B5:B6, joined by the union operator.
    s.add(0x1003, Bytes().zeros(12).b).add(0x1051, values(Bytes().raw(area(1, 2, 1, 1)).raw(area(4, 5, 1, 1)).u8(0x10).b));
    // A row: B1:E1.
    s.add(0x1003, Bytes().zeros(12).b).add(0x1051, values(area(0, 0, 1, 4)));
    s.add(0x1035, {}).add(0x1017, Bytes().u16(0).u16(0).u16(0).b);
    s.eof();
    biff::RecordWalker w(s.image, 0);
    ASSERT_TRUE(chartimport::ImportChart(w, in));
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    IQVChart* chart = nullptr;
    for (const auto& o : stub->Objects().items())
        if (!chart)
            chart = calcdraw::GetDrawingChart(o, stub->Context());
    ASSERT_NE(chart, nullptr);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    struct Seen {
        std::string range;
        LONG cells = 0, transpose = -1;
    };
    std::vector<Seen> seen;
    for (LONG i = 0; i < 2; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        ASSERT_EQ(all->get_Item(index, &series), S_OK);
        IQVDataSource* source = nullptr;
        ASSERT_TRUE(SUCCEEDED(series->get_Data(1, &source)) && source) << "series " << i;
        Seen one;
        BSTR text = nullptr;
        source->get_DataRange(&text);
        one.range = booktest::U8(std::u16string_view(text, SysStringLen(text)));
        SysFreeString(text);
        LONG cols = 0, rows = 0;
        source->ColumnCount(&cols);
        source->RowCount(&rows);
        one.cells = cols * rows;
        source->get_Transpose(&one.transpose);
        source->Release();
        series->Release();
        seen.push_back(one);
    }
    all->Release();
    chart->Release();
    const std::string sheet = booktest::U8(tables.sheetNames[0]);
    EXPECT_NE(seen[0].range.find(sheet + "!B2:B3"), std::string::npos) << seen[0].range;
    EXPECT_NE(seen[0].range.find(sheet + "!B5:B6"), std::string::npos) << seen[0].range;
    EXPECT_EQ(seen[0].cells, 4) << "both areas";
    EXPECT_EQ(seen[0].transpose, 1) << "one column runs down";
    EXPECT_NE(seen[1].range.find(sheet + "!B1:E1"), std::string::npos) << seen[1].range;
    EXPECT_EQ(seen[1].cells, 4);
    EXPECT_EQ(seen[1].transpose, 0) << "a row keeps the source's orientation";
    Close(wb);
}

// A chart of two chart groups takes the first group's kind, and the series SERTOCRT gives to
// a group of its own kind on the secondary axes (AXISPARENT 1) take that kind and the secondary
// value axis: the chart took the last group's kind for every series, on one value axis.
TEST_F(ChartFormatsOnSheet, ASecondGroupOnTheSecondaryAxesKeepsItsKindAndAxis)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    for (int row = 1; row <= 3; ++row) {
        Enter(*wb->GetSheet(0), 1, row, row == 1 ? u"2" : u"3");
        Enter(*wb->GetSheet(0), 2, row, row == 1 ? u"200" : u"300");
    }
    auto area = [](int col) { return Bytes().u8(0x3B).u16(0).u16(1).u16(3).u16(col).u16(col).b; };
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b);
    for (int n = 0; n < 2; ++n) {
        s.add(0x1003, Bytes().zeros(12).b).add(0x1033, {});
        s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area(1 + n).size())).raw(area(1 + n)).b);
        s.add(0x1045, Bytes().u16(n).b).add(0x1034, {});
    }
    const int kinds[2] = {0x1017, 0x1018}; // columns, then a line
    for (int group = 0; group < 2; ++group) {
        s.add(0x1041, Bytes().u16(group).zeros(16).b).add(0x1033, {});
        s.add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(kinds[group], Bytes().zeros(6).b).add(0x1034, {});
        s.add(0x1034, {});
    }
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    qvChartType type = qvChartType(-1);
    chart->get_ChartType(&type);
    EXPECT_EQ(int(type), 0) << "the first group's columns";
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    for (LONG i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* series = nullptr;
        ASSERT_EQ(all->get_Item(index, &series), S_OK);
        LONG kind = -1, group = -1;
        series->get_ChartType(&kind);
        series->get_AxisGroup(&group);
        EXPECT_EQ(kind, i == 0 ? 0 : 2);
        EXPECT_EQ(group, i == 0 ? 1 : 2);
        series->Release();
    }
    all->Release();
    chart->Release();
    Close(wb);
}

// A chart shows a legend where its substream has a LEGEND record, and none without one (the
// chart's own legend listed "Series 1" beside a chart the file shows without).
TEST_F(ChartFormatsOnSheet, AChartWithoutALegendRecordShowsNoLegend)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    for (const bool withLegend : {false, true}) {
        SCOPED_TRACE(withLegend);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnNewDocument());
        Enter(*wb->GetSheet(0), 1, 1, u"5");
        Enter(*wb->GetSheet(0), 1, 2, u"7");
        Substream s = TwoColumnSeries();
        s.add(0x1017, Bytes().zeros(6).b);
        if (withLegend)
            s.add(0x1015, Bytes().zeros(16).u8(7).u8(1).u16(0x12).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        LONG shown = -1;
        ASSERT_EQ(chart->get_HasLegend(&shown), S_OK);
        EXPECT_EQ(shown, withLegend ? 1 : 0);
        chart->Release();
        Close(wb);
    }
}

// An attribute of an element's set, its own (through: inherited from its parents too); -1 when
// it is not set.
LONG_PTR AttributeOf(IUnknown* element, LONG id, bool through = true)
{
    LONG_PTR v = -1;
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
        SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
        if (through)
            set->GetAttribute2(id, &v);
        else
            set->GetAttribute1(id, &v);
    }
    for (IUnknown* p : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support)})
        if (p)
            p->Release();
    return v;
}

// An axis's and the legend's FONTX size is the size their labels and entries are fitted from,
// beside the default text's for the chart: they started from the chart's 10 points, so a
// file's 9-point axis labels printed at 10.
TEST_F(ChartFormatsOnSheet, FontSizesAreTheSizesTheirTextsAreFittedFrom)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = BookOfTwoColumns();
    ASSERT_NE(wb, nullptr);
    auto fontX = [](int index) { return Bytes().u16(index).b; };
    Substream s = TwoColumnSeries();
    s.add(0x1033, {}).add(0x1034, {});
    // The default text in 12 points, the value axis in 8, the category axis in 15, the legend in 8.
    s.add(0x1024, Bytes().u16(2).b).add(0x1025, Bytes().zeros(32).b).add(0x1033, {}).add(0x1026, fontX(2)).add(0x1034, {});
    s.add(0x1041, Bytes().u16(0).zeros(16).b).add(0x1033, {});
    s.add(0x101D, Bytes().u16(0).zeros(16).b).add(0x1033, {}).add(0x1026, fontX(5)).add(0x1034, {});
    s.add(0x101D, Bytes().u16(1).zeros(16).b).add(0x1033, {}).add(0x1026, fontX(3)).add(0x1034, {});
    s.add(0x1014, Bytes().zeros(20).b).add(0x1033, {}).add(0x1017, Bytes().zeros(6).b);
    s.add(0x1015, Bytes().zeros(20).b).add(0x1033, {}).add(0x1025, Bytes().zeros(32).b).add(0x1033, {}).add(0x1026, fontX(3));
    s.add(0x1034, {}).add(0x1034, {}).add(0x1034, {}).add(0x1034, {});
    IQVChart* chart = ImportFormattedChart(wb, s.eof());
    ASSERT_NE(chart, nullptr);
    constexpr LONG kLargestFontSize = 20003;
    IQVChartAxis* values = nullptr;
    IQVChartAxis* categories = nullptr;
    IQVChartLegend* legend = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
    ASSERT_EQ(chart->get_CategoryAxis(&categories), S_OK);
    ASSERT_EQ(chart->get_ChartLegend(&legend), S_OK);
    EXPECT_EQ(AttributeOf(values, kLargestFontSize), 8);
    EXPECT_EQ(AttributeOf(categories, kLargestFontSize), 15);
    EXPECT_EQ(AttributeOf(legend, kLargestFontSize), 8);
    IChartArea* area = nullptr;
    ASSERT_EQ(chart->get_ChartArea(&area), S_OK);
    EXPECT_EQ(AttributeOf(area, kLargestFontSize, false), 12);
    for (IUnknown* p : {static_cast<IUnknown*>(values), static_cast<IUnknown*>(categories), static_cast<IUnknown*>(legend),
                        static_cast<IUnknown*>(area)})
        p->Release();
    chart->Release();
    Close(wb);
}

// The axes' lines and gridlines are the file's AXISLINEFORMAT lines: an axis keeps its line under
// a plot area framed by no line (the frame's "none" reached the axes, which printed without
// lines), gridlines show where the file gives their format, in its colour and width, and no
// further; a chart without a PLOTAREA record has an unfilled, unframed plot area (the chart's own
// grey one showed); a 3-D chart's plot takes its walls' fill where the file gives one.
TEST_F(ChartFormatsOnSheet, AxesTakeTheFilesLinesAndGridlines)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const std::vector<BYTE> grey = LineFormat(0x808080, 0, -1), none = LineFormat(0, 5, -1);
    enum Walls { kNoWalls, kGreyWalls, kEmptyWalls };
    struct Case {
        const char* name;
        bool plotArea, threeD;
        std::vector<BYTE> categoryLine, valueGrid; // empty: no AXISLINEFORMAT of that line
        Walls walls;                               // the category axis's walls line and area
        LONG_PTR categoryDrawn, valueDrawn, grid, plotFilled;
        LONG_PTR gridDashing = 0; // the gridlines' dash (their pattern's system pen style)
    } const cases[] = {
        {"a frame of no line, no gridline format", true, false, {}, {}, kNoWalls, 1, 1, 0, -1},
        {"grey hairline gridlines", true, false, {}, grey, kNoWalls, 1, 1, 1, -1},
        {"an axis line of none, gridlines of none", true, false, none, none, kNoWalls, 0, 1, 0, -1},
        {"no plot area record", false, false, {}, grey, kNoWalls, 1, 1, 1, 0},
        {"no plot area record in 3-D", false, true, {}, grey, kNoWalls, 1, 1, 1, -1},
        {"3-D walls filled grey", false, true, {}, grey, kGreyWalls, 1, 1, 1, 1},
        {"3-D walls of no fill", false, true, {}, grey, kEmptyWalls, 1, 1, 1, 0},
        {"dashed gridlines", true, false, {}, LineFormat(0x808080, 1, -1), kNoWalls, 1, 1, 1, -1, 1},
        {"dotted gridlines", true, false, {}, LineFormat(0x808080, 2, -1), kNoWalls, 1, 1, 1, -1, 2},
        {"dash-dot-dot gridlines", true, false, {}, LineFormat(0x808080, 4, -1), kNoWalls, 1, 1, 1, -1, 4},
        {"dark grey pattern gridlines draw solid", true, false, {}, LineFormat(0x808080, 6, -1), kNoWalls, 1, 1, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        s.add(0x1041, Bytes().zeros(18).b);
        s.add(0x101D, Bytes().u16(0).zeros(16).b);
        if (!c.categoryLine.empty())
            s.add(0x1021, Bytes().u16(0).b).add(0x1007, c.categoryLine);
        if (c.walls != kNoWalls)
            s.add(0x1021, Bytes().u16(3).b)
                .add(0x1007, c.walls == kGreyWalls ? grey : none)
                .add(0x100A, AreaFormat(0xC0C0C0, 0, c.walls == kGreyWalls ? 1 : 0, 0));
        s.add(0x101D, Bytes().u16(1).zeros(16).b);
        if (!c.valueGrid.empty())
            s.add(0x1021, Bytes().u16(1).b).add(0x1007, c.valueGrid);
        if (c.plotArea)
            s.add(0x1035, {}).add(0x1032, Bytes().zeros(4).b).add(0x1007, none);
        s.add(0x1014, Bytes().zeros(20).b).add(0x1017, Bytes().zeros(6).b);
        if (c.threeD)
            s.add(0x103A, Bytes().zeros(14).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        IQVChartAxis* categories = nullptr;
        IQVChartAxis* values = nullptr;
        IQVPlotArea* plot = nullptr;
        ASSERT_EQ(chart->get_CategoryAxis(&categories), S_OK);
        ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
        ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
        EXPECT_EQ(AttributeOf(categories, 508), c.categoryDrawn);
        EXPECT_EQ(AttributeOf(values, 508), c.valueDrawn);
        LONG grid = -1;
        values->get_HasMajorGridlines(&grid);
        EXPECT_EQ(grid, c.grid);
        if (c.grid == 1) {
            IUnknown* look = nullptr;
            IAttributeSet* set = nullptr;
            ASSERT_EQ(values->GetGridlineAttributes(1, &look), S_OK);
            ASSERT_EQ(look->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set)), S_OK);
            LONG_PTR colour = -1, bits = 0, dashing = -1;
            set->GetAttribute1(448, &colour);
            set->GetAttribute1(459, &bits);
            set->GetAttribute1(462, &dashing);
            float width = 0;
            const int32_t raw = int32_t(bits);
            std::memcpy(&width, &raw, 4);
            EXPECT_EQ(colour, 0x808080);
            EXPECT_FLOAT_EQ(width, 0.25f);
            EXPECT_EQ(dashing, c.gridDashing);
            set->Release();
            look->Release();
        }
        EXPECT_EQ(AttributeOf(plot, 443, false), c.plotFilled);
        if (c.walls == kGreyWalls) {
            EXPECT_EQ(AttributeOf(plot, 385, false), 0xC0C0C0);
            EXPECT_EQ(AttributeOf(plot, 508, false), 1);
        }
        plot->Release();
        values->Release();
        categories->Release();
        chart->Release();
        Close(wb);
    }
}

// A legend stands where its record docks it (below, in the corner, above, at the right or the
// left), and one the file places by hand at the side its rectangle lies nearest: in a band across
// the chart's foot or head, at the left, in the top right corner, else at the right. Every legend
// stood at the right, then corner and left ones still did.
TEST_F(ChartFormatsOnSheet, TheLegendStandsWhereItsRecordDocksIt)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const struct {
        int dock;
        DWORD x, y, dx, dy; // 1/4000 of the chart
        LONG position;
    } cases[] = {
        {0, 1500, 3700, 1000, 200, QVLegendBottom}, {2, 1500, 100, 1000, 200, QVLegendTop},
        {3, 3500, 1800, 400, 400, QVLegendRight},   {7, 1894, 3613, 195, 301, QVLegendBottom},
        {7, 3200, 1630, 794, 638, QVLegendRight},   {7, 1800, 100, 400, 200, QVLegendTop},
        {1, 3300, 100, 600, 400, QVLegendCorner},   {4, 100, 1500, 600, 1000, QVLegendLeft},
        {1, 0, 0, 0, 0, QVLegendCorner},            {4, 0, 0, 0, 0, QVLegendLeft},
        {7, 100, 1500, 600, 1000, QVLegendLeft},    {7, 3300, 100, 600, 400, QVLegendCorner},
        {5, 1500, 3700, 1000, 200, QVLegendRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dock << " at " << c.x << "," << c.y);
        CSWorkbook* wb = BookOfTwoColumns();
        ASSERT_NE(wb, nullptr);
        Substream s = TwoColumnSeries();
        s.add(0x1017, Bytes().zeros(6).b);
        s.add(0x1015, Bytes().u32(c.x).u32(c.y).u32(c.dx).u32(c.dy).u8(c.dock).u8(1).u16(0x12).b);
        IQVChart* chart = ImportFormattedChart(wb, s.eof());
        ASSERT_NE(chart, nullptr);
        LONG position = -1;
        ASSERT_EQ(chart->get_LegendPosition(&position), S_OK);
        EXPECT_EQ(position, c.position);
        chart->Release();
        Close(wb);
    }
}

TEST_F(ChartFormatsOnSheet, AChartSheetsSubstreamMakesAChartSheetThatShowsItsChart)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    ASSERT_TRUE(wb->InsertSheetNamed(u"Chart1"));
    const int chartSheet = wb->FindSheetByName(u"Chart1");
    const int worksheet = chartSheet == 0 ? 1 : 0;
    for (const auto& [n, asSheet] : {std::pair{worksheet, false}, std::pair{chartSheet, true}}) {
        CSChartImportInput in = Input();
        in.workbook = wb;
        in.sheet = n;
        in.chartSheet = asSheet;
        Substream s;
        // The CHART record's size, 300 by 200 points in 16.16 fixed point: the chart sheet's print.
        s.add(0x1002, Bytes().zeros(8).u32(300u << 16).u32(200u << 16).b);
        s.add(0x1017, Bytes().u16(0).u16(0).u16(0).b).eof();
        biff::RecordWalker w(s.image, 0);
        ASSERT_TRUE(chartimport::ImportChart(w, in));
        CSDoc& sheet = *wb->GetSheet(n);
        EXPECT_EQ(sheet.IsChartSheet(), asSheet);
        EXPECT_EQ(CSChartView::ShowsSheet(sheet), asSheet) << "the chart view shows its chart";
        EXPECT_EQ(sheet.ChartPageSize(), asSheet ? std::pair(300.0, 200.0) : std::pair(0.0, 0.0));
        // A chart sheet's chart object draws no frame of its own over its chart area's (an
        // embedded chart's object takes its frame from the sheet's drawing).
        if (asSheet) {
            STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
            ASSERT_NE(stub, nullptr);
            const auto& objects = stub->Objects().items();
            ASSERT_FALSE(objects.empty());
            IDrawing* drawing = calcdraw::GetShapeDrawing(objects.front(), stub->Context());
            ASSERT_NE(drawing, nullptr);
            IAttributeSet* set = nullptr;
            ASSERT_TRUE(SUCCEEDED(drawing->GetAttributes(&set)) && set);
            LONG_PTR drawn = -1;
            set->GetAttribute1(508, &drawn);
            EXPECT_EQ(drawn, 0);
            set->Release();
            drawing->Release();
        }
    }
    Close(wb);
}

} // namespace
