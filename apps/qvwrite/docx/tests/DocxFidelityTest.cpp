// Documents other programs write (python-docx here, or a package written by hand), opened as the
// program opens them and compared as a dump of their layout: each test shows one way real files
// printed otherwise than their XML says.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/docx/DocxTableBuilder.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "libs/pagefx/background/PageBackground.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace docxtest;

namespace {

class Fidelity : public LayoutImport {
protected:
    static bool HavePythonDocx()
    {
        return std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0;
    }

    // name.docx as the python lines make it from `d`, a docx.Document whose Normal style uses
    // the layout test font at 10 pt.
    std::filesystem::path Make(const std::string& name, const std::string& lines)
    {
        const std::filesystem::path file = dir / (name + ".docx");
        std::ofstream(dir / "make.py") << "import sys, docx\n"
                                          "from docx.shared import Pt, Mm\n"
                                       << kPythonField
                                       << "d = docx.Document()\n"
                                          "d.styles['Normal'].font.name = 'QV Layout Test'\n"
                                          "d.styles['Normal'].font.size = Pt(10)\n"
                                       << lines << "d.save(sys.argv[1])\n";
        const std::string command =
            "/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << lines;
        return file;
    }

    // Opened through the document's own open, as the program opens it (laid out and paginated).
    Doc OpenLaidOut(const std::filesystem::path& file)
    {
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return doc;
    }
};

} // namespace

// A table before the first paragraph opens the first section: the section used to open at the
// paragraph after the table, which broke the page there and printed that paragraph on a page of
// its own (the blank second page of many small files).
TEST_F(Fidelity, ATableBeforeTheFirstParagraphBreaksNoPage)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("first", "t = d.add_table(rows=1, cols=2)\n"
                                        "t.cell(0, 0).text = 'cell'\n"
                                        "d.add_paragraph('after')\n"));
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 317-1842 [table]\n"
                                     "  49 317-1842 after\n");
}

// A table's paragraph may take lines that hold nothing before the line that holds the table,
// pushed down past a frame that leaves it no room beside it. Breaking a paragraph stopped at the
// first line that took nothing, so the rest stayed on that line under the frame: the tables
// and text after it printed over each other (and most of a calendar's text was lost).
TEST_F(Fidelity, TablesAfterATableKeepTheirLinesAndTheTextBetween)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("tables", "d.add_table(rows=2, cols=2).style = 'Table Grid'\n"
                                         "d.add_paragraph('between')\n"
                                         "t = d.add_table(rows=1, cols=1)\n"
                                         "t.style = 'Table Grid'\n"
                                         "c = t.cell(0, 0)\n"
                                         "c.paragraphs[0].text = 'before'\n"
                                         "c.add_table(rows=1, cols=1).cell(0, 0).text = 'inner'\n"
                                         "c.add_paragraph('after')\n"
                                         "d.add_paragraph('end')\n"));
    // As printing lays it out: the tables and paragraphs follow each other, the second table's
    // row as tall as its cell's paragraphs and the table in it (which has no style of its own,
    // so no lines: it takes nothing of its cell's table, as LibreOffice shows it).
    doc->LayoutAllBodies();
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 317-1842 [table]\n"
                                     "  77 317-1842 between\n"
                                     "  153 317-1842 [table]\n"
                                     "  300 317-1842 end\n");
}

// A table in a table's cell stands in the cell's text between the paragraphs around it, so the
// cell and its row grow by the inner rows. It stood in a frame at the page's top corner, which
// gave the cell no height: a document of nested tables printed every table over the others.
TEST_F(Fidelity, ATableInACellStandsInItsTextAndTheRowGrowsByIt)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("nested", "t = d.add_table(rows=1, cols=1)\n"
                                         "t.style = 'Table Grid'\n"
                                         "c = t.cell(0, 0)\n"
                                         "c.paragraphs[0].text = 'before'\n"
                                         "n = c.add_table(rows=3, cols=2)\n"
                                         "n.style = 'Table Grid'\n"
                                         "for r in range(3):\n"
                                         "    for k in range(2):\n"
                                         "        n.cell(r, k).text = 'in%d%d' % (r, k)\n"
                                         "c.add_paragraph('after')\n"
                                         "d.add_paragraph('end')\n"));
    // As printing lays it out.
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_NE(main->GetTableFieldAt(0), nullptr);
    CTable* outer = static_cast<GFieldTable*>(main->GetTableFieldAt(0))->m_pTable;
    ASSERT_EQ(outer->GetRowCount(), 1);
    CTextBody* cell = outer->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    ASSERT_NE(cell->GetTableFieldAt(7), nullptr) << "the inner table is an object of the cell's text";
    CTable* inner = static_cast<GFieldTable*>(cell->GetTableFieldAt(7))->m_pTable;
    ASSERT_EQ(inner->GetRowCount(), 3);
    std::string rows;
    for (int r = 0; r < inner->GetRowCount(); ++r)
        rows += std::to_string(inner->GetRow(r)->m_nHeight) + " ";
    // The cell's lines: the inner table's line is as tall as its three rows and their lines
    // (each row a line and its thin top line's room, the last its bottom line's too); the empty
    // paragraph that must end a cell's table and "after" follow below it.
    EXPECT_EQ(rows + "\n" + DumpFrameLines(cell, 0, "  "), "37 37 39 \n"
                                                             "  0 -19-1467 before\n"
                                                             "  35 -19-1467 [table]\n"
                                                             "  149 -19-1467 \n"
                                                             "  185 -19-1467 after\n");
    // The outer row holds the cell's lines, and the text after the table stands below it.
    EXPECT_EQ(outer->GetRow(0)->m_nHeight, 224);
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 317-1842 [table]\n"
                                     "  225 317-1842 end\n");
    EXPECT_TRUE(doc->frames.empty() || std::none_of(doc->frames.begin(), doc->frames.end(), [](CFrame* f) {
        return f->contentBody && f->contentBody->kind == CTextBody::FrameBody;
    })) << "no frame holds the inner table";
}

// Word ends a cell whose last block is a table with an empty paragraph, and lays that paragraph
// out at no height: the cell is as high as its text and the table. It took a line of its own
// (the rows of forms built of nested tables grew a line each, and their pages ran over). A
// table's own line is as high as its rows, without the descent of its paragraph mark's font.
TEST_F(Fidelity, ACellsClosingEmptyParagraphAfterATableTakesNoRoom)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    struct Case {
        const char* tail;
        const char* cellLines;
        const char* page;
    } cases[] = {
        // Lines of 40.6: the inner table's line is its row's 40.6 and the table's 1 below it.
        {"", "  0 -19-1467 top\n  41 -19-1467 [table]\n  82 -19-1467 \n",
         "page 1\n  0 317-1842 [table]\n  83 317-1842 after\n"},
        {"tail", "  0 -19-1467 top\n  41 -19-1467 [table]\n  82 -19-1467 tail\n",
         "page 1\n  0 317-1842 [table]\n  123 317-1842 after\n"},
    };
    for (const Case& c : cases) {
        Doc doc = OpenLaidOut(Make("closing", std::string("d.styles['Normal'].paragraph_format.space_after = Pt(0)\n"
                                                          "c = d.add_table(rows=1, cols=1).cell(0, 0)\n"
                                                          "c.paragraphs[0].text = 'top'\n"
                                                          "c.add_table(rows=1, cols=1).cell(0, 0).text = 'inner'\n"
                                                          "c.paragraphs[-1].text = '") +
                                                  c.tail + "'\nd.add_paragraph('after')\n"));
        doc->LayoutAllBodies();
        GField* field = doc->GetMainBody()->GetTableFieldAt(0);
        ASSERT_NE(field, nullptr);
        CTextBody* cell = static_cast<GFieldTable*>(field)->m_pTable->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
        EXPECT_EQ(DumpFrameLines(cell, 0, "  "), c.cellLines) << c.tail;
        EXPECT_EQ(LayoutDump(doc.get()), c.page) << c.tail;
    }
}

// A table in a cell goes out in its cell again when the document is saved as .docx.
TEST_F(Fidelity, ATableInACellSurvivesADocxSave)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("nestedsave", "c = d.add_table(rows=1, cols=1).cell(0, 0)\n"
                                             "c.paragraphs[0].text = 'before'\n"
                                             "n = c.add_table(rows=2, cols=1)\n"
                                             "n.cell(1, 0).text = 'inner'\n"
                                             "c.add_paragraph('after')\n"));
    auto innerOf = [](CWDocument* d) -> CTable* {
        GField* f = d->GetMainBody()->GetTableFieldAt(0);
        if (!f)
            return nullptr;
        CTextBody* cell = static_cast<GFieldTable*>(f)->m_pTable->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
        GField* g = cell->GetTableFieldAt(7);
        return g ? static_cast<GFieldTable*>(g)->m_pTable : nullptr;
    };
    InstallDocxWriter();
    const std::filesystem::path saved = dir / "nested-again.docx";
    ASSERT_TRUE(doc->OnSaveDocument(CString(saved.u16string().c_str())));
    CWDocument::docxWriter = nullptr;
    Doc again = OpenLaidOut(saved);
    ASSERT_NE(innerOf(again.get()), nullptr);
    EXPECT_EQ(innerOf(again.get())->GetRowCount(), 2);
    EXPECT_EQ(innerOf(again.get())->GetRow(1)->m_items[0]->GetCell()->GetContent()->GetBody()->GetText(), u"inner\r\f");
}

// Saved in the program's own form and opened again, a table in a cell (and one in its cell)
// keeps its rows and text: the file kept the tables of its bodies only, so an inner table came
// back as a "Table" caption. A document whose cells hold no table writes the stream of that
// record empty, as before.
TEST_F(Fidelity, ATableInACellSurvivesTheNativeFile)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    auto tableIn = [](CTextBody* body) -> CTable* {
        for (int k = 0; body && k < body->fields.GetCount(); ++k)
            if (body->fields[k]->m_nKind == GField::Table)
                return static_cast<GFieldTable*>(body->fields[k])->m_pTable;
        return nullptr;
    };
    auto cellText = [](CTable* t, int row, int item) -> CTextBody* {
        return t ? t->GetRow(row)->m_items[item]->GetCell()->GetContent()->GetBody() : nullptr;
    };
    auto newData = [](const std::filesystem::path& file) {
        std::vector<BYTE> out;
        IStorage* storage = nullptr;
        if (FAILED(StgOpenStorage(file.u16string().c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                                  &storage)))
            return out;
        IStream* stream = nullptr;
        if (SUCCEEDED(storage->OpenStream(u"NEWDATASTREAM", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            BYTE buf[4096];
            ULONG got = 0;
            while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0)
                out.insert(out.end(), buf, buf + got);
            stream->Release();
        }
        storage->Release();
        return out;
    };
    struct Case {
        const char* name;
        const char* lines;
        bool nested;
    };
    const Case cases[] = {
        {"nestednative", "t = d.add_table(rows=1, cols=2)\n"
                         "t.cell(0, 1).text = 'right'\n"
                         "c = t.cell(0, 0)\n"
                         "c.paragraphs[0].text = 'before'\n"
                         "n = c.add_table(rows=2, cols=2)\n"
                         "for r in range(2):\n"
                         "    for k in range(2):\n"
                         "        n.cell(r, k).text = 'in%d%d' % (r, k)\n"
                         "n.cell(1, 1).add_table(rows=1, cols=1).cell(0, 0).text = 'deepest'\n"
                         "c.add_paragraph('after')\n"
                         "d.add_paragraph('end')\n",
         true},
        {"flatnative", "t = d.add_table(rows=2, cols=2)\n"
                       "t.cell(1, 1).text = 'flat'\n"
                       "d.add_paragraph('end')\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = OpenLaidOut(Make(c.name, c.lines));
        const std::filesystem::path native = dir / (std::string(c.name) + ".qzw");
        doc->typeCode = CWDocument::NativeType;
        ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
        Doc copy = OpenLaidOut(native);
        CTable* outer = tableIn(copy->GetMainBody());
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(copy->GetMainBody()->GetText(), doc->GetMainBody()->GetText());
        if (!c.nested) {
            EXPECT_EQ(cellText(outer, 1, 1)->GetText(), u"flat\r\f");
            EXPECT_TRUE(newData(native).empty()) << "no cell holds a table: nothing more is written";
            continue;
        }
        EXPECT_FALSE(newData(native).empty());
        EXPECT_EQ(cellText(outer, 0, 1)->GetText(), u"right\r\f");
        CTextBody* cell = cellText(outer, 0, 0);
        EXPECT_EQ(DumpChars(cell, 0, cell->GetTextLength()), "before[table]after");
        CTable* inner = tableIn(cell);
        ASSERT_NE(inner, nullptr) << "the inner table is a table of the cell's text again";
        ASSERT_EQ(inner->GetRowCount(), 2);
        ASSERT_EQ(inner->GetRow(1)->m_items.size(), 2u);
        EXPECT_EQ(cellText(inner, 0, 0)->GetText(), u"in00\r\f");
        EXPECT_EQ(cellText(inner, 1, 0)->GetText(), u"in10\r\f");
        CTable* deepest = tableIn(cellText(inner, 1, 1));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(cellText(deepest, 0, 0)->GetText(), u"deepest\r\f");
        // Laid out again, the row holds the inner table as it did before the save.
        doc->LayoutAllBodies();
        copy->LayoutAllBodies();
        EXPECT_EQ(LayoutDump(copy.get()), LayoutDump(doc.get()));
        EXPECT_EQ(outer->GetRow(0)->m_nHeight, tableIn(doc->GetMainBody())->GetRow(0)->m_nHeight);
        // The record cut short is damage: the open fails and keeps nothing.
        std::vector<BYTE> cut = newData(native);
        ASSERT_GT(cut.size(), 16u);
        const UINT half = UINT(cut.size() - 8) / 2;
        cut.resize(8 + half);
        for (int k = 0; k < 4; ++k)
            cut[4 + k] = BYTE(half >> (8 * k));
        IStorage* storage = nullptr;
        ASSERT_TRUE(SUCCEEDED(StgOpenStorage(native.u16string().c_str(), nullptr,
                                             STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage)));
        IStream* stream = nullptr;
        ASSERT_TRUE(SUCCEEDED(storage->CreateStream(u"NEWDATASTREAM", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                    0, 0, &stream)));
        ULONG written = 0;
        stream->Write(cut.data(), ULONG(cut.size()), &written);
        stream->Release();
        storage->Commit(0);
        storage->Release();
        Doc damaged(new CWDocument);
        EXPECT_FALSE(damaged->OnOpenDocument(native.u16string().c_str()));
        EXPECT_EQ(damaged->GetMainBody()->GetTextLength(), 3);
    }
}

// A row taller than its page whose cell holds a table keeps it: continuing it moved the cell's
// paragraphs from the table on into the row below as text, and the table was lost. The row
// breaks at the page's foot in the layout only, and the text after it follows its rest.
TEST_F(Fidelity, ARowWhoseCellHoldsATableKeepsItWhenTallerThanThePage)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("tallnested", "c = d.add_table(rows=1, cols=1).cell(0, 0)\n"
                                             "c.paragraphs[0].text = 'before'\n"
                                             "n = c.add_table(rows=80, cols=1)\n"
                                             "for r in range(80):\n"
                                             "    n.cell(r, 0).text = 'row %d' % r\n"
                                             "c.add_paragraph('after')\n"
                                             "d.add_paragraph('end')\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_NE(main->GetTableFieldAt(0), nullptr);
    CTable* outer = static_cast<GFieldTable*>(main->GetTableFieldAt(0))->m_pTable;
    ASSERT_EQ(outer->GetRowCount(), 1) << "the row was not split";
    CTextBody* cell = outer->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    ASSERT_NE(cell->GetTableFieldAt(7), nullptr);
    EXPECT_EQ(static_cast<GFieldTable*>(cell->GetTableFieldAt(7))->m_pTable->GetRowCount(), 80);
    EXPECT_EQ(DumpChars(cell, 0, cell->GetTextLength()), "before[table]after");
    auto* head = static_cast<GFieldTable*>(main->GetTableFieldAt(0));
    ASSERT_NE(head->m_pNextPart, nullptr) << "the row breaks at the page's foot";
    EXPECT_EQ(head->m_pNextPart->m_nFirstRow, 0);
    int parts = 1;
    for (GFieldTable* p = head->m_pNextPart; p; p = p->m_pNextPart)
        ++parts;
    EXPECT_EQ(parts, main->GetChainFrameCount()) << "a part a page";
    EXPECT_NE(DumpLinesWith(LayoutDump(doc.get()), "end").substr(0, 4), "  0 ") << "the text after it follows the row's rest";
}

// Printing lays a document out as a whole; one just opened (and laid out by its view) is not
// laid out again as long as nothing marked it modified: the second whole layout doubled the time
// long documents took to print.
TEST_F(Fidelity, AWholeLayoutOfAnUnchangedDocumentIsNotRepeated)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("once", "for i in range(3):\n"
                                       "    d.add_paragraph('paragraph %d' % i)\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->lines.GetCount(), 3);
    // A mark the next whole layout would undo.
    const INT top = main->lines[1].top;
    main->lines[1].top = top + 1000;
    doc->LayoutAllBodiesUnlessCurrent();
    EXPECT_EQ(main->lines[1].top, top + 1000);
    doc->SetModifiedFlag(TRUE);
    doc->LayoutAllBodiesUnlessCurrent();
    EXPECT_EQ(main->lines[1].top, top);
}

// Capitals show the letters in upper case; small capitals show those written in lower case as
// capitals at four fifths of the size. Both were dropped, so headings that Word and LibreOffice
// print in capitals printed as written.
TEST_F(Fidelity, CapitalsAndSmallCapitalsShowTheLettersInUpperCase)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("caps", "p = d.add_paragraph()\n"
                                       "r = p.add_run('Objective '); r.font.all_caps = True\n"
                                       "r = p.add_run('Small Caps'); r.font.small_caps = True\n"
                                       "p.add_run(' plain')\n"));
    // The text keeps its case; the formats show it in capitals.
    EXPECT_EQ(MainText(doc.get()), u"Objective Small Caps plain\r\f");
    // 10 pt is 35 (0.1 mm); the small capitals 8 pt, 28.
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"Small"))).m_nSize, 35) << "a capital stays";
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"mall"))).m_nSize, 28) << "a small capital";
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"plain"))).m_nSize, 35);
    std::u16string shown;
    for (size_t i = 0; i < text.size() - 2; ++i) {
        std::u16string scratch;
        shown += *main->GetFontStyleAt(int(i)).ShownText(&text[i], 1, scratch);
    }
    EXPECT_EQ(shown, u"OBJECTIVE SMALL CAPS plain");
}

// The text of a page whose size or margins the section sets (python-docx's Letter page with
// 1.25 inch margins, 152.4 mm of text) is broken at that page's text width: one column kept the
// default page's (159.2 mm), so the lines ran past the right margin and off the page.
TEST_F(Fidelity, LinesBreakAtTheTextWidthTheSectionGives)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("width", "d.add_paragraph('word ' * 60)\n"));
    const std::string dump = LayoutDump(doc.get());
    // The test font's "word " is 2.25 em, 79 at 10 pt: 19 of them take 1508 of the 1524.
    // The lines' left and right edges on the page as the layout keeps them: 152.5 mm apart.
    // Each line is 1.15 times 10 pt, 40.6 (its tenths add up: the fourth stands at 121.8).
    const std::string line = "word word word word word word word word word word word word word word word word word word word ";
    EXPECT_EQ(dump, "page 1\n"
                    "  0 317-1842 " + line + "\n"
                    "  41 317-1842 " + line + "\n"
                    "  81 317-1842 " + line + "\n"
                    "  122 317-1842 word word word \n");
}

namespace {

std::string Para(const std::string& runs, const std::string& pPr = "")
{
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + runs + "</w:p>";
}
std::string TextRunOf(const std::string& text, const std::string& rPr = "")
{
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

} // namespace

// A title page without a header of its own keeps its text at the top margin; the next page's
// header, reaching below the margin, moves that page's text below it. The layout placed the
// page's text frame there, but the text was drawn at the margin, under the header.
TEST_F(Fidelity, TextAfterATitlePageStandsBelowATallHeader)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("title", "from docx.shared import RGBColor\n"
                                        "s = d.sections[0]\n"
                                        "s.top_margin = Mm(20)\n"
                                        "s.header_distance = Mm(10)\n"
                                        "s.different_first_page_header_footer = True\n"
                                        "s.header.paragraphs[0].text = 'header'\n"
                                        "for i in range(7):\n"
                                        "    s.header.add_paragraph('header')\n"
                                        "for i in range(80):\n"
                                        "    d.add_paragraph().add_run('body').font.color.rgb = RGBColor(0xC0, 0x30, 0x20)\n"));
    doc->LayoutAllBodies();
    ASSERT_GE(doc->GetMainBody()->GetChainFrameCount(), 2);
    // The rows of the page (at 96 dpi) that hold the body's red and the header's black.
    auto rows = [&](int page) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 816, 1056);
        ReleaseDC(nullptr, screen);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 816, 1056};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        doc->DrawPage(dc, page);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        int firstRed = -1, lastBlack = -1;
        for (int y = 0; y < 1056; ++y)
            for (int x = 0; x < 816; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                if (r > 150 && g < 110 && b < 110 && firstRed < 0)
                    firstRed = y;
                if (r < 90 && g < 90 && b < 90)
                    lastBlack = y;
            }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return std::make_pair(firstRed, lastBlack);
    };
    const auto [titleRed, titleBlack] = rows(0);
    EXPECT_EQ(titleBlack, -1) << "the title page shows no header";
    // 20 mm is 76 pixels: the text's first line starts there.
    EXPECT_GE(titleRed, 70);
    EXPECT_LT(titleRed, 90);
    const auto [red, black] = rows(1);
    ASSERT_GT(black, 90) << "the header reaches below the top margin";
    EXPECT_GT(red, black);
}

// So at the foot: a title page without a footer of its own keeps its text down to the bottom
// margin while the next pages end above their tall footer. Every page ended above the odd
// page's footer, and the missing first footer's empty line took room of its own.
TEST_F(Fidelity, ATitlePageWithoutAFooterKeepsItsTextDownToTheMargin)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("foot", "s = d.sections[0]\n"
                                       "s.bottom_margin = Mm(12)\n"
                                       "s.footer_distance = Mm(10)\n"
                                       "s.different_first_page_header_footer = True\n"
                                       "s.footer.paragraphs[0].text = 'footer'\n"
                                       "for i in range(7):\n"
                                       "    s.footer.add_paragraph('footer')\n"
                                       "for i in range(170):\n"
                                       "    p = d.add_paragraph('line')\n"
                                       "    p.paragraph_format.space_after = 0\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->GetChainFrameCount(), 4);
    auto linesOn = [&](int page) {
        int first = 0, end = 0;
        return main->GetFrameLines(page, first, end) ? end - first : 0;
    };
    const int pitch = main->lines[1].top - main->lines[0].top;
    ASSERT_GT(pitch, 0);
    // Letter paper less the 25.4 mm top and 12 mm bottom margins holds this many lines.
    const int room = (2794 - 254 - 120) / pitch;
    EXPECT_GE(linesOn(0), room - 1);
    EXPECT_LE(linesOn(0), room);
    // The eight footer lines from 10 mm reach far over the 12 mm margin.
    EXPECT_LE(linesOn(1), room - 5);
    EXPECT_EQ(linesOn(2), linesOn(1));
}

// A list label shows in its paragraph mark's format (under its level's own): the label took the
// body's first format, so a list in small type under a larger style had every line as tall as
// the style's type (stress009's lists a third taller than LibreOffice's); a level that names
// no size took 11 points.
TEST_F(Fidelity, AListLabelTakesItsParagraphMarksFormat)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("label", "d.styles['Normal'].font.size = Pt(20)\n"
                                        "def small(p, text):\n"
                                        "    f = p.paragraph_format\n"
                                        "    f.space_before = f.space_after = 0\n"
                                        "    f.line_spacing = 1.0\n"
                                        "    p.add_run(text).font.size = Pt(8)\n"
                                        "    rPr = OxmlElement('w:rPr')\n"
                                        "    sz = OxmlElement('w:sz'); sz.set(qn('w:val'), '16'); rPr.append(sz)\n"
                                        "    p._p.get_or_add_pPr().append(rPr)\n"
                                        "for i in range(3):\n"
                                        "    small(d.add_paragraph(style='List Bullet'), 'item')\n"
                                        "for i in range(3):\n"
                                        "    small(d.add_paragraph(), 'plain')\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    const size_t item = text.find(u"item");
    ASSERT_NE(item, std::u16string::npos);
    ASSERT_GT(item, 0u);
    ASSERT_NE(main->GetListFieldAt(int(item) - 1), nullptr);
    EXPECT_EQ(main->GetFontStyleAt(int(item) - 1).m_nSize, main->GetFontStyleAt(int(item)).m_nSize);
    // Its level names a face only: the size is the mark's.
    EXPECT_EQ(static_cast<GList*>(main->GetListFieldAt(int(item) - 1))->m_fmtLabel.m_nSize,
              main->GetFontStyleAt(int(item)).m_nSize);
    // The items stand as close as the plain paragraphs in the same type (the bullet's own
    // face may take a unit and a half more a line, two between the rounded tops: its tenths add
    // up over the three).
    auto top = [&](int line) { return main->lines[line].top; };
    ASSERT_GE(main->lines.GetCount(), 7);
    EXPECT_NEAR(top(1) - top(0), top(4) - top(3), 2);
    EXPECT_NEAR(top(3) - top(0), top(6) - top(3), 5);
}

// A bullet level that names no face shows its character in its paragraph's font, as Word and
// LibreOffice show it; one that names Symbol keeps it. The level took the bullet kind's Symbol,
// whose "-" is a wide minus, and a mark without run properties left the label in the body's
// first format instead of its paragraph style's.
TEST_F(Fidelity, ABulletWithoutAFaceOfItsOwnShowsInItsParagraphsFont)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("bullets", "from docx.oxml import parse_xml\n"
                                          "W = 'xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"'\n"
                                          "n = d.part.numbering_part.element\n"
                                          "def bullet(i, text, rpr):\n"
                                          "    n.insert(0, parse_xml('<w:abstractNum %s w:abstractNumId=\"%d\"><w:lvl w:ilvl=\"0\">'\n"
                                          "        '<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"%s\"/><w:rPr>%s</w:rPr></w:lvl>'\n"
                                          "        '</w:abstractNum>' % (W, i, text, rpr)))\n"
                                          "    n.append(parse_xml('<w:num %s w:numId=\"%d\"><w:abstractNumId w:val=\"%d\"/></w:num>' % (W, i, i)))\n"
                                          "    p = d.add_paragraph('item')\n"
                                          "    p._p.get_or_add_pPr().append(parse_xml('<w:numPr %s><w:ilvl w:val=\"0\"/><w:numId w:val=\"%d\"/></w:numPr>' % (W, i)))\n"
                                          "bullet(90, '-', '<w:rFonts w:hint=\"default\"/>')\n"
                                          "bullet(91, '-', '')\n"
                                          "bullet(92, '\\uf0b7', '<w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/>')\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    std::string faces;
    for (int pos = 0; pos < main->GetTextLength(); ++pos)
        if (auto* label = static_cast<GList*>(main->GetListFieldAt(pos))) {
            const std::u16string face(label->m_fmtLabel.m_szFaceName);
            faces += std::string(face.begin(), face.end()) + ";";
        }
    EXPECT_EQ(faces, "QV Layout Test;QV Layout Test;Symbol;");
}

// A numbered item stands as tall as a plain line of its font: the label's ascent was the font's
// Mac ascent, a fifth lower than the Windows ascent its runs and extents use in Calibri's
// metrics (Carlito here), so the rest hung below as descent and every item stood taller.
TEST_F(Fidelity, ANumberedItemStandsAsTallAsAPlainLineOfItsFont)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    if (std::system("fc-list | grep -q Carlito") != 0)
        GTEST_SKIP() << "the Carlito font is not installed";
    Doc doc = OpenLaidOut(Make("numbered", "d.styles['Normal'].font.name = 'Carlito'\n"
                                           "d.styles['List Number'].font.name = 'Carlito'\n"
                                           "def tight(p):\n"
                                           "    f = p.paragraph_format\n"
                                           "    f.space_before = f.space_after = 0\n"
                                           "    f.line_spacing = 1.0\n"
                                           "    rPr = OxmlElement('w:rPr')\n"
                                           "    fonts = OxmlElement('w:rFonts'); fonts.set(qn('w:ascii'), 'Carlito'); rPr.append(fonts)\n"
                                           "    p._p.get_or_add_pPr().append(rPr)\n"
                                           "for i in range(3):\n"
                                           "    tight(d.add_paragraph('item', style='List Number'))\n"
                                           "for i in range(3):\n"
                                           "    tight(d.add_paragraph('plain'))\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->lines.GetCount(), 6);
    ASSERT_NE(main->GetListFieldAt(0), nullptr);
    auto top = [&](int line) { return main->lines[line].top; };
    EXPECT_EQ(top(1) - top(0), top(4) - top(3));
}

// Spacing that depends on the paragraphs around: automatic spacing is 14 points (49), none at
// the top and foot of a table cell, none between the items of a list and none before the
// document's first paragraph; contextual spacing keeps none between paragraphs of one style.
// Automatic spacing was none at all, contextual spacing was not read (lists stood apart by
// their style's spacing), and the first paragraph stood 14 points low, a row of a long table
// less on page 1.
TEST_F(Fidelity, SpacingFollowsTheParagraphsAround)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("spacing", "def spacing(p, **values):\n"
                                          "    e = OxmlElement('w:spacing')\n"
                                          "    for k, v in values.items():\n"
                                          "        e.set(qn('w:' + k), v)\n"
                                          "    p._p.get_or_add_pPr().append(e)\n"
                                          "    return p\n"
                                          "def contextual(p):\n"
                                          "    p._p.get_or_add_pPr().append(OxmlElement('w:contextualSpacing'))\n"
                                          "    return p\n"
                                          "spacing(d.add_paragraph('top'), beforeAutospacing='1', afterAutospacing='1')\n"
                                          "spacing(d.add_paragraph('auto'), beforeAutospacing='1', afterAutospacing='1')\n"
                                          "for i in range(2):\n"
                                          "    spacing(d.add_paragraph('item', style='List Bullet'), beforeAutospacing='1', afterAutospacing='1')\n"
                                          "for i in range(2):\n"
                                          "    spacing(contextual(d.add_paragraph('same')), before='200', after='200')\n"
                                          "spacing(d.add_paragraph('other', style='Title'), before='0', after='0')\n"
                                          "c = d.add_table(rows=1, cols=1).cell(0, 0)\n"
                                          "spacing(c.paragraphs[0], beforeAutospacing='1', afterAutospacing='1').add_run('cell')\n"
                                          "spacing(c.add_paragraph('cell end'), beforeAutospacing='1', afterAutospacing='1')\n"));
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    auto format = [&](CTextBody* body, const std::u16string& in, const std::u16string& word, size_t nth = 0) {
        size_t at = in.find(word);
        for (size_t i = 0; i < nth; ++i)
            at = in.find(word, at + 1);
        const GParaStyle& f = body->GetParaFormatAt(int(at));
        return std::make_pair(f.m_nSpaceBefore.value, f.m_nSpaceAfter.value);
    };
    EXPECT_EQ(format(main, text, u"top"), std::make_pair(SHORT(0), SHORT(49)));
    EXPECT_EQ(format(main, text, u"auto"), std::make_pair(SHORT(49), SHORT(49)));
    // The list's items: automatic spacing stands before the first and after the last only.
    EXPECT_EQ(format(main, text, u"item", 0), std::make_pair(SHORT(49), SHORT(0)));
    EXPECT_EQ(format(main, text, u"item", 1), std::make_pair(SHORT(0), SHORT(49)));
    // 200 twips is 35; contextual spacing drops the sides between the two.
    EXPECT_EQ(format(main, text, u"same", 0), std::make_pair(SHORT(35), SHORT(0)));
    EXPECT_EQ(format(main, text, u"same", 1), std::make_pair(SHORT(0), SHORT(35)));
    // The cell's first paragraph keeps no space above, its last none below.
    CTableItemCell* cell = nullptr;
    for (int i = 0; i < main->fields.GetCount() && !cell; ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            cell = static_cast<GFieldTable*>(main->fields[i])->m_pTable->GetRow(0)->m_items[0]->GetCell();
    ASSERT_NE(cell, nullptr);
    CTextBody* body = cell->GetContent()->GetBody();
    const std::u16string inCell = body->GetText();
    EXPECT_EQ(format(body, inCell, u"cell"), std::make_pair(SHORT(0), SHORT(49)));
    EXPECT_EQ(format(body, inCell, u"cell end"), std::make_pair(SHORT(49), SHORT(0)));
}

// A cell's shading in a tint of a theme colour (banded table styles shade their rows so) takes
// the tint: its tint was dropped, so banded rows printed in the full accent colour, hiding
// their text.
TEST_F(Fidelity, ThemeFillsKeepTheirTint)
{
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1>"
        "<a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
        "</a:themeElements></a:theme>";
    auto cell = [](const std::string& shd) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + shd + "</w:tcPr>" + Para(TextRunOf("x")) + "</w:tc>";
    };
    const std::string table =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
        cell("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D3DFEE\" w:themeFill=\"accent1\" w:themeFillTint=\"3F\"/>") +
        cell("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"365F91\" w:themeFill=\"accent1\" w:themeFillShade=\"BF\"/>") +
        cell("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"4F81BD\" w:themeFill=\"accent1\"/>") + "</w:tr></w:tbl>" +
        Para("");
    const std::filesystem::path file = WritePackage(dir / "tints.docx", PackageParts{table, {{"theme", theme}}, {}});
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), file.u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    CTable* built = importer.LastBuiltTableForTesting();
    ASSERT_NE(built, nullptr);
    auto fill = [&](int item) {
        CWTableCellBackground* back = *built->GetRow(0)->m_items[size_t(item)]->GetCell()->GetBackgroundPtr();
        return back ? back->GetForeColor() : COLORREF(-1);
    };
    // accent1 4F81BD: a quarter of it over white, three quarters of it, itself.
    EXPECT_EQ(fill(0), RGB(212, 224, 239));
    EXPECT_EQ(fill(1), RGB(59, 97, 142));
    EXPECT_EQ(fill(2), RGB(79, 129, 189));
}

// A text box's paragraphs start from the document's default formats, not from the run or the
// paragraph the box is anchored in: their text took the anchor's bold red capitals.
TEST_F(Fidelity, TextBoxesStartFromTheDefaultFormats)
{
    const std::string box = "<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                            "style=\"position:absolute;margin-left:0;margin-top:0;width:100pt;height:40pt;"
                            "mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph\">"
                            "<v:textbox><w:txbxContent>" +
                            Para(TextRunOf("inside")) + "</w:txbxContent></v:textbox></v:shape></w:pict>";
    const std::string body = Para("<w:r><w:rPr><w:b/><w:caps/><w:color w:val=\"FF0000\"/></w:rPr><w:t>anchor</w:t>" +
                                  box + "</w:r>");
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    CTextBody* inside = main->anchoredFrames[0]->contentBody;
    EXPECT_EQ(inside->GetText(), u"inside\r\f");
    const GFontStyle& f = inside->GetFontStyleAt(0);
    EXPECT_FALSE(f.m_wEffects & GFontStyle::Bold);
    EXPECT_NE(f.m_crColor, RGB(255, 0, 0));
    EXPECT_NE(f.GetEffect(GFontStyle::AllCaps), 1);
    // The anchor's words keep their case and show in capitals.
    EXPECT_EQ(MainText(doc.get()).substr(0, 6), u"anchor");
    EXPECT_EQ(main->GetFontStyleAt(0).GetEffect(GFontStyle::AllCaps), 1);
}

// Endnotes print: the reference shows the note's number (lower-case roman numerals unless the
// settings say otherwise) and the notes follow the document's text, each opening with its mark.
// They were dropped, their references' marks too.
TEST_F(Fidelity, EndnotesFollowTheTextWithTheirMarks)
{
    const std::string raised = "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
    auto note = [&](int id, const std::string& text) {
        return "<w:endnote w:id=\"" + std::to_string(id) + "\"><w:p><w:r>" + raised + "<w:endnoteRef/></w:r>" +
               TextRunOf(" " + text) + "</w:p></w:endnote>";
    };
    const std::string notes = Wrap("endnotes", "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r>"
                                               "</w:p></w:endnote>" +
                                                   note(1, "First note.") + note(2, "Second note."));
    const std::string body = Para(TextRunOf("One") + "<w:r>" + raised + "<w:endnoteReference w:id=\"2\"/></w:r>" +
                                  TextRunOf(" two") + "<w:r>" + raised + "<w:endnoteReference w:id=\"1\"/></w:r>") +
                             Para(TextRunOf("Last words."));
    Doc doc = OpenParts(PackageParts{body, {{"endnotes", notes}}, {}});
    // Numbered in the order of their references.
    EXPECT_EQ(MainText(doc.get()), u"Onei twoii\rLast words.\r\t\ri Second note.\rii First note.\r\f");
    const std::u16string text = MainText(doc.get());
    EXPECT_TRUE(doc->GetMainBody()->GetFontStyleAt(int(text.find(u"ii\r"))).m_wEffects & GFontStyle::Superscript);
}

// The endnotes print under the short rule of the file's separator note (the one the settings
// name, else the part's own), as long as the rule over footnotes, on a line of its own
// in the separator's paragraph format; a part without one prints none. No rule was printed.
TEST_F(Fidelity, EndnotesPrintUnderTheirSeparator)
{
    const std::string rule = "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
                             "<w:r><w:separator/></w:r></w:p>";
    const std::string continuation = "<w:endnote w:type=\"continuationSeparator\" w:id=\"1\"><w:p><w:r>"
                                     "<w:continuationSeparator/></w:r></w:p></w:endnote>";
    const std::string note = "<w:endnote w:id=\"2\"><w:p><w:r><w:endnoteRef/></w:r>" + TextRunOf(" Note.") +
                             "</w:p></w:endnote>";
    const std::string body = Para(TextRunOf("Text") + "<w:r><w:endnoteReference w:id=\"2\"/></w:r>");
    struct Case {
        const char* name;
        std::string separators, settings;
        bool rule;
    } cases[] = {
        {"own", "<w:endnote w:type=\"separator\" w:id=\"0\">" + rule + "</w:endnote>" + continuation, "", true},
        {"named", "<w:endnote w:type=\"separator\" w:id=\"0\"><w:p/></w:endnote><w:endnote w:type=\"separator\" w:id=\"7\">" +
                      rule + "</w:endnote>" + continuation,
         "<w:endnotePr><w:endnote w:id=\"7\"/><w:endnote w:id=\"1\"/></w:endnotePr>", true},
        {"none", continuation, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file =
            WritePackage(dir / (std::string(c.name) + ".docx"),
                         PackageParts{body, {{"endnotes", Wrap("endnotes", c.separators + note)}, {"settings", Wrap("settings", c.settings)}}, {}});
        Doc doc = OpenLaidOut(file);
        EXPECT_EQ(LayoutDump(doc.get()), c.rule ? "page 1\n"
                                                  "  0 254-1846 Texti\n"
                                                  "  50 254-1846  -> \n"
                                                  "  100 254-1846 i Note.\n"
                                                : "page 1\n"
                                                  "  0 254-1846 Texti\n"
                                                  "  50 254-1846 i Note.\n");
        const std::u16string text = MainText(doc.get());
        ASSERT_EQ(text, c.rule ? u"Texti\r\t\ri Note.\r\f" : u"Texti\ri Note.\r\f");
        if (!c.rule)
            continue;
        // The rule's tab reaches its own stop, whatever the default stops before it.
        const GParaStyle& format = doc->GetMainBody()->GetParaFormatAt(int(text.find(u'\t')));
        const int length = GFootNote::SeparatorLength(doc->GetSection(0).Effective().PrintableWidth());
        EXPECT_EQ(format.m_tabs.UsedCount(), 1);
        EXPECT_EQ(format.m_tabs[0], (TabStop{0, SHORT(length), 1, 3}));
    }
}

// A table's cells are as wide as its grid's columns when their own widths are automatic, a
// centred table stands in the middle of its line, and a row is as high as its text and its
// margins (none by default): the cells shared the table's width equally, the table stood at the
// left margin and every row was 2 mm higher than Word's.
TEST_F(Fidelity, TablesTakeTheirGridTheirPlaceAndTheirRowsHeight)
{
    auto cell = [](const std::string& text) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr>" + Para(TextRunOf(text)) + "</w:tc>";
    };
    const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"center\"/></w:tblPr>"
                              "<w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>"
                              "<w:tr>" + cell("a") + cell("b") + "</w:tr><w:tr>" + cell("c") + cell("d") +
                              "</w:tr></w:tbl>";
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
    const std::filesystem::path file =
        WritePackage(dir / "grid.docx", PackageParts{table + Para(TextRunOf("after")), {{"styles", styles}}, {}});
    Doc doc = OpenLaidOut(file);
    CTextBody* main = doc->GetMainBody();
    CTable* built = nullptr;
    for (int i = 0; i < main->fields.GetCount() && !built; ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            built = static_cast<GFieldTable*>(main->fields[i])->m_pTable;
    ASSERT_NE(built, nullptr);
    // One inch and two inches.
    EXPECT_EQ(built->GetRow(0)->m_items[0]->GetWidth(), 254);
    EXPECT_EQ(built->GetRow(0)->m_items[1]->GetWidth(), 508);
    EXPECT_EQ(main->GetParaFormatAt(0).m_nAlign, 2);
    // A row of one 10 pt line (the test font's 35) is 35 high.
    EXPECT_EQ(built->GetRow(0)->m_nHeight, 35);
    EXPECT_EQ(built->GetRow(1)->m_nHeight, 35);
}

// A row's least height lower than a new row's 10 mm holds as its least: rows of one line with a
// least height of 13.3 pt (the many-row estimate tables of bug65649) kept the 10 mm, two lines
// high, and the document printed 252 pages where Word's has 180. Each row: its trHeight, then
// the height it is laid out with (a 10 pt line of the test font is 35).
TEST_F(Fidelity, RowsLowerThanTenMillimetresKeepTheirHeight)
{
    const std::string rows[] = {
        "<w:trHeight w:val=\"266\"/>",                      // 47: the least, over the line's 35
        "<w:trHeight w:val=\"100\" w:hRule=\"atLeast\"/>",  // 35: the line, over the least 18
        "<w:trHeight w:val=\"170\" w:hRule=\"exact\"/>",    // 30: exactly, though the line is 35
        "",                                                 // 35: the line alone
    };
    const INT expected[] = {47, 35, 30, 35};
    std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
                        "<w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>";
    for (const std::string& height : rows)
        table += "<w:tr><w:trPr>" + height + "</w:trPr><w:tc>" + Para(TextRunOf("a")) + "</w:tc><w:tc>" +
                 Para(TextRunOf("b")) + "</w:tc></w:tr>";
    table += "</w:tbl>";
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
    Doc doc = OpenLaidOut(WritePackage(dir / "rows.docx", PackageParts{table + Para(TextRunOf("after")), {{"styles", styles}}, {}}));
    CTextBody* main = doc->GetMainBody();
    CTable* built = nullptr;
    for (int i = 0; i < main->fields.GetCount() && !built; ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            built = static_cast<GFieldTable*>(main->fields[i])->m_pTable;
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->GetRowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(built->GetRow(r)->m_nHeight, expected[r]) << "row " << r << " " << rows[r];
}

// A cell's lines are as wide as Word's: the cell's width less its left and right margins. They
// were the width less 2 mm whatever the margins, so text stood 2 mm in from a cell without
// margins, and ran over the right border of a cell with wide ones (the figures of bug65649's
// narrow columns broke in two where Word's fit). Each case: the cell's width and margins (twips),
// the letters of "a a a ..." on its first line (the test font's 10 pt: a letter 17.6, a space
// 8.8 in 0.1 mm).
TEST_F(Fidelity, CellLinesStandBetweenTheMargins)
{
    struct Case {
        int width, margins;
        size_t letters;
    } cases[] = {
        {2880, 400, 14}, // 367 of 508: over the right border before, 18 letters
        {1440, 108, 8},  // 216, Word's default margins
        {2000, 0, 13},   // 353
    };
    std::string letters;
    for (int i = 0; i < 30; ++i)
        letters += i ? " a" : "a";
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
    for (const Case& c : cases) {
        const std::string w = std::to_string(c.width), m = std::to_string(c.margins);
        const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"" + w + "\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"" + m +
                                  "\" w:type=\"dxa\"/><w:right w:w=\"" + m + "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
                                  "<w:tblGrid><w:gridCol w:w=\"" + w + "\"/></w:tblGrid><w:tr><w:tc>" + Para(TextRunOf(letters)) +
                                  "</w:tc></w:tr></w:tbl>";
        Doc doc = OpenLaidOut(WritePackage(dir / "margins.docx", PackageParts{table + Para(TextRunOf("after")), {{"styles", styles}}, {}}));
        CTextBody* main = doc->GetMainBody();
        CTable* built = nullptr;
        for (int i = 0; i < main->fields.GetCount() && !built; ++i)
            if (main->fields[i]->m_nKind == GField::Table)
                built = static_cast<GFieldTable*>(main->fields[i])->m_pTable;
        ASSERT_NE(built, nullptr);
        CTextBody* cell = built->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
        ASSERT_GE(cell->lines.GetCount(), 2);
        const std::string first = DumpChars(cell, cell->lines[0].start, cell->lines[1].start);
        EXPECT_EQ(size_t(std::count(first.begin(), first.end(), 'a')), c.letters)
            << c.width << " wide, margins " << c.margins << ": " << first;
    }
}

// A line between two rows takes its room once, as Word and LibreOffice lay the rows out: every
// row with 3 pt borders was as high as its text and both its lines (bug59058's tables, 57 pages
// where LibreOffice prints 53); now a row above the last is its text and its top line high.
TEST_F(Fidelity, ALineBetweenRowsTakesItsRoomOnce)
{
    // Eighths of a point: 3 pt lines take their width; a half-point line, drawn as a hairline of
    // no width, still takes Word's half point (2) of room.
    for (const char* size : {"24", "4"}) {
        const std::string line = std::string("w:val=\"single\" w:sz=\"") + size + "\"";
        const std::string sides = "<w:tblBorders><w:top " + line + "/><w:bottom " + line + "/><w:insideH " + line +
                                  "/></w:tblBorders>";
        std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/>" + sides +
                            "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1440\"/></w:tblGrid>";
        for (const char* text : {"a", "b", "c"})
            table += std::string("<w:tr><w:tc>") + Para(TextRunOf(text)) + "</w:tc></w:tr>";
        table += "</w:tbl>";
        const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                                "<w:sz w:val=\"20\"/></w:rPr>";
        const std::string styles =
            Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
        Doc doc = OpenLaidOut(
            WritePackage(dir / "lines.docx", PackageParts{table + Para(TextRunOf("after")), {{"styles", styles}}, {}}));
        CTextBody* main = doc->GetMainBody();
        CTable* built = nullptr;
        for (int i = 0; i < main->fields.GetCount() && !built; ++i)
            if (main->fields[i]->m_nKind == GField::Table)
                built = static_cast<GFieldTable*>(main->fields[i])->m_pTable;
        ASSERT_NE(built, nullptr);
        ASSERT_EQ(built->GetRowCount(), 3);
        const int width = built->GetRow(0)->m_items[0]->GetCell()->GetBorderLinePtr(2)->width;
        const int room = std::string(size) == "24" ? width : DocxTableBuilder::ThinLineSpace;
        if (std::string(size) == "24")
            ASSERT_GT(width, 5) << "3 pt";
        else
            ASSERT_EQ(width, 0) << "a hairline";
        EXPECT_EQ(built->GetRow(0)->m_nHeight, 35 + room) << size;
        EXPECT_EQ(built->GetRow(1)->m_nHeight, 35 + room) << size;
        EXPECT_EQ(built->GetRow(2)->m_nHeight, 35 + 2 * room) << size;
    }
}

// A header's paragraphs are laid out in their own formats, the first as well, so a header
// taller than the top margin pushes the text down as Word does: the first paragraph kept the
// lines it had before its format came, without its spacing after (SimpleHeadThreeColFoot's
// header stood within the margin, the text not pushed down).
TEST_F(Fidelity, AHeaderTallerThanTheTopMarginPushesTheTextDown)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    // 10 pt lines (35) with 200 twips (35) after each paragraph.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault><w:pPrDefault><w:pPr>"
                                              "<w:spacing w:after=\"200\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    const std::string header = Wrap("hdr", Para(TextRunOf("one")) + Para(TextRunOf("two")));
    // The header 12.5 mm from the top, the text 25.4 mm.
    const std::string body = Para(TextRunOf("text")) +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                             "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
                             "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    Doc doc = OpenLaidOut(WritePackage(dir / "header.docx", PackageParts{body, {{"styles", styles}}, {{"hd", header}}}));
    CTextBody* head = doc->GetSection(0).headerFooter[1];
    ASSERT_NE(head, nullptr);
    ASSERT_GE(head->lines.GetCount(), 3);
    EXPECT_EQ(head->lines[0].height, 70);
    EXPECT_EQ(head->lines[1].height, 70);
    ASSERT_NE(head->firstFrame, nullptr);
    RECT h{}, text{};
    head->firstFrame->GetPageRect(0, h, FALSE);
    doc->GetMainBody()->firstFrame->GetPageRect(0, text, FALSE);
    EXPECT_GE(h.bottom, 125 + 140);
    EXPECT_GE(text.top, h.bottom);
}

namespace {

// Three pages of one section whose first-page header (five paragraphs, 350) is taller than the
// 12.9 mm to the text's top, its even and odd headers one paragraph each (70), within it.
std::filesystem::path WriteThreeHeaderPackage(const std::filesystem::path& dir)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    // 10 pt lines (35) with 200 twips (35) after each paragraph: 70 a paragraph.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault><w:pPrDefault><w:pPr>"
                                              "<w:spacing w:after=\"200\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    // The headers 12.5 mm from the top, the text 25.4 mm.
    const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>";
    const std::string body =
        Para(TextRunOf("one")) + pageBreak + Para(TextRunOf("two")) + pageBreak +
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"{even}\"/>"
        "<w:headerReference w:type=\"default\" r:id=\"{odd}\"/><w:headerReference w:type=\"first\" r:id=\"{first}\"/>"
        "<w:type w:val=\"continuous\"/>" + page + "<w:titlePg/></w:sectPr></w:pPr>" + TextRunOf("three") + "</w:p>" +
        Para(TextRunOf("end")) + "<w:sectPr><w:type w:val=\"continuous\"/>" + page + "</w:sectPr>";
    // The first-page header five paragraphs (350), taller than the 12.9 mm to the text's top;
    // the others one each (70), within it.
    std::string tall;
    for (const char* line : {"F1", "F2", "F3", "F4", "F5"})
        tall += Para(TextRunOf(line));
    return WritePackage(dir / "headers.docx",
                        PackageParts{body,
                                     {{"styles", styles}, {"settings", Wrap("settings", "<w:evenAndOddHeaders/>")}},
                                     {{"first", Wrap("hdr", tall)},
                                      {"odd", Wrap("hdr", Para(TextRunOf("odd")))},
                                      {"even", Wrap("hdr", Para(TextRunOf("even")))}}});
}

// Each header prints on its own page in a frame of its own height, that page's text below it.
void ExpectOwnHeaderHeights(CWDocument* doc)
{
    ASSERT_EQ(doc->GetSectionCount(), 1);
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->frameStarts.GetCount() - 1, 3);
    SectionRecord& section = doc->GetSection(0);
    EXPECT_TRUE(section.Effective().FirstPageDiffers());
    struct Case {
        int kind;
        const char16_t* text;
        INT height; // what its paragraphs take
        int page;
    };
    const Case cases[] = {{CTextBody::FirstHeader, u"F1", 350, 0}, {CTextBody::EvenHeader, u"even", 70, 1},
                          {CTextBody::Header, u"odd", 70, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CTextBody* head = section.headerFooter[size_t(c.kind - 1)];
        ASSERT_NE(head, nullptr);
        ASSERT_NE(head->firstFrame, nullptr);
        EXPECT_EQ(head->GetText().substr(0, std::u16string(c.text).size()), c.text);
        EXPECT_GE(head->firstFrame->GetHeight(), c.height);
        EXPECT_LT(head->firstFrame->GetHeight(), c.height + 35);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(bool(head->firstFrame->IsOnPage(p)), p == c.page) << "page " << p;
        // The page's text stands below its header, at the top margin when the header fits.
        RECT h{}, text{};
        head->firstFrame->GetPageRect(c.page, h, FALSE);
        main->GetChainFrame(c.page)->GetPageRect(c.page, text, FALSE);
        EXPECT_GE(text.top, h.bottom) << "page " << c.page;
        if (c.kind != CTextBody::FirstHeader) {
            EXPECT_EQ(text.top, 254) << "page " << c.page;
        }
    }
}

} // namespace

// A section's first-page, even and odd headers each print on their own pages, each in a frame
// of its own height, and each page's text stands below the header it shows: a tall first-page
// header pushes only the first page's text down. All three frames took the tallest one's
// height, so the later pages' text stood as low as the first's. And Word files often close with
// a continuous section break that names neither headers nor titlePg, as stress010 does; it starts
// no section of its own here, and it turned the first-page switch off, so page 1 printed the
// odd header.
TEST_F(Fidelity, FirstEvenAndOddHeadersKeepTheirOwnHeightsAndPages)
{
    Doc doc = OpenLaidOut(WriteThreeHeaderPackage(dir));
    ExpectOwnHeaderHeights(doc.get());
}

// Saved in the program's own form and opened again, such a document keeps the headers' own
// heights: the flag was not stored, so the copy shared the tallest height and the later pages'
// text stood as low as the first's.
TEST_F(Fidelity, OwnHeaderHeightsSurviveTheNativeFile)
{
    Doc doc = OpenLaidOut(WriteThreeHeaderPackage(dir));
    const std::filesystem::path native = dir / "headers.qzw";
    // As Save As does when the program's own type is chosen.
    doc->typeCode = CWDocument::NativeType;
    ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str())));
    Doc copy = OpenLaidOut(native);
    EXPECT_EQ(copy->ownHeaderHeights, 1);
    ExpectOwnHeaderHeights(copy.get());
}

// An even-page header in a file whose settings do not set even pages apart prints nowhere (both
// pages show the default header), and a save keeps it with the settings as they were: it was
// not read, so the saved file lost the part and its pictures.
TEST_F(Fidelity, AnEvenHeaderTheSettingsDoNotShowIsKeptUnshown)
{
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    const std::string body = Para(TextRunOf("one")) + pageBreak + Para(TextRunOf("two")) +
                             "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"{even}\"/><w:headerReference "
                             "w:type=\"default\" r:id=\"{odd}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar "
                             "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
                             "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    const std::filesystem::path file =
        WritePackage(dir / "even.docx", PackageParts{body,
                                                     {{"settings", Wrap("settings", "<w:defaultTabStop w:val=\"708\"/>")}},
                                                     {{"odd", Wrap("hdr", Para(TextRunOf("odd")))},
                                                      {"even", Wrap("hdr", Para(TextRunOf("even")))}}});
    auto expectShown = [](CWDocument* doc) {
        ASSERT_EQ(doc->GetSectionCount(), 1);
        SectionRecord& section = doc->GetSection(0);
        EXPECT_FALSE(section.Effective().OddEvenDiffers());
        CTextBody* odd = section.headerFooter[size_t(CTextBody::Header - 1)];
        CTextBody* even = section.headerFooter[size_t(CTextBody::EvenHeader - 1)];
        ASSERT_TRUE(odd && even && odd->firstFrame && even->firstFrame);
        EXPECT_EQ(even->GetText().substr(0, 4), u"even");
        ASSERT_GE(doc->GetMainBody()->frameStarts.GetCount() - 1, 2);
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(odd->firstFrame->IsOnPage(p)) << "page " << p;
            EXPECT_FALSE(even->firstFrame->IsOnPage(p)) << "page " << p;
        }
    };
    Doc doc = OpenLaidOut(file);
    expectShown(doc.get());
    InstallDocxWriter();
    const std::filesystem::path saved = dir / "even-again.docx";
    ASSERT_TRUE(doc->OnSaveDocument(CString(saved.u16string().c_str())));
    CWDocument::docxWriter = nullptr;
    auto pkg = pkgzip::zip_package(saved.u16string());
    ASSERT_TRUE(pkg && pkg->is_open());
    auto text = [&](const std::u16string& name) {
        pkgzip::Part* part = pkg->part(name);
        auto stream = part ? part->stream() : nullptr;
        std::string out(stream ? std::size_t(stream->size()) : 0, '\0');
        if (stream) {
            stream->seek(0);
            out.resize(stream->read(out.data(), out.size()));
        }
        return out;
    };
    const std::string xml = text(u"/word/document.xml");
    EXPECT_NE(xml.find("w:type=\"even\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:type=\"default\""), std::string::npos) << xml;
    EXPECT_EQ(text(u"/word/settings.xml").find("evenAndOddHeaders"), std::string::npos);
    pkg.reset();
    Doc again = OpenLaidOut(saved);
    expectShown(again.get());
}

// A first page that shows no header of its own (titlePg without a first-page header) keeps its
// text at the top margin while the later pages' text stands below their header, taller than the
// margin: the odd header's height moved the whole section's text area down, so the first page
// began as low as the others below a header it does not show.
TEST_F(Fidelity, AFirstPageWithoutItsHeaderKeepsItsTextAtTheMargin)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    // 10 pt lines (35) with 200 twips (35) after each paragraph: 70 a paragraph.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault><w:pPrDefault><w:pPr>"
                                              "<w:spacing w:after=\"200\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    const std::string pageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    const std::string body = Para(TextRunOf("one")) + pageBreak + Para(TextRunOf("two")) +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{odd}\"/>"
                             "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                             "<w:titlePg/></w:sectPr>";
    // Five paragraphs (350) from 12.5 mm: lower than the text's top at 25.4 mm.
    std::string tall;
    for (const char* line : {"H1", "H2", "H3", "H4", "H5"})
        tall += Para(TextRunOf(line));
    Doc doc = OpenLaidOut(
        WritePackage(dir / "nofirst.docx", PackageParts{body, {{"styles", styles}}, {{"odd", Wrap("hdr", tall)}}}));
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->frameStarts.GetCount() - 1, 2);
    CTextBody* odd = doc->GetSection(0).headerFooter[size_t(CTextBody::Header - 1)];
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(odd->firstFrame, nullptr);
    EXPECT_FALSE(odd->firstFrame->IsOnPage(0));
    RECT h{}, first{}, second{};
    odd->firstFrame->GetPageRect(1, h, FALSE);
    EXPECT_GE(h.bottom, 125 + 350);
    main->GetChainFrame(0)->GetPageRect(0, first, FALSE);
    main->GetChainFrame(1)->GetPageRect(1, second, FALSE);
    EXPECT_EQ(first.top, 254) << LayoutDump(doc.get());
    EXPECT_GE(second.top, h.bottom) << LayoutDump(doc.get());
    EXPECT_EQ(first.bottom, 2970 - 254) << "the first page's text ends at the bottom margin";
}

// A section without headers and footers keeps its text between its margins, whatever distances
// it gives them: the empty header counted a line's height from its 12.7 mm, lower than the 10 mm
// top margin, so the text of such a landscape section stood a line low on every page (bug65649).
// A section naming a header still hangs its text below it.
TEST_F(Fidelity, ASectionWithoutHeadersKeepsItsTextAtTheMargins)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
    // 10 mm margins; the header and footer 12.7 mm from the edges.
    const std::string page = "<w:pgSz w:w=\"16839\" w:h=\"11907\" w:orient=\"landscape\"/><w:pgMar w:top=\"567\" "
                             "w:right=\"567\" w:bottom=\"567\" w:left=\"1134\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    struct Case {
        const char* name;
        std::string refs;
        bool below; // the text hangs below the header
    };
    const Case cases[] = {{"none", "", false},
                          {"header", "<w:headerReference w:type=\"default\" r:id=\"{hd}\"/>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = Para(TextRunOf("text")) + "<w:sectPr>" + c.refs + page + "</w:sectPr>";
        Doc doc = OpenLaidOut(WritePackage(dir / (std::string(c.name) + ".docx"),
                                           PackageParts{body, {{"styles", styles}}, {{"hd", Wrap("hdr", Para(TextRunOf("head")))}}}));
        RECT text{};
        doc->GetMainBody()->firstFrame->GetPageRect(0, text, FALSE);
        if (!c.below) {
            EXPECT_EQ(text.top, 100) << LayoutDump(doc.get());
            EXPECT_EQ(text.bottom, 2100 - 100);
            continue;
        }
        CTextBody* head = doc->GetSection(0).headerFooter[size_t(CTextBody::Header - 1)];
        ASSERT_NE(head, nullptr);
        RECT h{};
        head->firstFrame->GetPageRect(0, h, FALSE);
        EXPECT_GE(h.bottom, 127 + 35);
        EXPECT_GE(text.top, h.bottom);
    }
}

// A footnote whose reference stands in a table's cell prints at the foot of the row's page, in
// the order of the references and numbered with the notes around it. Such notes were dropped:
// only the main text's references placed notes.
TEST_F(Fidelity, FootnotesInTableCellsPrintAtTheFootOfTheirPage)
{
    auto ref = [](int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; };
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" +
                             Para(TextRunOf("cell") + ref(2)) + "</w:tc>";
    const std::string body = Para(TextRunOf("before") + ref(1)) +
                             "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" + cell + "</w:tr></w:tbl>" +
                             Para(TextRunOf("after") + ref(3));
    std::string notes;
    for (const auto& [id, text] : {std::pair{1, "one"}, {2, "two"}, {3, "three"}})
        notes += "<w:footnote w:id=\"" + std::to_string(id) + "\">" + Para(TextRunOf(text)) + "</w:footnote>";
    Doc doc = OpenLaidOut(WritePackage(dir / "cellnotes.docx", PackageParts{body, {{"footnotes", Wrap("footnotes", notes)}}, {}}));
    CTextBody* main = doc->GetMainBody();
    const std::vector<GFootNote*> all = GFootNote::NotesOf(*main);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->m_pBody->kind, CTextBody::CellBody);
    INT above = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->m_nNumber, int(i) + 1);
        CFrame* frame = all[i]->GetNoteFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsOnPage(0));
        const std::u16string text = all[i]->GetNoteBody()->GetText();
        EXPECT_NE(text.find(i == 0 ? u"one" : i == 1 ? u"two" : u"three"), std::u16string::npos);
        // Below the page's text, each below the one before.
        RECT r{}, page{};
        frame->GetPageRect(0, r, FALSE);
        main->firstFrame->GetPageRect(0, page, FALSE);
        EXPECT_GE(r.top, i ? above : page.top + 100);
        above = r.bottom;
    }
}

// A section that starts in the next column starts on the next page when the section before it
// has one column (Word and LibreOffice alike); it went on on the same page, so a document of
// five sections printed four pages. After a section of two columns it stays on the page.
TEST_F(Fidelity, ASectionInTheNextColumnAfterOneColumnStartsANewPage)
{
    const std::string page = "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
                             "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    struct Case {
        const char* columns; // the first section's cols
        int pages;
    };
    for (const Case& c : {Case{"<w:cols w:space=\"720\"/>", 2}, Case{"<w:cols w:num=\"2\" w:space=\"720\"/>", 1}}) {
        SCOPED_TRACE(c.columns);
        const std::string body = Para(TextRunOf("one")) + "<w:p><w:pPr><w:sectPr>" + page + c.columns +
                                 "</w:sectPr></w:pPr></w:p>" + Para(TextRunOf("two")) +
                                 "<w:sectPr><w:type w:val=\"nextColumn\"/>" + page + "</w:sectPr>";
        Doc doc = OpenLaidOut(WritePackage(dir / "columns.docx", PackageParts{body, {}, {}}));
        EXPECT_EQ(doc->GetPageCount(), c.pages);
        EXPECT_NE(MainText(doc.get()).find(u"two"), std::u16string::npos);
    }
}

// A footer taller than the bottom margin ends the text above it, as Word and LibreOffice lay it
// out; one within the margin leaves the text down to the margin. The text ran on to the bottom
// margin and printed over a tall footer (60329: 144-twip margins, footer distance 0).
TEST_F(Fidelity, AFooterTallerThanTheBottomMarginEndsTheTextAboveIt)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    // 10 pt lines (35), no spacing between paragraphs.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault><w:pPrDefault><w:pPr>"
                                              "<w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>");
    struct Case {
        const char* margins; // pgMar's top, bottom, header and footer
        int footerLines;
        INT textBottom; // where the text area ends at the latest: the bottom margin, or the footer's top
    };
    // A4 (2970) with 2.5 mm margins and the footer at the edge (five lines, 175, from 2795), or
    // 25.4 mm margins and the footer 12.5 mm from the edge (one line, within the margin).
    const Case cases[] = {{"w:top=\"144\" w:bottom=\"144\" w:header=\"0\" w:footer=\"0\"", 5, 2970 - 175},
                          {"w:top=\"1440\" w:bottom=\"1440\" w:header=\"708\" w:footer=\"708\"", 1, 2970 - 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margins);
        std::string text, foot;
        for (int i = 0; i < 150; ++i)
            text += Para(TextRunOf("line " + std::to_string(i)));
        for (int i = 0; i < c.footerLines; ++i)
            foot += Para(TextRunOf("F" + std::to_string(i)));
        const std::string body = text + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{ft}\"/>"
                                        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:left=\"1440\" w:right=\"1440\" " +
                                 std::string(c.margins) + " w:gutter=\"0\"/></w:sectPr>";
        Doc doc = OpenLaidOut(WritePackage(dir / "footer.docx",
                                           PackageParts{body, {{"styles", styles}}, {{"ft", Wrap("ftr", foot)}}}));
        CTextBody* main = doc->GetMainBody();
        CTextBody* footer = doc->GetSection(0).headerFooter[size_t(CTextBody::Footer - 1)];
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(footer->firstFrame, nullptr);
        const int pages = main->frameStarts.GetCount() - 1;
        ASSERT_GE(pages, 2);
        // Each full page as "page N: text TOP-BOTTOM (its last line's foot), footer TOP-BOTTOM".
        std::string dump;
        for (int p = 0; p + 1 < pages; ++p) {
            RECT area{}, ft{};
            main->GetChainFrame(p)->GetPageRect(p, area, FALSE);
            footer->firstFrame->GetPageRect(p, ft, FALSE);
            int first = 0, end = 0;
            ASSERT_TRUE(main->GetFrameLines(p, first, end));
            const LineRecord& last = main->lines[end - 1];
            const INT foot = area.top + last.top - main->lines[first].top + last.height;
            dump += "page " + std::to_string(p + 1) + ": text " + std::to_string(area.top) + "-" + std::to_string(foot) +
                    ", footer " + std::to_string(ft.top) + "-" + std::to_string(ft.bottom) + "\n";
            EXPECT_LE(foot, ft.top) << dump;
            EXPECT_LE(foot, c.textBottom) << dump;
            EXPECT_GT(foot, c.textBottom - 35 - 30) << "the page is full\n" << dump;
        }
    }
}

// A footer as short as its one small line stands at its distance from the page's foot, its line
// right above it: the frames kept the new document's empty line (5.8 mm) as their least height,
// so a footer of 8 or 10 point type stood a millimetre or two higher than in Word.
TEST_F(Fidelity, AShortFooterStandsAtItsDistanceFromThePageFoot)
{
    struct Case {
        int halfPoints;
        INT lineHeight; // in the layout test font
    };
    const Case cases[] = {{16, 28}, {20, 35}, {40, 71}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfPoints);
        const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"" +
                                std::to_string(c.halfPoints) + "\"/></w:rPr>";
        const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault><w:pPrDefault><w:pPr>"
                                                  "<w:spacing w:after=\"0\" w:line=\"240\"/></w:pPr></w:pPrDefault></w:docDefaults>");
        const std::string body = Para(TextRunOf("text")) +
                                 "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{ft}\"/>"
                                 "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
                                 "w:right=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
        Doc doc = OpenLaidOut(WritePackage(dir / "short.docx", PackageParts{body, {{"styles", styles}},
                                                                             {{"ft", Wrap("ftr", Para(TextRunOf("page foot")))}}}));
        CTextBody* footer = doc->GetSection(0).headerFooter[size_t(CTextBody::Footer - 1)];
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(footer->firstFrame, nullptr);
        ASSERT_GE(footer->lines.GetCount(), 2);
        EXPECT_EQ(footer->lines[0].height, c.lineHeight);
        RECT outer{}, inner{};
        footer->firstFrame->GetPageRect(0, outer, FALSE);
        footer->firstFrame->GetPageRect(0, inner, TRUE);
        // 708 twips from the foot of A4 (2970); the line fills the frame within its padding.
        EXPECT_EQ(outer.bottom, 2970 - 125);
        EXPECT_EQ(inner.bottom - inner.top, c.lineHeight);
    }
}

// A continuous section that names a header its earlier section lacks shows it from the next
// page on: the page it begins on is the earlier section's, without a header, with its footer (a
// journal's title block above the columns that follow). Its header showed on the first page too.
TEST_F(Fidelity, AContinuousSectionsHeaderShowsFromTheNextPage)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("continuous", "from docx.enum.section import WD_SECTION\n"
                                             "d.sections[0].footer.paragraphs[0].text = 'foot'\n"
                                             "d.add_paragraph('title block')\n"
                                             "s = d.add_section(WD_SECTION.CONTINUOUS)\n"
                                             "s.header.is_linked_to_previous = False\n"
                                             "s.header.paragraphs[0].text = 'head'\n"
                                             "for i in range(120):\n"
                                             "    d.add_paragraph('line')\n"));
    ASSERT_GE(doc->GetPageCount(), 2);
    auto shown = [](CTextBody* body) {
        if (!body || !body->firstFrame || body->firstFrame->GetHeight() == 0)
            return std::string("none");
        return DumpChars(body, 0, body->GetTextLength());
    };
    std::string dump;
    for (int page = 0; page < 2; ++page)
        dump += "page " + std::to_string(page + 1) + ": header " + shown(doc->GetPageHeaderBody(page)) + ", footer " +
                shown(doc->GetPageFooterBody(page)) + "\n";
    EXPECT_EQ(dump, "page 1: header none, footer foot\n"
                    "page 2: header head, footer foot\n");
}

// A body's last paragraph keeps its border down to its last line: the border's range ended at
// the body's own end mark, whose line it leaves out, so a header of one bordered paragraph (a
// running head over a rule) printed no rule, nor did a bordered paragraph at the text's end.
TEST_F(Fidelity, ABodysLastParagraphKeepsItsBorder)
{
    const std::string rule = "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"auto\"/></w:pBdr>";
    const std::string body = Para(TextRunOf("first")) + Para(TextRunOf("last"), rule) +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
                             "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
                             "w:right=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    Doc doc = OpenLaidOut(WritePackage(dir / "rule.docx", PackageParts{body, {}, {{"hd", Wrap("hdr", Para(TextRunOf("running head"), rule))}}}));
    CTextBody* header = doc->GetSection(0).headerFooter[size_t(CTextBody::Header - 1)];
    ASSERT_NE(header, nullptr);
    // Each body's lines as "text: border group" (-1: none), without the closing line.
    auto groups = [](CTextBody* b) {
        std::string out;
        for (int l = 0; l + 1 < b->lines.GetCount(); ++l) {
            BOOL first = FALSE;
            out += DumpChars(b, b->lines[l].start, b->lines[l + 1].start) + ": " + std::to_string(b->FindBorderGroupOfLine(l, first)) + "\n";
        }
        return out;
    };
    EXPECT_EQ(groups(header), "running head: 0\n");
    EXPECT_EQ(groups(doc->GetMainBody()), "first: -1\nlast: 0\n");
}

// The document's background colour prints as the pages' colour when the settings ask for the
// background to be shown, as Word and LibreOffice show it; it was dropped, so a calendar's pale
// yellow pages printed white. Without the setting, or with an automatic colour, there is none.
TEST_F(Fidelity, ThePageColourShowsWhereTheSettingsShowTheBackground)
{
    struct Case {
        const char* background;
        bool display;
        bool coloured;
    };
    const Case cases[] = {{"<w:background w:color=\"FFFFCC\"/>", true, true},
                          {"<w:background w:color=\"FFFFCC\"/>", false, false},
                          {"<w:background w:color=\"auto\"/>", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.background) + (c.display ? " shown" : ""));
        const std::string document = Wrap("document", std::string(c.background) + "<w:body>" + Para(TextRunOf("text")) + "</w:body>");
        const std::string settings = Wrap("settings", c.display ? "<w:displayBackgroundShape/>" : "");
        Doc doc = OpenLaidOut(WritePackage(dir / "colour.docx", PackageParts{document, {{"settings", settings}}, {}}));
        CPageBackground& background = doc->GetPageBackground();
        EXPECT_EQ(background.IsColorBackgroundSet(), c.coloured);
        if (c.coloured) {
            EXPECT_EQ(background.m_color, RGB(0xFF, 0xFF, 0xCC));
        }
    }
}

// A continuous section break balances the columns before it, even where the next section has
// the same columns: the two sections' text ran on as one, so the first section's last lines
// stood in the second column beside the next section's (stress014's closing box fell below the
// text area). Each section's lines fill their columns evenly and the next section starts below.
TEST_F(Fidelity, ColumnsBeforeAContinuousBreakAreBalanced)
{
    const std::string page = "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
                             "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    const std::string two = "<w:cols w:num=\"2\" w:space=\"720\"/>";
    std::string body = Para(TextRunOf("intro")) + "<w:p><w:pPr><w:sectPr>" + page + "</w:sectPr></w:pPr></w:p>";
    for (const char* word : {"a1", "a2", "a3", "a4", "a5"})
        body += Para(TextRunOf(word));
    body += "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/>" + page + two + "</w:sectPr></w:pPr>" +
            TextRunOf("a6") + "</w:p>";
    body += Para(TextRunOf("b1")) + Para(TextRunOf("b2")) + "<w:sectPr><w:type w:val=\"continuous\"/>" + page + two +
            "</w:sectPr>";
    Doc doc = OpenLaidOut(WritePackage(dir / "balanced.docx", PackageParts{body, {}, {}}));
    ASSERT_EQ(doc->GetPageCount(), 1);
    const std::string dump = LayoutDump(doc.get());
    // Where the line that holds text alone stands in its page: its top below the page's top
    // and its column's left edge.
    CTextBody* main = doc->GetMainBody();
    auto place = [&](const std::string& text) {
        for (int l = 0; l + 1 < main->lines.GetCount(); ++l)
            if (DumpChars(main, main->lines[l].start, main->lines[l + 1].start) == text) {
                const POINT origin = main->GetLineOriginInFrame(l, 0);
                return std::pair{int(origin.y), int(origin.x)};
            }
        return std::pair{-1, -1};
    };
    const auto [a1Top, a1Left] = place("a1");
    for (const char* word : {"a2", "a3"})
        EXPECT_EQ(place(word).second, a1Left) << word << "\n" << dump;
    for (const char* word : {"a4", "a5", "a6"})
        EXPECT_GT(place(word).second, a1Left + 500) << word << "\n" << dump;
    EXPECT_EQ(place("a4").first, a1Top) << dump;
    EXPECT_EQ(place("a6").first, place("a3").first) << dump;
    // The next section starts in the first column below the taller of the two.
    EXPECT_EQ(place("b1").second, a1Left) << dump;
    EXPECT_GT(place("b1").first, place("a3").first) << dump;
    EXPECT_GT(place("b1").first, place("a6").first) << dump;
}

// Equations have no object of their own in the text: their runs' text stands in the line as
// ordinary runs, so nothing is lost. Subscripts and superscripts are lowered and raised, a
// delimiter shows its characters (round brackets unless it names others), an n-ary operator
// its sign, letters are italic unless the run asks for plain text, a math face gives way to the
// text face of its family, and a display equation's paragraph is centred unless it says
// otherwise. Their text was dropped: whole formulas and the symbols in the sentences between
// them printed as gaps.
TEST_F(Fidelity, EquationsPrintTheirTextInTheLine)
{
    const std::string m = "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
    auto mrun = [](const std::string& text, const std::string& mrPr = "") {
        return "<m:r>" + (mrPr.empty() ? "" : "<m:rPr>" + mrPr + "</m:rPr>") +
               "<w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr><m:t>" + text +
               "</m:t></m:r>";
    };
    const std::string display =
        "<w:p><m:oMathPara " + m + "><m:oMath><m:sSub><m:sSubPr><m:ctrlPr/></m:sSubPr><m:e>" + mrun("Y") +
        "</m:e><m:sub>" + mrun("ij") + "</m:sub></m:sSub>" + mrun("=") +
        "<m:nary><m:naryPr><m:chr m:val=\"&#x2211;\"/></m:naryPr><m:sub/><m:sup>" + mrun("n") + "</m:sup><m:e>" +
        mrun("x") + "</m:e></m:nary></m:oMath></m:oMathPara></w:p>";
    const std::string inline_ = "<w:p>" + TextRunOf("mean ") + "<m:oMath " + m + "><m:d><m:e>" + mrun("a") +
                                "</m:e><m:e>" + mrun("2", "<m:sty m:val=\"p\"/>") + "</m:e></m:d>" +
                                "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"\"/></m:dPr><m:e>" +
                                mrun("b") + "</m:e></m:d></m:oMath>" + TextRunOf(" here") + "</w:p>";
    const std::string left = "<w:p><m:oMathPara " + m +
                             "><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>" + mrun("z") +
                             "</m:oMath></m:oMathPara></w:p>";
    Doc doc = OpenParts(PackageParts{display + inline_ + left, {}, {}});
    const std::u16string text = MainText(doc.get());
    EXPECT_EQ(text, u"Yij=\u2211nx\rmean (a|2)[b here\rz\r\f");
    CTextBody* main = doc->GetMainBody();
    auto at = [&](std::u16string_view s) { return int(text.find(s)); };
    EXPECT_TRUE(main->GetFontStyleAt(at(u"ij")).m_wEffects & GFontStyle::Subscript);
    EXPECT_FALSE(main->GetFontStyleAt(at(u"Y")).m_wEffects & GFontStyle::Subscript);
    EXPECT_TRUE(main->GetFontStyleAt(at(u"n")).m_wEffects & GFontStyle::Superscript);
    EXPECT_TRUE(main->GetFontStyleAt(at(u"Y")).m_wEffects & GFontStyle::Italic);
    EXPECT_FALSE(main->GetFontStyleAt(at(u"2")).m_wEffects & GFontStyle::Italic) << "plain text";
    EXPECT_FALSE(main->GetFontStyleAt(at(u"mean")).m_wEffects & GFontStyle::Italic);
    EXPECT_EQ(std::u16string(main->GetFontStyleAt(at(u"Y")).GetFaceName()), u"Cambria");
    EXPECT_EQ(main->GetParaFormatAt(0).m_nAlign, 2) << "a display equation is centred";
    EXPECT_NE(main->GetParaFormatAt(at(u"mean")).m_nAlign, 2) << "an equation in the text is not";
    EXPECT_EQ(main->GetParaFormatAt(at(u"z")).m_nAlign, 1) << "one that asks for the left";
}

// Text whose styles give no size is 10 points, as Word and LibreOffice print it, with or
// without a styles part; a size the defaults, a style or the run gives still holds. It was 11
// points: forms whose cells Word sized for 10-point text wrapped their words and grew a page.
TEST_F(Fidelity, TextWithoutASizeAnywhereIsTenPoints)
{
    const std::string body = Para(TextRunOf("plain")) + Para(TextRunOf("styled", "<w:rStyle w:val=\"Big\"/>")) +
                             Para(TextRunOf("own", "<w:sz w:val=\"24\"/>"));
    const std::string noSize = Wrap("styles", "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\"/>"
                                              "</w:rPr></w:rPrDefault></w:docDefaults>"
                                              "<w:style w:type=\"character\" w:styleId=\"Big\"><w:rPr>"
                                              "<w:sz w:val=\"28\"/></w:rPr></w:style>");
    const std::string sized = Wrap("styles", "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/>"
                                             "</w:rPr></w:rPrDefault></w:docDefaults>");
    struct Case {
        const char* name;
        std::map<std::string, std::string> related;
        INT plain, styled, own; // 0.1 mm
    };
    const Case cases[] = {{"no size", {{"styles", noSize}}, 35, 49, 42},
                          {"no styles part", {}, 35, 35, 42},
                          {"the defaults' size", {{"styles", sized}}, 39, 39, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = OpenParts(PackageParts{body, c.related, {}});
        CTextBody* main = doc->GetMainBody();
        const std::u16string text = MainText(doc.get());
        EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"plain"))).m_nSize, c.plain);
        EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"styled"))).m_nSize, c.styled);
        EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"own"))).m_nSize, c.own);
    }
}

// The first paragraph of a section keeps its own format: it was given to the paragraph before,
// where the section break stands (the break was put in after the paragraph's start was taken),
// so a landscape section's right-aligned "Appendix 2" with a 200 mm first-line indent printed at
// the left, and the portrait paragraph before it, too narrow for that indent, broke after its
// first letter (bug65649).
TEST_F(Fidelity, TheFirstParagraphOfASectionKeepsItsFormat)
{
    const std::string body =
        Para(TextRunOf("portrait"), "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
                                    "w:right=\"851\" w:bottom=\"1276\" w:left=\"1701\" w:gutter=\"0\"/></w:sectPr>") +
        Para(TextRunOf("Appendix 2"), "<w:ind w:firstLine=\"11340\"/><w:jc w:val=\"right\"/>") +
        Para(TextRunOf("centred"), "<w:jc w:val=\"center\"/>") +
        "<w:sectPr><w:pgSz w:w=\"16839\" w:h=\"11907\" w:orient=\"landscape\"/><w:pgMar w:top=\"567\" w:right=\"567\" "
        "w:bottom=\"567\" w:left=\"1134\" w:gutter=\"0\"/></w:sectPr>";
    Doc doc = OpenLaidOut(WritePackage(dir / "sections.docx", PackageParts{body, {}, {}}));
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->paragraphs.GetCount(), 3);
    struct Case {
        BYTE align; // 1 left, 2 centred, 3 right
        LONG first; // the first line's indent
    };
    const Case cases[] = {{1, 0}, {3, 2000}, {2, 0}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const GParaStyle& f = main->GetParaStyle(p);
        EXPECT_EQ(f.m_nAlign, cases[p].align);
        EXPECT_EQ(f.m_nFirstIndent.value, cases[p].first);
    }
}

// A page's footnotes end at the bottom margin, as in Word and LibreOffice, with or without a
// footer below it: they took only what they need beyond the room between the margin and the
// footer's top (or where a footer would stand), so they ran 3 to 7.5 mm into the margin
// (footnotes.docx).
TEST_F(Fidelity, FootnotesEndAtTheBottomMargin)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"1\">" + Para(TextRunOf("note")) + "</w:footnote>");
    for (const bool footer : {false, true}) {
        SCOPED_TRACE(footer);
        const std::string body = Para(TextRunOf("text") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") + "<w:sectPr>" +
                                 (footer ? "<w:footerReference w:type=\"default\" r:id=\"{ft}\"/>" : "") +
                                 "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" "
                                 "w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
        Doc doc = OpenLaidOut(WritePackage(dir / "notes.docx", PackageParts{body, {{"footnotes", notes}},
                                                                           {{"ft", Wrap("ftr", Para(TextRunOf("foot")))}}}));
        const std::vector<GFootNote*> all = GFootNote::NotesOf(*doc->GetMainBody());
        ASSERT_EQ(all.size(), 1u);
        CFrame* frame = all[0]->GetNoteFrame();
        ASSERT_NE(frame, nullptr);
        RECT r{};
        frame->GetPageRect(0, r, FALSE);
        EXPECT_GT(r.bottom, r.top);
        EXPECT_LE(r.bottom, 2970 - 200) << LayoutDump(doc.get());
        EXPECT_GE(r.bottom, 2970 - 200 - 10);
    }
}

// A style written without an id or a type is a paragraph style found by its name: report writers
// give their empty table cells a 1-point style so, and those rows printed a line of 10-point text
// tall each (60329's footer took a third of its page).
TEST_F(Fidelity, AStyleWithoutAnIdIsFoundByItsName)
{
    const std::string thin = "<w:pStyle w:val=\"EmptyCellLayoutStyle\"/>";
    const std::string body =
        Para(TextRunOf("thin"), thin) + Para(TextRunOf("plain")) + Para("", thin) + Para("") + Para(TextRunOf("end"));
    const std::string styles = Wrap("styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                                              "<w:name w:val=\"Normal\"/></w:style>"
                                              "<w:style><w:name w:val=\"EmptyCellLayoutStyle\"/>"
                                              "<w:basedOn w:val=\"Normal\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:style>");
    Doc doc = OpenParts(PackageParts{body, {{"styles", styles}}, {}});
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"thin"))).m_nSize, 4); // 1 pt in 0.1 mm
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"plain"))).m_nSize, 35);
    // An empty paragraph of the style is a thin line.
    doc->LayoutAllBodies();
    ASSERT_GE(main->paragraphs.GetCount(), 4);
    auto height = [&](int para) { return main->lines[main->paragraphs[para].firstLine].height; };
    EXPECT_LT(height(2), height(3) / 4);
}

// A field made as an object (a page number) that keeps its result's format shows in the format
// of its result's words, as the file shows it: it took the format of the run holding its
// separator, so a footer's white page number on a dark oval printed black.
TEST_F(Fidelity, AFieldShowsInItsResultsFormat)
{
    auto marker = [](const char* kind, const std::string& rPr = "") {
        return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:fldChar w:fldCharType=\"" + kind +
               "\"/></w:r>";
    };
    const std::string red = "<w:color w:val=\"FF0000\"/>";
    const std::string body = Para(TextRunOf("Page ") + marker("begin") +
                                  "<w:r><w:instrText xml:space=\"preserve\"> PAGE \\* MERGEFORMAT </w:instrText></w:r>" +
                                  marker("separate") + TextRunOf("7", red) + marker("end", red) + TextRunOf(" after"));
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = MainText(doc.get());
    const size_t at = text.find(u'\x01');
    ASSERT_NE(at, std::u16string::npos) << "the page number is a field";
    EXPECT_EQ(main->GetFontStyleAt(int(at)).m_crColor, RGB(255, 0, 0));
    EXPECT_EQ(main->GetFontStyleAt(int(text.find(u"after"))).m_crColor, RGB(0, 0, 0));
}

// Line breaks and tabs stand in their run's format: alone they took the format at the body's
// end, the default 12 pt where no style gives a size, so each line of breaks alone (a blank line
// between paragraphs of a cell, written as two breaks) stood 12 pt high among 10 pt lines.
TEST_F(Fidelity, BreaksAndTabsTakeTheirRunsFormat)
{
    const std::string font = "<w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>";
    auto special = [&](const std::string& inner) { return "<w:r><w:rPr>" + font + "</w:rPr>" + inner + "</w:r>"; };
    // No size anywhere: the text is 10 pt (35 for 35.28: its lines' tenths add up), and so is
    // each break.
    const std::string body =
        Para(TextRunOf("one", font) + special("<w:br/>") + special("<w:br/><w:t>two</w:t>") + special("<w:br/>") +
             special("<w:cr/>") + TextRunOf("three", font) + special("<w:br/>") + special("<w:tab/>") +
             special("<w:br/>") + special("<w:tab/>") + TextRunOf("four", font));
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    for (int pos = 0; pos < main->GetTextLength() - 3; ++pos)
        EXPECT_EQ(main->GetFontStyleAt(pos).m_nSize, 35) << "at " << pos << " (" << int(main->GetCharAt(pos)) << ")";
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 254-1846 one / \n"
                                     "  35 254-1846  / \n"
                                     "  71 254-1846 two / \n"
                                     "  106 254-1846  / \n"
                                     "  141 254-1846 three / \n"
                                     "  177 254-1846  ->  / \n"
                                     "  212 254-1846  -> four\n");
}

// An exact line height holds its lines that high, also below the text's own height (the text
// overlapping the lines around, its baseline in the line as its ascent is in the text); an
// at-least height never lowers a line. Exact heights were taken for least heights, so tables
// of exactly spaced 12 pt text in 10 pt lines grew a third and were cut at their rows' heights.
// Saved again, each keeps its rule.
TEST_F(Fidelity, ExactLineHeightsHoldTheirLinesThatHigh)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    const std::string lines = "from docx.enum.text import WD_LINE_SPACING\n"
                              "def rule(text, kind, size):\n"
                              "    p = d.add_paragraph(text)\n"
                              "    f = p.paragraph_format\n"
                              "    f.space_before = f.space_after = 0\n"
                              "    f.line_spacing = 1.0\n"
                              "    if kind:\n"
                              "        f.line_spacing_rule = kind\n"
                              "        f.line_spacing = Pt(size)\n"
                              "for i in range(3):\n"
                              "    rule('exact', WD_LINE_SPACING.EXACTLY, 6)\n"
                              "for i in range(2):\n"
                              "    rule('least', WD_LINE_SPACING.AT_LEAST, 6)\n"
                              "rule('tall', WD_LINE_SPACING.EXACTLY, 20)\n"
                              "for i in range(2):\n"
                              "    rule('plain', None, 0)\n";
    auto check = [](CWDocument* d, const char* when) {
        d->LayoutAllBodies();
        CTextBody* main = d->GetMainBody();
        ASSERT_GE(main->lines.GetCount(), 8) << when;
        auto pitch = [&](int line) { return main->lines[line + 1].top - main->lines[line].top; };
        const int plain = pitch(6);
        ASSERT_GT(plain, 30) << when;
        // 6 pt (120 twips) is 21.17, 20 pt 70.56: the tops add the exact heights.
        EXPECT_EQ(pitch(0), 21) << when;
        EXPECT_EQ(pitch(1), 21) << when;
        EXPECT_GT(main->lines[0].baseline, 10) << when;
        EXPECT_LT(main->lines[0].baseline, 21) << when;
        EXPECT_EQ(pitch(3), plain) << when;
        EXPECT_EQ(main->lines[5].height, 71) << when;
        EXPECT_NEAR(pitch(5), 70.6, 1) << when;
    };
    Doc doc = OpenLaidOut(Make("exact", lines));
    check(doc.get(), "opened");
    InstallDocxWriter();
    const std::filesystem::path saved = dir / "exact-again.docx";
    ASSERT_TRUE(doc->OnSaveDocument(CString(saved.u16string().c_str())));
    CWDocument::docxWriter = nullptr;
    Doc again = OpenLaidOut(saved);
    check(again.get(), "saved and opened again");
}

// An empty paragraph stands as high as a line of text in its mark's font, the font's leading
// included, and a spacing multiple rounds to the nearest unit: empty paragraphs stood a leading
// lower than their text, and every spaced line up to a unit higher than its multiple, which
// together moved page ends by lines on long documents.
TEST_F(Fidelity, EmptyAndSpacedLinesStandAsHighAsTheirText)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    if (std::system("fc-list | grep -q 'Liberation Serif'") != 0)
        GTEST_SKIP() << "the Liberation Serif font is not installed";
    Doc doc = OpenLaidOut(Make("heights", "d.styles['Normal'].font.name = 'Times New Roman'\n"
                                          "d.styles['Normal'].font.size = Pt(10)\n"
                                          "def line(text, spacing):\n"
                                          "    p = d.add_paragraph(text)\n"
                                          "    f = p.paragraph_format\n"
                                          "    f.space_before = f.space_after = 0\n"
                                          "    f.line_spacing = spacing\n"
                                          "for i in range(2):\n"
                                          "    line('text', 1.0)\n"
                                          "for i in range(2):\n"
                                          "    line('', 1.0)\n"
                                          "for i in range(3):\n"
                                          "    line('spaced', 1.15)\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->lines.GetCount(), 7);
    // Each line keeps its height in whole units; the tops add the exact heights (10 points of
    // Liberation Serif are 40.2), so a pitch may come out a unit longer than the height.
    auto pitch = [&](int line) { return main->lines[line + 1].top - main->lines[line].top; };
    auto height = [&](int line) { return main->lines[line].height; };
    const int text = height(0);
    ASSERT_GT(text, 30);
    EXPECT_EQ(height(2), text) << "an empty paragraph";
    EXPECT_EQ(height(4), int(std::lround(1.15 * text))) << "a spaced line";
    EXPECT_NEAR(pitch(0), text, 1);
    EXPECT_NEAR(pitch(2), text, 1) << "an empty paragraph";
    EXPECT_NEAR(pitch(4), int(std::lround(1.15 * text)), 1) << "a spaced line";
}

// A body's last paragraph keeps its own format when its mark becomes the body's end: the end
// took the defaults, so a header whose last paragraph was an empty one of a spaced style
// stood a spaced line short and the text under it came that much too high.
TEST_F(Fidelity, TheLastParagraphOfAHeaderKeepsItsFormat)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    // 10 pt lines (35) with 200 twips (35) after each paragraph of the header's style only.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>"
                                              "<w:style w:type=\"paragraph\" w:styleId=\"Header\"><w:name w:val=\"header\"/>"
                                              "<w:pPr><w:spacing w:after=\"200\"/></w:pPr></w:style>");
    const std::string style = "<w:pPr><w:pStyle w:val=\"Header\"/></w:pPr>";
    const std::string header = Wrap("hdr", "<w:p>" + style + TextRunOf("one") + "</w:p><w:p>" + style + "</w:p>");
    const std::string body = Para(TextRunOf("text")) +
                             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                             "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
                             "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    Doc doc = OpenLaidOut(WritePackage(dir / "last.docx", PackageParts{body, {{"styles", styles}}, {{"hd", header}}}));
    doc->LayoutAllBodies();
    CTextBody* head = doc->GetSection(0).headerFooter[1];
    ASSERT_NE(head, nullptr);
    ASSERT_GE(head->lines.GetCount(), 2);
    EXPECT_EQ(head->lines[0].height, 70);
    EXPECT_EQ(head->lines[1].height, 70);
    EXPECT_EQ(head->GetParaFormatAt(head->lines[1].start).m_nSpaceAfter.value, 35);
}
