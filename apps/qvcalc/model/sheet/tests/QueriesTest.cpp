#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/sheet/CellLookup.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;

namespace {

class Queries : public BookTest {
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
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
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
    EXPECT_EQ(m_sheet->GetCellEditText(1, 0, kind), u"=1+2");
    EXPECT_EQ(kind, 12);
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
