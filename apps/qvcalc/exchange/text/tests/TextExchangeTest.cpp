/*
 * Exercises the import, export, open, save and paste of delimited text, first as a bare parser and
 * then against real sheets. The parser tests derive a recorder from the exchange class, feed it
 * bytes and compare the fields it was handed as one flat string. The sheet tests go through a
 * workbook, the sheet exchange or the clipboard, and read cells back through the fixture's
 * helpers. Messages shown to the user collect in one list shared by the cases of a test, so a test
 * that expects a single message must start from an empty list. Cell positions are zero-based with
 * the column first, so (1, 0) is B1.
 */
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/exchange/text/TextPaste.h"
#include "apps/qvcalc/model/sheet/OperationCount.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/View.h"
#include "platform/user/Clipboard.h"
#include "platform/win/tests/ScopedLocale.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using booktest::BookTest;
using booktest::Shown;

namespace {

// Records the fields an import stores, by (row, column).
class Recorder : public CSTextExchange {
public:
    // Keyed row first, the reverse of StoreField's argument order, so that iterating the map
    // visits cells row by row and left to right. A field stored twice at one position keeps the
    // later text. A field that is never stored leaves no entry, which is how the tests tell an
    // empty field from a written one.
    std::map<std::pair<int, int>, std::u16string> cells;
    // Logs the progress calls in order as one string, so a single comparison checks positions,
    // order and the closing call together.
    std::string progress;
    void StoreField(int col, int row, std::u16string_view text) override { cells[{row, col}] = text; }
    void BeginProgress(int kind, int total) override
    {
        progress += "begin " + std::to_string(kind) + " " + std::to_string(total) + ";";
    }
    void StepProgress(int position) override { progress += std::to_string(position) + ";"; }
    void EndProgress() override { progress += "end"; }
};

// Takes a view so that input with embedded NULs survives. A plain literal is cut at its first NUL
// when it turns into a view, so such input has to come with an explicit length.
std::vector<BYTE> Bytes(std::string_view s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

// Writes each cell as its name, "=", its text and ";". For example, the entry {0, 2} holding "b"
// becomes "C1=b;". The row is a single character counted up from '1', so names are readable for
// the first nine rows and for columns A to Z.
std::u16string Dump(const std::map<std::pair<int, int>, std::u16string>& cells)
{
    std::u16string out;
    for (const auto& [at, text] : cells) {
        out += char16_t(u'A' + at.second);
        out += char16_t(u'1' + at.first);
        out += u"=" + text + u";";
    }
    return out;
}

// Puts every workbook test under a UTF-8 locale, because the encoding chosen for a text file
// without a mark depends on the locale. A test that needs another one nests its own ScopedLocale.
class TextBook : public BookTest {
protected:
    qvtest::ScopedLocale utf8Locale{"en_US.UTF-8"};
};

} // namespace

TEST(TextImport, SplitsFieldsRowsAndQuotedRuns)
{
    // Expected cells list just the fields that were stored. "a\t\tb" gives A1 and C1 with no B1,
    // and the quoted empty field "\"\"" stores nothing either. The rows also pin that a blank line
    // still uses up a row (b lands in A3), that a quote inside an unquoted field is ordinary text,
    // that spaces around a field are kept, and that a quote left open runs to the end of the text.
    struct Case {
        int mode;
        std::string_view text;
        std::u16string cells;
    } cases[] = {
        {CSTextExchange::kTab, "a\t\tb", u"A1=a;C1=b;"},
        {CSTextExchange::kComma, "1,\"2,5\",3", u"A1=1;B1=2,5;C1=3;"},
        {CSTextExchange::kComma, "a\nb", u"A1=a;A2=b;"},
        {CSTextExchange::kComma, "a\r\nb\r\n", u"A1=a;A2=b;"},
        {CSTextExchange::kComma, "a\rb", u"A1=a;A2=b;"},
        {CSTextExchange::kComma, "a\r\n\r\nb", u"A1=a;A3=b;"},
        {CSTextExchange::kComma, "\"x \"\"q\"\" y\",z", u"A1=x \"q\" y;B1=z;"},
        {CSTextExchange::kComma, "\"two\r\nlines\",2\n3", u"A1=two\r\nlines;B1=2;A2=3;"},
        {CSTextExchange::kComma, "a\tb, c ", u"A1=a\tb;B1= c ;"},
        {CSTextExchange::kTab, "x\"y\"\t\"\"", u"A1=x\"y\";"},
        {CSTextExchange::kComma, "\"open,end", u"A1=open,end;"},
        {CSTextExchange::kComma, "caf\xE9,\x80", u"A1=caf\u00E9;B1=\u20AC;"},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.SetMode(c.mode, false);
        const CSTextImportResult result = r.ImportText(Bytes(c.text));
        EXPECT_FALSE(result.stopped) << c.text;
        EXPECT_EQ(Dump(r.cells), c.cells) << c.text;
    }
}

TEST(TextImport, ARowLongerThanASheetHoldsStopsBeforeItsTextIsGathered)
{
    // Rows of 20 units at most here (a sheet's row holds kMaxRowUnits): the second row is 60
    // long, the quoted field of the first runs over two lines but the row stays short.
    std::string text = "\"ab\r\ncd\",e\r\n";
    for (int i = 0; i < 30; ++i)
        text += "x,";
    text += "\r\nlast";
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        std::vector<BYTE> bytes;
        // The text is plain ASCII, so a zero byte after each character turns it into little-endian
        // UTF-16 with the same units. No byte order mark is added, which keeps the offsets a plain
        // multiple of the 8-bit ones.
        for (char c : text) {
            bytes.push_back(BYTE(c));
            if (unicode)
                bytes.push_back(0);
        }
        Recorder r;
        r.SetMode(CSTextExchange::kComma, unicode);
        r.SetMaxRowUnitsForTesting(20);
        const CSTextImportResult result = r.ImportText(bytes);
        EXPECT_TRUE(result.stopped);
        EXPECT_TRUE(result.tooLong);
        EXPECT_EQ(result.line, 3);
        // The offset is in bytes and points at the start of the row that is too long. The first
        // row is 10 units ("ab, CR LF, cd", comma, e) plus its own CR LF, so the next begins at
        // unit 12: byte 12 in 8-bit text, byte 24 in UTF-16.
        EXPECT_EQ(result.offset, (unicode ? 2u : 1u) * 12u);
        // Nothing of the long row is gathered, nor anything after it.
        EXPECT_EQ(Dump(r.cells), u"A1=ab\r\ncd;B1=e;");
    }
}

TEST(TextImport, ALastRowAtTheLimitIsReadAndOneUnitMoreStops)
{
    // The last row ends the text: the limit holds there as anywhere (20 units here).
    for (const size_t units : {size_t(19), size_t(20), size_t(21)}) {
        SCOPED_TRACE(units);
        Recorder r;
        r.SetMode(CSTextExchange::kComma, false);
        r.SetMaxRowUnitsForTesting(20);
        const CSTextImportResult result = r.ImportText(Bytes("a\r\n" + std::string(units, 'x')));
        EXPECT_EQ(result.tooLong, units > 20);
        EXPECT_EQ(Dump(r.cells), units > 20 ? u"A1=a;" : u"A1=a;A2=" + std::u16string(units, u'x') + u";");
    }
}

TEST(TextImport, UnicodeTextSkipsItsByteOrderMarkAndStartsAtTheTarget)
{
    Recorder r;
    r.SetMode(CSTextExchange::kTab, true);
    // The start is column 1, row 2, which is B3. A line break goes back to the start column and
    // not to column A, so the field after it lands in B4.
    r.SetStart(1, 2);
    const auto bytes = booktest::Bytes{}.u16(0xFEFF).u16('a').u16('\t').u16(0x4E2D).u16('\n').u16('b').b;
    const CSTextImportResult result = r.ImportText(bytes);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(Dump(r.cells), u"B3=a;C3=\u4E2D;B4=b;");
}

TEST(TextImport, AnotherControlCharacterStopsAndSaysWhere)
{
    Recorder r;
    r.SetMode(CSTextExchange::kComma, false);
    const CSTextImportResult result = r.ImportText(Bytes("a,b\n\"c\nd\x01z\",e"));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.offset, 8u);
    EXPECT_EQ(result.line, 3);
    // The field being read when the import stops is still stored, up to the offending character:
    // A2 has "c\nd" although its closing quote was never reached.
    EXPECT_EQ(Dump(r.cells), u"A1=a;B1=b;A2=c\nd;");
    // The total is the 13 bytes of input. A step is reported where a field ends, at the comma (1),
    // the line break (3) and the stop (8). The break at 6 lies inside quotes and reports nothing.
    // EndProgress is called even though the import stopped early.
    EXPECT_EQ(r.progress, "begin 0 13;1;3;8;end");
}

TEST_F(TextBook, ImportKeepsTheCellsOfEmptyFieldsAndEntersValuesAsTyped)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    // B1 is filled beforehand because the first line's middle field is empty: an import that wrote
    // empty fields would wipe "old".
    Enter(sheet, 1, 0, u"old");
    CSTextExchange95 x(sheet);
    x.SetMode(CSTextExchange::kTab, false);
    EXPECT_FALSE(x.ImportText(Bytes("a\t\tb\n12\t=1+2")).stopped);
    EXPECT_EQ(Text(sheet, 0, 0), u"a");
    EXPECT_EQ(Text(sheet, 1, 0), u"old");
    EXPECT_EQ(Text(sheet, 2, 0), u"b");
    EXPECT_EQ(Text(sheet, 0, 1), u"12");
    EXPECT_EQ(Text(sheet, 1, 1), u"3");
    Close(wb);
}

TEST_F(TextBook, ExportWritesOnlyWhatIsUsedAndQuotesWhatNeedsIt)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    CSTextExchange95 x(sheet);
    x.SetMode(CSTextExchange::kComma, false);
    // A blank sheet exports as no text at all, not even a line break.
    EXPECT_EQ(x.ExportText(), "");
    Enter(sheet, 2, 2, u"c3");
    // Rows are written down to the last one used and each row ends at its own last used cell. Rows
    // 1 and 2 are therefore bare line breaks without separators, while row 3 needs two commas to
    // put c3 in its column.
    EXPECT_EQ(x.ExportText(), "\r\n\r\n,,c3\r\n");
    x.SetMode(CSTextExchange::kTab, false);
    EXPECT_EQ(x.ExportText(), "\r\n\r\n\t\tc3\r\n");

    Enter(sheet, 0, 0, u"a,b");
    Enter(sheet, 1, 0, u"say \"hi\"");
    Enter(sheet, 0, 1, u" lead");
    Enter(sheet, 1, 1, u"tab\there");
    x.SetMode(CSTextExchange::kComma, false);
    // A field is quoted when it holds the current separator, a quote or a leading space, and inner
    // quotes are doubled. What counts depends on the mode: here "a,b" is quoted and the tab is
    // left bare, and in tab mode below it is the other way round.
    EXPECT_EQ(x.ExportText(), "\"a,b\",\"say \"\"hi\"\"\"\r\n\" lead\",tab\there\r\n,,c3\r\n");
    x.SetMode(CSTextExchange::kTab, false);
    EXPECT_EQ(x.ExportText(), "a,b\t\"say \"\"hi\"\"\"\r\n\" lead\"\t\"tab\there\"\r\n\t\tc3\r\n");
    x.SetMode(CSTextExchange::kTab, true);
    const std::string wide = x.ExportText();
    ASSERT_GE(wide.size(), 4u);
    // The literal is split because "\xFEa" would be read as one longer hex escape, a being a hex
    // digit. The length is given because the text ends in a NUL byte.
    EXPECT_EQ(wide.substr(0, 4), std::string("\xFF\xFE" "a\0", 4));
    Close(wb);
}

TEST_F(TextBook, TextFilesOpenAndSaveThroughTheWorkbook)
{
    // The name picks the separator and the content picks the encoding. The .csv case splits at
    // commas, so its "a,b" has to be quoted, while the .txt case splits at tabs and holds a,b
    // unquoted. The explicit 22 covers the mark and ten UTF-16 units, whose zero bytes would
    // otherwise end the literal.
    struct Case {
        const char* name;
        std::string_view bytes;
        std::u16string b1;
        std::u16string c3; // only UTF-16 keeps a letter outside the 8-bit page
    } cases[] = {{"t.csv", "x,\"a,b\"\ncaf\xE9\n", u"a,b", u"?"},
                 {"t.prn", "x\t\"a\tb\"\r\ncaf\xE9\r\n", u"a\tb", u"?"},
                 {"t.txt", std::string_view("\xFF\xFEx\0\t\0a\0,\0b\0\n\0c\0a\0f\0\xE9\0", 22), u"a,b", u"\u4E2D"}};
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        booktest::WriteFile(path, Bytes(c.bytes));
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.name;
        CSDoc& sheet = *wb->GetSheet(0);
        EXPECT_EQ(Text(sheet, 0, 0), u"x") << c.name;
        EXPECT_EQ(Text(sheet, 1, 0), c.b1) << c.name;
        EXPECT_EQ(Text(sheet, 0, 1), u"caf\u00E9") << c.name;
        // Opening leaves nothing to undo, so a user cannot step back to the blank sheet from
        // before the file was read.
        EXPECT_FALSE(sheet.CanUndo()) << c.name;
        Enter(sheet, 2, 2, u"\u4E2D");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path))) << c.name;
        Close(wb);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path))) << c.name;
        EXPECT_EQ(Text(*back->GetSheet(0), 1, 0), c.b1) << c.name;
        EXPECT_EQ(Text(*back->GetSheet(0), 0, 1), u"caf\u00E9") << c.name;
        // The lone E9 byte is not valid UTF-8, so the first two files are read as 8-bit text and
        // saved that way again. The Chinese letter entered before the save has no 8-bit code and
        // comes back as "?".
        EXPECT_EQ(Text(*back->GetSheet(0), 2, 2), c.c3) << c.name;
        Close(back);
    }
    EXPECT_TRUE(Shown().empty());
}

// A text file's numbers come back as the file wrote them: the zeros a general number drops,
// an exponent's form and every digit of an id longer than a number holds. They stay numbers
// where a number holds them.
TEST_F(TextBook, ASavedTextFileKeepsItsNumbersAsWritten)
{
    // The formula beside each field tells whether it was stored as a number. The border for long
    // digit strings lies between 15 digits (number) and 16 (text). The two 1899 dates stay text
    // while 3/15/2023 becomes a number, and all of them must be saved as written.
    struct Case {
        std::string_view field;
        std::u16string number; // =ISNUMBER over the field's cell
    } cases[] = {{"1.10", u"TRUE"},
                 {"2.000", u"TRUE"},
                 {"0.032500", u"TRUE"},
                 {"-4.00", u"TRUE"},
                 {"007", u"TRUE"},
                 {"3E-104", u"TRUE"},
                 {"1.50E+12", u"TRUE"},
                 {"123456789012345", u"TRUE"},
                 {"1234567890123456", u"FALSE"},
                 {"12345678901234567", u"FALSE"},
                 {"-8086931554011838357", u"FALSE"},
                 {"1.5", u"TRUE"},
                 {"10.50%", u"TRUE"},
                 {"3/15/2023", u"TRUE"},
                 {"\"1,722.9\"", u"TRUE"},
                 {"\"40,876,726\"", u"TRUE"},
                 {"$198.0", u"TRUE"},
                 {"\"-$1,000.5\"", u"TRUE"},
                 {"2.5%", u"TRUE"},
                 {"0.10%", u"TRUE"},
                 {"12/30/1899", u"FALSE"},
                 {"12/29/1899", u"FALSE"}};
    for (const Case& c : cases) {
        const std::string path = TempPath("kept.csv");
        const std::string written = std::string(c.field) + ",=ISNUMBER(A1)\r\n";
        booktest::WriteFile(path, Bytes(written));
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.field;
        EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), c.number) << c.field;
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path))) << c.field;
        Close(wb);
        const std::vector<BYTE> saved = booktest::ReadFile(path);
        const std::string text(saved.begin(), saved.end());
        // The last comma in the saved text is the one before the formula's result, so searching
        // from the end keeps commas that belong to the field. "\"1,722.9\",TRUE" is cut to
        // "\"1,722.9\"", quotes included.
        EXPECT_EQ(text.substr(0, text.rfind(',')), c.field) << c.field;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TextBook, TextFilesSayTheirEncodingAndAreSavedInIt)
{
    // Each file opened, its cells compared with the characters it holds, then saved unchanged:
    // the same bytes, in the encoding and with the mark it was read in.
    struct Case {
        // Extension and locale both matter. The bytes C3 A9 are one letter in utf8.csv but two in
        // 8bit.csv, whose locale is ISO-8859-1. In invalid.csv a single stray C3 makes the whole
        // file 8-bit, so the valid C3 A9 pair before it is read as two letters too.
        const char* name;
        const char* lang;
        std::string bytes;
        std::u16string a1, b1;
    } cases[] = {
        {"utf8.csv", "en_US.UTF-8", "Zo\xC3\xA9,K\xC3\xB6ln \xE2\x82\xAC\r\n", u"Zo\u00e9", u"K\u00f6ln \u20AC"},
        {"bom.csv", "en_US.UTF-8", "\xEF\xBB\xBFZo\xC3\xA9,\xE4\xB8\xAD\r\n", u"Zo\u00e9", u"\u4E2D"},
        {"latin1.csv", "en_US.UTF-8", "Zo\xE9,K\xF6ln\r\n", u"Zo\u00e9", u"K\u00f6ln"},
        {"invalid.csv", "en_US.UTF-8", "ok \xC3\xA9,cut \xC3\r\n", u"ok \u00c3\u00a9", u"cut \u00c3"},
        {"le.csv", "en_US.UTF-8", std::string("\xFF\xFEZ\0\xE9\0,\0b\0\r\0\n\0", 14), u"Z\u00e9", u"b"},
        {"be.txt", "en_US.UTF-8", std::string("\xFE\xFF\0Z\0\xE9\0\t\0b\0\r\0\n", 14), u"Z\u00e9", u"b"},
        {"utf8.txt", "en_US.UTF-8", "Zo\xC3\xA9\tb\r\n", u"Zo\u00e9", u"b"},
        {"utf8.prn", "en_US.UTF-8", "Zo\xC3\xA9\tb\r\n", u"Zo\u00e9", u"b"},
        {"8bit.csv", "de_DE.ISO-8859-1", "Zo\xC3\xA9,b\r\n", u"Zo\u00c3\u00a9", u"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Covers both the open and the save of this case and hides the fixture's UTF-8 locale
        // until the end of the loop body.
        qvtest::ScopedLocale locale(c.lang);
        const std::string path = TempPath(c.name);
        booktest::WriteFile(path, Bytes(c.bytes));
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), c.a1);
        EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), c.b1);
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        EXPECT_EQ(booktest::ReadFile(path), Bytes(c.bytes));
        Close(wb);
    }
    // A new workbook saved as CSV is written as the system writes text: UTF-8 here.
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"K\u00f6ln");
    const std::string path = TempPath("new.csv");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    EXPECT_EQ(booktest::ReadFile(path), Bytes("K\xC3\xB6ln\r\n"));
    Close(wb);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TextBook, RowsAndFieldsPastTheSheetAreNamedAsLeftOut)
{
    // Two rows past the last row, then rows of 258 fields: each cut is named, the rest is read.
    std::string text;
    // 65,538 rows are two more than a sheet's 65,536. The last row that fits has index 65535 and
    // holds "65536".
    for (int row = 1; row <= 65538; ++row)
        text += std::to_string(row) + "\n";
    const std::string path = TempPath("long.csv");
    booktest::WriteFile(path, Bytes(text));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 65535), u"65536");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"long.csv holds rows past the last row of a sheet (65,536); 2 rows were not opened."),
              std::u16string::npos)
        << testing::PrintToString(qvwin::ToUtf8(Shown()[0]));
    Close(wb);

    const std::string wide = TempPath("wide.csv");
    std::string fields;
    for (int col = 1; col <= 258; ++col)
        fields += (col > 1 ? "," : "") + std::to_string(col);
    booktest::WriteFile(wide, Bytes(fields + "\n" + fields + "\n"));
    // The message about the rows is still in the list and would make the count below two.
    Shown().clear();
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(wide)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 255, 1), u"256");
    ASSERT_EQ(Shown().size(), 1u);
    // The count covers the whole file, not one row: each of the two rows has 258 fields, two past
    // the 256th column, which makes 4.
    EXPECT_NE(Shown()[0].find(u"wide.csv holds fields past the last column of a sheet (IV, the 256th); 4 fields were not opened."),
              std::u16string::npos)
        << testing::PrintToString(qvwin::ToUtf8(Shown()[0]));
    Close(wb);
}

// A text file opened is read as one operation: each field had been an operation of its own,
// with its undo step, its session and its recalculation (a million cells took seconds more).
TEST_F(TextBook, AnOpenedTextFileIsReadAsOneOperation)
{
    const std::string path = TempPath("one.csv");
    booktest::WriteFile(path, Bytes("1,2,=A1+B1\n4,5,=A2*B2\nx,y,=C1+C2\n"));
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    // The counter is read after the workbook exists and the difference is taken, so operations
    // spent on creating the book are not charged to the import.
    const int before = SheetOuterOperationsForTesting();
    CSTextExchange95 x(sheet);
    CSTextImportResult result;
    ASSERT_TRUE(x.ImportTextFile(CSTextExchange::kComma, booktest::Path16(path).GetString(), result));
    EXPECT_EQ(SheetOuterOperationsForTesting() - before, 1);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(Text(sheet, 2, 0), u"3");
    EXPECT_EQ(Text(sheet, 2, 1), u"20");
    EXPECT_EQ(Text(sheet, 2, 2), u"23");
    EXPECT_EQ(Text(sheet, 1, 2), u"y");
    EXPECT_FALSE(sheet.CanUndo());
    Close(wb);
}

// The views hear of an opened text file once, as the area of its cells, when all are in and
// calculated: no cell tells them on its own (each field had, a chart over them re-reading
// everything each time).
TEST_F(TextBook, AnOpenedTextFileIsOneChangeForTheViews)
{
    // Attaches itself to the workbook on construction and detaches on destruction, so it has to be
    // destroyed before the workbook is closed. It tallies single-cell hints and keeps a copy of
    // each area hint's rectangle.
    class HintView : public CView {
    public:
        explicit HintView(CSWorkbook& wb) : m_wb(wb) { m_wb.AddView(this); }
        ~HintView() override
        {
            // A document with auto-delete set closes and deletes itself when its last view is
            // removed. The flag is off during the removal because the test goes on using the
            // workbook, and is then put back.
            const BOOL autoDelete = std::exchange(m_wb.m_bAutoDelete, FALSE);
            m_wb.RemoveView(this);
            m_wb.m_bAutoDelete = autoDelete;
        }
        void OnDraw(CDC*) override {}
        void OnUpdate(CView*, LPARAM hint, CObject* object) override
        {
            if (hint == 1)
                ++cells;
            // With hint 2 the object pointer carries a RECT, not a CObject, so it must be cast
            // back and never used as an object. The four values are copied out at once, so the
            // test does not depend on how long the rectangle lives.
            if (hint == 2 && object) {
                const RECT& r = *reinterpret_cast<const RECT*>(object);
                areas.push_back({r.left, r.top, r.right, r.bottom});
            }
        }
        int cells = 0;
        std::vector<std::vector<LONG>> areas;

    private:
        CSWorkbook& m_wb;
    };
    const std::string path = TempPath("views.csv");
    booktest::WriteFile(path, Bytes("1,2,=A1+B1\n,x\n\n4,,,=A1*2\n"));
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    {
        HintView view(*wb);
        CSTextExchange95 x(sheet);
        CSTextImportResult result;
        ASSERT_TRUE(x.ImportTextFile(CSTextExchange::kComma, booktest::Path16(path).GetString(), result));
        EXPECT_EQ(view.cells, 0);
        ASSERT_EQ(view.areas.size(), 1u);
        // The area spans every cell stored, with inclusive edges: A1 is its top left and the
        // formula in D4, at (3, 3), its bottom right. The empty third line does not split it.
        EXPECT_EQ(view.areas[0], (std::vector<LONG>{0, 0, 3, 3}));
        EXPECT_FALSE(sheet.AreCellNoticesHeld());
        // Afterwards a cell tells its own change again.
        Enter(sheet, 1, 1, u"y");
        EXPECT_GE(view.cells, 1);
    }
    EXPECT_EQ(Text(sheet, 2, 0), u"3");
    EXPECT_EQ(Text(sheet, 3, 3), u"2");
    Close(wb);
}

// An opened text file queues no recalculation while its fields go in (a million values had
// each taken an entry for the end of the import to step over): every formula is calculated
// once when all are in, those reading later cells and formulas placed after them too, and a
// formula of another sheet reading the file's cells; afterwards a change recalculates again.
TEST_F(TextBook, AnOpenedTextFileCalculatesEachFormulaOnceWhenAllIsIn)
{
    // Lets the sheet exchange store each field first and then samples the sheet's recalculation
    // queue, keeping the largest length seen. Sampling before the base call would miss what the
    // last field queued.
    class Watch : public CSTextExchange95 {
    public:
        explicit Watch(CSDoc& sheet)
            : CSTextExchange95(sheet)
            , m_sheet(sheet)
        {
        }
        void StoreField(int col, int row, std::u16string_view text) override
        {
            CSTextExchange95::StoreField(col, row, text);
            ++fields;
            queued = std::max(queued, m_sheet.GetRecalcCount());
        }
        int fields = 0;
        int queued = 0;

    private:
        CSDoc& m_sheet;
    };
    std::string csv = "=B1*2,=C1+1,5\n=A1+B1,=SUM(A3:C3)\n";
    for (int row = 0; row < 20; ++row)
        csv += "1,2,3\n";
    const std::string path = TempPath("once.csv");
    booktest::WriteFile(path, Bytes(csv));
    auto& count = CSAppSettings::Get().worksheetCount;
    // The setting is shared by the whole program, so it is raised to two sheets just for NewBook
    // and restored right after.
    const auto sheets = std::exchange(count, 2);
    CSWorkbook* wb = NewBook();
    count = sheets;
    CSDoc& sheet = *wb->GetSheet(0);
    CSDoc& other = *wb->GetSheet(1);
    Enter(other, 0, 0, u"=Sheet1!A2*10");
    const long long before = sheet.GetEvaluationCount() + other.GetEvaluationCount();
    Watch x(sheet);
    CSTextImportResult result;
    ASSERT_TRUE(x.ImportTextFile(CSTextExchange::kComma, booktest::Path16(path).GetString(), result));
    // Three fields in the first line, two in the second and twenty rows of three: 65 in all.
    EXPECT_EQ(x.fields, 3 + 2 + 60);
    EXPECT_EQ(x.queued, 0);
    EXPECT_EQ(Text(sheet, 1, 0), u"6");
    EXPECT_EQ(Text(sheet, 0, 0), u"12");
    EXPECT_EQ(Text(sheet, 0, 1), u"18");
    EXPECT_EQ(Text(sheet, 1, 1), u"6");
    EXPECT_EQ(Text(other, 0, 0), u"180");
    // Four formulas in the file and one on the second sheet make five evaluations. A1 needs B1,
    // which needs C1, so the order has to follow the references: C1=5 gives B1=6, A1=12, A2=18,
    // and then 180 on the other sheet.
    EXPECT_EQ(sheet.GetEvaluationCount() + other.GetEvaluationCount() - before, 5);
    EXPECT_EQ(sheet.GetRecalcCount() + other.GetRecalcCount(), 0);
    // The import is over: a change reaches its dependents on both sheets.
    Enter(sheet, 2, 0, u"6");
    other.DoNonIdleCalc();
    EXPECT_EQ(Text(sheet, 0, 1), u"21");
    EXPECT_EQ(Text(other, 0, 0), u"210");
    Close(wb);
}

TEST_F(TextBook, AStoppedImportKeepsWhatWasReadAndReportsIt)
{
    const std::string path = TempPath("stop.csv");
    booktest::WriteFile(path, Bytes("a,b\nc\x02\n"));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"b");
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 1), u"c");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"line 2 (byte 5)"), std::u16string::npos);
    Close(wb);
}

// Fields past the sheet's last column (IV) or row (65,536) are not opened, and the open says how
// many: they were dropped without a word, and a save then lost them too. Blank ones are nothing
// to lose.
TEST_F(TextBook, FieldsPastTheSheetsEdgesAreNamedAsLeftOut)
{
    struct Case {
        const char* what;
        std::string text;
        const char16_t* said; // "" nothing
    } cases[] = {
        {"300 columns", [] {
             std::string row;
             for (int c = 0; c < 300; ++c)
                 row += (c ? "," : "") + std::string("c") + std::to_string(c);
             return row + "\n";
         }(), u"; 44 fields were not opened."},
        {"blank fields past the edge", "a" + std::string(299, ',') + "\n", u""},
        {"within the sheet", "a,b\nc,d\n", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("edge.csv");
        booktest::WriteFile(path, Bytes(c.text));
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), c.text.substr(0, 1) == "c" ? u"c0" : u"a");
        if (*c.said) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_NE(Shown()[0].find(c.said), std::u16string::npos) << booktest::U8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
        Close(wb);
    }
}

TEST_F(TextBook, AFailedSaveLeavesTheOldFile)
{
    const std::string path = TempPath("keep.csv");
    booktest::WriteFile(path, Bytes("old\n"));
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"new");
    CSTextExchange95 x(*wb->GetSheet(0));
    // keep.csv is a file, so a path that treats it as a folder cannot be created and the export
    // has to return false.
    EXPECT_FALSE(x.ExportTextFile(CSTextExchange::kComma, qvwin::TextEncoding::Ansi, booktest::Path16(path + "/nope.csv").GetString()));
    EXPECT_TRUE(x.ExportTextFile(CSTextExchange::kComma, qvwin::TextEncoding::Ansi, booktest::Path16(path).GetString()));
    EXPECT_EQ(booktest::ReadFile(path), Bytes("new\r\n"));
    Close(wb);
}

TEST_F(TextBook, EachClipboardTextFormatPastesAtTheTargetAsOneStep)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    Enter(sheet, 0, 0, u"a,b");
    Enter(sheet, 1, 0, u"12");
    Enter(sheet, 0, 1, u"caf\u00E9");
    sheet.CopyRange({0, 0, 1, 1});
    CString comma;
    if (!comma.LoadString(10103) || comma.IsEmpty())
        comma = u"Orvanta Spreadsheet Comma Text";
    const UINT formats[] = {13, RegisterClipboardFormatW(comma)};
    int at = 3;
    for (UINT format : formats) {
        ASSERT_TRUE(PasteClipboardText(sheet, format, 2, at)) << format;
        EXPECT_EQ(Text(sheet, 2, at), u"a,b") << format;
        EXPECT_EQ(Text(sheet, 3, at), u"12") << format;
        EXPECT_EQ(Text(sheet, 2, at + 1), u"caf\u00E9") << format;
        // A single undo has to clear the whole pasted block, so both cells of its first row are
        // checked.
        sheet.Undo();
        EXPECT_EQ(Text(sheet, 2, at), u"") << format;
        EXPECT_EQ(Text(sheet, 3, at), u"") << format;
        // Each paste is two rows high, so moving down three keeps the blocks apart.
        at += 3;
    }
    // The text ends at the NUL: z is pasted and "ignored" is not, although the 15 bytes handed
    // over include it.
    EXPECT_TRUE(PasteText(sheet, 1, Bytes(std::string_view("x\t\ty\r\nz\0ignored", 15)), 0, 10));
    EXPECT_EQ(Text(sheet, 0, 10), u"x");
    EXPECT_EQ(Text(sheet, 2, 10), u"y");
    EXPECT_EQ(Text(sheet, 0, 11), u"z");
    // A format that PasteText does not take as text is refused with false.
    EXPECT_FALSE(PasteText(sheet, 2, Bytes("x"), 0, 0));
    Close(wb);
}
