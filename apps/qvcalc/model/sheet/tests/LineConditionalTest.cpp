// Conditional formats of ranges, whole lines and the whole sheet: where they are kept, what the
// cells show, and that sizes, undo and saving keep them.
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/ObjectsSection.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Formula.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Parse.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

constexpr BYTE kRed = 10, kBlue = 12;

class LineConditional : public BookTest {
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
    // One condition: operator with its value, text colour; the anchor cell in the word.
    std::unique_ptr<CSConditionalFormat> Rule(BYTE op, const char16_t* value, BYTE colour, int col = 0, int row = 0)
    {
        auto cf = std::make_unique<CSConditionalFormat>();
        auto c = CSConditionalFormat::NewCondition();
        c->op = op;
        c->first.reset(ParseFormula(*m_sheet->ctx(), value));
        c->format = std::make_unique<CSFormat>();
        c->format->Record().SetTextColor(colour);
        cf->AddCondition(std::move(c));
        cf->SetWord(DWORD(row * 256 + col));
        return cf;
    }
    void Apply(const CSRange& r, const CSConditionalFormat* cf)
    {
        m_sheet->ApplyConditionalFormats(CSRangeNode(m_sheet, r), cf);
    }
    // The text colour the cell paints with (0: none set).
    int Shown(CSDoc& sheet, int col, int row)
    {
        const CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
        if (!cell)
            return -1;
        CSFormat f;
        cell->GetConditionalDisplayFormat(f);
        return f.Record().IsSet(CSCF_TEXTCOLOR) ? f.Record().GetTextColor() : 0;
    }
    int Shown(int col, int row) { return Shown(*m_sheet, col, row); }
    std::string FirstFormula(const CSConditionalFormat* cf)
    {
        if (!cf || !cf->GetCondition(0) || !cf->GetCondition(0)->first)
            return "none";
        return booktest::U8(cf->GetCondition(0)->first->PrintText(*m_sheet->ctx()));
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(LineConditional, WholeColumnsKeepTheFormatInTheirRecords)
{
    const int lastRow = m_sheet->GetLastRow();
    Enter(*m_sheet, 1, 0, u"10");
    Enter(*m_sheet, 1, 40000, u"2");
    Enter(*m_sheet, 3, 0, u"10");
    // B1 had a rule of its own: the column's replaces it.
    Apply({1, 0, 1, 0}, Rule(CSCOND_GREATER, u"0", kBlue).get());
    Apply({1, 0, 2, lastRow}, Rule(CSCOND_GREATER, u"5", kRed).get());
    ASSERT_NE(m_sheet->GetColumnRecord(1), nullptr);
    ASSERT_NE(m_sheet->GetColumnRecord(2), nullptr);
    EXPECT_NE(m_sheet->GetColumnRecord(1)->GetConditionalFormat(), nullptr);
    EXPECT_EQ(m_sheet->FindCell(0, 1)->GetConditionalFormat(), nullptr);
    EXPECT_EQ(Shown(1, 0), kRed);
    EXPECT_EQ(Shown(1, 40000), 0);
    EXPECT_EQ(Shown(3, 0), 0);
    // A cell typed later in the column takes it too.
    Enter(*m_sheet, 2, 70, u"6");
    EXPECT_EQ(Shown(2, 70), kRed);

    // Whole rows; the column wins where both have one.
    Apply({0, 5, m_sheet->GetLastColumn(), 5}, Rule(CSCOND_LESS, u"100", kBlue).get());
    Enter(*m_sheet, 0, 5, u"50");
    Enter(*m_sheet, 1, 5, u"50");
    EXPECT_EQ(Shown(0, 5), kBlue);
    EXPECT_EQ(Shown(1, 5), kRed);

    // Removing it leaves no record that held only the format.
    Apply({1, 0, 2, lastRow}, nullptr);
    EXPECT_EQ(m_sheet->GetColumnRecord(1), nullptr);
    EXPECT_EQ(m_sheet->GetColumnRecord(2), nullptr);
    EXPECT_EQ(Shown(1, 0), 0);
}

TEST_F(LineConditional, TheWholeSheetTakesItOverItsLines)
{
    Enter(*m_sheet, 4, 4, u"9");
    Apply({4, 0, 4, m_sheet->GetLastRow()}, Rule(CSCOND_GREATER, u"5", kBlue).get());
    Apply({0, 0, m_sheet->GetLastColumn(), m_sheet->GetLastRow()}, Rule(CSCOND_GREATER, u"5", kRed).get());
    EXPECT_NE(m_sheet->GetDefaultRecord().GetConditionalFormat(), nullptr);
    EXPECT_EQ(m_sheet->GetColumnRecord(4), nullptr);
    EXPECT_EQ(Shown(4, 4), kRed);
    Enter(*m_sheet, 200, 9, u"7");
    EXPECT_EQ(Shown(200, 9), kRed);
}

TEST_F(LineConditional, CellsOfARangeGetCopiesMovedFromTheAnchor)
{
    // Anchored at B2, the rule tests the cell left of it.
    Enter(*m_sheet, 0, 1, u"1");
    Enter(*m_sheet, 1, 2, u"-1");
    Apply({1, 1, 2, 2}, Rule(CSCOND_FORMULA, u"=A2>0", kRed, 1, 1).get());
    EXPECT_EQ(FirstFormula(m_sheet->FindCell(1, 1)->GetConditionalFormat()), "A2>0");
    EXPECT_EQ(FirstFormula(m_sheet->FindCell(2, 2)->GetConditionalFormat()), "B3>0");
    EXPECT_EQ(m_sheet->FindCell(2, 2)->GetConditionalFormat()->GetWord(), DWORD(2 * 256 + 2));
    EXPECT_EQ(Shown(1, 1), kRed);
    EXPECT_EQ(Shown(1, 2), 0);
    // The dialog starts from what a position shows: its own, else its line's.
    EXPECT_EQ(m_sheet->GetConditionalFormatAt(1, 1), m_sheet->FindCell(1, 1)->GetConditionalFormat());
    EXPECT_EQ(m_sheet->GetConditionalFormatAt(7, 7), nullptr);
    Apply({7, 0, 7, m_sheet->GetLastRow()}, Rule(CSCOND_EQUAL, u"1", kRed).get());
    EXPECT_EQ(m_sheet->GetConditionalFormatAt(7, 7), m_sheet->GetColumnRecord(7)->GetConditionalFormat());
    // Removed from the range: the cells that held nothing else go.
    Apply({1, 1, 2, 2}, nullptr);
    EXPECT_EQ(m_sheet->FindCell(1, 1), nullptr);
    EXPECT_EQ(m_sheet->FindCell(1, 2), nullptr);
    EXPECT_EQ(m_sheet->FindCell(2, 2), nullptr);
    ASSERT_NE(m_sheet->FindCell(2, 1), nullptr);
    EXPECT_EQ(m_sheet->FindCell(2, 1)->GetConditionalFormat(), nullptr);
}

TEST_F(LineConditional, SizesAndUndoKeepTheLinesFormats)
{
    const int lastRow = m_sheet->GetLastRow();
    Enter(*m_sheet, 2, 0, u"9");
    Apply({2, 0, 2, lastRow}, Rule(CSCOND_GREATER, u"5", kRed).get());
    // A width given and taken back: the record still holds the format.
    m_sheet->CSViewTable::SetColumnWidth(2, 120);
    m_sheet->CSViewTable::SetColumnWidth(2, m_sheet->GetDefaultColumnWidth());
    ASSERT_NE(m_sheet->GetColumnRecord(2), nullptr);
    EXPECT_EQ(Shown(2, 0), kRed);
    // An undone width change puts the stored records back, and the format stays.
    m_sheet->SetColumnWidths({1, 0, 3, lastRow}, 150);
    m_sheet->Undo();
    EXPECT_EQ(m_sheet->GetColumnWidth(2), m_sheet->GetDefaultColumnWidth());
    EXPECT_EQ(Shown(2, 0), kRed);
    // So does a row height undone over whole rows.
    Apply({0, 4, m_sheet->GetLastColumn(), 4}, Rule(CSCOND_GREATER, u"5", kBlue).get());
    Enter(*m_sheet, 0, 4, u"8");
    m_sheet->SetRowHeights({0, 3, m_sheet->GetLastColumn(), 5}, 40);
    m_sheet->Undo();
    EXPECT_EQ(Shown(0, 4), kBlue);
}

TEST_F(LineConditional, SavedFilesKeepThemAndOlderReadersSkipTheirRecord)
{
    const int lastRow = m_sheet->GetLastRow();
    Enter(*m_sheet, 1, 3, u"9");
    Enter(*m_sheet, 0, 6, u"9");
    Enter(*m_sheet, 5, 5, u"9");
    Apply({0, 0, m_sheet->GetLastColumn(), lastRow}, Rule(CSCOND_GREATER, u"100", kBlue).get());
    Apply({1, 0, 1, lastRow}, Rule(CSCOND_GREATER, u"5", kRed).get());
    Apply({0, 6, m_sheet->GetLastColumn(), 6}, Rule(CSCOND_LESS, u"10", kBlue).get());
    // A cell's own rule inside the column survives beside it.
    Apply({1, 3, 1, 3}, Rule(CSCOND_EQUAL, u"9", kBlue, 1, 3).get());
    const std::vector<BYTE> records = BuildSheetObjectRecords(*m_sheet, 0);
    // The lines' record (590, three entries) comes before the cells' (272, one).
    ASSERT_GE(records.size(), 8u);
    EXPECT_EQ(records[0] | records[1] << 8, (3 << 4) | 4);
    EXPECT_EQ(records[2] | records[3] << 8, kObjectsLineConditions);

    const std::string path = TempPath("lines.qzs");
    ASSERT_TRUE(m_wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *again->GetSheet(0);
    EXPECT_NE(s.GetDefaultRecord().GetConditionalFormat(), nullptr);
    ASSERT_NE(s.GetColumnRecord(1), nullptr);
    ASSERT_NE(s.GetRowRecord(6), nullptr);
    EXPECT_EQ(Shown(s, 1, 3), kBlue); // its own
    EXPECT_EQ(Shown(s, 0, 6), kBlue); // the row's
    EXPECT_EQ(Shown(s, 5, 5), 0);     // the sheet's: 9 is not above 100
    EXPECT_EQ(BuildSheetObjectRecords(s, 0), records);
    Close(again);

    // An entry of an unknown kind or for a line off the sheet adds nothing; a sheet index
    // outside the workbook is damage. (Body: 561 at 0, its index at 8, the entry's kind at 20
    // and line at 24.)
    CSWorkbook* third = NewBook();
    CSDoc* target = third->GetSheet(0);
    const std::vector<BYTE> one = [&] {
        CSWorkbook* source = NewBook();
        CSDoc* s1 = source->GetSheet(0);
        s1->ApplyConditionalFormats(CSRangeNode(s1, {3, 0, 3, s1->GetLastRow()}), Rule(CSCOND_GREATER, u"5", kRed).get());
        const std::vector<BYTE> r = BuildSheetObjectRecords(*s1, 0);
        Close(source);
        return std::vector<BYTE>(r.begin() + 8, r.end());
    }();
    auto patched = [&](size_t at, DWORD v) {
        std::vector<BYTE> b = one;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = BYTE(v >> (8 * i));
        return b;
    };
    for (const auto& [at, value] : {std::pair<size_t, DWORD>{20, 3}, {24, 300}}) {
        ApplySheetObjectRecord(kObjectsLineConditions, patched(at, value), {target});
        EXPECT_EQ(target->GetLastColumnRecord(), 0) << at;
        EXPECT_EQ(target->GetDefaultRecord().GetConditionalFormat(), nullptr);
    }
    const std::vector<BYTE> row = patched(20, 2);
    ApplySheetObjectRecord(kObjectsLineConditions, row, {target});
    ASSERT_NE(target->GetRowRecord(3), nullptr);
    EXPECT_NE(target->GetRowRecord(3)->GetConditionalFormat(), nullptr);
    auto damaged = [&](const std::vector<BYTE>& body) {
        try {
            ApplySheetObjectRecord(kObjectsLineConditions, body, {target});
        } catch (CArchiveException* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(damaged(patched(8, 5)));
    // Cut short inside an entry: damage too.
    EXPECT_TRUE(damaged(std::vector<BYTE>(one.begin(), one.end() - 3)));
    Close(third);
}
