// Data-source reference texts, the line breaker, and the database manager with its running
// table over fixture files made by the sqlite3 program.
#include "libs/qvcore/database/QVDBManager.h"
#include "libs/qvcore/database/QVDataSourceRef.h"
#include "libs/qvcore/database/QVRunningDBTable.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/Dc.h"
#include "support/qvcells/CellValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

CCRemoteRef Ref(const std::u16string& path, const std::u16string& text) { return CCRemoteRef(path, text); }

std::u16string Str(const CString& s) { return s.GetString(); }

// A number format as the suite stores it for a column, as an SQL blob literal.
std::string FormatBlob(const CCNumberFormat& f)
{
    // The number is the file's growth step. The archive gets its own 4096-byte buffer on top of
    // it.
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        f.Write(ar);
        // Closing flushes the archive's buffer into the file. Without it, the length read below
        // could miss the last bytes of the format.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing leaves the file position at the end, so a read without this seek would return
    // nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    std::string out = "X'";
    // Each byte gives two hex digits, high half first, as SQLite expects in a blob literal: 0x1F
    // becomes "1F", and an empty format would give X''.
    for (BYTE b : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "'";
}

} // namespace

// The item text holds up to five components divided by '!': table, sort, filter, field name and
// record. Components are found by position, so an empty one still needs its separator, as the
// empty filter in "City DESC!!Customer" shows.
TEST(DataSourceRef, ReadsRebuildsAndComparesItsComponents)
{
    CCRemoteRef r = Ref(u"/d/shop.db", u"Orders!City DESC!!Customer!3");
    EXPECT_EQ(Str(qvdsref::GetTable(r)), u"Orders");
    EXPECT_EQ(Str(qvdsref::GetSort(r)), u"City DESC");
    EXPECT_EQ(Str(qvdsref::GetFilter(r)), u"");
    EXPECT_EQ(Str(qvdsref::GetFieldName(r)), u"Customer");
    // Records count from 1 in the text and from 0 in the result, so "3" gives 2.
    EXPECT_EQ(qvdsref::GetRecordIndex(r), 2);
    EXPECT_EQ(Str(qvdsref::GetComponent(r, 5)), u"");
    EXPECT_EQ(Str(qvdsref::GetPath(r)), u"/d/shop.db");
    // A text without a record component gives -1. That is an ordinary answer, unlike the
    // unreadable numbers below, which throw.
    EXPECT_EQ(qvdsref::GetRecordIndex(Ref(u"", u"Orders")), -1);
    // Blanks around the number are accepted: " 7 " gives 6.
    EXPECT_EQ(qvdsref::GetRecordIndex(Ref(u"", u"Orders!!!F! 7 ")), 6);
    // Zero, letters, a negative number and trailing characters are all refused. The whole
    // component has to be a number of at least 1.
    for (const char16_t* bad : {u"Orders!!!F!0", u"Orders!!!F!abc", u"Orders!!!F!-2", u"Orders!!!F!1x"})
        EXPECT_THROW(qvdsref::GetRecordIndex(Ref(u"", bad)), CQVBadRecordNumber);

    CCRemoteRef t = Ref(u"/d/shop.db", u"Orders");
    // The sort and filter are written out even where the text had neither. An empty filter
    // therefore leaves the '!' at the end of "Orders!Amount!".
    qvdsref::ReplaceSort(t, u"Amount");
    EXPECT_EQ(std::u16string(t.GetItem().view()), u"Orders!Amount!");
    // Only the third component changes. The field name and record behind it keep their places.
    qvdsref::ReplaceFilter(r, u"Amount > 5");
    EXPECT_EQ(std::u16string(r.GetItem().view()), u"Orders!City DESC!Amount > 5!Customer!3");
    // A reference whose record cannot be read is left exactly as it was, and no exception leaves
    // ReplaceSort.
    CCRemoteRef bad = Ref(u"", u"Orders!!!F!x");
    qvdsref::ReplaceSort(bad, u"Amount");
    EXPECT_EQ(std::u16string(bad.GetItem().view()), u"Orders!!!F!x");

    CCRemoteRef a = Ref(u"/d/shop.db", u"Orders!s!f");
    CCRemoteRef b = Ref(u"/d/shop.db", u"Orders!t!f");
    // Only the parts named in the mask are compared, so the differing sorts "s" and "t" do not
    // matter here.
    EXPECT_TRUE(qvdsref::CompareParts(a, b, qvdsref::partPath | qvdsref::partTable));
    EXPECT_FALSE(qvdsref::CompareParts(a, b, qvdsref::partSort));
    // Table names are compared with regard to case: "Orders" and "orders" differ.
    EXPECT_FALSE(qvdsref::CompareParts(a, Ref(u"/d/shop.db", u"orders!s!f"), qvdsref::partTable));
    // An unreadable record equals nothing, not even itself.
    EXPECT_FALSE(qvdsref::CompareParts(bad, bad, qvdsref::partRecord));
    EXPECT_FALSE(qvdsref::IsDatabase(u""));
    EXPECT_FALSE(qvdsref::IsDatabase(u"/nonexistent/x.db"));
}

TEST(DataSourceRef, BreaksLinesAtThePixelWidth)
{
    CDC dc;
    ASSERT_TRUE(dc.Attach(::CreateCompatibleDC(nullptr)));
    // The widths in this test are multiples of one measured "W", so that it does not depend on the
    // font the device context happens to have.
    SIZE one{};
    ::GetTextExtentPoint32W(dc.m_hDC, u"W", 1, &one);
    ASSERT_GT(one.cx, 0);
    CString text = u"alpha beta";
    // A width of 0 leaves the text as it is instead of breaking after each character.
    qvdsref::BreakLines(text, &dc, 0);
    EXPECT_EQ(Str(text), u"alpha beta");
    // Room for about six characters: the words go to lines of their own.
    text = u"alpha beta gamma";
    qvdsref::BreakLines(text, &dc, int(one.cx * 6));
    std::u16string out = Str(text);
    EXPECT_NE(out.find(u'\n'), std::u16string::npos);
    // A word wider than the width is cut between characters; no line is empty; nothing is lost.
    text = u"abcdefghijklmnopqrstuvwxyz";
    qvdsref::BreakLines(text, &dc, int(one.cx * 3));
    out = Str(text);
    std::u16string joined;
    size_t start = 0;
    // Walks the lines between the '\n' characters, measuring each one and joining them again. The
    // last line has no '\n' behind it and ends the loop.
    for (;;) {
        size_t nl = out.find(u'\n', start);
        // The length is found apart for the last line, because npos minus the start would not mean
        // "to the end" by itself.
        std::u16string line = out.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        EXPECT_FALSE(line.empty());
        SIZE s{};
        ::GetTextExtentPoint32W(dc.m_hDC, line.c_str(), int(line.size()), &s);
        EXPECT_LE(s.cx, one.cx * 3) << std::string(line.begin(), line.end());
        joined += line;
        if (nl == std::u16string::npos)
            break;
        // Skips the line break, which therefore does not get into the joined text.
        start = nl + 1;
    }
    EXPECT_EQ(joined, u"abcdefghijklmnopqrstuvwxyz");
    // No length limit.
    text = CString(std::u16string(5000, u'x').c_str());
    // The text can only grow longer than 5000 if breaks are inserted between characters and
    // replace none of them.
    qvdsref::BreakLines(text, &dc, int(one.cx * 40));
    EXPECT_GT(text.GetLength(), 5000);
    ::DeleteDC(dc.Detach());
}

namespace {

// Gives each test a new database file in a temporary directory named after the process, so test
// programs running side by side do not share files. The tables are made by the sqlite3 program,
// which lets the tests check the manager against an independent reader and writer.
class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, with dir empty
        // and nothing opened.
        if (!std::filesystem::exists("/usr/bin/sqlite3"))
            GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
        dir = std::filesystem::temp_directory_path() / ("qvcoredb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "people.db").string();
        // Adults is a view and yields Ann and Bob. The qv_fieldinfo table describes columns by
        // table and column name; its one row here concerns Codes, whose only value is text that
        // looks like a decimal number.
        Run("CREATE TABLE People(Name TEXT, Age INTEGER);"
            "INSERT INTO People VALUES('Ann', 31), ('Bob', 42), ('Cy', 27);"
            "CREATE TABLE Secret(x);"
            "CREATE TABLE Codes(Code TEXT);"
            "INSERT INTO Codes VALUES('1,5');"
            "CREATE VIEW Adults AS SELECT * FROM People WHERE Age > 30;"
            "CREATE TABLE qv_fieldinfo(tbl TEXT, col TEXT, internal_type INTEGER, value_list TEXT, internal_format BLOB);"
            "INSERT INTO qv_fieldinfo VALUES('Codes', 'Code', 256, NULL, NULL);");
    }
    void TearDown() override
    {
        // The manager keeps databases open between calls, so they are closed before their files
        // are removed.
        manager.GetRunningTable().CloseAll();
        std::filesystem::remove_all(dir);
    }
    // Runs SQL through the shell and returns what sqlite3 prints. The SQL stands in double quotes
    // on the command line, so it must not contain double quotes, backquotes or dollar signs. The
    // output file is overwritten by each call. A failing command is reported as a test failure,
    // but the function still returns.
    std::string Run(const std::string& sql)
    {
        const std::string out = (dir / "out.txt").string();
        std::string cmd = "/usr/bin/sqlite3 '" + path + "' \"" + sql + "\" > '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Widens the path one byte at a time, which is right only while the temporary path is plain
    // ASCII.
    CCRemoteRef R(const std::u16string& text) const
    {
        return CCRemoteRef(std::u16string(path.begin(), path.end()), text);
    }
    // Joins the values of one record with commas, as in "Ann,31", and then frees them. The array
    // can therefore be printed once per fetch, and pointers taken from it are dead afterwards.
    static std::u16string Texts(CPtrArray& values)
    {
        std::u16string out;
        for (int i = 0; i < values.GetSize(); ++i) {
            auto* v = static_cast<CCCellValue*>(values[i]);
            if (i)
                out += u",";
            out += v->PrintText(cells::invariant_LCTX, 2);
        }
        FreeValueArray(values);
        return out;
    }
    std::filesystem::path dir;
    std::string path;
    CQVDBManager manager;
};

} // namespace

TEST_F(Database, OneHandlePerReferenceRewoundOnReopen)
{
    CCRemoteRef people = R(u"People");
    WORD h = manager.DoRemoteOpenRef(&people);
    // Handles count from 1, because 0 is what a failed open returns.
    ASSERT_EQ(h, 1);
    SIZE size{};
    ASSERT_TRUE(manager.DoRemoteRefSize(&people, h, size));
    // The width is the number of fields and the height the number of records.
    EXPECT_EQ(size.cx, 2);
    EXPECT_EQ(size.cy, 3);
    CStringArray items;
    ASSERT_TRUE(manager.DoRemoteGetItems(&people, items));
    EXPECT_EQ(Str(items[0]) + u"," + Str(items[1]), u"Name,Age");

    CPtrArray values;
    ASSERT_TRUE(manager.DoRemoteGetFirstRecord(&people, h, values));
    EXPECT_EQ(Texts(values), u"Ann,31");
    ASSERT_TRUE(manager.DoRemoteGetNextRecord(&people, h, values));
    EXPECT_EQ(Texts(values), u"Bob,42");
    // Record numbers count from 1, so 3 is Cy. Fetching by number also moves the position: the
    // next record after it is past the end, and the following call fails.
    ASSERT_TRUE(manager.DoRemoteGetRecord(&people, h, 3, values));
    EXPECT_EQ(Texts(values), u"Cy,27");
    EXPECT_FALSE(manager.DoRemoteGetNextRecord(&people, h, values));
    EXPECT_FALSE(manager.DoRemoteGetRecord(&people, h, 4, values));
    // A failed fetch leaves the array empty, so there is nothing to free.
    EXPECT_EQ(values.GetSize(), 0);

    // The same reference again: the same handle, rewound, so the next record is the first.
    CCRemoteRef again = R(u"People");
    EXPECT_EQ(manager.DoRemoteOpenRef(&again), h);
    ASSERT_TRUE(manager.DoRemoteGetNextRecord(&again, h, values));
    EXPECT_EQ(Texts(values), u"Ann,31");
    // A different sort makes a different reference, which gets an entry and a handle of its own.
    // The first record is now Bob, the oldest.
    CCRemoteRef sorted = R(u"People!Age DESC!");
    WORD h2 = manager.DoRemoteOpenRef(&sorted);
    EXPECT_EQ(h2, 2);
    ASSERT_TRUE(manager.DoRemoteGetFirstRecord(&sorted, h2, values));
    EXPECT_EQ(Texts(values), u"Bob,42");
    // A handle that was not given out is refused, even together with a valid reference.
    EXPECT_FALSE(manager.DoRemoteGetFirstRecord(&sorted, 9, values));
    EXPECT_NE(manager.GetQueryInfo(h2), nullptr);
    EXPECT_EQ(manager.GetQueryInfo(9), nullptr);
}

TEST_F(Database, StepsValuesFieldByFieldAndFixedRecordsYieldOne)
{
    CCRemoteRef people = R(u"People");
    WORD h = manager.DoRemoteOpenRef(&people);
    ASSERT_NE(h, 0);
    std::u16string seen;
    CCCellValue v;
    // Each call gives one field and goes on to the next record after the last field. The two
    // fields of three records thus give six values before the call returns FALSE.
    while (manager.OnRemoteNextValue(&people, h, v))
        seen += v.PrintText(cells::invariant_LCTX, 2) + u" ";
    EXPECT_EQ(seen, u"Ann 31 Bob 42 Cy 27 ");
    // The index counts values from 0 through the records. With two fields per record, 3 is the
    // second field of the second record: 42.
    ASSERT_TRUE(manager.DoRemoteGetValue(&people, v, 3));
    EXPECT_EQ(v.PrintText(cells::invariant_LCTX, 2), u"42");

    // A field name and a record together fix one value, here the Name of record 2. The first step
    // gives it and the second has nothing left.
    CCRemoteRef one = R(u"People!!!Name!2");
    WORD h1 = manager.DoRemoteOpenRef(&one);
    ASSERT_NE(h1, 0);
    EXPECT_TRUE(manager.OnRemoteNextValue(&one, h1, v));
    EXPECT_EQ(v.PrintText(cells::invariant_LCTX, 2), u"Bob");
    EXPECT_FALSE(manager.OnRemoteNextValue(&one, h1, v));
    EXPECT_TRUE(manager.OnRemoteIsSingleValue(&one));
    EXPECT_FALSE(manager.OnRemoteIsSingleValue(&people));
    // A fixed record past the end fails the open and leaves no entry.
    CCRemoteRef past = R(u"People!!!Name!4");
    // The count is taken before the open, so that a half-made entry left behind by the failure
    // would show.
    const int before = manager.GetRunningTable().GetCount();
    EXPECT_EQ(manager.DoRemoteOpenRef(&past), 0);
    EXPECT_EQ(manager.GetRunningTable().GetCount(), before);
    // A record that cannot be read opens as whole records at the first one.
    CCRemoteRef odd = R(u"People!!!Name!zz");
    EXPECT_NE(manager.DoRemoteOpenRef(&odd), 0);

    // Numbers kept as text read as numbers.
    CCRemoteRef codes = R(u"Codes!!!Code!1");
    // This call takes the reference alone; no handle was opened for it beforehand.
    ASSERT_TRUE(manager.DoRemoteGetValue(&codes, v, 0));
    EXPECT_TRUE(v.IsNumber());
}

TEST_F(Database, StoredColumnFormatsAreParsedOncePerOpen)
{
    CCNumberFormat price;
    price.setCustomFormat(u"0.00");
    const CCNumberFormat qty = getBuiltInNumberFormat(3);
    // Price and Qty get readable formats as blobs. Item gets the single byte FF, which is not a
    // complete format.
    Run("CREATE TABLE Prices(Item TEXT, Price REAL, Qty INTEGER);"
        "INSERT INTO Prices VALUES('Pen', 1.5, 1200), ('Ink', 12.25, 3), ('Pad', 0.5, 40);"
        "INSERT INTO qv_fieldinfo VALUES('Prices', 'Price', 0, NULL, " +
        FormatBlob(price) + "), ('Prices', 'Qty', 0, NULL, " + FormatBlob(qty) +
        "), ('Prices', 'Item', 0, NULL, X'FF');");
    CCRemoteRef prices = R(u"Prices");
    WORD h = manager.DoRemoteOpenRef(&prices);
    ASSERT_NE(h, 0);
    CPtrArray values;
    std::u16string shown;
    int records = 0;
    // The open leaves the position before the first record, so asking for the next one starts with
    // Pen.
    while (manager.DoRemoteGetNextRecord(&prices, h, values)) {
        ++records;
        ASSERT_EQ(values.GetSize(), 3);
        auto* item = static_cast<CCCellValue*>(values[0]);
        auto* p = static_cast<CCCellValue*>(values[1]);
        auto* q = static_cast<CCCellValue*>(values[2]);
        // A format that cannot be read leaves the value its own.
        EXPECT_TRUE(item->GetNumberFormat() == CCNumberFormat());
        EXPECT_TRUE(p->GetNumberFormat() == price);
        EXPECT_TRUE(q->GetNumberFormat() == qty);
        shown += item->GetText().view();
        // Printing with the stored formats shows that they work as well as compare equal: 1.5
        // becomes "1.50" under "0.00", and 1200 becomes "1,200".
        shown += u" " + p->GetNumberFormat().PrintNumber(p->GetDouble(), &cells::invariant_LCTX) + u" " +
                 q->GetNumberFormat().PrintNumber(q->GetDouble(), &cells::invariant_LCTX) + u";";
        // The record's values belong to the caller and are freed before the array is filled again;
        // item, p and q are not valid after this.
        FreeValueArray(values);
    }
    EXPECT_EQ(records, 3);
    EXPECT_EQ(shown, u"Pen 1.50 1,200;Ink 12.25 3;Pad 0.50 40;");
    // Each column that keeps a format is parsed once, however many records are read, and a
    // rewound entry parses nothing again.
    CQVRunningDB* entry = manager.GetRunningTable().Entry(h - 1);
    ASSERT_NE(entry, nullptr);
    // Three columns keep a format, and the unreadable one counts too. Parsing for every record
    // would give 9.
    EXPECT_EQ(entry->FormatParsesForTesting(), 3);
    CCRemoteRef again = R(u"Prices");
    ASSERT_EQ(manager.DoRemoteOpenRef(&again), h);
    ASSERT_TRUE(manager.DoRemoteGetNextRecord(&again, h, values));
    EXPECT_TRUE(static_cast<CCCellValue*>(values[1])->GetNumberFormat() == price);
    FreeValueArray(values);
    EXPECT_EQ(entry->FormatParsesForTesting(), 3);
}

TEST_F(Database, WritesIntoTheRecordAndRefusesReadOnlySources)
{
    CCRemoteRef people = R(u"People");
    CCCellValue v(44.0);
    // Record 2, counted from 1, is Bob, so his age goes from 42 to 44.
    ASSERT_TRUE(manager.OnRemoteSetValueInCompound(&people, u"Age", 2, v));
    // Read back by another process, so the new value must have reached the file and not only the
    // manager's open connection.
    EXPECT_EQ(Run("SELECT Name, Age FROM People ORDER BY rowid;"), "Ann|31\nBob|44\nCy|27\n");
    // A query is read-only: FALSE and nothing changes.
    CCRemoteRef adults = R(u"Adults");
    // Record 1 of the view is Ann. Her age in the People table must stay 31.
    EXPECT_FALSE(manager.OnRemoteSetValueInCompound(&adults, u"Age", 1, v));
    EXPECT_EQ(Run("SELECT Name, Age FROM People ORDER BY rowid;"), "Ann|31\nBob|44\nCy|27\n");
}

TEST_F(Database, FilterTextsWithSqlOfTheirOwnFailCleanly)
{
    // The texts try a second statement in the filter, a comment, a nested SELECT, a second
    // statement in the sort, a quote inside the table name, and a table that does not exist. Each
    // open has to return 0.
    for (const char16_t* text : {u"People!!Age > 1; DROP TABLE Secret", u"People!!Age > 1 -- x",
                                 u"People!!Name IN (SELECT x FROM Secret)", u"People!Age; DELETE FROM Secret!",
                                 u"Secret\"; DROP TABLE People; --", u"NoSuchTable"}) {
        CCRemoteRef r = R(text);
        EXPECT_EQ(manager.DoRemoteOpenRef(&r), 0) << std::string(text, text + std::char_traits<char16_t>::length(text));
    }
    // Both tables still exist and People still has its three rows.
    EXPECT_EQ(Run("SELECT count(*) FROM Secret; SELECT count(*) FROM People;"), "0\n3\n");
    // A doubled quote inside an SQL literal stands for one quote, so the whole of Bob' OR 1=1 --
    // is a single name. The open succeeds, because the characters inside a literal are not taken
    // as SQL.
    CCRemoteRef quoted = R(u"People!!Name = 'Bob'' OR 1=1 --'");
    WORD h = manager.DoRemoteOpenRef(&quoted);
    ASSERT_NE(h, 0);
    SIZE size{};
    ASSERT_TRUE(manager.DoRemoteRefSize(&quoted, h, size));
    EXPECT_EQ(size.cy, 0); // no such name: the literal is text
    // The same kind of filter with a plain name finds its row, so the empty result above comes
    // from the name and not from literals being refused.
    CCRemoteRef bob = R(u"People!!Name = 'Bob'");
    h = manager.DoRemoteOpenRef(&bob);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(manager.DoRemoteRefSize(&bob, h, size));
    EXPECT_EQ(size.cy, 1);
}

TEST_F(Database, ListsDataSourcesByKind)
{
    CCRemoteRef file = R(u"");
    CStringArray out;
    ASSERT_TRUE(manager.DoRemoteGetDataSources(&file, out, 7));
    std::u16string all;
    for (int i = 0; i < out.GetSize(); ++i)
        all += Str(out[i]) + u" ";
    // Tables come before the view, in the order they were created. The qv_fieldinfo table is left
    // out of the list.
    EXPECT_EQ(all, u"People Secret Codes Adults ");
    // This mask leaves the view out. The size of 3 also shows that the array is emptied first and
    // not added to.
    ASSERT_TRUE(manager.DoRemoteGetDataSources(&file, out, 1));
    EXPECT_EQ(out.GetSize(), 3);
    CCRemoteRef missing(u"/nonexistent.db", u"");
    EXPECT_FALSE(manager.DoRemoteGetDataSources(&missing, out, 7));
    EXPECT_FALSE(manager.IsValidRemoteRef(&missing));
    // An existing database file is enough for a valid reference; no table has to be named.
    EXPECT_TRUE(manager.IsValidRemoteRef(&file));
}

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/database/QVCellManager.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "support/qvcells/Cell.h"

TEST_F(Database, MergeCellsShowTheCurrentRecordThroughTheFrameworkCellManager)
{
    ASSERT_NE(dynamic_cast<CQVCellManager*>(QVGetModuleState()->m_pCellManager), nullptr);
    auto* doc = new CQVDoc;
    // Keeps the framework from deleting the document on its own, as the test deletes it at the
    // end.
    doc->m_bAutoDelete = FALSE;
    auto* cell = new CQVCell;
    cell->SetCCCell(new CCCell);
    cell->m_strName = u"Age";
    cell->m_bBrowse = 1;
    cell->m_nFieldType = 1;
    // Path, table and column are kept in separate fields of the cell. The path and table must
    // match the document's active source for the cell to follow its records.
    cell->m_strDataSourceName = std::u16string(path.begin(), path.end()).c_str();
    cell->m_strDataSourceType = u"People";
    cell->m_strDataSourceItem = u"Age";
    doc->AddItem(cell);

    CCRemoteRef source = R(u"People");
    // Activating the source already shows its first record, so the cell reads 31 before any step
    // is made.
    ASSERT_TRUE(doc->SetActiveDataSourceSilent(source));
    EXPECT_TRUE(doc->IsActiveDataSource());
    // Reads the cell anew at each call, so every check below sees the value after the latest move.
    auto shown = [cell] { return cell->GetCCCell()->GetValue().PrintText(cells::invariant_LCTX, 2); };
    EXPECT_EQ(shown(), u"31");
    ASSERT_TRUE(doc->ActiveDataSourceDoNext());
    EXPECT_EQ(shown(), u"42");
    ASSERT_TRUE(doc->ActiveDataSourceDoLast());
    EXPECT_EQ(shown(), u"27");
    // Record numbers count from 1 here as well: this returns to Ann.
    ASSERT_TRUE(doc->ActiveDataSourceDoRecord(1));
    EXPECT_EQ(shown(), u"31");

    // Another document's cells are found only while it is the current one.
    auto* manager = static_cast<CQVCellManager*>(QVGetModuleState()->m_pCellManager);
    EXPECT_EQ(manager->GetQVCell(u"age"), nullptr);
    {
        // Makes the document the current one until the end of the block; the lookups inside depend
        // on it.
        CQVDoc::CCalcEngine guard(doc);
        // Names are looked up without regard to case: "age" finds the cell named "Age".
        EXPECT_EQ(manager->GetQVCell(u"age"), cell);
        CStringArray names;
        EXPECT_TRUE(manager->GetDataSources(names, 7));
        ASSERT_EQ(names.GetSize(), 1);
        EXPECT_FALSE(manager->GetDataSources(names, 1));
        EXPECT_FALSE(manager->IsUniqueCellName(nullptr, u"AGE"));
        // A cell does not clash with its own name. With no cell to leave out, as in the check
        // before, the same name counts as taken.
        EXPECT_TRUE(manager->IsUniqueCellName(cell, u"AGE"));
    }
    EXPECT_FALSE(manager->IsFunctionAvailable(3));
    EXPECT_TRUE(manager->IsFunctionAvailable(2));
    doc->CloseActiveDataSource();
    EXPECT_FALSE(doc->IsActiveDataSource());
    delete doc;
}

#include "libs/qvcore/database/MailMergeDlgs.h"
#include "platform/user/TestInput.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"

namespace {

// The language library's dialogs and texts for a scope.
class LanguageScope {
public:
    // The old resource handle is stored before the body replaces it. If the library does not load,
    // the handle stays as it was and ok() tells the test to stop.
    LanguageScope() : m_module(::LoadLibraryW(u"QVEnu.dll")), m_old(AfxGetResourceHandle())
    {
        if (m_module)
            AfxSetResourceHandle(m_module);
    }
    ~LanguageScope()
    {
        // Scripted answers and the dialog log outlive a test, so both are emptied here to keep
        // them from reaching the next one.
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        // The old handle is put back before the library is freed, so the resource handle does not
        // point at an unloaded module.
        AfxSetResourceHandle(m_old);
        if (m_module)
            ::FreeLibrary(m_module);
    }
    bool ok() const { return m_module != nullptr; }

private:
    HMODULE m_module;
    HINSTANCE m_old;
};

// Adds a merge cell for the column Age. The document holds the cell from then on, and the returned
// pointer lets a test look at what the dialog changes in it.
CQVCell* MergeCell(CQVDoc* doc, const CString& path, const CString& table)
{
    auto* cell = new CQVCell;
    cell->m_bBrowse = 1;
    cell->m_nFieldType = 1;
    cell->m_strDataSourceName = path;
    cell->m_strDataSourceType = table;
    cell->m_strDataSourceItem = u"Age";
    doc->AddItem(cell);
    return cell;
}

} // namespace

TEST_F(Database, TheMergeSourceDialogChoosesASingleSourceAtOnce)
{
    LanguageScope language;
    ASSERT_TRUE(language.ok());
    const CString full = std::u16string(path.begin(), path.end()).c_str();
    auto* doc = new CQVDoc;
    doc->m_bAutoDelete = FALSE;
    {
        CQVDlgDoMailMerge dlg(doc);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL); // no merge fields
    }
    // A bare file name is taken as the document's neighbour; equal references are listed once.
    doc->SetPathName((dir / "letter.qvw").u16string().c_str(), FALSE);
    const CString docPath = doc->GetPathName();
    // Keeps the backslash by taking one character more than its position, so the file name can be
    // added directly.
    const CString beside = docPath.Left(docPath.ReverseFind(u'\\') + 1) + u"people.db";
    CQVCell* bare = MergeCell(doc, u"people.db", u"People");
    MergeCell(doc, beside, u"People");
    MergeCell(doc, CString(), u"People")->m_nFieldType = 1; // no path: not listed
    {
        CQVDlgDoMailMerge dlg(doc);
        EXPECT_EQ(dlg.DoModal(), IDOK); // chosen without the user
        ASSERT_EQ(dlg.GetCandidates().size(), 1u);
        // The completed path is written back into the cell, not only into the candidate list.
        EXPECT_EQ(bare->m_strDataSourceName, beside);
    }
    EXPECT_TRUE(doc->DoMailMergeSilent());
    EXPECT_TRUE(doc->IsMailMerge());
    EXPECT_TRUE(doc->IsActiveDataSource());
    doc->CloseActiveDataSource();

    // Two sources wait for the user; the first line is chosen unless another is selected.
    MergeCell(doc, full, u"Adults");
    {
        CQVDlgDoMailMerge dlg(doc);
        // The answer has to be in place before DoModal, which does not return until the dialog is
        // closed. This one presses OK and changes no control.
        HeadlessScriptSetForTesting({{u"#23100", IDOK, {}}});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetCandidates().size(), 2u);
        ASSERT_TRUE(dlg.GetChosenSource());
        // People was added to the document before Adults, so it is the first line.
        EXPECT_EQ(dlg.GetChosenSource()->GetItem().view(), u"People");
    }
    delete doc;
}

TEST_F(Database, TheInsertFieldDialogListsSourcesAndChecksTheChoice)
{
    LanguageScope language;
    ASSERT_TRUE(language.ok());
    CCCellManager* cells = QVGetModuleState()->m_pCellManager;
    const CString full = std::u16string(path.begin(), path.end()).c_str();
    {
        // A source that is not in the file gives way to the first one listed, and its first field.
        CQVDlgInsertMailMergeField dlg(cells);
        dlg.m_strFileName = full;
        dlg.m_strDataSource = u"Nothing";
        // The script only presses OK, so the source and field checked below were chosen by the
        // dialog itself.
        HeadlessScriptSetForTesting({{u"#23103", IDOK, {}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FALSE(dlg.m_strDataSource.IsEmpty());
        EXPECT_NE(dlg.m_strDataSource, CString(u"Nothing"));
        EXPECT_FALSE(dlg.m_strDataItem.IsEmpty());
    }
    {
        // A kept source and field stay chosen; the answers build the cell's data source.
        CQVDlgInsertMailMergeField dlg(cells);
        dlg.m_strFileName = full;
        dlg.m_strDataSource = u"People";
        dlg.m_strDataItem = u"Age";
        HeadlessScriptSetForTesting({{u"#23103", IDOK, {}}});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strDataSource, CString(u"People"));
        EXPECT_EQ(dlg.m_strDataItem, CString(u"Age"));
        CQVCell cell;
        // Copies the dialog's answers into a cell that belongs to no document.
        dlg.DDX_DataToCell(&cell);
        EXPECT_EQ(cell.m_strDataSourceName, full);
        EXPECT_EQ(cell.m_strDataSourceType, CString(u"People"));
        EXPECT_EQ(cell.GetBrowseEnable(), 1);
    }
    {
        // An unknown source on OK keeps the dialog open with a warning.
        CQVDlgInsertMailMergeField dlg(cells);
        dlg.m_strFileName = full;
        // The first step types an unknown source and presses OK. As the dialog stays open, a
        // second step is needed to cancel it; otherwise nothing would end DoModal.
        HeadlessScriptSetForTesting({{u"#23103", IDOK, {{55066, u"Missing"}}}, {u"#23103", IDCANCEL, {}}});
        // The hook is a plain function pointer and its lambda can capture nothing, so the list has
        // to be static. It is cleared because static data lasts beyond one run.
        static std::vector<std::u16string> shown;
        shown.clear();
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            shown.push_back(text);
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        qvmfc::SetMessageBoxHook(nullptr);
        CString warning;
        // The expected text is loaded from the same resources the dialog uses, so the check does
        // not depend on its wording. Exactly one message may appear.
        warning.LoadString(23400);
        EXPECT_EQ(shown, std::vector<std::u16string>{warning.GetString()});
    }
    {
        // Without a file both lists stay empty.
        CQVDlgInsertMailMergeField dlg(cells);
        HeadlessScriptSetForTesting({{u"#23103", IDCANCEL, {}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

#include "libs/qvcore/database/QVBarComboBox.h"

TEST(BarComboBoxes, BindToTheModuleStateAndKeepTheBindingWhenCloned)
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    // The module state is shared by the whole process, so the entries and the current sort are
    // saved here and put back at the end.
    CStringArray oldEntries;
    oldEntries.Append(state->m_sortEntries);
    const CString oldSort = state->m_strSort;
    state->m_sortEntries.RemoveAll();
    state->m_sortEntries.Add(u"(no sort)");
    state->m_sortEntries.Add(u"Name");
    state->m_strSort = u"Name";

    // The control's id decides which kind of box is made. An id that is not known gives null, as
    // checked below with 4711.
    std::unique_ptr<CQVBarComboBox> sort(CQVBarComboBox::CreateFor(23171));
    ASSERT_TRUE(sort);
    EXPECT_NE(dynamic_cast<CQVSortComboBox*>(sort.get()), nullptr);
    EXPECT_EQ(sort->GetCount(), 2);
    EXPECT_EQ(sort->GetCurSel(), 1);
    EXPECT_EQ(sort->GetDropDownWidth(), 150);
    EXPECT_EQ(CQVBarComboBox::CreateFor(4711), nullptr);

    // A current text that is no entry selects nothing; an update rebuilds from the state.
    state->m_strSort = u"Age";
    state->m_sortEntries.Add(u"Age");
    EXPECT_TRUE(sort->OnUpdateControl());
    EXPECT_EQ(sort->GetCount(), 3);
    EXPECT_EQ(sort->GetCurSel(), 2);
    state->m_strSort = u"Elsewhere";
    // An entry is selected only if it equals the current text, so "Elsewhere" leaves no selection.
    sort->InitComboData();
    EXPECT_EQ(sort->GetCurSel(), -1);

    // A clone still writes the module state's sort.
    std::unique_ptr<CXTPControl> clone(sort->Clone());
    auto* cloned = dynamic_cast<CQVSortComboBox*>(clone.get());
    ASSERT_TRUE(cloned);
    // Typing alone changes only the box. OnExecute then writes the text through the clone's
    // pointer to the module state.
    cloned->SetEditText(u"Name");
    cloned->OnExecute();
    EXPECT_EQ(state->m_strSort, CString(u"Name"));

    std::unique_ptr<CQVBarComboBox> filter(CQVBarComboBox::CreateFor(23170));
    std::unique_ptr<CQVBarComboBox> fields(CQVBarComboBox::CreateFor(23172));
    // Addresses are compared, not contents: the boxes point straight at the state's members and
    // keep no copy.
    EXPECT_EQ(filter->m_pCurrent, &state->m_strFilter);
    EXPECT_EQ(fields->m_pEntries, &state->m_dataSourceFields);

    state->m_sortEntries.RemoveAll();
    state->m_sortEntries.Append(oldEntries);
    state->m_strSort = oldSort;
}

// The bar's combo boxes report a pick as the toolkit's execute notification, which the document
// must take (a plain combo's selection change reaches it too).
TEST(BarComboBoxes, TheDocumentTakesTheirPicks)
{
    auto* doc = new CQVDoc;
    doc->m_bAutoDelete = FALSE;
    for (UINT id : {23170u, 23171u}) {
        NMHDR hdr{nullptr, id, CBN_XTP_EXECUTE};
        LRESULT result = 0;
        // This is the pair MFC passes for WM_NOTIFY: where the handler puts its result, and the
        // notification header.
        AFX_NOTIFY notify{&result, &hdr};
        // The notification code goes in the low word and the message in the high word, as MFC's
        // command routing expects.
        EXPECT_TRUE(doc->OnCmdMsg(id, MAKELONG(CBN_XTP_EXECUTE, WM_NOTIFY), &notify, nullptr)) << id;
        EXPECT_EQ(result, 1) << id;
        // The code 1 is CBN_SELCHANGE, which arrives as an ordinary command without a notification
        // header.
        EXPECT_TRUE(doc->OnCmdMsg(id, 1, nullptr, nullptr)) << id;
    }
    delete doc;
}
