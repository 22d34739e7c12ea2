// The database layer over fixture files made by the sqlite3 program: listing, column
// descriptions, and filter and sort texts that never reach SQL as text.
#include "support/qvdbcommon/ConditionParser.h"
#include "support/qvdbcommon/DBCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Gives each test a fresh database file in a temporary directory. The sqlite3 program creates it,
// so the layer under test reads a file it did not write itself.
class DBFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/sqlite3"))
            GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("qvdbc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "shop.db").string();
        // The rows are chosen so that orders differ: by amount the customers run O'Hara, Ann, Bob,
        // and so they do by city (Lima, Oslo, Rome), while the file holds Ann, Bob, O'Hara.
        Run("CREATE TABLE Orders(Customer TEXT, Amount REAL, City TEXT);"
            "INSERT INTO Orders VALUES('Ann', 10, 'Oslo'), ('Bob', 25, 'Rome'), ('O''Hara', 7, 'Lima');"
            "CREATE TABLE Secret(x);"
            "CREATE VIEW BigOrders AS SELECT * FROM Orders WHERE Amount > 8;"
            "CREATE VIEW AllNames AS SELECT Customer FROM Orders UNION SELECT City FROM Orders;"
            "CREATE TABLE qv_fieldinfo(tbl TEXT, col TEXT, internal_type INTEGER, value_list TEXT, internal_format BLOB);"
            "INSERT INTO qv_fieldinfo VALUES('Orders', 'City', 256, 'Cities' || char(10) || 'Oslo' || char(10) || 'Rome', NULL);");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Runs SQL through the shell and returns what the program printed. The SQL sits inside double
    // quotes on the command line, so it must not hold a double quote, dollar sign or backtick.
    std::string Run(const std::string& sql)
    {
        const std::string out = (dir / "out.txt").string();
        std::string cmd = "/usr/bin/sqlite3 '" + path + "' \"" + sql + "\" > '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    CString Path() const { return CString(std::u16string(path.begin(), path.end()).c_str()); }
    std::filesystem::path dir;
    std::string path;
};

std::vector<std::u16string> Names(const CStringArray& a)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].GetString());
    return out;
}

// The customers a source text yields.
std::vector<std::u16string> Customers(CBCommonDBInfo& db, CBCommonQueryInfo& q)
{
    CString sql;
    std::vector<dao::Value> params;
    EXPECT_EQ(q.GetSourceText(sql, params), 0);
    // The parameters travel beside the SQL, so a mismatch between question marks and values would
    // show up here.
    auto rs = db.GetDatabase()->OpenRecordset(sql.GetString(), params, 2, q.GetSourceName().GetString(),
                                              q.IsUpdatableSource());
    std::vector<std::u16string> out;
    // Positions count from 0, and the order of the result is the order the query gave, which lets
    // the tests check sorting.
    for (int i = 0; i < rs->RecordCount(); ++i) {
        rs->SetAbsolutePosition(i);
        out.push_back(rs->GetFields().Item(u"Customer").GetValue().bstrVal);
    }
    return out;
}

} // namespace

TEST_F(DBFixture, ListsTablesQueriesAndColumns)
{
    CBCommonDBInfo db;
    EXPECT_FALSE(db.OpenDatabase(u"", 0, 1, 1, u";pwd="));
    EXPECT_FALSE(db.OpenDatabase((dir / "none.db").u16string().c_str(), 0, 1, 1, u";pwd="));
    // SQLite can create a missing file on opening, so the test checks that the failed open left
    // none behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
    ASSERT_TRUE(db.OpenDatabase(Path(), 0, 1, 1, u";pwd="));
    CStringArray tables;
    ASSERT_TRUE(db.GetTables(tables));
    // The fixture also creates qv_fieldinfo, yet the list is expected without it.
    EXPECT_EQ(Names(tables), (std::vector<std::u16string>{u"Orders", u"Secret"}));
    CStringArray q;
    db.GetQueries(3, u"", q);
    EXPECT_EQ(Names(q), std::vector<std::u16string>{u"BigOrders"});
    // The same array is passed again on purpose: GetQueries empties it first, so BigOrders must be
    // gone.
    db.GetQueries(11, u"", q);
    EXPECT_EQ(Names(q), std::vector<std::u16string>{u"AllNames"});
    db.GetQueries(2, u"", q);
    EXPECT_TRUE(Names(q).empty());

    std::unique_ptr<CBColData> city(db.GetFieldInfo(u"Orders", u"city", 0));
    ASSERT_TRUE(city);
    EXPECT_EQ(city->m_nKind, CBColData::kindValueList);
    // The first entry, Cities, is the title of the list and not a value.
    EXPECT_EQ(city->m_strValueList, u"Cities\nOslo\nRome");
    EXPECT_EQ(db.GetInternalFieldType(u"Orders", u"City"), 256);
    // Amount has no row in qv_fieldinfo, so the default type 0 comes back.
    EXPECT_EQ(db.GetInternalFieldType(u"Orders", u"Amount"), 0);
    EXPECT_EQ(db.GetFieldInfo(u"Orders", u"Nope", 0), nullptr);
}

TEST_F(DBFixture, FiltersAndSortsAreParsedNotPassedOn)
{
    CBCommonDBInfo db;
    ASSERT_TRUE(db.OpenDatabase(Path(), 0, 1, 1, u";pwd="));
    CBCommonQueryInfo q(&db, 0);
    // Orders is a table, not a union query, and 1 is the answer for "not taken".
    EXPECT_EQ(q.TakeCompleteQuery(u"Orders", 0, 1), 1);
    ASSERT_NE(q.TakeTable(u"Orders"), 0);
    EXPECT_TRUE(q.IsUpdatableSource());

    ASSERT_TRUE(q.SetFilterText(u"Amount >= 10 AND NOT (City = 'Lima')"));
    ASSERT_TRUE(q.SetSortText(u"Amount DESC"));
    // Ann (10) and Bob (25) pass the amount test and neither is in Lima; O'Hara (7) drops out.
    // Descending by amount puts Bob first.
    EXPECT_EQ(Customers(db, q), (std::vector<std::u16string>{u"Bob", u"Ann"}));

    // A quoted literal is text, whatever it holds.
    ASSERT_TRUE(q.SetFilterText(u"Customer = 'O''Hara'"));
    EXPECT_EQ(Customers(db, q), std::vector<std::u16string>{u"O'Hara"});
    // The doubled quote keeps everything up to the last quote in one literal. It is compared as a
    // customer's name, matches none, and yields no rows.
    ASSERT_TRUE(q.SetFilterText(u"Customer = 'x''; DROP TABLE Secret; --'"));
    EXPECT_TRUE(Customers(db, q).empty());

    // SQL of its own fails and changes nothing.
    const char16_t* refused[] = {
        u"Amount > 1; DROP TABLE Secret",
        u"Amount > 1 -- comment",
        u"Amount > 1 /* comment */",
        u"Customer IN (SELECT x FROM Secret)",
        u"Nope = 1",
        u"Amount > (SELECT 1)",
        u"Customer = 'open",
        u"1 = 1",
    };
    for (const char16_t* f : refused)
        EXPECT_FALSE(q.SetFilterText(f)) << std::string(f, f + std::char_traits<char16_t>::length(f));
    EXPECT_FALSE(q.SetSortText(u"Amount; DROP TABLE Secret"));
    EXPECT_FALSE(q.SetSortText(u"(SELECT 1)"));
    // Asks the sqlite3 program rather than the layer itself. Secret was created empty, so 0 shows
    // that the table still exists, and the 3 orders are untouched.
    EXPECT_EQ(Run("SELECT count(*) FROM Secret; SELECT count(*) FROM Orders;"), "0\n3\n");

    // A stored sort list applies when the sort text is empty.
    ASSERT_TRUE(q.SetFilterText(u""));
    ASSERT_TRUE(q.SetSortText(u""));
    q.m_sortList.Add(u"City");
    // Sorted by city: Lima, Oslo, Rome.
    EXPECT_EQ(Customers(db, q), (std::vector<std::u16string>{u"O'Hara", u"Ann", u"Bob"}));

    // A view takes sort and filter; a union query is taken whole; other names are refused.
    CBCommonQueryInfo v(&db, 0);
    EXPECT_EQ(v.TakeTable(u"BigOrders"), 0);
    ASSERT_NE(v.TakeSource(u"BigOrders", 2), 0);
    EXPECT_FALSE(v.IsUpdatableSource());
    CBCommonQueryInfo u(&db, 0);
    // Here 0 means taken, the reverse of the TakeSource calls around it.
    EXPECT_EQ(u.TakeCompleteQuery(u"AllNames", 0, 1), 0);
    CBCommonQueryInfo n(&db, 0);
    // A name is compared whole with the tables that exist, so this one simply matches none.
    EXPECT_EQ(n.TakeSource(u"Orders; DROP TABLE Secret", 1), 0);
    // SQLite's own schema table is not among the listed tables, so it cannot be taken as a source.
    EXPECT_EQ(n.TakeSource(u"sqlite_master", 1), 0);
}
