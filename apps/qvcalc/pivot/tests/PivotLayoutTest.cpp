/*
 * Checks pivot tables from the source range to the cells written on a sheet. The fixture enters
 * seven records on one sheet, a table groups and calculates them, and CSPivotLayout writes the
 * result to a second sheet, where the tests read back texts, values, merges and formats. The last
 * test works on the range source alone, without table or layout. Expected results are worked out
 * from the fixture's records, so a change to a record changes the numbers in several tests.
 */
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

// Gives each test a new workbook with the records on m_data and an empty m_out for the layout.
// Style sheets are registered outside the workbook, so they are reset before and after each test
// to keep one test's styles from the next.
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
        // Empty texts are not entered, so the last record's product is a cell that was never
        // filled. The tests rely on it as the empty key part.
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
    // The default is the index of the last row: eight entries less one is 7, so the range covers
    // the header in row 0 and the records in rows 1 to 7.
    std::unique_ptr<CSPivotDataSource> Source(int rows = int(std::size(kRecords)) - 1)
    {
        auto s = std::make_unique<CSPivotDataSource>();
        EXPECT_EQ(s->initRange(m_wb, PString(std::u16string(m_wb->GetSheetName(0).GetString())), 0, 0, 3, rows), S_OK);
        return s;
    }
    // Returns a table that is already calculated. A test that changes a field afterwards has to
    // call recalc again before it runs the layout.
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
    // Kept to show that writing the table adds nothing to the sheet's undo stack.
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
    // Column 5 is dumped although the table ends at column 4, which shows that nothing is written
    // beyond it. The figures follow from the records: North in Jan is 10 + 3 = 13, and South in
    // Feb is 2 + 4 = 6.
    EXPECT_EQ(Dump({1, 1, 5, 10}), expected);
    EXPECT_FALSE(layout.Spilled());
    EXPECT_EQ(layout.FilledRange(), (CSRange{1, 1, 4, 10}));
    EXPECT_EQ(m_out->GetUndoStackSize(), undo);
    // A second pass writes the same cells and records no undo either.
    layout.Run(*table, *m_out, 1, 1);
    EXPECT_EQ(Dump({1, 1, 5, 10}), expected);
    EXPECT_EQ(m_out->GetUndoStackSize(), undo);
    layout.ClearFilledRange(*m_out);
    // The replace swaps all ten newlines for the literal, so the expected text is ten rows of four
    // empty cells.
    EXPECT_EQ(Dump({1, 1, 4, 10}), std::string(10, '\n').replace(0, 10, "|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n|||\n"));
}

TEST_F(PivotLayout, EveryCrossingEqualsSqliteGroupByForEachFunction)
{
    // The SQLite sums of the fixture (GROUP BY Region, Product, Month), by function: numbers only
    // where the function takes numbers; Count counts the text amount too.
    struct Expect {
        // For the records 2 and 4 the mean is 3 and the squared deviations add up to 2. The sample
        // variance is 2 / 1 = 2 with deviation 1.414213562; the population variance is 2 / 2 = 1
        // with deviation 1. A single record is expected to give 0 for all four.
        int function;
        const char* northApplesJan; // one record: 10
        const char* southPlumsFeb;  // two records: 2 and 4
        const char* southEmptyJan;  // the text record
    } cases[] = {{cfSum, "10", "6", "0"},       {cfCount, "1", "2", "1"},      {cfAverage, "10", "3", "0"},
                 {cfMax, "10", "4", "0"},       {cfMin, "10", "2", "0"},       {cfProduct, "10", "8", "0"},
                 {cfCountNums, "1", "2", "0"},  {cfStdDev, "0", "1.414213562", "0"},
                 {cfStdDevp, "0", "1", "0"},    {cfVar, "0", "2", "0"},        {cfVarp, "0", "1", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        auto table = Table({u"Region", u"Product"}, {u"Month"}, {u"Amount"});
        // The function is changed behind the const access, after Table has already calculated the
        // sum, so only the recalc below brings the new function into the results.
        const_cast<CPivotCalcField*>(table->getCalcFields()[0])->function = c.function;
        ASSERT_EQ(table->recalc(), S_OK);
        CSPivotLayout layout;
        layout.Run(*table, *m_out, 1, 1);
        const int jan = layout.ColumnOfKey().at(PString(u"Jan")), feb = layout.ColumnOfKey().at(PString(u"Feb"));
        // The value -999 matches no expected result, so a cell that was not written fails the
        // check instead of passing as 0.
        auto value = [&](const char16_t* key, int col) {
            const CCCell* cell = m_out->GetCellAt(BYTE(col), WORD(layout.RowOfKey().at(PString(key))));
            return cell ? cell->GetValue().GetDouble() : -999.0;
        };
        // The parts of a row key are joined by the character 1. The literal is split because the A
        // of Apples is a hex digit and would otherwise be read as part of the escape.
        EXPECT_NEAR(value(u"North\x0001" u"Apples", jan), std::stod(c.northApplesJan), 1e-9);
        EXPECT_NEAR(value(u"South\x0001" u"Plums", feb), std::stod(c.southPlumsFeb), 1e-9);
        // The empty product leaves nothing after the separator, so this key is the row of the
        // record with the text amount.
        EXPECT_NEAR(value(u"South\x0001", jan), std::stod(c.southEmptyJan), 1e-9);
        layout.ClearFilledRange(*m_out);
    }
}

TEST_F(PivotLayout, ShapesOfTheTable)
{
    struct Case {
        const char* what;
        std::vector<PString> rows, cols, data;
        bool merge;
        const char* dump; // rows 1-6, columns B-F
    } cases[] = {
        {"one row, column and data field at their cells", {u"Region"}, {u"Month"}, {u"Amount"}, false,
         "|Month||\nRegion|Feb|Jan|\nNorth|5|13|\nSouth|6|7|\n#10647|11|20|\n|||\n"},
        // The first title row is T + 1 + D: one blank row with two data fields.
        {"no column fields: the data titles are the header row", {u"Region"}, {}, {u"Amount", u"Month"}, false,
         "|||\nRegion|Amount|Month|\n|||\nNorth|18|0|\nSouth|13|0|\n#10647|31|0|\n"},
        {"two data fields' titles below each column title", {u"Region"}, {u"Month"}, {u"Amount", u"Month"}, false,
         "|Month|||\nRegion|Feb||Jan|\n|Amount|Month|Amount|Month\nNorth|5|0|13|0\nSouth|6|0|7|0\n#10647|11|0|20|0\n"},
        {"no row fields: the values below the column titles", {}, {u"Month"}, {u"Amount"}, false,
         "|Month||\nFeb|Jan||\n11|20||\n|||\n|||\n|||\n"},
        {"merged labels", {u"Region", u"Product"}, {u"Month"}, {u"Amount"}, true,
         "|Month||\nRegion|Product|Feb|Jan\nNorth|Apples|5|10\n|Pears||3\nNorth#10600||5|13\nSouth|||0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = Table(c.rows, c.cols, c.data);
        table->mergeLabels = c.merge;
        CSPivotLayout layout;
        layout.Run(*table, *m_out, 1, 1);
        // Only column fields together with two data fields need the fifth column: one for the row
        // label and two for each of the two months.
        const int width = c.cols.empty() || c.data.size() < 2 ? 4 : 5;
        EXPECT_EQ(Dump({1, 1, width, 6}), c.dump);
        if (c.merge) {
            // "North" spans its two product rows; "South" its three.
            EXPECT_TRUE(m_out->IsMergedRegion({1, 3, 1, 4}));
            EXPECT_TRUE(m_out->IsInMergedRegion(1, 7));
        }
        layout.ClearFilledRange(*m_out);
        // The shapes differ in size and merging, so the whole sheet is emptied to keep one case
        // out of the next dump.
        m_out->ClearSheet();
    }
}

TEST_F(PivotLayout, StyleSheetStripesAndPreservedFormats)
{
    auto style = std::make_unique<CSPivotStyleSheet>();
    CSCellFormat first, second, header;
    // Formats store a palette index, not a colour. The checks below compare exact red and blue,
    // which works only if the palettes built in SetUp contain both.
    first.SetBackground(NearestAppPaletteIndex(RGB(255, 0, 0)));
    second.SetBackground(NearestAppPaletteIndex(RGB(0, 0, 255)));
    header.SetBold(true);
    style->SetElementFormat(5, first);
    style->SetElementFormat(6, second);
    style->SetElementFormat(8, header);
    style->name = u"Stripes";
    AddPivotStyleSheet(u"Stripes", std::move(style));
    auto table = Table({u"Region"}, {u"Month"}, {u"Amount"});
    table->setPivotDesingStyle(u"Stripes");
    CSPivotLayout layout;
    layout.Run(*table, *m_out, 1, 1);
    auto background = [&](int col, int row) {
        CSFormat f;
        if (const CSCell* cell = m_out->GetOrCreateCell(WORD(row), BYTE(col)))
            cell->GetFormat(f);
        // COLORREF(-1) stands for no background. It cannot be mistaken for a colour, since RGB
        // leaves the top byte zero.
        return f.Record().IsSet(CSCF_BACKGROUND) ? PaletteIndexToRGB(f.Record().background) : COLORREF(-1);
    };
    // Stripes of one row each from the first title row on.
    EXPECT_EQ(background(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(background(2, 4), RGB(0, 0, 255));
    EXPECT_EQ(background(2, 5), RGB(255, 0, 0));
    CSFormat headerFormat;
    // Row 2, column 2 holds the title Feb, which takes its bold from element 8.
    m_out->GetOrCreateCell(2, 2)->GetFormat(headerFormat);
    EXPECT_TRUE(headerFormat.Record().IsBold());

    // An unknown style: no element formats; preserve formatting keeps the row label's own format.
    layout.ClearFilledRange(*m_out);
    // The table is only given another style name; with no sheet registered under it, the run has
    // to leave the stripes out.
    table->setPivotDesingStyle(u"Nope");
    table->preserveFormatting = true;
    layout.Run(*table, *m_out, 1, 1);
    EXPECT_EQ(background(2, 3), COLORREF(-1));
    EXPECT_EQ(background(1, 2), COLORREF(-1)); // the row label, not highlighted
    EXPECT_NE(background(2, 1), COLORREF(-1)); // the column label is
}

TEST_F(PivotLayout, SpillingStopsAtTheSheetsEdge)
{
    auto table = Table({u"Region"}, {u"Month"}, {u"Amount"});
    CSPivotLayout layout;
    // The table needs three columns and five rows, but from this anchor only columns 254 and 255
    // and the last three rows are left. Jan and the lines after North fall off the sheet.
    layout.Run(*table, *m_out, 254, m_out->GetLastRow() - 2);
    EXPECT_TRUE(layout.Spilled());
    EXPECT_LE(layout.FilledRange().right, m_out->GetLastColumn());
    EXPECT_LE(layout.FilledRange().bottom, m_out->GetLastRow());
    // What still fits keeps its place: the first column title stands one column right of the
    // anchor and one row below it.
    EXPECT_EQ(booktest::U8(m_out->GetCellValueText(255, m_out->GetLastRow() - 1)), "Feb");
}

TEST_F(PivotLayout, SheetRangeSource)
{
    // An empty header cell gives one name fewer.
    Enter(*m_data, 5, 0, u"Extra");
    auto wide = std::make_unique<CSPivotDataSource>();
    // The range takes in columns 0 to 5. Column 4 has no header, so six columns give five names;
    // the header row is not counted among the seven rows.
    ASSERT_EQ(wide->initRange(m_wb, PString(std::u16string(m_wb->GetSheetName(0).GetString())), 0, 0, 5, 7), S_OK);
    std::vector<PString> names;
    ASSERT_EQ(wide->getFieldNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<PString>{u"Region", u"Product", u"Month", u"Amount", u"Extra"}));
    EXPECT_EQ(wide->getColumnsCount(), 5);
    EXPECT_EQ(wide->getRowCount(), 7);

    // Keys with empty parts, equal keys accumulating.
    auto source = Source();
    source->keyFields[1] = {u"Region", u"Product"};
    source->dataFields = {{u"Amount", cfSum}};
    ASSERT_EQ(source->executeQuery(), S_OK);
    const auto& groups = source->groups();
    // Seven records make five groups: North with Apples and Pears, South with Apples, Plums and an
    // empty product.
    EXPECT_EQ(groups.size(), 5u);
    // Here each part of the key is followed by the separator, so South with an empty product ends
    // in two of them.
    ASSERT_TRUE(groups.count(PString(u"South\x0001\x0001")));
    // One accumulator answers for several functions: the two Plums records give the sum 6 and the
    // count 2, though the field asks for the sum.
    EXPECT_EQ(groups.at(PString(u"South\x0001" u"Plums\x0001"))[0].getValue(cfSum), 6);
    EXPECT_EQ(groups.at(PString(u"South\x0001" u"Plums\x0001"))[0].getValue(cfCount), 2);

    // Distinct values in order of appearance; group values without trailing empty parts.
    CPivotValueList values;
    // The empty product is not counted as a value, which leaves Apples, Pears and Plums.
    EXPECT_EQ(source->getValuesOf(u"Product", values), 3);
    EXPECT_EQ(values[2]->toString(), PString(u"Plums"));
    std::vector<CPivotValueList> combos;
    EXPECT_EQ(source->GetGroupValues({u"Region", u"Product"}, combos, nullptr), 5);
    // Index 2 comes right after North's two combinations, so South without a product stands ahead
    // of South with Apples and with Plums.
    EXPECT_EQ(combos[2].size(), 1u); // "South" alone: (South, empty) loses its empty part
    EXPECT_EQ(source->getValuesOf(u"Nope", values), 0);

    // Every group filtered: E_FAIL at once.
    CValueFilter hide;
    hide.setShown(CTextPivotValue(u"North"), false);
    hide.setShown(CTextPivotValue(u"South"), false);
    // The filter goes to index 1, where keyFields holds Region first. All five groups belong to
    // North or South, so none is left to return.
    source->setValueFilters(1, {hide});
    PString a, b, c;
    EXPECT_EQ(source->getFirstValues(a, b, c, values), E_FAIL);

    // A clone has no range; a sheet that is not there is refused; the stored form binds again.
    EXPECT_FALSE(source->clone()->ValidateE());
    CSPivotDataSource none;
    EXPECT_EQ(none.initRange(nullptr, u"x", 0, 0, 1, 1), E_POINTER);
    EXPECT_EQ(none.initRange(m_wb, u"No such sheet", 0, 0, 1, 1), E_INVALIDARG);
    // The column index 300 lies past 255, the highest a BYTE column can hold, so the range is
    // refused although the sheet exists.
    EXPECT_EQ(none.initRange(m_wb, PString(std::u16string(m_wb->GetSheetName(0).GetString())), 0, 0, 300, 1), E_INVALIDARG);
    std::vector<BYTE> stored;
    source->write(stored);
    CSPivotDataSource back;
    // Reading takes the workbook as well, because the stored bytes have to be bound to a sheet
    // again before ValidateE can succeed.
    ASSERT_TRUE(back.read(stored, m_wb));
    EXPECT_TRUE(back.ValidateE());
    EXPECT_EQ(back.keyFields[1], source->keyFields[1]);
    stored[20] = 0x7F; // the sheet name's length past its container
    CSPivotDataSource damaged;
    EXPECT_FALSE(damaged.read(stored, m_wb));
    // A failed read must also leave the source unbound, not half filled from the damaged bytes.
    EXPECT_FALSE(damaged.ValidateE());
}
