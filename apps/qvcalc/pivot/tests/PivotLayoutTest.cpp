#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "apps/qvcalc/pivot/PivotLayout.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/win/WinError.h"

#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;
using namespace orvanta::pivot;
using PString = orvanta::types::CString;

namespace {

// Region, Product, Month, Amount: repeated keys, an empty product, a text amount.
const char16_t* const kRecords[][4] = {
    {u"Region", u"Product", u"Month", u"Amount"},
    {u"North", u"Apples", u"Jan", u"10"},
    {u"North", u"Apples", u"Feb", u"5"},
    {u"North", u"Pears", u"Jan", u"3"},
    {u"South", u"Apples", u"Jan", u"7"},
    {u"South", u"Plums", u"Feb", u"2"},
    {u"South", u"Plums", u"Feb", u"4"},
    {u"South", u"", u"Jan", u"x"},
};

class PivotLayout : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        BuildAppPalettes();
        ResetPivotStyleSheetsForTesting();
        m_wb = NewBook();
        m_data = m_wb->GetSheet(0);
        m_out = m_wb->GetSheet(1);
        for (int r = 0; r < int(std::size(kRecords)); ++r)
            for (int c = 0; c < 4; ++c)
                if (*kRecords[r][c])
                    Enter(*m_data, c, r, kRecords[r][c]);
    }
    void TearDown() override
    {
        ResetPivotStyleSheetsForTesting();
        Close(m_wb);
        BookTest::TearDown();
    }
    std::unique_ptr<CSPivotDataSource> Source(int rows = int(std::size(kRecords)) - 1)
    {
        auto s = std::make_unique<CSPivotDataSource>();
        EXPECT_EQ(s->initRange(m_wb, PString(std::u16string(m_wb->GetSheetName(0).GetString())), 0, 0, 3, rows), S_OK);
        return s;
    }
    std::unique_ptr<CBasePivotTable> Table(std::vector<PString> rows, std::vector<PString> cols,
                                           std::vector<PString> data)
    {
        auto t = std::make_unique<CBasePivotTable>(Source());
        EXPECT_EQ(t->addFieldsTo(liRow, rows), S_OK);
        EXPECT_EQ(t->addFieldsTo(liColumn, cols), S_OK);
        EXPECT_EQ(t->addFieldsTo(liData, data), S_OK);
        EXPECT_EQ(t->recalc(), S_OK);
        return t;
    }
    // The sheet's cells over a range as lines of "|"-separated texts.
    std::string Dump(const CSRange& r)
    {
        std::string out;
        for (int row = r.top; row <= r.bottom; ++row) {
            for (int col = r.left; col <= r.right; ++col)
                out += (col > r.left ? "|" : "") + booktest::U8(m_out->GetCellValueText(col, row));
            out += "\n";
        }
        return out;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_data = nullptr;
    CSDoc* m_out = nullptr;
};

} // namespace

TEST_F(PivotLayout, RunningTableCellsEqualTheFixture)
{
    auto table = Table({u"Region", u"Product"}, {u"Month"}, {u"Amount"});
    CSPivotLayout layout;
    const size_t undo = m_out->GetUndoStackSize();
    layout.Run(*table, *m_out, 1, 1);
    // Labels at the anchor, blanked repeats, values at the crossings, subtotal lines after each
    // region (automatic: the data field's sum) and the grand-total line.
    const char* expected = "|Month|||\n"
                           "Region|Product|Feb|Jan|\n"
                           "North|Apples|5|10|\n"
                           "|Pears||3|\n"
                           "North#10600||5|13|\n"
                           "South|||0|\n"
                           "|Apples||7|\n"
                           "|Plums|6||\n"
                           "South#10600||6|7|\n"
                           "#10647||11|20|\n";
    EXPECT_EQ(Dump({1, 1, 5, 10}), expected);
    EXPECT_FALSE(layout.Spilled());
    EXPECT_EQ(layout.FilledRange(), (CSRange{1, 1, 4, 10}));
    EXPECT_EQ(m_out->GetUndoStackSize(), undo);
    // A second pass writes the same cells and records no undo either.
    layout.Run(*table, *m_out, 1, 1);
    EXPECT_EQ(Dump({1, 1, 5, 10}), expected);
    EXPECT_EQ(m_out->GetUndoStackSize(), undo);
    layout.ClearFilledRange(*m_out);
    EXPECT_EQ(Dump({1, 1, 4, 10}), std::string(10, '\n').replace(0, 10, "|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n"));
}
