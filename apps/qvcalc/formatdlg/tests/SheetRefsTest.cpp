/*
 * Checks how text and formulas become lists of cell rectangles. Each test opens a workbook of
 * three sheets and reads references from the first, using the second for qualified names. The
 * lists are linked through next and belong to the caller, who releases them with RefListFree.
 * Rectangles count from zero with the column first, so B2 is 1,1.
 */
#include "apps/qvcalc/formatdlg/SheetRefs.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class SheetRefs : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Must be set before the book is made, because GetSheet(1) below needs a second sheet.
        CSAppSettings::Get().worksheetCount = 3;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        m_second = booktest::U8(m_wb->GetSheet(1)->GetSheetName());
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    // The rectangles of a parsed list, or "null".
    std::string Parsed(const std::string& text)
    {
        const std::u16string t = qvwin::FromUtf8(text);
        // Null means the text was refused as a whole: one bad item leaves no partial list.
        CCRefList* list = ParseSheetRefList(*m_sheet, t);
        if (!list)
            return "null";
        // Each rectangle is written as first column,row:last column,row with a blank between
        // items, so C3..D4 reads 2,2:3,3.
        std::string out;
        for (CCRefList* n = list; n; n = n->next) {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            n->ref->GetRect(c1, r1, c2, r2);
            out += (out.empty() ? "" : " ") + std::to_string(c1) + "," + std::to_string(r1) + ":" +
                   std::to_string(c2) + "," + std::to_string(r2);
        }
        RefListFree(list);
        return out;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
    std::string m_second;
};

} // namespace

TEST_F(SheetRefs, ListsOfQualifiedReferences)
{
    // The separator comes from the sheet's context, so the cases hold whatever character is
    // configured there.
    const std::string sep = booktest::U8(std::u16string(1, GetListSeparartor(*m_sheet->ctx())));
    struct Case {
        std::string text, want;
    };
    // The limits are 256 columns and 65536 rows: IW is column 9 * 26 + 23 = 257, one too many.
    const std::vector<Case> cases{
        {"=A1", "0,0:0,0"},
        {m_second + "!B2", "1,1:1,1"},
        {m_second + "!B2" + sep + m_second + "!C3..D4", "1,1:1,1 2,2:3,3"},
        {m_second + ":" + m_second + "!A1", "0,0:0,0"},
        {"A1" + sep + m_second + "!B2", "null"}, // the first item is read as qualified
        {"Nowhere!A1", "null"},
        {"1Sheet!A1", "null"},
        {"She-et!A1", "null"},
        {"IW1", "null"},   // past the last column
        {"A65537", "null"}, // past the last row
        {"A1 B2", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.text), c.want) << c.text;
    std::u16string name;
    // The length covers the name without the exclamation mark, and 0 means no such sheet. The
    // expected size counts UTF-8 bytes, so the sheet name has to be plain ASCII.
    EXPECT_EQ(ScanSheetName(*m_sheet, qvwin::FromUtf8(m_second + "!A1"), &name), m_second.size());
    EXPECT_EQ(ScanSheetName(*m_sheet, u"Unknown!A1", &name), 0u);
}

TEST_F(SheetRefs, FormulaReferencesAndMovingThem)
{
    std::unique_ptr<CCFormula> f(ParseFormula(*m_sheet->ctx(), u"=A1+SUM(B2..C3)"));
    ASSERT_NE(f, nullptr);
    CCRefList* refs = CollectFormulaRefs(f.get(), *m_sheet->ctx());
    ASSERT_EQ(RefListCount(refs), 2);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    refs->ref->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{1, 1, 2, 2})); // found last, listed first
    // Moves by columns, then rows: B2..C3 goes from 1,1,2,2 to 0,1,1,2. The call succeeds even
    // though A1 has to stay at column 0.
    EXPECT_TRUE(OffsetRefList(refs, -1, 0));
    refs->ref->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{0, 1, 1, 2}));
    refs->next->ref->GetRect(c1, r1, c2, r2);
    EXPECT_EQ(c1, 0); // A1 cannot move further left
    RefListFree(refs);
    // An empty list has nothing to move, and no formula gives no list.
    EXPECT_FALSE(OffsetRefList(nullptr, 1, 1));
    EXPECT_EQ(CollectFormulaRefs(nullptr, *m_sheet->ctx()), nullptr);
}

TEST_F(SheetRefs, AReferenceMovedOffTheSheetGivesNoCells)
{
    // A conditional format's copy for a cell far enough up moves A1 off the sheet: #REF!.
    std::unique_ptr<CCFormula> f(ParseFormula(*m_sheet->ctx(), u"=A1+B2"));
    ASSERT_NE(f, nullptr);
    (void)f->UpdateInPaste(0, -1);
    // One row up turns B2 into B1, while A1 would need row -1 and loses its reference.
    ASSERT_EQ(booktest::U8(f->PrintText(*m_sheet->ctx())), "#REF!+B1");
    CCRefList* refs = CollectFormulaRefs(f.get(), *m_sheet->ctx());
    // Only B1 yields an entry; the lost operand has no rectangle to offer.
    ASSERT_EQ(RefListCount(refs), 1);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    refs->ref->GetRect(c1, r1, c2, r2);
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{1, 0, 1, 0}));
    RefListFree(refs);
}
