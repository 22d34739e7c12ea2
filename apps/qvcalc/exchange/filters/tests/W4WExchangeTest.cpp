/*
 * Runs the token reader and writer, the format and library naming, and the sheet bridge against
 * hand-written token streams. One group of tests feeds a recorder, which logs the callbacks in the
 * order the reader makes them, so the expected strings also pin that order. The workbook tests
 * bind the bridge to a real sheet and override the recognition and filter steps with file copies,
 * so Load and Save run end to end without conversion libraries. The last two tests go through the
 * library loading itself, using a filter folder they set and put back.
 */
#include "apps/qvcalc/exchange/filters/W4WExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <filesystem>

using booktest::BookTest;

namespace {

// A token stream: "|" stands for ESC GS, "," for US, ";" for RS.
std::vector<BYTE> Tokens(std::string_view s)
{
    std::vector<BYTE> out;
    for (char c : s) {
        if (c == '|')
            out.push_back(27), out.push_back(29);
        else if (c == ',')
            out.push_back(31);
        else if (c == ';')
            out.push_back(30);
        else
            out.push_back(BYTE(c));
    }
    return out;
}

// Logs each callback as a short entry ended by ";", with cells in sheet notation, so column 1, row
// 0 is B1. One letter is used for the column, so it suits streams that stay within A to Z.
class Recorder : public CSW4WExchange {
public:
    std::string log;
    void Put(const std::string& s) { log += s + ";"; }
    static std::string At(int col, int row) { return std::string(1, char('A' + col)) + std::to_string(row + 1); }
    void SetColumnDefinitionFlags(int flags) override { Put("flags " + std::to_string(flags)); }
    void SetColumnWidth(int col, int px) override { Put("w" + std::to_string(col) + "=" + std::to_string(px)); }
    void SetRowHeight(int row, int px) override { Put("h" + std::to_string(row) + "=" + std::to_string(px)); }
    void SetCellBorders(int col, int row, int l, int t, int r, int b) override
    {
        // The digits follow the callback's order of left, top, right, bottom, while the stream's
        // own order starts at the top: a stream field of 1000 is logged as 0100.
        Put(At(col, row) + " borders " + std::to_string(l) + std::to_string(t) + std::to_string(r) + std::to_string(b));
    }
    void SetHorizontalAlignment(int col, int row, int kind) override { Put(At(col, row) + " h" + std::to_string(kind)); }
    void SetVerticalAlignment(int col, int row, int kind) override { Put(At(col, row) + " v" + std::to_string(kind)); }
    void SetWrap(int col, int row) override { Put(At(col, row) + " wrap"); }
    void SetCellText(int col, int row, std::string_view text, const CSW4WFont& f) override
    {
        Put(At(col, row) + "=" + std::string(text) + " " + f.face + std::to_string(f.size) + (f.weight == 700 ? "b" : ""));
    }
    void SetHeaderText(std::string_view text, const CSW4WFont&, int section) override
    {
        Put("header" + std::to_string(section) + "=" + std::string(text));
    }
    void SetFooterText(std::string_view text, const CSW4WFont&, int section) override
    {
        Put("footer" + std::to_string(section) + "=" + std::string(text));
    }
};

// Filters that copy: the import's "foreign file" is the token stream itself, the export's target
// receives the tokens.
class Copying : public CSW4WExchange95 {
public:
    using CSW4WExchange95::CSW4WExchange95;
    std::string calls;
    // Differs from the 49 that a .doc name suggests, so the library name in the calls shows
    // whether the recognised number or the guess was used.
    int recognised = 21;
    int RecognizeFormat(std::u16string_view, int guess, unsigned& value) override
    {
        calls += "autorec " + std::to_string(guess) + ";";
        // Comes back as the import filter's option, where the tests expect it as "7C".
        value = 7;
        return recognised;
    }
    int RunFilter(const std::string& library, char direction, std::u16string_view source, std::u16string_view target,
                  const std::string& option) override
    {
        calls += library + " " + option + ";";
        const std::vector<BYTE> bytes = booktest::ReadFile(qvwin::ToLinuxPath(source));
        booktest::WriteFile(qvwin::ToLinuxPath(target), bytes);
        // The token file is what an import filter writes and what an export filter reads, hence
        // the switch of side with the direction.
        lastToken = direction == 'F' ? qvwin::ToLinuxPath(target) : qvwin::ToLinuxPath(source);
        return 0;
    }
    std::string lastToken;
};

} // namespace

TEST(W4WNames, FormatsLibrariesAndTokens)
{
    EXPECT_EQ(CSW4WExchange::GuessFormat(u"c:\\a\\b.DOC"), 49);
    EXPECT_EQ(CSW4WExchange::GuessFormat(u"b.wq1"), 801);
    EXPECT_EQ(CSW4WExchange::GuessFormat(u"b.unknown"), 1);
    // The dot belongs to a folder here, so the file has no extension and the result is the
    // fallback 1.
    EXPECT_EQ(CSW4WExchange::GuessFormat(u"dir.xls\\plain"), 1);
    // Format 801 has its library under a small "w"; 1 and 49 take a capital one and are padded to
    // three digits.
    EXPECT_EQ(CSW4WExchange::FilterLibraryName(801, 'F'), "w801F32w.DLL");
    EXPECT_EQ(CSW4WExchange::FilterLibraryName(1, 'F'), "W001F32w.DLL");
    EXPECT_EQ(CSW4WExchange::FilterLibraryName(49, 'F'), "W049F32w.DLL");
    EXPECT_EQ(CSW4WExchange::FilterLibraryName(49, 'T'), "W049T32w.DLL");
    EXPECT_EQ(CSW4WExchange::CommandNumber("HNL"), 1);
    EXPECT_EQ(CSW4WExchange::CommandNumber("ECT"), 28);
    EXPECT_EQ(CSW4WExchange::CommandNumber("NL "), 0);
    EXPECT_EQ(CSW4WExchange::CommandNumber("XYZ"), 0);
}

TEST(W4WRead, CommandsAndTexts)
{
    Recorder r;
    // The column fields are start and end positions of 9.6 pixels a unit: 0 to 10 gives 96 and 10
    // to 25 gives 144. The flags are hexadecimal, so 10 arrives as 16, and the font size is in
    // twentieths of a point, so 240 is 12. B1 has border digits 0000 and gets no border call.
    // After each HNL the next cell text lands one row down, still in column B. The unknown XYZ
    // leaves no entry.
    r.ReadTokens(Tokens("lead\x1b|CDS10,2,0,10,x,10,25,x,;"
                        "|BRO2,1,x,1000,0000,0;"
                        "|SPFa,b,c,d,240,Times,;|BBT;bold\x1b|EBT;"
                        "|TAB;|BCO2,1,1,0,3,2,1,;right\x1b|HNL;"
                        "|AFR46,0,0;r\x1b|EAT;|CTB;c\x1b|HNL;"
                        "|HF200,2,10,10,2,;|CTX0,0,0;mid\x1b|ECT;left\x1b|AFR;right\x1b|HFX;"
                        "|HF100,2,10,10,0,;foot\x1b|HFX;|XYZ1,2;|HCB;x"));
    EXPECT_EQ(r.log, "A1=lead Arial10;flags 16;w0=96;w1=144;h0=16;A1 borders 0100;"
                     "A1=bold Times12b;B1 h3;B1 v2;B1=right Times12;"
                     "B2=r Times12;B2 h3;B2 h2;B2=c Times12;"
                     "header1=mid;header0=left;header2=right;footer0=foot;B3=x Times12;");
}

TEST(W4WRead, RowHeightsPastTheLimitHoldToIt)
{
    // A height of 2^31 - 1 lines overflowed when scaled to pixels.
    Recorder r;
    // A line counts 16 pixels, so 20 lines give 320, and the huge count stops at 65536, which is
    // 4096 lines. The negative height makes no call at all, which is why the log has two entries
    // for three commands.
    r.ReadTokens(Tokens("|BRO1,2147483647,x,0000,0;|BRO1,-5,x,0000,0;|BRO1,20,x,0000,0;"));
    EXPECT_EQ(r.log, "h0=65536;h0=320;") << "the sheet itself holds a row to 65,535 pixels";
}

TEST(W4WRead, HeaderSectionsFollowTheAlignmentCommands)
{
    Recorder r;
    // The last HF200 field names the starting section, here 0. CTB moves to 1, AFR to 2 and EAT
    // back to 0; after HFX, text goes to cells again.
    r.ReadTokens(Tokens("|HF200,2,10,10,0,;a\x1b|CTB;b\x1b|AFR;c\x1b|EAT;d\x1b|HFX;e"));
    EXPECT_EQ(r.log, "header0=a;header1=b;header2=c;header0=d;A1=e Arial10;");
}

TEST(W4WWrite, RowsCellsAndSections)
{
    class Source : public CSW4WExchange {
    public:
        int GetLastColumn() override { return 1; }
        bool GetCellText(int col, int row, std::string& text, CSW4WFont& font) override
        {
            text = col == 1 ? "b" : "a";
            font = {};
            font.weight = row == 0 && col == 0 ? 700 : 400;
            return true;
        }
        // Kind 3 is written as an AFR and EAT pair around the text, while kind 1 adds no command.
        int GetHorizontalAlignment(int col, int) override { return col == 1 ? 3 : 1; }
        void GetHeaderSection(std::string& text, CSW4WFont& font, int section) override
        {
            font = {};
            text = section == 2 ? "R" : "";
        }
    } s;
    const std::vector<BYTE> written = [&] {
        const std::string t = s.WriteTokens(2);
        return std::vector<BYTE>(t.begin(), t.end());
    }();
    // The page width of 942 pixels appears as 14130, at 15 twips a pixel, and as a tenth of that.
    // Ten points are written as 200. Bold shows only as the BBT and EBT pair, so both cells carry
    // the same SPF. Empty header and footer sections write nothing, but the blocks themselves are
    // still there. Kind 2 leaves out the row and cell commands, so TAB and HNL alone carry the
    // positions.
    EXPECT_EQ(written, Tokens("|PGW1413,14130,;|FDT1,3,00,0,Arial,00,;"
                              "|HF200,2,10,10,0,0,;|SPF10,0,0,0,200,Arial,0,0,;|AFR46,0,0,;R|EAT;|HCB;|HNL;"
                              "|HFX2,00,0,2,;"
                              "|HF100,2,10,10,0,0,;|HCB;|HNL;|HFX2,00,0,2,;"
                              "|SPF10,0,0,0,200,Arial,0,0,;|BBT;a|EBT;"
                              "|SPF10,0,0,0,200,Arial,0,0,;|AFR46,9,8,;|TAB;b|EAT;|HNL;"));
    // Read back, the cells come where they were.
    Recorder r;
    r.ReadTokens(written);
    EXPECT_NE(r.log.find("A1=a Arial10b;"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("header2=R;"), std::string::npos) << r.log;
}

class W4WBook : public BookTest {};

TEST_F(W4WBook, ImportedTokensReachTheSheet)
{
    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    CSDoc& sheet = *wb->GetSheet(0);
    // Switched off first, so that the later check proves the import switched it on.
    sheet.SetShowGrid(FALSE);
    const std::string path = TempPath("in.doc");
    booktest::WriteFile(path, Tokens("|CDS0,1,0,10,x,;|BRO1,1,x,1000,0;|SPFa,b,c,d,240,Arial,;|BBT;big\x1b|EBT;"
                                     "|HF200,2,10,10,2,;R\x1b|HFX;"));
    Copying x(sheet);
    ASSERT_EQ(x.Load(booktest::Path16(path).GetString()), 1);
    EXPECT_EQ(x.calls, "autorec 49;W021F32w.DLL 7C;");
    EXPECT_TRUE(sheet.GetShowGrid());
    EXPECT_EQ(sheet.GetColumnWidth(0), 96);
    EXPECT_EQ(sheet.GetRowHeight(0), 16);
    EXPECT_EQ(Text(sheet, 0, 0), u"big");
    CSFormat f;
    sheet.FindCell(0, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_EQ(f.Record().size, 12);
    EXPECT_EQ(f.Record().GetBorderStyle(1), 2); // a medium top line
    EXPECT_EQ(f.Record().GetBorderColor(1), NearestAppPaletteIndex(PaletteIndexToRGB(0)));
    EXPECT_EQ(std::u16string(sheet.GetHeader().text[2].GetString()), u"R");
    EXPECT_FALSE(sheet.CanUndo());
    // The token file and its folder are gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(x.lastToken).parent_path()));

    Copying refused(sheet);
    refused.recognised = -1;
    EXPECT_EQ(refused.Load(booktest::Path16(path).GetString()), 0);
    // Refused recognition ends the import at once: no filter call follows it in the list.
    EXPECT_EQ(refused.calls, "autorec 49;");
    Close(wb);
}

TEST_F(W4WBook, ExportWritesEachCellsTextThroughTheFilter)
{
    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    CSDoc& sheet = *wb->GetSheet(0);
    Enter(sheet, 0, 0, u"one");
    Enter(sheet, 1, 1, u"2.5");
    const std::string path = TempPath("out.doc");
    Copying x(sheet);
    ASSERT_EQ(x.Save(booktest::Path16(path).GetString(), 2), 1);
    // The library follows from format-table entry 2, not from a recognition call, and the export
    // option is "0".
    EXPECT_EQ(x.calls, "W049T32w.DLL 0;");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(x.lastToken).parent_path()));
    CSWorkbook* back = NewBook();
    back->OnNewDocument();
    Copying y(*back->GetSheet(0));
    // The copying filter hands back the very tokens that Save wrote, so this checks that the
    // reader restores row and column from the writer's own output.
    ASSERT_EQ(y.Load(booktest::Path16(path).GetString()), 1);
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"one");
    EXPECT_EQ(Text(*back->GetSheet(0), 1, 1), u"2.5");
    Close(back);
    Close(wb);
}

TEST_F(W4WBook, MissingFiltersFailCleanly)
{
    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    // The folder does not exist, and the plain bridge is used instead of the copying one, so Load
    // and Save reach the real library lookup. The input file does exist and cannot be the cause of
    // the failure.
    CSW4WExchange::SetFilterFolder(booktest::Path16(TempPath("nofilters")).GetString());
    CSW4WExchange95 x(*wb->GetSheet(0));
    const std::string path = TempPath("x.doc");
    booktest::WriteFile(path, std::vector<BYTE>{'x'});
    EXPECT_EQ(x.Load(booktest::Path16(path).GetString()), 0);
    EXPECT_EQ(x.Save(booktest::Path16(TempPath("y.doc")).GetString(), 2), 0);
    // Entry 9 lies outside the table's 1 to 5 and must give 0 as well.
    EXPECT_EQ(x.Save(booktest::Path16(TempPath("y.doc")).GetString(), 9), 0);
    CSW4WExchange::SetFilterFolder(u"");
    Close(wb);
}

// The outside libraries themselves: a stand-in that copies its input, installed under the
// recognition library's and the filters' names in a filter folder of the test's own.
TEST_F(W4WBook, FiltersAreLoadedFromTheFilterFolderByName)
{
    WCHAR program[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    const std::filesystem::path stand =
        std::filesystem::path(qvwin::ToLinuxPath(std::u16string(reinterpret_cast<const char16_t*>(program), n)))
            .parent_path() /
        "libw4w_filter_double.so";
    if (!std::filesystem::exists(stand))
        GTEST_SKIP() << "no filter stand-in built";
    const std::filesystem::path folder = std::filesystem::path(TempPath("filters"));
    std::filesystem::create_directories(folder);
    // The libraries are asked for with the ending .DLL but are installed here as .so. Both
    // directions use format 49, so one recogniser and two filters are enough.
    for (const char* name : {"AUTO32w", "W049F32w", "W049T32w"})
        std::filesystem::copy_file(stand, folder / (std::string(name) + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
    CSW4WExchange::SetFilterFolder(qvwin::FromLinuxPath(folder.string()));
    setenv("QV_W4W_AUTOREC", "49,0", 1);

    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    Enter(*wb->GetSheet(0), 0, 0, u"through");
    const std::string path = TempPath("filtered.doc");
    CSW4WExchange95 out(*wb->GetSheet(0));
    EXPECT_EQ(out.Save(booktest::Path16(path).GetString(), 2), 1);
    CSWorkbook* back = NewBook();
    back->OnNewDocument();
    CSW4WExchange95 in(*back->GetSheet(0));
    EXPECT_EQ(in.Load(booktest::Path16(path).GetString()), 1);
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"through");
    // Not recognised: nothing is read.
    setenv("QV_W4W_AUTOREC", "-1,0", 1);
    CSW4WExchange95 refused(*back->GetSheet(0));
    EXPECT_EQ(refused.Load(booktest::Path16(path).GetString()), 0);

    // The variable and the folder setting belong to the whole process and would reach later tests.
    // The checks above are EXPECTs, which let the test run on to this clean-up after a failure.
    unsetenv("QV_W4W_AUTOREC");
    CSW4WExchange::SetFilterFolder(u"");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    Close(back);
    Close(wb);
}
