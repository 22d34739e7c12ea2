// The data range pages: the data source's settings and the series' names and values.
#include "libs/qvdialogs/chart/ChartDataRangePages.h"

#include "ChartTestSupport.h"
#include "DialogsTestSupport.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>

namespace {

using dlgtest::FakeChart;
using dlgtest::FakeDataSource;
using dlgtest::FakeSeries;

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// The page takes a typed text when the field loses the focus. Focus never moves in these tests, so
// EN_KILLFOCUS is sent by hand after the text is in place.
void Type(CWnd& page, int id, const char16_t* text)
{
    ::SetWindowTextW(::GetDlgItem(page.m_hWnd, id), text);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
}

// BM_CLICK lets the button change its own check state and notify the page, as a mouse click does.
void Click(CWnd& page, int id) { ::SendMessageW(::GetDlgItem(page.m_hWnd, id), BM_CLICK, 0, 0); }

class DataRangeTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
        // Takes out whatever was logged earlier, so that a message found later comes from the
        // running test.
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    // Counts the change messages alone, whatever else the pages send to their host.
    size_t Changes() const { return m_host.Only(QVComDlg::WM_QV_ATTRCHANGED).size(); }
    dlgtest::LogWnd m_host;
};

TEST_F(DataRangeTest, ARangeTheSourceRefusesIsReportedAndKeptOut)
{
    // Declared before the page and so destroyed after it: the page's last release still meets a
    // live object. The other tests keep the same order.
    FakeDataSource own; // the chart server's own source: no ranges
    own.labelRows = 1;
    CChartDataRangePage page;
    ASSERT_TRUE(page.Create(CChartDataRangePage::IDD, &m_host));
    page.SetDataSource(&own);
    EXPECT_EQ(ItemText(page, 55112), u"");
    EXPECT_EQ(page.IsDlgButtonChecked(55113), UINT(BST_CHECKED)) << "series in columns";
    EXPECT_EQ(page.IsDlgButtonChecked(55115), UINT(BST_CHECKED)) << "first row labels";
    EXPECT_EQ(page.IsDlgButtonChecked(55118), UINT(BST_CHECKED)) << "first column data";

    Type(page, 55112, u"Sheet1!A1:C4");
    const auto log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(u"Sheet1!A1:C4 is not valid data range"), std::u16string::npos);
    // A refused range is reported to the user but not to the host, since nothing in the chart
    // changed.
    EXPECT_EQ(Changes(), 0u);

    // Choosing one radio button unchecks its neighbour as well, yet the host must hear of a single
    // change.
    Click(page, 55114);
    EXPECT_EQ(Changes(), 1u) << "rows: one message";
    Click(page, 55117);
    EXPECT_EQ(own.labelCols, 1);
    Click(page, 55116);
    EXPECT_EQ(own.labelRows, 0);
    page.DestroyWindow();
    // Destroying the window does not release the source. The two references are the fake's own and
    // the page object's.
    EXPECT_EQ(own.refs, 2u) << "the page object holds the source until it goes";
}

TEST_F(DataRangeTest, AcceptedRangesAreWrittenOnceAndUnchangedTextNotAtAll)
{
    FakeDataSource sheet;
    sheet.acceptsRange = true;
    sheet.range = u"A1:B3";
    CChartDataRangePage page;
    ASSERT_TRUE(page.Create(CChartDataRangePage::IDD, &m_host));
    page.SetDataSource(&sheet);
    EXPECT_EQ(ItemText(page, 55112), u"A1:B3");
    // Leaving the field with the text the source already holds is no edit. Only the second text
    // differs and reaches the source.
    Type(page, 55112, u"A1:B3");
    Type(page, 55112, u"A1:D9");
    EXPECT_EQ(sheet.range, u"A1:D9");
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
    page.DestroyWindow();
}

TEST_F(DataRangeTest, SeriesListKeepsEachLinesSeries)
{
    FakeDataSource n1, v1, v3, n4;
    n1.PutText(0, 0, u"Sales");
    v1.acceptsRange = true;
    v1.range = u"B2:B5";
    n4.acceptsRange = true;
    n4.range = u"Costs";
    n4.PutText(0, 0, u"Costs");
    FakeSeries s1, s3, s4;
    // Slot 0 of a series is its name source and slot 1 its values.
    s1.sources[0] = &n1;
    s1.sources[1] = &v1;
    s3.sources[1] = &v3; // no name source, no values text
    s4.sources[0] = &n4;
    FakeChart chart;
    chart.series = {&s1, nullptr, &s3, &s4}; // the second cannot be had

    CChartDataRangeAdvPage page;
    ASSERT_TRUE(page.Create(CChartDataRangeAdvPage::IDD, &m_host));
    page.SetSeries(&chart.collection);
    HWND list = ::GetDlgItem(page.m_hWnd, 55120);
    // Four series with one that cannot be had give three lines, so line numbers and series numbers
    // part after the first line.
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    WCHAR line[64];
    ::SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::u16string(line), u"Series 3");

    // The third line is the fourth series.
    ::SendMessageW(list, LB_SETCURSEL, 2, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the page would go on showing the previous series
    // without this message.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55120, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(ItemText(page, 55121), u"Costs");
    Type(page, 55121, u"COSTS");
    EXPECT_EQ(n4.range, u"Costs") << "a change of case only writes nothing";
    Type(page, 55121, u"Expenses");
    EXPECT_EQ(n4.range, u"Expenses");
    EXPECT_EQ(Changes(), 1u);

    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55120, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    // This name source has no range text, so the page falls back to the value in its cell (0, 0).
    EXPECT_EQ(ItemText(page, 55121), u"Sales") << "the name source's first value";
    EXPECT_EQ(ItemText(page, 55122), u"B2:B5");
    Type(page, 55122, u"C2:C5");
    EXPECT_EQ(v1.range, u"C2:C5");
    Type(page, 55119, u"A2:A5");
    // The count rose from 1 to 2 through the new values range alone. Typing in 55119 added
    // nothing.
    EXPECT_EQ(Changes(), 2u) << "the category labels are not written";

    ::SendMessageW(list, LB_SETCURSEL, 1, 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55120, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    Type(page, 55122, u"D1:D4");
    EXPECT_EQ(Changes(), 2u) << "a series without a values text is left alone";
    page.DestroyWindow();
}

} // namespace
