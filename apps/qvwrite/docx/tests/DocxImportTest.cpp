#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/fields/ListLabel.h"

#include "apps/qvwrite/docx/DocxConvert.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/Frame.h"

#include <cstdlib>
#include <fstream>

using namespace docxtest;

namespace {

std::string P(const std::string& inner, const std::string& pPr = "")
{
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + inner + "</w:p>";
}

std::string R(const std::string& text, const std::string& rPr = "")
{
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

} // namespace

TEST_F(Import, DriverResults)
{
    int result = 0;
    // Not a zip package.
    {
        std::ofstream(dir / "plain.docx") << "this is no zip";
        Open(dir / "plain.docx", &result);
        EXPECT_EQ(result, DocxImporter::NoPackage);
        Open(dir / "missing.docx", &result);
        EXPECT_EQ(result, DocxImporter::NoPackage);
    }
    struct Case {
        const char* name;
        PackageParts parts;
        int expected;
    };
    PackageParts noMain{P(R("x")), {}, {}, false};
    PackageParts noBody{Wrap("document", ""), {}, {}};
    PackageParts strict{"<?xml version=\"1.0\"?><w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
                       "<w:body><w:p/></w:body></w:document>",
                       {},
                       {},
                       true,
                       u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"};
    PackageParts broken{"<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(kW) + "\"><w:body><w:p>", {}, {}};
    PackageParts good{P(R("x")), {}, {}};
    const Case cases[] = {
        {"no main relationship", noMain, DocxImporter::NoDocument},
        {"no body", noBody, DocxImporter::NoDocument},
        {"strict namespaces: the transitional ones renamed", strict, DocxImporter::Imported},
        {"main part does not parse", broken, DocxImporter::NoDocument},
        {"a paragraph", good, DocxImporter::Imported},
    };
    for (const Case& c : cases) {
        Doc doc = OpenParts(c.parts, &result);
        EXPECT_EQ(result, c.expected) << c.name;
        if (c.expected != DocxImporter::Imported) {
            EXPECT_EQ(MainText(doc.get()), u"\r\f") << c.name << ": nothing inserted";
        }
    }
    EXPECT_EQ(DocxImporter::NoPackageMessage, 61697u);
    EXPECT_EQ(DocxImporter::NoDocumentMessage, 19164u);
}

TEST_F(Import, TextBreaksAndContainers)
{
    struct Case {
        const char* name;
        std::string body;
        std::u16string text;
    };
    const Case cases[] = {
        {"two paragraphs; the last mark merges with the end", P(R("one")) + P(R("two")), u"one\rtwo\r\f"},
        {"tab, line break, carriage return", P("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/></w:r>"),
         u"a\tb\nc\n\r\f"},
        {"column break inserts nothing; text wrapping with clear all breaks the line",
         P("<w:r><w:t>a</w:t><w:br w:type=\"column\"/><w:t>b</w:t><w:br w:type=\"textWrapping\" w:clear=\"all\"/></w:r>"),
         u"ab\n\r\f"},
        {"page break: the paragraph ending in it gets no mark of its own",
         P(R("a") + "<w:r><w:br w:type=\"page\"/></w:r>") + P(R("b")), u"a\r\fb\r\f"},
        {"page break first in an empty body", P("<w:r><w:br w:type=\"page\"/></w:r>") + P(R("b")), u"\r\fb\r\f"},
        {"a paragraph starting a new page opens with a page break",
         P(R("a")) + P(R("b"), "<w:pageBreakBefore/>") + P(R("c"), "<w:pageBreakBefore w:val=\"0\"/>"), u"a\r\fb\rc\r\f"},
        {"no page break before the first paragraph, nor after a page break",
         P(R("a"), "<w:pageBreakBefore/>") + P("<w:r><w:br w:type=\"page\"/></w:r>") + P(R("b"), "<w:pageBreakBefore/>"),
         u"a\r\fb\r\f"},
        {"after a table the break comes before the paragraph",
         "<w:tbl><w:tr><w:tc>" + P(R("c")) + "</w:tc></w:tr></w:tbl>" + P(R("b"), "<w:pageBreakBefore/>"),
         u"c\r\fb\r\f"},
        {"in a table cell the break is not made",
         P(R("a")) + "<w:tbl><w:tr><w:tc>" + P(R("c"), "<w:pageBreakBefore/>") + "</w:tc></w:tr></w:tbl>" + P(R("d")),
         u"a\rc\rd\r\f"},
        {"unknown elements are skipped whole",
         P("<w:proofErr w:type=\"spellStart\"/><w:bookmarkEnd w:id=\"0\"/>" + R("x") +
           "<w:permStart w:id=\"1\"/>"),
         u"x\r\f"},
        {"deleted text stays out, inserted text comes", P("<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
                                                           "<w:ins w:id=\"2\" w:author=\"a\">" + R("new") + "</w:ins>"),
         u"new\r\f"},
        {"a paragraph whose mark and text are deleted leaves nothing",
         P(R("a")) + P("<w:bookmarkStart w:id=\"0\" w:name=\"m\"/><w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>",
                       "<w:rPr><w:del w:id=\"2\" w:author=\"a\"/></w:rPr>") +
             P("<w:moveFrom w:id=\"3\" w:author=\"a\"><w:r><w:t>moved</w:t></w:r></w:moveFrom>",
               "<w:rPr><w:moveFrom w:id=\"4\" w:author=\"a\"/></w:rPr>") +
             P(R("b")),
         u"a\rb\r\f"},
        {"a deleted mark keeps a paragraph with text left, and the last of the body",
         P(R("a"), "<w:rPr><w:del w:id=\"1\" w:author=\"a\"/></w:rPr>") +
             P("<w:ins w:id=\"2\" w:author=\"a\">" + R("b") + "</w:ins>", "<w:rPr><w:del w:id=\"3\" w:author=\"a\"/></w:rPr>") +
             P("", "<w:rPr><w:del w:id=\"4\" w:author=\"a\"/></w:rPr>"),
         u"a\rb\r\r\f"},
        {"an empty paragraph after a deleted mark that keeps text joins it, and on through deleted marks",
         P(R("a"), "<w:rPr><w:del w:id=\"1\" w:author=\"a\"/></w:rPr>") +
             P("", "<w:rPr><w:ins w:id=\"2\" w:author=\"a\"/></w:rPr>") + P(R("b")) +
             P(R("c"), "<w:rPr><w:del w:id=\"3\" w:author=\"a\"/></w:rPr>") +
             P("", "<w:rPr><w:del w:id=\"4\" w:author=\"a\"/></w:rPr>") + P("") + P("") + P(R("d")),
         u"a\rb\rc\r\rd\r\f"},
        {"an empty paragraph after a table or a mark that keeps nothing stays",
         P(R("a"), "<w:rPr><w:del w:id=\"1\" w:author=\"a\"/></w:rPr>") + "<w:tbl><w:tr><w:tc>" + P("") +
             "</w:tc></w:tr></w:tbl>" + P("") + P("", "<w:rPr><w:del w:id=\"2\" w:author=\"a\"/></w:rPr>") + P("") +
             P(R("b")),
         u"a\r\r\r\rb\r\f"},
        {"an empty paragraph whose mark is hidden leaves nothing; one with text or a bookmark, or the last, stays",
         P(R("a")) + P("", "<w:rPr><w:vanish/></w:rPr>") + "<w:tbl><w:tr><w:tc>" + P(R("c")) + "</w:tc></w:tr></w:tbl>" +
             P("<w:bookmarkStart w:id=\"0\" w:name=\"m\"/>", "<w:rPr><w:vanish/></w:rPr>") +
             P("", "<w:rPr><w:vanish w:val=\"0\"/></w:rPr>") + P(R("b"), "<w:rPr><w:vanish/></w:rPr>") +
             P("", "<w:rPr><w:vanish/></w:rPr>"),
         u"a\rc\r\r\rb\r\r\f"},
        {"content controls, smart tags and custom XML pass their text",
         "<w:sdt><w:sdtPr/><w:sdtContent>" + P("<w:sdt><w:sdtContent>" + R("a") + "</w:sdtContent></w:sdt>" +
                                                 "<w:smartTag w:uri=\"u\" w:element=\"e\">" + R("b") + "</w:smartTag>" +
                                                 "<w:customXml w:element=\"e\">" + R("c") + "</w:customXml>") +
             "</w:sdtContent></w:sdt>",
         u"abc\r\f"},
        {"moved text arrives at its new place only",
         P(R("a") + "<w:moveFrom w:id=\"3\" w:author=\"a\"><w:r><w:t>old</w:t></w:r></w:moveFrom>" + R("b") +
           "<w:moveTo w:id=\"4\" w:author=\"a\">" + R("moved") + "</w:moveTo>"),
         u"abmoved\r\f"},
        {"row- and cell-level content controls pass their cells' text",
         "<w:tbl><w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent><w:tc>" + P(R("r1")) +
             "</w:tc></w:sdtContent></w:sdt><w:tc>" + P(R("r2")) + "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>",
         u"r1\rr2\r\f"},
        {"quotes stay as written", P(R("'a' \"b\"")), u"'a' \"b\"\r\f"},
        {"a hyperlink without target imports its text", P("<w:hyperlink>" + R("link") + "</w:hyperlink>"), u"link\r\f"},
        {"a field without an object shows its result, not its instruction",
         P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> INDEX </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R("7") +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + "<w:fldSimple w:instr=\"DATE\">" + R("today") +
           "</w:fldSimple>"),
         u"7today\r\f"},
        {"a non-breaking hyphen is a hyphen; a soft hyphen nothing",
         P("<w:r><w:t>a</w:t><w:noBreakHyphen/><w:t>b</w:t><w:softHyphen/><w:t>c</w:t></w:r>"), u"a-bc\r\f"},
        {"line ends inside text never reach the body", P(R("a&#xA;b&#xD;c")), u"a b c\r\f"},
        {"a table is one object; its cells read in order",
         "<w:tbl><w:tr><w:tc>" + P(R("c1")) + "</w:tc><w:tc>" + P(R("c2")) + "</w:tc></w:tr></w:tbl>" + P(R("after")),
         u"c1\rc2\rafter\r\f"},
    };
    for (const Case& c : cases) {
        int result = -9;
        Doc doc = OpenParts(PackageParts{c.body, {}, {}}, &result);
        EXPECT_EQ(result, DocxImporter::Imported) << c.name;
        EXPECT_EQ(FlowText(doc->GetMainBody()).text, c.text) << c.name;
    }
}

// Word's inserted symbols (w:sym) come as their character in their font; codes that are no
// character insert nothing.
// The text's last paragraph, whose mark becomes the body's own end, keeps its format there:
// typing at the end of the document goes on in it (it took the body end's default, left).
TEST_F(Import, TheLastParagraphKeepsItsFormatAtTheBodysEnd)
{
    struct Case {
        const char* name;
        std::string body;
        BYTE first, last; // the alignments of the first and of the last paragraph
    };
    const Case cases[] = {
        {"justified text", P(R("first")) + P(R("last"), "<w:jc w:val=\"both\"/>"), 1, 4},
        {"an empty right-aligned paragraph", P(R("first")) + P("", "<w:jc w:val=\"right\"/>"), 1, 3},
        {"a centred one after a justified one",
         P(R("first"), "<w:jc w:val=\"both\"/>") + P(R("end"), "<w:jc w:val=\"center\"/>"), 4, 2},
        {"after a section of its own", P(R("first")) + P("", "<w:sectPr/>") + P("", "<w:jc w:val=\"both\"/>"), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = OpenParts({c.body, {}, {}});
        CTextBody* main = doc->GetMainBody();
        EXPECT_EQ(main->GetParaFormatAt(main->GetTextLength() - 3).m_nAlign, c.last);
        EXPECT_EQ(main->GetParaFormatAt(0).m_nAlign, c.first) << "the first paragraph keeps its own";
    }
}

TEST_F(Import, SymbolsComeInTheirFont)
{
    Doc doc = OpenParts(PackageParts{
        P(R("a") + "<w:r><w:rPr><w:b/></w:rPr><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/></w:r>" +
          "<w:r><w:sym w:font=\"Symbol\" w:char=\"F0B3\"/><w:sym w:char=\"00B1\"/></w:r>" +
          "<w:r><w:sym w:font=\"Symbol\"/><w:sym w:font=\"Symbol\" w:char=\"D800\"/><w:sym w:char=\"0007\"/>"
          "<w:sym w:char=\"FFFF\"/><w:sym w:char=\"zz\"/></w:r>" + R("b")),
        {}, {}});
    ASSERT_TRUE(doc);
    CTextBody* body = doc->GetMainBody();
    EXPECT_EQ(FlowText(body).text, u"a\uF0FC\uF0B3\u00B1b\r\f");
    const GFontStyle wing = body->GetFontStyleAt(1), symbol = body->GetFontStyleAt(2);
    EXPECT_EQ(std::u16string(wing.GetFaceName()), u"Wingdings");
    EXPECT_EQ(wing.GetEffect(GFontStyle::Bold), 1); // the run's format stays
    EXPECT_EQ(std::u16string(symbol.GetFaceName()), u"Symbol");
    // A symbol or text that names no font after a symbol is in the face before the symbols.
    for (int at : {3, 4})
        EXPECT_EQ(std::u16string(body->GetFontStyleAt(at).GetFaceName()), std::u16string(body->GetFontStyleAt(0).GetFaceName()))
            << at;
}

TEST(DocxUnits, ConversionsUseTheStatedConstants)
{
    EXPECT_EQ(docx::TwipsToMm10(360), 63);
    EXPECT_EQ(docx::TwipsToMm10(-360), -62);
    EXPECT_EQ(docx::TwipsToMm10(720), 127);
    EXPECT_EQ(docx::TwipsToMm10Int(16838), 2970);
    EXPECT_EQ(docx::TwipsToMm10Int(11906), 2100);
    EXPECT_EQ(docx::HalfPointsToMm10(24), 42);
    EXPECT_EQ(docx::HalfPointsToMm10(22), 39);
    EXPECT_EQ(docx::EmuToMm10(3600000), 1000);
    // A half is added before truncation toward zero, negative offsets too: -1799 EMU is 0.
    const std::pair<std::int64_t, INT> offsets[] = {{-1799, 0}, {1799, 0}, {1801, 1}, {-7200, -1}, {-914400, -253}};
    for (const auto& [emu, mm10] : offsets)
        EXPECT_EQ(docx::EmuToMm10(emu), mm10) << emu;
}

TEST_F(Import, RunFormats)
{
    const std::string fonts = "<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>";
    struct Case {
        const char* name;
        std::string rPr;
        WORD on;  // effects expected on
        INT size;
        COLORREF colour;
    };
    const Case cases[] = {
        {"plain: 10 points (no size anywhere), black", "", 0, 35, 0},
        {"bold without val", "<w:b/>", GFontStyle::Bold, 35, 0},
        {"bold val false", "<w:b w:val=\"false\"/>", 0, 35, 0},
        {"italic, strike, size 24", "<w:i/><w:strike/><w:sz w:val=\"24\"/>", GFontStyle::Italic | GFontStyle::StrikeOut, 42, 0},
        {"underline single", "<w:u w:val=\"single\"/>", GFontStyle::Underline, 35, 0},
        {"underline none", "<w:u w:val=\"none\"/>", 0, 35, 0},
        {"superscript", "<w:vertAlign w:val=\"superscript\"/>", GFontStyle::Superscript, 35, 0},
        {"subscript", "<w:vertAlign w:val=\"subscript\"/>", GFontStyle::Subscript, 35, 0},
        {"baseline", "<w:vertAlign w:val=\"baseline\"/>", 0, 35, 0},
        {"colour", "<w:color w:val=\"FF0000\"/>", 0, 35, RGB(255, 0, 0)},
        {"automatic colour", "<w:color w:val=\"auto\"/>", 0, 35, 0},
        {"complex-script switch takes bCs and szCs", "<w:b/><w:bCs w:val=\"0\"/><w:sz w:val=\"40\"/><w:szCs w:val=\"24\"/><w:cs/>",
         0, 42, 0},
    };
    for (const Case& c : cases) {
        Doc doc = OpenParts(PackageParts{P(R("ab", fonts + c.rPr)), {}, {}});
        const GFontStyle& f = doc->GetMainBody()->GetFontStyleAt(0);
        EXPECT_STREQ(reinterpret_cast<const char*>(std::u16string(f.GetFaceName()) == u"Liberation Serif" ? "ok" : "face"),
                     "ok")
            << c.name;
        for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                         GFontStyle::Superscript, GFontStyle::Subscript})
            EXPECT_EQ(f.GetEffect(bit), (c.on & bit) ? 1 : 0) << c.name << " effect " << bit;
        EXPECT_EQ(f.m_nSize, c.size) << c.name;
        EXPECT_EQ(f.m_crColor, c.colour) << c.name;
    }
}

// An underline under the words only keeps that kind, and is saved as such; the other kinds
// are the plain line. Words-only runs printed their underline across the spaces too.
TEST_F(Import, UnderlineUnderWordsOnlyKeepsItsKind)
{
    const struct {
        const char* rPr;
        int kind;
    } cases[] = {
        {"<w:u w:val=\"words\"/>", GFontStyle::UnderlineWords},
        {"<w:u w:val=\"single\"/>", 0},
        {"<w:u w:val=\"dash\"/>", 0},
        {"<w:u w:val=\"none\"/>", -1},
        {"", -1},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += R(std::string(1, char('a' + i)), cases[i].rPr);
    Doc doc = OpenParts(PackageParts{P(runs), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path saved = dir / "underlines.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].rPr);
            const GFontStyle& f = d->GetMainBody()->GetFontStyleAt(int(i));
            EXPECT_EQ(f.GetEffect(GFontStyle::Underline), cases[i].kind >= 0 ? 1 : 0);
            if (cases[i].kind >= 0) {
                EXPECT_EQ(int(f.m_nUnderlineKind), cases[i].kind);
            }
        }
    }
}

// A highlight is the colour its name gives behind the run's text; "none", and a highlight
// without a name, leave the text without one and keep the run's other formats. Saved and
// opened again, each run keeps its highlight. The highlights were dropped: marked words
// printed plain (and white words on a dark highlight vanished).
TEST_F(Import, HighlightsTakeTheColourTheirNameGives)
{
    const struct {
        const char* rPr;
        COLORREF colour;
    } cases[] = {
        {"<w:highlight w:val=\"black\"/>", RGB(0, 0, 0)},
        {"<w:highlight w:val=\"blue\"/>", RGB(0, 0, 255)},
        {"<w:highlight w:val=\"cyan\"/>", RGB(0, 255, 255)},
        {"<w:highlight w:val=\"green\"/>", RGB(0, 255, 0)},
        {"<w:highlight w:val=\"magenta\"/>", RGB(255, 0, 255)},
        {"<w:highlight w:val=\"red\"/>", RGB(255, 0, 0)},
        {"<w:highlight w:val=\"yellow\"/>", RGB(255, 255, 0)},
        {"<w:highlight w:val=\"white\"/>", RGB(255, 255, 255)},
        {"<w:highlight w:val=\"darkBlue\"/>", RGB(0, 0, 128)},
        {"<w:highlight w:val=\"darkCyan\"/>", RGB(0, 128, 128)},
        {"<w:highlight w:val=\"darkGreen\"/>", RGB(0, 128, 0)},
        {"<w:highlight w:val=\"darkMagenta\"/>", RGB(128, 0, 128)},
        {"<w:highlight w:val=\"darkRed\"/>", RGB(128, 0, 0)},
        {"<w:highlight w:val=\"darkYellow\"/>", RGB(128, 128, 0)},
        {"<w:highlight w:val=\"darkGray\"/>", RGB(128, 128, 128)},
        {"<w:highlight w:val=\"lightGray\"/>", RGB(192, 192, 192)},
        {"<w:highlight w:val=\"none\"/>", GFontStyle::NoHighlight},
        {"<w:b/><w:highlight/>", GFontStyle::NoHighlight},
        {"", GFontStyle::NoHighlight},
    };
    std::string runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs += R(std::string(1, char('a' + i)), cases[i].rPr);
    Doc doc = OpenParts(PackageParts{P(runs), {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path saved = dir / "highlights.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    for (CWDocument* d : {doc.get(), again.get()}) {
        CTextBody* body = d->GetMainBody();
        ASSERT_EQ(body->GetText().substr(0, std::size(cases)), U16(std::string("abcdefghijklmnopqrs")));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].rPr);
            const GFontStyle& f = body->GetFontStyleAt(int(i));
            COLORREF shown = 0;
            const bool marked = f.HighlightColour(shown);
            EXPECT_EQ(marked, cases[i].colour != GFontStyle::NoHighlight);
            if (marked) {
                EXPECT_EQ(shown, cases[i].colour);
            }
        }
        // The run whose highlight names no colour stays bold.
        EXPECT_EQ(body->GetFontStyleAt(17).GetEffect(GFontStyle::Bold), 1);
    }
}

// A highlight prints behind its run's words, as wide as they are and as high as the font, and
// nowhere else; white words on a dark highlight show.
TEST_F(Import, HighlightsPrintBehindTheirWords)
{
    if (std::system("test -x /usr/bin/pdftoppm") != 0)
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    const std::string face = "<w:rFonts w:ascii=\"Liberation Sans\" w:hAnsi=\"Liberation Sans\"/><w:sz w:val=\"48\"/>";
    // Space after the paragraphs, which the highlight leaves out.
    const std::string after = "<w:spacing w:after=\"480\"/>";
    Doc doc = OpenParts(PackageParts{P(R("plain ", face) + R("WWWW", face + "<w:highlight w:val=\"yellow\"/>") +
                                           R(" plain", face),
                                       after) +
                                         P(R("MMMM", face + "<w:color w:val=\"FFFFFF\"/><w:highlight w:val=\"darkCyan\"/>")) +
                                         // Right-to-left words keep theirs too.
                                         P(R("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "<w:rFonts w:cs=\"DejaVu Sans\"/><w:rtl/><w:szCs w:val=\"48\"/>"
                                                                                  "<w:highlight w:val=\"red\"/>"),
                                           "<w:bidi/>"),
                                     {}, {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path pdf = dir / "highlight.pdf";
    ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
    const PagePixels page = RenderFirstPage(pdf, 72, dir);
    ASSERT_GT(page.width, 0);
    const std::array<int, 4> yellow = page.Box([](int r, int g, int b) { return r > 240 && g > 240 && b < 40; });
    const std::array<int, 4> cyan = page.Box([](int r, int g, int b) { return r < 20 && g > 110 && g < 150 && b > 110 && b < 150; });
    const std::array<int, 4> ink = page.Box([](int r, int g, int b) { return r < 60 && g < 60 && b < 60; });
    // 24 points high words: the highlight is about as high as the font, four capitals wide
    // (some 90 points of "WWWW"), and begins after "plain " (some 60 points from the margin,
    // where the words begin).
    EXPECT_NEAR(yellow[3] - yellow[1], 28, 4);
    EXPECT_NEAR(yellow[2] - yellow[0], 91, 12);
    EXPECT_NEAR(yellow[0] - ink[0], 63, 12);
    EXPECT_NEAR(cyan[3] - cyan[1], 28, 4);
    EXPECT_NEAR(cyan[0], ink[0], 3);
    EXPECT_GT(cyan[1], yellow[3] - 2);
    const std::array<int, 4> red = page.Box([](int r, int g, int b) { return r > 240 && g < 20 && b < 20; });
    EXPECT_NEAR(red[3] - red[1], 28, 6);
    EXPECT_GT(red[2] - red[0], 30);
    EXPECT_GT(red[1], cyan[3] - 2);
    // The white words show inside their highlight.
    size_t white = 0;
    for (int y = cyan[1]; y < cyan[3]; ++y)
        for (int x = cyan[0]; x < cyan[2]; ++x) {
            const unsigned char* p = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 50u);
}

TEST_F(Import, ThemeColoursAndFonts)
{
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
        "<a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
        "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Major Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Minor Face\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
        "<a:fmtScheme name=\"m\"><a:fillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:fillStyleLst>"
        "<a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
        "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
        "<a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
    const std::string body = P(R("a", "<w:rFonts w:asciiTheme=\"minorHAnsi\"/><w:color w:val=\"000000\" w:themeColor=\"accent2\"/>") +
                               R("b", "<w:rFonts w:asciiTheme=\"majorHAnsi\"/><w:color w:val=\"000000\" w:themeColor=\"accent1\" w:themeShade=\"80\"/>"));
    Doc doc = OpenParts(PackageParts{body, {{"theme", theme}}, {}});
    const GFontStyle& a = doc->GetMainBody()->GetFontStyleAt(0);
    const GFontStyle& b = doc->GetMainBody()->GetFontStyleAt(1);
    EXPECT_EQ(std::u16string(a.GetFaceName()), u"Minor Face");
    EXPECT_EQ(a.m_crColor, RGB(0xC0, 0x50, 0x4D));
    EXPECT_EQ(std::u16string(b.GetFaceName()), u"Major Face");
    // Shade 0x80 of 0x4F81BD halves each channel.
    EXPECT_EQ(b.m_crColor, RGB(0x28, 0x41, 0x5F));
    // Without a theme part a theme font is Arial.
    Doc plain = OpenParts(PackageParts{P(R("a", "<w:rFonts w:asciiTheme=\"minorHAnsi\"/>")), {}, {}});
    EXPECT_EQ(std::u16string(plain->GetMainBody()->GetFontStyleAt(0).GetFaceName()), u"Arial");
}

// The faces of a body's text as "face:length" runs joined by "|", the closing marks left out.
std::string FaceRuns(CTextBody* body)
{
    std::string out;
    std::u16string previous;
    int length = 0;
    auto flush = [&] {
        if (!length)
            return;
        out += out.empty() ? "" : "|";
        for (char16_t c : previous)
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        out += ":" + std::to_string(length);
    };
    for (int pos = 0; pos + 2 < body->GetTextLength(); ++pos) {
        if (body->GetCharAt(pos) == 13)
            continue;
        const std::u16string face(body->GetFontStyleAt(pos).GetFaceName());
        if (face != previous && length) {
            flush();
            length = 0;
        }
        previous = face;
        ++length;
    }
    flush();
    return out;
}

TEST_F(Import, EmptyThemeFacesTakeTheLanguagesScriptFont)
{
    // Empty ea and cs typefaces with script fonts, as Word's own themes have them.
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\">"
        "<a:themeElements><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Major\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"MajorJpan\"/><a:font script=\"Hans\" typeface=\"MajorHans\"/>"
        "</a:majorFont><a:minorFont><a:latin typeface=\"Minor\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
        "<a:font script=\"Jpan\" typeface=\"MinorJpan\"/><a:font script=\"Hang\" typeface=\"MinorHang\"/>"
        "<a:font script=\"Hans\" typeface=\"MinorHans\"/><a:font script=\"Hant\" typeface=\"MinorHant\"/>"
        "<a:font script=\"Arab\" typeface=\"MinorArab\"/><a:font script=\"Hebr\" typeface=\"MinorHebr\"/>"
        "</a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    const std::string fonts = "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" "
                              "w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\"/>";
    // Latin, Han, kana, Hangul, Hebrew, Arabic, one character of each after "a".
    const std::string text = "a\xE4\xB8\xAD\xE3\x81\x82\xED\x95\x9C\xD7\x90\xD8\xA7";
    struct Case {
        const char* language; // themeFontLang, or none
        const char* faces;
    } cases[] = {
        {"w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"", "Minor:1|MinorHans:1|MinorJpan:1|MinorHang:1|MinorHebr:1|MinorArab:1"},
        {"w:eastAsia=\"zh-TW\"", "Minor:1|MinorHant:1|MinorJpan:1|MinorHang:1|MinorHebr:1|MinorArab:1"},
        {"w:eastAsia=\"ja-JP\"", "Minor:1|MinorJpan:2|MinorHang:1|MinorHebr:1|MinorArab:1"},
        {"w:eastAsia=\"ko-KR\"", "Minor:1|MinorHang:1|MinorJpan:1|MinorHang:1|MinorHebr:1|MinorArab:1"},
        // Without a language, Han text takes the collection's first script font.
        {nullptr, "Minor:1|MinorJpan:2|MinorHang:1|MinorHebr:1|MinorArab:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "no language");
        std::map<std::string, std::string> related{{"theme", theme}};
        if (c.language)
            related["settings"] = Wrap("settings", std::string("<w:themeFontLang w:val=\"en-US\" ") + c.language + "/>");
        Doc doc = OpenParts(PackageParts{P(R(text, fonts)), related, {}});
        EXPECT_EQ(FaceRuns(doc->GetMainBody()), c.faces);
    }
    // A right-to-left run's digits take the bidi language's script font; the major collection
    // serves the major codes.
    const std::string rtl = R("1\xD8\xA7", "<w:rFonts w:cstheme=\"minorBidi\"/><w:rtl/>") +
                            R("\xE4\xB8\xAD", "<w:rFonts w:eastAsiaTheme=\"majorEastAsia\"/>");
    Doc doc = OpenParts(PackageParts{P(rtl), {{"theme", theme}, {"settings", Wrap("settings",
                                     "<w:themeFontLang w:eastAsia=\"zh-CN\" w:bidi=\"he-IL\"/>")}}, {}});
    EXPECT_EQ(FaceRuns(doc->GetMainBody()), "MinorHebr:1|MinorArab:1|MajorHans:1");
}

TEST_F(Import, FontSegmentsFollowTheScript)
{
    docx::DocxFontResolver resolver;
    DocxFontRefs refs;
    refs.ascii = u"Latin";
    refs.hAnsi = u"Latin";
    refs.eastAsia = u"Asian";
    std::vector<std::u16string> faces;
    std::vector<int> starts;
    ASSERT_TRUE(resolver.SplitRunFonts(&refs, u"ab\u3042c", faces, starts));
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Latin", u"Asian", u"Latin"}));
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 3}));
    // Fullwidth punctuation and letters stay with the ideographs they stand among.
    ASSERT_TRUE(resolver.SplitRunFonts(&refs, u"a\u4E2D\uFF0C\u6587\uFF1A\uFF21b", faces, starts));
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Latin", u"Asian", u"Latin"}));
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 6}));
    // Arabic, Thai and Devanagari take the complex-script font, Greek the high-ANSI one.
    refs.hAnsi = u"High";
    refs.cs = u"Complex";
    ASSERT_TRUE(resolver.SplitRunFonts(&refs, u"a\u0627\u0E01\u0915\u03B1", faces, starts));
    EXPECT_EQ(faces, (std::vector<std::u16string>{u"Latin", u"Complex", u"High"}));
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 4}));
    EXPECT_FALSE(resolver.SplitRunFonts(nullptr, u"ab", faces, starts));
}

TEST_F(Import, ParagraphFormats)
{
    struct Case {
        const char* name;
        std::string pPr;
        SHORT left, first, right;
        float multiple;
        SHORT exact, before, after;
        BYTE align;
    };
    const Case cases[] = {
        {"nothing: flush, single", "", 0, 0, 0, 1.0f, 0, 0, 0, 1},
        {"start 720, hanging 360", "<w:ind w:start=\"720\" w:hanging=\"360\"/>", 127, 64, 0, 1.0f, 0, 0, 0, 1},
        {"left and right under their old names, first line", "<w:ind w:left=\"1440\" w:right=\"360\" w:firstLine=\"360\"/>",
         254, 317, 63, 1.0f, 0, 0, 0, 1},
        // A character is the font size (10 points without one) wide: 200 twips hang, not 360.
        {"hanging in characters wins", "<w:ind w:left=\"720\" w:hangingChars=\"100\" w:hanging=\"360\"/>", 127,
         92, 0, 1.0f, 0, 0, 0, 1},
        {"exact 240", "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>", 0, 0, 0, 1.0f, 42, 0, 0, 1},
        {"at least 240", "<w:spacing w:line=\"240\" w:lineRule=\"atLeast\"/>", 0, 0, 0, 1.0f, 42, 0, 0, 1},
        {"one and a half", "<w:spacing w:line=\"360\"/>", 0, 0, 0, 1.5f, 0, 0, 0, 1},
        {"before and after", "<w:spacing w:before=\"240\" w:after=\"120\"/>", 0, 0, 0, 1.0f, 0, 42, 21, 1},
        // Automatic spacing is Word's 14 points (49), whatever the spacing the element gives;
        // before the document's first paragraph it is none (the 240 given is not taken either).
        {"auto spacing before wins, none at the top", "<w:spacing w:before=\"240\" w:beforeAutospacing=\"1\"/>", 0, 0, 0,
         1.0f, 0, 0, 0, 1},
        {"auto spacing after", "<w:spacing w:after=\"120\" w:afterAutospacing=\"1\"/>", 0, 0, 0, 1.0f, 0, 0, 49, 1},
        {"centre", "<w:jc w:val=\"center\"/>", 0, 0, 0, 1.0f, 0, 0, 0, 2},
        {"both", "<w:jc w:val=\"both\"/>", 0, 0, 0, 1.0f, 0, 0, 0, 4},
        {"right", "<w:jc w:val=\"right\"/>", 0, 0, 0, 1.0f, 0, 0, 0, 3},
        {"end", "<w:jc w:val=\"end\"/>", 0, 0, 0, 1.0f, 0, 0, 0, 3},
        {"distribute keeps left", "<w:jc w:val=\"distribute\"/>", 0, 0, 0, 1.0f, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Doc doc = OpenParts(PackageParts{P(R("x"), c.pPr), {}, {}});
        const GParaStyle& f = doc->GetMainBody()->GetParaFormatAt(0);
        EXPECT_EQ(f.m_nLeftIndent.value, c.left) << c.name;
        EXPECT_EQ(f.m_nFirstIndent.value, c.first) << c.name;
        EXPECT_EQ(f.m_nRightIndent.value, c.right) << c.name;
        EXPECT_FLOAT_EQ(f.m_fLineSpacing, c.multiple) << c.name;
        EXPECT_EQ(f.m_nLineHeight.value, c.exact) << c.name;
        EXPECT_EQ(f.m_nSpaceBefore.value, c.before) << c.name;
        EXPECT_EQ(f.m_nSpaceAfter.value, c.after) << c.name;
        EXPECT_EQ(f.m_nAlign, c.align) << c.name;
    }
}

// The directions the file gives: a paragraph's (bidi), a table's (bidiVisual, whose paragraph
// then stands from the right too); a right-to-left run (rtl) is complex-script text throughout,
// and complex-script characters take the complex-script size wherever they stand.
TEST_F(Import, RightToLeftParagraphsRunsAndTables)
{
    const std::string fonts = "<w:rFonts w:ascii=\"Liberation Sans\" w:hAnsi=\"Liberation Sans\" "
                              "w:cs=\"DejaVu Sans\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"40\"/>";
    const std::string body = P(R("a"), "<w:bidi/>") + P(R("b"), "<w:bidi w:val=\"0\"/>") + P(R("c")) +
                             P(R("12 \xD8\xA7", "<w:rtl/>" + fonts)) + P(R("12 \xD8\xA7", fonts)) +
                             "<w:tbl><w:tblPr><w:bidiVisual/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1500\"/>"
                             "<w:gridCol w:w=\"1500\"/></w:tblGrid><w:tr><w:tc>" + P(R("one")) + "</w:tc><w:tc>" +
                             P(R("two")) + "</w:tc></w:tr></w:tbl>" + P(R("after"));
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    CTextBody* b = doc->GetMainBody();
    EXPECT_EQ(b->GetParaFormatAt(0).m_nDirection, 2);
    EXPECT_TRUE(b->GetParaFormatAt(0).IsRightToLeft());
    EXPECT_EQ(b->GetParaFormatAt(2).m_nDirection, 1);
    EXPECT_EQ(b->GetParaFormatAt(4).m_nDirection, 0);
    // "12 " and alef: in the right-to-left run all in the complex-script face and size (20 pt),
    // in the plain run only the alef.
    struct Char {
        int at;
        const char16_t* face;
        INT size;
    };
    const int rtlRun = 6, plainRun = 11;
    for (const Char& c : {Char{rtlRun, u"DejaVu Sans", 71}, Char{rtlRun + 3, u"DejaVu Sans", 71},
                          Char{plainRun, u"Liberation Sans", 35}, Char{plainRun + 3, u"DejaVu Sans", 71}}) {
        const GFontStyle& f = b->GetFontStyleAt(c.at);
        EXPECT_EQ(std::u16string(f.GetFaceName()), c.face) << c.at;
        EXPECT_EQ(f.m_nSize, c.size) << c.at;
    }
    GField* field = nullptr;
    int at = 0;
    for (; at < b->GetTextLength() && !field; ++at)
        field = b->GetTableFieldAt(at);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(static_cast<GFieldTable*>(field)->m_pTable->m_bRightToLeft);
    EXPECT_TRUE(b->GetParaFormatAt(at - 1).IsRightToLeft());
}

// Ruby (phonetic guide text over its base) keeps its base text; the guide is left out.
TEST_F(Import, RubyKeepsItsBaseText)
{
    const std::string ruby = "<w:r><w:ruby><w:rubyPr><w:hps w:val=\"11\"/></w:rubyPr><w:rt>" + R("guide") +
                             "</w:rt><w:rubyBase>" + R("base") + "</w:rubyBase></w:ruby></w:r>";
    Doc doc = OpenParts(PackageParts{P(R("a") + ruby + R("z")), {}, {}});
    EXPECT_EQ(FlowText(doc->GetMainBody()).text, u"abasez\r\f");
}

TEST_F(Import, TabStops)
{
    Doc doc = OpenParts(PackageParts{P(R("x"), "<w:tabs><w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"2880\"/>"
                                             "<w:tab w:val=\"clear\" w:pos=\"1440\"/><w:tab w:val=\"center\" w:pos=\"720\"/></w:tabs>"),
                                   {},
                                   {}});
    // A clear stop removes the stop at its place (here none); a stop keeps its leader. The
    // default stops (half an inch apart without settings) follow the file's, as in Word.
    const TabStops& tabs = doc->GetMainBody()->GetParaFormatAt(0).m_tabs;
    ASSERT_GE(tabs.UsedCount(), 4);
    for (int i = 2; i < tabs.UsedCount(); ++i) {
        EXPECT_EQ(tabs[i].kind, 0);
        EXPECT_EQ(tabs[i].pos, 508 + 127 * (i - 1));
    }
    EXPECT_EQ(tabs[0].pos, 127);
    EXPECT_EQ(tabs[0].kind, 1);
    EXPECT_EQ(tabs[1].pos, 508);
    EXPECT_EQ(tabs[1].kind, 3);
    EXPECT_EQ(tabs[0].leader, 0);
    EXPECT_EQ(tabs[1].leader, 1);
    // The settings' default stop fills the free entries.
    Doc withDefault = OpenParts(PackageParts{P(R("x"), "<w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/></w:tabs>"),
                                           {{"settings", Wrap("settings", "<w:defaultTabStop w:val=\"720\"/>")}},
                                           {}});
    const TabStops& filled = withDefault->GetMainBody()->GetParaFormatAt(0).m_tabs;
    EXPECT_GT(filled.UsedCount(), 2);
    EXPECT_EQ(filled[0].pos, 176);
}

// A paragraph without stops of its own tabs at the settings' default distance (420 twips is
// 7.4 mm, not the half inch of a new document); without settings it keeps the half inch, and a
// paragraph's own stops come first, the defaults after them.
TEST_F(Import, DefaultTabStopOfTheSettings)
{
    struct Case {
        const char* settings;
        const char* tabs;
        std::vector<int> first; // the first stops, in 0.1 mm
    };
    const Case cases[] = {
        {"<w:defaultTabStop w:val=\"420\"/>", "", {74, 148, 222, 296}},
        {"<w:defaultTabStop w:val=\"1134\"/>", "", {200, 400, 600}},
        {"", "", {127, 254, 381}},
        {"<w:defaultTabStop/>", "", {127, 254, 381}},
        {"<w:defaultTabStop w:val=\"420\"/>", "<w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/></w:tabs>",
         {176, 222, 296}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + c.tabs);
        Doc doc = OpenParts(PackageParts{P(R("a\tb"), c.tabs), {{"settings", Wrap("settings", c.settings)}}, {}});
        ASSERT_TRUE(doc);
        // Saved, the text keeps the stops it was laid out with.
        const std::filesystem::path saved = dir / "tabs.docx";
        DocxExporter exporter(doc.get(), saved.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        Doc again = Open(saved);
        ASSERT_TRUE(again);
        for (CWDocument* d : {doc.get(), again.get()}) {
            const TabStops& tabs = d->GetMainBody()->GetParaFormatAt(0).m_tabs;
            std::vector<int> first;
            for (size_t i = 0; i < c.first.size(); ++i)
                first.push_back(tabs[int(i)].kind == 0 ? tabs[int(i)].pos : -1);
            EXPECT_EQ(first, c.first);
        }
    }
}

namespace {

std::string Styles(const std::string& inner)
{
    return Wrap("styles", inner);
}

std::string Style(const char* type, const char* id, const std::string& inner, bool isDefault = false)
{
    return std::string("<w:style w:type=\"") + type + "\" w:styleId=\"" + id + "\"" +
           (isDefault ? " w:default=\"1\"" : "") + "><w:name w:val=\"" + id + "\"/>" + inner + "</w:style>";
}

} // namespace

TEST_F(Import, StyleChains)
{
    const std::string styles = Styles(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>" +
        Style("paragraph", "Normal", "<w:pPr><w:jc w:val=\"both\"/></w:pPr>", true) +
        Style("paragraph", "Heading1",
              "<w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:before=\"480\"/><w:jc w:val=\"left\"/></w:pPr>"
              "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>") +
        Style("paragraph", "Heading2", "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:b/><w:i/></w:rPr>") +
        Style("paragraph", "Loop", "<w:basedOn w:val=\"Loop\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>") +
        Style("paragraph", "A", "<w:basedOn w:val=\"B\"/><w:rPr><w:i/></w:rPr>") +
        Style("paragraph", "B", "<w:basedOn w:val=\"A\"/><w:rPr><w:strike/></w:rPr>") +
        Style("character", "Strong", "<w:rPr><w:b/></w:rPr>"));
    const std::string body = P(R("n")) + P(R("h"), "<w:pStyle w:val=\"Heading1\"/>") +
                             P(R("t"), "<w:pStyle w:val=\"Heading2\"/>") + P(R("l"), "<w:pStyle w:val=\"Loop\"/>") +
                             P(R("a"), "<w:pStyle w:val=\"A\"/>") + P(R("s", "<w:rStyle w:val=\"Strong\"/>")) +
                             P(R("u"), "<w:pStyle w:val=\"Unknown\"/>");
    Doc doc = OpenParts(PackageParts{body, {{"styles", styles}}, {}});
    CTextBody* b = doc->GetMainBody();
    ASSERT_EQ(b->GetText(), u"n\rh\rt\rl\ra\rs\ru\r\f");
    // Normal: the defaults under the default paragraph style.
    EXPECT_EQ(b->GetParaFormatAt(0).m_nAlign, 4);
    EXPECT_EQ(b->GetParaFormatAt(0).m_nSpaceAfter.value, 21);
    EXPECT_EQ(b->GetFontStyleAt(0).m_nSize, 35);
    EXPECT_EQ(b->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    // Heading1 over Normal over the defaults.
    EXPECT_EQ(b->GetParaFormatAt(2).m_nAlign, 1);
    EXPECT_EQ(b->GetParaFormatAt(2).m_nSpaceBefore.value, 85);
    EXPECT_EQ(b->GetParaFormatAt(2).m_nSpaceAfter.value, 21);
    EXPECT_EQ(b->GetFontStyleAt(2).m_nSize, 56);
    EXPECT_EQ(b->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 1);
    // Heading2: bold in the base and again in the derived style cancels.
    EXPECT_EQ(b->GetFontStyleAt(4).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(b->GetFontStyleAt(4).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(b->GetFontStyleAt(4).m_nSize, 56);
    // A style based on itself, and a cycle, stop there.
    EXPECT_EQ(b->GetParaFormatAt(6).m_nAlign, 2);
    EXPECT_EQ(b->GetFontStyleAt(8).GetEffect(GFontStyle::Italic), 1);
    // A character style over the paragraph's formats.
    EXPECT_EQ(b->GetFontStyleAt(10).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b->GetFontStyleAt(10).m_nSize, 35);
    // An unknown style leaves Normal's formats.
    EXPECT_EQ(b->GetParaFormatAt(12).m_nAlign, 4);
}

TEST_F(Import, SectionsAndPageSetup)
{
    const std::string a4Landscape =
        "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
        "<w:pgMar w:top=\"1440\" w:right=\"720\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>";
    const std::string letter = "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:cols w:num=\"8\" w:space=\"720\"/>";
    const std::string body = P(R("one"), "<w:sectPr>" + a4Landscape + "</w:sectPr>") + P(R("two")) +
                             "<w:sectPr>" + letter + "</w:sectPr>";
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    ASSERT_EQ(doc->GetSectionCount(), 2);
    EXPECT_EQ(MainText(doc.get()), u"one\r\btwo\r\f");
    PageFormat& first = doc->GetSection(0).format;
    EXPECT_EQ(first.Width(), 2970);
    EXPECT_EQ(first.Height(), 2100);
    EXPECT_EQ(first.Orientation(), 0);
    EXPECT_EQ(first.LeftMargin(), 317);
    EXPECT_EQ(first.TopMargin(), 254);
    EXPECT_EQ(first.RightEdge(), 2970 - 127);
    EXPECT_EQ(first.BottomEdge(), 2100 - 254);
    SectionRecord& second = doc->GetSection(1);
    EXPECT_EQ(second.start, 5);
    EXPECT_EQ(second.format.Width(), 2159);
    EXPECT_EQ(second.format.Height(), 2794);
    // Eight equal columns become six.
    CTextBody* main = doc->GetMainBody();
    const ColumnBlock& block = main->columnBlocks[main->FindColumnBlockAt(6)];
    EXPECT_EQ(block.Columns(), 6);
    EXPECT_EQ(block.columns[0][1], 127);
    EXPECT_EQ(block.equalWidths, 1);
}

// Columns of their own widths: up to six keep them; more become six equal ones.
TEST_F(Import, UnequalColumns)
{
    auto cols = [](std::initializer_list<int> widths) {
        std::string out = "<w:cols w:num=\"" + std::to_string(widths.size()) + "\" w:equalWidth=\"0\">";
        for (int w : widths)
            out += "<w:col w:w=\"" + std::to_string(w) + "\" w:space=\"360\"/>";
        return out + "</w:cols>";
    };
    const struct {
        const char* name;
        std::string cols;
        int count, equal;
        std::vector<int> widths; // 0.1 mm, the first columns
    } cases[] = {
        {"three", cols({1440, 2880, 720}), 3, 0, {254, 508, 127}},
        {"eight", cols({500, 600, 700, 800, 900, 1000, 1100, 1200}), 6, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                 "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/>" + c.cols + "</w:sectPr>";
        Doc doc = OpenParts(PackageParts{P(R("text")) + sect, {}, {}});
        CTextBody* main = doc->GetMainBody();
        const ColumnBlock& block = main->columnBlocks[main->FindColumnBlockAt(0)];
        EXPECT_EQ(block.Columns(), c.count);
        EXPECT_EQ(block.equalWidths, c.equal);
        for (size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_EQ(block.columns[i][0], c.widths[i]) << i;
            EXPECT_EQ(block.columns[i][1], 63) << i;
        }
        if (c.widths.empty()) {
            // A4 less two inches: 1592 across six columns with five 3.5 mm gaps between them.
            int used = 0;
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(block.columns[i][0], (1592 - 5 * 35) / 6) << i;
                EXPECT_EQ(block.columns[i][1], i < 5 ? 35 : 0) << i;
                used += block.columns[i][0] + block.columns[i][1];
            }
            EXPECT_GE(used, 1592 - 5);
        }
    }
}

TEST_F(Import, HeadersAndFootersByKind)
{
    auto part = [](const char* root, const char* text) { return Wrap(root, P(R(text))); };
    const std::string refs = "<w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
                             "<w:headerReference w:type=\"first\" r:id=\"{hf}\"/>"
                             "<w:footerReference w:type=\"even\" r:id=\"{fe}\"/>"
                             "<w:footerReference w:type=\"default\" r:id=\"{fd}\"/>";
    PackageParts parts{P(R("body")) + "<w:sectPr>" + refs + "<w:titlePg/></w:sectPr>",
                     {},
                     {{"hd", part("hdr", "default header")},
                      {"hf", part("hdr", "first header")},
                      {"fe", part("ftr", "even footer")},
                      {"fd", part("ftr", "default footer")}}};
    Doc doc = OpenParts(parts);
    SectionRecord& s = doc->GetSection(0);
    EXPECT_EQ(s.headerFooter[1]->GetText(), u"default header\r\f");
    EXPECT_EQ(s.headerFooter[0]->GetText(), u"first header\r\f");
    EXPECT_EQ(s.headerFooter[4]->GetText(), u"default footer\r\f");
    // An even footer without evenAndOddHeaders is read into its own body, not the default one,
    // and shown on no page (the section's switch is off); a save keeps it.
    EXPECT_EQ(s.headerFooter[5]->GetText(), u"even footer\r\f");
    EXPECT_EQ(s.format.OddEvenDiffers(), 0);
    EXPECT_EQ(s.format.FirstPageDiffers(), 1);
    EXPECT_EQ(MainText(doc.get()), u"body\r\f");

    // Without titlePg the first-page header is read but not shown; with evenAndOddHeaders the
    // even footer comes.
    parts.document = P(R("body")) + "<w:sectPr>" + refs + "</w:sectPr>";
    parts.related = {{"settings", Wrap("settings", "<w:evenAndOddHeaders/>")}};
    Doc second = OpenParts(parts);
    SectionRecord& t = second->GetSection(0);
    EXPECT_EQ(t.headerFooter[0]->GetText(), u"first header\r\f");
    EXPECT_EQ(t.format.FirstPageDiffers(), 0);
    ASSERT_NE(t.headerFooter[0]->firstFrame, nullptr);
    EXPECT_FALSE(t.headerFooter[0]->firstFrame->IsOnPage(0));
    EXPECT_EQ(t.headerFooter[5]->GetText(), u"even footer\r\f");
    EXPECT_EQ(t.format.OddEvenDiffers(), 1);
}

TEST_F(Import, NumberingBecomesListStyles)
{
    const std::string numbering = Wrap(
        "numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\"/>"
        "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"5\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/>"
        "<w:lvlText w:val=\"%1)\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"none\"/><w:lvlText w:val=\"(%1.%2)\"/>"
        "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/></w:pPr></w:lvl><w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"7\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"5\"/></w:num>");
    const std::string body =
        P(R("bullet"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
        P(R("second level"), "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>") +
        P(R("own indent wins"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:ind w:left=\"0\"/>") +
        P(R("unknown list"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"9\"/></w:numPr>");
    const size_t before = Doc(new CWDocument)->listStyles.size();
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}});
    ASSERT_EQ(doc->listStyles.size(), before + 3);
    const GListFormat& bullets = doc->listStyles[before].value;
    for (const GListLevel& l : bullets.m_levels) {
        EXPECT_EQ(l.m_nKind, GListLevel::BulletKind);
        EXPECT_EQ(l.m_chBullet, 0x00B7);
    }
    EXPECT_EQ(bullets.Level(1).m_para.m_nLeftIndent.value, 127);
    EXPECT_EQ(bullets.Level(1).m_para.m_nFirstIndent.value, 64);
    const GListFormat& roman = doc->listStyles[before + 1].value;
    EXPECT_EQ(roman.Level(1).m_nKind, 4);
    EXPECT_EQ(roman.Level(1).m_nStart, 3);
    EXPECT_EQ(std::u16string(roman.Level(1).m_szPrefix), u"");
    EXPECT_EQ(std::u16string(roman.Level(1).m_szSuffix), u")");
    EXPECT_EQ(roman.Level(2).m_nKind, 0);
    EXPECT_EQ(std::u16string(roman.Level(2).m_szPrefix), u"(");
    EXPECT_EQ(std::u16string(roman.Level(2).m_szSuffix), u")");
    // A bullet below a numbered first level is numbered.
    EXPECT_EQ(roman.Level(3).m_nKind, 1);
    EXPECT_EQ(doc->listStyles[before + 2].value.Level(1).m_nKind, 1);
    // The level's indents reach the paragraph; its own win over them.
    CTextBody* b = doc->GetMainBody();
    EXPECT_EQ(b->GetParaFormatAt(b->ParagraphStart(0)).m_nLeftIndent.value, 127);
    EXPECT_EQ(b->GetParaFormatAt(b->ParagraphStart(1)).m_nLeftIndent.value, 254);
    EXPECT_EQ(b->GetParaFormatAt(b->ParagraphStart(2)).m_nLeftIndent.value, 0);
    EXPECT_EQ(b->GetParaFormatAt(b->ParagraphStart(3)).m_nLeftIndent.value, 0);
    // Each paragraph of a known list opens with a label of its list style and level; a list
    // that is not defined gives none.
    const struct {
        int style, level;
    } labels[] = {{int(before), 1}, {int(before) + 1, 2}, {int(before), 1}};
    for (int para = 0; para < 3; ++para) {
        SCOPED_TRACE(para);
        GField* f = b->GetListFieldAt(b->ParagraphStart(para));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(static_cast<GList*>(f)->m_nListStyle, labels[para].style);
        EXPECT_EQ(static_cast<GList*>(f)->m_nLevel, labels[para].level);
    }
    EXPECT_EQ(b->GetListFieldAt(b->ParagraphStart(3)), nullptr);
    EXPECT_EQ(MainText(doc.get()), u"\x01" u"bullet\r\x01" u"second level\r\x01" u"own indent wins\runknown list\r\f");
}

// A bullet list's levels each show their own character in their own font: Symbol's dot, then
// "o" in Courier New, then Wingdings' square; a level the file leaves out keeps the first's.
TEST_F(Import, BulletLevelsKeepTheirOwnCharacters)
{
    auto level = [](int i, const char* text, const char* face) {
        return std::string("<w:lvl w:ilvl=\"") + std::to_string(i) + "\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" +
               text + "\"/><w:rPr><w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\"/></w:rPr></w:lvl>";
    };
    const std::string numbering =
        Wrap("numbering", "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "\xEF\x82\xB7", "Symbol") +
                              level(1, "o", "Courier New") + level(2, "\xEF\x82\xA7", "Wingdings") +
                              "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    const std::string body = P(R("second level"), "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>");
    const size_t before = Doc(new CWDocument)->listStyles.size();
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}});
    ASSERT_EQ(doc->listStyles.size(), before + 1);
    const GListFormat& bullets = doc->listStyles[before].value;
    const struct {
        int level;
        char16_t bullet;
        const char16_t* face;
    } cases[] = {{1, 0xF0B7, u"Symbol"}, {2, u'o', u"Courier New"}, {3, 0xF0A7, u"Wingdings"}, {4, 0xF0B7, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(bullets.Level(c.level).m_nKind, GListLevel::BulletKind);
        EXPECT_EQ(bullets.Level(c.level).m_chBullet, c.bullet);
        if (c.face) {
            EXPECT_EQ(std::u16string(bullets.Level(c.level).m_font.GetFaceName()), c.face);
        }
    }
    EXPECT_EQ(bullets.BuildNumberText(2), u"o");
}

// Numbered headings: the heading styles name the list without a level; each takes the level
// that names its style, so the second heading level counts under the first.
TEST_F(Import, HeadingStylesTakeTheLevelThatNamesThem)
{
    const std::string numbering = Wrap(
        "numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
        "<w:pStyle w:val=\"Heading1\"/><w:lvlText w:val=\"%1\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"heading2\"/><w:lvlText w:val=\"%1.%2\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    auto style = [](const char* id) {
        return std::string("<w:style w:type=\"paragraph\" w:styleId=\"") + id + "\"><w:name w:val=\"" + id +
               "\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    };
    const std::string styles = Wrap("styles", style("Heading1") + style("Heading2"));
    auto heading = [](const char* id, const char* text) {
        return P(R(text), std::string("<w:pStyle w:val=\"") + id + "\"/>");
    };
    const std::string body = heading("Heading1", "Intro") + heading("Heading2", "Scope") + heading("Heading2", "Terms") +
                             heading("Heading1", "Design") + heading("Heading2", "Parts");
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}, {"styles", styles}}, {}});
    ASSERT_TRUE(doc);
    CTextBody* b = doc->GetMainBody();
    const char16_t* labels[] = {u"1", u"1.1", u"1.2", u"2", u"2.1"};
    for (int para = 0; para < 5; ++para) {
        SCOPED_TRACE(para);
        GField* f = b->GetListFieldAt(b->ParagraphStart(para));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::u16string(f->GetText(0)), labels[para]);
    }
    // Saved, the second level's text is "%1.%2" again and the labels come back.
    const std::filesystem::path saved = dir / "headings.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    for (int para = 0; para < 5; ++para) {
        SCOPED_TRACE(para);
        GField* f = again->GetMainBody()->GetListFieldAt(again->GetMainBody()->ParagraphStart(para));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::u16string(f->GetText(0)), labels[para]);
    }
}

// Instances of one definition: one gives its first level anew (upper roman, its own indent),
// one starts it at 5. Each keeps its labels, also saved and opened again; the plain instance
// counts on past both.
TEST_F(Import, LevelOverridesAndOtherStartsKeepTheirLabels)
{
    auto lvl = [](const char* format, const char* text, int left) {
        return std::string("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"") + format +
               "\"/><w:lvlText w:val=\"" + text + "\"/><w:pPr><w:ind w:left=\"" + std::to_string(left) +
               "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    };
    const std::string numbering = Wrap(
        "numbering", "<w:abstractNum w:abstractNumId=\"0\">" + lvl("decimal", "%1.", 720) +
                         "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                         "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                         "<w:startOverride w:val=\"1\"/>" +
                         lvl("upperRoman", "%1)", 1440) +
                         "</w:lvlOverride></w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/>"
                         "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
                         "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"7\"/></w:num>");
    auto item = [](const char* text, int num) {
        return P(R(text), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num) + "\"/></w:numPr>");
    };
    const std::string body = item("alpha", 1) + item("beta", 1) + item("gamma", 2) + item("delta", 2) +
                             item("epsilon", 3) + item("zeta", 3) + item("eta", 1) + item("theta", 4);
    const size_t before = Doc(new CWDocument)->listStyles.size();
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}});
    ASSERT_TRUE(doc);
    // The definition, then a style for each instance of its own (an override without a level
    // or start changes nothing).
    ASSERT_EQ(doc->listStyles.size(), before + 3);
    const char16_t* labels[] = {u"1.", u"2.", u"I)", u"II)", u"5.", u"6.", u"3.", u"4."};
    const SHORT indents[] = {127, 127, 254, 254, 127, 127, 127, 127};
    auto check = [&](CWDocument* d) {
        CTextBody* b = d->GetMainBody();
        for (int para = 0; para < 8; ++para) {
            SCOPED_TRACE(para);
            GField* f = b->GetListFieldAt(b->ParagraphStart(para));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(std::u16string(f->GetText(0)), labels[para]);
            EXPECT_EQ(b->GetParaFormatAt(b->ParagraphStart(para)).m_nLeftIndent.value, indents[para]);
        }
    };
    check(doc.get());
    const std::filesystem::path saved = dir / "overrides.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    check(again.get());
}

// An instance that gives a level another look (letters here) but no start of its own counts on
// with the definition's other instances, as Word and LibreOffice number them: 1, B, C, 4. Its
// labels counted by themselves (A, B) and the plain instance went on at 2.
TEST_F(Import, ALevelOfAnotherLookCountsOnWithItsDefinition)
{
    auto lvl = [](const char* format) {
        return std::string("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"") + format +
               "\"/><w:lvlText w:val=\"%1\"/></w:lvl>";
    };
    const std::string numbering =
        Wrap("numbering", "<w:abstractNum w:abstractNumId=\"0\">" + lvl("decimal") +
                              "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\">" + lvl("lowerRoman") +
                              "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                              "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">" +
                              lvl("upperLetter") +
                              "</w:lvlOverride></w:num><w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>");
    auto item = [](const char* text, int num) {
        return P(R(text), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num) + "\"/></w:numPr>");
    };
    const std::string body = item("one", 1) + item("two", 2) + item("three", 2) + item("other", 3) +
                             item("another", 3) + item("four", 1) + item("five", 2);
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}});
    ASSERT_TRUE(doc);
    // Another definition (roman) keeps a count of its own.
    const char16_t* labels[] = {u"1", u"B", u"C", u"i", u"ii", u"4", u"E"};
    CTextBody* b = doc->GetMainBody();
    for (int para = 0; para < 7; ++para) {
        SCOPED_TRACE(para);
        GField* f = b->GetListFieldAt(b->ParagraphStart(para));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::u16string(f->GetText(0)), labels[para]);
    }
}

// Numbered paragraphs in a table cell count there as in the text.
TEST_F(Import, ListLabelsInTableCellsCount)
{
    const std::string numbering = Wrap(
        "numbering",
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
        "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    const std::string item = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    const std::string body = "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>" + P(R("one"), item) +
                             P(R("two"), item) + P(R("three"), item) + "</w:tc></w:tr></w:tbl>" + P(R("after"), item);
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}});
    ASSERT_TRUE(doc);
    GField* f = doc->GetMainBody()->GetTableFieldAt(0);
    ASSERT_NE(f, nullptr);
    CTable* table = static_cast<GFieldTable*>(f)->m_pTable;
    CTextBody* cell = table->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    for (int para = 0; para < 3; ++para) {
        SCOPED_TRACE(para);
        GField* label = cell->GetListFieldAt(cell->ParagraphStart(para));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::u16string(label->GetText(0)), std::u16string(1, char16_t(u'1' + para)) + u".");
    }
    // The text's own paragraph of the list has its label too (counts stay within their text).
    CTextBody* main = doc->GetMainBody();
    EXPECT_NE(main->GetListFieldAt(main->ParagraphStart(1)), nullptr);
}

TEST(DocxNumberingText, SplitLevelText)
{
    struct Case {
        const char16_t* text;
        const char16_t* prefix;
        const char16_t* suffix;
    };
    const Case cases[] = {{u"%1.", u"", u"."},     {u"(%1)", u"(", u")"}, {u"%1.%2.", u"", u"."},
                          {u"%1", u"", u""},       {u"", u"", u""},       {u"Chapter %1 of the book here", u"Chapter ", u" of the book he"}};
    for (const Case& c : cases) {
        std::u16string prefix, suffix;
        DocxNumbering::SplitLevelText(c.text, prefix, suffix);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(suffix, c.suffix);
    }
    EXPECT_EQ(DocxNumbering::KindOf(3, true), 4);
    EXPECT_EQ(DocxNumbering::KindOf(24, true), GListLevel::BulletKind);
    EXPECT_EQ(DocxNumbering::KindOf(24, false), 1);
    EXPECT_EQ(DocxNumbering::KindOf(48, true), 0);
    EXPECT_EQ(DocxNumbering::KindOf(60, true), 1);
    EXPECT_EQ(DocxNumbering::KindOf(std::nullopt, true), 1);
}

namespace {
DocxColorRef Rgb(std::uint32_t rgb)
{
    DocxColorRef c;
    c.rgb = rgb;
    return c;
}
DocxColorRef Auto()
{
    DocxColorRef c;
    c.automatic = true;
    return c;
}
} // namespace

TEST(DocxBorders, LineStylesAndSpacing)
{
    const docx::ThemeColorMap theme{};
    struct Case {
        int style;
        int sz;
        std::array<INT, 3> line;
    };
    // A double (3) or thin-thick line (9) stands as the solid line nearest its ink, two thirds
    // of its width: 3 points (1.06 mm) as 0.7 mm, 4.5 points as 1 mm, not a hairline and not
    // a line of its whole width.
    const Case cases[] = {
        {1, 4, {0, 0, 0}},  {1, 8, {0, 0, 1}},  {1, 24, {0, 0, 5}}, {2, 12, {0, 0, 2}},
        {3, 24, {0, 0, 2}}, {9, 24, {0, 0, 2}}, {3, 36, {0, 0, 3}}, {25, 8, {0, 0, 1}},
        {4, 4, {0, 2, 7}},  {5, 4, {0, 1, 6}},  {6, 4, {0, 3, 8}},  {9, 4, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        DocxBorderLine line;
        line.style = c.style;
        line.sz = std::uint64_t(c.sz);
        EXPECT_EQ(docx::ConvertBorderLine(line, theme), c.line) << c.style << " " << c.sz;
    }
    DocxParaBorders borders;
    borders.between = DocxBorderLine{1, 4, 1, std::nullopt};
    std::array<INT, 12> lines{};
    int mask = -1, spacing = -1;
    EXPECT_FALSE(docx::ConvertParaBorders(&borders, theme, lines, mask, spacing));
    borders.top = DocxBorderLine{1, 4, 1, Rgb(0xFF0000)};
    borders.bottom = DocxBorderLine{1, 4, 3, std::nullopt};
    ASSERT_TRUE(docx::ConvertParaBorders(&borders, theme, lines, mask, spacing));
    EXPECT_EQ(mask, 4 | 8);
    EXPECT_EQ(spacing, (4 + 11) / 2);
    EXPECT_EQ(lines[6], INT(RGB(255, 0, 0)));
}

TEST(DocxShadingCodes, Patterns)
{
    const docx::ThemeColorMap theme{};
    auto shd = [](std::uint32_t pattern, std::optional<std::uint32_t> color, std::optional<std::uint32_t> fill) {
        DocxShading s;
        s.pattern = pattern;
        if (color)
            s.color = Rgb(*color);
        else
            s.color = Auto();
        if (fill)
            s.fill = Rgb(*fill);
        else
            s.fill = Auto();
        return s;
    };
    struct Case {
        const char* name;
        DocxShading s;
        bool ok;
        std::array<INT, 4> words;
    };
    const INT yellow = INT(RGB(255, 255, 0));
    const Case cases[] = {
        {"nil", shd(0, 0, 0), false, {}},
        {"clear with a yellow fill", shd(1, std::nullopt, 0xFFFF00), true, {yellow, 0, 100, -1}},
        {"solid", shd(2, 0xFFFF00, std::nullopt), true, {yellow, 0, 100, -1}},
        {"pct25, automatic colours", shd(20, std::nullopt, std::nullopt), true, {0, 0xFFFFFF, 25, -1}},
        {"thin diagonal cross", shd(14, std::nullopt, std::nullopt), true, {0, 0xFFFFFF, 100, 5}},
        {"vertical stripes", shd(4, std::nullopt, std::nullopt), true, {0, 0xFFFFFF, 100, 1}},
        {"pct95", shd(37, std::nullopt, std::nullopt), true, {0, 0xFFFFFF, 95, -1}},
        {"unknown", shd(99, std::nullopt, std::nullopt), false, {}},
    };
    for (const Case& c : cases) {
        std::array<INT, 4> words{};
        EXPECT_EQ(docx::ConvertShading(&c.s, theme, words), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.name;
        }
    }
}

TEST_F(Import, ParagraphBordersAndShadingEndWithTheirParagraphs)
{
    const std::string body =
        P(R("boxed"), "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" w:color=\"auto\"/>"
                      "<w:bottom w:val=\"dashed\" w:sz=\"4\" w:space=\"1\"/></w:pBdr>"
                      "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>") +
        P(R("plain"));
    Doc doc = OpenParts(PackageParts{body, {}, {}});
    CTextBody* b = doc->GetMainBody();
    ASSERT_EQ(b->borderGroups.GetCount() > 0, true);
    int withSides = 0;
    for (int i = 0; i < b->borderGroups.GetCount(); ++i) {
        const BorderGroup& g = b->borderGroups[i];
        if (g.sides == 0)
            continue;
        ++withSides;
        EXPECT_EQ(g.start, 0);
        EXPECT_LE(g.end, 6);
        EXPECT_EQ(g.sides, 4 | 8);
        EXPECT_EQ(g.top[2], 1);
        EXPECT_EQ(g.bottom[1], 1);
        EXPECT_EQ(g.distance, 4);
    }
    EXPECT_EQ(withSides, 1);
    int shaded = 0;
    for (int i = 0; i < b->shadeGroups.GetCount(); ++i) {
        const ShadeGroup& g = b->shadeGroups[i];
        if (g.density == 0)
            continue;
        ++shaded;
        EXPECT_EQ(g.start, 0);
        EXPECT_LE(g.end, 6);
        EXPECT_EQ(g.colour1, RGB(255, 255, 0));
    }
    EXPECT_EQ(shaded, 1);
}

// A continuous section on the same page stays in its section; header references of its own do
// not add their text to the section's header (it showed both headers, one after the other).
TEST_F(Import, AContinuousSectionsHeadersDoNotAddToTheSectionsHeader)
{
    const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
    PackageParts parts{P(R("one"), "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{first}\"/>" + page +
                                       "</w:sectPr>") +
                           P(R("two")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{second}\"/>"
                                         "<w:type w:val=\"continuous\"/>" + page + "</w:sectPr>",
                       {},
                       {}};
    parts.headers["first"] = Wrap("hdr", P(R("First")));
    parts.headers["second"] = Wrap("hdr", P(R("Second")));
    Doc doc = OpenParts(parts);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetSectionCount(), 1);
    const CTextBody* header = doc->GetSection(0).headerFooter[1];
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetTextRange(0, header->GetTextLength() - 3), u"First");
}

TEST_F(Import, DamagedPartsCountAsMissing)
{
    int result = -9;
    PackageParts parts{P(R("text"), "<w:pStyle w:val=\"Heading1\"/>"),
                     {{"styles", "<?xml version=\"1.0\"?><w:styles xmlns:w=\"" + std::string(kW) + "\"><w:style"},
                      {"numbering", "not xml at all"}},
                     {}};
    DocxImporter* seen = nullptr;
    Doc doc(new CWDocument);
    {
        DocxImporter importer(doc.get(), WritePackage(dir / "d.docx", parts).u16string());
        seen = &importer;
        result = importer.Import();
        ASSERT_EQ(result, DocxImporter::Imported);
        const auto& unread = seen->UnreadParts();
        ASSERT_EQ(unread.size(), 2u);
        EXPECT_NE(unread[0].find(u"numbering"), std::u16string::npos);
        EXPECT_NE(unread[1].find(u"styles"), std::u16string::npos);
    }
    EXPECT_EQ(MainText(doc.get()), u"text\r\f");

    // A damaged header that two sections name is reported once.
    {
        PackageParts twice{P(R("one"), "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{broken}\"/></w:sectPr>") +
                               P(R("two")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{broken}\"/></w:sectPr>",
                           {},
                           {}};
        twice.headers["broken"] = "<w:hdr xmlns:w=\"" + std::string(kW) + "\"><w:p>";
        Doc both(new CWDocument);
        DocxImporter importer(both.get(), WritePackage(dir / "h.docx", twice).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.UnreadParts().size(), 1u);
        EXPECT_NE(importer.UnreadParts()[0].find(u"broken"), std::u16string::npos);
    }

    // A header reference to a missing part, out-of-range values and a deep nest of containers.
    std::string deep = R("deep");
    // Deeper than the parser's nesting cap the main part is refused as damaged (-2); below it the
    // walk takes every level.
    for (int i = 0; i < 240; ++i)
        deep = "<w:smartTag w:uri=\"u\" w:element=\"e\">" + deep + "</w:smartTag>";
    parts.related.clear();
    parts.document = P(deep) + P(R("big", "<w:sz w:val=\"3276\"/><w:color w:themeColor=\"accent6\" w:themeTint=\"33\"/>")) +
                    "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId99\"/>"
                    "<w:pgSz w:w=\"31680\" w:h=\"10\"/><w:pgMar w:top=\"-31680\" w:left=\"31680\" w:right=\"31680\" w:bottom=\"0\"/>"
                    "<w:cols w:num=\"2147483647\" w:space=\"0\" w:equalWidth=\"0\"><w:col w:w=\"-5\"/></w:cols></w:sectPr>";
    Doc damaged = OpenParts(parts, &result);
    EXPECT_EQ(result, DocxImporter::Imported);
    EXPECT_EQ(MainText(damaged.get()), u"deep\rbig\r\f");
    PageFormat& f = damaged->GetSection(0).format;
    EXPECT_GE(f.RightEdge() - f.LeftMargin(), 100);
    EXPECT_GE(f.BottomEdge() - f.TopMargin(), 100);
    EXPECT_EQ(damaged->GetMainBody()->GetFontStyleAt(MainText(damaged.get()).find(u"big")).m_nSize,
              docx::HalfPointsToMm10(3276));
}

TEST_F(Import, TablesCarryTheirRecordsAndStyleFormats)
{
    const std::string styles = Styles(
        Style("paragraph", "Normal", "", true) +
        Style("table", "Grid",
              "<w:rPr><w:color w:val=\"0000FF\"/></w:rPr><w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/>"
              "</w:tblBorders></w:tblPr>"
              "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"band1Horz\"><w:rPr><w:i/></w:rPr></w:tblStylePr>"));
    auto cell = [](const std::string& text, const std::string& tcPr = "") {
        return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + P(R(text)) + "</w:tc>";
    };
    const std::string body =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:cnfStyle w:firstRow=\"1\"/></w:trPr>" +
        cell("h1", "<w:vMerge w:val=\"restart\"/>") + cell("h2") + "</w:tr>"
        "<w:tr>" + cell("", "<w:vMerge/>") + cell("b2", "<w:cnfStyle w:oddHBand=\"1\"/>") + "</w:tr></w:tbl>" +
        P(R("after"));
    Doc doc;
    const DocxTableImport* table = nullptr;
    {
        doc.reset(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", PackageParts{body, {{"styles", styles}}, {}}).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        table = importer.LastTableForTesting();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->grid.columns.size(), 2u);
        ASSERT_EQ(table->rows.size(), 2u);
        ASSERT_EQ(table->rows[0].cells.size(), 2u);
        ASSERT_EQ(table->rows[1].cells.size(), 2u);
        // vMerge: a cell that starts the merge, and one that continues it.
        EXPECT_EQ(table->rows[0].cells[0].props.vMerge, 1);
        EXPECT_EQ(table->rows[1].cells[0].props.vMerge, 0);
        EXPECT_FALSE(table->rows[0].cells[1].props.vMerge);
        // insideH only, from the style.
        ASSERT_TRUE(table->props.tblBorders);
        EXPECT_TRUE(table->props.tblBorders->insideH);
        EXPECT_FALSE(table->props.tblBorders->top);
        EXPECT_EQ(table->props.tblW->type, 3);
    }
    const FlowText b(doc->GetMainBody());
    // The continuing merged cell is a reference: its (empty) text does not come.
    ASSERT_EQ(b.text, u"h1\rh2\rb2\rafter\r\f");
    // The table style's colour everywhere, firstRow's bold in the first row, band1Horz's italic
    // where the cell says so.
    EXPECT_EQ(b.FontAt(0).m_crColor, RGB(0, 0, 255));
    EXPECT_EQ(b.FontAt(0).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b.FontAt(3).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b.FontAt(6).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(b.FontAt(6).GetEffect(GFontStyle::Italic), 1);
    EXPECT_EQ(b.FontAt(6).m_crColor, RGB(0, 0, 255));
    EXPECT_EQ(b.FontAt(9).m_crColor, 0u);
}

// Cells that name no conditional parts (no cnfStyle) take those their table's look selects
// for their place, as Word and LibreOffice lay them out: the first row's bold and bottom line,
// the bands counted after it, the first column's colour under the corner's, the last row's
// underline; the look's older hexadecimal form (04A0: first row, first column, no vertical
// bands) alike. Only cells naming their parts took them.
TEST_F(Import, TableLooksGiveCellsWithoutConditionalPartsTheirFormats)
{
    const std::string styles = Styles(
        Style("paragraph", "Normal", "", true) +
        Style("table", "Grid",
              "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:tcBorders>"
              "<w:bottom w:val=\"single\" w:sz=\"12\"/></w:tcBorders></w:tcPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:u w:val=\"single\"/></w:rPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"firstCol\"><w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"band1Horz\"><w:rPr><w:i/></w:rPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"band1Vert\"><w:rPr><w:strike/></w:rPr></w:tblStylePr>"
              "<w:tblStylePr w:type=\"nwCell\"><w:rPr><w:color w:val=\"00FF00\"/></w:rPr></w:tblStylePr>"));
    auto row = [](const char* a, const char* b) {
        return std::string("<w:tr><w:tc>") + P(R(a)) + "</w:tc><w:tc>" + P(R(b)) + "</w:tc></w:tr>";
    };
    const std::string grid = "<w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/></w:tblGrid>";
    const std::string body =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook w:firstRow=\"1\" w:lastRow=\"1\" w:firstColumn=\"1\" "
        "w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr>" + grid + row("a1", "a2") + row("b1", "b2") +
        row("c1", "c2") + row("d1", "d2") + "</w:tbl>" + P(R("between")) +
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook w:val=\"04A0\"/></w:tblPr>" + grid + row("x1", "x2") +
        row("y1", "y2") + "</w:tbl>" + P(R("after"));
    Doc doc;
    {
        doc.reset(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", PackageParts{body, {{"styles", styles}}, {}}).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    }
    const FlowText b(doc->GetMainBody());
    ASSERT_EQ(b.text, u"a1\ra2\rb1\rb2\rc1\rc2\rd1\rd2\rbetween\rx1\rx2\ry1\ry2\rafter\r\f");
    struct Case {
        const char16_t* word;
        bool bold, italic, underline;
        COLORREF colour;
    };
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    const Case cases[] = {
        {u"a1", true, false, false, green}, {u"a2", true, false, false, 0},   {u"b1", false, true, false, red},
        {u"b2", false, true, false, 0},     {u"c1", false, false, false, red}, {u"c2", false, false, false, 0},
        {u"d1", false, false, true, red},   {u"d2", false, false, true, 0},    {u"between", false, false, false, 0},
        {u"x1", true, false, false, green}, {u"x2", true, false, false, 0},    {u"y1", false, true, false, red},
        {u"y2", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
        const size_t at = b.text.find(c.word);
        ASSERT_NE(at, std::u16string::npos);
        EXPECT_EQ(b.FontAt(at).GetEffect(GFontStyle::Bold), c.bold ? 1 : 0);
        EXPECT_EQ(b.FontAt(at).GetEffect(GFontStyle::Italic), c.italic ? 1 : 0);
        EXPECT_EQ(b.FontAt(at).GetEffect(GFontStyle::Underline) != 0, c.underline);
        EXPECT_EQ(b.FontAt(at).m_crColor, c.colour);
        // No vertical bands: the look turns them off in both forms.
        EXPECT_EQ(b.FontAt(at).GetEffect(GFontStyle::StrikeOut), 0);
    }
    // The first row's bottom line.
    auto* main = doc->GetMainBody();
    auto* first = static_cast<GFieldTable*>(main->GetTableFieldAt(0));
    ASSERT_NE(first, nullptr);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(first->m_pTable->GetRow(r)->m_items[0]->GetCell()->GetBorderLinePtr(3)->visible, r == 0 ? 1 : 0) << r;
}

TEST_F(Import, ATableStyleLiesBetweenTheDefaultsAndTheParagraphStyle)
{
    const std::string styles = Styles(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"200\"/></w:pPr></w:pPrDefault></w:docDefaults>" +
        Style("paragraph", "Normal", "", true) +
        Style("paragraph", "Plain", "<w:pPr><w:spacing w:line=\"276\" w:lineRule=\"atLeast\"/></w:pPr>") +
        Style("paragraph", "Big", "<w:pPr><w:spacing w:after=\"100\"/></w:pPr><w:rPr><w:sz w:val=\"28\"/></w:rPr>") +
        Style("table", "Grid",
              "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
              "<w:rPr><w:color w:val=\"0000FF\"/><w:sz w:val=\"24\"/></w:rPr>"
              "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:tblStylePr>"));
    auto cell = [](const std::string& text, const char* style) {
        const std::string pPr = style ? std::string("<w:pStyle w:val=\"") + style + "\"/>" : "";
        return "<w:tc>" + P(R(text), pPr) + "</w:tc>";
    };
    const std::string body =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:cnfStyle w:firstRow=\"1\"/></w:trPr>" +
        cell("a", "Plain") + cell("b", "Big") + cell("c", nullptr) + "</w:tr>"
        "<w:tr>" + cell("d", "Plain") + cell("e", nullptr) + cell("f", "Big") + "</w:tr></w:tbl>" +
        P(R("g"), "<w:pStyle w:val=\"Plain\"/>");
    Doc doc = OpenParts(PackageParts{body, {{"styles", styles}}, {}});
    const FlowText b(doc->GetMainBody());
    ASSERT_EQ(b.text, u"a\rb\rc\rd\re\rf\rg\r\f");
    auto para = [&](size_t i) { return b.from[i].first->GetParaFormatAt(b.from[i].second); };
    struct Case {
        size_t at;
        int after, align, size;
        bool blue;
    };
    // The table style's spacing, size and colour beat the defaults, the paragraph style's own
    // settings beat the table style's, and the first row's part lies under the paragraph style
    // too; after the table only the defaults lie under the style.
    const Case cases[] = {{0, 0, 2, 42, true},  {2, 18, 2, 49, true}, {4, 0, 2, 42, true}, {6, 0, 1, 42, true},
                          {8, 0, 1, 42, true}, {10, 18, 1, 49, true}, {12, 35, 1, 35, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(para(c.at).m_nSpaceAfter.value, c.after);
        EXPECT_EQ(para(c.at).m_nAlign, c.align);
        EXPECT_EQ(b.FontAt(c.at).m_nSize, c.size);
        EXPECT_EQ(b.FontAt(c.at).m_crColor == RGB(0, 0, 255), c.blue);
    }
    // The paragraph style's own line rule stands over the table style's single lines.
    EXPECT_EQ(para(0).m_nLineRule, 1);
    EXPECT_EQ(para(0).m_nLineHeight.value, 49);
    EXPECT_NE(para(4).m_nLineHeight.value, 49);
}

TEST(DocxFonts, FaceNamesAsTheInstalledFamiliesSpellThem)
{
    // A family every test machine has (the tests' peer document uses it too).
    EXPECT_EQ(docx::NormalizeFaceName(u"dejavu serif"), u"DejaVu Serif");
    EXPECT_EQ(docx::NormalizeFaceName(u"No Such Face Anywhere"), u"");
    docx::DocxFontResolver resolver;
    DocxFontRefs refs;
    refs.ascii = u"DEJAVU SANS";
    std::vector<std::u16string> faces;
    std::vector<int> starts;
    ASSERT_TRUE(resolver.SplitRunFonts(&refs, u"ab", faces, starts));
    EXPECT_EQ(faces, std::vector<std::u16string>{u"DejaVu Sans"});
}

TEST_F(Import, FieldsBecomeObjects)
{
    auto complex = [](const std::string& instruction, const std::string& result) {
        return "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" +
               instruction + "</w:instrText></w:r><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R(result) +
               "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    const std::string body =
        P(R("p") + complex(" PAGE \\* ArabicDash ", "- 3 -") + "<w:fldSimple w:instr=\" PAGE \\* Arabic \\* ArabicDash \">" +
          R("9") + "</w:fldSimple>" + complex(" DATE \\@ \"dd.MM.yyyy HH:mm\" ", "01.02.2003 04:05") +
          complex(" SEQ Figure \\* ROMAN ", "II"));
    Doc doc = OpenParts({body, {}, {}});
    CTextBody* b = doc->GetMainBody();
    // The objects stand at placeholders.
    ASSERT_EQ(b->GetText(), u"p\x01\x01\x01\x01\r\f");
    auto* dashed = dynamic_cast<GPageNum*>(b->GetFieldAt(1));
    auto* plain = dynamic_cast<GPageNum*>(b->GetFieldAt(2));
    auto* date = dynamic_cast<GDateTime*>(b->GetFieldAt(3));
    ASSERT_TRUE(dashed && plain && date);
    EXPECT_EQ(dashed->m_nStyle, 1);
    EXPECT_EQ(dashed->m_nStart, 1);
    EXPECT_EQ(plain->m_nStyle, 0);
    EXPECT_EQ(date->m_strDateFormat, CString(u"dd.MM.yyyy "));
    EXPECT_EQ(date->m_strTimeFormat, CString(u"HH:mm"));
    EXPECT_EQ(date->m_nCalendar, 1);
    EXPECT_EQ(date->m_nKind, GField::DateTime);
    auto* caption = dynamic_cast<GCaption*>(b->GetFieldAt(4));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->m_strLabel, CString(u"Figure"));
    EXPECT_EQ(caption->m_nNumStyle, 1);
    // The placeholder carries the format of the run where the object was made.
    EXPECT_EQ(b->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(b->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
}

// A SEQ field is a caption that shows its label before its number, whether or not the label
// was typed before the field: a typed label (in any case) and the white space before the field
// become the caption's own, so the words stay as the file shows them where it typed the label.
TEST_F(Import, SeqFieldsShowTheirLabelTypedOrNot)
{
    auto seq = [](const std::string& instruction, const std::string& result) {
        return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + instruction +
               "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + R(result) +
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    const struct {
        const char* name;
        std::string before;
        const char16_t* body;
        const char16_t* label;
        const char16_t* shown;
    } cases[] = {
        // Captions number in one roman case: ROMAN reads as roman.
        {"typed with a space", R("Figure "), u"\x01 a caption\r\f", u"Figure ", u"Figure iii"},
        {"typed in another case", R("figure "), u"\x01 a caption\r\f", u"figure ", u"figure iii"},
        {"not typed, a space before", R("See "), u"See\x01 a caption\r\f", u"Figure ", u"Figure iii"},
        {"not typed, nothing before", "", u"\x01 a caption\r\f", u"Figure", u"Figureiii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = OpenParts({P(c.before + seq(" SEQ Figure \\* ROMAN \\r 3 ", "III") + R(" a caption")), {}, {}});
        CTextBody* b = doc->GetMainBody();
        EXPECT_EQ(b->GetText(), c.body);
        auto* caption = dynamic_cast<GCaption*>(b->GetFieldAt(int(std::u16string_view(c.body).find(u'\x01'))));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->m_strLabel, CString(c.label));
        EXPECT_EQ(caption->m_nFixedNumber, 3);
        EXPECT_EQ(std::u16string(caption->GetText(0)), c.shown);
    }
}

TEST_F(Import, FramedParagraphs)
{
    const std::string a = "<w:framePr w:w=\"2880\" w:hAnchor=\"page\" w:xAlign=\"center\" w:vAnchor=\"page\" w:y=\"1440\"/>";
    const std::string b = "<w:framePr w:w=\"1440\" w:h=\"567\" w:hRule=\"exact\" w:hAnchor=\"margin\" w:x=\"567\" "
                          "w:vAnchor=\"text\" w:wrap=\"none\"/>";
    const std::string body = P(R("before")) + P(R("f1"), a) + P(R("f2"), a) + P(R("g"), b) + P(R("after")) +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                             "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    Doc doc = OpenParts({body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    EXPECT_EQ(MainText(doc.get()), u"before\rafter\r\f");
    // Two equal framePr paragraphs share one frame; a different one makes another.
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2);
    CFrame* first = main->anchoredFrames[0];
    CFrame* second = main->anchoredFrames[1];
    EXPECT_EQ(first->contentBody->GetText(), u"f1\rf2\r\f");
    EXPECT_EQ(second->contentBody->GetText(), u"g\r\f");
    EXPECT_EQ(first->contentBody->kind, CTextBody::FrameBody);
    // Centred on a 210 mm page: 1050 - 254 from the page edge; 1 inch from the page's top edge.
    EXPECT_EQ(first->hAnchor, 1);
    EXPECT_EQ(first->x, 796);
    EXPECT_EQ(first->width, 508);
    EXPECT_EQ(first->y, 254);
    EXPECT_EQ(first->heightMode, 0);
    EXPECT_EQ(first->wrapAround, 1);
    // Margin-relative x, paragraph-relative y, exact height, no wrapping.
    EXPECT_EQ(second->hAnchor, 0);
    EXPECT_EQ(second->x, 100);
    EXPECT_EQ(second->vAnchor, 2);
    EXPECT_EQ(second->heightMode, 2);
    EXPECT_EQ(second->height, 100);
    EXPECT_EQ(second->wrapAround, 0);
}

TEST_F(Import, FramePlacementByAlignment)
{
    Doc owner(new CWDocument);
    CWDocument* doc = owner.get();
    DocxImporter importer(doc, u"");
    DocxFrameProps props;
    props.w = 2880;
    props.h = 1440;
    struct Case {
        std::optional<std::uint32_t> hAnchor, xAlign, vAnchor, yAlign;
        INT x, y, hReference, vReference;
    };
    PageFormat& page = doc->GetSection(0).Effective();
    const INT pw = page.Width(), ph = page.Height(), tw = page.PrintableWidth(), th = page.PrintableHeight();
    const Case cases[] = {
        {2, 1, 2, 2, pw / 2 - 254, ph / 2 - 127, 1, 1},
        {1, 2, 1, 3, tw - 508, th - 254, 0, 0},
        {0, 0, 0, 3, 0, 0, 0, 2}, // against the paragraph an alignment is ignored
        // Without a vertical anchor the frame stands in the margins (a bottom-aligned one at
        // their foot, not at the page's); without a horizontal one it measures from the edge.
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 1, 0},
        {std::nullopt, std::nullopt, std::nullopt, 3, 0, th - 254, 1, 0},
    };
    for (const Case& c : cases) {
        props.hAnchor = c.hAnchor;
        props.xAlign = c.xAlign;
        props.vAnchor = c.vAnchor;
        props.yAlign = c.yAlign;
        const DocxFrameGeometry g = importer.PlaceFrame(props, doc->GetMainBody(), 0);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.hReference, c.hReference);
        EXPECT_EQ(g.vReference, c.vReference);
    }
}

TEST_F(Import, FootnotesOfTheMainText)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p/></w:footnote>"
                                                "<w:footnote w:id=\"2\">" + P(R("first note")) + "</w:footnote>"
                                                "<w:footnote w:id=\"3\">" + P(R("second")) + P(R("note")) + "</w:footnote>");
    const std::string body = P(R("a") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>" + R("b") +
                               "<w:r><w:footnoteReference w:id=\"3\"/></w:r><w:r><w:endnoteReference w:id=\"2\"/></w:r>"
                               "<w:r><w:footnoteReference w:id=\"9\"/></w:r>");
    Doc doc = OpenParts({body, {{"footnotes", notes}}, {}});
    CTextBody* main = doc->GetMainBody();
    // Endnotes and references to missing notes bring nothing.
    ASSERT_EQ(MainText(doc.get()), u"a\x01" u"b\x01\r\f");
    auto* first = dynamic_cast<GFootNote*>(main->GetFieldAt(1));
    auto* second = dynamic_cast<GFootNote*>(main->GetFieldAt(3));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->GetNoteBody(), nullptr);
    EXPECT_EQ(first->GetNoteBody()->GetText(), u"\x01" u"first note\r\f");
    EXPECT_EQ(second->GetNoteBody()->GetText(), u"\x01" u"second\rnote\r\f");
    EXPECT_EQ(first->GetString(), CString(u"1"));
    EXPECT_EQ(second->GetString(), CString(u"2"));
}

// A note's text does not wrap round a footer's text box: the note's frame reaches the foot of its
// page only as the pages are laid out, and the gaps taken from where it stood while its text was
// broken printed beside nothing (lines far above the box).
TEST_F(Import, NoteTextDoesNotWrapRoundAFootersBox)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    std::string noteText;
    for (int i = 0; i < 40; ++i)
        noteText += "note words ";
    const std::string notes = Wrap("footnotes", "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p/></w:footnote>"
                                                "<w:footnote w:id=\"2\">" + P(R(noteText)) + "</w:footnote>");
    // A box reaching up from the bottom margin over the foot of the text area, where the note stands.
    const std::string box = "<w:r><w:pict><v:shape xmlns:v=\"" + v +
                            "\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" style=\"position:absolute;margin-left:250pt;"
                            "margin-top:720pt;width:60pt;height:60pt;"
                            "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\">"
                            "<v:textbox><w:txbxContent>" + P(R("7")) + "</w:txbxContent></v:textbox>"
                            "<w10:wrap type=\"square\"/></v:shape></w:pict></w:r>";
    const std::string sect = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{fd}\"/>"
                             "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";
    std::string body = P(R("a") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>");
    for (int i = 0; i < 5; ++i)
        body += P(R("line"));
    Doc doc = OpenParts({body + sect, {{"footnotes", notes}}, {{"fd", Wrap("ftr", P(box + R("footer")))}}});
    doc->LayoutAllBodies();
    CTextBody* footer = doc->GetSection(0).headerFooter[4];
    ASSERT_NE(footer, nullptr);
    ASSERT_EQ(footer->anchoredFrames.GetCount(), 1);
    ASSERT_TRUE(footer->anchoredFrames[0]->wrapAround);
    auto* note = dynamic_cast<GFootNote*>(doc->GetMainBody()->GetFieldAt(1));
    ASSERT_TRUE(note && note->GetNoteBody() && note->GetNoteFrame());
    CTextBody* text = note->GetNoteBody();
    ASSERT_GE(text->lines.GetCount(), 4) << "a note of several lines";
    // The box does stand beside the note's last lines on the page.
    RECT boxRect{}, noteRect{};
    footer->anchoredFrames[0]->GetPageRect(0, boxRect, FALSE);
    note->GetNoteFrame()->GetPageRect(0, noteRect, FALSE);
    ASSERT_LT(boxRect.top, noteRect.bottom);
    for (int a = 0; a + 1 < text->lines.GetCount(); ++a)
        EXPECT_EQ(text->lines[a].segments ? text->lines[a].segments->GetCount() : 1, 1) << "line " << a;
}

// A later section naming a header of its own takes bodies of its own; the kinds it does not name
// show the nearest earlier section's, and a section naming none shares the one before.
TEST_F(Import, LaterSectionsTakeTheirOwnHeadersAndInheritTheRest)
{
    auto part = [](const char* root, const char* text) { return Wrap(root, P(R(text))); };
    const std::string first = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h1}\"/>"
                              "<w:headerReference w:type=\"first\" r:id=\"{hf}\"/>"
                              "<w:footerReference w:type=\"default\" r:id=\"{f1}\"/><w:titlePg/></w:sectPr>";
    const std::string second = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{h2}\"/><w:titlePg/></w:sectPr>";
    PackageParts parts{P(R("one"), first) + P(R("two"), second) + P(R("three")) + "<w:sectPr/>",
                       {},
                       {{"h1", part("hdr", "header one")},
                        {"hf", part("hdr", "first page")},
                        {"f1", part("ftr", "footer one")},
                        {"h2", part("hdr", "header two")}}};
    Doc doc = OpenParts(parts);
    ASSERT_EQ(doc->GetSectionCount(), 3);
    const SectionRecord& a = doc->GetSection(0);
    const SectionRecord& b = doc->GetSection(1);
    const SectionRecord& c = doc->GetSection(2);
    EXPECT_EQ(a.headerFooter[1]->GetText(), u"header one\r\f");
    EXPECT_EQ(b.sharesHeaders, 0);
    ASSERT_NE(b.headerFooter[1], a.headerFooter[1]);
    EXPECT_EQ(b.headerFooter[1]->GetText(), u"header two\r\f");
    EXPECT_EQ(b.headerFooter[0]->GetText(), u"first page\r\f") << "inherited first-page header";
    EXPECT_EQ(b.headerFooter[4]->GetText(), u"footer one\r\f") << "inherited footer";
    ASSERT_NE(b.headerFooter[1]->firstFrame, nullptr);
    EXPECT_EQ(b.headerFooter[1]->firstFrame->y, a.headerFooter[1]->firstFrame->y);
    EXPECT_EQ(c.sharesHeaders, 1);
    EXPECT_EQ(c.headerFooter[1], b.headerFooter[1]);
    EXPECT_FALSE(doc->OwnsHeaderFooters(1)) << "the third section still shares the second's";
    EXPECT_TRUE(doc->OwnsHeaderFooters(0));
}

// A section that shows a first-page header (titlePg) and names none of its own shows the one the
// section before named, even where that section does not show it: it was not read, so the
// second section's first page had no header.
TEST_F(Import, AFirstPageHeaderNotShownIsInheritedByALaterSection)
{
    auto part = [](const char* root, const char* text) { return Wrap(root, P(R(text))); };
    const std::string first = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
                              "<w:headerReference w:type=\"first\" r:id=\"{hf}\"/></w:sectPr>";
    PackageParts parts{P(R("one"), first) + P(R("two")) + "<w:sectPr><w:titlePg/></w:sectPr>",
                       {},
                       {{"hd", part("hdr", "default header")}, {"hf", part("hdr", "first page")}}};
    Doc doc = OpenParts(parts);
    ASSERT_EQ(doc->GetSectionCount(), 2);
    ASSERT_EQ(doc->GetPageCount(), 2);
    const SectionRecord& b = doc->GetSection(1);
    EXPECT_EQ(b.sharesHeaders, 1);
    ASSERT_NE(b.headerFooter[0], nullptr);
    EXPECT_EQ(b.headerFooter[0]->GetText(), u"first page\r\f");
    CFrame* firstPage = b.headerFooter[0]->firstFrame;
    CFrame* other = b.headerFooter[1]->firstFrame;
    ASSERT_NE(firstPage, nullptr);
    ASSERT_NE(other, nullptr);
    // Page 1 (the first section's) shows the default header, page 2 the first-page one.
    EXPECT_FALSE(firstPage->IsOnPage(0));
    EXPECT_TRUE(other->IsOnPage(0));
    EXPECT_TRUE(firstPage->IsOnPage(1));
    EXPECT_FALSE(other->IsOnPage(1));
}

// Footnote marks number as the settings say, and a section's own footnotePr wins in it.
TEST_F(Import, FootnoteNumberingFollowsTheSettingsAndTheSection)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"2\">" + P(R("n1")) + "</w:footnote>"
                                                "<w:footnote w:id=\"3\">" + P(R("n2")) + "</w:footnote>"
                                                "<w:footnote w:id=\"4\">" + P(R("n3")) + "</w:footnote>");
    auto ref = [](int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; };
    const struct {
        const char* name;
        std::string settings;
        std::string firstSection; // the first section's footnotePr
        std::vector<std::u16string> marks;
        INT restart;
    } cases[] = {
        {"plain", "", "", {u"1", u"2", u"3"}, 0},
        {"lower letters", "<w:footnotePr><w:numFmt w:val=\"lowerLetter\"/></w:footnotePr>", "", {u"a", u"b", u"c"}, 0},
        {"the section's roman numbers", "<w:footnotePr><w:numFmt w:val=\"lowerLetter\"/></w:footnotePr>",
         "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/><w:numRestart w:val=\"eachPage\"/></w:footnotePr>",
         {u"i", u"ii", u"a"}, 1},
        {"formats the marks lack stay arabic", "<w:footnotePr><w:numFmt w:val=\"chicago\"/></w:footnotePr>",
         "<w:footnotePr><w:numFmt w:val=\"upperRoman\"/></w:footnotePr>", {u"1", u"2", u"3"}, 0},
        // A start number goes to each section's first note only; the others count on.
        {"the section starts at 5", "", "<w:footnotePr><w:numStart w:val=\"5\"/></w:footnotePr>", {u"5", u"6", u"7"}, 0},
        {"every section starts at 3", "<w:footnotePr><w:numStart w:val=\"3\"/></w:footnotePr>", "", {u"3", u"4", u"3"}, 0},
        {"restarting each section starts at 1", "<w:footnotePr><w:numRestart w:val=\"eachSect\"/></w:footnotePr>", "",
         {u"1", u"2", u"1"}, 0},
        {"a damaged start is held", "", "<w:footnotePr><w:numStart w:val=\"99999999\"/></w:footnotePr>",
         {u"32767", u"32768", u"32769"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = P(R("a") + ref(2) + R("b") + ref(3), "<w:sectPr>" + c.firstSection + "</w:sectPr>") +
                                 P(R("c") + ref(4)) + "<w:sectPr/>";
        PackageParts parts{body, {{"footnotes", notes}}, {}};
        if (!c.settings.empty())
            parts.related["settings"] = Wrap("settings", c.settings);
        Doc doc = OpenParts(parts);
        CTextBody* main = doc->GetMainBody();
        std::vector<std::u16string> marks;
        INT restart = -1;
        for (int i = 0; i < main->fields.GetCount(); ++i)
            if (auto* note = dynamic_cast<GFootNote*>(main->fields[i])) {
                marks.emplace_back(note->GetString());
                if (restart < 0)
                    restart = note->m_bRestartEachPage;
            }
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(restart, c.restart);
    }
}

// Text boxes arrive through their VML fallback (the newer markup's namespace is not read): each
// becomes a frame holding the box's paragraphs and a table among them, placed by the shape's style.
TEST_F(Import, VmlTextBoxesBecomeFrames)
{
    const std::string v = "urn:schemas-microsoft-com:vml";
    auto box = [&](const std::string& element, const std::string& style, const std::string& inner) {
        return "<w:r><w:pict><v:" + element + " xmlns:v=\"" + v + "\" style=\"" + style + "\"><v:textbox><w:txbxContent>" +
               inner + "</w:txbxContent></v:textbox></v:" + element + "></w:pict></w:r>";
    };
    const std::string table = "<w:tbl><w:tr><w:tc>" + P(R("c1")) + "</w:tc><w:tc>" + P(R("c2")) + "</w:tc></w:tr></w:tbl>";
    const std::string wrapped =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" Requires=\"wps\">"
        "<w:r><w:t>newer markup</w:t></w:r></mc:Choice><mc:Fallback>" +
        box("shape",
            "position:absolute;margin-left:72pt;margin-top:108pt;width:144pt;height:72pt;"
            "mso-position-horizontal-relative:page;mso-position-vertical-relative:page",
            P(R("Boxed")) + table) +
        "</mc:Fallback></mc:AlternateContent>";
    const std::string body = P(R("before") + wrapped + R("after")) +
                             P(box("rect", "width:2in;height:0.5in", P(R("in line"))) +
                               box("rect", "width:0;height:1in", P(R("no width")))) +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                             "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
    Doc doc = OpenParts({body, {}, {}});
    CTextBody* main = doc->GetMainBody();
    // A box without a size is no frame; its text is not in the flow either.
    EXPECT_EQ(MainText(doc.get()), u"beforeafter\r\r\f");
    ASSERT_EQ(main->anchoredFrames.GetCount(), 2);
    CFrame* placed = main->anchoredFrames[0];
    EXPECT_EQ(placed->contentBody->GetText(), u"Boxed\r\x01\r\f");
    EXPECT_NE(placed->contentBody->GetTableFieldAt(6), nullptr);
    EXPECT_EQ(placed->hAnchor, 1); // the page
    EXPECT_EQ(placed->x, 254);
    EXPECT_EQ(placed->width, 508);
    EXPECT_EQ(placed->height, 254);
    EXPECT_EQ(placed->heightMode, 2);
    EXPECT_EQ(main->anchoredFrames[1]->contentBody->GetText(), u"in line\r\f");
    EXPECT_EQ(main->anchoredFrames[1]->width, 508);
}

// Equal columns fill the text width: the gaps lie between columns only (two columns 720 twips
// apart on A4 less two inches are 732 wide each; they were 669, leaving 127 of 1592 unused).
TEST_F(Import, EqualColumnsFillTheTextWidth)
{
    const struct {
        const char* cols;
        int count, width, gap;
    } cases[] = {
        {"<w:cols w:num=\"2\" w:space=\"720\"/>", 2, 732, 127},
        {"<w:cols w:num=\"3\" w:space=\"360\"/>", 3, 488, 63},
        {"<w:cols w:num=\"8\"/>", 6, 236, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cols);
        const std::string sect = std::string("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                             "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/>") + c.cols + "</w:sectPr>";
        Doc doc = OpenParts(PackageParts{P(R("text")) + sect, {}, {}});
        CTextBody* main = doc->GetMainBody();
        const ColumnBlock& block = main->columnBlocks[main->FindColumnBlockAt(0)];
        ASSERT_EQ(block.Columns(), c.count);
        int used = 0;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(block.columns[i][0], c.width) << i;
            EXPECT_EQ(block.columns[i][1], i + 1 < c.count ? c.gap : 0) << i;
            used += block.columns[i][0] + block.columns[i][1];
        }
        EXPECT_LE(1592 - used, c.count);
    }
}

// A level that shows no text and puts nothing after its label (suff nothing, as outline
// heading lists without numbers are written) gives its paragraph no label: the text starts at
// the first line's indent, where Word sets it; the empty label took the hanging indent's width.
// A tab after the empty label, or a level that shows a number, keeps the label.
TEST_F(Import, AnEmptyLabelWithNothingAfterItTakesNoRoom)
{
    const struct {
        const char* name;
        const char* suff;
        const char* text;
        bool label;
    } cases[] = {
        {"nothing after an empty label", "<w:suff w:val=\"nothing\"/>", "", false},
        {"a tab after an empty label", "<w:suff w:val=\"tab\"/>", "", true},
        {"the default tab", "", "", true},
        {"nothing after a number", "<w:suff w:val=\"nothing\"/>", "%1.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string numbering = Wrap(
            "numbering", std::string("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/>") +
                             c.suff + "<w:lvlText w:val=\"" + c.text +
                             "\"/><w:pPr><w:ind w:left=\"432\" w:hanging=\"432\"/></w:pPr></w:lvl></w:abstractNum>"
                             "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
        Doc doc = OpenParts(PackageParts{P(R("Heading"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"),
                                         {{"numbering", numbering}},
                                         {}});
        CTextBody* b = doc->GetMainBody();
        EXPECT_EQ(b->GetListFieldAt(0) != nullptr, c.label);
        EXPECT_EQ(MainText(doc.get()).find(u"Heading"), c.label ? 1u : 0u);
        // The level's indents stay the paragraph's.
        const GParaStyle& format = b->GetParaFormatAt(0);
        EXPECT_EQ(format.m_nLeftIndent.value, 76);
        EXPECT_EQ(format.m_nFirstIndent.value, 0);
    }
}
