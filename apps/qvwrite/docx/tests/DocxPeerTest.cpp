// Documents written by python3-docx open with the content its generator describes.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

using namespace docxtest;

namespace {

// Cuts a line of expect.txt into its tab-separated fields and keeps empty ones: "a", tab, tab, "b"
// gives three fields with an empty one in the middle. An empty line gives no fields at all, which
// the caller has to check before it reads the first.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        out.push_back(cell);
    // getline reports no field after a closing tab, so the empty last field is added by hand:
    // "hf", tab, "0", tab gives three fields, not two.
    if (!line.empty() && line.back() == '\t')
        out.push_back("");
    return out;
}

// Undoes the backslash escapes of a text fact: r, f, b, t and n after a backslash become their
// control characters, and another character after one stands for itself, so a doubled backslash
// gives a single one. A lone backslash at the end of the string is kept. Bytes are widened one by
// one and not decoded as UTF-8, so a character of two bytes would come out as two units.
std::u16string Unescape(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out.push_back(c == 'r' ? u'\r' : c == 'f' ? u'\f' : c == 'b' ? u'\b' : c == 't' ? u'\t' : c == 'n' ? u'\n' : char16_t(c));
        } else {
            // Going through unsigned char keeps a byte from 0x80 up from being sign-extended where
            // char is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
            out.push_back(char16_t(static_cast<unsigned char>(s[i])));
        }
    }
    return out;
}

bool HaveDocx()
{
    // The status is 0 only if the interpreter starts and the import succeeds, so a missing python3
    // and a missing module give the same answer.
    return std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0;
}

} // namespace

// The script leaves two files in dir: the document and expect.txt, a list of facts with one per
// line, its kind in the first field and the expected values after it. The loop below turns each
// fact into checks on the imported model. Character offsets in the facts index the flattened text
// of FlowText, not a position in one body.
TEST_F(Import, PythonDocxDocumentKeepsItsContent)
{
    if (!HaveDocx())
        GTEST_SKIP() << "python3-docx is not installed (/usr/bin/python3 -c 'import docx' fails)";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    Doc doc(new CWDocument);
    // The importer is used directly here, since the table checks below ask it for the table it
    // built.
    DocxImporter importer(doc.get(), (dir / "peer.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    CTextBody* main = doc->GetMainBody();
    // Both tables are objects of the text; their cells read in order.
    int tables = 0;
    // The comparison gives 0 or 1, so the sum is the number of table objects in the main text.
    for (int i = 0; i < main->fields.GetCount(); ++i)
        tables += main->fields[i]->m_nKind == GField::Table;
    EXPECT_EQ(tables, 2);
    // The text and its from list run in parallel: from[i] holds the body that owns character i and
    // the position in that body. Text in cells belongs to other bodies than the main one, so an
    // index into the flow has to go through from before the model is asked about it.
    const FlowText flow(main);
    // The list item opens with its label.
    const size_t item = flow.text.find(u"bullet item");
    ASSERT_NE(item, std::u16string::npos);
    // The label is a field one position before the item's first letter, so the flow index is
    // turned into a position in the body first and the step back is taken there.
    EXPECT_NE(main->GetListFieldAt(flow.from[item].second - 1), nullptr);
    // The document has two tables and this is the one built last; the table and cell facts
    // describe it.
    CTable* table = importer.LastBuiltTableForTesting();
    std::ifstream in(dir / "expect.txt");
    std::string line;
    // Counted because the loop would run through without a failure if expect.txt were absent or
    // empty; the check after the loop asks for more than ten facts.
    int facts = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line);
        // Stops at a blank line, which has no first field to read.
        ASSERT_FALSE(f.empty());
        ++facts;
        SCOPED_TRACE(line);
        if (f[0] == "text") {
            // The text is escaped in the file because its paragraph ends would otherwise break the
            // fact into several lines.
            EXPECT_EQ(flow.text, Unescape(f[1]));
        } else if (f[0] == "style_bold") {
            // Checks the effect as the run shows it, whether the file sets it on the run or
            // through a style.
            EXPECT_EQ(flow.FontAt(size_t(std::stoi(f[1]))).GetEffect(GFontStyle::Bold), std::stoi(f[2]));
        } else if (f[0] == "run") {
            const GFontStyle& font = flow.FontAt(size_t(std::stoi(f[1])));
            // The order of these bits is the order of the fact's fields 2 to 7; a change to one
            // needs the same change in the script.
            const WORD bits[] = {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                                 GFontStyle::Superscript, GFontStyle::Subscript};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(font.GetEffect(bits[k]), std::stoi(f[size_t(2 + k)])) << "effect " << bits[k];
            EXPECT_EQ(std::u16string(font.GetFaceName()), U16(f[8]));
            EXPECT_EQ(font.m_nSize, std::stoi(f[9]));
            // The colour is six hex digits, red first, and is taken apart so that RGB can build
            // the model's own value: FF8000 gives 0xFF, 0x80 and 0x00.
            const unsigned rgb = unsigned(std::stoul(f[10], nullptr, 16));
            EXPECT_EQ(font.m_crColor, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        } else if (f[0] == "para") {
            // Fields 2 to 7 of the fact hold the alignment, the left, first-line and right
            // indents, and the space before and after, in this order. The format is asked of the
            // body that owns the character, so a fact may point into a table cell too.
            const auto& [at, pos] = flow.from[size_t(std::stoi(f[1]))];
            const GParaStyle& p = at->GetParaFormatAt(pos);
            EXPECT_EQ(p.m_nAlign, std::stoi(f[2]));
            EXPECT_EQ(p.m_nLeftIndent.value, std::stoi(f[3]));
            EXPECT_EQ(p.m_nFirstIndent.value, std::stoi(f[4]));
            EXPECT_EQ(p.m_nRightIndent.value, std::stoi(f[5]));
            EXPECT_EQ(p.m_nSpaceBefore.value, std::stoi(f[6]));
            EXPECT_EQ(p.m_nSpaceAfter.value, std::stoi(f[7]));
        } else if (f[0] == "section") {
            const int s = std::stoi(f[1]);
            // An assertion, so that a document with too few sections ends the test here instead of
            // asking for a section it lacks.
            ASSERT_LT(s, doc->GetSectionCount());
            PageFormat& page = doc->GetSection(s).format;
            EXPECT_EQ(page.Width(), std::stoi(f[2]));
            EXPECT_EQ(page.Height(), std::stoi(f[3]));
            EXPECT_EQ(page.Orientation(), std::stoi(f[4]));
            EXPECT_EQ(page.LeftMargin(), std::stoi(f[5]));
            // Layout moves the text below a header taller than the top margin.
            EXPECT_GE(page.TopMargin(), std::stoi(f[6]));
        } else if (f[0] == "hf") {
            // The two numbers pick the body, and the text after them may be left out for an empty
            // one. Even then the body holds its closing paragraph mark and form feed, which is why
            // both are added to the expected text.
            CTextBody* body = doc->GetHeaderFooterBody(std::stoi(f[1]), std::stoi(f[2]));
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->GetText(), U16(f.size() > 3 ? f[3] : "") + u"\r\f");
        } else if (f[0] == "table") {
            // Rows of real cells (C) and references to merged cells above (R); the row as wide as the grid.
            ASSERT_NE(table, nullptr);
            // Rows are joined by a bar: a grid of two by two whose first column is merged
            // downwards reads "CC|RC".
            std::string shape;
            for (int r = 0; r < table->GetRowCount(); ++r) {
                shape += r ? "|" : "";
                for (CTableItem* item : table->GetRow(r)->m_items)
                    shape += item->m_nKind == CTableItem::RealCell ? 'C' : 'R';
            }
            EXPECT_EQ(shape, f[1]);
            EXPECT_TRUE(table->CheckGrid());
            // The items of the first row are added up, with 1 unit allowed for rounding.
            int width = 0;
            for (CTableItem* item : table->GetRow(0)->m_items)
                width += item->GetWidth();
            EXPECT_NEAR(width, std::stoi(f[2]), 1);
        } else if (f[0] == "cell") {
            ASSERT_NE(table, nullptr);
            // The fact gives the row and the item's place in the row. References take up a place
            // as well, so the number is the grid row's item and not a count of real cells.
            CTableItemCell* cell = table->GetRow(std::stoi(f[1]))->m_items[size_t(std::stoi(f[2]))]->GetCell();
            ASSERT_NE(cell->GetContent(), nullptr);
            EXPECT_EQ(cell->GetContent()->GetBody()->GetText(), U16(f[3]) + u"\r\f");
        } else {
            // A new kind of fact in the script needs a branch above, or it fails here instead of
            // going unchecked.
            ADD_FAILURE() << "unknown fact";
        }
    }
    EXPECT_GT(facts, 10);
    // The tables print as tables: each row's cells side by side on one line of the page.
    if (std::system("test -x /usr/bin/pdftotext") == 0) {
        // The same document is printed and read back as text. With -layout pdftotext keeps what
        // stands side by side on one line, which lets the loop below look for two cells' words in
        // a single line.
        const std::filesystem::path pdf = dir / "peer.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string txt = (dir / "peer.txt").string();
        ASSERT_EQ(std::system(("/usr/bin/pdftotext -layout '" + pdf.string() + "' '" + txt + "'").c_str()), 0);
        std::ifstream in(txt);
        std::string line;
        bool row0 = false, row1 = false, merged = false;
        while (std::getline(in, line)) {
            // The flags gather over the lines, so the two words of a pair must share one line, but
            // the three pairs may stand on different lines.
            row0 |= line.find("r0c0") != std::string::npos && line.find("r0c1") != std::string::npos;
            row1 |= line.find("r1c0") != std::string::npos && line.find("r1c1") != std::string::npos;
            merged |= line.find("m21") != std::string::npos && line.find("m22") != std::string::npos;
        }
        EXPECT_TRUE(row0 && row1 && merged);
    }
}

// A document LibreOffice writes from flat ODF: a bookmark, a footnote, a table with a vertical
// merge and a page-number field.
TEST_F(Import, LibreOfficeDocumentKeepsItsContent)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    // The stream is a temporary and is closed at the end of this statement, so the whole file is
    // on disk before LibreOffice is started on it.
    std::ofstream(dir / "fixture.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
           "<text:p>Intro <text:bookmark text:name=\"mark\"/>text<text:note text:id=\"n1\" text:note-class=\"footnote\">"
           "<text:note-citation>1</text:note-citation><text:note-body><text:p>Note text</text:p></text:note-body>"
           "</text:note></text:p>"
           "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
           "<table:table-row><table:table-cell table:number-rows-spanned=\"2\"><text:p>tall</text:p></table:table-cell>"
           "<table:table-cell><text:p>B1</text:p></table:table-cell></table:table-row>"
           "<table:table-row><table:covered-table-cell/><table:table-cell><text:p>B2</text:p></table:table-cell>"
           "</table:table-row></table:table>"
           "<text:p>Page <text:page-number text:select-page=\"current\">1</text:page-number> end</text:p>"
           "</office:text></office:body></office:document>";
    // The profile lies in the test's folder, so the user's own settings are left alone and an open
    // LibreOffice does not take over the command.
    const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/soffice --headless -env:UserInstallation=file://" +
                            (dir / "profile").string() +
                            " --convert-to 'docx:MS Word 2007 XML' --outdir . fixture.fodt >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // An exit status of 0 does not by itself show that the converter wrote a file.
    ASSERT_TRUE(std::filesystem::exists(dir / "fixture.docx"));
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "fixture.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    CTextBody* main = doc->GetMainBody();
    // The footnote and the page number are objects; the note's text is in the note's body.
    const FlowText flow(main);
    const std::u16string& text = flow.text;
    // Objects stand in the text as the character 1: the first is the footnote, the second the page
    // number. The cells come between the paragraphs in row order, and the covered cell below
    // "tall" adds nothing, so the table gives three paragraphs.
    EXPECT_EQ(text, u"Intro text\x01\rtall\rB1\rB2\rPage \x01 end\r\f");
    // "Intro text" takes positions 0 to 9, so the footnote's object is at 10.
    ASSERT_NE(main->GetFieldAt(10), nullptr);
    ASSERT_NE(main->GetFieldAt(10)->GetNoteBody(), nullptr);
    EXPECT_EQ(main->GetFieldAt(10)->GetNoteBody()->GetText(), u"\x01\tNote text\r\f"); // LibreOffice puts a tab after the mark
    // The page number is the last object, hence the search from the end. The index found counts
    // the cells' text before it, which the main body does not hold, so it is mapped through from
    // below.
    const size_t page = text.rfind(u'\x01');
    ASSERT_NE(page, std::u16string::npos);
    const auto& [pageBody, pagePos] = flow.from[page];
    ASSERT_NE(pageBody->GetFieldAt(pagePos), nullptr);
    EXPECT_EQ(pageBody->GetFieldAt(pagePos)->m_nKind, GField::PageNum);
    // The merged cell arrives as a cell and a reference below it.
    CTable* table = importer.LastBuiltTableForTesting();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->GetRow(1)->m_items[0]->m_nKind, CTableItem::Reference);
    EXPECT_EQ(table->GetRow(0)->m_items[0]->GetCell()->GetRowSpan(), 2);
    EXPECT_TRUE(table->CheckGrid());
    // The bookmark is where LibreOffice put it.
    EXPECT_EQ(importer.BookmarksForTesting().at(u"mark"), 6);

    // The first page as a PNG beside LibreOffice's own of the file: the ink lies in the same
    // places (on a grid of 5 mm cells, each inked cell of one within a cell of an inked cell of
    // the other; fonts differ, so the shapes of the letters do not count).
    if (!std::filesystem::exists("/usr/bin/pdftoppm"))
        return;
    // The name differs from fixture.pdf, which LibreOffice writes into the same folder further
    // down.
    const std::filesystem::path ours = dir / "fixture-ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    const std::string lo = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                           "-env:UserInstallation=file://" + (dir / "profile").string() +
                           " --convert-to pdf --outdir . fixture.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(lo.c_str()), 0);
    // With -singlefile pdftoppm adds no page number to the name, so the picture is
    // fixture-page1.png.
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + ours.string() + "' '" +
                           (dir / "fixture-page1").string() + "'")
                              .c_str()),
              0);
    EXPECT_TRUE(std::filesystem::exists(dir / "fixture-page1.png"));
    // Both pages are drawn at the same resolution. Their sizes must agree as well, since the grid
    // is worked out from our page and then used to index both.
    const PagePixels mine = RenderFirstPage(ours, 72, dir), theirs = RenderFirstPage(dir / "fixture.pdf", 72, dir);
    ASSERT_GT(mine.width, 0);
    ASSERT_EQ(mine.width, theirs.width);
    ASSERT_EQ(mine.height, theirs.height);
    constexpr int kCell = 14; // 5 mm at 72 dpi
    // Rounded up, so that a strip at the right or bottom edge narrower than a cell still has one:
    // a width of 595 pixels makes 43 columns, the last one 7 pixels wide.
    const int cols = (mine.width + kCell - 1) / kCell, rows = (mine.height + kCell - 1) / kCell;
    // Marks the cells of the grid that hold at least one dark pixel, row after row in a flat list.
    auto inked = [&](const PagePixels& page) {
        std::vector<char> cells(size_t(cols * rows), 0);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const unsigned char* p = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
                // Dark means that the three channels add up to less than 384, an average below
                // 128: a grey of 100 counts with 300, a grey of 200 with 600 does not. This leaves
                // out the faint edges of smoothed letters.
                if (p[0] + p[1] + p[2] < 3 * 128)
                    cells[size_t((y / kCell) * cols + x / kCell)] = 1;
            }
        return cells;
    };
    const std::vector<char> a = inked(mine), b = inked(theirs);
    // Gives the share of the inked cells in from that have an inked cell of by at the same place
    // or next to it, corners included. With 50 inked cells of which 46 find such a neighbour the
    // result is 0.92.
    auto covered = [&](const std::vector<char>& from, const std::vector<char>& by) {
        int n = 0, near = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (!from[size_t(r * cols + c)])
                    continue;
                ++n;
                bool found = false;
                // Both loops stop at the first neighbour found, so a cell adds at most 1 to the
                // count however much ink lies around it.
                for (int dr = -1; dr <= 1 && !found; ++dr)
                    for (int dc = -1; dc <= 1 && !found; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        // The range tests come before the lookup and cut it off: without them a
                        // cell at the left edge would read the end of the row above, and one in
                        // the top row would index before the list.
                        found = rr >= 0 && rr < rows && cc >= 0 && cc < cols && by[size_t(rr * cols + cc)];
                    }
                near += found ? 1 : 0;
            }
        // A page without ink gives 0 and so fails the checks below; it also has no count to divide
        // by.
        return n ? double(near) / n : 0.0;
    };
    // Asked in both directions, as each finds another error: the first our ink where LibreOffice
    // has none, the second LibreOffice's ink that our page lacks.
    EXPECT_GE(covered(a, b), 0.9);
    EXPECT_GE(covered(b, a), 0.9);
}

// Sections whose headers python-docx unlinks from the ones before: qvwrite prints each page with
// its section's header, as LibreOffice's own PDF of the file shows them.
TEST_F(Import, SectionHeadersPrintAsLibreOfficePrintsThem)
{
    // The built program prints here, not the model in the test's own process, so the command
    // line's path from file to PDF is covered too.
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!HaveDocx() || !std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftotext") ||
        !std::filesystem::exists(program))
        GTEST_SKIP() << "python3-docx, /usr/bin/soffice, /usr/bin/pdftotext or qvwrite is missing";
    // The second section is unlinked and has its own header. The third is left linked and so takes
    // over "Beta header", while the footer is set once and goes on through the sections.
    std::ofstream(dir / "make.py") << "import sys, docx\n"
                                      "from docx.enum.section import WD_SECTION\n"
                                      "d = docx.Document()\n"
                                      "d.sections[0].header.paragraphs[0].text = 'Alpha header'\n"
                                      "d.sections[0].footer.paragraphs[0].text = 'Shared footer'\n"
                                      "d.add_paragraph('Body of the first section.')\n"
                                      "s = d.add_section(WD_SECTION.NEW_PAGE)\n"
                                      "s.header.is_linked_to_previous = False\n"
                                      "s.header.paragraphs[0].text = 'Beta header'\n"
                                      "d.add_paragraph('Body of the second section.')\n"
                                      "d.add_section(WD_SECTION.NEW_PAGE)\n"
                                      "d.add_paragraph('Body of the third section.')\n"
                                      "d.save(sys.argv[1])\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "sections.docx").string() + "'").c_str()), 0);
    // The first three folders stand in for the user's when qvwrite runs; lo takes LibreOffice's
    // output.
    for (const char* sub : {"config", "data", "run", "lo"})
        std::filesystem::create_directories(dir / sub);
    // The XDG rules want the runtime folder open to its owner alone; this call replaces the
    // permissions the folder was created with.
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    // Begins a shell command: it changes to the test folder and sets the variables for the one
    // program whose name is added after it. The closing space keeps that name apart from the last
    // variable.
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (dir / "config").string() +
                            "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
                            (dir / "data").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
    // The file is named relative to the folder the command changes to. The print is picked up
    // below as sections.docx.pdf, whereas LibreOffice drops the old ending and writes
    // sections.pdf.
    ASSERT_EQ(std::system((env + "'" + program + "' /p sections.docx >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                           "-env:UserInstallation=file://" + (dir / "profile").string() +
                           " --convert-to pdf --outdir lo sections.docx >/dev/null 2>&1").c_str()),
              0);
    // Reads a PDF as its words in order. Splitting at white space takes in line ends and form
    // feeds too, so the two programs may break lines differently, but a word missing, added or
    // moved shows as a difference.
    auto words = [&](const std::filesystem::path& pdf) {
        const std::filesystem::path txt = pdf.string() + ".txt";
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this lambda gives
        // back a list.
        EXPECT_EQ(std::system(("/usr/bin/pdftotext '" + pdf.string() + "' '" + txt.string() + "'").c_str()), 0);
        std::ifstream in(txt);
        std::vector<std::string> out;
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    };
    const std::vector<std::string> ours = words(dir / "sections.docx.pdf");
    EXPECT_EQ(ours, words(dir / "lo" / "sections.pdf"));
    // Once for the second section's own header and once for the third's, which is linked to it;
    // the body texts do not hold the word. The comparison above would also hold if both programs
    // left the header out, so the count is checked by itself.
    EXPECT_EQ(std::count(ours.begin(), ours.end(), "Beta"), 2);
}

// Paragraphs that start a new page (pageBreakBefore, also through their style) print on pages
// of their own as LibreOffice prints them, and keep doing so once saved and opened again.
TEST_F(Import, PageBreakBeforeStartsANewPage)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!HaveDocx() || !std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdfinfo") ||
        !std::filesystem::exists(program))
        GTEST_SKIP() << "python3-docx, /usr/bin/soffice, /usr/bin/pdfinfo or qvwrite is missing";
    // Makes four pages. The break before the very first paragraph adds no empty page, "Still the
    // second page" has no break and stays with the one before, and the heading gets its break from
    // the style alone.
    std::ofstream(dir / "make.py") << "import sys, docx\n"
                                      "d = docx.Document()\n"
                                      "d.add_paragraph('Opening page').paragraph_format.page_break_before = True\n"
                                      "d.add_paragraph('Second page').paragraph_format.page_break_before = True\n"
                                      "d.add_paragraph('Still the second page')\n"
                                      "d.styles['Heading 1'].paragraph_format.page_break_before = True\n"
                                      "d.add_heading('Third page', 1)\n"
                                      "d.add_paragraph('Fourth page').paragraph_format.page_break_before = True\n"
                                      "d.save(sys.argv[1])\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "breaks.docx").string() + "'").c_str()), 0);
    for (const char* sub : {"config", "data", "run", "lo"})
        std::filesystem::create_directories(dir / sub);
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (dir / "config").string() +
                            "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
                            (dir / "data").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
    // Reads the page count from pdfinfo's "Pages:" line. It stays at -1 if the command does not
    // start or prints no such line, so a missing PDF cannot pass for a page count.
    auto pages = [](const std::filesystem::path& pdf) {
        int n = -1;
        if (FILE* p = popen(("/usr/bin/pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, p))
                if (std::string_view(line).starts_with("Pages:"))
                    n = std::atoi(line + 6);
            pclose(p);
        }
        return n;
    };
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                           "-env:UserInstallation=file://" + (dir / "profile").string() +
                           " --convert-to pdf --outdir lo breaks.docx >/dev/null 2>&1").c_str()),
              0);
    // LibreOffice's count is tied to 4 first and then serves as the measure for the three other
    // prints.
    const int theirs = pages(dir / "lo" / "breaks.pdf");
    EXPECT_EQ(theirs, 4);
    ASSERT_EQ(std::system((env + "'" + program + "' /p breaks.docx >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(pages(dir / "breaks.docx.pdf"), theirs);
    // The saved file is printed by both programs: by qvwrite to show that its own reader finds the
    // breaks again, by LibreOffice to show that they were written in a form others understand.
    Doc doc = Open(dir / "breaks.docx");
    ASSERT_TRUE(doc);
    DocxExporter exporter(doc.get(), (dir / "saved.docx").u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    ASSERT_EQ(std::system((env + "'" + program + "' /p saved.docx >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(pages(dir / "saved.docx.pdf"), theirs);
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless "
                           "-env:UserInstallation=file://" + (dir / "profile").string() +
                           " --convert-to pdf --outdir lo saved.docx >/dev/null 2>&1").c_str()),
              0);
    EXPECT_EQ(pages(dir / "lo" / "saved.pdf"), theirs);
}

// PAGE fields in body paragraphs print the number of the page they stand on, as LibreOffice
// prints them (they printed empty: "Page  of 2").
TEST_F(Import, BodyPageFieldsPrintTheirPagesNumber)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!HaveDocx() || !std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists(program))
        GTEST_SKIP() << "python3-docx, /usr/bin/pdftotext or qvwrite is missing";
    // kPythonField brings the Python function field that the script calls. The four backslashes
    // become two in the script and one in the field code, which then reads PAGE \* ArabicDash. The
    // page break sits at the end of the first paragraph, so the second begins page 2.
    std::ofstream(dir / "make.py") << "import sys, docx\n"
                                      "from docx.enum.text import WD_BREAK\n"
                                      << kPythonField
                                      << "d = docx.Document()\n"
                                      "p = d.add_paragraph('First ')\n"
                                      "field(p, 'PAGE')\n"
                                      "p.add_run(' end')\n"
                                      "p.add_run().add_break(WD_BREAK.PAGE)\n"
                                      "p = d.add_paragraph('Second ')\n"
                                      "field(p, 'PAGE \\\\* ArabicDash')\n"
                                      "p.add_run(' end')\n"
                                      "d.save(sys.argv[1])\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "pages.docx").string() + "'").c_str()), 0);
    for (const char* sub : {"config", "data", "run"})
        std::filesystem::create_directories(dir / sub);
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (dir / "config").string() +
                            "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_DATA_HOME='" +
                            (dir / "data").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p pages.docx >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + (dir / "pages.docx.pdf").string() + "' '" + (dir / "pages.txt").string() + "'").c_str()), 0);
    std::ifstream in(dir / "pages.txt");
    // pdftotext closes a page with a form feed, and each one opens a new entry here: two pages
    // give three entries, the last of them empty, which is why the size is only checked to be at
    // least 2. Line ends are dropped, so a page's lines are joined without a space.
    std::vector<std::string> pages(1);
    for (char c; in.get(c);) {
        if (c == '\f')
            pages.emplace_back();
        else if (c != '\n')
            pages.back().push_back(c);
    }
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0], "First 1 end");
    // The field's format switch puts the number between dashes, so the second page shows "- 2 -"
    // where the plain field of the first shows "1".
    EXPECT_EQ(pages[1], "Second - 2 - end");
}

// python3-docx's list styles open as labelled paragraphs that count as LibreOffice counts them:
// a numbered list goes on counting past a bullet list between and into another instance of its
// definition, a list of another definition and an instance that overrides the start begin their
// own counts; both print the same numbers before the same items, and the labels go
// out as numbering again.
TEST_F(Import, PythonDocxListsCountAsLibreOfficeCounts)
{
    if (!HaveDocx())
        GTEST_SKIP() << "python3-docx is not installed (/usr/bin/python3 -c 'import docx' fails)";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_lists_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    Doc doc = Open(dir / "lists.docx");
    ASSERT_TRUE(doc);
    CTextBody* body = doc->GetMainBody();
    // Paragraph, label text (empty: no label).
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"Numbers follow.", u""},  {u"first item", u"1."}, {u"second item", u"2."}, {u"third item", u"3."},
        {u"Bullets follow.", u""},  {u"dot one", u"*"},     {u"dot two", u"*"},      {u"fourth item", u"4."},
        {u"inner item", u"1."},     {u"fifth item", u"5."}, {u"again one", u"1."},   {u"again two", u"2."}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // A list label is the first thing in its paragraph, so looking at the paragraph's start is
        // enough to tell whether it has one.
        const int start = body->ParagraphStart(int(i));
        GField* label = body->GetListFieldAt(start);
        if (expected[i].second.empty()) {
            EXPECT_EQ(label, nullptr);
            continue;
        }
        ASSERT_NE(label, nullptr);
        const std::u16string shown = label->GetText(0);
        if (expected[i].second == u"*") {
            // Which character the bullet is depends on the definition, so only its length is
            // checked.
            EXPECT_EQ(shown.size(), 1u) << "a bullet";
        } else {
            EXPECT_EQ(shown, expected[i].second);
        }
    }
    // The printed numbers stand before their items as in LibreOffice's print of the file.
    auto numbered = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string number, word;
            if (words >> number >> word && !number.empty() && number.back() == '.' &&
                std::all_of(number.begin(), number.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
                out.push_back(number + " " + word);
        }
        return out;
    };
    // The "-" sends the text to the pipe instead of a file, and it is read in blocks until fread
    // returns 0. If nothing can be read the text is empty, and the comparison with the expected
    // labels fails.
    auto pdfText = [](const std::filesystem::path& pdf) {
        std::string text;
        if (FILE* p = popen(("/usr/bin/pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        return text;
    };
    // LibreOffice's print of a file into the folder lo.
    auto libreOffice = [&](const std::filesystem::path& file) {
        // The status of the run is not looked at: without a PDF the text is empty and the caller's
        // comparison fails. The output takes the name of the input, so lists.docx and saved.docx
        // do not overwrite each other's print in lo.
        const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
        std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
                     " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + file.string() +
                     "' >/dev/null 2>&1")
                        .c_str());
        return pdfText(dir / "lo" / (file.stem().string() + ".pdf"));
    };
    // The printed checks are left out one by one when a tool is missing, while those on the model
    // still run. LibreOffice's print counts only if pdftotext is there to read it.
    const bool printers = std::system("test -x /usr/bin/pdftotext") == 0;
    const bool office = printers && std::system("test -x /usr/bin/soffice") == 0;
    const std::vector<std::string> want = {"1. first", "2. second", "3. third", "4. fourth",
                                           "1. inner", "5. fifth",  "1. again", "2. again"};
    if (printers) {
        const std::filesystem::path pdf = dir / "ours.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string ours = pdfText(pdf);
        EXPECT_EQ(numbered(ours), want) << ours;
        if (office) {
            const std::string theirs = libreOffice(dir / "lists.docx");
            EXPECT_EQ(numbered(theirs), want) << theirs;
        }
    }
    // Saved and opened again: the same labels before the same paragraphs; LibreOffice prints
    // the saved file with the same numbers.
    const std::filesystem::path saved = dir / "saved.docx";
    // Saves after the printing above, from the same document.
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    if (office) {
        const std::string theirs = libreOffice(saved);
        EXPECT_EQ(numbered(theirs), want) << theirs;
    }
    if (std::system("test -x /usr/bin/unzip") == 0) {
        // The restarted count is an instance of the definition overriding the first level's start;
        // the instances follow the definitions, as the schema orders them.
        std::string part;
        if (FILE* p = popen(("/usr/bin/unzip -p '" + saved.string() + "' word/numbering.xml").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                part.append(buffer, n);
            pclose(p);
        }
        // Compares the exact characters of the part, so attribute order and spacing in the
        // exporter's output matter here.
        EXPECT_NE(part.find("<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>"),
                  std::string::npos)
            << part;
        // The last definition must begin before the first instance. The space after "w:num" keeps
        // the search from stopping at longer names such as w:numbering or w:numFmt.
        EXPECT_LT(part.rfind("<w:abstractNum "), part.find("<w:num "));
    }
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Compares with the first document and not with the table above, so a bullet has to come
        // back as the same character.
        GField* before = body->GetListFieldAt(body->ParagraphStart(int(i)));
        GField* after = again->GetMainBody()->GetListFieldAt(again->GetMainBody()->ParagraphStart(int(i)));
        // Either both paragraphs have a label or neither has; after this the check of before is
        // enough for after as well.
        ASSERT_EQ(after == nullptr, before == nullptr);
        if (before) {
            EXPECT_EQ(std::u16string(after->GetText(0)), std::u16string(before->GetText(0)));
        }
    }
}

// LibreOffice's lists (two levels, a bullet list between, a second list of the same style)
// print with the numbers LibreOffice prints for the same file.
TEST_F(Import, LibreOfficeListsPrintWithLibreOfficesNumbers)
{
    if (std::system("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext") != 0)
        GTEST_SKIP() << "LibreOffice or pdftotext is missing";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_lists_fodt.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
    // The format goes to the shell in quotes, because the name of the Word filter has spaces in
    // it.
    auto soffice = [&](const std::string& format, const std::filesystem::path& file) {
        std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
                     " --headless --convert-to '" + format + "' --outdir '" + dir.string() + "' '" + file.string() +
                     "' >/dev/null 2>&1")
                        .c_str());
    };
    // The list is turned into a docx first and the PDF is made from that docx, not from the flat
    // ODF, so both programs print the very same file.
    soffice("docx:MS Word 2007 XML", dir / "lists.fodt");
    // The helper does not report a failed run, so the file itself is checked before it is used.
    ASSERT_TRUE(std::filesystem::exists(dir / "lists.docx"));
    soffice("pdf", dir / "lists.docx");
    Doc doc = Open(dir / "lists.docx");
    ASSERT_TRUE(doc);
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    // Each printed line without its spaces, where it opens with a number or letter label.
    auto labelled = [](const std::filesystem::path& pdf) {
        std::string text;
        if (FILE* p = popen(("/usr/bin/pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        std::vector<std::string> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // The form feed goes too, since it stands in front of the first line of a following
            // page and would hide the label there.
            line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\f'; }),
                       line.end());
            // Here n is the length of the label without its closing sign: a run of digits, or one
            // small letter. "12.x" gives 2 and is kept, "a)twoa" gives 1 and is kept, "one" gives
            // 1 but has an "n" next and is dropped.
            size_t n = 0;
            while (n < line.size() && line[n] >= '0' && line[n] <= '9')
                ++n;
            if (n == 0 && !line.empty() && line[0] >= 'a' && line[0] <= 'z')
                n = 1;
            if (n > 0 && n < line.size() && (line[n] == '.' || line[n] == ')'))
                out.push_back(line);
        }
        return out;
    };
    // Starts with the first list and its lettered second level, which does not disturb the count
    // to 3, and then the second list with a count of its own. The bullet items have no such label
    // and are missing.
    const std::vector<std::string> want = {"1.one", "2.two", "a)twoa", "b)twob", "3.three", "1.again", "2.more"};
    // Checks LibreOffice's print against the fixed list first, so a failure here points to the
    // peer or the script, and one in the next line to our print.
    EXPECT_EQ(labelled(dir / "lists.pdf"), want);
    EXPECT_EQ(labelled(ours), want);
}

// Numbering instances that give a level anew or start it at another number print with
// LibreOffice's labels; the item after them, of the plain instance, counts on from that instance
// (LibreOffice counts on over the restarted one). Saved, LibreOffice prints our labels.
TEST_F(Import, LevelOverridesPrintWithLibreOfficesLabels)
{
    if (!HaveDocx() || std::system("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext") != 0)
        GTEST_SKIP() << "python3-docx, LibreOffice or pdftotext is missing";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_overrides_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
    // "label word" of each printed line that opens with a label ending in "." or ")".
    auto labelled = [](const std::filesystem::path& pdf) {
        std::string text;
        if (FILE* p = popen(("/usr/bin/pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        std::vector<std::string> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string label, word;
            if (words >> label >> word && label.size() > 1 && (label.back() == '.' || label.back() == ')'))
                out.push_back(label + " " + word);
        }
        return out;
    };
    // The folder is chosen by the caller, which keeps the print of the given file apart from that
    // of the saved one.
    auto libreOffice = [&](const std::filesystem::path& file, const std::string& folder) {
        std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
                     " --headless --convert-to pdf --outdir '" + (dir / folder).string() + "' '" + file.string() +
                     "' >/dev/null 2>&1")
                        .c_str());
        return labelled(dir / folder / (file.stem().string() + ".pdf"));
    };
    Doc doc = Open(dir / "overrides.docx");
    ASSERT_TRUE(doc);
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    // The last item goes back to the plain instance: alpha and beta were its 1 and 2, so eta is 3,
    // although the restarted instance has meanwhile reached 6.
    const std::vector<std::string> want = {"1. alpha", "2. beta", "I) gamma", "II) delta",
                                           "5. epsilon", "6. zeta", "3. eta"};
    EXPECT_EQ(labelled(ours), want);
    std::vector<std::string> theirs = libreOffice(dir / "overrides.docx", "lo");
    // Must hold before the last entry is read and removed, as an empty list has none.
    ASSERT_EQ(theirs.size(), want.size());
    // The single known difference is pinned down by itself and then taken off, so that the other
    // six labels can be compared as they are.
    EXPECT_EQ(theirs.back(), "7. eta");
    theirs.pop_back();
    EXPECT_EQ(theirs, std::vector<std::string>(want.begin(), want.end() - 1));
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    // LibreOffice printed "7. eta" from the given file but has to print "3. eta" from ours, so the
    // saved numbering must spell out our count in a way that it follows.
    EXPECT_EQ(libreOffice(saved, "lo-saved"), want);
}

// A definition that names a numbering style takes that style's levels: the labels are those
// LibreOffice prints, and come back after a save.
TEST_F(Import, ListsOfANumberingStylePrintWithLibreOfficesLabels)
{
    if (std::system("test -x /usr/bin/soffice && test -x /usr/bin/pdftotext") != 0)
        GTEST_SKIP() << "LibreOffice or pdftotext is missing";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_stylelink_docx.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    // This print becomes stylelink.pdf in dir; our own go to ours.pdf and back.pdf beside it. A
    // failed run leaves no PDF and shows in the first comparison.
    std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                 (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" + dir.string() + "' '" +
                 (dir / "stylelink.docx").string() + "' >/dev/null 2>&1")
                    .c_str());
    // "label word" of each printed line that opens with a label ending in ")".
    auto labelled = [](const std::filesystem::path& pdf) {
        std::string text;
        if (FILE* p = popen(("/usr/bin/pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        std::vector<std::string> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string label, word;
            if (words >> label >> word && label.size() > 1 && label.back() == ')')
                out.push_back(label + " " + word);
        }
        return out;
    };
    // The inner item has a level of its own, so the outer count goes on from B to C across it.
    const std::vector<std::string> want = {"A) one", "B) two", "(i) inner", "C) three"};
    EXPECT_EQ(labelled(dir / "stylelink.pdf"), want);
    Doc doc = Open(dir / "stylelink.docx");
    ASSERT_TRUE(doc);
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    EXPECT_EQ(labelled(ours), want);
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    // The round trip is judged by our own reader and print here: the levels taken from the style
    // must still give the same labels once they have been written and read again.
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    const std::filesystem::path back = dir / "back.pdf";
    ASSERT_TRUE(again->SavePdf(CString(back.u16string().c_str())));
    EXPECT_EQ(labelled(back), want);
}

// A numbered list that goes on in a table's cells and after the table counts on across them,
// as LibreOffice counts and prints it (the model counts per body: the item after the table read
// 3, the cells' items 1).
TEST_F(Import, AListCountsOnThroughATablesCells)
{
    if (!HaveDocx())
        GTEST_SKIP() << "python3-docx is not installed (/usr/bin/python3 -c 'import docx' fails)";
    // Six paragraphs share one list style: two before the table, one in each of its two cells and
    // two after it. Read in this order they should count from 1 to 6.
    std::ofstream(dir / "make.py") << "import sys, docx\n"
                                      "d = docx.Document()\n"
                                      "for t in ('alpha', 'beta'):\n"
                                      "    d.add_paragraph(t, style='List Number')\n"
                                      "table = d.add_table(rows=1, cols=2)\n"
                                      "for cell, t in zip(table.rows[0].cells, ('gamma', 'delta')):\n"
                                      "    cell.paragraphs[0].text = t\n"
                                      "    cell.paragraphs[0].style = d.styles['List Number']\n"
                                      "d.add_paragraph('epsilon', style='List Number')\n"
                                      "d.add_paragraph('zeta', style='List Number')\n"
                                      "d.save(sys.argv[1])\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / "cells.docx").string() + "'").c_str()), 0);
    Doc doc = Open(dir / "cells.docx");
    ASSERT_TRUE(doc);
    // Each label as it shows, in reading order: the main text's, a table's cells' in line.
    std::vector<std::u16string> labels;
    // A std::function, because the lambda calls itself by name for the cells. It goes through a
    // body position by position, notes a label where it meets one and on a table goes down into
    // the cells before it moves on, so the labels come in reading order.
    std::function<void(CTextBody*)> walk = [&](CTextBody* body) {
        for (int i = 0; i < body->GetTextLength(); ++i) {
            if (GField* label = body->GetListFieldAt(i))
                labels.push_back(label->GetText(0));
            if (GField* f = body->GetTableFieldAt(i))
                for (TableRow* row : static_cast<GFieldTable*>(f)->m_pTable->m_rows)
                    for (CTableItem* item : row->m_items)
                        if (item->m_nKind == CTableItem::RealCell && item->GetCell()->GetContent())
                            walk(item->GetCell()->GetContent()->GetBody());
        }
    };
    walk(doc->GetMainBody());
    // 3 and 4 come from the cells and 5 from the paragraph after the table, so the order shows
    // that the count goes into the table and out of it again.
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"1.", u"2.", u"3.", u"4.", u"5.", u"6."}));
    // Saved and opened again, the items keep their numbers.
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    // The walk appends to the list, so the labels of the first document have to go first.
    labels.clear();
    walk(again->GetMainBody());
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"1.", u"2.", u"3.", u"4.", u"5.", u"6."}));
    // Returns rather than skips, as the checks on the model have already been made.
    if (!std::filesystem::exists("/usr/bin/soffice") || !std::filesystem::exists("/usr/bin/pdftotext"))
        return;
    // Collects the words made of digits and a closing dot. They are sorted because pdftotext may
    // give the cells in another order for each program, so this shows which numbers were printed
    // but not beside which item.
    auto numbers = [](const std::filesystem::path& pdf) {
        std::string text;
        if (FILE* p = popen(("/usr/bin/pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
            char buffer[4096];
            while (size_t n = fread(buffer, 1, sizeof buffer, p))
                text.append(buffer, n);
            pclose(p);
        }
        std::vector<std::string> out;
        std::istringstream words(text);
        for (std::string w; words >> w;)
            if (w.size() >= 2 && w.back() == '.' && std::all_of(w.begin(), w.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
                out.push_back(w);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                 (dir / "lo-profile").string() + " --headless --convert-to pdf --outdir '" + (dir / "lo").string() +
                 "' cells.docx >/dev/null 2>&1")
                    .c_str());
    const std::filesystem::path ours = dir / "ours.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(ours.u16string().c_str())));
    const std::vector<std::string> theirs = numbers(dir / "lo" / "cells.pdf");
    // Sorting works on text, where "10." would come before "2."; with six items the order is the
    // same as by number.
    EXPECT_EQ(theirs, (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "6."}));
    EXPECT_EQ(numbers(ours), theirs);
}

// A file LibreOffice writes from flat ODF with tracked changes, a comment, fields and a table with
// a horizontal span: changes arrive accepted (the insertion's words come, the deletion's stay
// out), the commented words come without the comment, the date, link and figure number are
// objects, and the wide cell spans two of the grid's columns.
TEST_F(Import, LibreOfficeChangesCommentsFieldsAndSpansOpen)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    // The insertion's word "added" stands in the paragraph between its two marks, while the
    // deleted "gone" is kept in the list of changes and the paragraph has just a mark for it. The
    // table's first row has a cell over two columns followed by a covered one.
    std::ofstream(dir / "peer.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:automatic-styles>"
           "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
           "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
           "</number:date-style></office:automatic-styles><office:body><office:text><text:tracked-changes>"
           "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>A</dc:creator>"
           "<dc:date>2024-01-01T00:00:00</dc:date></office:change-info></text:insertion></text:changed-region>"
           "<text:changed-region text:id=\"ct2\"><text:deletion><office:change-info><dc:creator>A</dc:creator>"
           "<dc:date>2024-01-01T00:00:00</dc:date></office:change-info><text:p>gone</text:p></text:deletion>"
           "</text:changed-region></text:tracked-changes>"
           "<text:p>Kept <text:change-start text:change-id=\"ct1\"/>added<text:change-end text:change-id=\"ct1\"/> "
           "text<text:change text:change-id=\"ct2\"/> end</text:p>"
           "<text:p>Commented <office:annotation office:name=\"c1\"><dc:creator>A</dc:creator><text:p>the remark</text:p>"
           "</office:annotation>words<office:annotation-end office:name=\"c1\"/> here</text:p>"
           "<text:p>Date <text:date style:data-style-name=\"N1\" text:date-value=\"2024-03-05\" text:fixed=\"true\">"
           "2024-03-05</text:date> link <text:a xlink:type=\"simple\" xlink:href=\"http://example.org/\">site</text:a> "
           "figure <text:sequence text:ref-name=\"refFigure0\" text:name=\"Figure\" text:formula=\"ooow:Figure+1\" "
           "style:num-format=\"1\">1</text:sequence> done</text:p>"
           "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"3\"/><table:table-row>"
           "<table:table-cell table:number-columns-spanned=\"2\"><text:p>wide</text:p></table:table-cell>"
           "<table:covered-table-cell/><table:table-cell><text:p>c1</text:p></table:table-cell></table:table-row>"
           "<table:table-row><table:table-cell><text:p>a2</text:p></table:table-cell><table:table-cell><text:p>b2</text:p>"
           "</table:table-cell><table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row></table:table>"
           "<text:p>After</text:p></office:text></office:body></office:document>";
    const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/soffice --headless -env:UserInstallation=file://" +
                            (dir / "profile").string() +
                            " --convert-to 'docx:MS Word 2007 XML' --outdir . peer.fodt >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Doc doc(new CWDocument);
    // Kept in a variable of its own because the table is asked of the importer after the import.
    DocxImporter importer(doc.get(), (dir / "peer.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    CTextBody* main = doc->GetMainBody();
    const FlowText flow(main);
    // The typed label before the figure number is the caption's (in its own case); the link
    // keeps its words (this document has no field control to make link cells).
    EXPECT_EQ(flow.text, u"Kept added text end\rCommented words here\rDate \x01 link site \x01 done\r"
                         u"wide\rc1\ra2\rb2\rc2\rAfter\r\f");
    EXPECT_EQ(flow.text.find(u"gone"), std::u16string::npos);
    EXPECT_EQ(flow.text.find(u"remark"), std::u16string::npos);
    // The two objects: a date and the figure's caption, which shows "figure 1".
    std::vector<GField*> fields;
    // Gathers the objects in reading order, each from the body that owns its character. A mark
    // without a field is passed over and then shows as a wrong count below.
    for (size_t i = 0; i < flow.text.size(); ++i)
        if (flow.text[i] == u'\x01')
            if (GField* f = flow.from[i].first->GetFieldAt(flow.from[i].second))
                fields.push_back(f);
    // Must hold before the two entries are read by index.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->m_nKind, GField::DateTime);
    EXPECT_EQ(fields[1]->m_nKind, GField::Caption);
    // The label keeps the space typed after it and its small letter, although the sequence in the
    // file is named "Figure".
    EXPECT_EQ(std::u16string(static_cast<GCaption*>(fields[1])->m_strLabel.View()), u"figure ");
    CTable* table = importer.LastBuiltTableForTesting();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 2);
    // A span across columns is one wider item and leaves no reference behind, so the first row has
    // two items against three in the second. A merge downwards is different: it does leave a
    // reference in the row below.
    ASSERT_EQ(table->GetRow(0)->m_items.size(), 2u);
    ASSERT_EQ(table->GetRow(1)->m_items.size(), 3u);
    const int wide = table->GetRow(0)->m_items[0]->GetWidth();
    // The wide cell must be as broad as the two below it together, with 1 unit allowed for
    // rounding.
    EXPECT_NEAR(wide, table->GetRow(1)->m_items[0]->GetWidth() + table->GetRow(1)->m_items[1]->GetWidth(), 1);
    EXPECT_TRUE(table->CheckGrid());
}
