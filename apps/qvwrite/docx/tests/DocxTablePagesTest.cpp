// Tables that run over pages, as Word lays them out: the heading rows stand again at the top of
// every later page, and a row that does not fit the rest of a page breaks at its foot unless it
// must not split. Both are layout only: the table keeps its rows, and a saved file its marks.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/DrawnTexts.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string TextRunOf(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

// A page whose text area is 2560 twips (451 in 0.1 mm) high: twelve lines of the test font's
// 10 pt (35.3 each as they add up) and a little.
const std::string kSection = "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"4000\"/><w:pgMar w:top=\"720\" w:bottom=\"720\" "
                             "w:left=\"720\" w:right=\"720\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";

std::string Styles()
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    return Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
}

// A cell with one paragraph a text.
std::string Cell(const std::vector<std::string>& texts)
{
    std::string out = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>";
    for (const std::string& t : texts)
        out += Para(TextRunOf(t));
    return out + "</w:tc>";
}

std::string Row(const std::string& trPr, const std::vector<std::vector<std::string>>& cells)
{
    std::string out = "<w:tr>" + (trPr.empty() ? std::string() : "<w:trPr>" + trPr + "</w:trPr>");
    for (const auto& c : cells)
        out += Cell(c);
    return out + "</w:tr>";
}

std::string Table(const std::string& rows, int columns)
{
    std::string grid;
    for (int c = 0; c < columns; ++c)
        grid += "<w:gridCol w:w=\"2000\"/>";
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows +
           "</w:tbl>";
}

std::vector<std::string> Lines(const std::string& stem, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(stem + std::to_string(i));
    return out;
}

CTextBody* CellText(CTable* table, int row, size_t item)
{
    return table->GetRow(row)->m_items[item]->GetCell()->GetContent()->GetBody();
}

// The lines of a cell's text from height `from` up to `to` (from the top of its first line).
std::string ShownLines(CTextBody* text, int from, int to)
{
    std::string out;
    for (int l = 0; l + 1 < text->lines.GetCount(); ++l) {
        const int top = text->lines[l].top - text->lines[0].top;
        if (top < from || top >= to)
            continue;
        const std::string line = DumpChars(text, text->lines[l].start, text->lines[l + 1].start);
        if (!line.empty())
            out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

// Page by page, the table parts the main text lays out: the rows a part repeats above its own
// ("again"), then each row it shows with its height there and what each cell shows of its text.
std::string TablePagesDump(CWDocument* doc)
{
    std::string out;
    CTextBody* main = doc->GetMainBody();
    for (int page = 0; page < main->GetChainFrameCount(); ++page) {
        out += "page " + std::to_string(page + 1) + "\n";
        int first = 0, end = 0;
        if (!main->GetFrameLines(page, first, end))
            continue;
        for (int l = first; l < end && l + 1 < main->lines.GetCount(); ++l) {
            GField* f = main->GetTableFieldAt(main->lines[l].start);
            if (!f)
                continue;
            auto* part = static_cast<GFieldTable*>(f);
            CTable* table = part->m_pTable;
            for (int r = 0; r < part->GetRepeatedRows(); ++r)
                out += "  again " + std::to_string(r) + ": [" + ShownLines(CellText(table, r, 0), 0, INT_MAX) + "]\n";
            for (int r = part->m_nFirstRow; r <= part->GetLastShownRow(); ++r) {
                out += "  row " + std::to_string(r) + " " + std::to_string(part->GetShownRowHeight(r)) + ":";
                const auto& items = table->GetRow(r)->m_items;
                for (size_t k = 0; k < items.size(); ++k) {
                    const int from = r == part->m_nFirstRow && k < part->m_firstRowFrom.size() ? part->m_firstRowFrom[k] : 0;
                    const bool cut = r == part->m_nLastRow && part->m_nLastRowCut >= 0 && part->m_pNextPart &&
                                     k < part->m_pNextPart->m_firstRowFrom.size();
                    const int to = cut ? part->m_pNextPart->m_firstRowFrom[k] : INT_MAX;
                    out += " [" + ShownLines(CellText(table, r, k), from, to) + "]";
                }
                out += "\n";
            }
        }
    }
    return out;
}

class TablePages : public LayoutImport {
protected:
    Doc OpenLaidOut(const std::string& body, const std::string& name = "t.docx")
    {
        const std::filesystem::path file =
            WritePackage(dir / name, PackageParts{body + Para(TextRunOf("end")) + kSection, {{"styles", Styles()}}, {}});
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        doc->LayoutAllBodies();
        return doc;
    }

    // Saved as .docx and the document part's XML read back.
    std::string SavedXml(CWDocument* doc, const std::filesystem::path& file)
    {
        InstallDocxWriter();
        EXPECT_TRUE(doc->OnSaveDocument(CString(file.u16string().c_str())));
        CWDocument::docxWriter = nullptr;
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* part = pkg ? pkg->part(u"/word/document.xml") : nullptr;
        if (!part || !part->stream())
            return {};
        const auto bytes = part->stream()->content();
        return std::string(bytes.begin(), bytes.end());
    }

    static CTable* FirstTable(CWDocument* doc)
    {
        GField* f = doc->GetMainBody()->GetTableFieldAt(0);
        return f ? static_cast<GFieldTable*>(f)->m_pTable : nullptr;
    }
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// The heading rows (tblHeader on the first rows) stand again above the rows of every page the
// table runs onto; a row marked further down repeats nothing. They printed on the first page
// only.
TEST_F(TablePages, HeadingRowsRepeatOnEveryLaterPage)
{
    std::string rows = Row("<w:tblHeader/>", {{"Head"}}) + Row("<w:tblHeader/>", {{"Sub"}});
    for (int r = 0; r < 20; ++r)
        rows += Row("", {{"r" + std::to_string(r)}});
    Doc doc = OpenLaidOut(Table(rows, 1));
    EXPECT_EQ(TablePagesDump(doc.get()),
              "page 1\n"
              "  row 0 35: [Head]\n  row 1 35: [Sub]\n"
              "  row 2 35: [r0]\n  row 3 35: [r1]\n  row 4 35: [r2]\n  row 5 35: [r3]\n  row 6 35: [r4]\n"
              "  row 7 35: [r5]\n  row 8 35: [r6]\n  row 9 35: [r7]\n  row 10 35: [r8]\n  row 11 35: [r9]\n"
              "page 2\n"
              "  again 0: [Head]\n  again 1: [Sub]\n"
              "  row 12 35: [r10]\n  row 13 35: [r11]\n  row 14 35: [r12]\n  row 15 35: [r13]\n  row 16 35: [r14]\n"
              "  row 17 35: [r15]\n  row 18 35: [r16]\n  row 19 35: [r17]\n  row 20 35: [r18]\n  row 21 35: [r19]\n");
    // The page draws them above its rows.
    const std::string drawn = JoinedTexts(PageTexts(*doc, 1));
    EXPECT_EQ(drawn.find("Head Sub r10 "), 0u) << drawn;
    // Only the run at the start repeats.
    std::string later = Row("<w:tblHeader/>", {{"Head"}}) + Row("", {{"Body"}}) + Row("<w:tblHeader/>", {{"Late"}});
    for (int r = 0; r < 20; ++r)
        later += Row("", {{"r" + std::to_string(r)}});
    Doc other = OpenLaidOut(Table(later, 1), "late.docx");
    const std::string pages = TablePagesDump(other.get());
    EXPECT_EQ(Count(pages, "again"), 1u) << pages;
    EXPECT_NE(pages.find("again 0: [Head]\n  row 12"), std::string::npos) << pages;
}

// The repeated rows are drawn only: the table keeps its rows, its text reads once, and a .docx
// saved again marks the same rows (and the rows that must not split) and holds each once.
TEST_F(TablePages, HeadingRowsAreNotContent)
{
    std::string rows = Row("<w:tblHeader/><w:cantSplit/>", {{"Head"}});
    for (int r = 0; r < 30; ++r)
        rows += Row("", {{"r" + std::to_string(r)}});
    Doc doc = OpenLaidOut(Table(rows, 1));
    CTable* table = FirstTable(doc.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 31);
    ASSERT_GE(doc->GetMainBody()->GetChainFrameCount(), 3);
    const std::string xml = SavedXml(doc.get(), dir / "again.docx");
    EXPECT_EQ(Count(xml, "<w:tblHeader/>"), 1u) << xml.substr(0, 2000);
    EXPECT_EQ(Count(xml, "<w:cantSplit/>"), 1u);
    EXPECT_EQ(Count(xml, ">Head<"), 1u);
    EXPECT_EQ(Count(xml, "<w:tr>") + Count(xml, "<w:tr "), 31u);
    Doc again(new CWDocument);
    ASSERT_TRUE(again->OnOpenDocument((dir / "again.docx").u16string().c_str()));
    again->LayoutAllBodies();
    CTable* back = FirstTable(again.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRowCount(), 31);
    EXPECT_TRUE(back->GetRow(0)->m_bRepeatHeader);
    EXPECT_FALSE(back->GetRow(1)->m_bRepeatHeader);
    EXPECT_EQ(back->GetRow(0)->m_nPageSplit, TableRow::SplitNever);
    EXPECT_EQ(back->GetRow(1)->m_nPageSplit, TableRow::SplitAnywhere);
    EXPECT_NE(TablePagesDump(again.get()).find("page 2\n  again 0: [Head]\n"), std::string::npos);
}

// A row that does not fit the rest of its page breaks at the page's foot (its part reaches down
// to the foot), each cell after its last whole line, and goes on at the top of the next page
// (below the repeated heading rows):
// it moved to the next page whole. A row that must not split still moves whole. The table keeps
// its three rows and its cells their text.
TEST_F(TablePages, ARowBreaksAtThePageFoot)
{
    std::string before;
    for (int i = 0; i < 5; ++i)
        before += Para(TextRunOf("p" + std::to_string(i)));
    struct Case {
        const char* name;
        std::string trPr;
        std::string expected;
    } cases[] = {
        {"breaks", "<w:trHeight w:val=\"282\"/>",
         "page 1\n"
         "  row 0 35: [Head] [H2]\n"
         "  row 1 239: [a1 a2 a3 a4 a5 a6] [b1 b2 b3]\n"
         "page 2\n"
         "  again 0: [Head]\n"
         "  row 1 105: [a7 a8 a9] []\n"
         "  row 2 35: [after] [x]\n"},
        {"cantsplit", "<w:cantSplit/>",
         "page 1\n"
         "  row 0 35: [Head] [H2]\n"
         "page 2\n"
         "  again 0: [Head]\n"
         "  row 1 317: [a1 a2 a3 a4 a5 a6 a7 a8 a9] [b1 b2 b3]\n"
         "  row 2 35: [after] [x]\n"},
        // A least height taller than the room left: the row moves whole (it broke there, its
        // first lines above the foot, where Word and LibreOffice start it on the next page).
        {"leastheight", "<w:trHeight w:val=\"1600\"/>",
         "page 1\n"
         "  row 0 35: [Head] [H2]\n"
         "page 2\n"
         "  again 0: [Head]\n"
         "  row 1 317: [a1 a2 a3 a4 a5 a6 a7 a8 a9] [b1 b2 b3]\n"
         "  row 2 35: [after] [x]\n"},
    };
    for (const Case& c : cases) {
        const std::string rows = Row("<w:tblHeader/>", {{"Head"}, {"H2"}}) + Row(c.trPr, {Lines("a", 1, 9), Lines("b", 1, 3)}) +
                                 Row("", {{"after"}, {"x"}});
        Doc doc = OpenLaidOut(before + Table(rows, 2), std::string(c.name) + ".docx");
        EXPECT_EQ(TablePagesDump(doc.get()), c.expected) << c.name;
        CTable* table = nullptr;
        for (int i = 0; i < doc->GetMainBody()->fields.GetCount() && !table; ++i)
            if (doc->GetMainBody()->fields[i]->m_nKind == GField::Table)
                table = static_cast<GFieldTable*>(doc->GetMainBody()->fields[i])->m_pTable;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetRowCount(), 3) << c.name;
        EXPECT_EQ(ShownLines(CellText(table, 1, 0), 0, INT_MAX), "a1 a2 a3 a4 a5 a6 a7 a8 a9") << c.name;
        // The program's own file keeps the parts as they stand (the broken row ends one and
        // starts the next) and opens again: a part that went on with the row before it was
        // refused as damaged. (Its table record has no room for the rows' page marks.)
        const std::filesystem::path native = dir / (std::string(c.name) + ".qzw");
        doc->typeCode = CWDocument::NativeType;
        ASSERT_TRUE(doc->OnSaveDocument(CString(native.u16string().c_str()))) << c.name;
        Doc copy(new CWDocument);
        ASSERT_TRUE(copy->OnOpenDocument(native.u16string().c_str())) << c.name;
        copy->LayoutAllBodies();
        EXPECT_EQ(copy->GetMainBody()->GetText(), doc->GetMainBody()->GetText()) << c.name;
    }
}

// A row broken at the page's foot whose lines stand 1.1 lines apart (38.5 each, whole heights
// of 39 that reach half a unit into the next line): each line belongs to the part its exact top
// falls on and prints once, and the break stands at a line's drawn top with no line's whole
// height running past it (the eighth line, whose height would, goes on to the next page, as
// LibreOffice breaks such rows). The line at the break printed on both pages.
TEST_F(TablePages, ABrokenRowsLinesPrintOnce)
{
    std::string before;
    for (int i = 0; i < 4; ++i)
        before += Para(TextRunOf("p" + std::to_string(i)));
    std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>";
    for (int i = 1; i <= 12; ++i)
        cell += "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr>" +
                TextRunOf("a" + std::to_string(i)) + "</w:p>";
    cell += "</w:tc>";
    Doc doc = OpenLaidOut(before + Table("<w:tr>" + cell + "</w:tr>", 1));
    CTextBody* main = doc->GetMainBody();
    std::vector<GFieldTable*> parts;
    for (int i = 0; i < main->fields.GetCount(); ++i)
        if (main->fields[i]->m_nKind == GField::Table)
            parts.push_back(static_cast<GFieldTable*>(main->fields[i]));
    ASSERT_GE(parts.size(), 2u) << TablePagesDump(doc.get());
    CTextBody* text = CellText(parts[0]->m_pTable, 0, 0);
    // Part by part, the lines whose drawn top lies in its share of the cell's text.
    std::string dump;
    std::vector<int> shown(size_t(text->lines.GetCount()), 0);
    for (GFieldTable* part : parts) {
        const int from = part->m_firstRowFrom.empty() ? 0 : part->m_firstRowFrom[0];
        const int to = part->m_pNextPart && !part->m_pNextPart->m_firstRowFrom.empty() ? part->m_pNextPart->m_firstRowFrom[0]
                                                                                       : INT_MAX;
        dump += "part:";
        for (int l = 0; l + 1 < text->lines.GetCount(); ++l) {
            const int top = LineDistance(text->lines[0], text->lines[l]);
            const int bottom = top + text->lines[l].height;
            if (top >= from && top < to) {
                dump += " " + DumpChars(text, text->lines[l].start, text->lines[l + 1].start);
                ++shown[size_t(l)];
            }
            if (top < from && bottom > from)
                ADD_FAILURE() << "line " << l << " reaches past the break at " << from;
        }
        dump += "\n";
    }
    EXPECT_EQ(dump, "part: a1 a2 a3 a4 a5 a6 a7\npart: a8 a9 a10 a11 a12\n");
    for (int l = 0; l + 1 < text->lines.GetCount(); ++l)
        EXPECT_EQ(shown[size_t(l)], 1) << "line " << l;
}

// A cell that holds a table breaks between that table's rows: the page's foot cut through them.
TEST_F(TablePages, ARowBreaksBetweenTheRowsOfATableInItsCell)
{
    std::string inner;
    for (int r = 0; r < 20; ++r)
        inner += Row("", {{"n" + std::to_string(r)}});
    const std::string outer = "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2500\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRunOf("top")) +
                              Table(inner, 1) + Para(TextRunOf("bottom")) + "</w:tc></w:tr>";
    Doc doc = OpenLaidOut(Para(TextRunOf("p0")) + Table(outer, 1));
    CTextBody* main = doc->GetMainBody();
    auto* head = static_cast<GFieldTable*>(main->GetTableFieldAt(3));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->m_pNextPart, nullptr) << TablePagesDump(doc.get());
    ASSERT_EQ(head->m_pNextPart->m_firstRowFrom.size(), 1u);
    // The rest starts where an inner row starts: below "top" and a whole number of rows.
    CTextBody* cell = CellText(head->m_pTable, 0, 0);
    auto* nested = static_cast<GFieldTable*>(cell->GetTableFieldAt(4));
    ASSERT_NE(nested, nullptr);
    const int from = head->m_pNextPart->m_firstRowFrom[0];
    const int tableTop = cell->lines[cell->FindLineAt(4)].top - cell->lines[0].top;
    int y = tableTop, rows = 0;
    while (rows < nested->m_pTable->GetRowCount() && y < from)
        y += nested->m_pTable->GetRow(rows++)->m_nHeight;
    EXPECT_EQ(y, from) << "the break is inside inner row " << rows - 1;
    EXPECT_GT(rows, 5);
    EXPECT_LT(rows, 20);
    EXPECT_EQ(head->m_pTable->GetRowCount(), 1);
}

// A table that starts below text whose footnotes stand at the page's foot breaks above those
// notes: its rows were given the room down to the bottom margin, overflowed into the notes, and
// pagination then moved the whole table to the next page (form_footnotes' official-use table),
// leaving the page's foot blank.
TEST_F(TablePages, ATableBreaksAboveThePagesFootnotes)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"1\">" + Para(TextRunOf("n1")) + Para(TextRunOf("n2")) +
                                                    "</w:footnote>");
    std::string rows;
    for (int r = 0; r < 10; ++r)
        rows += Row("", {{"r" + std::to_string(r)}});
    const std::string body = Para(TextRunOf("text") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") +
                             Para(TextRunOf("a")) + Para(TextRunOf("b")) + Para(TextRunOf("c")) + Table(rows, 1) +
                             Para(TextRunOf("end")) + kSection;
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(
        WritePackage(dir / "notes.docx", PackageParts{body, {{"styles", Styles()}, {"footnotes", notes}}, {}})
            .u16string()
            .c_str()));
    doc->LayoutAllBodies();
    const std::string pages = TablePagesDump(doc.get());
    CTextBody* main = doc->GetMainBody();
    const std::vector<GFootNote*> all = GFootNote::NotesOf(*main);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_NE(all[0]->GetNoteFrame(), nullptr);
    RECT note{}, page{};
    all[0]->GetNoteFrame()->GetPageRect(0, note, FALSE);
    main->firstFrame->GetPageRect(0, page, FALSE);
    // Page 1 shows the table's first rows, and they end above the notes.
    int first = 0, end = 0;
    ASSERT_TRUE(main->GetFrameLines(0, first, end));
    const GFieldTable* part = nullptr;
    int top = 0;
    for (int l = first; l < end && !part; ++l)
        if (GField* f = main->GetTableFieldAt(main->lines[l].start)) {
            part = static_cast<GFieldTable*>(f);
            top = main->lines[l].top - main->lines[first].top;
        }
    ASSERT_NE(part, nullptr) << pages;
    EXPECT_GE(part->GetLastShownRow(), 0) << pages;
    EXPECT_LE(page.top + top + part->GetShownHeight(), note.top) << pages;
    EXPECT_NE(pages.find("page 2\n  row "), std::string::npos) << pages;
}

// The paragraph that holds the rule over a page's footnotes takes a line of the default font
// from the page's text, as Word's pages give it: without it a row that Word moves on to the next
// page stood in that line above the notes.
TEST_F(TablePages, TheNotesSeparatorTakesALineOfTheText)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"1\">" + Para(TextRunOf("n1")) + Para(TextRunOf("n2")) +
                                                    "</w:footnote>");
    std::string body = Para(TextRunOf("text") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>");
    for (int i = 0; i < 20; ++i)
        body += Para(TextRunOf("p" + std::to_string(i)));
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(
        WritePackage(dir / "separator.docx", PackageParts{body + kSection, {{"styles", Styles()}, {"footnotes", notes}}, {}})
            .u16string()
            .c_str()));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    int first = 0, end = 0;
    ASSERT_TRUE(main->GetFrameLines(0, first, end));
    const INT line = main->lines[first].height;
    EXPECT_EQ(doc->noteSeparatorRoom, line);
    // 451 high: the two lines of the note and the separator's line leave room for nine lines.
    EXPECT_EQ(end - first, 9);
    const std::vector<GFootNote*> all = GFootNote::NotesOf(*main);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_NE(all[0]->GetNoteFrame(), nullptr);
    RECT note{}, page{};
    all[0]->GetNoteFrame()->GetPageRect(0, note, FALSE);
    main->firstFrame->GetPageRect(0, page, FALSE);
    const INT bottom = main->lines[end - 1].top + main->lines[end - 1].height - main->lines[first].top;
    EXPECT_LE(page.top + bottom + line, note.top) << "the note stands below the separator's line";
}

// A cell's last paragraph stands in its own mark's format (its pPr's rPr), not in the text's
// before it: an empty last paragraph in small type after larger text stood as tall as that text.
TEST_F(TablePages, ACellsLastParagraphTakesItsMarksFormat)
{
    const std::string big = "<w:r><w:rPr><w:sz w:val=\"40\"/></w:rPr><w:t>big</w:t></w:r>";
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>" + big +
                             "</w:p><w:p><w:pPr><w:rPr><w:sz w:val=\"8\"/></w:rPr></w:pPr></w:p></w:tc>";
    Doc doc = OpenLaidOut(Table("<w:tr>" + cell + "</w:tr>", 1));
    CTable* table = FirstTable(doc.get());
    ASSERT_NE(table, nullptr);
    CTextBody* text = CellText(table, 0, 0);
    ASSERT_EQ(text->GetText().substr(0, 4), u"big\r");
    EXPECT_EQ(text->GetFontStyleAt(4).m_nSize, 14) << "4 pt, as the mark says";
    EXPECT_EQ(text->GetFontStyleAt(0).m_nSize, 71) << "20 pt";
    ASSERT_GE(text->lines.GetCount(), 3);
    EXPECT_LT(text->lines[2].top - text->lines[1].top, (text->lines[1].top - text->lines[0].top) / 2);
}

// Spaced cells (tblCellSpacing) stand the spacing apart and from the table's top and bottom
// edges: each row grows by it, half above its text and half below, the first and the last row
// by the edge's half more. The row's own spacing comes before its exceptions' and the table's;
// only a length spaces. Rows of one 10 pt line are 35 high unspaced; 57 twips are 10.
TEST_F(TablePages, SpacedCellsStandTheSpacingApart)
{
    auto rows = [](const std::string& second, const std::string& secondEx) {
        return Row("", {{"a"}}) + "<w:tr>" + secondEx + (second.empty() ? "" : "<w:trPr>" + second + "</w:trPr>") +
               Cell({"b"}) + "</w:tr>" + Row("", {{"c"}});
    };
    const std::string spacing = "<w:tblCellSpacing w:w=\"57\" w:type=\"dxa\"/>";
    struct Case {
        const char* name;
        std::string tblPr, second, secondEx;
        const char* dump;
    } cases[] = {
        {"none", "", "", "", "  row 0 35: [a]\n  row 1 35: [b]\n  row 2 35: [c]\n"},
        {"the table's", spacing, "", "", "  row 0 50: [a]\n  row 1 45: [b]\n  row 2 50: [c]\n"},
        {"the row's over the table's", spacing, "<w:tblCellSpacing w:w=\"0\" w:type=\"dxa\"/>", "",
         "  row 0 50: [a]\n  row 1 35: [b]\n  row 2 50: [c]\n"},
        {"the exceptions' over the table's", "", "",
         "<w:tblPrEx><w:tblCellSpacing w:w=\"114\" w:type=\"dxa\"/></w:tblPrEx>",
         "  row 0 35: [a]\n  row 1 55: [b]\n  row 2 35: [c]\n"},
        {"auto is none", "<w:tblCellSpacing w:w=\"57\" w:type=\"auto\"/>", "", "",
         "  row 0 35: [a]\n  row 1 35: [b]\n  row 2 35: [c]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/>" + c.tblPr +
                                  "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>" +
                                  rows(c.second, c.secondEx) + "</w:tbl>";
        Doc doc = OpenLaidOut(table);
        EXPECT_EQ(TablePagesDump(doc.get()), std::string("page 1\n") + c.dump);
    }
}

// A floating table's distances from the text stand outside it: a table placed at a length
// stands there, its frame the distances round it, and an aligned one keeps its frame's edge at
// the margin. The distances stood inside the frame: the table stood in by them, past the right
// margin when aligned right.
TEST_F(TablePages, AFloatingTablesDistancesStandOutsideIt)
{
    struct Case {
        const char* name;
        const char* tblpPr;
        // The frame (left, top, right, bottom on the page; the margin's right edge is 931), where
        // its text starts, and its lines: the table's 2000 twips (353) and the paragraph after.
        const char* dump;
    } cases[] = {
        // 1440 twips are 254, the distances 180 twips 32.
        {"placed on the page", "w:tblpX=\"1440\" w:tblpY=\"1440\" w:horzAnchor=\"page\" w:vertAnchor=\"page\"",
         "frame 222,222,639,371 text 254,254\n  0 254-607 [table]\n  36 254-607 \n"},
        {"aligned right at the margin", "w:tblpXSpec=\"right\" w:tblpY=\"1440\" w:horzAnchor=\"margin\" w:vertAnchor=\"page\"",
         "frame 514,222,931,371 text 546,254\n  0 546-899 [table]\n  36 546-899 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = std::string("<w:tbl><w:tblPr><w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" "
                                              "w:topFromText=\"180\" w:bottomFromText=\"180\" ") +
                                  c.tblpPr + "/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol "
                                  "w:w=\"2000\"/></w:tblGrid>" + Row("", {{"float"}}) + "</w:tbl>";
        Doc doc = OpenLaidOut(table);
        CTextBody* main = doc->GetMainBody();
        ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
        CFrame* frame = main->anchoredFrames[0];
        RECT r{};
        frame->GetPageRect(-1, r, FALSE);
        RECT inner{};
        frame->GetPageRect(-1, inner, TRUE);
        EXPECT_EQ("frame " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                      "," + std::to_string(r.bottom) + " text " + std::to_string(inner.left) + "," +
                      std::to_string(inner.top) + "\n" + DumpFrameLines(frame->contentBody, 0, "  "),
                  c.dump);
    }
}

// Where a cell's bottom line is heavier than the top line of the cell below, the edge takes the
// heavier line's room, as Word and LibreOffice lay the rows out: the cell drawing it keeps what
// the row below leaves. The 3 pt line (10) over a hairline (its half point, 2) was drawn over the
// text above it, the rows as high as with the hairline alone.
TEST_F(TablePages, AHeavierBottomLineKeepsItsRoom)
{
    const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:tcBorders><w:bottom "
                             "w:val=\"single\" w:sz=\"24\"/></w:tcBorders></w:tcPr>" + Para(TextRunOf("a")) + "</w:tc>";
    const std::string plain = Cell({"b"});
    struct Case {
        const char* name;
        std::string first;
        const char* dump;
    } cases[] = {
        {"hairlines", Cell({"a"}) + plain, "  row 0 37: [a] [b]\n  row 1 37: [b] [b]\n"},
        {"a heavier bottom line", cell + plain, "  row 0 45: [a] [b]\n  row 1 37: [b] [b]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders><w:top "
                                  "w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/>"
                                  "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol "
                                  "w:w=\"2000\"/></w:tblGrid><w:tr>" + c.first + "</w:tr><w:tr>" + plain + plain +
                                  "</w:tr></w:tbl>";
        Doc doc = OpenLaidOut(table);
        EXPECT_EQ(TablePagesDump(doc.get()), std::string("page 1\n") + c.dump);
        // Saved and opened again, the rows keep their heights (the room is the line's, not a
        // margin that would grow at each round trip).
        ASSERT_FALSE(SavedXml(doc.get(), dir / "again.docx").empty());
        Doc again(new CWDocument);
        ASSERT_TRUE(again->OnOpenDocument((dir / "again.docx").u16string().c_str()));
        again->LayoutAllBodies();
        EXPECT_EQ(TablePagesDump(again.get()), std::string("page 1\n") + c.dump);
    }
}

// A row that leaves grid columns out before its first cell saves and opens again with its cell
// in its own column: the empty place goes out as an empty cell of its width.
TEST_F(TablePages, ARowsColumnsLeftOutBeforeItSurviveASave)
{
    const std::string rows = Row("", {{"a"}, {"b"}}) + Row("<w:gridBefore w:val=\"1\"/>", {{"c"}});
    Doc doc = OpenLaidOut(Table(rows, 2));
    CTable* table = FirstTable(doc.get());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRow(1)->m_items.size(), 2u);
    const std::string xml = SavedXml(doc.get(), dir / "again.docx");
    ASSERT_FALSE(xml.empty());
    Doc again(new CWDocument);
    ASSERT_TRUE(again->OnOpenDocument((dir / "again.docx").u16string().c_str()));
    again->LayoutAllBodies();
    CTable* back = FirstTable(again.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetRowCount(), 2);
    const auto& items = back->GetRow(1)->m_items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetCell()->GetWidth(), table->GetRow(1)->m_items[0]->GetCell()->GetWidth());
    EXPECT_EQ(ShownLines(CellText(back, 1, 1), 0, INT_MAX), "c");
    EXPECT_EQ(ShownLines(CellText(back, 0, 1), 0, INT_MAX), "b");
}

// Rows fill their page down to its foot: a line and rows of exact heights below it that
// together take the page's whole text area all stand on it (pagination kept 2 mm of each page free below a table, and
// the last row that fitted went on to the next page). A row that must not split but is taller
// than a page still breaks at the foot, as Word and LibreOffice break it, rather than running
// off the page. Both survive a save and reopen.
TEST_F(TablePages, RowsFillThePageToItsFoot)
{
    const std::string kExact = "<w:trHeight w:val=\"590\" w:hRule=\"exact\"/>";
    struct Case {
        const char* name;
        std::string before;
        std::string rows;
        std::string expected;
    } cases[] = {
        {"exact", Para(TextRunOf("above")), Row(kExact, {{"a"}}) + Row(kExact, {{"b"}}) + Row(kExact, {{"c"}}) + Row(kExact, {{"d"}}) + Row("", {{"e"}}),
         "page 1\n  row 0 104: [a]\n  row 1 104: [b]\n  row 2 104: [c]\n  row 3 104: [d]\npage 2\n  row 4 35: [e]\n"},
        {"tall", "", Row("<w:cantSplit/>", {Lines("t", 1, 16)}) + Row("", {{"c"}}),
         "page 1\n  row 0 423: [t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11 t12]\n"
         "page 2\n  row 1 141: [t13 t14 t15 t16]\n  row 2 35: [c]\n"},
    };
    for (const Case& c : cases) {
        Doc doc = OpenLaidOut(c.before + Table(c.rows, 1), std::string(c.name) + ".docx");
        EXPECT_EQ(TablePagesDump(doc.get()), c.expected) << c.name;
        ASSERT_FALSE(SavedXml(doc.get(), dir / (std::string(c.name) + "-again.docx")).empty());
        Doc again(new CWDocument);
        ASSERT_TRUE(again->OnOpenDocument((dir / (std::string(c.name) + "-again.docx")).u16string().c_str()));
        again->LayoutAllBodies();
        EXPECT_EQ(TablePagesDump(again.get()), c.expected) << c.name;
    }
}


// A table of many pages goes on where the page before left off: every row once, in order, each
// page's rows within its text area.
TEST_F(TablePages, ALongTablesRowsGoOnPageByPage)
{
    std::string rows;
    for (int r = 0; r < 80; ++r)
        rows += Row("", {{"r" + std::to_string(r)}, {"s" + std::to_string(r)}});
    Doc doc = OpenLaidOut(Table(rows, 2), "long.docx");
    const std::string pages = TablePagesDump(doc.get());
    std::vector<int> shown;
    int pageCount = 0, height = 0;
    for (size_t at = 0; at < pages.size();) {
        const size_t end = std::min(pages.find('\n', at), pages.size());
        const std::string line = pages.substr(at, end - at);
        at = end + 1;
        if (line.rfind("page ", 0) == 0) {
            ++pageCount;
            height = 0;
        } else if (line.rfind("  row ", 0) == 0) {
            const size_t space = line.find(' ', 6);
            shown.push_back(std::stoi(line.substr(6, space - 6)));
            height += std::stoi(line.substr(space + 1));
            EXPECT_LE(height, 451) << "page " << pageCount << "\n" << pages;
        }
    }
    ASSERT_EQ(shown.size(), 80u) << pages;
    for (int r = 0; r < 80; ++r)
        EXPECT_EQ(shown[size_t(r)], r) << pages;
    EXPECT_GE(pageCount, 7) << pages;
}

// Notes read from a file, in the text and in a table's cell, stand on the pages of their
// references, numbered in reading order, each frame under a name of its own.
TEST_F(TablePages, NotesReadFromAFileStandOnTheirReferencesPages)
{
    std::string notes = "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p/></w:footnote>";
    for (int i = 1; i <= 31; ++i)
        notes += "<w:footnote w:id=\"" + std::to_string(i) + "\">" + Para(TextRunOf("note " + std::to_string(i))) +
                 "</w:footnote>";
    auto ref = [](int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; };
    std::string body;
    for (int i = 1; i <= 20; ++i)
        body += Para(TextRunOf("text " + std::to_string(i)) + ref(i));
    std::string rows;
    for (int r = 0; r < 6; ++r)
        rows += Row("", {{"row " + std::to_string(r)}});
    rows += "<w:tr>" + std::string("<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>") +
            Para(TextRunOf("cell") + ref(21)) + "</w:tc></w:tr>";
    body += Table(rows, 1);
    for (int i = 22; i <= 31; ++i)
        body += Para(TextRunOf("more " + std::to_string(i)) + ref(i));
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(
        WritePackage(dir / "many-notes.docx",
                     PackageParts{body + kSection, {{"styles", Styles()}, {"footnotes", Wrap("footnotes", notes)}}, {}})
            .u16string()
            .c_str()));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    const std::vector<GFootNote*> all = GFootNote::NotesOf(*main);
    ASSERT_EQ(all.size(), 31u);
    EXPECT_GE(main->GetChainFrameCount(), 6);
    for (size_t i = 0; i < all.size(); ++i) {
        int pos = 0;
        ASSERT_EQ(all[i]->GetMainText(&pos), main) << "note " << i + 1;
        CFrame* frame = all[i]->GetNoteFrame();
        ASSERT_NE(frame, nullptr) << "note " << i + 1;
        EXPECT_EQ(CFrame::FirstPage(frame->GetPageRange(TRUE)), main->FindFrameIndexAt(pos)) << "note " << i + 1;
        EXPECT_EQ(all[i]->m_nNumber, INT(i + 1));
        const std::string text = ShownLines(all[i]->GetNoteBody(), 0, INT_MAX);
        EXPECT_NE(text.find("note " + std::to_string(i + 1)), std::string::npos) << text;
    }
    // The notes' frames each under a name no other page-level frame has.
    std::vector<std::u16string> names, others;
    for (CFrame* f : doc->frames) {
        if (f->anchorBody)
            continue;
        const bool note = f->contentBody && f->contentBody->kind == CTextBody::FootnoteBody;
        (note ? names : others).emplace_back(f->name.GetString());
    }
    EXPECT_EQ(names.size(), all.size());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two notes' frames share a name";
    for (const std::u16string& name : others)
        EXPECT_FALSE(std::binary_search(names.begin(), names.end(), name)) << qvwin::ToUtf8(name);
}

// A cell taller than its text puts the text where its vertical alignment says: at its top, at
// its middle or at its bottom, in print as where the caret and clicks find it; a save writes the
// alignment back. Every cell's text stood at its top.
TEST_F(TablePages, ACellsTextStandsWhereItsVerticalAlignmentPutsIt)
{
    auto cell = [](const std::string& text, const std::string& align) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"1100\" w:type=\"dxa\"/>" +
               (align.empty() ? std::string() : "<w:vAlign w:val=\"" + align + "\"/>") + "</w:tcPr>" +
               Para(TextRunOf(text)) + "</w:tc>";
    };
    const std::string table =
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1100\"/>"
        "<w:gridCol w:w=\"1100\"/><w:gridCol w:w=\"1100\"/><w:gridCol w:w=\"1100\"/></w:tblGrid><w:tr><w:trPr>"
        "<w:trHeight w:val=\"1440\" w:hRule=\"exact\"/></w:trPr>" +
        cell("none", "") + cell("top", "top") + cell("middle", "center") + cell("bottom", "bottom") + "</w:tr></w:tbl>";
    auto check = [&](CWDocument& d) {
        // Printed: each text's line down from the unaligned one's, in the page's record units.
        std::map<std::string, int> printed;
        for (const DrawnText& t : PageTexts(d, 0))
            printed[t.text] = t.y - t.orgY;
        ASSERT_EQ(printed.count("none") + printed.count("top") + printed.count("middle") + printed.count("bottom"), 4u);
        const int none = printed.at("none");
        EXPECT_EQ(printed.at("top"), none);
        const int bottom = std::abs(printed.at("bottom") - none), middle = std::abs(printed.at("middle") - none);
        EXPECT_GT(bottom, 0);
        EXPECT_NEAR(2 * middle, bottom, 20);
        // Laid out: the text frames of the 25.4 mm row stand as far down as the room its one
        // line (3.5 mm with the cell's own space) leaves, and half as far.
        CTable* t = FirstTable(&d);
        ASSERT_NE(t, nullptr);
        auto frameTop = [&](size_t k) {
            return static_cast<CWTableCellContent*>(t->GetRow(0)->m_items[k]->GetCell()->GetContent())->GetFrame()->y;
        };
        const int need = t->GetRow(0)->m_items[3]->GetCell()->GetContent()->GetNeededHeight();
        EXPECT_EQ(frameTop(1), frameTop(0));
        EXPECT_EQ(frameTop(3) - frameTop(0), 254 - need);
        EXPECT_EQ(frameTop(2) - frameTop(0), (254 - need) / 2);
    };
    Doc doc = OpenLaidOut(table);
    check(*doc);
    const std::string xml = SavedXml(doc.get(), dir / "aligned.docx");
    EXPECT_EQ(Count(xml, "<w:vAlign w:val=\"center\"/>"), 1u) << xml;
    EXPECT_EQ(Count(xml, "<w:vAlign w:val=\"bottom\"/>"), 1u) << xml;
    Doc again(new CWDocument);
    ASSERT_TRUE(again->OnOpenDocument((dir / "aligned.docx").u16string().c_str()));
    again->LayoutAllBodies();
    check(*again);
}
