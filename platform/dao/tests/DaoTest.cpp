// DAO on SQLite files made by the sqlite3 program: reading, moving, writing back, refusals.
#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// An empty string means the program is absent, and SetUp then skips the test.
std::string Sqlite3() { return std::filesystem::exists("/usr/bin/sqlite3") ? "/usr/bin/sqlite3" : ""; }

// Widens byte by byte, so it holds for ASCII paths.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class DaoFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Sqlite3().empty())
            GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
        // The process id keeps two test runs on one machine out of each other's files. Tests in
        // one process reuse the name, which works because TearDown removes the directory after
        // each of them.
        dir = std::filesystem::temp_directory_path() / ("qvdao-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "people.db").string();
        // SQLite numbers the rows itself in insert order: Ann gets rowid 1, Bob 2, Cy 3. The
        // record positions the tests expect rest on that.
        Run("CREATE TABLE People(Name TEXT, Age INTEGER, City TEXT);"
            "INSERT INTO People VALUES('Ann', 31, 'Oslo'), ('Bob', 42, 'Rome'), ('Cy', 27, 'Lima');");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Runs SQL in a separate process and returns what it printed, one line a row with "|" between
    // columns and nothing for NULL. The shell sees the SQL inside double quotes, so it must hold
    // no double quote, dollar sign or backtick.
    std::string Run(const std::string& sql)
    {
        std::string cmd = Sqlite3() + " '" + path + "' \"" + sql + "\" > '" + (dir / "out.txt").string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dir / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir;
    std::string path;
};

} // namespace

TEST_F(DaoFile, ReadsMovesAndWritesBackOneField)
{
    dao::Database db(U16(path), false);
    EXPECT_EQ(db.ObjectNames("table"), std::vector<std::u16string>{u"People"});
    // The leading rowid is kept apart from the fields, so two fields remain and Name has index 0.
    // City is left out of the query, which lets the check after Update show that an unselected
    // column keeps its value.
    auto rs = db.OpenRecordset(u"SELECT rowid, \"Name\", \"Age\" FROM \"People\"", {}, 2, u"People", true);
    EXPECT_EQ(rs->RecordCount(), 3);
    ASSERT_EQ(rs->GetFields().Count(), 2);
    EXPECT_EQ(rs->GetFields().Item(0).Name(), u"Name");
    rs->MoveLast();
    EXPECT_EQ(rs->GetAbsolutePosition(), 2);
    // The column is called "Name"; looking it up as "name" checks that case does not matter.
    EXPECT_EQ(std::u16string(rs->GetFields().Item(u"name").GetValue().bstrVal), u"Cy");
    rs->SetAbsolutePosition(1);
    EXPECT_EQ(rs->GetFields().Item(1).GetValue().lVal, 42);
    // Three records have positions 0 to 2, so 3, the EOF position, is refused.
    EXPECT_THROW(rs->SetAbsolutePosition(3), dao::Error);
    ASSERT_TRUE(rs->Updatable());
    rs->Edit();
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = 43;
    rs->GetFields().Item(1).SetValue(v);
    rs->Update(1, false);
    // Another process reads the file while db is still open, so Update must have committed the row
    // by the time it returns.
    EXPECT_EQ(Run("SELECT Name, Age, City FROM People ORDER BY rowid;"), "Ann|31|Oslo\nBob|43|Rome\nCy|27|Lima\n");
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_THROW(rs->GetFields().Item(0).GetValue(), dao::Error);
}

TEST_F(DaoFile, RefusesMissingFilesWritesWhenReadOnlyAndMoreThanOneStatement)
{
    EXPECT_THROW(dao::Database(U16((dir / "missing.db").string()), false), dao::Error);
    // SQLite can create a file on opening; a refused open must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
    EXPECT_THROW(dao::Database(U16(dir.string()), false), dao::Error);
    std::ofstream(dir / "text.db") << "not a database at all, just some text";
    // SQLite opens such a file without complaint and notices the bad content at the first read, so
    // the constructor has to read something to throw here.
    EXPECT_THROW(dao::Database(U16((dir / "text.db").string()), true), dao::Error);

    dao::Database ro(U16(path), true);
    // Asking for a writable recordset on a read-only database succeeds, but what comes back is not
    // updatable.
    auto rs = ro.OpenRecordset(u"SELECT rowid, \"Name\" FROM \"People\"", {}, 2, u"People", true);
    EXPECT_FALSE(rs->Updatable());
    rs->MoveFirst();
    EXPECT_THROW(rs->Edit(), dao::Error);
    EXPECT_THROW(ro.OpenRecordset(u"SELECT 1; DELETE FROM People", {}, 2, u"People", false), dao::Error);
    EXPECT_THROW(ro.OpenRecordset(u"DELETE FROM People", {}, 2, u"People", false), dao::Error);
    EXPECT_EQ(Run("SELECT count(*) FROM People;"), "3\n");
}

TEST_F(DaoFile, AddsAndDeletesRows)
{
    {
        dao::Database db(U16(path), false);
        auto rs = db.OpenRecordset(u"SELECT rowid, * FROM \"People\"", {}, 1, u"People", true);
        rs->AddNew();
        dao::Value name;
        name.v.vt = VT_BSTR;
        name.v.bstrVal = SysAllocString(u"Dee");
        rs->GetFields().Item(u"Name").SetValue(name.v);
        dao::Value age;
        age.v.vt = VT_I4;
        age.v.lVal = 55;
        rs->GetFields().Item(u"Age").SetValue(age.v);
        rs->Update(1, false);
        EXPECT_EQ(rs->RecordCount(), 4);
        EXPECT_EQ(rs->GetAbsolutePosition(), 0); // the current record stays
        // Moves from Ann at 0 to Bob at 1. After the deletion Cy slides into position 1 and is
        // current.
        rs->MoveNext();
        rs->Delete(); // Bob
        EXPECT_EQ(rs->RecordCount(), 3);
        EXPECT_EQ(std::u16string(rs->GetFields().Item(u"Name").GetValue().bstrVal), u"Cy");
        rs->MoveLast();
        EXPECT_EQ(rs->GetFields().Item(u"Age").GetValue().lVal, 55);
        rs->Close();
    }
    // City was never set on the new record, so it is NULL and prints as nothing after the last
    // bar.
    EXPECT_EQ(Run("SELECT Name, Age, City FROM People ORDER BY rowid;"), "Ann|31|Oslo\nCy|27|Lima\nDee|55|\n");
    dao::Database readOnly(U16(path), true);
    auto rs = readOnly.OpenRecordset(u"SELECT rowid, * FROM \"People\"", {}, 1, u"People", true);
    EXPECT_THROW(rs->AddNew(), dao::Error);
    EXPECT_THROW(rs->Delete(), dao::Error);
}

TEST_F(DaoFile, ReadsEveryKindOfValueAndKeepsRowsApartAfterDeletes)
{
    // The columns have no declared type, so SQLite keeps each value in the kind it was written as.
    Run("CREATE TABLE V(T, N);"
        "INSERT INTO V VALUES('plain', 1), ('Zo\xC3\xAB', 2), ('\xF0\x9D\x84\x9E clef', 3), ('', 4), (NULL, 5),"
        "(x'00ff', 6), (5000000000, 7), (2.5, 8);");
    dao::Database db(U16(path), false);
    auto rs = db.OpenRecordset(u"SELECT rowid, T, N FROM V", {}, 2, u"V", true);
    ASSERT_EQ(rs->RecordCount(), 8);
    struct Want {
        VARTYPE vt;
        std::u16string text;
        double number;
    };
    // In insert order. The empty text stays a string, apart from NULL; a blob reads as VT_EMPTY;
    // 5000000000 does not fit 32 bits and comes back as a double.
    const std::vector<Want> want = {
        {VT_BSTR, u"plain", 0}, {VT_BSTR, u"Zo\u00EB", 0}, {VT_BSTR, u"\U0001D11E clef", 0}, {VT_BSTR, u"", 0},
        {VT_NULL, u"", 0},      {VT_EMPTY, u"", 0},        {VT_R8, u"", 5000000000.0},       {VT_R8, u"", 2.5},
    };
    auto check = [&](int position, const Want& w) {
        rs->SetAbsolutePosition(position);
        const VARIANT& v = rs->GetFields().Item(0).GetValue();
        ASSERT_EQ(v.vt, w.vt) << "record " << position;
        if (w.vt == VT_BSTR) {
            EXPECT_EQ(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)), w.text) << "record " << position;
        } else if (w.vt == VT_R8) {
            EXPECT_EQ(v.dblVal, w.number) << "record " << position;
        }
    };
    for (size_t i = 0; i < want.size(); ++i)
        check(int(i), want[i]);
    // Deleting records in the middle and at the end leaves every other record's fields together.
    rs->SetAbsolutePosition(1);
    rs->Delete();
    rs->MoveLast();
    rs->Delete();
    ASSERT_EQ(rs->RecordCount(), 6);
    // Indexes into want of the records left once 1 and the last one, 7, are gone. Column N was
    // filled with index + 1, so a row whose fields had slid by one value would fail below.
    const std::vector<int> kept = {0, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < kept.size(); ++i) {
        check(int(i), want[size_t(kept[i])]);
        EXPECT_EQ(rs->GetFields().Item(1).GetValue().lVal, kept[i] + 1);
    }
}
