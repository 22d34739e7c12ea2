/*
 * Checks the auto-filter from its model up to the rows a sheet hides: criteria kept by column,
 * entries and prefix groups collected from cells, formulas built from an entry or a custom
 * comparison, and the custom dialog that joins two of them. Formulas are compared by their printed
 * text, with the list separator taken from the context instead of being written into the expected
 * strings. Those passed in stay with the caller, while those handed back go into a unique_ptr.
 */
#include "apps/qvcalc/datadlg/CustomFilterDialog.h"
#include "apps/qvcalc/datadlg/DataFilter.h"
#include "apps/qvcalc/datadlg/FilterValues.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class Filter : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        HeadlessScriptSetForTesting({});
        // Drops what earlier dialogs logged, because the custom dialog test counts the log
        // entries.
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        Close(m_wb);
        BookTest::TearDown();
    }
    cells::CTX& Ctx() { return *m_sheet->ctx(); }
    // A null formula prints as "null", so the tables below can state "no criterion" as an ordinary
    // expected string.
    std::string Printed(const CCFormula* f) { return f ? booktest::U8(f->PrintText(Ctx())) : "null"; }
    // Both bounds are inclusive; callers start at 1 to leave out the header row.
    std::vector<int> Hidden(int first, int last)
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

std::vector<std::string> U8s(const std::vector<std::u16string>& v)
{
    std::vector<std::string> out;
    for (const auto& s : v)
        out.push_back(booktest::U8(s));
    return out;
}

} // namespace

TEST_F(Filter, ModelKeepsOneCopyPerColumnAndCombinesFromTheRight)
{
    // Covers columns 1 to 3, so columns 0 and 4 on either side are refused below.
    CSDataFilter f(1, 0, 3, 9);
    std::unique_ptr<CCFormula> a(ParseFormula(Ctx(), u"=B1>1"));
    std::unique_ptr<CCFormula> c(ParseFormula(Ctx(), u"=D1<5"));
    EXPECT_FALSE(f.SetCriterion(0, a.get()));
    EXPECT_FALSE(f.SetCriterion(4, a.get()));
    EXPECT_EQ(f.GetCombinedCriterion(), nullptr);
    EXPECT_TRUE(f.SetCriterion(1, a.get()));
    std::unique_ptr<CCFormula> one(f.GetCombinedCriterion());
    EXPECT_EQ(Printed(one.get()), "B1>1");
    EXPECT_TRUE(f.SetCriterion(3, c.get()));
    EXPECT_EQ(f.GetCount(), 2);
    std::unique_ptr<CCFormula> both(f.GetCombinedCriterion());
    // The rightmost column comes first: D1<5 from column 3, then B1>1 from column 1. A lone
    // criterion, as above, gets no AND around it.
    EXPECT_EQ(Printed(both.get()), "AND(D1<5" + booktest::U8(std::u16string(1, GetListSeparartor(Ctx()))) + "B1>1)");
    std::unique_ptr<CCFormula> copy(f.GetCriterion(3));
    EXPECT_NE(copy.get(), nullptr);
    EXPECT_EQ(f.GetCriterion(2), nullptr);
    // Null removes the column's criterion, which takes the count from 2 to 1.
    f.SetCriterion(3, nullptr);
    EXPECT_EQ(f.GetCount(), 1);
}

TEST_F(Filter, ListEntriesAreSortedUniqueWithBlanksWhenAnyRowIsBlank)
{
    // "City" in row 0 is the header and gives no entry. The three spaces count as a blank, and the
    // repeated "Bonn" is listed once while "bonn" stays apart, since case matters.
    const char16_t* texts[] = {u"City", u"bonn", u"Bonn", u"abc", u"Abc", u"   ", u"Bonn", u"12"};
    for (int r = 0; r < 8; ++r)
        Enter(*m_sheet, 2, r, texts[r]);
    const CSFilterListEntries e = CollectFilterListEntries(*m_sheet, 2, 0);
    EXPECT_TRUE(e.blanks);
    EXPECT_EQ(U8s(e.items), (std::vector<std::string>{"#10489", "#10491", "#10492", "#10493", "12", "Abc", "Bonn",
                                                       "abc", "bonn"}));
    // A column without any cell has no entries at all.
    EXPECT_TRUE(CollectFilterListEntries(*m_sheet, 5, 0).items.empty());
    // The entries give their criteria over the header cell.
    const std::string sep = booktest::U8(std::u16string(1, GetListSeparartor(Ctx())));
    // Positions count the four fixed entries first, so 4 is "12", 5 is "Abc" and 6 is "Bonn".
    // Position 1, the custom entry, is left out because no callback is passed here.
    const std::vector<std::pair<int, std::string>> chosen{
        {0, "null"}, {2, "ISBLANK(C1)"}, {3, "NOT(ISBLANK(C1))"}, {6, "EXACT(C1" + sep + "\"Bonn\")"}, {99, "null"}};
    for (const auto& [position, want] : chosen) {
        CCFormula* raw = nullptr;
        // True means that the result is to be applied, even when the formula is null, as for
        // positions 0 and 99.
        EXPECT_TRUE(CriterionForEntry(e, position, 2, 0, nullptr, &raw));
        std::unique_ptr<CCFormula> f(raw);
        EXPECT_EQ(Printed(f.get()), want) << position;
    }
}

TEST_F(Filter, FullColumnHasNoBlankEntriesAndItsFirstValueAtTwo)
{
    // Fills all 65536 rows, so no row is left without a cell and the two blank entries drop out;
    // values then start at 2 instead of 4. The counter is an int because a WORD could not pass
    // 65535 to end the loop.
    for (int r = 0; r <= 65535; ++r)
        m_sheet->GetOrCreateCell(WORD(r), 0)->SetValue(Ctx(), CCCellValue(double(r % 3)));
    const CSFilterListEntries e = CollectFilterListEntries(*m_sheet, 0, 0);
    EXPECT_FALSE(e.blanks);
    EXPECT_EQ(e.FirstValue(), 2);
    EXPECT_EQ(U8s(e.items), (std::vector<std::string>{"#10489", "#10491", "0", "1", "2"}));
}

TEST_F(Filter, ValueMenuGroupsByFourCharacters)
{
    // "Paris1" occurs twice but counts once, so "Pari" holds two items. "Rom" is shorter than four
    // characters and forms its own prefix, and the header is skipped.
    const char16_t* texts[] = {u"Head", u"Berlin", u"Bern", u"Bonn", u"Paris1", u"Paris2", u"Rom", u"Paris1"};
    for (int r = 0; r < 8; ++r)
        Enter(*m_sheet, 1, r, texts[r]);
    const CSFilterMenuGroups groups = CollectFilterMenuGroups(*m_sheet, 1);
    std::vector<std::string> got;
    for (const auto& [prefix, items] : groups.Groups())
        got.push_back(booktest::U8(prefix) + ":" + std::to_string(items.size()));
    EXPECT_EQ(got, (std::vector<std::string>{"Berl:1", "Bern:1", "Bonn:1", "Pari:2", "Rom:1"}));
    EXPECT_TRUE(CollectFilterMenuGroups(*m_sheet, 7).Groups().empty());
}

TEST_F(Filter, CustomComparisonsByOperator)
{
    const std::string s = booktest::U8(std::u16string(1, GetListSeparartor(Ctx())));
    // The index picks the operator, and patterns get their asterisks from it: 6 gives "x*", 10
    // gives "*x*". Index 12 is past the last operator and yields no formula.
    const std::vector<std::pair<int, std::string>> cases{
        {0, "LIKE(A1" + s + "\"x\")"},          {1, "NOT(LIKE(A1" + s + "\"x\"))"},
        {2, "A1>\"x\""},                        {5, "A1<=\"x\""},
        {6, "LIKE(A1" + s + "\"x*\")"},         {9, "NOT(LIKE(A1" + s + "\"*x\"))"},
        {10, "LIKE(A1" + s + "\"*x*\")"},       {12, "null"},
    };
    for (const auto& [index, want] : cases)
        EXPECT_EQ(Printed(std::unique_ptr<CCFormula>(MakeCustomComparison(Ctx(), index, u"x", 0, 0)).get()), want)
            << index;
    // Text that reads as a number goes in unquoted, so the comparison is numeric.
    EXPECT_EQ(Printed(std::unique_ptr<CCFormula>(MakeCustomComparison(Ctx(), 3, u"5", 0, 0)).get()), "A1>=5");
}

TEST_F(Filter, CustomDialogBuildsOneOrTwoConditions)
{
    // The operator names come from the language resources.
    qvmfc::SetStringLoader(nullptr);
    const std::string s = booktest::U8(std::u16string(1, GetListSeparartor(Ctx())));
    struct Case {
        HeadlessAnswer answer;
        std::string want;
    };
    // The first case sets no operator and so shows the dialog's initial one, LIKE. Two conditions
    // are joined by AND unless CSIDC_FILTER_OR is set.
    const std::vector<Case> cases{
        {{u"#11340", IDOK, {{CSIDC_FILTER_VALUE1, u"10"}}}, "LIKE(A1" + s + "10)"},
        {{u"#11340", IDOK, {{CSIDC_FILTER_OP1, u"is greater than"}, {CSIDC_FILTER_VALUE1, u"3"},
                            {CSIDC_FILTER_OP2, u"is less than"}, {CSIDC_FILTER_VALUE2, u"9"}}},
         "AND(A1>3" + s + "A1<9)"},
        {{u"#11340", IDOK, {{CSIDC_FILTER_OP1, u"is greater than"}, {CSIDC_FILTER_VALUE1, u"3"},
                            {CSIDC_FILTER_OR, u"1"}, {CSIDC_FILTER_OP2, u"is less than"}, {CSIDC_FILTER_VALUE2, u"9"}}},
         "OR(A1>3" + s + "A1<9)"},
        // A second condition without a text is ignored.
        {{u"#11340", IDOK, {{CSIDC_FILTER_OP1, u"contains"}, {CSIDC_FILTER_VALUE1, u"ar"},
                            {CSIDC_FILTER_OP2, u"is less than"}}},
         "LIKE(A1" + s + "\"*ar*\")"},
        {{u"#11340", IDCANCEL, {{CSIDC_FILTER_VALUE1, u"10"}}}, "null"},
    };
    for (const Case& c : cases) {
        HeadlessScriptSetForTesting({c.answer});
        CSCustomFilterDialog dlg(nullptr, 0, 0, Ctx(), {u"3", u"9", u"10"});
        const INT_PTR result = dlg.DoModal();
        // The result is taken just after IDOK, and the unique_ptr then owns it; a cancelled dialog
        // counts as "null".
        std::unique_ptr<CCFormula> got(result == IDOK ? dlg.TakeResult() : nullptr);
        EXPECT_EQ(Printed(got.get()), c.want);
    }
    EXPECT_TRUE(HeadlessLogTakeForTesting().size() == cases.size());
    // Puts the tests' own strings back for whatever runs next. The checks above are EXPECTs, so a
    // failed one does not skip this line.
    qvmfc::SetStringLoader(booktest::Strings);
}

TEST_F(Filter, CriteriaHideTheRowsTheyRefuseAndCancelKeepsTheColumn)
{
    const char16_t* cities[] = {u"City", u"Berlin", u"Bonn", u"Berlin", u"Paris"};
    const char16_t* sizes[] = {u"Size", u"3", u"1", u"8", u"5"};
    for (int r = 0; r < 5; ++r) {
        Enter(*m_sheet, 0, r, cities[r]);
        Enter(*m_sheet, 1, r, sizes[r]);
    }
    EXPECT_FALSE(m_sheet->ApplyFilterCriterion(0, nullptr)); // no auto-filter yet
    // Columns 0 to 1 and rows 0 to 4, with row 0 as the header.
    m_sheet->SetAutoFilter({0, 0, 1, 4});
    std::unique_ptr<CCFormula> berlin(MakeExactCriterion(0, 0, u"Berlin"));
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(0, berlin.get()));
    EXPECT_EQ(Hidden(1, 4), (std::vector<int>{2, 4}));
    std::unique_ptr<CCFormula> big(MakeCustomComparison(Ctx(), 2, u"4", 1, 0));
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(1, big.get()));
    // A row has to pass both columns. Row 4 has size 5 and passes B1>4, but Paris stays hidden by
    // the first criterion; row 1 is Berlin but has size 3. That leaves row 3, Berlin with 8.
    EXPECT_EQ(Hidden(1, 4), (std::vector<int>{1, 2, 4}));
    std::unique_ptr<CCFormula> kept(m_sheet->GetFilterCriterion(1));
    EXPECT_EQ(Printed(kept.get()), "B1>4");

    // The custom entry cancelled: the column's criterion stays as it was.
    const CSFilterListEntries e = CollectFilterListEntries(*m_sheet, 1, 0);
    HeadlessScriptSetForTesting({{u"#11340", IDCANCEL, {}}});
    CCFormula* chosen = nullptr;
    // Position 1 is the custom entry, which hands the choice to the callback. Its false on cancel
    // comes back as the result, which keeps "leave the column alone" apart from a true with a null
    // formula, which clears it.
    const bool apply = CriterionForEntry(e, 1, 1, 0, [&](CCFormula** result) {
        CSCustomFilterDialog dlg(nullptr, 1, 0, Ctx(), {});
        if (dlg.DoModal() != IDOK)
            return false;
        *result = dlg.TakeResult();
        return true;
    }, &chosen);
    EXPECT_FALSE(apply);
    EXPECT_EQ(chosen, nullptr);
    std::unique_ptr<CCFormula> still(m_sheet->GetFilterCriterion(1));
    EXPECT_EQ(Printed(still.get()), "B1>4");

    // Both columns have to be cleared before all rows show again, since either criterion hides
    // rows by itself.
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(0, nullptr));
    ASSERT_TRUE(m_sheet->ApplyFilterCriterion(1, nullptr));
    EXPECT_TRUE(Hidden(1, 4).empty());
    m_sheet->RemoveAutoFilter();
    EXPECT_FALSE(m_sheet->HasAutoFilter());
}
