// The chart's data sheet: filled from a data source or from a chart's series, edits written back.
#include "libs/qvdialogs/chart/ChartGridDlg.h"

#include "ChartTestSupport.h"
#include "DialogsTestSupport.h"
#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WFormat.h"

#include <algorithm>

namespace {

using dlgtest::FakeChart;
using dlgtest::FakeDataSource;
using dlgtest::FakeSeries;

// Opens a protected member or two for the tests.
class SheetUnderTest : public CChartGridDlg {
public:
    using CChartGridDlg::CChartGridDlg;
    using CChartGridDlg::UpdateFixRows;
    // What the grid tells its parent around an edit of a cell.
    void Edit(int row, int col, const char16_t* text)
    {
        // Keeps the order of a real edit: the begin message goes out while the cell still holds
        // its old text, then come the new text and the modified mark, and the end message last.
        // The dialog handles the write-back from these two messages.
        Notify(LVN_BEGINLABELEDITW, row, col);
        Grid().SetItemText(row, col, text);
        Grid().SetModified(TRUE, row, col);
        Notify(LVN_ENDLABELEDITW, row, col);
    }

private:
    void Notify(UINT code, int row, int col)
    {
        // A local structure is enough because SendMessage returns only after the dialog has
        // handled it. The grid's id stands both in the header and in wParam, as in any WM_NOTIFY.
        GV_DISPINFO info{};
        info.hdr.hwndFrom = Grid().m_hWnd;
        info.hdr.idFrom = 55176;
        info.hdr.code = code;
        info.item.row = row;
        info.item.col = col;
        SendMessage(WM_NOTIFY, 55176, reinterpret_cast<LPARAM>(&info));
    }
};

class ChartGridTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // The comma operator fixes the order: the controls library is set up before the dialogs
        // that use it, once per process.
        static bool linked = (InitQvctrlsDLL(), InitQvdialogsDLL(), true);
        (void)linked;
        m_oldResources = AfxGetResourceHandle();
        // Set before any sheet is created, because Create looks for the dialog's resources through
        // this handle.
        AfxSetResourceHandle(GetLangMan().resourceLibrary);
        ASSERT_TRUE(m_host.Make(700, 600));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
        AfxSetResourceHandle(m_oldResources);
    }
    dlgtest::LogWnd m_host;
    HINSTANCE m_oldResources = nullptr;
};

TEST_F(ChartGridTest, WithoutADataSourceThereIsNoSheet)
{
    CChartGridDlg sheet;
    // Create itself fails without a source, so SetDataSource has to come before it in every other
    // test here.
    EXPECT_FALSE(sheet.Create(CChartGridDlg::IDD, &m_host));
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST_F(ChartGridTest, AnEmptySourceGivesAnEmptyFiftyByFiftySheet)
{
    FakeDataSource source;
    SheetUnderTest sheet;
    sheet.SetDataSource(&source, nullptr);
    EXPECT_EQ(source.refs, 2u);
    ASSERT_TRUE(sheet.Create(CChartGridDlg::IDD, &m_host));
    CGridCtrl& g = sheet.Grid();
    // The counts include the header row 0 and the header column 0, which leaves 49 numbered rows
    // and 49 lettered columns.
    EXPECT_EQ(g.GetRowCount(), 50);
    EXPECT_EQ(g.GetColumnCount(), 50);
    EXPECT_EQ(g.GetItemText(0, 1), CString(u"A"));
    EXPECT_EQ(g.GetItemText(0, 26), CString(u"Z"));
    // Grid column 27 has the zero-based name index 26, the first with two letters.
    EXPECT_EQ(g.GetItemText(0, 27), CString(u"AA"));
    EXPECT_EQ(g.GetItemText(1, 0), CString(u"1"));
    EXPECT_EQ(g.GetItemText(49, 0), CString(u"49"));
    EXPECT_EQ(g.GetItemText(1, 1), CString(u""));
    // Filling the sheet only reads. A write at this point would mark an untouched source as
    // changed.
    EXPECT_EQ(source.setValues, 0);
    sheet.DestroyWindow();
}

TEST(ChartGridNames, ColumnNamesRunToZZ)
{
    const struct {
        int k;
        const char16_t* name;
    } cases[] = {{0, u"A"}, {25, u"Z"}, {26, u"AA"}, {51, u"AZ"}, {52, u"BA"}, {701, u"ZZ"}};
    for (const auto& c : cases)
        EXPECT_EQ(CChartGridDlg::GenerateColName(c.k), CString(c.name)) << c.k;
}

TEST_F(ChartGridTest, FillsFromTheSourceAndWritesEditsBack)
{
    FakeDataSource source;
    source.labelRows = 1;
    source.labelCols = 1;
    // The source is addressed by column, then row, from 0. The grid takes row, then column, and
    // adds 1 to each for its headers, so source (1, 0) appears in grid cell (1, 2).
    source.PutText(1, 0, u"North");
    source.PutText(0, 1, u"Q1");
    source.PutNumber(1, 1, 2.5);
    VARIANT zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    zero.lVal = 0;
    source.SetValue(2, 1, zero);
    source.PutText(2, 0, u"South");
    source.PutText(0, 2, u"Q2");
    // Preparing the fake went through SetValue too. Counting restarts here so that only the
    // sheet's writes are seen.
    source.setValues = 0;

    SheetUnderTest sheet;
    sheet.SetDataSource(&source, nullptr);
    ASSERT_TRUE(sheet.Create(CChartGridDlg::IDD, &m_host));
    CGridCtrl& g = sheet.Grid();
    EXPECT_EQ(g.GetItemText(1, 2), CString(u"North"));
    EXPECT_EQ(g.GetItemText(2, 1), CString(u"Q1"));
    // A double gets two decimals: 2.5 is shown as 2.50.
    EXPECT_EQ(g.GetItemText(2, 2), CString(u"2.50"));
    EXPECT_EQ(g.GetItemText(2, 3), CString(u"")) << "an integer 0 shows empty";
    // Source cell (1, 2) was never set, but the labels reach column 2 and row 2, so it lies inside
    // the used 3 by 3 area.
    EXPECT_EQ(g.GetItemText(3, 2), CString(u"0")) << "an empty value inside shows 0";
    EXPECT_EQ(g.GetItemText(1, 1), CString(u"")) << "but not in the first row or column";
    // One label row shifts the numbering: grid row 1 has no number and row 2 is number 1. The
    // letters shift alike, so A stands over grid column 2.
    EXPECT_EQ(g.GetItemText(1, 0), CString(u"")) << "the label row has no number";
    EXPECT_EQ(g.GetItemText(2, 0), CString(u"1"));
    EXPECT_EQ(g.GetItemText(0, 1), CString(u""));
    EXPECT_EQ(g.GetItemText(0, 2), CString(u"A"));
    // Label cells and value cells have different backgrounds, which shows where the labels end.
    EXPECT_EQ(g.GetCell(1, 2)->GetBackClr(), COLORREF(0xDDDDDD));
    EXPECT_EQ(g.GetCell(2, 2)->GetBackClr(), COLORREF(0xEAEAEA));
    EXPECT_EQ(source.setValues, 0);

    sheet.Edit(2, 2, u"7");
    EXPECT_EQ(source.At(1, 1), u"7");
    sheet.Edit(2, 2, u"7");
    EXPECT_EQ(source.setValues, 1) << "the same text again writes nothing";
    sheet.Edit(2, 2, u"abc");
    EXPECT_EQ(source.At(1, 1), u"0") << "no number: 0";
    sheet.Edit(1, 3, u"East");
    EXPECT_EQ(source.At(2, 0), u"East");
    // Grid cell (3, 2) is source cell (1, 2). Inside the used area an emptied value is written as
    // 0 rather than removed.
    sheet.Edit(3, 2, u"");
    EXPECT_EQ(source.At(1, 2), u"0") << "emptied inside the used area";
    const int before = source.setValues;
    // Puts the text in without telling the dialog, so the source never heard of it and the used
    // area did not grow.
    g.SetItemText(20, 20, u"x");
    sheet.Edit(20, 20, u"");
    EXPECT_EQ(source.setValues, before) << "emptied outside it: nothing";
    sheet.Edit(10, 10, u"5");
    EXPECT_EQ(source.At(9, 9), u"5");
    // Grid cell (10, 10) is source cell (9, 9), and a last row index of 9 means ten used rows.
    EXPECT_EQ(sheet.UsedRows(), 10) << "the used area grows with a write";

    sheet.UpdateFixRows(5);
    // With one label row the header of grid row 5 is 5 - 1 = 4.
    EXPECT_EQ(g.GetItemText(5, 0), CString(u"4"));
    sheet.DestroyWindow();
}

TEST_F(ChartGridTest, AnEmptySourceOfAChartIsBuiltFromItsSeries)
{
    FakeDataSource empty, name1, values1, categories, values2, values3;
    name1.PutText(0, 0, u"Sales");
    // A series keeps its values in column 0 of its own source, one per row: 10, 11 and 12.
    for (int i = 0; i < 3; ++i)
        values1.PutNumber(0, i, 10 + i);
    categories.PutText(0, 0, u"Jan");
    categories.PutText(0, 1, u"Feb");
    categories.PutText(0, 2, u"Mar");
    for (int i = 0; i < 60; ++i) // more values than the grid has rows
        values2.PutNumber(0, i, i);
    values3.PutNumber(0, 0, 99);
    FakeSeries s1, s2, s3;
    s1.sources[0] = &name1;
    s1.sources[1] = &values1;
    s1.sources[2] = &categories;
    s2.sources[1] = &values2;
    s3.sources[1] = &values3;
    FakeChart chart;
    // The gap in third place shows whether the later series keeps its position.
    chart.series = {&s1, &s2, nullptr, &s3};

    SheetUnderTest sheet;
    sheet.SetDataSource(&empty, &chart);
    ASSERT_TRUE(sheet.Create(CChartGridDlg::IDD, &m_host));
    CGridCtrl& g = sheet.Grid();
    EXPECT_EQ(g.GetItemText(1, 2), CString(u"Sales"));
    EXPECT_EQ(g.GetItemText(1, 3), CString(u"Series 2")) << "a series without a name source";
    EXPECT_EQ(g.GetItemText(2, 1), CString(u"Jan"));
    EXPECT_EQ(g.GetItemText(4, 1), CString(u"Mar"));
    EXPECT_EQ(g.GetItemText(2, 2), CString(u"10"));
    // The first value stands in grid row 2, so the sixtieth needs row 2 + 59 = 61, well beyond the
    // initial 50 rows.
    EXPECT_EQ(g.GetItemText(61, 3), CString(u"59")) << "the grid grew to hold every value";
    // A series' column is its zero-based place plus 2. The last is at place 3 and lands in column
    // 5, and the missing one does not pull it to the left.
    EXPECT_EQ(g.GetItemText(2, 5), CString(u"99")) << "the missing series is skipped";

    // One lock and one release, however many cells are copied into the chart's source.
    EXPECT_EQ(chart.locks, (std::vector<LONG>{1, 0})) << "laid out once";
    EXPECT_EQ(empty.labelRows, 1);
    EXPECT_EQ(empty.labelCols, 1);
    EXPECT_EQ(empty.At(1, 0), u"Sales");
    EXPECT_EQ(empty.At(2, 0), u"Series 2");
    EXPECT_EQ(empty.At(0, 1), u"Jan");
    EXPECT_EQ(empty.At(1, 1), u"10");
    // The label row pushes each value down by one: value 59 of the second series sits in source
    // column 2, row 60.
    EXPECT_EQ(empty.At(2, 60), u"59") << "no series is cut off in the copy";
    EXPECT_EQ(empty.At(0, 0), u"") << "the corner stays empty";
    sheet.DestroyWindow();
    EXPECT_EQ(chart.refs, 2u) << "the sheet object still holds the chart until it goes";
}

TEST_F(ChartGridTest, DefaultSeriesNamesFollowTheChartType)
{
    FakeDataSource source;
    source.labelRows = 1;
    source.labelCols = 1;
    source.PutText(1, 0, u"old");
    source.PutText(2, 0, u"Bar 2");
    source.PutNumber(1, 1, 1);
    source.PutNumber(2, 1, 2);
    FakeChart chart;
    chart.type = 1; // bar
    SheetUnderTest sheet;
    sheet.SetDataSource(&source, &chart);
    // The argument is a grid column: 3 is source column 2. Both marks are set before Create, so
    // that filling the sheet already treats these names as default ones.
    sheet.SetDefaulSeries(3, TRUE);
    sheet.SetDefaulSeries(2, TRUE);
    EXPECT_TRUE(sheet.IsDefaultSeries(2));
    ASSERT_TRUE(sheet.Create(CChartGridDlg::IDD, &m_host));
    CGridCtrl& g = sheet.Grid();
    // The number in a default name is the grid column less 1, so column 2 becomes "Bar 1". The new
    // name goes to the source as well as the grid.
    EXPECT_EQ(g.GetItemText(1, 2), CString(u"Bar 1")) << "a stale default name is renewed";
    EXPECT_EQ(source.At(1, 0), u"Bar 1");
    EXPECT_EQ(g.GetCell(1, 3)->GetTextClr(), COLORREF(0x808080)) << "default names in grey";
    // Typing over a default name drops the mark and the grey text together.
    sheet.Edit(1, 3, u"Mine");
    EXPECT_FALSE(sheet.IsDefaultSeries(3)) << "a typed name is the user's";
    EXPECT_EQ(g.GetCell(1, 3)->GetTextClr(), COLORREF(0));
    sheet.SetDefaulSeries(2, FALSE);
    EXPECT_FALSE(sheet.IsDefaultSeries(2));
    sheet.DestroyWindow();
}

} // namespace

namespace {

// A sheet over one label row and column: series North, South, West (default named) and
// categories Q1, Q2 with values.
class ChartCommandsTest : public ChartGridTest {
protected:
    // Leaves a sheet with 3 used rows and 4 used columns, labels included, from which the tests
    // below count. The chart type and the default mark are set before Create because filling the
    // sheet uses them.
    void SetUp() override
    {
        ChartGridTest::SetUp();
        m_source.labelRows = 1;
        m_source.labelCols = 1;
        m_source.PutText(1, 0, u"North");
        m_source.PutText(2, 0, u"South");
        m_source.PutText(3, 0, u"Bar 3");
        m_source.PutText(0, 1, u"Q1");
        m_source.PutText(0, 2, u"Q2");
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r)
                m_source.PutNumber(c, r, c * 10 + r);
        m_chart.type = 1;
        m_sheet.SetDataSource(&m_source, &m_chart);
        m_sheet.SetDefaulSeries(4, TRUE);
        ASSERT_TRUE(m_sheet.Create(CChartGridDlg::IDD, &m_host));
        // Drops any freezes recorded up to now, so that the tests see only those of their own
        // commands.
        m_source.freezes.clear();
    }
    // The sheet's window is destroyed before the host that is its parent.
    void TearDown() override
    {
        m_sheet.DestroyWindow();
        ChartGridTest::TearDown();
    }
    void Select(int r0, int c0, int r1, int c1)
    {
        // Sets the selected block and puts the focus cell on its top left corner, so both agree on
        // where a command acts.
        m_sheet.Grid().SetSelectedRange(r0, c0, r1, c1);
        m_sheet.Grid().SetFocusCell(r0, c0);
    }
    // SendMessage runs the command to its end before returning, so results can be checked on the
    // next line.
    void Command(int id) { m_sheet.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    FakeDataSource m_source;
    FakeChart m_chart;
    // Declared after the source and the chart and so destroyed before them, while both can still
    // take the sheet's releases.
    SheetUnderTest m_sheet;
};

TEST_F(ChartCommandsTest, InsertingRowsFreezesOnceAndRenumbers)
{
    Select(3, 2, 3, 2);
    Command(2008); // two rows from the drop-down menu
    CGridCtrl& g = m_sheet.Grid();
    // Events are frozen once and thawed once around the whole command, not once for each row
    // inserted.
    EXPECT_EQ(m_source.freezes, (std::vector<LONG>{TRUE, FALSE}));
    // The new cells lie inside the used area: a value column shows 0, while the label column stays
    // empty.
    EXPECT_EQ(g.GetItemText(3, 2), CString(u"0"));
    EXPECT_EQ(g.GetItemText(3, 1), CString(u""));
    EXPECT_EQ(g.GetItemText(5, 1), CString(u"Q2")) << "the rows moved down";
    // Source row 2 moved to row 4, so grid and source keep the same offset of one.
    EXPECT_EQ(m_source.At(0, 4), u"Q2") << "and so did the data source's";
    EXPECT_EQ(g.GetItemText(5, 0), CString(u"4")) << "headers renumbered from the insertion";
    EXPECT_EQ(m_sheet.UsedRows(), 5);

    Select(0, 2, 0, 2); // the header row: its position is skipped
    m_source.freezes.clear();
    // The selection starts in the header, where no row can go in. Of the two rows asked for, one
    // is inserted, and 5 used rows become 6.
    m_sheet.InsertRow(2);
    EXPECT_EQ(m_sheet.UsedRows(), 6) << "k - 1 rows";
    EXPECT_EQ(m_source.freezes, (std::vector<LONG>{TRUE, FALSE}));
}

TEST_F(ChartCommandsTest, DeletingAColumnRenamesTheDefaultSeriesAfterIt)
{
    Select(2, 2, 2, 2);
    Command(2004);
    CGridCtrl& g = m_sheet.Grid();
    EXPECT_EQ(m_source.freezes, (std::vector<LONG>{TRUE, FALSE}));
    EXPECT_EQ(g.GetItemText(1, 2), CString(u"South"));
    // "Bar 3" moved from grid column 4 to 3. Its name is rebuilt from the new column, 3 - 1 = 2,
    // and the default mark moves with it.
    EXPECT_EQ(g.GetItemText(1, 3), CString(u"Bar 2")) << "the default name follows its new place";
    EXPECT_EQ(m_source.At(2, 0), u"Bar 2");
    EXPECT_TRUE(m_sheet.IsDefaultSeries(3));
    EXPECT_FALSE(m_sheet.IsDefaultSeries(4));
    EXPECT_EQ(m_sheet.UsedColumns(), 3);

    Select(2, 1, 2, 3);
    m_source.freezes.clear();
    Command(2003);
    // The selection spans three columns but only one row, so a single row goes. Q2 moves up from
    // grid row 3 to row 2.
    EXPECT_EQ(g.GetItemText(2, 1), CString(u"Q2"));
    EXPECT_EQ(m_source.At(0, 1), u"Q2");
    EXPECT_EQ(m_source.freezes, (std::vector<LONG>{TRUE, FALSE}));

    const int before = m_source.setValues;
    const int rowsBefore = m_sheet.UsedRows();
    // Few rows and columns are in use, so cells around (30, 30) belong to no data. Neither
    // clearing nor deleting there may touch the source.
    Select(30, 30, 31, 31); // outside the used area
    Command(2006);
    Select(30, 30, 31, 31);
    Command(2003);
    EXPECT_EQ(m_sheet.UsedRows(), rowsBefore);
    EXPECT_EQ(m_source.setValues, before) << "deletes and clears nothing";
}

TEST_F(ChartCommandsTest, ClearingANameShowsItsDefaultNameInGrey)
{
    // The block takes in a name and a value below it, which are cleared by different rules: the
    // name returns to its default, the value becomes 0.
    Select(1, 3, 2, 3);
    Command(2006);
    CGridCtrl& g = m_sheet.Grid();
    EXPECT_EQ(g.GetItemText(1, 3), CString(u"Bar 2"));
    EXPECT_EQ(g.GetCell(1, 3)->GetTextClr(), COLORREF(0x808080));
    EXPECT_EQ(m_source.At(2, 0), u"Bar 2");
    EXPECT_EQ(m_source.At(2, 1), u"0") << "a number cell cleared inside the used area";
    EXPECT_TRUE(m_sheet.IsDefaultSeries(3));
    EXPECT_TRUE(m_source.freezes.empty()) << "clearing writes cell by cell";

    m_sheet.Edit(1, 3, u"Mine");
    EXPECT_FALSE(m_sheet.IsDefaultSeries(3));
    EXPECT_EQ(g.GetCell(1, 3)->GetTextClr(), COLORREF(0));
    // The selection is still the block from above, so the typed name "Mine" is cleared in the same
    // way as by the command.
    m_sheet.SendMessage(WM_KEYDOWN, VK_DELETE, 0); // the grid tells the dialog after its Delete
    EXPECT_EQ(g.GetItemText(1, 3), CString(u"Bar 2"));
}

TEST_F(ChartCommandsTest, ScrollingDownOrRightGrowsTheSheet)
{
    CGridCtrl& g = m_sheet.Grid();
    const int rows = g.GetRowCount(), cols = g.GetColumnCount();
    m_sheet.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    m_sheet.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    m_sheet.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    // The line and page messages together add a single row, so not every downward scroll makes the
    // sheet grow.
    EXPECT_EQ(g.GetRowCount(), rows + 1);
    EXPECT_EQ(g.GetColumnCount(), cols + 1);
    WCHAR expected[16];
    swprintf(expected, 16, u"%d", rows - 1);
    // The new row has index rows, and one label row takes 1 off its number: if the grid had 50
    // rows, row 50 would read 49.
    EXPECT_EQ(g.GetItemText(rows, 0), CString(expected)) << "the header rule, one label row";
}

TEST_F(ChartCommandsTest, PasteIsWrittenBackWithEventsFrozenOnce)
{
    ASSERT_TRUE(OpenClipboard(m_host.m_hWnd));
    // EmptyClipboard also makes the opening window the owner, which has to happen before data is
    // set.
    EmptyClipboard();
    const std::u16string text = u"5\t6\r\n7\t8\r\n";
    // SetClipboardData wants movable memory, and CF_UNICODETEXT ends with a zero character, hence
    // the extra one.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* p = static_cast<char16_t*>(GlobalLock(mem));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(mem);
    // From here on the memory belongs to the clipboard and must not be freed by the test.
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();

    Select(2, 2, 2, 2);
    Command(57637);
    EXPECT_EQ(m_source.freezes, (std::vector<LONG>{TRUE, FALSE}));
    EXPECT_EQ(m_source.At(1, 1), u"5");
    // Pasting starts at grid cell (2, 2), so the 8 in the second row and column lands in grid (3,
    // 3), which is source (2, 2).
    EXPECT_EQ(m_source.At(2, 2), u"8");
    EXPECT_EQ(m_sheet.Grid().GetCell(3, 3)->GetBackClr(), COLORREF(0xEAEAEA));
}

TEST_F(ChartCommandsTest, CustomCountsComeFromTheirDialog)
{
    // The answer has to be in place before the command, because the dialog opens and closes within
    // SendMessage. It puts 12 in control 55177 and presses OK.
    HeadlessScriptSetForTesting({{u"#16225", IDOK, {{55177, u"12"}}}});
    Select(2, 2, 2, 2);
    Command(2011);
    EXPECT_EQ(m_sheet.UsedRows(), 3 + 12);
    HeadlessScriptSetForTesting({{u"#16225", IDOK, {{55177, u"3"}}}});
    Command(2016);
    EXPECT_EQ(m_sheet.UsedColumns(), 4 + 3);
    // Empties the script so that no answer is left for a dialog of a later test.
    HeadlessScriptSetForTesting({});
}

TEST_F(ChartCommandsTest, TheContextMenuActsOnTheClickedCellAndGreysPasteWithoutText)
{
    // An empty clipboard: "Paste" is greyed and cannot be chosen.
    if (::OpenClipboard(m_sheet.m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    CGridCtrl& g = m_sheet.Grid();
    // Another cell is selected first, so the checks below can tell whether the right click moved
    // the selection.
    Select(1, 1, 1, 1);
    CRect cell;
    g.GetCellRect(2, 2, &cell);
    const int rows = m_sheet.UsedRows();
    // The choice is set up before the click, since the menu runs while the click is being handled.
    TestPopupMenuChoose(57637);
    g.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    TestPumpMessages();
    EXPECT_TRUE(g.IsCellSelected(2, 2)) << "the clicked cell alone is selected";
    EXPECT_FALSE(g.IsCellSelected(1, 1));
    // The greyed entry was chosen but did nothing, so the used rows stay as they were.
    EXPECT_EQ(m_sheet.UsedRows(), rows);
    TestPopupMenuChoose(2001); // Insert Row
    g.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    TestPumpMessages();
    EXPECT_EQ(m_sheet.UsedRows(), rows + 1);
}

TEST_F(ChartCommandsTest, TheInsertButtonsMenusOfferOneToFourRowsOrColumns)
{
    Select(2, 2, 2, 2);
    TestPopupMenuChoose(2009); // "&3 Row"
    m_sheet.DisplayPopupMenuInsertRow();
    TestPumpMessages();
    // Three used rows plus the three inserted. The column menu then adds two to four in the same
    // way.
    EXPECT_EQ(m_sheet.UsedRows(), 3 + 3);
    TestPopupMenuChoose(2013); // "&2 Column"
    m_sheet.DisplayPopupMenuInsertCol();
    TestPumpMessages();
    EXPECT_EQ(m_sheet.UsedColumns(), 4 + 2);
    m_sheet.SendMessage(WM_COMMAND, MAKEWPARAM(55174, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_sheet.m_hWnd, 55174)));
    // The button 55174 takes one row away again: 6 - 1 = 5.
    EXPECT_EQ(m_sheet.UsedRows(), 3 + 3 - 1);
}

TEST_F(ChartCommandsTest, AHeaderDoubleClickFitsItsRowOrColumn)
{
    CGridCtrl& g = m_sheet.Grid();
    g.SetRowHeight(7, 80);
    g.SetRowHeight(3, 80);
    // Neither index is 0, so the double click is not on a header and the height of 80 stays.
    m_sheet.OnGridDBClick(3, 2); // a data cell: nothing
    EXPECT_EQ(g.GetRowHeight(3), 80);
    // Column 0 is the row headers, so row 7 shrinks to its content. Row 0 below does the same for
    // a column's width.
    m_sheet.OnGridDBClick(7, 0);
    EXPECT_LT(g.GetRowHeight(7), 80);
    g.SetColumnWidth(2, 300);
    m_sheet.OnGridDBClick(0, 2);
    EXPECT_LT(g.GetColumnWidth(2), 300);
}

TEST_F(ChartCommandsTest, TheSheetPaintsItsCells)
{
    m_sheet.ShowWindow(SW_SHOW);
    m_sheet.Grid().ShowWindow(SW_SHOW);
    // UpdateWindow paints at once, so the picture taken next shows finished cells.
    m_sheet.Grid().UpdateWindow();
    EXPECT_GT(dlgtest::ColoursInPng(m_sheet.Grid().m_hWnd, "qvdialogs-data-sheet.png"), 3u);
}

TEST_F(ChartCommandsTest, TheFontCommandColoursTheCellText)
{
    // The scripted colour 255 is a COLORREF with red in its low byte, 0x0000FF, and so equals
    // RGB(255, 0, 0).
    HeadlessScriptSetForTesting({{u"Font", IDOK, {{1, u"Liberation Serif"}, {7, u"255"}}}});
    Command(2005);
    EXPECT_EQ(m_sheet.Grid().GetDefaultCell(FALSE, FALSE)->GetTextClr(), RGB(255, 0, 0));
    HeadlessScriptSetForTesting({});
}

} // namespace
