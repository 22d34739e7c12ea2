#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/sheet/CellLookup.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <algorithm>
#include <vector>

namespace {

class Queries : public booktest::SheetTest {
protected:
    Queries() : SheetTest(1) {}
};

} // namespace

TEST_F(Queries, ContentExtentCountsSpillingTextAndBordersButNotNumberFormats)
{
    int col = -1, row = -1;
    m_sheet->GetContentExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0));
    Enter(*m_sheet, 0, 2, u"A rather long text that runs well past the first column of the sheet");
    m_sheet->GetContentExtent(col, row);
    EXPECT_GT(col, 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(m_sheet->IsRangeBlankShown({1, 2, 1, 2}), 0);
    EXPECT_EQ(m_sheet->IsRangeBlankShown({1, 3, 1, 3}), 1);
    CSFormat right;
    right.Record().flags |= CSCF_HALIGN;
    right.Record().alignment = 2;
    m_sheet->ApplyFormatToRange({0, 2, 0, 2}, right, nullptr);
    m_sheet->GetContentExtent(col, row);
    EXPECT_EQ(col, 0);
    CSFormat border;
    border.Record().flags |= CSCF_BORDERS;
    border.Record().borders = 0x01010101;
    m_sheet->GetOrCreateCell(9, 5)->ApplyFormat(*m_sheet->ctx(), border);
    m_sheet->GetContentExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(5, 9));
}

// A sheet whose default locks every place (as the exchange formats' defaults do) counts an empty
// cell by its borders and fill, not by the lock it shares with every other place; a lock of the
// cell's own still counts.
TEST_F(Queries, ContentExtentLeavesOutTheSheetDefaultsLock)
{
    m_sheet->GetDefaultRecord().Engine().SetLock(TRUE);
    Enter(*m_sheet, 0, 0, u"x");
    m_sheet->GetOrCreateCell(0, 9);
    int col = -1, row = -1;
    m_sheet->GetContentExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0));
    m_sheet->GetDefaultRecord().Engine().ClearLock();
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    m_sheet->GetOrCreateCell(3, 4)->ApplyFormat(*m_sheet->ctx(), locked);
    m_sheet->GetContentExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(4, 3));
}

// A sheet whose print options skip blank pages prints the pages that put something on paper:
// a value, a border (a fill alone does not: see below). A value on the first row of the next
// page does not make a page print, and a sheet without the option prints every page of its
// extent.
TEST_F(Queries, BlankPagesAreLeftOutOnlyWhereThePrintOptionsSaySo)
{
    Enter(*m_sheet, 0, 0, u"top");
    Enter(*m_sheet, 0, 2000, u"bottom");
    std::vector<DWORD> every;
    const int all = m_sheet->PaginateForPrint(every, false);
    ASSERT_GT(all, 10);
    // The first row of the third page (the second stays blank), and a cell in the middle of
    // the extent with a border alone.
    const int third = m_sheet->GetPrintPageRange(3).top;
    Enter(*m_sheet, 0, third, u"third");
    const CSRange middle = m_sheet->GetPrintPageRange(all / 2);
    CSFormat border;
    border.Record().flags |= CSCF_BORDERS;
    border.Record().borders = 0x01010101;
    m_sheet->GetOrCreateCell(WORD(middle.top + 1), BYTE(middle.left))->ApplyFormat(*m_sheet->ctx(), border);
    EXPECT_TRUE(m_sheet->IsPageBlankForPrint(m_sheet->GetPrintPageRange(2)));
    EXPECT_FALSE(m_sheet->IsPageBlankForPrint(middle));
    m_sheet->OwnPrintOptions().Set(SSOPT_SKIP_BLANK_PAGES, 1);
    std::vector<DWORD> printed;
    ASSERT_EQ(m_sheet->PaginateForPrint(printed, false), 4);
    std::vector<int> tops;
    for (DWORD page : printed)
        tops.push_back(m_sheet->GetPrintPageRange(int(page & 0xFFFFFF)).top);
    EXPECT_EQ(tops, (std::vector<int>{0, third, middle.top, m_sheet->GetPrintPageRange(all).top}));
    m_sheet->OwnPrintOptions().Set(SSOPT_SKIP_BLANK_PAGES, 0);
    std::vector<DWORD> again;
    EXPECT_EQ(m_sheet->PaginateForPrint(again, false), all);
    // A merged region whose anchor shows prints over every page it reaches.
    const CSRange fourth = m_sheet->GetPrintPageRange(4);
    ASSERT_TRUE(m_sheet->IsPageBlankForPrint(fourth));
    Enter(*m_sheet, 0, fourth.top - 1, u"merged");
    m_sheet->MergeCells(CSRange{0, fourth.top - 1, 0, fourth.top + 1}, nullptr);
    EXPECT_FALSE(m_sheet->IsPageBlankForPrint(fourth));
    // A sheet whose cells all print nothing still prints its first page.
    CSWorkbook* book = NewBook();
    CSDoc& other = *book->GetSheet(0);
    other.GetOrCreateCell(3000, 0);
    other.OwnPrintOptions().Set(SSOPT_SKIP_BLANK_PAGES, 1);
    std::vector<DWORD> blank;
    ASSERT_EQ(other.PaginateForPrint(blank, false), 1);
    EXPECT_EQ(blank[0] & 0xFFFFFF, 1u);
    Close(book);
}

// Fills alone leave a page empty when blank pages are left out, as other programs count it (a
// sheet's coloured columns down to its last row printed every page below its values); text
// spilling in over filled empty cells still makes a page print.
TEST_F(Queries, APageOfFillsAloneIsLeftOutButTextSpillsOverFilledCells)
{
    Enter(*m_sheet, 0, 0, u"top");
    Enter(*m_sheet, 40, 2000, u"end");
    const std::u16string spill(150, u'W');
    Enter(*m_sheet, 0, 1000, spill.c_str());
    CSFormat fill;
    fill.Record().SetBackground(BYTE(m_sheet->GetDefaultRecord().Record().background == 3 ? 4 : 3));
    m_sheet->ApplyFormatToRange({1, 0, 40, 2000}, fill, nullptr);
    std::vector<DWORD> every;
    const int all = m_sheet->PaginateForPrint(every, false);
    m_sheet->OwnPrintOptions().Set(SSOPT_SKIP_BLANK_PAGES, 1);
    ASSERT_GT(all, 20);
    int spillPage = 0;
    for (int i = 1; i <= all && !spillPage; ++i) {
        const CSRange p = m_sheet->GetPrintPageRange(i);
        if (p.left > 0 && p.left <= 12 && p.top <= 1000 && p.bottom >= 1000)
            spillPage = i;
    }
    ASSERT_GT(spillPage, 0);
    EXPECT_FALSE(m_sheet->IsPageBlankForPrint(m_sheet->GetPrintPageRange(spillPage)));
    std::vector<DWORD> printed;
    const int kept = m_sheet->PaginateForPrint(printed, false);
    EXPECT_LT(kept, all / 4);
    std::vector<int> pages;
    for (DWORD page : printed)
        pages.push_back(int(page & 0xFFFFFF));
    EXPECT_NE(std::find(pages.begin(), pages.end(), 1), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), spillPage), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), all), pages.end());
}

TEST_F(Queries, EditTextKindsOnAProtectedSheet)
{
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    m_sheet->GetOrCreateCell(0, 0)->ApplyFormat(*m_sheet->ctx(), locked);
    Enter(*m_sheet, 1, 0, u"=1+2");
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    m_sheet->ApplyFormatToRange({1, 0, 1, 0}, hidden, nullptr);
    m_sheet->Protect(u"");
    int kind = -1;
    EXPECT_EQ(m_sheet->GetCellEditText(0, 0, kind), u"");
    EXPECT_EQ(kind, 13);
    EXPECT_EQ(m_sheet->GetCellEditText(1, 0, kind), u"");
    EXPECT_EQ(kind, 12);
    m_sheet->UnProtect(u"");
    EXPECT_EQ(m_sheet->GetCellEditText(1, 0, kind), u"=1+2");
    EXPECT_TRUE(CSTable::IsBlankText(u""));
    EXPECT_TRUE(CSTable::IsBlankText(u" \t "));
    EXPECT_FALSE(CSTable::IsBlankText(u" x"));
}

TEST_F(Queries, NearestCellsAndTheCurrentRegion)
{
    Enter(*m_sheet, 2, 1, u"head");
    Enter(*m_sheet, 2, 3, u"5");
    Enter(*m_sheet, 2, 6, u"tail");
    Enter(*m_sheet, 3, 3, u"6");
    EXPECT_EQ(GetTextCellAbove(2, 3, *m_sheet), m_sheet->FindCell(1, 2));
    EXPECT_EQ(GetTextCellBelow(2, 3, *m_sheet), m_sheet->FindCell(6, 2));
    EXPECT_EQ(GetTextCellAbove(2, 0, *m_sheet), nullptr);
    EXPECT_EQ(GetTextCellBelow(7, 0, *m_sheet), nullptr);
    EXPECT_EQ(m_sheet->FindNumberCellBelow(2, 1), 3);
    EXPECT_EQ(m_sheet->FindNumberCellRight(0, 3), 2);
    EXPECT_EQ(m_sheet->FindNumberCellAbove(2, 1), -1);
    bool header = false;
    const CSRange r = m_sheet->GetCurrentRegion(3, 3, header);
    EXPECT_EQ(r, (CSRange{2, 3, 3, 3}));
    EXPECT_TRUE(header);
}

TEST_F(Queries, TextColumnsAndTheValueRepeatEntersAgain)
{
    Enter(*m_sheet, 1, 2, u"left");
    Enter(*m_sheet, 4, 2, u"12");
    Enter(*m_sheet, 6, 2, u"right");
    const struct {
        int col;
        int right, left;
    } cases[] = {
        {0, 1, -1}, // no cell there: nothing to the left
        {1, 6, 1},  // none to the left: the cell's own value
        {3, 6, 1},  // the number is passed over both ways
        {4, 6, 1},
        {6, 6, 1},  // none to the right: the cell itself
        {8, -1, 6}, // no cell there, nothing to the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_sheet->NextTextColumnRight(c.col, 2), c.right) << c.col;
        EXPECT_EQ(m_sheet->NextTextColumnLeft(c.col, 2), c.left) << c.col;
    }

    EXPECT_TRUE(m_sheet->GetCellValueForRepeat(5, 5).IsEmpty());
    EXPECT_DOUBLE_EQ(m_sheet->GetCellValueForRepeat(4, 2).GetDouble(), 12.0);
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    m_sheet->ApplyFormatToRange({4, 2, 4, 2}, locked, nullptr);
    EXPECT_DOUBLE_EQ(m_sheet->GetCellValueForRepeat(4, 2).GetDouble(), 12.0) << "not protected yet";
    m_sheet->Protect(u"");
    EXPECT_TRUE(m_sheet->GetCellValueForRepeat(4, 2).IsEmpty()) << "locked on a protected sheet";
    EXPECT_EQ(m_sheet->GetCellValueForRepeat(6, 2).GetText().view(), u"right") << "an unlocked cell";
    m_sheet->UnProtect(u"");
}

TEST_F(Queries, StylesAreFoundByAttributesAlone)
{
    CSFormatTable styles;
    CSFormat probe;
    probe.Record().SetBold(true);
    EXPECT_EQ(styles.FindByAttributes(probe), -1);
    for (const char16_t* name : {u"Plain", u"Strong", u"Heavy"}) {
        auto style = std::make_unique<CSFormat>();
        if (name[0] != u'P')
            style->Record().SetBold(true);
        style->SetName(std::u16string(name));
        styles.Add(std::move(style));
    }
    EXPECT_EQ(styles.FindByAttributes(probe), 1);
}

TEST_F(Queries, CriteriaRowsAreAlternativesAndTheirCellsMustAllHold)
{
    CSAppSettings::Get().worksheetCount = 1;
    // The list A1:B6 with its header, the criteria D1:E3.
    const char16_t* rows[][2] = {{u"Name", u"Qty"}, {u"apple", u"5"}, {u"pear", u"12"},
                                 {u"apricot", u"20"}, {u"plum", u"3"}, {u"avocado", u"1"}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            Enter(*m_sheet, c, r, rows[r][c]);
    Enter(*m_sheet, 3, 0, u"name");
    Enter(*m_sheet, 4, 0, u"QTY");
    Enter(*m_sheet, 3, 1, u"a*");
    Enter(*m_sheet, 4, 1, u">2");
    Enter(*m_sheet, 4, 2, u"<4");
    const std::u16string formula = m_sheet->BuildCriteriaFormula({3, 0, 4, 2}, {0, 1}, {0, 0, 1, 5});
    EXPECT_EQ(formula, u"=OR(AND(LIKE(Sheet1!A2,\"a*\"),Sheet1!B2>2),Sheet1!B2<4)");
    ASSERT_TRUE(m_sheet->AdvancedFilter(nullptr, {0, 0, 1, 5}, {3, 0, 4, 2}));
    std::string hidden;
    for (int r = 0; r < 6; ++r)
        hidden += m_sheet->IsRowHidden(r) ? 'h' : '.';
    // apple (a*, 5) and apricot (a*, 20) by the first row; plum (3) and avocado (1) by the second.
    EXPECT_EQ(hidden, "..h...");
    // Copied elsewhere: the matching rows packed, no header.
    const CSRange out{6, 10, 7, 10};
    ASSERT_TRUE(m_sheet->AdvancedFilter(&out, {0, 0, 1, 5}, {3, 0, 4, 2}));
    EXPECT_EQ(Text(*m_sheet, 6, 10), u"apple");
    EXPECT_EQ(Text(*m_sheet, 6, 11), u"apricot");
    EXPECT_EQ(Text(*m_sheet, 7, 13), u"1");
    // A header that names no list column ends the command.
    Enter(*m_sheet, 4, 0, u"Price");
    EXPECT_FALSE(m_sheet->AdvancedFilter(nullptr, {0, 0, 1, 5}, {3, 0, 4, 2}));
}

TEST_F(Queries, ValidatedEntriesRetryCancelOrAccept)
{
    Enter(*m_sheet, 1, 1, u"5");
    CSValidationRule rule;
    rule.type = CSVT_CUSTOM;
    rule.formula1 = u"=B2>0";
    rule.showError = 1;
    m_sheet->SetValidationRule(1, 1, rule);
    int answer = IDRETRY;
    std::u16string reopened;
    CSDoc::SetValidationHooks([&](const CSValidationRule&) { return answer; },
                              [&](int, int, std::u16string_view text) { reopened = std::u16string(text); });
    // Retry: the old value back, editing reopened with the typed text.
    EXPECT_EQ(m_sheet->SetCellText(1, 1, u"-3"), 0);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"5");
    EXPECT_EQ(reopened, u"-3");
    // Cancel: the old value back.
    answer = IDCANCEL;
    reopened.clear();
    EXPECT_EQ(m_sheet->SetCellText(1, 1, u"-4"), 1);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"5");
    EXPECT_TRUE(reopened.empty());
    // A valid entry needs no alert; an accepted one stays.
    EXPECT_EQ(m_sheet->SetCellText(1, 1, u"8"), 1);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"8");
    answer = IDOK;
    EXPECT_EQ(m_sheet->SetCellText(1, 1, u"-1"), 1);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"-1");
    CSDoc::SetValidationHooks(nullptr, nullptr);
}
