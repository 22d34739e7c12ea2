// Charts openpyxl writes into a workbook, read by the chart bridge into the chart server's charts
// and written back in their place: openpyxl opens the rewritten workbook and finds the same
// charts (kind, grouping, series count, the kinds of their axes, the form of their X values): a
// scatter chart went out with a category axis, and openpyxl refused the workbook ("expected
// NumericAxis"), and with its X values as text, which readers plot at 1, 2, 3.
#include "shared/dgxio/chart/ChartBridge.h"
#include "shared/dgxio/chart/ChartData.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/ch_ct.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace ch = msox::ooxml::dml::_2006::ch;

// A host that reads into and writes from one chart, with the parts' literal data.
class Host : public dgxio::COOXMLChart {
public:
    Host(ch::C_CT_ChartSpace* space, IQVChart* chart) : COOXMLChart(space), m_chart(chart) {}

protected:
    IQVDataSource* data_from_text(int kind, std::u16string_view text) override
    {
        return kind == 1 ? dgxio::data_source_of_text(text) : nullptr;
    }
    IQVDataSource* data_from_values(std::span<VARIANT> values) override { return dgxio::data_source_of_values(values); }
    IQVChart* get_chart() override
    {
        m_chart->Type(qvColumn, qvDefault);
        m_chart->AddRef();
        return m_chart;
    }
    ch::C_CT_SerTx* series_text(IQVChartSeries* s) override { return dgxio::series_name_literal(chart_space(), s); }
    ch::C_CT_AxDataSource* series_categories(IQVChartSeries* s) override
    {
        return dgxio::series_category_literals(chart_space(), s);
    }
    ch::C_CT_NumDataSource* series_values(IQVChartSeries* s) override
    {
        return dgxio::series_number_literals(chart_space(), s, 1);
    }
    ch::C_CT_NumDataSource* series_sizes(IQVChartSeries* s) override
    {
        return dgxio::series_number_literals(chart_space(), s, 3);
    }

private:
    IQVChart* m_chart;
};

class ChartPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() / ("dgxio-charts-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        s_ready = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            s_ready = s_ready && reg && reg() == S_OK;
        }
    }
    static void TearDownTestSuite()
    {
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    static std::string run(const std::string& command, int& status)
    {
        const std::filesystem::path log = s_dir / "log";
        status = WEXITSTATUS(std::system((command + " > '" + log.string() + "' 2>&1").c_str()));
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static inline std::filesystem::path s_dir;
    static inline bool s_ready = false;
};

TEST_F(ChartPeer, RewrittenWorkbookOpensInOpenpyxlWithTheSameCharts)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    if (!s_ready)
        GTEST_SKIP() << "the chart server is not built beside the tests";
    const std::string peers = std::string(QV_SOURCE_ROOT) + "/shared/dgxio/chart/tests/peers/";
    int status = 0;
    std::string out = run("/usr/bin/timeout 120 /usr/bin/python3 " + peers + "make_xlsx.py '" + s_dir.string() + "'", status);
    if (status == 2)
        GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;
    const std::filesystem::path book = s_dir / "charts.xlsx", rewritten = s_dir / "rewritten.xlsx";
    const std::string before =
        run("/usr/bin/timeout 120 /usr/bin/python3 " + peers + "read_xlsx.py '" + book.string() + "'", status);
    ASSERT_EQ(status, 0) << before;
    ASSERT_EQ(before, "barChart stacked 2 catAx valAx -\nlineChart standard 2 catAx valAx -\npieChart - 2 - - -\n"
                      "scatterChart - 2 valAx valAx numbers\n");

    std::filesystem::copy_file(book, rewritten);
    {
        pkgzip::PackagePtr package = pkgzip::zip_package(qvwin::FromLinuxPath(rewritten.string()));
        ASSERT_TRUE(package && package->is_open());
        for (const char16_t* name :
             {u"/xl/charts/chart1.xml", u"/xl/charts/chart2.xml", u"/xl/charts/chart3.xml", u"/xl/charts/chart4.xml"}) {
            pkgzip::Part* part = package->part(pkgzip::URI(name));
            ASSERT_NE(part, nullptr);
            xmlbind::stream_ptr stream = part->stream();
            xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
            std::string xml;
            {
                IQVChart* chart = nullptr;
                ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                           reinterpret_cast<void**>(&chart)),
                          S_OK);
                stream->seek(0);
                xmlbind::impl::IOCONTEXT in{};
                auto* read = static_cast<ch::C_CT_ChartSpace*>(xmlbind::sax::load_element(io, &in, *stream));
                EXPECT_TRUE(Host(read, chart).import_chart());
                auto* space = ch::C_CT_ChartSpace::create(io->ct_scope());
                space->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/chart", u"c", u"chartSpace");
                EXPECT_TRUE(Host(space, chart).export_chart(chart));
                chart->Release();
                xmlbind::Stream written;
                xmlbind::impl::IOCONTEXT w{};
                EXPECT_TRUE(xmlbind::sax::save_element(io, &w, nullptr, space, written));
                xml.assign(written.content().begin(), written.content().end());
            }
            io->destroy();
            ASSERT_FALSE(xml.empty());
            const std::string original(stream->content().begin(), stream->content().end());
            EXPECT_NE(xml, original) << "the part is ours, not openpyxl's";
            EXPECT_NE(xml.find("<c:ser>"), std::string::npos) << xml;
            // Writing over the part keeps bytes past the end: white space after the root fills them.
            if (xml.size() < stream->size())
                xml.append(size_t(stream->size() - xml.size()), ' ');
            stream->seek(0);
            stream->write(xml);
        }
        ASSERT_TRUE(package->commit() & 1);
    }
    const std::string after =
        run("/usr/bin/timeout 120 /usr/bin/python3 " + peers + "read_xlsx.py '" + rewritten.string() + "'", status);
    ASSERT_EQ(status, 0) << after;
    EXPECT_EQ(after, before);
}

} // namespace
