// The workbook's open chain for files its type's own reader declines: text names over worksheet
// files, and the sheet-bound exchanges trying one another.
#include "apps/qvcalc/exchange/filters/W4WExchange.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <cstdlib>
#include <filesystem>

using booktest::BookTest;
using booktest::Shown;

namespace {

class OpenChain : public BookTest {
protected:
    // The bytes a workbook of a number and a label saves as under the type.
    std::vector<BYTE> Saved(int type, const std::string& name)
    {
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, u"1.5");
        Enter(*wb->GetSheet(0), 1, 0, u"label");
        const std::string path = TempPath(name);
        wb->SetFileType(type);
        EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        return booktest::ReadFile(path);
    }
    // Opens the bytes under the name (with the type when given) and checks the cells and the
    // type the open settles on.
    void ExpectOpens(const std::vector<BYTE>& bytes, const std::string& name, int type, int openType = 0)
    {
        const std::string path = TempPath(name);
        booktest::WriteFile(path, bytes);
        CSWorkbook* wb = NewBook();
        if (openType)
            wb->SetFileType(openType);
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(wb->GetFileType(), type);
        // Another reader's file saves only through Save As: its writer may keep less.
        EXPECT_FALSE(wb->GetSaveInPlace());
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"1.5");
        EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"label");
        Close(wb);
        Shown().clear();
    }
};

} // namespace

TEST_F(OpenChain, WorksheetFilesUnderTextNamesOpenAsWorksheets)
{
    // The text reader stops on their first byte; the detection chain takes them.
    const struct {
        int type;
        const char* name;
    } cases[] = {{7, "lotus.csv"}, {7, "lotus.prn"}, {8, "dos.txt"}, {8, "dos.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOpens(Saved(c.type, "saved.wk1"), c.name, c.type);
    }
}

TEST_F(OpenChain, ANotebookInACompoundFileUnderATextNameOpensAsANotebook)
{
    // The text reader declines a compound file; the notebook reader finds its stream.
    std::vector<BYTE> records = Saved(9, "saved.wb2");
    ASSERT_GE(records.size(), 6u);
    records[4] = records[5] = 0xFF; // the version a notebook under another name carries
    const std::string path = TempPath("notebook.txt");
    booktest::WriteStreams(path, {{u"Tarvelquiston_MAIN", records}});
    ExpectOpens(booktest::ReadFile(path), "notebook.prn", 9);
}

TEST_F(OpenChain, TextNoReaderTakesStaysTextAndSaysWhereItStopped)
{
    const std::string path = TempPath("stray.csv");
    booktest::WriteFile(path, {'a', ',', 'b', '\n', 0, 'c'});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(wb->GetFileType(), 11);
    EXPECT_TRUE(wb->GetSaveInPlace());
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"a");
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"b");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"line 2 (byte 4)"), std::u16string::npos);
    Close(wb);
}

// A field the sheet cannot take is left out and the open says where and what it is (it was left
// out without a word before): a formula nested past its limit, one too long to read; the other
// fields are read, and a file of empty lines says nothing.
TEST_F(OpenChain, FieldsTheSheetRefusesAreNamedWithWhereAndWhat)
{
    auto bytes = [](const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); };
    const std::string deep = "=" + std::string(300, '(') + "1" + std::string(300, ')');
    std::string terms = "=1";
    for (int i = 0; i < 5000; ++i)
        terms += "+1";
    const struct {
        std::string text;
        const char16_t* says; // empty: nothing
    } cases[] = {
        {"a,b\nc," + deep + "\n", u"deep.csv: the field in cell B2 could not be entered and was left out: it is a formula nested 300 levels deep, more than the 200"},
        {deep + "\n" + terms + "\nok\n", u"deep.csv: 2 fields could not be entered and were left out; the first, in cell A1, is a formula nested 300"},
        {terms + "\n", u"deep.csv: the field in cell A1 could not be entered and was left out: it is a formula of 10002 characters that cannot be read"},
        {std::string(10000, '\n'), u""},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("deep.csv");
        booktest::WriteFile(path, bytes(c.text));
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        if (*c.says) {
            ASSERT_EQ(Shown().size(), 1u) << c.text.substr(0, 40);
            EXPECT_NE(Shown()[0].find(c.says), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
        Close(wb);
    }
    // The fields around a refused one are read.
    booktest::WriteFile(TempPath("deep.csv"), bytes("a,b\nc," + deep + "\n"));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(TempPath("deep.csv"))));
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"b");
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 1), u"c");
    Close(wb);
}

TEST_F(OpenChain, SheetExchangesTryOneAnotherBeforeTheDetectionChain)
{
    const std::vector<BYTE> qv2 = Saved(5, "saved.qv2");
    const std::vector<BYTE> qvw = Saved(4, "saved.qvw");
    {
        SCOPED_TRACE("text exchange under the older native name");
        ExpectOpens(qv2, "swapped.qvw", 5);
    }
    {
        SCOPED_TRACE("older native under the text exchange name");
        ExpectOpens(qvw, "swapped.qv2", 4);
    }
    {
        SCOPED_TRACE("text exchange opened as a conversion-filter file");
        ExpectOpens(qv2, "filtered.doc", 5, 10);
    }
    {
        SCOPED_TRACE("1-2-3 under the older native name, after all three");
        ExpectOpens(Saved(7, "saved.wk1"), "lotus.qvw", 7);
    }
}

// The conversion filters come last of the three: a token file under the older native name.
TEST_F(OpenChain, TheConversionFiltersTakeWhatTheOtherTwoDecline)
{
    WCHAR program[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    const std::filesystem::path stand =
        std::filesystem::path(qvwin::ToLinuxPath(std::u16string(reinterpret_cast<const char16_t*>(program), n)))
            .parent_path() /
        "libw4w_filter_double.so";
    if (!std::filesystem::exists(stand))
        GTEST_SKIP() << "no filter stand-in built";
    const std::filesystem::path folder = std::filesystem::path(TempPath("chainfilters"));
    std::filesystem::create_directories(folder);
    for (const char* name : {"AUTO32w", "W049F32w", "W049T32w"})
        std::filesystem::copy_file(stand, folder / (std::string(name) + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
    CSW4WExchange::SetFilterFolder(qvwin::FromLinuxPath(folder.string()));
    setenv("QV_W4W_AUTOREC", "49,0", 1);
    ExpectOpens(Saved(10, "saved.doc"), "tokens.qvw", 10);
    unsetenv("QV_W4W_AUTOREC");
    CSW4WExchange::SetFilterFolder(u"");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
