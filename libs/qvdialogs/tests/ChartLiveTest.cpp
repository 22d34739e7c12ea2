// The chart pages against a live chart made by the chart server: every call must land on the
// member the chart has in that slot, so what a page shows and writes is read back through the
// chart's own interfaces.
#include "libs/qvdialogs/chart/AxisStyleDlg.h"
#include "libs/qvdialogs/chart/ChartDataRangePages.h"
#include "libs/qvdialogs/chart/ChartGridDlg.h"
#include "libs/qvdialogs/chart/ChartScalePages.h"
#include "libs/qvdialogs/chart/ChartTypePages.h"

#include "DialogsTestSupport.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/mfc/AfxResource.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"

#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

class ChartLiveTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        std::random_device rd;
        // The process id and a random number keep test runs at the same time out of each other's
        // configuration. The variable is set before the modules are loaded, so that they find it
        // from the start.
        m_dir = std::filesystem::temp_directory_path() /
                ("qvdialogs-chart-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE module = LoadLibraryW(name);
            // Skipping in SetUp leaves out the test body but still runs TearDown, which therefore
            // has to cope with a chart and a host that were never made.
            if (!module)
                GTEST_SKIP() << "the chart server or what it draws with is not in this build";
            // Remembered before the registration is tried, so a module is freed even if one of the
            // checks below fails.
            m_modules.push_back(module);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
        }
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"Qvchart.QVChart", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                   reinterpret_cast<void**>(&m_chart)),
                  S_OK);
        IQVDataSource* data = nullptr;
        ASSERT_EQ(m_chart->get_Data(&data), S_OK);
        ASSERT_TRUE(data);
        for (LONG c = 0; c < 3; ++c)
            for (LONG r = 0; r < 4; ++r) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_R8;
                // Column c, row r holds 10 * (c + 1) + r, from 10 at (0, 0) to 33 at (2, 3). The
                // data sheet test relies on these two.
                v.dblVal = 10.0 * (c + 1) + r;
                data->SetValue(c, r, v);
            }
        // get_Data handed out a reference that belongs to the caller.
        data->Release();
        ASSERT_EQ(m_chart->Type(qvColumn, qvDefault), S_OK); // builds the chart
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
        TestPumpMessages();
        // The chart is released while the module with its code is still loaded. The modules then
        // go in the reverse of their loading order, and COM is closed last.
        if (m_chart)
            m_chart->Release();
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            FreeLibrary(*it);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_dir, ec);
    }
    // The caller owns the returned reference and has to release it. The result is null if the
    // chart gave no axis, so the tests check it first.
    IQVChartAxis* ValueAxis()
    {
        IQVChartAxis* axis = nullptr;
        EXPECT_EQ(m_chart->get_ValueAxis(&axis), S_OK);
        return axis;
    }
    static void Click(CWnd& page, int id)
    {
        // Sends only the notification and leaves the button's check state alone. A test whose page
        // reads that state has to set it first.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }
    static void Leave(CWnd& page, int id, const char16_t* text)
    {
        ::SetWindowTextW(::GetDlgItem(page.m_hWnd, id), text);
        // Setting the text alone does not count as leaving the field. This message does.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }

    std::filesystem::path m_dir;
    std::vector<HMODULE> m_modules;
    IQVChart* m_chart = nullptr;
    dlgtest::LogWnd m_host;
};

TEST_F(ChartLiveTest, ScalePageReadsAndWritesTheValueAxis)
{
    IQVChartAxis* axis = ValueAxis();
    ASSERT_TRUE(axis);
    // The automatic maximum is turned off before 150 is put, so the page meets a value set by
    // hand.
    ASSERT_EQ(axis->put_MaxValueIsAuto(0), S_OK);
    ASSERT_EQ(axis->put_MaxValue(150.0), S_OK);
    {
        CChartScaleY page;
        page.SetAxis(axis);
        ASSERT_TRUE(page.Create(CChartScaleY::IDD, &m_host));
        EXPECT_EQ(ItemText(page, 55132), u"150");
        EXPECT_EQ(page.IsDlgButtonChecked(55124), UINT(BST_UNCHECKED)) << "the maximum is typed";
        ::SendMessageW(::GetDlgItem(page.m_hWnd, 55125), BM_CLICK, 0, 0); // the major unit typed
        Leave(page, 55133, u"25");
        ::SendMessageW(::GetDlgItem(page.m_hWnd, 55124), BM_CLICK, 0, 0); // the maximum automatic
        page.DestroyWindow();
    }
    // Read from the axis after the page is gone, so the values prove what was written and not what
    // the page showed.
    float major = 0;
    LONG automatic = 0;
    EXPECT_EQ(axis->get_MajorUnit(&major), S_OK);
    EXPECT_EQ(major, 25.0f);
    EXPECT_EQ(axis->get_MaxValueIsAuto(&automatic), S_OK);
    // Switching the maximum back to automatic reaches the axis, which stood at 0 before the page
    // opened.
    EXPECT_EQ(automatic, 1);
    axis->Release();
}

TEST_F(ChartLiveTest, AxisStylePagePutsTickMarksGridlinesAndTitle)
{
    IQVChartAxis* axis = ValueAxis();
    ASSERT_TRUE(axis);
    ASSERT_EQ(axis->put_MajorTickMarks(QVTickMarkInside), S_OK);
    {
        QVComDlg::CAxisStyleDlg page(&m_host);
        page.SetAxis(axis);
        ASSERT_TRUE(page.Create(QVComDlg::CAxisStyleDlg::IDD, &m_host));
        page.ReinitDialog();
        EXPECT_EQ(page.IsDlgButtonChecked(55139), UINT(BST_CHECKED)) << "inside";
        Click(page, 55141); // major marks cross
        // The helper's click does not toggle the box, so it is checked here before the page is
        // told.
        page.CheckDlgButton(55151, BST_CHECKED);
        Click(page, 55151); // minor gridlines on
        Leave(page, 55153, u"Revenue");
        page.DestroyWindow();
    }
    LONG mark = 0, minor = 0;
    EXPECT_EQ(axis->get_MajorTickMarks(&mark), S_OK);
    EXPECT_EQ(mark, QVTickMarkCross);
    EXPECT_EQ(axis->get_HasMinorGridlines(&minor), S_OK);
    EXPECT_EQ(minor, 1);
    BSTR title = nullptr;
    EXPECT_EQ(axis->get_Title(&title), S_OK);
    // A BSTR may be null for an empty string, so it is replaced before the comparison. The caller
    // owns it and frees it below.
    EXPECT_EQ(std::u16string(title ? title : u""), u"Revenue");
    SysFreeString(title);
    axis->Release();
}

TEST_F(ChartLiveTest, TypeAndSeriesPagesFollowTheChart)
{
    // Gives the chart a type other than the column chart from SetUp, so the selected line must
    // come from the chart.
    ASSERT_EQ(m_chart->Type(qvScatter, qvScatterWithLines), S_OK);
    {
        CChartStandardTypesPage page;
        page.SetChart(m_chart);
        ASSERT_TRUE(page.Create(CChartStandardTypesPage::IDD, &m_host));
        EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55077), LB_GETCURSEL, 0, 0), 5);
        page.DestroyWindow();
    }
    IQVChartSeriesCollection* series = nullptr;
    ASSERT_EQ(m_chart->get_Series(&series), S_OK);
    LONG count = 0;
    ASSERT_EQ(series->get_Count(&count), S_OK);
    ASSERT_GT(count, 0);
    CChartDataRangeAdvPage page;
    ASSERT_TRUE(page.Create(CChartDataRangeAdvPage::IDD, &m_host));
    page.SetSeries(series);
    // The expected number comes from the chart itself, so the page may neither drop a series nor
    // add one.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55120), LB_GETCOUNT, 0, 0), LRESULT(count));
    page.DestroyWindow();
    series->Release();
}

// The data sheet over the chart's own source shows its cells.
TEST_F(ChartLiveTest, DataSheetShowsTheChartsOwnSource)
{
    static bool linked = (InitQvctrlsDLL(), true);
    (void)linked;
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(GetLangMan().resourceLibrary);
    IQVDataSource* data = nullptr;
    ASSERT_EQ(m_chart->get_Data(&data), S_OK);
    {
        // The inner block ends the sheet's life before the test gives up its own reference to the
        // data.
        CChartGridDlg sheet;
        sheet.SetDataSource(data, m_chart);
        ASSERT_TRUE(sheet.Create(CChartGridDlg::IDD, &m_host));
        CGridCtrl& g = sheet.Grid();
        // This source has no label rows or columns, so its cell (0, 0) appears right beside the
        // headers, and (2, 3) becomes grid cell (4, 3).
        EXPECT_EQ(g.GetItemText(1, 1), CString(u"10.00"));
        EXPECT_EQ(g.GetItemText(4, 3), CString(u"33.00"));
        EXPECT_EQ(g.GetItemText(1, 4), CString(u"")) << "three columns only";
        sheet.DestroyWindow();
    }
    data->Release();
    AfxSetResourceHandle(old);
}

} // namespace
