// A sheet's used extent by content and format, and automation values as numbers and text.
#include "apps/qvcalc/frame/SheetValues.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

namespace {

class SheetValues : public booktest::SheetTest {
protected:
    SheetValues() : SheetTest(1) {}
};

class ManySheets : public booktest::SheetTest {
protected:
    ManySheets() : SheetTest(12) {}
};

} // namespace

TEST_F(SheetValues, ColumnAndRowComeFromCellsWithAnEntryOrFormatEachOnItsOwn)
{
    // An empty sheet has no last cell to scan from: its stored extent.
    int col = -1, row = -1;
    EXPECT_FALSE(GetLastUsedCell(*m_sheet, col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0));
    CSFormat border;
    border.Record().flags |= CSCF_BORDERS;
    border.Record().borders = 0x01010101;
    m_sheet->GetOrCreateCell(0, 5)->ApplyFormat(*m_sheet->ctx(), border);
    Enter(*m_sheet, 0, 9, u"=1+1");
    EXPECT_TRUE(GetLastUsedCell(*m_sheet, col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(5, 9));
    // A cell beyond them with neither entry nor format of its own leaves the extent; an entry
    // further down moves only the row.
    m_sheet->GetOrCreateCell(12, 7);
    EXPECT_TRUE(GetLastUsedCell(*m_sheet, col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(5, 9));
    Enter(*m_sheet, 1, 11, u"text");
    EXPECT_TRUE(GetLastUsedCell(*m_sheet, col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(5, 11));
}

// The scan from the sheet's end finds the same cell as looking at every cell: sheets of scattered
// entries, formats and bare cells.
TEST_F(ManySheets, TheLastUsedCellIsTheOneAFullScanFinds)
{
    CSFormat border;
    border.Record().flags |= CSCF_BORDERS;
    border.Record().borders = 0x01010101;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        CSDoc* sheet = m_wb->GetSheet(int(seed - 1));
        ASSERT_NE(sheet, nullptr);
        unsigned state = seed;
        auto next = [&state](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % n;
        };
        int wantCol = 0, wantRow = 0;
        bool any = false;
        for (int i = 0; i < 40; ++i) {
            const int c = int(next(60)), r = int(next(150));
            switch (next(3)) {
            case 0: Enter(*sheet, c, r, u"x"); break;
            case 1: sheet->GetOrCreateCell(WORD(r), BYTE(c))->ApplyFormat(*sheet->ctx(), border); break;
            default: sheet->GetOrCreateCell(WORD(r), BYTE(c)); continue; // neither entry nor format
            }
            wantCol = any ? std::max(wantCol, c) : c;
            wantRow = any ? std::max(wantRow, r) : r;
            any = true;
        }
        int col = -1, row = -1;
        GetLastUsedCell(*sheet, col, row);
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(wantCol, wantRow));
    }
}

TEST_F(SheetValues, TheRangeFormatPastesIntoTheActiveSheetOnlyWhenTheClipboardHoldsIt)
{
    OleInitialize(nullptr);
    CSClipboardFormats request;
    request.Register();
    CDocument* doc = m_wb;
    request.SetPasteCallback(0, [&doc](CSClipboardFormats& self, CCmdTarget*) { return PasteRangeFromClipboard(self, doc); });
    const WORD native = request.GetFormats().front().format;
    const int target[4] = {2, 3, 2, 3};
    OleSetClipboard(nullptr);
    EXPECT_FALSE(request.PasteAs(target, native, nullptr));
    Enter(*m_sheet, 0, 0, u"copied");
    m_sheet->CopyRange({0, 0, 0, 0});
    doc = nullptr;
    EXPECT_FALSE(request.PasteAs(target, native, nullptr));
    doc = m_wb;
    EXPECT_TRUE(request.PasteAs(target, native, nullptr));
    const CSCell* pasted = m_sheet->FindCell(3, 2);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetValueString(*m_sheet->ctx()), u"copied");
    OleSetClipboard(nullptr);
    OleUninitialize();
}

TEST(AutomationValues, NumbersAndTextsConvertTextIsNoNumber)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"12");
    double d = 7.0;
    EXPECT_EQ(VariantToDouble(d, text), 0);
    EXPECT_EQ(d, 0.0);
    std::u16string s;
    EXPECT_EQ(VariantToString(text, s), 1);
    EXPECT_EQ(s, u"12");
    VariantClear(&text);

    VARIANT i4;
    VariantInit(&i4);
    i4.vt = VT_I4;
    i4.lVal = 12;
    EXPECT_EQ(VariantToDouble(d, i4), 1);
    EXPECT_EQ(d, 12.0);
    EXPECT_EQ(VariantToString(i4, s), 1);
    EXPECT_EQ(s, u"12");

    VARIANT error;
    VariantInit(&error);
    error.vt = VT_ERROR;
    error.scode = DISP_E_PARAMNOTFOUND;
    d = 3.0;
    EXPECT_EQ(VariantToDouble(d, error), 1);
    EXPECT_EQ(d, 0.0);
    s = u"kept";
    EXPECT_EQ(VariantToString(error, s), 0);
    EXPECT_EQ(s, u"kept");
}
