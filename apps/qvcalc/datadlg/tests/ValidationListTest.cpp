#include "apps/qvcalc/datadlg/ValidationList.h"
#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/formatdlg/DataCommands.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Parse.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class ValidationList : public BookTest {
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
        CSDoc::SetValidationHooks(nullptr, nullptr);
        Close(m_wb);
        BookTest::TearDown();
    }
    std::vector<std::string> Entries(const std::u16string& formula1, bool inCell = true)
    {
        CSValidationRule rule;
        rule.type = CSVT_LIST;
        rule.inCellList = inCell;
        rule.formula1 = formula1;
        std::vector<std::string> out;
        for (const auto& e : ValidationListEntries(rule, *m_sheet))
            out.push_back(booktest::U8(e));
        return out;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(ValidationList, LiteralAndRangeSources)
{
    const std::u16string s(1, GetListSeparartor(*m_sheet->ctx()));
    Enter(*m_sheet, 3, 0, u"red");
    Enter(*m_sheet, 3, 2, u"blue");
    Enter(*m_sheet, 4, 5, u"7");
    EXPECT_EQ(Entries(u" a " + s + u"b" + s + s + u"c" + s), (V{"a", "b", "", "c"}));
    EXPECT_EQ(Entries(u"a" + s + u"b", false), V{});
    EXPECT_EQ(Entries(u"  =D1..D3"), (V{"red", "blue"}));
    // A whole column reaches only the used rows; empty cells are left out.
    EXPECT_EQ(Entries(u"=D:D"), (V{"red", "blue"}));
    EXPECT_EQ(Entries(u"=NOPE("), (V{"=NOPE("}));
}

TEST_F(ValidationList, AChosenEntryIsCommittedLikeATypedOne)
{
    CSValidationRule rule;
    rule.type = CSVT_LIST;
    rule.inCellList = 1;
    rule.showError = 1;
    const std::u16string s(1, GetListSeparartor(*m_sheet->ctx()));
    rule.formula1 = u"yes" + s + u"no";
    m_sheet->SetValidationRule(1, 1, rule);
    int alerts = 0;
    CSDoc::SetValidationHooks([&](const CSValidationRule&) { ++alerts; return IDCANCEL; }, nullptr);
    m_wb->SetModifiedFlag(FALSE);
    EXPECT_TRUE(ChooseValidationEntry(*m_sheet, 1, 1, u"no"));
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"no");
    EXPECT_TRUE(m_wb->IsModified());
    EXPECT_TRUE(ChooseValidationEntry(*m_sheet, 1, 1, u"maybe"));
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(Text(*m_sheet, 1, 1), u"no");
    // The lookup of the active cell's rule: an empty cell of the range has none.
    EXPECT_NE(FindCellValidation(1, 1, *m_sheet), nullptr);
    EXPECT_EQ(FindCellValidation(1, 2, *m_sheet), nullptr);
    EXPECT_EQ(FindCellValidation(300, 2, *m_sheet), nullptr);
}

TEST(DataCommands, BothIdsOfAPairReachOneAction)
{
    for (const CSDataCommand& c : kDataCommands) {
        CSDataAction a{}, b{};
        ASSERT_TRUE(FindDataAction(c.menu, a));
        EXPECT_EQ(a, c.action);
        if (c.ribbon) {
            ASSERT_TRUE(FindDataAction(c.ribbon, b));
            EXPECT_EQ(a, b);
        }
    }
    CSDataAction none{};
    EXPECT_FALSE(FindDataAction(0, none));
    EXPECT_FALSE(FindDataAction(57600, none));
}
