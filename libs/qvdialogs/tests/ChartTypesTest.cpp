// The chart type page: types, sub-type pictures, the picked sub-type told to the parent.
#include "libs/qvdialogs/chart/ChartTypePages.h"

#include "ChartTestSupport.h"
#include "DialogsTestSupport.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/mfcui/DialogControls.h"

namespace {

using dlgtest::FakeChart;

// The buffer starts zeroed, so a missing control gives an empty string. Text over 255 characters
// is cut.
std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// The page is a child of m_host, which logs the private messages it receives. Tests act on the
// page and then read both its controls and that log.
class ChartTypesTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // A function-local static runs its initialiser once, so the library is set up by the first
        // test and not again by later ones.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
        m_chart.type = 5;
        m_chart.subType = 0;
        // The chart is handed over before Create, because the tests expect its type and sub-type
        // to be selected as soon as the page exists.
        m_page.SetChart(&m_chart);
        ASSERT_TRUE(m_page.Create(CChartStandardTypesPage::IDD, &m_host));
        m_page.ShowWindow(SW_SHOW);
        TestPumpMessages();
        // Messages sent during creation are dropped, so that Picked() counts what the test itself
        // caused.
        m_host.received.clear();
    }
    void TearDown() override
    {
        m_page.DestroyWindow();
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    // A click on the picture in the row and column of the grid.
    void ClickPicture(int row, int column)
    {
        // RCToClient takes the column as x and the row as y, the reverse of this helper's
        // parameter order.
        const CRect cell = m_page.Grid().RCToClient(CPoint(column, row));
        TestInputMouseAt(m_page.Grid().m_hWnd, WM_LBUTTONDOWN, cell.CenterPoint().x, cell.CenterPoint().y);
        TestInputMouseAt(m_page.Grid().m_hWnd, WM_LBUTTONUP, cell.CenterPoint().x, cell.CenterPoint().y);
        TestPumpMessages();
    }
    std::vector<dlgtest::Received> Picked() const { return m_host.Only(QVComDlg::WM_QV_CHARTSUBTYPE); }
    dlgtest::LogWnd m_host;
    FakeChart m_chart;
    CChartStandardTypesPage m_page;
};

TEST_F(ChartTypesTest, ListsTheNineTypesAndPreselectsTheCharts)
{
    HWND list = ::GetDlgItem(m_page.m_hWnd, 55077);
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 9);
    WCHAR text[64];
    ::SendMessageW(list, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"XY(Scatter)");
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(ItemText(m_page, 55097), u"Scatter Chart");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(m_page.m_hWnd, 55078))) << "the grid takes the placeholder's place";
}

TEST_F(ChartTypesTest, PickingTheThirdScatterPictureReports1282)
{
    ClickPicture(2, 1); // one picture, an empty row, then two
    auto picked = Picked();
    ASSERT_EQ(picked.size(), 1u);
    // The type is in the high byte and the sub-type in the low one: 5 * 256 + 2 = 1282.
    EXPECT_EQ(picked[0].wParam, WPARAM(5 * 256 + 2));
    EXPECT_EQ(picked[0].lParam, reinterpret_cast<LPARAM>(m_page.m_hWnd));
    EXPECT_EQ(ItemText(m_page, 55097), u"Scatter Chart with data points connected by lines");
    ClickPicture(2, 1);
    EXPECT_EQ(Picked().size(), 1u) << "the selected picture again sends nothing";
}

TEST_F(ChartTypesTest, ColumnsHaveFifteenPicturesAndPiesTwo)
{
    HWND list = ::GetDlgItem(m_page.m_hWnd, 55077);
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Without it
    // the page would still show the scatter pictures.
    m_page.SendMessage(WM_COMMAND, MAKEWPARAM(55077, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ClickPicture(3, 1);
    auto picked = Picked();
    ASSERT_EQ(picked.size(), 1u);
    // Type 0 adds nothing, which leaves sub-type 10. That fits three pictures to a row: 3 * 3 + 1.
    EXPECT_EQ(picked[0].wParam, WPARAM(10));
    EXPECT_EQ(ItemText(m_page, 55097), u"Stacked Cylinder Chart");

    EXPECT_EQ(m_page.ReinitDialog(3, 1), 1);
    EXPECT_EQ(ItemText(m_page, 55097), u"Exploded Pie Chart");
    int column = -1, row = -1;
    // GetSelection fills the column first. Both start at -1, so a value left unset fails the
    // checks.
    m_page.Grid().GetSelection(column, row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    m_page.ReinitDialog(3, 7);
    EXPECT_EQ(ItemText(m_page, 55097), u"") << "a sub-type without a picture has no description";
}

// This test does without the fixture: the page has neither a chart nor a window, and ReinitDialog
// must still return 0.
TEST(ChartTypesPage, WithoutAChartNothingIsPreselected)
{
    CChartStandardTypesPage page;
    EXPECT_EQ(page.ReinitDialog(), 0);
}

} // namespace

#include "platform/gdi/Gdi.h"
#include "platform/user/UserResource.h"

namespace {

TEST_F(ChartTypesTest, EverySubTypeHasItsPictureInTheLanguageLibrary)
{
    HMODULE module = GetLangMan().resourceLibrary;
    ASSERT_NE(module, nullptr);
    // The range covers 46 ids, both ends included. A missing picture ends the test and names its
    // id.
    for (UINT id = 16349; id <= 16394; ++id) {
        auto* picture = static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(WORD(id)), IMAGE_BITMAP, 64, 64, 0));
        ASSERT_NE(picture, nullptr) << id;
        BITMAP info{};
        ::GetObjectW(picture, sizeof info, &info);
        EXPECT_GT(info.bmWidth, 0) << id;
        ::DeleteObject(picture);
    }
}

TEST_F(ChartTypesTest, TheSubTypeGridShowsItsPictures)
{
    // Pending painting is done now, so the saved picture shows the grid's current content.
    m_page.Grid().UpdateWindow();
    // ColoursInPng returns 0 when saving or loading fails, so this one comparison covers those
    // failures too.
    EXPECT_GT(dlgtest::ColoursInPng(m_page.Grid().m_hWnd, "qvdialogs-chart-types.png"), 3u);
}

} // namespace
