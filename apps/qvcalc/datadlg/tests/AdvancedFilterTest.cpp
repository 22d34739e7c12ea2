#include "apps/qvcalc/datadlg/AdvancedFilterDialog.h"
#include "apps/qvcalc/datadlg/RangeLists.h"
#include "apps/qvcalc/formatdlg/SheetRefs.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class AdvancedFilter : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        booktest::Shown().clear();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        Close(m_wb);
        BookTest::TearDown();
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(AdvancedFilter, RangesAreCheckedOnOK)
{
    const std::u16string s(1, GetListSeparartor(*m_sheet->ctx()));
    struct Case {
        std::vector<std::pair<int, std::u16string>> values;
        INT_PTR result;
        std::string message; // the first message shown, "" for none
        bool destination, copyFormats;
    };
    const std::vector<Case> cases{
        {{{CSIDC_ADV_LIST, u"A1..C9"}, {CSIDC_ADV_CRITERIA, u"E1..E2"}, {CSIDC_ADV_COPY_FORMATS, u"1"}}, IDOK, "", false, false},
        {{{CSIDC_ADV_LIST, u"A1"}, {CSIDC_ADV_CRITERIA, u"E1..E2"}}, IDCANCEL, "#10455", false, false},
        {{{CSIDC_ADV_LIST, u"A1..C9"}, {CSIDC_ADV_CRITERIA, u"E1..E2" + s + u"F1..F2"}}, IDCANCEL, "#10456", false, false},
        {{{CSIDC_ADV_LIST, u"A1..C9"}, {CSIDC_ADV_CRITERIA, u"E1..E2"}, {CSIDC_ADV_COPY, u"1"},
          {CSIDC_ADV_DESTINATION, u"H1"}, {CSIDC_ADV_COPY_FORMATS, u"1"}},
         IDOK, "", true, true},
        {{{CSIDC_ADV_LIST, u"A1..C9"}, {CSIDC_ADV_CRITERIA, u"E1..E2"}, {CSIDC_ADV_COPY, u"1"}}, IDCANCEL, "#10457", false,
         false},
    };
    for (const Case& c : cases) {
        booktest::Shown().clear();
        HeadlessScriptSetForTesting({{u"#11341", IDOK, c.values}});
        CSAdvancedFilterDialog d(nullptr, *m_sheet);
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_EQ(booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]), c.message);
        if (c.result == IDOK) {
            EXPECT_NE(d.listRange, nullptr);
            EXPECT_NE(d.criteriaRange, nullptr);
            EXPECT_EQ(d.destination != nullptr, c.destination);
            EXPECT_EQ(d.copyFormats, c.copyFormats);
        }
    }
}

TEST_F(AdvancedFilter, RangeListsFromReferencesAndTheirText)
{
    const std::string sep = booktest::U8(std::u16string(1, GetListSeparartor(*m_sheet->ctx())));
    CSRangeNode list(m_sheet, CSRange{0, 0, 0, 0});
    list.Append(m_sheet, CSRange{2, 2, 1, 1});
    EXPECT_EQ(booktest::U8(CSRangeList::Print(*m_sheet, &list)), "A1" + sep + " B2..C3");
    EXPECT_EQ(CSRangeList::Print(*m_sheet, nullptr), u"");

    // A reference to the other sheet gives nodes on that sheet.
    const std::u16string other = m_wb->GetSheet(1)->GetSheetName();
    const std::u16string source = other + u"!B2..C3";
    CCRefList* refs = ParseSheetRefList(*m_sheet, source);
    ASSERT_NE(refs, nullptr);
    auto nodes = CSRangeList::FromRefList(refs, *m_sheet);
    RefListFree(refs);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->sheet, m_wb->GetSheet(1));
    EXPECT_EQ(nodes->Range().right, 2);

    std::unique_ptr<CCFormula> f(ParseFormula(*m_sheet->ctx(), u"=B2..D4"));
    std::unique_ptr<CCRef> ref(CSRangeList::RefOfFormula(f.get(), *m_sheet));
    ASSERT_NE(ref, nullptr);
    auto one = CSRangeList::FromRefs(*m_sheet, {nullptr, ref.get()});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Range().bottom, 3);
    std::unique_ptr<CCFormula> constant(ParseFormula(*m_sheet->ctx(), u"=1+2"));
    EXPECT_EQ(CSRangeList::RefOfFormula(constant.get(), *m_sheet), nullptr);
}
