// Charts of the files that LibreOffice and gnumeric write from an openpyxl workbook, read as
// descriptions and as charts of the sheet.
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/views/ChartView.h"
#include "platform/com/OcIdl.h"
#include "platform/gdi/Gdi.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using booktest::Shell;

// Shared steps of the peer tests. SetUp has openpyxl write one workbook with four charts, a test
// has LibreOffice or gnumeric turn it into an .xls, Open reads that through the importer and
// gathers the chart descriptions, and Check compares them with what the script asked for. A
// missing tool or an unwritten file skips the test instead of failing it.
class ChartPeers : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSExcelExchange::ResetForTesting();
        // GTEST_SKIP returns from SetUp, and the test body is then not run, but TearDown still is.
        // It must therefore cope with a fixture that was set up only this far.
        if (access("/usr/bin/python3", X_OK) != 0 ||
            Shell("/usr/bin/python3 -c 'import openpyxl' && echo ok").find("ok") == std::string::npos)
            GTEST_SKIP() << "python3-openpyxl is missing";
        // Set only once Python is known to work, so an empty folder tells TearDown that there is
        // nothing to delete.
        folder = TempPath("charts");
        std::filesystem::create_directories(folder);
        const std::string script = folder + "/make.py";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the shell runs it.
        std::ofstream(script) << R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, LineChart, PieChart, DoughnutChart, Reference
wb = Workbook()
ws = wb.active
ws.title = "Data"
rows = [("Item", "North", "South"), ("A", 3, 5), ("B", 4, 2), ("C", 6, 1), ("D", 2, 7)]
for r in rows:
    ws.append(r)
data = Reference(ws, min_col=2, min_row=1, max_col=3, max_row=5)
cats = Reference(ws, min_col=1, min_row=2, max_row=5)
bar = BarChart(); bar.type = "bar"; bar.grouping = "stacked"; bar.overlap = 100
bar.title = "Stacked"; bar.add_data(data, titles_from_data=True); bar.set_categories(cats)
ws.add_chart(bar, "E1")
line = LineChart(); line.title = "Lines"; line.add_data(data, titles_from_data=True); line.set_categories(cats)
for s in line.series:
    s.marker.symbol = "circle"
ws.add_chart(line, "E20")
pie = PieChart(); pie.title = "Pie"
pie.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True); pie.set_categories(cats)
ws.add_chart(pie, "N1")
ring = DoughnutChart(); ring.title = "Ring"
ring.add_data(Reference(ws, min_col=3, min_row=1, max_row=5), titles_from_data=True); ring.set_categories(cats)
ws.add_chart(ring, "N20")
wb.save(sys.argv[1])
)";
        xlsx = folder + "/charts.xlsx";
        Shell("/usr/bin/python3 '" + script + "' '" + xlsx + "'");
        // The script's exit status is not looked at; the file it should have written is the test
        // of success.
        if (access(xlsx.c_str(), R_OK) != 0)
            GTEST_SKIP() << "openpyxl wrote nothing";
    }
    void TearDown() override
    {
        // Open clears the observer itself. This covers an exception thrown inside it, which would
        // leave the observer holding a reference to a vector that is gone.
        chartimport::SetImportObserverForTesting({});
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
        BookTest::TearDown();
    }
    // The .xlsx as LibreOffice writes it in .xls form; empty when it did not.
    std::string ByLibreOffice()
    {
        const std::string profile = folder + "/profile";
        booktest::SofficeConvert(profile, {xlsx}, booktest::kExcel97, folder);
        // LibreOffice names its output after the input's stem, so charts.xlsx becomes charts.xls
        // in the output folder.
        const std::string xls = folder + "/charts.xls";
        return access(xls.c_str(), R_OK) == 0 ? xls : std::string();
    }
    // Returns the descriptions in the order the importer reports them while the document opens. A
    // failed open is only an EXPECT, since ASSERT cannot be used in a function that returns a
    // value; the charts gathered until then are still returned.
    std::vector<CSImportedChart> Open(const std::string& xls)
    {
        std::vector<CSImportedChart> charts;
        // The lambda holds charts by reference and copies each description into it, so it must be
        // taken out again before this function returns.
        chartimport::SetImportObserverForTesting([&](const CSImportedChart& c) { charts.push_back(c); });
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
        Close(wb);
        chartimport::SetImportObserverForTesting({});
        return charts;
    }
    void Check(const std::vector<CSImportedChart>& charts, const std::string& peer)
    {
        // Ends Check only, not the test that called it.
        ASSERT_EQ(charts.size(), 4u) << peer;
        std::vector<std::pair<int, std::string>> kinds;
        for (const CSImportedChart& c : charts) {
            kinds.emplace_back(c.type, booktest::U8(c.title));
            // Must be fatal, because series[0] is read just below.
            ASSERT_FALSE(c.series.empty()) << peer;
            const std::string values = booktest::U8(c.series[0].values);
            EXPECT_NE(values.find("Data"), std::string::npos) << peer << " " << values;
            // The first row of the data holds the series titles, so the values begin in row 2.
            // Neither the sheet name nor a column letter has a digit, so a 2 can only come from
            // the cell reference.
            EXPECT_NE(values.find("2"), std::string::npos) << peer << " " << values;
            EXPECT_TRUE(c.hasLegend) << peer;
        }
        // Sorted by kind and then title, so the order in which a peer writes the charts does not
        // matter.
        std::sort(kinds.begin(), kinds.end());
        // The script's bars lie on their side, which makes them kind 1; upright columns would be
        // kind 0. The doughnut is kind 6, apart from the pie's 3.
        const std::vector<std::pair<int, std::string>> expected{{1, "Stacked"}, {2, "Lines"}, {3, "Pie"}, {6, "Ring"}};
        EXPECT_EQ(kinds, expected) << peer;
        for (const CSImportedChart& c : charts) {
            if (c.type == 1) {
                EXPECT_EQ(c.subType, 1) << peer << ": stacked";
            }
            if (c.type == 2) {
                // The script gives both lines a circle marker. A series that hid its markers would
                // make the subtype 0.
                EXPECT_EQ(c.subType, 3) << peer << ": markers";
                EXPECT_EQ(c.series.size(), 2u) << peer;
            }
        }
    }

    std::string folder, xlsx;
};

TEST_F(ChartPeers, LibreOfficeChartsImportWithTheirKindsSeriesTitlesAndLegends)
{
    // Looked for here and not in SetUp, so that the gnumeric test can still run without
    // LibreOffice.
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    const std::string xls = ByLibreOffice();
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    Check(Open(xls), "/usr/bin/soffice");
}

TEST_F(ChartPeers, GnumericChartsImportWithTheirKindsSeriesTitlesAndLegends)
{
    if (access("/usr/bin/ssconvert", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/ssconvert";
    const std::string xls = folder + "/gnumeric.xls";
    Shell("/usr/bin/ssconvert --export-type=Gnumeric_Excel:excel_biff8 '" + xlsx + "' '" + xls + "'");
    if (access(xls.c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/ssconvert did not convert";
    std::vector<CSImportedChart> charts = Open(xls);
    if (charts.empty()) {
        // gnumeric does not take openpyxl's drawings from the .xlsx; it reads LibreOffice's .xls
        // charts and writes them with its own writer.
        const std::string lo = access("/usr/bin/soffice", X_OK) == 0 ? ByLibreOffice() : std::string();
        if (lo.empty())
            GTEST_SKIP() << "/usr/bin/ssconvert wrote no charts from the .xlsx";
        // Writes over the first conversion's output. If it leaves that file as it was, Open finds
        // no charts again and Check fails on the count.
        Shell("/usr/bin/ssconvert --export-type=Gnumeric_Excel:excel_biff8 '" + lo + "' '" + xls + "'");
        charts = Open(xls);
    }
    Check(charts, "/usr/bin/ssconvert");
}

// With the chart server registered, the charts become chart objects of the sheet's drawing
// layer with their kinds and series.
class ChartPeersOnSheet : public ChartPeers {
protected:
    // Registration is done once for the whole suite. Each test looks at s_ready first and skips
    // when it failed.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    static inline bool s_ready = false;
};

TEST_F(ChartPeersOnSheet, LibreOfficeChartsBecomeChartsOfTheSheet)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    const std::string xls = ByLibreOffice();
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_NE(stub, nullptr);
    const qvo::ctx::c_ctx c = stub->Context();
    std::vector<std::pair<int, LONG>> charts;
    for (const auto& o : stub->Objects().items()) {
        IQVChart* chart = calcdraw::GetDrawingChart(o, c);
        if (!chart)
            continue;
        // Starts at zero, so a failed call gives kind 0, which is not among the expected ones.
        qvChartType type{};
        chart->get_ChartType(&type);
        IQVChartSeriesCollection* series = nullptr;
        LONG count = 0;
        if (SUCCEEDED(chart->get_Series(&series)) && series) {
            series->get_Count(&count);
            series->Release();
        }
        charts.emplace_back(int(type), count);
        // Each chart handed out by GetDrawingChart is released here, before the workbook closes.
        chart->Release();
    }
    std::sort(charts.begin(), charts.end());
    // Pairs of kind and series count. The bar and line charts take both data columns, North and
    // South; the pie and the doughnut were given one column each.
    const std::vector<std::pair<int, LONG>> expected{{1, 2}, {2, 2}, {3, 1}, {6, 1}};
    EXPECT_EQ(charts, expected);
    Close(wb);
}

// A chart bound to cells of a later sheet shows them as they are once the workbook is read: its
// stacked 3-D columns' value axis runs over the stacks and its text categories keep their first
// cell. Placed while the sheet was read, the chart scaled its axis to empty cells (0 to 1, the
// columns clipped at its top) and took the first category, read later, for a label.
TEST_F(ChartPeersOnSheet, ChartsOfDataOnALaterSheetScaleToItsCells)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    const std::string script = folder + "/later.py";
    // The chart stands on Summary, the first sheet, while its cells are on Data, the second. Each
    // of the rows 2 and 3 is a series, and row 1 from column B on holds the categories.
    std::ofstream(script) << R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart3D, Reference
wb = Workbook()
ws = wb.active
ws.title = "Summary"
data = wb.create_sheet("Data")
for r in [("", "w1", "w2", "w3"), ("Gas", 16000, 21000, 18000), ("Power", 8000, 4000, 5000)]:
    data.append(r)
chart = BarChart3D(); chart.grouping = "stacked"; chart.overlap = 100
for row in (2, 3):
    chart.add_data(Reference(data, min_col=2, max_col=4, min_row=row), from_rows=True, titles_from_data=False)
chart.set_categories(Reference(data, min_col=2, max_col=4, min_row=1))
ws.add_chart(chart, "A1")
wb.save(sys.argv[1])
)";
    const std::string later = folder + "/later.xlsx";
    Shell("/usr/bin/python3 '" + script + "' '" + later + "'");
    if (access(later.c_str(), R_OK) != 0)
        GTEST_SKIP() << "openpyxl wrote nothing";
    booktest::SofficeConvert(folder + "/profile", {later}, booktest::kExcel97, folder);
    const std::string xls = folder + "/later.xls";
    if (access(xls.c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
    const int summary = wb->FindSheetByName(u"Summary");
    ASSERT_GE(summary, 0);
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(summary));
    ASSERT_NE(stub, nullptr);
    IQVChart* chart = nullptr;
    // Stops asking once a chart is found, so only one reference is held and has to be released.
    for (const auto& o : stub->Objects().items())
        if (!chart)
            chart = calcdraw::GetDrawingChart(o, stub->Context());
    ASSERT_NE(chart, nullptr);
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    // Neither value can pass the checks below, so a call that fails without setting them is
    // noticed.
    double low = -1, high = -1;
    axis->get_MinValue(&low);
    axis->get_MaxValue(&high);
    axis->Release();
    EXPECT_DOUBLE_EQ(low, 0);
    EXPECT_GE(high, 25000) << "the highest stack, 16000 + 8000 and 21000 + 4000";
    // The stacks are 24000, 25000 and 23000. The limits leave room for a rounded top, yet an axis
    // fitted to the largest single value, 21000, would fall short.
    EXPECT_LE(high, 30000);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(index, &series), S_OK);
    IQVDataSource* categories = nullptr;
    ASSERT_TRUE(SUCCEEDED(series->get_Data(2, &categories)) && categories);
    LONG count = 0;
    categories->ColumnCount(&count);
    std::string first;
    VARIANT v;
    VariantInit(&v);
    categories->ValueOf(0, 0, &v);
    // A value that is not text leaves first empty, and the comparison with w1 then fails.
    if (v.vt == VT_BSTR)
        first = booktest::U8(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
    // Frees the string, which has been copied into first by now.
    VariantClear(&v);
    // Columns B to D give three categories. Had the first been taken for a label, two would be
    // left, beginning with w2.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, "w1");
    categories->Release();
    series->Release();
    all->Release();
    chart->Release();
    Close(wb);
}

TEST_F(ChartPeersOnSheet, LibreOfficeChartFramesTakeTheirChartsInPlace)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    const std::string xls = ByLibreOffice();
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
    CSDoc& sheet = *wb->GetSheet(0);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    ASSERT_NE(stub, nullptr);
    const qvo::ctx::c_ctx c = stub->Context();
    // Each frame the file anchors became its chart: no frame is left beside the charts, and each
    // chart lies at its anchor cell (E1, E20, N1, N20).
    std::vector<std::pair<double, double>> corners;
    for (const auto& o : stub->Objects().items()) {
        IQVChart* chart = calcdraw::GetDrawingChart(o, c);
        // Not fatal, so the remaining objects are still looked at and the workbook is still
        // closed.
        EXPECT_TRUE(chart) << "an object other than a chart";
        if (chart)
            chart->Release();
        auto p = qvo::query<qvo::I_properties>(o);
        EXPECT_TRUE(p && p->has_property(c, calcdraw::prop_ole_placeholder)) << "the chart is the file's frame";
        const qvo::DRect r = qvo::query<qvo::I_anchor>(o)->get_rect(c);
        corners.emplace_back(r.x0, r.y0);
    }
    std::sort(corners.begin(), corners.end());
    // Zero-based column and row of E1, E20, N1 and N20, in the order the sort gives: by left edge,
    // then by top.
    const std::pair<int, int> anchors[] = {{4, 0}, {4, 19}, {13, 0}, {13, 19}};
    // Fatal, since the loop indexes anchors by the number of corners.
    ASSERT_EQ(corners.size(), std::size(anchors));
    for (size_t i = 0; i < corners.size(); ++i) {
        // Compared with the cell's start as this sheet's own columns place it, with a tolerance of
        // one unit.
        EXPECT_NEAR(corners[i].first, calcdraw::ColumnStart(anchors[i].first, sheet), 1.0) << i;
        EXPECT_NEAR(corners[i].second, calcdraw::RowStart(anchors[i].second, sheet), 1.0) << i;
    }
    Close(wb);
}

} // namespace
