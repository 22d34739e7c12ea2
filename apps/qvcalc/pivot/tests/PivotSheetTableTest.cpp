// The sheet's pivot table: the wizard's database path over a SQLite file (connection, table,
// fields), going back to choose another kind of source, and the stored form written into the
// workbook's records and made into the engine's table again.
#include "apps/qvcalc/pivot/PivotSheetTable.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/pivot/PivotDataSource.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/TestInput.h"
#include "platform/win/WinError.h"
#include "support/qvpivot/AdoDataSource.h"

#include <sqlite3.h>

#include <string>
#include <vector>

using booktest::BookTest;
namespace pv = orvanta::pivot;
using PString = orvanta::types::CString;

namespace {

constexpr const char16_t* kWizard = u"PivotTable Wizard";

class PivotSheetTable : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        qvmfc::SetStringLoader(nullptr); // the wizard's caption and texts as the program has them
        HeadlessScriptSetForTesting({});
        CSAppSettings::Get().worksheetCount = 2;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    // Leftover answers are dropped and the book is closed before the base fixture takes down what
    // the book was made in.
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        Close(m_wb);
        BookTest::TearDown();
    }
    // Makes a file with two tables and returns the connection text for it, in the form Data
    // Source=path. The path is widened byte by byte, which fits ASCII paths.
    std::u16string Database()
    {
        const std::string path = TempPath("pivot.db");
        // sqlite3_open would open a file left by an earlier run, and CREATE TABLE would then fail
        // on the existing tables.
        std::remove(path.c_str());
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        for (const char* sql : {"CREATE TABLE sales(region TEXT, amount REAL)", "INSERT INTO sales VALUES('North', 4)",
                                "CREATE TABLE stock(item TEXT, count INTEGER)"})
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        return u"Data Source=" + std::u16string(path.begin(), path.end());
    }

    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(PivotSheetTable, TheDatabasePathSelectsATableOfTheFile)
{
    const std::u16string connection = Database();
    // Enter takes a zero-based column and row: column 2 with rows 1 and 2 is C2:C3, the range
    // typed in the wizard's last page below.
    Enter(*m_sheet, 2, 1, u"Region");
    Enter(*m_sheet, 2, 2, u"North");
    // A database first, then back and a range: the database's pages go with their source.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"1"}}},
                                 {kWizard, ID_WIZBACK, {}},
                                 {kWizard, ID_WIZNEXT, {{1442, u"0"}}},
                                 {kWizard, ID_WIZFINISH, {{1001, u"Sheet1!$C$2:$C$3"}}}});
    // Kind 1 was chosen first and kind 0 after going back, so four answers lead to one table over
    // the range.
    std::unique_ptr<CSPivotSheetTable> range = CreatePivotTable(nullptr, *m_wb, nullptr);
    ASSERT_NE(range, nullptr);
    ASSERT_NE(dynamic_cast<CSPivotDataSource*>(range->getDataSource()), nullptr) << "the last Next's kind of source";

    // Three pages this time: 1442 set to 1 picks a database, 1441 takes the connection text and
    // 1440 the table's name.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"1"}}},
                                 {kWizard, ID_WIZNEXT, {{1441, connection + u";Password=secret"}}},
                                 {kWizard, ID_WIZFINISH, {{1440, u"stock"}}}});
    std::unique_ptr<CSPivotSheetTable> table = CreatePivotTable(nullptr, *m_wb, nullptr);
    ASSERT_NE(table, nullptr);
    auto* source = dynamic_cast<pv::CADODataSource*>(table->getDataSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getSelectedSource().str(), u"stock");
    // The password is accepted as part of the typed text but must not come back in the source's
    // connection string.
    EXPECT_EQ(source->getConnectionString().str().find(u"secret"), std::u16string::npos);
    std::vector<PString> fields;
    ASSERT_EQ(table->getFieldList(fields), S_OK);
    ASSERT_EQ(fields.size(), 2u);
    // Both tables have two columns, so the count alone proves little; the first name tells stock's
    // item from sales' region.
    EXPECT_EQ(fields[0].str(), u"item");

    // Cancel on the table page makes nothing.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"1"}}},
                                 {kWizard, ID_WIZNEXT, {{1441, connection}}},
                                 {kWizard, IDCANCEL, {}}});
    // A source and a connection were already chosen at this point, so cancelling has to discard
    // them and return null.
    EXPECT_EQ(CreatePivotTable(nullptr, *m_wb, nullptr), nullptr);
}

TEST_F(PivotSheetTable, TheStoredFormGivesTheSameTableBack)
{
    const char16_t* rows[4][3] = {{u"Region", u"Month", u"Amount"}, {u"North", u"Jan", u"3"}, {u"South", u"Feb", u"4"},
                                  {u"North", u"Feb", u"5"}};
    // Writes a header and three records to columns 2 to 4 and rows 1 to 4, which is C2:E5.
    // initRange gets the same numbers as left, top, right, bottom.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            Enter(*m_sheet, 2 + c, 1 + r, rows[r][c]);
    auto source = std::make_unique<CSPivotDataSource>();
    ASSERT_EQ(source->initRange(m_wb, PString(u"Sheet1"), 2, 1, 4, 4), S_OK);
    CSPivotSheetTable table(std::move(source));
    ASSERT_EQ(table.addFieldsTo(pv::liRow, {PString(u"Region")}), S_OK);
    ASSERT_EQ(table.addFieldsTo(pv::liColumn, {PString(u"Month")}), S_OK);
    ASSERT_EQ(table.addFieldsTo(pv::liData, {PString(u"Amount")}), S_OK);
    // The settings that follow are the ones checked after loading. The caption Area differs from
    // the name Region, so the two cannot be mistaken for each other in the stored form.
    table.getField(pv::liRow, 0)->caption = PString(u"Area");
    table.getField(pv::liRow, 0)->subtotals.setType(pv::CPivotFieldSubtotals::kCustom);
    table.getField(pv::liRow, 0)->subtotals.addFunction(pv::cfMax);
    static_cast<pv::CPivotCalcField*>(table.getField(pv::liData, 0))->function = pv::cfAverage;
    table.setMergeLabels(true);
    table.setRowsGrandTotals(false);
    table.setCaption(PString(u"Sales"));
    table.setPivotDesingStyle(PString(u"Blue"));
    table.SetRange(CSRange{6, 2, 9, 8});
    table.sheetName = u"Sheet1";

    CSPivotList list;
    list.push_back(std::make_unique<CSPivotTable>());
    // Storing fills a record the caller has already made, so the list gets its element first.
    StorePivotTable(table, *list[0]);
    // Through the workbook's records, as a save and an open carry it.
    CSPivotList read;
    ReadPivots(read, WritePivots(list), nullptr, nullptr);
    ASSERT_EQ(read.size(), 1u);
    std::unique_ptr<CSPivotSheetTable> back = LoadPivotTable(*read[0], *m_wb);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Range(), (CSRange{6, 2, 9, 8}));
    EXPECT_EQ(back->sheetName, u"Sheet1");
    EXPECT_TRUE(back->running) << "a table with data fields was in its cells";
    EXPECT_TRUE(back->mergeLabels);
    EXPECT_FALSE(back->rowGrandTotals);
    EXPECT_EQ(back->caption.str(), u"Sales");
    EXPECT_EQ(back->getPivotDesingStyle().str(), u"Blue");
    ASSERT_EQ(back->getRowFieldsCount(), 1);
    EXPECT_EQ(back->getField(pv::liRow, 0)->caption.str(), u"Area");
    // Compared with the first table's subtotals, so the custom setting made above has to survive
    // the trip through the records.
    EXPECT_EQ(back->getField(pv::liRow, 0)->subtotals, table.getField(pv::liRow, 0)->subtotals);
    EXPECT_EQ(back->getFieldName(pv::liColumn, 0).str(), u"Month");
    ASSERT_EQ(back->getDataFieldsCount(), 1);
    EXPECT_EQ(static_cast<pv::CPivotCalcField*>(back->getField(pv::liData, 0))->function, pv::cfAverage);
    // The two tables give the same results.
    ASSERT_EQ(table.recalc(), S_OK);
    // The loaded table is recalculated before its values are read, though it is already marked as
    // running.
    ASSERT_EQ(back->recalc(), S_OK);
    EXPECT_EQ(back->aggregate(std::nullopt, std::nullopt, 0).getValue(pv::cfAverage),
              table.aggregate(std::nullopt, std::nullopt, 0).getValue(pv::cfAverage));

    // A source that cannot be bound any more (its sheet is gone) gives no table.
    read[0]->source.rangeText = u"Nowhere";
    // The rest of the record is unchanged, so the unknown sheet name alone makes the load return
    // null.
    EXPECT_EQ(LoadPivotTable(*read[0], *m_wb), nullptr);
}
