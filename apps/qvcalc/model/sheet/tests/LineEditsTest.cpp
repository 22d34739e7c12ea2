// Whole-line edits of a worksheet: hiding and showing rows and columns, heights set without a
// step, manual page breaks and separated text, each with its undo step and the notices the
// views and the pagination follow.
#include "apps/qvcalc/datadlg/DataFilter.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <string>
#include <string_view>

using booktest::BookTest;
using booktest::Shown;

namespace {

// Writes the layout notices a sheet raises: "w" widths, "h" heights, "c" column layout, "r" row
// layout, "b" all breaks, "p" a repaint.
class NoticeSheet : public CSDoc {
public:
    using CSDoc::CSDoc;
    std::string log;
    void OnColumnWidthsChanged() override { log += 'w', CSDoc::OnColumnWidthsChanged(); }
    void OnRowHeightsChanged() override { log += 'h', CSDoc::OnRowHeightsChanged(); }
    void OnColumnLayoutChanged() override { log += 'c', CSDoc::OnColumnLayoutChanged(); }
    void OnRowLayoutChanged() override { log += 'r', CSDoc::OnRowLayoutChanged(); }
    void RecomputeAllBreaks() override { log += 'b', CSDoc::RecomputeAllBreaks(); }
    void RepaintAll() override { log += 'p', CSDoc::RepaintAll(); }
};

class LineEdits : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
    }
    calctest::FormatTables m_tables;
};

// Two areas of a selection: B3:C4 and E8:E8 (rows 2-3 and 7, columns 1-2 and 4).
std::unique_ptr<CSRangeNode> Selection(CSDoc& s)
{
    auto list = std::make_unique<CSRangeNode>(&s, CSRange{1, 2, 2, 3});
    list->Append(&s, CSRange{4, 7, 4, 7});
    return list;
}

std::string Sizes(CSDoc& s, bool rows)
{
    std::string out;
    for (int i = 0; i < 9; ++i)
        out += (i ? " " : "") + std::to_string(rows ? s.GetRowHeight(i) : s.GetColumnWidth(i));
    return out;
}

} // namespace

TEST_F(LineEdits, HidingAndShowingLinesIsOneStepEachAndTellsTheLayout)
{
    NoticeSheet s(nullptr, u"Lines");
    s.SetRowHeight(3, 40);
    s.SetColumnWidth(2, 150);
    s.ClearUndoAndRedo();
    const auto list = Selection(s);
    const struct {
        const char* what;
        bool rows;
        int hide, show;
        void (CSTable::*hideLines)(const CSRangeNode&);
        void (CSTable::*showLines)(const CSRangeNode&);
        const char* notices;
    } cases[] = {
        {"rows", true, CSACT_HIDEROWS, CSACT_SHOWROWS, &CSTable::HideRows, &CSTable::UnhideRows, "hrp"},
        {"columns", false, CSACT_HIDECOLUMNS, CSACT_SHOWCOLUMNS, &CSTable::HideColumns, &CSTable::UnhideColumns,
         "wcp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = Sizes(s, c.rows);
        s.log.clear();
        (s.*c.hideLines)(*list);
        EXPECT_EQ(s.log, c.notices);
        EXPECT_EQ(s.GetCurrentAction(), c.hide);
        const std::string hidden = Sizes(s, c.rows);
        EXPECT_EQ(hidden, c.rows ? "20 20 0 0 20 20 20 0 20" : "80 0 0 80 0 80 80 80 80");

        (s.*c.showLines)(*list);
        EXPECT_EQ(s.GetCurrentAction(), c.show);
        // Showing gives each line the size it had, the custom one included.
        EXPECT_EQ(Sizes(s, c.rows), shown);

        s.Undo();
        EXPECT_EQ(Sizes(s, c.rows), hidden);
        s.Undo();
        EXPECT_EQ(Sizes(s, c.rows), shown);
        s.Redo();
        EXPECT_EQ(Sizes(s, c.rows), hidden);
        s.Undo();
        EXPECT_FALSE(s.CanUndo());
    }
    // Any protection refuses, whatever the cells' locks say, and changes nothing.
    s.Protect(u"");
    Shown().clear();
    s.log.clear();
    s.HideRows(*list);
    s.HideColumns(*list);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"#10043", u"#10043"}));
    EXPECT_EQ(s.log, "");
    EXPECT_EQ(s.GetRowHeight(2), 20);
    EXPECT_EQ(s.GetColumnWidth(1), 80);
}

TEST_F(LineEdits, AHeightSetWithoutAStepLeavesTheUndoListAlone)
{
    NoticeSheet s(nullptr, u"Heights");
    s.SetCellText(0, 0, u"x");
    const size_t steps = s.GetUndoStackSize();
    s.log.clear();
    s.SetRowHeightNoUndo(5, 37);
    EXPECT_EQ(s.GetRowHeight(5), 37);
    EXPECT_EQ(s.log, "hrp");
    EXPECT_EQ(s.GetUndoStackSize(), steps);
    EXPECT_EQ(s.GetCurrentAction(), CSACT_CELLTEXT);
    // It works on a protected sheet too: the sheet fits a row to what was typed into it.
    s.Protect(u"");
    Shown().clear();
    s.SetRowHeightNoUndo(6, 30);
    EXPECT_EQ(s.GetRowHeight(6), 30);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(LineEdits, PageBreaksRepaginateOnlyTheDirectionThatChanged)
{
    NoticeSheet s(nullptr, u"Breaks");
    ASSERT_TRUE(s.GetShowPageBreaks());
    const struct {
        const char* what;
        bool column, row;
        const char* notices;
    } cases[] = {
        {"both set", true, true, "bp"}, {"the same again", true, true, "p"}, {"the column off", false, true, "cp"},
        {"the row off", false, false, "rp"}, {"the column on", true, false, "cp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.log.clear();
        s.SetPageBreaksAt(3, 9, c.column, c.row);
        EXPECT_EQ(s.log, c.notices);
        EXPECT_EQ(s.GetColumnPageBreak(3) != 0, c.column);
        EXPECT_EQ(s.GetRowPageBreak(9) != 0, c.row);
    }
    // One break at a time, and no repaint while the breaks are not shown.
    s.SetShowPageBreaks(FALSE);
    s.log.clear();
    s.SetRowPageBreak(20, true);
    s.SetColumnPageBreak(7, true);
    EXPECT_EQ(s.log, "rc");
    EXPECT_TRUE(s.GetRowPageBreak(20));
    // Removing the breaks at a cell goes through the same notices.
    s.log.clear();
    s.ClearPageBreaksAt(7, 20, true, true);
    EXPECT_EQ(s.log, "cr");
    EXPECT_FALSE(s.GetColumnPageBreak(7));
}

TEST_F(LineEdits, SeparatedTextIsOnePasteStepFromTheGivenCellToTheSheetsEnd)
{
    NoticeSheet s(nullptr, u"Text");
    s.SetCellText(5, 30, u"kept");
    const std::string_view tab = "a\tb\r\nc\t\td\r\n";
    const std::string_view comma = "1,\"x,y\"\r\n";
    auto bytes = [](std::string_view t) { return std::span(reinterpret_cast<const BYTE*>(t.data()), t.size()); };

    // From one cell the fields run on to the right and down.
    EXPECT_FALSE(s.ImportTabText({1, 1, 1, 1}, bytes(tab)).stopped);
    EXPECT_EQ(Text(s, 1, 1), u"a");
    EXPECT_EQ(Text(s, 2, 1), u"b");
    EXPECT_EQ(Text(s, 3, 2), u"d");
    EXPECT_EQ(s.GetCurrentAction(), CSACT_PASTE);
    EXPECT_EQ(s.GetRepeatTextId(), UINT(CSACT_PASTE));
    s.Undo();
    EXPECT_EQ(Text(s, 1, 1), u"");
    EXPECT_EQ(Text(s, 3, 2), u"");
    EXPECT_EQ(Text(s, 5, 30), u"kept");

    // A given range keeps the fields inside it.
    EXPECT_FALSE(s.ImportCommaText({0, 0, 0, 3}, bytes(comma)).stopped);
    EXPECT_EQ(Text(s, 0, 0), u"1");
    EXPECT_EQ(Text(s, 1, 0), u"");
    s.Undo();
    EXPECT_FALSE(s.ImportCommaText({0, 0, 1, 3}, bytes(comma)).stopped);
    EXPECT_EQ(Text(s, 1, 0), u"x,y");

    // Only the given cell's lock counts: locked cells further on keep their contents.
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    s.ApplyFormatToRange({1, 10, 1, 10}, locked, nullptr);
    s.ApplyFormatToRange({1, 1, 1, 1}, locked, nullptr);
    s.Protect(u"");
    Shown().clear();
    EXPECT_FALSE(s.ImportTabText({0, 10, 0, 10}, bytes("in\tout")).stopped);
    EXPECT_EQ(Text(s, 0, 10), u"in");
    EXPECT_EQ(Text(s, 1, 10), u"");
    EXPECT_TRUE(s.ImportTabText({1, 1, 1, 1}, bytes(tab)).stopped);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"#10041"});
    EXPECT_EQ(Text(s, 1, 1), u"");
}

// Taking the auto-filter away shows the rows it hid, and the views and pages hear of it.
TEST_F(LineEdits, RemovingTheAutoFilterTellsTheLayoutOfTheRowsItShows)
{
    NoticeSheet s(nullptr, u"Filter");
    const CSRange list{0, 0, 1, 5};
    s.LoadAutoFilter(list, std::make_unique<CSDataFilter>(0, 0, 1, 5));
    s.CSViewTable::HideRows(CSRangeNode(&s, {0, 2, s.GetLastColumn(), 3}));
    ASSERT_EQ(s.GetRowHeight(2), 0);
    s.log.clear();
    s.RemoveAutoFilter();
    EXPECT_FALSE(s.HasAutoFilter());
    EXPECT_EQ(s.GetRowHeight(2), 20);
    EXPECT_EQ(s.GetRowHeight(3), 20);
    EXPECT_EQ(s.log, "hrp");
}
