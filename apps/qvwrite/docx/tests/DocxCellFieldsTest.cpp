// Links and formula fields through DOCX: a hyperlink to an address and a HYPERLINK field become
// link cells, other fields with a formula become formula cells, and both go out again as a
// hyperlink and as a field whose instruction is the formula.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

// Runs links and formula fields through DOCX import and export, checking the cells in the
// document, the XML written and what python3-docx and LibreOffice make of it. A test builds a
// package from XML and opens it, or inserts cells into a new CWDocument; Text and Cells then show
// what the body holds, with \x01 standing where a field is. Save writes into dir, where ReadPart,
// unzip and the peer programs pick the file up, and opening it again closes the round trip. The
// fixture registers the field control once for the suite, and its tests skip without it.
class CellFields : public Import {
protected:
    // Runs once before the suite's first test, so the registration and its cookie are static and
    // shared by the tests.
    static void SetUpTestSuite()
    {
        // COM has to be initialised before the control is registered; the teardown goes the
        // opposite way, revoking first and uninitialising last.
        CoInitialize(nullptr);
        // The result decides in SetUp whether the tests run; the cookie is kept because the
        // revocation needs it.
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        // The base set-up comes first, since this override replaces it and would otherwise leave
        // it out.
        Import::SetUp();
        // A skip raised in SetUp keeps the test body from running, so the bodies can insert and
        // read cells without asking for the control again.
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
    }

    // A package whose document holds body; "{link}" becomes the id of an external hyperlink
    // relationship to address.
    std::filesystem::path LinkPackage(const std::string& body, const std::u16string& address)
    {
        const std::filesystem::path file = dir / "links.docx";
        // zip_package also opens existing files, as ReadPart does, so a links.docx left by an
        // earlier call is removed to start from an empty package. Removing a file that is not
        // there is no error.
        std::filesystem::remove(file);
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        // This relationship belongs to the package and leads a reader to the main document part.
        pkg->relationships().add(main, kRel + u"officeDocument");
        // The link's relationship belongs to the document part instead, because an r:id in its XML
        // is looked up among that part's own relationships.
        const std::u16string id = main->relationships().add_external(pkgzip::URI(address), kRel + u"hyperlink")->id();
        std::string xml = Wrap("document", "<w:body>" + body + "</w:body>");
        // Each pass searches from the start and replaces one placeholder, six characters long,
        // until none is left. It ends because the id put in does not itself contain "{link}". A
        // body without the placeholder passes through unchanged, but the package still holds the
        // relationship.
        for (size_t at; (at = xml.find("{link}")) != std::string::npos;)
            xml.replace(at, 6, std::string(id.begin(), id.end()));
        WritePart(main, xml);
        // Nothing can be opened from the path until the commit has written the package, so it
        // follows the last part.
        pkg->commit();
        return file;
    }

    // Lists the body's cells in the order of its fields array. The pointers still belong to the
    // document: they must not outlive it, and the list has to be fetched again after another
    // document is opened.
    static std::vector<GCell*> Cells(CWDocument* doc)
    {
        std::vector<GCell*> out;
        CTextBody* b = doc->GetMainBody();
        // The cast passes over fields of other kinds, such as the contents field in one of the
        // cases below, and the tail test keeps tail cells out of the count.
        for (int i = 0; i < b->fields.GetCount(); ++i)
            if (auto* cell = dynamic_cast<GCell*>(b->fields[i]); cell && !cell->IsTail())
                out.push_back(cell);
        return out;
    }
    // Gives the main text without its last three characters, which the expected strings therefore
    // do not list. Paragraph ends inside the range stay as \r and a field reads as \x01.
    static std::u16string Text(CWDocument* doc)
    {
        CTextBody* b = doc->GetMainBody();
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
    // Copies into a std::u16string so that gtest can compare the value with a u"" literal.
    static std::u16string S(const CString& s) { return std::u16string(s.View()); }

    // Without a name the file is out.docx, and the LibreOffice commands below convert that name,
    // so the two must change together.
    std::filesystem::path Save(CWDocument* doc, const char* name = "out.docx")
    {
        const std::filesystem::path file = dir / name;
        DocxExporter exporter(doc, file.u16string());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a path. After a failed export the error is reported and the test
        // goes on.
        EXPECT_TRUE(exporter.Export()) << exporter.Error();
        return file;
    }
    // Returns the part's bytes as they are, or an empty string when the package, the part or its
    // stream is missing. A search that must find something then fails in the test instead of
    // crashing on a null pointer.
    static std::string ReadPart(const std::filesystem::path& file, const std::u16string& name)
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
        if (!part || !part->stream())
            return {};
        auto bytes = part->stream()->content();
        return std::string(bytes.begin(), bytes.end());
    }

    // False until the registration succeeds and again after the teardown.
    static inline bool s_fields = false;
    static inline DWORD s_cookie = 0;
};

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The exit status is dropped, so callers have to judge by the output; where the status matters
// they use std::system.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads blocks until one comes back empty, so output longer than the buffer is kept whole.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace

// A formula shrinks to a bare field name only when it is exactly one known name with its empty
// brackets: "= NUMPAGES ()" gives NUMPAGES. Sums of names, unknown names such as PAGES, lower-case
// names, plain arithmetic and the empty string come back unchanged. It needs no field control,
// hence TEST without the fixture.
TEST(ReduceToFieldName, WholeKnownNamesOnly)
{
    const struct {
        const char16_t* formula;
        const char16_t* instruction;
    } cases[] = {
        {u"= NUMPAGES ()", u"NUMPAGES"}, // holds PAGE, but not as a word
        {u"= AUTHOR ()", u"AUTHOR"},
        {u"=2*3", u"=2*3"},
        {u"= PAGE () + NUMPAGES ()", u"= PAGE () + NUMPAGES ()"},
        {u"= PAGES ()", u"= PAGES ()"},
        {u"= author ()", u"= author ()"}, // names are upper case
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docx::ReduceToFieldName(c.formula), c.instruction) << std::string(c.formula, c.formula + 3);
}

// The link's two runs must merge into one cell, with quotes in both the words and the address to
// show that they survive the import.
TEST_F(CellFields, HyperlinksBecomeLinkCellsWithTheirWordsAndFormat)
{
    const std::filesystem::path file =
        LinkPackage("<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"{link}\">"
                    "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">the \"best\" </w:t></w:r>"
                    "<w:r><w:t>site</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> now</w:t></w:r>"
                    "<w:hyperlink r:id=\"rIdMissing\"><w:r><w:t>kept</w:t></w:r></w:hyperlink>"
                    "<w:hyperlink><w:r><w:t>, plain</w:t></w:r></w:hyperlink></w:p>",
                    u"http://example.org/a?x=1&y=\"2\"");
    int result = -9;
    Doc doc = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // A link without a relationship, or without any target, keeps its words as text.
    EXPECT_EQ(Text(doc.get()), u"See \x01 nowkept, plain");
    const auto cells = Cells(doc.get());
    // Has to stop the test on a wrong count, because the lines below index the first cell.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->IsHyperlink());
    EXPECT_EQ(S(cells[0]->GetHyperlink()), u"http://example.org/a?x=1&y=\"2\"");
    EXPECT_EQ(S(cells[0]->GetString()), u"the \"best\" site");
    // The cell stands in the format of the link's first words.
    EXPECT_EQ(doc->GetMainBody()->GetFontStyleAt(4).GetEffect(GFontStyle::Bold), 1);
    // Position 0 lies in "See ", positions 0 to 3, and the cell stands at 4; the bold of the link
    // must not spread to the text before it.
    EXPECT_EQ(doc->GetMainBody()->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
}

TEST_F(CellFields, ALinkAfterATableOverAPageBreakStandsWhereTheFileHasIt)
{
    // Making a link cell once laid the text out, which split the table before it across the
    // page and so put the link one character early, inside the words before it.
    std::string rows;
    // The page below leaves 16838 - 2 * 1440 = 13958 twips for text, about 199 twips or 10 points
    // for each of 70 rows. Rows of ordinary text are taller, so the table runs over the page break
    // that this case needs.
    for (int i = 0; i < 70; ++i)
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Row" +
                std::to_string(i) + "</w:t></w:r></w:p></w:tc></w:tr>";
    const std::filesystem::path file = LinkPackage(
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
            "</w:tbl><w:p><w:r><w:t xml:space=\"preserve\">See the </w:t></w:r><w:hyperlink r:id=\"{link}\">"
            "<w:r><w:t>article</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> now</w:t></w:r></w:p>"
            "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
            "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>",
        u"http://example.org/article");
    int result = -9;
    Doc doc = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The words around the cell prove its place: one character early it would read "See the\x01
    // now". A search is used because the rows' text comes first.
    EXPECT_NE(Text(doc.get()).find(u"See the \x01 now"), std::u16string::npos);
    ASSERT_EQ(Cells(doc.get()).size(), 1u);
    EXPECT_EQ(S(Cells(doc.get())[0]->GetString()), u"article");
}

// Covers which instructions become a link cell, which become a formula cell, and which leave the
// field's result as plain text.
TEST_F(CellFields, FieldsWithFormulasBecomeCells)
{
    const struct {
        const char* xml;
        const char16_t* text; // the main text read
        const char16_t* link; // the link cell's address, or null for a formula cell / no cell
        // What the cell shows, or null where no cell is expected; link is then not looked at.
        const char16_t* value;
    } cases[] = {
        // A HYPERLINK field shows its result's words, as Word and LibreOffice print it.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK "
         "\"http://example.com/q\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
         "<w:r><w:t>shown</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         u"\x01", u"http://example.com/q", u"shown"},
        {"<w:fldSimple w:instr=\"HYPERLINK &quot;http://example.com/s&quot;\"><w:r><w:t>s</w:t></w:r></w:fldSimple>",
         u"\x01", u"http://example.com/s", u"s"},
        // A formula field is a cell with the formula's value.
        {"<w:fldSimple w:instr=\"=2*3\"><w:r><w:t>6</w:t></w:r></w:fldSimple>", u"\x01", nullptr, u"6"},
        // A formula the engine refuses, or one reaching into another document, keeps the result as text.
        {"<w:fldSimple w:instr=\"=2*(\"><w:r><w:t>old</w:t></w:r></w:fldSimple>", u"old", nullptr, nullptr},
        {"<w:fldSimple w:instr=\"='other.qvw'|'A1'\"><w:r><w:t>far</w:t></w:r></w:fldSimple>", u"far", nullptr,
         nullptr},
        {"<w:fldSimple w:instr=\"=Sheet2!A1\"><w:r><w:t>sheet</w:t></w:r></w:fldSimple>", u"sheet", nullptr, nullptr},
        // So does one whose value the engine cannot compute: an error would print where the file
        // holds the result.
        {"<w:fldSimple w:instr=\"=1/0\"><w:r><w:t>kept</w:t></w:r></w:fldSimple>", u"kept", nullptr, nullptr},
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> REF _Ref7 \\h "
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Section 2</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         u"Section 2", nullptr, nullptr},
        // HYPERLINK without target is no field.
        {"<w:fldSimple w:instr=\"HYPERLINK\"><w:r><w:t>bare</w:t></w:r></w:fldSimple>", u"bare", nullptr, nullptr},
        // \l names a bookmark: alone, or as the place within the address.
        {"<w:fldSimple w:instr=\"HYPERLINK \\l &quot;_Ref12&quot; \\o &quot;tip&quot;\"><w:r><w:t>r</w:t></w:r>"
         "</w:fldSimple>",
         u"\x01", u"#_Ref12", u"r"},
        // A link to a bookmark shows its result's words, also when the file never ends the field.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \\l "
         "\"Later\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
         "<w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:t>below</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>"
         "</w:r><w:r><w:t xml:space=\"preserve\"> then</w:t></w:r>",
         u"\x01 then", u"#Later", u"see below"},
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \\l Open</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>open</w:t></w:r>",
         u"\x01", u"#Open", u"open"},
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK "
         "\"http://example.com/p\" \\l \"part2\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
         "</w:r><w:r><w:t>p</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         u"\x01", u"http://example.com/p#part2", u"p"},
        {"<w:fldSimple w:instr=\"HYPERLINK \\l\"><w:r><w:t>none</w:t></w:r></w:fldSimple>", u"none", nullptr, nullptr},
        // Inside a contents field, which makes its own lines, they add no cells; their words
        // print as the field's result holds them.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> TOC \\o \"1-3\" </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:fldSimple w:instr=\"HYPERLINK \\l &quot;_Toc1&quot;\">"
         "<w:r><w:t>Intro</w:t></w:r></w:fldSimple><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         u"\x01Intro", nullptr, nullptr},
    };
    // A fresh document for each case, so that the cell count belongs to this field alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        PackageParts parts;
        parts.document = std::string("<w:p>") + c.xml + "</w:p>";
        int result = -9;
        Doc doc = OpenParts(parts, &result);
        ASSERT_EQ(result, DocxImporter::Imported);
        EXPECT_EQ(Text(doc.get()), std::u16string(c.text));
        const auto cells = Cells(doc.get());
        // The text alone cannot tell: the contents field also reads as \x01, yet it must add no
        // cell to this list.
        ASSERT_EQ(cells.size(), c.value ? 1u : 0u);
        // Without a cell there is nothing to index, so the case ends here.
        if (!c.value)
            continue;
        EXPECT_EQ(bool(cells[0]->IsHyperlink()), c.link != nullptr);
        if (c.link) {
            EXPECT_EQ(S(cells[0]->GetHyperlink()), c.link);
        }
        // For a link these are the result's words joined over its runs, "see " and "below" giving
        // "see below"; for a formula it is the value, 6 for =2*3.
        EXPECT_EQ(S(cells[0]->GetString()), c.value);
    }
}

// Starts from cells made in memory, so the export is checked against known input before the import
// reads it back.
TEST_F(CellFields, CellsGoOutAsHyperlinksAndFieldsAndComeBack)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Go  and  end", nullptr, FALSE);
    // "Go  and  end" has double spaces at 2-3 and 7-8. The link goes between the first pair, at 3,
    // and takes one character.
    ASSERT_NE(hyperlinkcell::Insert(*body, 3, u"http://example.org/x?a=1&b=2", u"the site"), nullptr);
    // The second gap has moved from 8 to 9 because of the link's character, so this insertion
    // depends on the one before it.
    ASSERT_NE(docx::InsertFormulaCell(*body, 9, u"=2*3"), nullptr);
    ASSERT_EQ(Text(doc.get()), u"Go \x01 and \x01 end");
    const std::filesystem::path file = Save(doc.get());

    const std::string xml = ReadPart(file, u"/word/document.xml");
    // Read with unzip, a reader other than the pkgzip that ReadPart uses.
    const std::string rels = Shell("/usr/bin/unzip -p '" + file.string() + "' word/_rels/document.xml.rels");
    EXPECT_NE(xml.find("<w:hyperlink w:history=\"1\" r:id=\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("the site</w:t></w:r></w:hyperlink>"), std::string::npos) << xml;
    // The instruction is written with a space on either side, and the import has to drop them
    // again for the formula to compare equal below.
    EXPECT_NE(xml.find("<w:instrText xml:space=\"preserve\"> =2*3 </w:instrText>"), std::string::npos) << xml;
    // Inside the XML attribute the ampersand is escaped; read back below, the address has the
    // plain "&" again.
    EXPECT_NE(rels.find("Target=\"http://example.org/x?a=1&amp;b=2\""), std::string::npos) << rels;
    EXPECT_NE(rels.find("TargetMode=\"External\""), std::string::npos) << rels;

    // Read back: the same link and the same formula.
    Doc back = Open(file);
    EXPECT_EQ(Text(back.get()), u"Go \x01 and \x01 end");
    const auto cells = Cells(back.get());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0]->IsHyperlink());
    EXPECT_EQ(S(cells[0]->GetHyperlink()), u"http://example.org/x?a=1&b=2");
    EXPECT_EQ(S(cells[0]->GetString()), u"the site");
    EXPECT_FALSE(cells[1]->IsHyperlink());
    // The formula and its value are separate: the cell keeps =2*3 and shows 6.
    EXPECT_EQ(docx::FormulaOf(*cells[1]), u"=2*3");
    EXPECT_EQ(S(cells[1]->GetString()), u"6");

    // python3-docx finds the link's relationship and the words; LibreOffice shows the link.
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        const std::string py =
            "import docx,sys\n"
            "d=docx.Document(sys.argv[1])\n"
            "print([r.target_ref for r in d.part.rels.values() if r.is_external])\n"
            "print(d.paragraphs[0]._p.xpath('string(.)'))\n";
        // The script goes through a file because it contains single quotes, which would end the
        // shell's quoting on a command line.
        std::FILE* f = std::fopen((dir / "peer.py").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(py.c_str(), f);
        // Closing flushes the buffered text, so it must happen before Python reads the script.
        std::fclose(f);
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "peer.py").string() + "' '" + file.string() + "'");
        // string(.) joins every text node, the field's instruction included: "Go ", "the site", "
        // and ", " =2*3 ", "6" and " end" make the second line.
        EXPECT_EQ(out, "['http://example.org/x?a=1&b=2']\nGo the site and  =2*3 6 end\n");
    }
    if (std::filesystem::exists("/usr/bin/soffice")) {
        // A profile inside dir keeps the run apart from the user's own LibreOffice settings and
        // from an instance already running. The timeout turns a hang into a non-zero status, which
        // the check below reports.
        const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                "-env:UserInstallation=file://" + (dir / "profile").string() +
                                " --convert-to html --outdir . out.docx >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string html = Shell("cat '" + (dir / "out.html").string() + "'");
        EXPECT_NE(html.find("href=\"http://example.org/x?a=1&amp;b=2\""), std::string::npos) << html;
        EXPECT_NE(html.find("the site"), std::string::npos);
    }
}

// Links to local files go out as file URLs in external relationships, which python3-docx reads
// and our import takes back as the link's address.
TEST_F(CellFields, LinksToLocalFilesGoOutAsFileUrls)
{
    // Spaces become %20 and backslashes become slashes. A drive path gets three slashes, while a
    // network path puts its server where a URL has the host. Addresses that are URLs already go
    // out unchanged.
    const struct {
        const char16_t* address;
        const char* target;
    } cases[] = {
        {u"/tmp/report 1.pdf", "file:///tmp/report%201.pdf"},
        {u"C:\\data\\sheet.xls", "file:///C:/data/sheet.xls"},
        {u"\\\\server\\share\\a.doc", "file://server/share/a.doc"},
        {u"file:///home/a.txt", "file:///home/a.txt"},
        {u"http://example.org/", "http://example.org/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Doc doc(new CWDocument);
        CTextBody* body = doc->GetMainBody();
        // The two spaces stand at 3 and 4, so the link inserted at 4 has one on either side.
        body->InsertText(0, u"See  now", nullptr, FALSE);
        ASSERT_NE(hyperlinkcell::Insert(*body, 4, c.address, u"the file"), nullptr);
        const std::filesystem::path file = Save(doc.get());
        const std::string rels = Shell("/usr/bin/unzip -p '" + file.string() + "' word/_rels/document.xml.rels");
        // The search spans both attributes, so it also holds the writer to putting TargetMode
        // directly after Target.
        EXPECT_NE(rels.find(std::string("Target=\"") + c.target + "\" TargetMode=\"External\""), std::string::npos) << rels;
        if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
            // The unnamed stream is destroyed at the end of this statement, which closes the file
            // before Python opens it.
            std::ofstream(dir / "rels.py") << "import docx,sys\n"
                                              "d=docx.Document(sys.argv[1])\n"
                                              "print([r.target_ref for r in d.part.rels.values() if r.is_external])\n";
            EXPECT_EQ(Shell("/usr/bin/python3 '" + (dir / "rels.py").string() + "' '" + file.string() + "'"),
                      std::string("['") + c.target + "']\n");
        }
        Doc back = Open(file);
        const auto cells = Cells(back.get());
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(S(cells[0]->GetHyperlink()), docxtest::U16(c.target));
    }
}

TEST_F(CellFields, LinksToBookmarksBecomeLinkCellsAndGoOutAsAnchors)
{
    PackageParts parts;
    parts.document = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Later\"/><w:r><w:t>Top</w:t></w:r>"
                     "<w:bookmarkEnd w:id=\"0\"/></w:p>"
                     "<w:p><w:r><w:t xml:space=\"preserve\">Go </w:t></w:r><w:hyperlink w:anchor=\"Later\">"
                     "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">up </w:t></w:r><w:r><w:t>there</w:t></w:r>"
                     "</w:hyperlink><w:hyperlink w:anchor=\"\"><w:r><w:t>, empty</w:t></w:r></w:hyperlink></w:p>";
    int result = -9;
    Doc doc = OpenParts(parts, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // An empty anchor names no bookmark: its words stay text.
    EXPECT_EQ(Text(doc.get()), u"Top\rGo \x01, empty");
    auto cells = Cells(doc.get());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells[0]->IsHyperlink());
    EXPECT_EQ(S(cells[0]->GetHyperlink()), u"#Later");
    EXPECT_EQ(S(cells[0]->GetString()), u"up there");
    // "Top", its paragraph end and "Go " fill positions 0 to 6, so the cell stands at 7. It takes
    // the italic of the link's first run, although the second run is upright.
    EXPECT_EQ(doc->GetMainBody()->GetFontStyleAt(7).GetEffect(GFontStyle::Italic), 1);

    // Out again as an anchor without a relationship, beside a link to an address.
    CTextBody* body = doc->GetMainBody();
    // This link does need a relationship, so the saved file has both kinds side by side.
    ASSERT_NE(hyperlinkcell::Insert(*body, 0, u"http://example.org/", u"web"), nullptr);
    const std::filesystem::path file = Save(doc.get());
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // The closing bracket directly after the anchor shows that no r:id was written.
    EXPECT_NE(xml.find("<w:hyperlink w:history=\"1\" w:anchor=\"Later\">"), std::string::npos) << xml;
    const std::string rels = Shell("/usr/bin/unzip -p '" + file.string() + "' word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("Later"), std::string::npos) << rels;
    // Backs up the check above it, which an empty string from a failed unzip would also satisfy.
    EXPECT_NE(rels.find("http://example.org/"), std::string::npos) << rels;

    Doc back = Open(file);
    // The earlier list points into the first document and lacks the link inserted since, so it is
    // fetched anew from the reopened one.
    cells = Cells(back.get());
    ASSERT_EQ(cells.size(), 2u);
    // The new link was inserted at position 0, so it comes before the bookmark's link.
    EXPECT_EQ(S(cells[0]->GetHyperlink()), u"http://example.org/");
    EXPECT_EQ(S(cells[1]->GetHyperlink()), u"#Later");
    EXPECT_EQ(S(cells[1]->GetString()), u"up there");

    // python3-docx reads the anchor and the link's words; LibreOffice makes it a link within the page.
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        // For each link it prints the anchor, whether an r:id is present, and the words.
        const std::string py =
            "import docx,sys\n"
            "from docx.oxml.ns import qn\n"
            "d=docx.Document(sys.argv[1])\n"
            "for h in d.element.body.iter(qn('w:hyperlink')):\n"
            "    print(h.get(qn('w:anchor')), h.get(qn('r:id')) is not None, h.xpath('string(.)'))\n";
        std::FILE* f = std::fopen((dir / "anchor.py").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(py.c_str(), f);
        std::fclose(f);
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "anchor.py").string() + "' '" + file.string() + "'");
        // The two kinds mirror each other: the web link has a relationship and no anchor, the
        // bookmark link an anchor and no relationship.
        EXPECT_EQ(out, "None True web\nLater False up there\n");
    }
    if (std::filesystem::exists("/usr/bin/soffice")) {
        const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                "-env:UserInstallation=file://" + (dir / "profile").string() +
                                " --convert-to html --outdir . out.docx >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string html = Shell("cat '" + (dir / "out.html").string() + "'");
        EXPECT_NE(html.find("href=\"#Later\""), std::string::npos) << html;

        // A link within a page LibreOffice writes to .docx opens as the same link cell.
        std::FILE* f = std::fopen((dir / "inner.html").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<html><body><p><a name=\"Mark\"></a>Top</p><p>Go <a href=\"#Mark\">back</a></p></body></html>", f);
        std::fclose(f);
        // The output takes the input's base name, inner.docx, which is opened next.
        const std::string convert = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                    "-env:UserInstallation=file://" + (dir / "profile").string() +
                                    " --convert-to 'docx:MS Word 2007 XML' --outdir . inner.html >/dev/null 2>&1";
        ASSERT_EQ(std::system(convert.c_str()), 0);
        Doc peer = Open(dir / "inner.docx");
        ASSERT_TRUE(peer);
        cells = Cells(peer.get());
        // The named anchor in the first paragraph is a target and not a link, so one cell is
        // expected.
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(S(cells[0]->GetHyperlink()), u"#Mark");
        EXPECT_EQ(S(cells[0]->GetString()), u"back");
    }
}
