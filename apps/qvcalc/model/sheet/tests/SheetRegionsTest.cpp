// The worksheet's region helpers: rectangles grown over merged regions and to the current
// region, cells by point, and validation over a reference.
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class SheetRegions : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    static std::string A1(const CSRange& r)
    {
        auto cell = [](int c, int row) { return std::string(1, char('A' + c)) + std::to_string(row + 1); };
        return cell(r.left, r.top) + ":" + cell(r.right, r.bottom);
    }
    std::vector<int> Hidden(int first, int last) const
    {
        std::vector<int> rows;
        for (int r = first; r <= last; ++r)
            if (m_sheet->IsRowHidden(r))
                rows.push_back(r);
        return rows;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

TEST_F(SheetRegions, ARectangleGrowsOverEveryMergedRegionItMeets)
{
    // D3:E4 first in the list, so reaching it takes a second round.
    m_sheet->MergeCells({3, 2, 4, 3}, nullptr);
    m_sheet->MergeCells({1, 1, 2, 2}, nullptr);
    m_sheet->MergeCells({6, 6, 7, 7}, nullptr);
    struct Case {
        CSRange rect;
        const char* grown;
    } cases[] = {
        {{0, 0, 0, 0}, "A1:A1"},   // meets none
        {{1, 1, 1, 1}, "B2:C3"},   // inside one
        {{2, 1, 3, 1}, "B2:E4"},   // B2:C3 taken in reaches D3:E4
        {{3, 2, 2, 1}, "B2:E4"},   // corners in the other order
        {{5, 5, 8, 8}, "F6:I9"},   // holds G7:H8 already
        {{0, 7, 6, 7}, "A7:H8"},   // one row of G7:H8
    };
    for (const Case& c : cases) {
        CSRange r = c.rect;
        m_sheet->ExpandToMergedRegions(r);
        EXPECT_EQ(A1(r), c.grown) << A1(c.rect);
    }
}

TEST_F(SheetRegions, APositionInAMergedRegionMovesToItsAnchor)
{
    m_sheet->MergeCells({1, 1, 2, 2}, nullptr);
    POINT inside{2, 2};
    EXPECT_TRUE(m_sheet->GetMergeAnchor(inside));
    EXPECT_EQ(inside.x, 1);
    EXPECT_EQ(inside.y, 1);
    POINT outside{3, 1};
    EXPECT_FALSE(m_sheet->GetMergeAnchor(outside));
    EXPECT_EQ(outside.x, 3);
    EXPECT_EQ(outside.y, 1);
}

TEST_F(SheetRegions, ARectangleBecomesItsCurrentRegionOnlyWhenTheRegionHoldsIt)
{
    const char16_t* head[] = {u"Name", u"Size", u"Town"};
    for (int c = 0; c < 3; ++c) {
        Enter(*m_sheet, c, 0, head[c]);
        for (int r = 1; r < 4; ++r)
            Enter(*m_sheet, c, r, u"1");
    }
    Enter(*m_sheet, 6, 6, u"apart");
    struct Case {
        CSRange rect;
        bool grows;
        const char* after;
    } cases[] = {
        {{1, 1, 1, 1}, true, "A1:C4"},
        {{0, 0, 2, 3}, true, "A1:C4"},
        {{1, 1, 4, 1}, false, "B2:E2"}, // reaches past the region
        {{6, 6, 6, 6}, true, "G7:G7"},
    };
    for (const Case& c : cases) {
        CSRange r = c.rect;
        bool header = false;
        EXPECT_EQ(m_sheet->GrowToCurrentRegion(r, header), c.grows) << A1(c.rect);
        EXPECT_EQ(A1(r), c.after) << A1(c.rect);
    }
}

// A region starts with a header when its top row is filled: a row of labels over three
// columns is one, a top row with only its corner cells is not; a narrow region needs a cell at
// an end of its top row.
TEST_F(SheetRegions, ARegionStartsWithAHeaderWhenItsTopRowHoldsLabels)
{
    struct Case {
        std::vector<POINT> cells;
        POINT start;
        const char* region;
        bool header;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, {1, 1}, "A1:C2", true},
        {{{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, {1, 1}, "A1:C2", false},
        {{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}, {0, 1}, "A1:D2", true},
        {{{0, 0}, {0, 1}, {1, 1}}, {1, 1}, "A1:B2", true},
        {{{1, 1}}, {3, 3}, "D4:D4", false},
    };
    for (const Case& c : cases) {
        m_sheet->ClearRange(CSRange{0, 0, 10, 10}, CSCLEAR_ALL);
        for (const POINT& p : c.cells)
            Enter(*m_sheet, p.x, p.y, u"x");
        bool header = !c.header;
        const CSRange r = m_sheet->GetCurrentRegion(c.start.x, c.start.y, header);
        EXPECT_EQ(A1(r), c.region) << c.region;
        EXPECT_EQ(header, c.header) << c.region;
    }
}

// Rows typed right below an auto-filter's list are filtered with it; a row after a gap is not.
TEST_F(SheetRegions, AFilterTakesInTheRowsTypedBelowItsList)
{
    const char16_t* towns[] = {u"Town", u"Berlin", u"Bonn"};
    for (int r = 0; r < 3; ++r)
        Enter(*m_sheet, 0, r, towns[r]);
    m_sheet->SetAutoFilter({0, 0, 0, 2});
    Enter(*m_sheet, 0, 3, u"Paris");
    Enter(*m_sheet, 0, 4, u"Berlin");
    Enter(*m_sheet, 0, 6, u"Rome");
    std::unique_ptr<CCFormula> berlin(ParseFormula(*m_sheet->ctx(), u"=A1=\"Berlin\""));
    ASSERT_TRUE(berlin);
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(0, berlin.get()));
    EXPECT_EQ(Hidden(0, 6), (std::vector<int>{2, 3}));
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(0, nullptr));
    EXPECT_TRUE(Hidden(0, 6).empty());
}

TEST_F(SheetRegions, CellsByPoint)
{
    EXPECT_EQ(m_sheet->SetCellTextAt(POINT{2, 3}, u"x"), 1);
    EXPECT_TRUE(m_wb->IsModified());
    const CSCell* c4 = m_sheet->FindCellAtPoint(POINT{2, 3});
    ASSERT_NE(c4, nullptr);
    EXPECT_EQ(c4, m_sheet->FindCell(3, 2));
    EXPECT_EQ(Text(*m_sheet, 2, 3), u"x");
    // Past the sheet's edge there is no cell, not one the position wraps onto.
    for (POINT off : {POINT{258, 3}, POINT{2, 65539}, POINT{-254, 3}, POINT{2, -1}})
        EXPECT_EQ(m_sheet->FindCellAtPoint(off), nullptr) << off.x << "," << off.y;
}

TEST_F(SheetRegions, ValidationOverACellOrARangeGivesEachCellItsOwnRule)
{
    CSValidationRule rule;
    rule.type = CSVT_WHOLE;
    rule.op = CSVO_BETWEEN;
    rule.formula1 = u"1";
    rule.formula2 = u"9";
    EXPECT_TRUE(m_sheet->SetValidationForRegion(CCRCRef(4, 4), rule));
    EXPECT_TRUE(m_sheet->SetValidationForRegion(CCRegionRef(2, 1, 1, 2), rule)); // C2:B3
    EXPECT_FALSE(m_sheet->SetValidationForRegion(CCNameRef(u"Sales"), rule));
    std::vector<std::string> where;
    for (const auto& [key, stored] : m_sheet->GetValidationRules()) {
        where.push_back(A1({int(key >> 16), int(key & 0xFFFF), int(key >> 16), int(key & 0xFFFF)}).substr(0, 2));
        EXPECT_EQ(stored->formula2, u"9");
        EXPECT_NE(m_sheet->FindCell(WORD(key & 0xFFFF), BYTE(key >> 16)), nullptr);
    }
    EXPECT_EQ(where, (std::vector<std::string>{"B2", "B3", "C2", "C3", "E5"}));
    // Copies: changing one leaves the others.
    m_sheet->GetValidationRule(1, 1)->formula2 = u"5";
    EXPECT_EQ(m_sheet->GetValidationRule(2, 2)->formula2, u"9");
    EXPECT_EQ(rule.formula2, u"9");
}

} // namespace
