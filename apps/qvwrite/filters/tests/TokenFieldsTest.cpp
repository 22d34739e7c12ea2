// Token files with inline objects and multi-byte text: page-number and date fields, pictures of
// the filters' own format and of picture files, and hex-coded text in a language's code page.
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/filters/TokenImport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

// Drives the token reader and writer through whole documents. A test joins tokens, each framed by
// ESC GS and RS, into one string; the fixture writes it to a temporary file, imports that into a
// new document and hands it back for checks on text, fields and formats. Round-trip tests build a
// document in code, export it, search the written bytes for expected tokens and import the same
// bytes again. Twips in the tokens, 1440 to the inch, become tenths of a millimetre in the
// document, 254 to the inch. COM and the picture object are set up once for the suite.
std::string Tok(const std::string& body) { return "\x1B\x1D"s + body + "\x1E"; }

// Fields each ended by US.
std::string Fields(std::initializer_list<std::string> fields)
{
    std::string out;
    // An empty string still yields its US, so blank fields keep their place: {"C", ""} gives C,
    // US, US.
    for (const std::string& f : fields)
        out += f + "\x1F";
    return out;
}

// Two upper-case digits for each byte, leading zero kept, with nothing between them: {0x00, 0xFF}
// gives "00FF".
std::string Hex(const std::vector<BYTE>& bytes)
{
    std::string out;
    // Two digits and the NUL that snprintf adds.
    char two[3];
    for (BYTE b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

// Depends on the column alone: in a picture 4 wide, columns 0 and 1 are red, 2 and 3 green, so one
// pixel on the right tells whether the picture kept its content.
COLORREF Halves(int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 160, 0); }

class TokenInlineObjects : public qvwtest::WriteTest {
protected:
    // Makes the unique_ptr close the document through OnCloseDocument instead of deleting it, also
    // when a failed ASSERT leaves the test early.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        // A false result is no failure here: the picture test reads the flag and checks less.
        s_pictures = qvwtest::RegisterPictureObject(s_cookie);
    }
    static void TearDownTestSuite()
    {
        // Only a registration that succeeded is revoked, and that has to come before
        // CoUninitialize ends COM on this thread.
        if (s_pictures)
            CoRevokeClassObject(s_cookie);
        s_pictures = false;
        CoUninitialize();
    }
    Doc Import(const std::string& tokens)
    {
        // The process id keeps test programs running side by side apart. Within one process each
        // call uses the same name again.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("qv_w4wobj_" + std::to_string(::getpid()) + ".tok");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader opens the file. Binary mode keeps the control bytes as they are.
        std::ofstream(file, std::ios::binary) << tokens;
        Doc doc(new CWDocument);
        doc->OnNewDocument();
        // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning
        // Doc can't do.
        EXPECT_EQ(ImportTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);
        return doc;
    }
    static std::u16string Text(CWDocument* doc)
    {
        CTextBody* b = doc->GetMainBody();
        // Stopping three short of the length leaves out the document's own closing paragraph end,
        // so the expected strings hold only what was imported. A field shows up as the single
        // character \1.
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
    static inline bool s_pictures = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

// First checks that the three field tokens become fields in text order, then runs a table of date
// pictures, each in a document of its own.
TEST_F(TokenInlineObjects, PageAndDateFields)
{
    Doc doc = Import("Page " + Tok("PPN") + " of " + Tok("PLN") + " " + Tok("DTF" + Fields({"31", "32", "35"})) + Tok("HNL"));
    EXPECT_EQ(Text(doc.get()), u"Page \1 of \1 \1");
    CTextBody* body = doc->GetMainBody();
    ASSERT_EQ(body->fields.GetCount(), 3);
    auto* page = dynamic_cast<GPageNum*>(body->fields[0]);
    auto* count = dynamic_cast<GPageNum*>(body->fields[1]);
    ASSERT_TRUE(page && count);
    // Page number and page count share one class and differ only by style: PPN gives 0, PLN gives
    // 8.
    EXPECT_EQ(page->m_nStyle, 0);
    EXPECT_EQ(count->m_nStyle, 8);
    EXPECT_NE(dynamic_cast<GDateTime*>(body->fields[2]), nullptr);

    // The order of the picture codes gives the date format; 9 adds the time, 8 makes it 12-hour.
    struct Case {
        // Each code is one picture character in hex, so "31" is the character 1.
        // Brace-initialising the struct keeps the arrays behind these lists alive as long as
        // cases; passing them through a constructor would leave them dangling.
        std::initializer_list<std::string> codes;
        int date;
        int time; // -1: no time
    } cases[] = {
        {{"31", "32", "35"}, 2, -1}, {{"31", "32", "34"}, 3, -1}, {{"32", "31", "35"}, 0, -1},
        {{"32", "31", "34"}, 1, -1}, {{"35", "32", "31"}, 4, -1}, {{"32", "34"}, 11, -1},
        {{"33", "31", "35"}, 9, -1}, {{"31", "33", "35"}, 6, -1}, {{"31", "33", "34"}, 10, -1},
        {{"33", "35"}, 12, -1},      {{"33", "34"}, 13, -1},      {{"36", "31", "32", "35", "39", "38"}, 2, 0},
        {{"39"}, 0, 2},
    };
    for (const Case& c : cases) {
        Doc one = Import(Tok("DTF" + Fields(c.codes)));
        auto* date = dynamic_cast<GDateTime*>(one->GetMainBody()->fields[0]);
        ASSERT_NE(date, nullptr);
        std::string codes;
        for (const std::string& s : c.codes)
            codes += s + " ";
        // The time-only case {"39"} has no date style to check. Its 0 is a filler, so the
        // comparison is left out when the field shows no date.
        if (c.date != 0 || date->m_bDate) {
            EXPECT_EQ(date->m_nDateStyle, c.date) << codes;
        }
        EXPECT_EQ(date->m_bTime, c.time >= 0 ? 1 : 0) << codes;
        if (c.time >= 0) {
            EXPECT_EQ(date->m_nTimeStyle, c.time) << codes;
        }
    }
}

TEST_F(TokenInlineObjects, PicturesTakeTheirDescribedSize)
{
    // 1440 x 720 twips: 254 x 127 tenths.
    const std::string description = Tok("PDS" + Fields({"513", "0", "0", "0", "1440", "720", "0", "0"}));
    const std::vector<BYTE> dib = qvwtest::MakeDib(4, 2, Halves);
    std::vector<BYTE> bmp{'B', 'M'};
    // Appends the value low byte first, as bitmap files store it: 54 becomes 36 00 00 00 in hex.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(BYTE(v >> (8 * i)));
    };
    // The 14-byte file header in front of the DIB: "BM", the whole file's size, four reserved
    // bytes, then the offset of the pixels. That offset is 54 here, the file header plus a 40-byte
    // info header with no colour table between.
    u32(std::uint32_t(14 + dib.size()));
    u32(0);
    u32(14 + 40);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    // A graphic of the filters' own format: header, extent, end.
    const std::vector<BYTE> graphic{31, 0, 18, 'M', 'S', 'G', ' ', 'G', 'r', 'a', 'p', 'h', 'i', 'c', 's', ' ', 'F', 'i',
                                    'l', 'e', 0, 1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 3, 0xE8, 3, 0xFF, 0xFF};
    // 2880 twips are 2 inches, 508 tenths. The first field differs from the description above: 513
    // goes with the bitmap file, 1 with the filters' own format.
    const std::string ownFormat = Tok("PDS" + Fields({"1", "0", "0", "0", "2880", "2880", "0", "0"}));
    // The letters mark where each picture may land. The same bitmap comes twice, first without and
    // then with a description, so only the description can make the difference.
    Doc doc = Import("a" + Tok("PCT" + Fields({Hex(bmp)})) + "b" + description + Tok("PCT" + Fields({Hex(bmp)})) + "c" +
                     Tok("PCT" + Fields({"00FF"})) + ownFormat + Tok("PCT" + Fields({Hex(graphic)})) + "d");
    CTextBody* body = doc->GetMainBody();
    // No picture before a description, none from bytes that are no picture.
    if (!s_pictures) {
        // The own-format graphic needs no registered object, so its field is expected even here,
        // while the bitmap leaves nothing behind. This check runs before the skip ends the test.
        EXPECT_EQ(Text(doc.get()), u"abc\1d");
        GTEST_SKIP() << "the graphics component is not built beside the tests";
    }
    EXPECT_EQ(Text(doc.get()), u"ab\1c\1d");
    ASSERT_EQ(body->fields.GetCount(), 2);
    auto* picture = dynamic_cast<GImage*>(body->fields[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_nWidth, 254);
    EXPECT_EQ(picture->m_nHeight, 127);
    // Column 3 of the bottom row lies in the green half.
    EXPECT_EQ(qvwtest::DibPixel(picture->GetDib(), 3, 1), RGB(0, 160, 0));
    auto* own = dynamic_cast<GFieldMSG*>(body->fields[1]);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_rcDraw.right - own->m_rcDraw.left, 508);
}

// The hex digits count as text bytes only between MBC 1 and MBC 0; x and y around them must come
// through as plain letters. In code page 1251, CF is U+041F and F0 is U+0440.
TEST_F(TokenInlineObjects, MultiByteTextTakesTheLanguagesCodePage)
{
    // "Привет" in code page 1251, after a Russian language token.
    Doc doc = Import("x" + Tok("SLG" + Fields({"1049"})) + Tok("MBC" + Fields({"1"})) + "CFF0E8E2E5F2" +
                     Tok("MBC" + Fields({"0"})) + "y");
    EXPECT_EQ(Text(doc.get()), u"x\u041F\u0440\u0438\u0432\u0435\u0442y");
}

TEST_F(TokenInlineObjects, FieldsGoOutAsTokensAndComeBack)
{
    Doc doc(new CWDocument);
    doc->OnNewDocument();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"p  d \r", nullptr, FALSE);
    auto* page = new GPageNum(body, 1, 4);
    body->InsertField(page, FALSE);
    auto* date = new GDateTime(5, body);
    date->m_nDateStyle = 6;
    date->m_nWeekday = 1;
    date->m_bTime = 1;
    date->m_nTimeStyle = 2;
    // Called once the style, weekday and time settings are in place, as the picture exported below
    // has to show all of them.
    date->BuildPicture();
    body->InsertField(date, FALSE);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_w4wobjout_" + std::to_string(::getpid()) + ".tok");
    ASSERT_EQ(ExportToTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);
    std::ifstream in(file, std::ios::binary);
    // The stream-buffer iterators skip no whitespace, so each byte arrives. The extra parentheses
    // keep the line from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // "6, 1-3-5, 7:9" in codes, then "00" up to 30 fields.
    std::string dtf = "DTF";
    for (const char* code : {"36", "2C", "20", "31", "2D", "33", "2D", "35", "2C", "20", "37", "3A", "39"})
        dtf += std::string(code) + "\x1F";
    // Starts at 13 because that many codes were written above; 17 fillers make up the 30.
    for (int i = 13; i < 30; ++i)
        dtf += "00\x1F";
    EXPECT_NE(bytes.find(Tok(dtf)), std::string::npos);
    EXPECT_NE(bytes.find(Tok("PPN") + "/" + Tok("PLN")), std::string::npos);

    Doc back = Import(bytes);
    CTextBody* read = back->GetMainBody();
    // Two fields went out but three come back: the single page field was written as PPN, a slash
    // and PLN, and each token makes its own field.
    ASSERT_EQ(read->fields.GetCount(), 3);
    EXPECT_EQ(dynamic_cast<GPageNum*>(read->fields[0])->m_nStyle, 0);
    EXPECT_EQ(dynamic_cast<GPageNum*>(read->fields[1])->m_nStyle, 8);
    auto* again = dynamic_cast<GDateTime*>(read->fields[2]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nDateStyle, 6);
    EXPECT_EQ(again->m_nWeekday, 1);
    EXPECT_EQ(again->m_bTime, 1);
    EXPECT_EQ(again->m_nTimeStyle, 2);
}

TEST_F(TokenInlineObjects, IndentSpacingAndTabTokens)
{
    struct Case {
        std::string tokens;
        int left, first, right;
        float spacing;
        // Kinds follow the type letters: L 0, C 1, R 2, D 3. Absolute positions lose the 1440
        // margin, so 2880 gives 254. NTB bits count from the high end of each byte: 08 in the
        // third byte is column 2 * 8 + 4 = 20, or 2880 twips, again 254; 02 in the fourth is
        // column 30, which gives 508.
        std::vector<std::pair<int, int>> tabs; // position (tenths), kind
    } cases[] = {
        // IPS in columns of 1/10 inch: 254 and 127 tenths.
        {Tok("IPS" + Fields({"10", "5"})), 254, 127, 0, 1.0f, {}},
        // From the page edges when given in twips: margins 1440 taken off.
        {Tok("IPS" + Fields({"0", "0", "2880", "2160", "0"})), 254, 127, 0, 1.0f, {}},
        // LMR hangs the first line; RSP in 240ths of a line.
        {Tok("IPS" + Fields({"10", "10"})) + Tok("LMR" + Fields({"5"})), 254, 127, 0, 1.0f, {}},
        {Tok("RSP" + Fields({"2", "3", "360"})), 0, 0, 0, 1.5f, {}},
        {Tok("RSP" + Fields({"2", "1", "0"})), 0, 0, 0, 1.0f, {}},
        // Absolute tab positions with types; a relative ruler takes the margin.
        {Tok("RUL" + Fields({"01", "2", "2880", "4320", "C", "R", "", ""})), 0, 0, 0, 1.0f, {{254, 1}, {508, 2}}},
        {Tok("RUL" + Fields({"0", "1", "1440", "D", ""})), 0, 0, 0, 1.0f, {{254, 3}}},
        // An NTB alone rebuilds the tabs from its bits: columns 20 and 30 (of 144 twips).
        {Tok("NTB" + Fields({"00", "00", "08", "02", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00",
                             "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00",
                             "00", "00"})),
         0, 0, 0, 1.0f, {{254, 0}, {508, 0}}},
        // An NTB right after a RUL is ignored.
        {Tok("RUL" + Fields({"01", "1", "2880", "L", ""})) +
             Tok("NTB" + Fields({"FF", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00",
                                 "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00",
                                 "00", "00", "00", "00"})),
         0, 0, 0, 1.0f, {{254, 0}}},
    };
    for (const Case& c : cases) {
        // The tokens stand between two paragraphs, so they must act on the one that follows them.
        Doc doc = Import("a" + Tok("HNL") + c.tokens + "b" + Tok("HNL"));
        CTextBody* body = doc->GetMainBody();
        // The text is "a", a paragraph end, "b", so position 2 is the b.
        const int para = body->FindParagraphAt(2);
        const GParaStyle& format = body->GetParaStyle(para);
        SCOPED_TRACE(c.tokens);
        EXPECT_EQ(format.m_nLeftIndent.value, c.left);
        EXPECT_EQ(format.m_nFirstIndent.value, c.first);
        EXPECT_EQ(format.m_nRightIndent.value, c.right);
        EXPECT_FLOAT_EQ(format.m_fLineSpacing, c.spacing);
        std::vector<std::pair<int, int>> tabs;
        // The layout adds a stop at the column's right edge of its own.
        for (int i = 0; i < TabStops::Count; ++i)
            if (format.m_tabs[i].defined && format.m_tabs[i].pos < 1500)
                tabs.emplace_back(format.m_tabs[i].pos, format.m_tabs[i].kind);
        // Comparing whole lists also catches a surplus stop or a wrong order.
        EXPECT_EQ(tabs, c.tabs);
    }
}

TEST_F(TokenInlineObjects, ColumnsBordersAndShading)
{
    // Two columns of 2880 twips with a 720-twip gap, in the twips form (6n + 2 fields).
    const std::string cds = Tok("CDS" + Fields({"00", "2", "0", "0", "0", "0", "0", "0", "1440", "4320", "0", "5040",
                                                 "7920", "0"}));
    // PBC and SHD each come after the paragraph end of the text they format: PBC puts its lines
    // around "boxed" and SHD colours "shaded". The checks below also make sure that neither spills
    // over to the other paragraph.
    Doc doc = Import("intro" + Tok("HNL") + cds + Tok("BCM") + "left and right" + Tok("ECM") + "after" + Tok("HNL") +
                     "boxed" + Tok("HNL") + Tok("PBC" + Fields({"1021", "0", "0C", "04", "0C", "01"})) + "shaded" +
                     Tok("HNL") + Tok("SHD" + Fields({"0", "0", "0", "0", "0", "0", "FF", "C0", "00"})) + Tok("SHD") +
                     "end");
    CTextBody* body = doc->GetMainBody();
    const std::u16string text = Text(doc.get());
    // The columns' block: the range from BCM to the paragraph end ECM inserted.
    const int inColumns = int(text.find(u"left"));
    const ColumnBlock& block = body->columnBlocks[body->FindColumnBlockAt(inColumns)];
    // The column count sits in the low byte, so the rest is masked off. Each columns entry holds a
    // width and the gap after it: 4320 - 1440 = 2880 twips give 508, and 5040 - 4320 = 720 give
    // 127.
    EXPECT_EQ(block.count & 0xFF, 2);
    EXPECT_EQ(block.columns[0][0], 508);
    EXPECT_EQ(block.columns[0][1], 127);
    EXPECT_EQ(block.columns[1][0], 508);
    // ECM ends the columns, so the text after it is back in a single one.
    EXPECT_EQ(body->columnBlocks[body->FindColumnBlockAt(int(text.find(u"after")))].count & 0xFF, 1);

    // Top and bottom lines from "1021": top style 0 in bright red, left none, bottom style 1
    // in bright red, right style 0 in dark blue.
    const int boxed = int(text.find(u"boxed"));
    BOOL first = FALSE;
    // Groups are found by line, so the character position is turned into a line first. A result of
    // -1 means no group, hence the check before it is used as an index.
    const int g = body->FindBorderGroupOfLine(body->FindLineAt(boxed), first);
    ASSERT_GE(g, 0);
    const BorderGroup& group = body->borderGroups[g];
    // Top 4, bottom 8 and right 2. The left side's bit stays clear because its digit in "1021" is
    // 0, although a colour was given for it.
    EXPECT_EQ(group.sides, 4 | 8 | 2);
    EXPECT_EQ(COLORREF(group.top[0]), RGB(255, 0, 0));
    EXPECT_EQ(group.bottom[2], 1);
    EXPECT_EQ(COLORREF(group.right[0]), RGB(0, 0, 127));
    EXPECT_EQ(body->FindBorderGroupOfLine(body->FindLineAt(int(text.find(u"shaded"))), first), -1);

    const int sg = body->FindShadeGroupOfLine(body->FindLineAt(int(text.find(u"shaded"))));
    ASSERT_GE(sg, 0);
    EXPECT_EQ(body->shadeGroups[sg].colour1, RGB(255, 192, 0));
    EXPECT_EQ(body->shadeGroups[sg].density, 100);
    EXPECT_EQ(body->FindShadeGroupOfLine(body->FindLineAt(boxed)), -1);
}

TEST_F(TokenInlineObjects, TabsSpacingAndColumnsGoOutAndComeBack)
{
    Doc doc(new CWDocument);
    doc->OnNewDocument();
    CTextBody* body = doc->GetMainBody();
    // Positions matter below: the first paragraph takes 0 to 7 with its end, "columns here" starts
    // at 8, its paragraph end is at 20 and "after" starts at 21.
    body->InsertText(0, u"one\ttwo\rcolumns here\rafter", nullptr, FALSE);
    GParaStyle format = body->GetParaFormatAt(0);
    format.m_tabs.Clear();
    TabStop centre;
    centre.pos = 254;
    centre.kind = 1;
    centre.defined = 1;
    format.m_tabs[0] = centre;
    TabStop right = centre;
    right.pos = 508;
    right.kind = 2;
    format.m_tabs[1] = right;
    // Empties the remaining stops, so that the ruler written out holds exactly two.
    for (int i = 2; i < TabStops::Count; ++i)
        format.m_tabs[i] = TabStop{};
    format.m_fLineSpacing = 1.5f;
    format.m_bLineSpacingDefined = 1;
    body->SetParaFormat(0, 1, format);
    // Width and gap for each column; the entries not given are zero.
    const INT pairs[12] = {508, 127, 508, 0};
    // The range 8 to 21 takes in the second paragraph together with its paragraph end.
    body->FormatColumns(2, 8, 21, pairs, FALSE, FALSE);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_w4wtabs_" + std::to_string(::getpid()) + ".tok");
    ASSERT_EQ(ExportToTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The contents are in memory by now, and Import writes them to a file of its own.
    std::filesystem::remove(file);
    // Stops go out measured from the page edge: 254 tenths are 1440 twips, plus the 1440 margin
    // 2880; 508 gives 4320. Line spacing goes out in 240ths, so 1.5 is 360.
    EXPECT_NE(bytes.find(Tok("RUL" + Fields({"01", "2", "2880", "4320", "C", "R", "", ""}))), std::string::npos);
    EXPECT_NE(bytes.find(Tok("RSP" + Fields({"2", "3", "360"}))), std::string::npos);
    EXPECT_NE(bytes.find(Tok("BCM")), std::string::npos);

    Doc back = Import(bytes);
    CTextBody* read = back->GetMainBody();
    const GParaStyle& first = read->GetParaStyle(0);
    EXPECT_FLOAT_EQ(first.m_fLineSpacing, 1.5f);
    EXPECT_EQ(first.m_tabs[0].pos, 254);
    EXPECT_EQ(first.m_tabs[0].kind, 1);
    EXPECT_EQ(first.m_tabs[1].pos, 508);
    EXPECT_EQ(first.m_tabs[1].kind, 2);
    const std::u16string text = Text(back.get());
    const ColumnBlock& block = read->columnBlocks[read->FindColumnBlockAt(int(text.find(u"columns")))];
    EXPECT_EQ(block.count & 0xFF, 2);
    EXPECT_EQ(block.columns[0][0], 508);
    EXPECT_EQ(block.columns[0][1], 127);
}

TEST_F(TokenInlineObjects, RightIndentsGoOutAsMarginsAndComeBack)
{
    Doc doc(new CWDocument);
    doc->OnNewDocument();
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"narrow\rwide", nullptr, FALSE);
    GParaStyle format = body->GetParaFormatAt(0);
    format.m_nRightIndent = {254, 1};
    body->SetParaFormat(0, 1, format);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_w4wright_" + std::to_string(::getpid()) + ".tok");
    ASSERT_EQ(ExportToTokenFile(qvwin::FromLinuxPath(file.string()), doc.get()), 1);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    // The same inch in both units: 10 columns of a tenth of an inch, and 1440 twips.
    const size_t rmi = bytes.find(Tok("RMI" + Fields({"10", "1440"})));
    ASSERT_NE(rmi, std::string::npos);
    // The page's margins come back after the paragraph.
    const size_t hnl = bytes.find(Tok("HNL"), rmi);
    ASSERT_NE(hnl, std::string::npos);
    // The HNL token is 6 bytes long: ESC, GS, three letters and RS. Only the start of the next
    // token is compared, so the margins' values are left open.
    EXPECT_EQ(bytes.compare(hnl + 6, 5, "\x1B\x1DRSM"), 0);

    Doc back = Import(bytes);
    CTextBody* read = back->GetMainBody();
    EXPECT_EQ(read->GetParaStyle(0).m_nRightIndent.value, 254);
    // Shows that the margins written after the first paragraph ended its indent; otherwise "wide"
    // would be narrowed as well.
    EXPECT_EQ(read->GetParaStyle(1).m_nRightIndent.value, 0);
}
