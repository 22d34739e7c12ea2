/*
 * Pages written as HTML text to a scratch folder are opened with OpenHtmlDocument, and the
 * resulting CWDocument is compared with literal expectations for text, fonts, paragraphs, lists,
 * tables and pictures. Several tests also run the other way, saving with SaveHtmlDocument and
 * reading the result back. The fixture writes the page, owns the document and offers small readers
 * that turn the document's structures into strings and vectors, which keeps expectations to one
 * line. A second fixture adds picture measuring on top of it. Lengths are expected in tenths of a
 * millimetre, and in the document's text the character \x01 holds the place of a table, a list
 * label or a picture. Checks that lean on outside programs run only where those programs are
 * installed.
 */
#include "apps/qvwrite/html/HtmlImport.h"
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/TextBody.h"

#include "support/qvhtmlparse/QVHTMLHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Gives a test a scratch folder of its own and the helpers that open a page in it and read back
// what the import made. The helpers are static where they need nothing but the document or table
// handed to them.
class HtmlImportTest : public qvwtest::WriteTest {
protected:
    // The smart pointer ends a document through OnCloseDocument rather than a plain delete, so a
    // test that leaves early on a failed ASSERT still closes its document the same way.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        // The base sets up first because documents are created only after this; TearDown undoes
        // the two steps in the opposite order.
        WriteTest::SetUp();
        // The test's name and the process id together keep folders apart when several tests, or
        // several runs of the same test, work at once.
        dir = std::filesystem::temp_directory_path() /
              ("qv_htmlin_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // can't be removed doesn't stop the base's TearDown from running.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    // Writes the page to a fixed file name in the scratch folder, so a second call in one test
    // overwrites the first page; documents opened earlier stay with their own pointers. Relative
    // picture names in the page are therefore given as seen from dir. The open's return value goes
    // to result if one is passed; other callers judge by the document's content.
    Doc Open(const std::string& page, BOOL* result = nullptr)
    {
        const std::filesystem::path file = dir / "page.htm";
        // The stream is a temporary that closes at the end of this statement, which puts the whole
        // page on disk before the import reads it. Binary mode keeps line ends as the test wrote
        // them.
        std::ofstream(file, std::ios::binary) << page;
        Doc doc(new CWDocument);
        const BOOL r = OpenHtmlDocument(*doc, CString(file.u16string().c_str()));
        if (result)
            *result = r;
        return doc;
    }

    // Leaves out the last three characters of the main text, which are there even in an empty
    // document: an empty page reads as an empty string. The paragraph mark of the page's last
    // paragraph is kept, so one paragraph "x" reads as "x\r".
    static std::u16string Text(CWDocument* doc)
    {
        CTextBody* b = doc->GetMainBody();
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }

    // Reads the effect at the first character of the first place where word occurs, so the word
    // must be chosen with the whole text in mind. A word that isn't there fails the test here and
    // gives -1, which keeps the lookup from running with a position outside the text.
    static int Effect(CWDocument* doc, const std::u16string& word, WORD bit)
    {
        const size_t at = Text(doc).find(word);
        EXPECT_NE(at, std::u16string::npos);
        return at == std::u16string::npos ? -1 : doc->GetMainBody()->GetFontStyleAt(int(at)).GetEffect(bit);
    }

    // The tables of the main text, in order.
    static std::vector<CTable*> Tables(CWDocument* doc)
    {
        std::vector<CTable*> out;
        // Only the fields of the main text are looked at. A table inside a cell belongs to that
        // cell's own body and isn't counted, which TableTextAndNesting relies on.
        CTextBody* b = doc->GetMainBody();
        for (int i = 0; i < b->fields.GetCount(); ++i)
            if (b->fields[i]->m_nKind == GField::Table)
                out.push_back(static_cast<GFieldTable*>(b->fields[i])->m_pTable);
        return out;
    }

    // A row's items as widths, placeholders negative.
    static std::vector<int> Row(CTable* table, int r)
    {
        // The sign lets one vector comparison check both the kind and the width of the items.
        // {-200, 200, -200} means a placeholder, a real cell and another placeholder, each 20 mm
        // wide.
        std::vector<int> out;
        for (CTableItem* item : table->GetRow(r)->m_items)
            out.push_back(item->m_nKind == CTableItem::RealCell ? item->GetWidth() : -item->GetWidth());
        return out;
    }

    // The index i counts the items of the row, not the columns of the grid: a cell spanning two
    // columns takes one index. The last three characters are dropped as in Text, but here no
    // paragraph mark remains after the last paragraph, so a cell holding "one" reads as "one".
    static std::u16string CellText(CTable* table, int r, int i)
    {
        CTableItem* item = table->GetRow(r)->m_items[size_t(i)];
        CTextBody* body = item->GetCell()->GetContent()->GetBody();
        return body->GetTextRange(0, body->GetTextLength() - 3);
    }

    // Set in SetUp and removed with all it holds in TearDown. Pages, pictures and saved files of a
    // test go below it.
    std::filesystem::path dir;
};

// Checks the two halves of tag dispatch: TagCode turns a tag's name into a number and
// FindTagHandler turns that number into a member function. Chained, U gives 91 and 91 gives
// OnInsert, which is why U and INS format alike.
TEST_F(HtmlImportTest, TagTableLookup)
{
    Doc doc(new CWDocument);
    const std::filesystem::path file = dir / "x.htm";
    std::ofstream(file) << "<p>x</p>";
    CWHtmlImport importer(CString(file.u16string().c_str()), doc.get(), nullptr);
    // Codes without a handler give a null pointer, so a caller has to test the result before
    // calling through it.
    for (INT code : {1, 44, 95})
        EXPECT_EQ(CWHtmlImport::FindTagHandler(code), nullptr) << code;
    EXPECT_EQ(CWHtmlImport::FindTagHandler(8), &CWHtmlImport::OnBold);
    EXPECT_EQ(CWHtmlImport::FindTagHandler(94), &CWHtmlImport::OnText);
    EXPECT_EQ(CWHtmlImport::FindTagHandler(2), &CWHtmlImport::OnAnchor);
    EXPECT_EQ(CWHtmlImport::FindTagHandler(91), &CWHtmlImport::OnInsert);
    EXPECT_EQ(importer.TagCode(u"U"), 91);
    EXPECT_EQ(importer.TagCode(u"BR"), 15);
    // A backslash left at the end of the name doesn't change the code; both spellings of BR give
    // 15.
    EXPECT_EQ(importer.TagCode(u"BR\\"), 15);
    // A name that gets no code gives -1. Plain text goes through the same table under the made-up
    // name <justtext>, whose code 94 leads to OnText.
    EXPECT_EQ(importer.TagCode(u"p"), -1);
    EXPECT_EQ(importer.TagCode(u"SPAN"), -1);
    EXPECT_EQ(importer.TagCode(u"<justtext>"), 94);
}

// Each case pairs a page holding one table with the items expected in each of its rows. Widths
// come from the cells, the table or, where neither says anything, the printable width of the page.
TEST_F(HtmlImportTest, TableWidthsAndSpans)
{
    // The printable width is measured from an imported page instead of being written down as a
    // number, so the expectations follow the page size the import uses. For a table of half that
    // width with two equal columns each is frame / 4.
    const int frame = [&] {
        Doc doc = Open("<p>x</p>");
        return doc->GetSection(0).Effective().PrintableWidth();
    }();
    // With a width of zero the fractions of frame below would all be zero and would tell nothing
    // about the layout.
    ASSERT_GT(frame, 0);
    struct Case {
        const char* page;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {"<table><tr><td>a</td><td>b</td></tr></table>", {{frame / 2, frame / 2}}},
        {"<table><tr><td width='50mm'>a</td><td>b</td></tr></table>", {{500, frame - 500}}},
        {"<table width='50%'><tr><td>a</td><td>b</td></tr></table>", {{frame / 4, frame / 4}}},
        // A spanning cell's width sets no column; the cell after it takes the next column.
        {"<table width='90mm'><tr><td colspan=2 width='10mm'>a</td><td width='30mm'>b</td></tr>"
         "<tr><td>c</td><td>d</td><td>e</td></tr></table>",
         {{600, 300}, {300, 300, 300}}},
        // Row spans: a placeholder before the first cell below, and at the end for the last column.
        {"<table width='60mm'><tr><td rowspan=2>a</td><td>b</td><td rowspan=3>c</td></tr>"
         "<tr><td>d</td></tr><tr><td>e</td><td>f</td></tr></table>",
         {{200, 200, 200}, {-200, 200, -200}, {200, 200, -200}}},
        // Spans past the grid stop at its edge.
        {"<table width='60mm'><tr><td rowspan=99>a</td><td>b</td></tr><tr><td colspan=5>c</td></tr></table>",
         {{300, 300}, {-300, 300}}},
    };
    for (const Case& c : cases) {
        Doc doc = Open(c.page);
        const auto tables = Tables(doc.get());
        ASSERT_EQ(tables.size(), 1u) << c.page;
        CTable* t = tables[0];
        ASSERT_EQ(t->GetRowCount(), int(c.rows.size())) << c.page;
        for (int r = 0; r < t->GetRowCount(); ++r)
            EXPECT_EQ(Row(t, r), c.rows[size_t(r)]) << c.page << " row " << r;
        // CheckGrid tests the table's inner consistency beyond the widths compared above; the
        // first fault it lists is printed with the page, and an empty list must not be indexed.
        std::vector<const char*> faults;
        EXPECT_TRUE(t->CheckGrid(&faults)) << c.page << " " << (faults.empty() ? "" : faults[0]);
    }
}

TEST_F(HtmlImportTest, TableTextAndNesting)
{
    // One page covers several kinds of cell: text in a paragraph, bare text, a heading cell with
    // mixed formatting, a cell with a height and an empty cell.
    Doc doc = Open("<p>before</p><table><tr height=40><td><p>one</p></td><th><b>two</b> x</th></tr>"
                   "<tr><td height='30mm'>three</td><td></td></tr></table><p>after</p>");
    const auto tables = Tables(doc.get());
    ASSERT_EQ(tables.size(), 1u);
    CTable* t = tables[0];
    // A cell that ends with a paragraph does not keep an empty one.
    EXPECT_EQ(CellText(t, 0, 0), u"one");
    EXPECT_EQ(CellText(t, 0, 1), u"two x");
    EXPECT_EQ(CellText(t, 1, 0), u"three");
    const size_t two = 0;
    // A cell's body counts positions from its own start, so the "t" of "two" is at 0 whatever
    // stands before the table in the main text.
    CTextBody* cell = t->GetRow(0)->m_items[1]->GetCell()->GetContent()->GetBody();
    EXPECT_EQ(cell->GetFontStyleAt(int(two)).GetEffect(GFontStyle::Bold), 1);
    // A cell 30 mm high makes its row at least that.
    EXPECT_EQ(t->GetRow(1)->m_nRule, int(TableRow::AtLeast));
    // The height is in tenths of a millimetre, so 30 mm is 300. The row may be higher, as the rule
    // set for it is a minimum.
    EXPECT_GE(t->GetRow(1)->m_nHeight, 300);
    // The table stands in a paragraph of its own between the texts.
    EXPECT_EQ(Text(doc.get()), u"before\r\x01\rafter\r");

    // A table holding a table: the inner one stands in its cell's text, and the tables after
    // it are tables too (HtmlRoundTrip.TablesInCellsStayTables looks inside).
    Doc nested = Open("<table><tr><td>a<table><tr><td>b</td></tr></table></td><td>c</td></tr></table>"
                      "<table><tr><td>d</td></tr></table>");
    // The page has three tables, but only the two outer ones stand in the main text. The text
    // below shows the same: one \x01 for each outer table and no trace of "b", which lives in a
    // cell.
    EXPECT_EQ(Tables(nested.get()).size(), 2u);
    EXPECT_EQ(Text(nested.get()), u"\x01\r\x01\r");
    // Rows and cells outside a table lose nothing else; a row lower than one pixel keeps its
    // cells at the default height (the export writes 0 for a row whose cells all reach down).
    Doc loose = Open("<p>x</p><tr><td>y</td></tr><table><tr height=0><td>kept</td></tr><tr><td>z</td></tr></table>");
    const auto kept = Tables(loose.get());
    // The stray row before the table must not become a table of its own, so exactly one is found,
    // and it holds just its own two rows.
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0]->GetRowCount(), 2);
    EXPECT_EQ(CellText(kept[0], 0, 0), u"kept");
    EXPECT_EQ(CellText(kept[0], 1, 0), u"z");
}

// A 24-bit BMP of the given size, all one colour.
std::string Bitmap(int width, int height)
{
    // Rows of a BMP are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets
    // (15 + 3) / 4 * 4 = 16; a width of 40 needs 120 and stays at 120.
    const int stride = (width * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, hence the offset 54 used
    // for the size, the header field and the pixel writes. Header fields not set below stay zero,
    // which for the compression field means plain uncompressed pixels.
    const int size = 54 + stride * height;
    std::string b(size_t(size), '\0');
    // Writes the value with its lowest byte first, as the format demands, whatever the byte order
    // of the machine. A size of 2454, 0x996, is stored as 96 09 00 00.
    auto put = [&](int at, int value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[size_t(at + i)] = char((value >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // Blue 0x20, green 0x30, red 0xC0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            b[size_t(54 + y * stride + x * 3)] = char(0x20);
            b[size_t(54 + y * stride + x * 3 + 1)] = char(0x30);
            b[size_t(54 + y * stride + x * 3 + 2)] = char(0xC0);
        }
    return b;
}

// Keeps the helpers of HtmlImportTest, reached through the DrawingServersTest template, and adds a
// way to measure the pictures of a document.
class HtmlPictureImport : public qvwtest::DrawingServersTest<HtmlImportTest> {
protected:
    // The pictures of the document as width and height (tenths of a millimetre).
    static std::vector<std::pair<int, int>> Pictures(CWDocument* doc)
    {
        std::vector<std::pair<int, int>> out;
        // The document's drawings are reached through the import and export site, so they are
        // counted whether they stand in the main text or in a cell only as far as the site lists
        // them.
        CQVWordImpExSite site;
        site.SetWDocument(doc);
        INT count = 0;
        site.GetDrawingCount(&count);
        for (INT i = 0; i < count; ++i) {
            std::unique_ptr<CQVDrItem> item;
            // A drawing that can't be fetched is left out, so the result then has fewer entries
            // than the count and the size checks in the tests fail.
            if (site.GetDrawing(i, &item) != S_OK)
                continue;
            INT b[4] = {};
            item->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
            out.emplace_back(b[2] - b[0], b[3] - b[1]);
        }
        return out;
    }
};

// A page's pictures come from its folder and below; no way of naming a file leads out of it.
TEST_F(HtmlPictureImport, PicturesComeOnlyFromThePagesFolder)
{
    namespace fs = std::filesystem;
    // The page sits one level below dir, which leaves room for a picture beside the folder. The
    // three bitmaps are identical, so a difference in the outcome comes from where a file lies and
    // not from what it holds.
    const fs::path site = dir / "site";
    fs::create_directories(site / "sub");
    std::ofstream(site / "in.bmp", std::ios::binary) << Bitmap(40, 20);
    std::ofstream(site / "sub" / "in.bmp", std::ios::binary) << Bitmap(40, 20);
    std::ofstream(dir / "secret.bmp", std::ios::binary) << Bitmap(40, 20);
    // Both links have names inside the page's folder but lead outside it: link.bmp to the outer
    // picture, up to the outer folder. Their targets are relative to site, where the links stand.
    // With 0 pictures expected for them, the place the link leads to decides, not the name.
    fs::create_symlink("../secret.bmp", site / "link.bmp");
    fs::create_directory_symlink("..", site / "up");
    const std::string secret = (dir / "secret.bmp").string();
    // Form alone doesn't decide either: absolute paths and file addresses count when they end
    // inside the folder, and "./sub/../in.bmp" counts because the steps cancel out within it.
    struct Case {
        std::string src;
        size_t pictures;
    } cases[] = {
        {"in.bmp", 1},
        {"sub/in.bmp", 1},
        {"./sub/../in.bmp", 1},
        {(site / "in.bmp").string(), 1},
        {"file://" + (site / "sub" / "in.bmp").string(), 1},
        {"../secret.bmp", 0},
        {"sub/../../secret.bmp", 0},
        {secret, 0},
        {"file://" + secret, 0},
        {"link.bmp", 0},
        {"up/secret.bmp", 0},
        {"/etc/passwd", 0},
    };
    for (const Case& c : cases) {
        const fs::path page = site / "page.htm";
        std::ofstream(page, std::ios::binary) << "<p>a<img src='" << c.src << "' width='20mm'>b</p>";
        Doc doc(new CWDocument);
        // A refused picture doesn't fail the open: the page is still read, and its text "a" is
        // there with the picture left out.
        ASSERT_TRUE(OpenHtmlDocument(*doc, CString(page.u16string().c_str()))) << c.src;
        EXPECT_EQ(Text(doc.get()).substr(0, 1), u"a") << c.src;
        EXPECT_EQ(Pictures(doc.get()).size(), c.pictures) << c.src;
    }
}

// A page's JPEG picture (as every saved page holds its pictures) is written back when the page
// is saved again: it was kept as a JPEG in a file named as a PNG, which no reader took.
TEST_F(HtmlPictureImport, AJpegPictureIsWrittenBack)
{
    // Goes through two saves: the bitmap becomes a JPEG in the first page's folder, that page is
    // opened, and the second save has to produce the picture again from the JPEG.
    std::ofstream(dir / "wide.bmp", std::ios::binary) << Bitmap(40, 20);
    Doc doc = Open("<p>a<img src='wide.bmp' width='80mm'>b</p>");
    const std::filesystem::path first = dir / "first.htm", again = dir / "again.htm";
    ASSERT_TRUE(SaveHtmlDocument(*doc, CString(first.u16string().c_str()), HtmlCssType));
    // Pictures go to a folder named after the page with "_files" added, and are numbered from 00.
    // Saving under another name therefore makes a second folder, checked at the end.
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "first_files" / "image00.jpg"));
    Doc back(new CWDocument);
    ASSERT_TRUE(OpenHtmlDocument(*back, CString(first.u16string().c_str())));
    ASSERT_EQ(Pictures(back.get()).size(), 1u);
    ASSERT_TRUE(SaveHtmlDocument(*back, CString(again.u16string().c_str()), HtmlCssType));
    std::ifstream in(again, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named html instead of reading the file.
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<img src=\"again_files/image00.jpg\" width="), std::string::npos) << html;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "again_files" / "image00.jpg"));
}

// A picture that stands in a link (as LibreOffice writes a linked picture) keeps its link: a
// click on it follows the address, and the saved page holds the picture in its anchor again.
TEST_F(HtmlPictureImport, APictureKeepsItsLink)
{
    std::ofstream(dir / "wide.bmp", std::ios::binary) << Bitmap(40, 20);
    // The line breaks and the blank around the first picture are part of the case: the saved
    // anchor is expected to hold the picture with nothing in between.
    Doc doc = Open("<p>a<a href=\"http://example.org/fig1/\">\n <img src='wide.bmp' width='20mm'>\n</a>b"
                   "<img src='wide.bmp' width='20mm'></p>");
    ASSERT_EQ(Pictures(doc.get()).size(), 2u);
    const std::filesystem::path saved = dir / "linked.htm";
    ASSERT_TRUE(SaveHtmlDocument(*doc, CString(saved.u16string().c_str()), HtmlCssType));
    std::ifstream in(saved, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<a href=\"http://example.org/fig1/\"><img src=\"linked_files/image00.jpg\""), std::string::npos)
        << html;
    // The picture outside the link stays outside any.
    EXPECT_EQ(html.find("<a href", html.find("image01.jpg") - 60), std::string::npos) << html;
}

TEST_F(HtmlPictureImport, ImagesTakeTheirSizeAndAspect)
{
    std::ofstream(dir / "wide.bmp", std::ios::binary) << Bitmap(40, 20);
    std::filesystem::create_directories(dir / "sub");
    // A picture without a size takes its pixel size, converted by the same helper the test asks
    // here, so the expectation doesn't depend on a fixed resolution.
    const int pw = CQVHTMLHelper(nullptr).dc_to_lc(40);
    const int ph = CQVHTMLHelper(nullptr).dc_to_lc(20);
    // The bitmap is twice as wide as high, so one given side settles the other: 80 mm wide gives
    // 800 by 400, 10 mm high gives 200 by 100. With both sides given they are taken as they are,
    // and 30 by 30 mm comes out square.
    struct Case {
        std::string img;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {"<img src='wide.bmp' width='80mm'>", {{800, 400}}},
        {"<img src='wide.bmp' height='10mm'>", {{200, 100}}},
        {"<img src='wide.bmp' width='30mm' height='30mm'>", {{300, 300}}},
        {"<img src='wide.bmp'>", {{pw, ph}}},
        {"<img src='" + (dir / "wide.bmp").string() + "' width='20mm'>", {{200, 100}}},
        // Only regular local files: no other scheme, no folder, nothing missing, no src.
        {"<img src='http://example.com/wide.bmp'><img src='sub'><img src='gone.bmp'><img>", {}},
    };
    for (const Case& c : cases) {
        Doc doc = Open("<p>a" + c.img + "b</p>");
        EXPECT_EQ(Text(doc.get()).substr(0, 1), u"a") << c.img;
        const auto got = Pictures(doc.get());
        // The sizes are compared one by one below, so a differing count has to stop the test
        // before either vector is indexed past its end.
        ASSERT_EQ(got.size(), c.sizes.size()) << c.img;
        for (size_t i = 0; i < got.size(); ++i) {
            // Two tenths of a millimetre leave room for rounding between units.
            EXPECT_NEAR(got[i].first, c.sizes[i].first, 2) << c.img;
            EXPECT_NEAR(got[i].second, c.sizes[i].second, 2) << c.img;
        }
    }
    // Written back: a JPEG at the picture's size in the text, which opens again at that size.
    {
        Doc doc = Open("<p>a<img src='wide.bmp' width='80mm'>b</p>");
        for (INT type : {HtmlPlainType, HtmlCssType}) {
            const std::filesystem::path out = dir / (type == HtmlPlainType ? "plain.htm" : "css.htm");
            ASSERT_TRUE(SaveHtmlDocument(*doc, CString(out.u16string().c_str()), type));
            std::ifstream in(out, std::ios::binary);
            const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string stem = out.stem().string();
            // The number after "width=" isn't part of the search text, because it is read and
            // checked on its own from the place where this text ends.
            const std::string element = "<img src=\"" + stem + "_files/image00.jpg\" width=";
            const size_t at = html.find(element);
            ASSERT_NE(at, std::string::npos) << html;
            int width = 0, height = 0;
            ASSERT_EQ(std::sscanf(html.c_str() + at + element.size(), "%d height=%d>", &width, &height), 2);
            // 80 mm by 40 mm at 96 pixels an inch.
            EXPECT_NEAR(width, 302, 1);
            EXPECT_NEAR(height, 151, 1);
            // The peers read the page with its img element.
            if (std::filesystem::exists("/usr/bin/tidy")) {
                // The exit status of the pipeline is that of grep, which is 0 when an error line
                // was found. The check therefore wants anything but 0, and warnings from tidy
                // don't count.
                const std::string command = "/usr/bin/tidy -e -q '" + out.string() + "' 2>&1 | grep -q 'Error:'";
                EXPECT_NE(std::system(command.c_str()), 0) << "tidy reports an error";
            }
            if (std::filesystem::exists("/usr/bin/python3") &&
                std::system("/usr/bin/python3 -c 'import html5lib' >/dev/null 2>&1") == 0) {
                // The parser must find exactly one img element with the right file name. The
                // script answers through its exit status, and the page's path is handed over as an
                // argument.
                const std::string command = "/usr/bin/python3 -c \"import html5lib,sys; "
                                            "d=html5lib.parse(open(sys.argv[1],'rb').read(), namespaceHTMLElements=False); "
                                            "i=d.findall('.//img'); sys.exit(0 if len(i)==1 and i[0].get('src').endswith("
                                            "'image00.jpg') else 1)\" '" + out.string() + "'";
                EXPECT_EQ(std::system(command.c_str()), 0);
            }
            const std::filesystem::path jpeg = dir / (stem + "_files") / "image00.jpg";
            ASSERT_TRUE(std::filesystem::is_regular_file(jpeg));
            if (std::filesystem::exists("/usr/bin/python3") &&
                std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) {
                // Asks for a real JPEG whose pixel size equals the width and height in the
                // element, and looks at the middle pixel. JPEG loses a little colour, so each
                // channel may be off by 16; red and blue, 0xC0 and 0x20, lie 160 apart, so
                // swapping them would still be noticed.
                const std::string check = "/usr/bin/python3 -c \"import PIL.Image,sys; i=PIL.Image.open(sys.argv[1]); "
                                          "p=i.convert('RGB').getpixel((i.size[0]//2,i.size[1]//2)); "
                                          "near=all(abs(a-b)<=16 for a,b in zip(p,(0xC0,0x30,0x20))); "
                                          "sys.exit(0 if i.format=='JPEG' and i.size==(int(sys.argv[2]),int(sys.argv[3])) and near else 1)\" '" +
                                          jpeg.string() + "' " + std::to_string(width) + " " + std::to_string(height);
                EXPECT_EQ(std::system(check.c_str()), 0);
            }
            Doc back(new CWDocument);
            ASSERT_TRUE(OpenHtmlDocument(*back, CString(out.u16string().c_str())));
            EXPECT_EQ(Text(back.get()).substr(0, 1), u"a");
            const auto again = Pictures(back.get());
            ASSERT_EQ(again.size(), 1u);
            // Whole pixels cost some accuracy: 302 pixels are 79.9 mm, or 799, and one pixel is
            // about 2.6 tenths. The tolerance of 5 covers that.
            EXPECT_NEAR(again[0].first, 800, 5);
            EXPECT_NEAR(again[0].second, 400, 5);
        }
    }
    // The picture stands in its line, in the cell that holds it.
    Doc doc = Open("<table><tr><td>x<img src='wide.bmp' width='10mm'></td></tr></table>");
    const auto tables = Tables(doc.get());
    ASSERT_EQ(tables.size(), 1u);
    CTextBody* cell = tables[0]->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    // The picture is a field of the cell's own body. "x" takes position 0 there, so the picture's
    // anchor is at 1.
    ASSERT_EQ(cell->fields.GetCount(), 1);
    EXPECT_EQ(cell->fields[0]->m_nKind, GField::Anchor);
    EXPECT_EQ(cell->fields[0]->GetPos(), 1);
}

TEST_F(HtmlImportTest, TextParagraphsAndFormats)
{
    BOOL ok = FALSE;
    Doc doc = Open("<html><body><p>one</p><p>two</p>"
                   "<p><b>x</b>y <u>under</u> <ins>inserted</ins> <span style='font-weight:600'>heavy</span> "
                   "<span style='font-weight:400'>plain</span> <i>it</i>a<br>b</p><h1>Head</h1></body></html>",
                   &ok);
    ASSERT_TRUE(ok);
    // A br becomes a line break \n within its paragraph, while the end of a paragraph is \r. Tags
    // between "it" and "a" or "x" and "y" add no blank.
    EXPECT_EQ(Text(doc.get()), u"one\rtwo\rxy under inserted heavy plain ita\nb\rHead\r");
    // Two paragraphs in a row: the first gets 4.0 mm after.
    EXPECT_EQ(doc->GetMainBody()->GetParaFormatAt(0).m_nSpaceAfter.value, 40);
    EXPECT_EQ(Effect(doc.get(), u"x", GFontStyle::Bold), 1);
    EXPECT_NE(Effect(doc.get(), u"y ", GFontStyle::Bold), 1);
    // U underlines as INS does.
    EXPECT_EQ(Effect(doc.get(), u"under", GFontStyle::Underline), 1);
    EXPECT_EQ(Effect(doc.get(), u"inserted", GFontStyle::Underline), 1);
    EXPECT_EQ(Effect(doc.get(), u"heavy", GFontStyle::Bold), 1);
    EXPECT_NE(Effect(doc.get(), u"plain", GFontStyle::Bold), 1);
    EXPECT_EQ(Effect(doc.get(), u"it", GFontStyle::Italic), 1);
    // Filling the document during the import must not leave it marked as changed.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(HtmlImportTest, ListsAndBadFiles)
{
    Doc doc = Open("<ul><li>a<ul type=square><li>n</li></ul></li><li>b</li></ul><ol type=q><li>c</li></ol>"
                   "<ol><li value=5>d</li></ol>");
    CTextBody* body = doc->GetMainBody();
    // The literals are split on purpose: a hex escape takes in all hex digits that follow, so \x01
    // directly before "a" would be read as one other character. Label, letter and paragraph mark
    // make three positions an item, which puts the labels at 0, 3, 6, 9 and 12.
    EXPECT_EQ(Text(doc.get()), u"\x01" u"a\r\x01" u"n\r\x01" u"b\r\x01" u"c\r\x01" u"d\r");
    struct Expect {
        int pos;
        int style;
        int level;
        BOOL continuing;
    } cases[] = {
        {0, 0, 1, FALSE}, // disk at depth 1
        {3, 2, 2, TRUE},  // "square" whatever the depth; a nested list continues
        {6, 0, 1, TRUE},  // the outer list goes on after the inner one
        {9, 6, 1, FALSE}, // an unknown OL type takes the plain numbered style
    };
    for (const Expect& e : cases) {
        // The cast doubles as a check that the field at this position is a list label and not
        // another kind of field.
        auto* label = dynamic_cast<GList*>(body->GetFieldAt(e.pos));
        ASSERT_NE(label, nullptr) << e.pos;
        EXPECT_EQ(label->GetListStyle(), e.style) << e.pos;
        EXPECT_EQ(label->m_nLevel, e.level) << e.pos;
        EXPECT_EQ(label->m_bContinue, e.continuing) << e.pos;
    }
    // A value makes an unnamed copy of the numbered style that starts there.
    auto* five = dynamic_cast<GList*>(body->GetFieldAt(12));
    ASSERT_NE(five, nullptr);
    // The copy gets an index of its own above 11, through which its start value is looked up in
    // the document's styles. Levels count from 1, as in the table above.
    ASSERT_GT(five->GetListStyle(), 11);
    EXPECT_EQ(doc->listStyles[size_t(five->GetListStyle())].value.Level(1).m_nStart, 5);
    // A missing file fails the open.
    Doc none(new CWDocument);
    EXPECT_FALSE(OpenHtmlDocument(*none, CString((dir / "missing.htm").u16string().c_str())));
    // An empty page leaves the document empty.
    BOOL ok = FALSE;
    Doc empty = Open("", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Text(empty.get()), u"");
}

TEST_F(HtmlImportTest, ExportReadsBack)
{
    // The text holds characters that mean something in HTML, so it comes back unchanged only if
    // the export escapes them and the import turns them back. The read text has one more \r, since
    // the last paragraph's mark is now kept too.
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Plain & bold <x>\rsecond", nullptr, FALSE);
    // Starts from the style already in use and changes just one effect, so "bold" differs from its
    // neighbours in nothing else. Positions 8 to 12, the end left out, are the word's four
    // letters.
    GFontStyle bold = body->GetFontStyleAt(8);
    bold.SetEffect(GFontStyle::Bold, 1);
    body->ApplyFontStyle(8, 12, bold);
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::filesystem::path file = dir / "out.htm";
        ASSERT_TRUE(SaveHtmlDocument(*doc, CString(file.u16string().c_str()), type));
        Doc back(new CWDocument);
        ASSERT_TRUE(OpenHtmlDocument(*back, CString(file.u16string().c_str())));
        EXPECT_EQ(Text(back.get()), u"Plain & bold <x>\rsecond\r");
        EXPECT_EQ(Effect(back.get(), u"bold", GFontStyle::Bold), 1);
        EXPECT_NE(Effect(back.get(), u"Plain", GFontStyle::Bold), 1);
    }
}

TEST_F(HtmlImportTest, LegacyTagsAndCss)
{
    // Puts old presentational tags and inline CSS in one page, including places where two sources
    // give the same property and one has to win.
    Doc doc = Open("<body><p style='margin-left:2cm; text-indent:1cm'>indented</p>"
                   "<h1 style='font-size:8pt'>Big</h1><center>mid</center>"
                   "<p><font size=5 color=#00ff00>green</font> <sub>lo</sub><sup>hi</sup> <q>said</q> "
                   "<strike>gone</strike> <span style='font-style:italic'>span</span> broken<b>open</p>"
                   "<p>after</p></body>");
    CTextBody* body = doc->GetMainBody();
    const std::u16string text = Text(doc.get());
    EXPECT_EQ(text, u"indented\rBig\rmid\rgreen lohi \"said\" gone span brokenopen\rafter\r");
    // Left margin 2 cm over a first-line indent of 1 cm: the first line follows the margin.
    EXPECT_EQ(body->GetParaFormatAt(0).m_nLeftIndent.value, 200);
    EXPECT_EQ(body->GetParaFormatAt(0).m_nFirstIndent.value, 200);
    // The heading's size keyword wins over its own CSS.
    const int big = int(text.find(u"Big"));
    // The CSS asks for 8 points, about 28 tenths of a millimetre, so a size above 60 can only come
    // from the heading.
    EXPECT_GT(body->GetFontStyleAt(big).m_nSize, 60);
    EXPECT_EQ(body->GetParaFormatAt(int(text.find(u"mid"))).m_nAlign, 2);
    const GFontStyle& green = body->GetFontStyleAt(int(text.find(u"green")));
    // Pure green reads the same whether the red or the blue byte comes first, so this checks that
    // the colour is taken, not the order of its bytes.
    EXPECT_EQ(green.m_crColor, COLORREF(0x00FF00));
    // 18 points are 18 * 25.4 / 72 = 6.35 mm, rounded to 64 tenths.
    EXPECT_EQ(green.m_nSize, 64); // step 5: 18 points
    EXPECT_EQ(Effect(doc.get(), u"lo", GFontStyle::Subscript), 1);
    EXPECT_EQ(Effect(doc.get(), u"hi", GFontStyle::Superscript), 1);
    EXPECT_EQ(Effect(doc.get(), u"gone", GFontStyle::StrikeOut), 1);
    EXPECT_EQ(Effect(doc.get(), u"span", GFontStyle::Italic), 1);
    EXPECT_EQ(Effect(doc.get(), u"open", GFontStyle::Bold), 1);
    // An unclosed B ends with its paragraph.
    EXPECT_NE(Effect(doc.get(), u"after", GFontStyle::Bold), 1);
}

// Saves and opens through the document's own OnSaveDocument and OnOpenDocument rather than the
// HTML functions, with an ending in capitals. The text "old" has to be gone after the open, which
// shows that opening replaces what a document held.
TEST_F(HtmlImportTest, RoutesOfTheDocument)
{
    InstallHtmlRoutes();
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, u"routed", nullptr, FALSE);
    const std::filesystem::path file = dir / "Routed.HTML";
    EXPECT_TRUE(doc->OnSaveDocument(file.u16string().c_str()));
    Doc back(new CWDocument);
    back->GetMainBody()->InsertText(0, u"old", nullptr, FALSE);
    EXPECT_TRUE(back->OnOpenDocument(file.u16string().c_str()));
    // The routes are static members shared by all documents of the process, so they are cleared
    // for the tests that follow. The checks before this are EXPECTs, which go on after a failure,
    // so these lines are still reached.
    CWDocument::htmlReader = nullptr;
    CWDocument::htmlWriter = nullptr;
    EXPECT_EQ(Text(back.get()), u"routed\r");
}

TEST_F(HtmlImportTest, PageWrittenByLibreOffice)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // The source is a flat OpenDocument text with a heading, formatted words, a list and a table
    // with columns of 9 and 3 cm. The temporary stream is closed at the end of the statement,
    // before the converter starts.
    std::ofstream(dir / "peer.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:automatic-styles><style:style style:name=\"B\" style:family=\"text\">"
           "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
           "<style:style style:name=\"I\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/>"
           "</style:style><style:style style:name=\"TW\" style:family=\"table\"><style:table-properties "
           "style:width=\"12cm\" table:align=\"left\"/></style:style>"
           "<style:style style:name=\"C1\" style:family=\"table-column\"><style:table-column-properties "
           "style:column-width=\"9cm\"/></style:style><style:style style:name=\"C2\" style:family=\"table-column\">"
           "<style:table-column-properties style:column-width=\"3cm\"/></style:style></office:automatic-styles><office:body><office:text>"
           "<text:h text:outline-level=\"1\">Heading</text:h>"
           "<text:p>Plain <text:span text:style-name=\"B\">strong</text:span> and "
           "<text:span text:style-name=\"I\">slanted</text:span> &amp; &lt;done&gt;</text:p>"
           "<text:list><text:list-item><text:p>one</text:p></text:list-item>"
           "<text:list-item><text:p>two</text:p></text:list-item></text:list>"
           "<table:table table:name=\"T\" table:style-name=\"TW\"><table:table-column table:style-name=\"C1\"/>"
           "<table:table-column table:style-name=\"C2\"/>"
           "<table:table-row><table:table-cell table:number-columns-spanned=\"2\"><text:p>wide</text:p>"
           "</table:table-cell><table:covered-table-cell/></table:table-row>"
           "<table:table-row><table:table-cell><text:p>left</text:p></table:table-cell>"
           "<table:table-cell><text:p>right</text:p></table:table-cell></table:table-row></table:table>"
           "<text:p>end</text:p></office:text></office:body></office:document>";
    // A profile inside the scratch folder keeps the converter apart from a LibreOffice the user
    // may have running, and it is removed with the folder. A run longer than 180 seconds is
    // stopped and its exit status then fails the test.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    const std::string command = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
                                " --headless --norestore --convert-to html --outdir '" + dir.string() + "' '" +
                                (dir / "peer.fodt").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "peer.html"));
    Doc doc(new CWDocument);
    ASSERT_TRUE(OpenHtmlDocument(*doc, CString((dir / "peer.html").u16string().c_str())));
    const std::u16string text = Text(doc.get());
    for (const char16_t* part : {u"Heading\r", u"Plain strong and slanted & <done>\r", u"one\r", u"two\r"})
        EXPECT_NE(text.find(part), std::u16string::npos) << std::string(part, part + 3);
    EXPECT_EQ(Effect(doc.get(), u"strong", GFontStyle::Bold), 1);
    EXPECT_EQ(Effect(doc.get(), u"slanted", GFontStyle::Italic), 1);
    EXPECT_NE(Effect(doc.get(), u"Plain", GFontStyle::Bold), 1);
    // The list items carry list labels.
    const size_t one = text.find(u"one\r");
    ASSERT_NE(one, std::u16string::npos);
    // The label stands right before the item's text, so the text must not begin at 0 or the next
    // line would look before the start.
    ASSERT_GT(one, 0u);
    EXPECT_EQ(text[one - 1], u'\x01');
    // The table: a spanning first row, then two cells whose widths keep the columns' ratio.
    const auto tables = Tables(doc.get());
    ASSERT_EQ(tables.size(), 1u);
    CTable* t = tables[0];
    ASSERT_EQ(t->GetRowCount(), 2);
    // The spanning cell is a single item in its row, with no item for the column it covers.
    ASSERT_EQ(t->GetRow(0)->m_items.size(), 1u);
    ASSERT_EQ(t->GetRow(1)->m_items.size(), 2u);
    EXPECT_EQ(CellText(t, 0, 0), u"wide");
    EXPECT_EQ(CellText(t, 1, 0), u"left");
    EXPECT_EQ(CellText(t, 1, 1), u"right");
    const int left = Row(t, 1)[0], right = Row(t, 1)[1];
    // The columns were 9 and 3 cm, a ratio of 3. The ratio is compared rather than the widths, as
    // the page between the two programs may round or scale them.
    EXPECT_NEAR(double(left) / double(right), 3.0, 0.2);
    // The spanning cell has to cover both columns, so its width is their sum, give or take
    // rounding.
    EXPECT_NEAR(Row(t, 0)[0], left + right, 2);
    EXPECT_NE(text.find(u"end\r"), std::u16string::npos);
}

} // namespace
