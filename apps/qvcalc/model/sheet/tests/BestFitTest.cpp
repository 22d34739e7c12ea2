// Best fit of column widths and row heights: measured texts, wrapping, which cells count, the
// selection forms, protection, and the one undo step that brings the old sizes back.
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;
using booktest::Shown;

namespace {

class BestFit : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        wb = NewBook();
        s = wb->GetSheet(0);
    }
    void TearDown() override
    {
        Close(wb);
        BookTest::TearDown();
    }
    void Format(const CSRange& r, const std::function<void(CSCellFormat&)>& set)
    {
        CSFormat f;
        set(f.Record());
        s->ApplyFormatToRange(r, f, nullptr);
    }
    CSWorkbook* wb = nullptr;
    CSDoc* s = nullptr;
};

} // namespace

TEST_F(BestFit, ColumnsTakeTheirWidestTextAndEmptyColumnsKeepTheirWidth)
{
    Enter(*s, 0, 0, u"short");
    Enter(*s, 0, 5, u"a much longer text in the same column");
    Enter(*s, 1, 0, u"short");
    Enter(*s, 2, 0, u"i");
    s->SetColumnWidth(3, 90);
    const int def = s->GetDefaultColumnWidth();
    s->AutoFitColumns({0, 0, 3, s->GetLastRow()});
    EXPECT_GT(s->GetColumnWidth(0), 2 * s->GetColumnWidth(1));
    EXPECT_LT(s->GetColumnWidth(1), def);
    EXPECT_LT(s->GetColumnWidth(2), s->GetColumnWidth(1));
    EXPECT_GT(s->GetColumnWidth(2), 4);
    EXPECT_EQ(s->GetColumnWidth(3), 90); // no cells: untouched, never 4 pixels
    // Only the range's rows count.
    s->AutoFitColumns({0, 0, 0, 0});
    EXPECT_EQ(s->GetColumnWidth(0), s->GetColumnWidth(1));
}

TEST_F(BestFit, RowsFitTheirTallestTextAndEmptyRowsReturnToTheDefault)
{
    Enter(*s, 0, 1, u"big");
    Format({0, 1, 0, 1}, [](CSCellFormat& f) {
        f.size = 28;
        f.flags |= CSCF_SIZE;
    });
    Enter(*s, 3, 2, u"plain");
    s->SetRowHeight(4, 77);
    const int def = s->GetDefaultRowHeight();
    s->AutoFitRows({0, 0, s->GetLastColumn(), 5});
    EXPECT_GT(s->GetRowHeight(1), def + 10);
    EXPECT_LT(s->GetRowHeight(2), s->GetRowHeight(1));
    EXPECT_GT(s->GetRowHeight(2), 5);
    EXPECT_EQ(s->GetRowHeight(4), def);
    EXPECT_EQ(s->GetRowHeight(0), def);
}

TEST_F(BestFit, WrappedTextGrowsItsRowWithinTheColumn)
{
    const std::u16string words = u"one two three four five six seven eight nine ten";
    Enter(*s, 0, 0, words.c_str());
    Enter(*s, 0, 1, words.c_str());
    Enter(*s, 0, 2, words.c_str());
    Format({0, 0, 0, 0}, [](CSCellFormat& f) {
        f.alignment |= 0x10;
        f.flags |= CSCF_WRAP;
    });
    // A wrapping anchor of a region over several rows does not count.
    Format({0, 2, 0, 2}, [](CSCellFormat& f) {
        f.alignment |= 0x10;
        f.flags |= CSCF_WRAP;
    });
    s->MergeCells({0, 2, 1, 3}, nullptr);
    s->AutoFitRows({0, 0, s->GetLastColumn(), 2});
    EXPECT_GT(s->GetRowHeight(0), 3 * s->GetRowHeight(1));
    EXPECT_EQ(s->GetRowHeight(2), s->GetDefaultRowHeight());
    // Columns measure wrapped text within the column too: no wider than it was.
    const int width = s->GetColumnWidth(0);
    s->FitColumnWidths({0, 0, 0, 0});
    EXPECT_LE(s->GetColumnWidth(0), width + 4);
}

// A word too long for its column breaks between characters, so its row grows as for words
// (a mail address was measured as one line, cut at the column's edge).
TEST_F(BestFit, AWrappedWordTooLongForItsColumnGrowsItsRow)
{
    const std::u16string word = u"benjamin.achzet@wzu.uni-augsburg.de.example.org";
    Enter(*s, 0, 0, word.c_str());
    Enter(*s, 0, 1, u"x");
    Format({0, 0, 0, 0}, [](CSCellFormat& f) {
        f.alignment |= 0x10;
        f.flags |= CSCF_WRAP;
    });
    s->AutoFitRows({0, 0, s->GetLastColumn(), 1});
    EXPECT_GT(s->GetRowHeight(0), 2 * s->GetRowHeight(1));
}

TEST_F(BestFit, SelectionFormsCountOnlyTheListedCells)
{
    Enter(*s, 0, 0, u"a much longer text than the other");
    Enter(*s, 0, 1, u"short");
    Enter(*s, 1, 1, u"short");
    CSRangeNode list(s, {0, 1, 0, 1});
    s->FitColumnWidthsInSelection(list);
    EXPECT_EQ(s->GetColumnWidth(0), [&] {
        s->FitColumnWidths({1, 0, 1, -1});
        return s->GetColumnWidth(1);
    }());
    list.Append(s, {0, 0, 0, 0});
    s->FitColumnWidthsInSelection(list);
    EXPECT_GT(s->GetColumnWidth(0), 2 * s->GetColumnWidth(1));
    // Rows: a selection without cells changes nothing.
    s->SetRowHeight(7, 50);
    CSRangeNode empty(s, {0, 7, 5, 7});
    s->FitRowHeightsInSelection(empty);
    EXPECT_EQ(s->GetRowHeight(7), 50);
}

TEST_F(BestFit, OneUndoStepOverTheListAndRepeat)
{
    for (int col : {0, 2, 4})
        Enter(*s, col, 0, u"a text wider than a column");
    const int def = s->GetDefaultColumnWidth();
    CSRangeNode list(s, {0, 0, 0, 0});
    list.Append(s, {2, 3, 2, 0});
    s->AutoFitColumnsInList(list);
    EXPECT_GT(s->GetColumnWidth(0), def);
    EXPECT_EQ(s->GetColumnWidth(2), s->GetColumnWidth(0));
    EXPECT_EQ(s->GetCurrentAction(), CSACT_FITCOLUMNS);
    // Repeat fits another column.
    s->RepeatLastAction({4, 0, 4, 0}, 4, 0);
    EXPECT_EQ(s->GetColumnWidth(4), s->GetColumnWidth(0));
    s->Undo();
    EXPECT_EQ(s->GetColumnWidth(4), def);
    EXPECT_EQ(s->GetColumnWidth(0), s->GetColumnWidth(2));
    s->Undo();
    EXPECT_EQ(s->GetColumnWidth(0), def);
    EXPECT_EQ(s->GetColumnWidth(2), def);
    EXPECT_EQ(Text(*s, 2, 0), u"a text wider than a column");
}

TEST_F(BestFit, ProtectedSheetsRefuseWith10043)
{
    Enter(*s, 0, 0, u"a text wider than a column");
    s->SetRowHeight(0, 60);
    s->Protect(u"");
    Shown().clear();
    const int width = s->GetColumnWidth(0);
    s->AutoFitColumns({0, 0, 0, 0});
    s->AutoFitRows({0, 0, 255, 0});
    CSRangeNode list(s, {0, 0, 0, 0});
    s->AutoFitColumnsInList(list);
    s->AutoFitRowsInList(list);
    EXPECT_EQ(Shown(), std::vector<std::u16string>(4, u"#10043"));
    EXPECT_EQ(s->GetColumnWidth(0), width);
    EXPECT_EQ(s->GetRowHeight(0), 60);
}

TEST_F(BestFit, AVeryLongTextStopsAtTheLargestWidth)
{
    // 20,000 pixels of text would wrap a 16-bit width round to a narrow column.
    Enter(*s, 0, 0, std::u16string(8000, u'W').c_str());
    s->AutoFitColumns({0, 0, 0, 0});
    EXPECT_EQ(s->GetColumnWidth(0), 16384);
}
