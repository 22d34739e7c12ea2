/*
 * Saves documents with DocxExporter and checks the result from several sides: the text of the
 * written parts, the model read back, the OOXML schemas and, where they are installed, what
 * python-docx, LibreOffice and the PDF tools make of the file. The usual path is OpenParts from
 * strings of XML, or a new CWDocument filled by calls, then Save into the test's folder, ReadPart
 * for the written XML and Open for the second model. Dump, or a small lambda in the test, turns
 * both models into text so that one comparison covers them. The commit failure switch and
 * CWDocument::docxWriter outlive a single test, so the tests that set them put them back. Checks
 * with outside programs are left out where the program is missing.
 */
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxPropWriters.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/docx/DocxTableRecords.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/Frame.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/wml_ct.h"
#include "platform/win/Utf.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

using namespace docxtest;

namespace {

// Both arguments are put in as raw XML, with nothing escaped, so a quote inside an attribute value
// has to be written as an entity by the caller. Without pPr no w:pPr element appears at all. A
// w:sectPr passed as pPr makes the paragraph the last one of its section.
std::string P(const std::string& inner, const std::string& pPr = "")
{
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + inner + "</w:p>";
}

// The text is marked xml:space="preserve", so leading and trailing spaces count as text. It is not
// escaped: markup characters in it would become part of the XML.
std::string R(const std::string& text, const std::string& rPr = "")
{
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

std::string Utf8(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x20)
            out += "\\x" + std::to_string(int(c)) + ";";
        else if (c < 0x80)
            out.push_back(char(c));
        else
            out += "\\u" + std::to_string(int(c)) + ";";
    }
    return out;
}

// One line per character run and per paragraph of a body, with the effective formats the text
// shows: what a round trip must keep.
void DumpBody(std::ostringstream& out, CTextBody* b, const char* name)
{
    out << "[" << name << "] " << Utf8(b->GetText()) << "\n";
    // The last three positions belong to the body's own ending and not to its content; Dump
    // likewise takes a header of no more than three characters as empty.
    const int length = b->GetTextLength() - 3;
    std::string previous;
    for (int pos = 0; pos < length; ++pos) {
        const char16_t c = b->GetCharAt(pos);
        // The formats of the characters 13, 12 and 8 are not compared. Because previous is left
        // alone, text that goes on in the same format after one of them starts no new run line.
        if (c == 13 || c == 12 || c == 8)
            continue;
        const GFontStyle& f = b->GetFontStyleAt(pos);
        std::ostringstream run;
        run << Utf8(f.GetFaceName()) << " " << f.m_nSize << " fx";
        // The six digits stand for bold, italic, underline, strike-out, superscript and subscript
        // in that order, so a bold run reads fx100000. Only an effect of exactly 1 prints as 1;
        // any other answer prints as 0. The test cases look for these strings, so the order can't
        // change without them.
        for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                         GFontStyle::Superscript, GFontStyle::Subscript})
            run << (f.GetEffect(bit) == 1 ? '1' : '0');
        // The automatic colour prints as 0, the same as black, so a save that turns one into the
        // other isn't counted as a change. Colours are COLORREF numbers with red in the low byte:
        // FF0000 in the file shows as c255.
        run << " c" << (f.m_crColor == GFontStyle::AutoColour ? 0 : f.m_crColor);
        // A line is written only where the format differs from the last one, with the position
        // where it starts. Runs that a save splits or joins without changing their look therefore
        // dump the same.
        if (run.str() != previous)
            out << "  run@" << pos << " " << run.str() << "\n";
        previous = run.str();
    }
    for (int p = 0; p < b->paragraphs.GetCount(); ++p) {
        const int start = b->ParagraphStart(p);
        // Paragraphs that start in the body's ending are not content. The first one is dumped
        // regardless, so an empty body still shows its one paragraph's format.
        if (start >= length && p > 0)
            break;
        // A paragraph that holds a table alone is the table in a file: its own format is no file's.
        if (b->GetTableFieldAt(start) && b->ParagraphStart(p + 1) == start + 2) {
            // A table alone in its paragraph is one character followed by the paragraph mark, so
            // the next paragraph starts two positions on. The line keeps the table's place in the
            // dump without its format.
            out << "  para@" << start << " table\n";
            continue;
        }
        // Default and right-edge stops are remade by every reader and layout; the set ones count.
        GParaStyle f = b->GetParaStyle(p);
        // GetParaStyle's result is copied into f first, so dropping the tab stops here changes the
        // dump and not the document.
        docx::KeepExplicitTabs(f, TabStops::DefaultInterval);
        // The letters are left, right and first-line indents, space before and after, line spacing
        // with its height, alignment, direction and tab stops, the lengths in 0.1 mm. The cases
        // search for pieces such as J2 for centred, S1.5 for one and a half lines and D2 for right
        // to left.
        out << "  para@" << start << " L" << f.m_nLeftIndent.value << " R" << f.m_nRightIndent.value << " F"
            << f.m_nFirstIndent.value << " B" << f.m_nSpaceBefore.value << " A" << f.m_nSpaceAfter.value << " S"
            << f.m_fLineSpacing << "/" << f.m_nLineHeight.value << " J" << int(f.m_nAlign) << " D"
            << int(f.m_nDirection) << " T";
        // The tab stops are a fixed set of slots, of which only the used ones are printed, each as
        // position:kind. A left tab at 1440 twips is 254 tenths of a millimetre and shows as
        // 254:0, a centred one there as 254:1.
        for (int i = 0; i < TabStops::Count; ++i)
            if (f.m_tabs[i].defined && f.m_tabs[i].pos != TabStops::Free)
                out << f.m_tabs[i].pos << ":" << int(f.m_tabs[i].kind) << ",";
        out << "\n";
    }
    // A group covers a range of text, with its sides as a sum of bits: a bottom border alone shows
    // as sides8. Printing the range lets a test see a border that has spread to the next
    // paragraph.
    for (int i = 0; i < b->borderGroups.GetCount(); ++i) {
        const BorderGroup& g = b->borderGroups[i];
        out << "  border@" << g.start << "-" << g.end << " sides" << g.sides << " d" << g.distance;
        for (const INT* side : {g.top, g.left, g.bottom, g.right})
            out << " " << side[0] << "/" << side[2];
        out << "\n";
    }
    for (int i = 0; i < b->shadeGroups.GetCount(); ++i) {
        const ShadeGroup& g = b->shadeGroups[i];
        // A group of density 0 paints nothing, so it is left out, and a document that holds one
        // equals a document that holds none.
        if (g.density)
            out << "  shade@" << g.start << "-" << g.end << " " << g.colour1 << "," << g.colour2 << " " << g.density << "% p"
                << g.pattern << "\n";
    }
    for (int i = 0; i < b->anchoredFrames.GetCount(); ++i) {
        CFrame* f = b->anchoredFrames[i];
        // A frame without text has nothing to dump. One whose content is the body being dumped
        // must be passed over, or the recursion below would not end.
        if (!f->contentBody || f->contentBody == b)
            continue;
        // An automatic height is the layout's, not the file's.
        out << "  frame " << f->x << "," << f->y << " " << f->width << "x" << (f->heightMode ? f->height : -1) << " h"
            << f->hAnchor << " v"
            << f->vAnchor << "/" << f->vRef << " hm" << f->heightMode << " wrap" << f->wrapAround << " pad" << f->hPadding
            << "," << f->vPadding;
        // A text box's own line and fill (-1: none).
        out << " line " << long(f->boxLine == COLORREF(-1) ? -1L : long(f->boxLine)) << "/" << f->boxLineWidth << " fill "
            << long(f->boxFill == COLORREF(-1) ? -1L : long(f->boxFill)) << "\n";
        // The frame's text follows its own line under the heading [frame], with the same run and
        // paragraph lines as the main text. Frames inside frames are reached the same way.
        DumpBody(out, f->contentBody, "frame");
    }
    // For each field the dump holds the position and the kind. What lies inside a field isn't
    // shown, apart from a note's text, so tests about contents, captions, lists or tables bring
    // comparisons of their own.
    for (int i = 0; i < b->fields.GetCount(); ++i) {
        GField* field = b->fields[i];
        out << "  object@" << field->m_nPos << " kind " << int(field->m_nKind) << "\n";
        if (CTextBody* note = field->GetNoteBody())
            DumpBody(out, note, "note");
    }
}

std::string Dump(CWDocument* doc)
{
    std::ostringstream out;
    DumpBody(out, doc->GetMainBody(), "main");
    CTextBody* main = doc->GetMainBody();
    for (int s = 0; s < doc->GetSectionCount(); ++s) {
        SectionRecord& r = doc->GetSection(s);
        // Effective gives the page format in force for the section, so the dump shows the size and
        // margins the pages really have. Widths and margins are in 0.1 mm.
        PageFormat& f = r.Effective();
        out << "section " << s << " @" << r.start << " " << f.Width() << "x" << f.Height() << " o" << f.Orientation()
            << " m" << f.LeftMargin() << "," << f.TopMargin() << "," << f.RightEdge() << "," << f.BottomEdge()
            << " first" << f.FirstPageDiffers() << " evenodd" << f.OddEvenDiffers();
        const int block = main->FindColumnBlockAt(r.start);
        // The columns are looked up in the main text at the section's start. No block there means
        // no cols piece in the line; a section whose columns change further on shows the ones it
        // begins with.
        if (block >= 0) {
            const ColumnBlock& c = main->columnBlocks[block];
            out << " cols" << c.Columns() << " gap" << c.columns[0][1] << " sep" << c.separator;
        }
        out << "\n";
        // A section has six header and footer slots, and each used one is dumped as [hf0] to
        // [hf5]. A slot that holds a body without text is treated like an unused one, because a
        // save writes no part for it.
        for (size_t k = 0; k < 6; ++k)
            if (r.headerFooter[k] && r.headerFooter[k]->GetTextLength() > 3)
                DumpBody(out, r.headerFooter[k], ("hf" + std::to_string(k)).c_str());
    }
    return out.str();
}

// Looks for a file at a path and runs nothing. It says that a program is installed, not that it
// works or that python3 has the docx module; the tests ask for the module with a separate import.
bool Have(const char* program)
{
    return std::filesystem::exists(program);
}

// The error stream is merged into the result because xmllint gives its verdict there and because
// failure messages are then readable in the test's output. Nothing tells a caller the exit status.
// An empty result can mean a silent success, which is how the floating table test asks whether
// docx can be imported.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

std::string ReadPart(const std::filesystem::path& file, const std::u16string& name)
{
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
    // A missing package, a missing part and a part without a stream all give an empty string. A
    // search for expected XML then fails as it should, but a test that something is absent would
    // pass on a missing part, so such tests also look for something that must be there.
    if (!part || !part->stream())
        return {};
    auto bytes = part->stream()->content();
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every XML part of the package against the schemas (WordprocessingML and the application
// properties); empty when all validate or xmllint is absent, else what failed.
std::string SchemaFailures(const std::filesystem::path& file, const std::filesystem::path& work)
{
    // Without xmllint the answer is empty, the same as for a package that validates, so the tests
    // go on and the schema check is simply not made.
    if (!Have("/usr/bin/xmllint"))
        return {};
    namespace fs = std::filesystem;
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const fs::path driver = work / "driver.xsd";
    // The driver brings in xml.xsd, which the namespace schemas use without importing it.
    std::ofstream(driver) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                             "<xs:import namespace='http://www.w3.org/XML/1998/namespace' schemaLocation='"
                          << (data / "xml.xsd").string()
                          << "'/><xs:import namespace='http://schemas.openxmlformats.org/wordprocessingml/2006/main' schemaLocation='"
                          << (data / "wml.xsd").string()
                          << "'/><xs:import namespace='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties' "
                             "schemaLocation='"
                          << (data / "shared-documentPropertiesExtended.xsd").string() << "'/>";
    // Drawings' VML, as a reader that knows no newer markup sees it (below).
    for (const auto& [ns, schema] : std::vector<std::pair<std::string, std::string>>{
             {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
             {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
             {"urn:schemas-microsoft-com:office:word", "vml-wordprocessingDrawing.xsd"}})
        std::ofstream(driver, std::ios::app) << "<xs:import namespace='" << ns << "' schemaLocation='"
                                             << (data / schema).string() << "'/>";
    // The driver is written in several goes, each by a stream that opens, writes and closes within
    // its statement. The later ones must open in append mode: without it each would empty the file
    // and the imports before it would be lost.
    std::ofstream(driver, std::ios::app) << "</xs:schema>\n";
    std::string failures;
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    for (pkgzip::Part* part : pkg->parts()) {
        const std::u16string& name = part->name().str();
        // Parts that don't end in .xml, such as relationships and pictures, have no schema here.
        // The length is tested first because substr with a start past the end would throw for a
        // shorter name.
        if (name.size() < 4 || name.substr(name.size() - 4) != u".xml")
            continue;
        const fs::path copy = work / "part.xml";
        auto bytes = part->stream()->content();
        // Each compatibility block stands as its fallback, which the schemas describe.
        std::string xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        static const std::regex block("<mc:AlternateContent[^>]*>[\\s\\S]*?<mc:Fallback>([\\s\\S]*?)</mc:Fallback>"
                                      "</mc:AlternateContent>");
        // The pattern uses [\s\S] because a dot wouldn't cross line breaks, and it is lazy so that
        // two blocks in one part are replaced one by one and the text between them stays. What
        // remains is the fallback's content without the mc elements, which the schemas don't know.
        xml = std::regex_replace(xml, block, "$1");
        std::ofstream(copy, std::ios::binary) << xml;
        const std::string verdict = Shell("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + copy.string() + "'");
        // Each part is checked by itself under the same file name, so the part's own name is put
        // before the verdict. One bad part doesn't stop the others from being checked.
        if (verdict.find(" validates") == std::string::npos)
            failures += Utf8(name) + ": " + verdict + "\n";
    }
    return failures;
}

// Adds the save step to the import fixture, which gives the tests their folder, OpenParts and
// Open. A test can thus go from XML to a model, to a file and back to a model.
class Export : public Import {
protected:
    // Exports doc to name in the test folder; the path written.
    std::filesystem::path Save(CWDocument* doc, const char* name, std::string* error = nullptr)
    {
        const std::filesystem::path file = dir / name;
        // The exporter is made for one document and one target and keeps the message of what
        // failed. A caller that passes error takes over the judging of a failure; without it, a
        // failed save fails the test with that message. The path is returned in both cases.
        DocxExporter exporter(doc, file.u16string());
        const bool ok = exporter.Export();
        if (error)
            *error = exporter.Error();
        EXPECT_TRUE(ok || error) << exporter.Error();
        return file;
    }
};

// Even-page headers take effect through this settings element and not through the headerReference
// alone, so the case with headers of every kind has to carry it.
const std::string kSettingsEvenOdd = Wrap("settings", "<w:evenAndOddHeaders/>");

} // namespace

// Every case runs the same loop at the end: read, save, read again and compare the dumps. A new
// feature needs only an entry in the table, with the pieces of the dump that prove it was read.
TEST_F(Export, RoundTripKeepsTheModel)
{
    const std::string fonts = "<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>";
    auto part = [](const char* root, const char* text) { return Wrap(root, P(R(text))); };
    // The notes have the ids 4 and 5 and not 1 and 2, so they are found by id and not by place.
    // The second has two paragraphs, the last one italic, to show that a note's text keeps its
    // formats too.
    const std::string notes =
        Wrap("footnotes", "<w:footnote w:id=\"4\">" + P(R("the note")) + "</w:footnote>"
                          "<w:footnote w:id=\"5\">" + P(R("second")) + P(R("note", "<w:i/>")) + "</w:footnote>");
    // The parts are the body, the other parts by root name, and the headers and footers by the key
    // the body names in braces: {hd} in a headerReference stands for the relationship of the entry
    // "hd". The strings in shows must appear in the first model's dump.
    struct Case {
        const char* name;
        PackageParts parts;
        std::vector<const char*> shows = {};
    };
    // Some of the strings looked for come from these numbers: a tab at 1440 twips is 254 tenths of
    // a millimetre, and a 2-point line is 7. The fills are COLORREF values, so #00ff00 is 65280,
    // yellow 65535 and white 16777215. A box with stroked="f" shows its line as -1/0. The tab
    // paragraph gives its stops out of order, 8640 before 6000, so that their order doesn't matter
    // to the result.
    const Case cases[] = {
        {"plain text", {P(R("Hello world")), {}, {}}},
        {"empty document", {"", {}, {}}},
        {"spaces kept", {P(R(" lead  and trail ")), {}, {}}},
        {"text beyond ASCII", {P(R("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xE4\xB8\xAD")), {}, {}}},
        {"run formats",
         {P(R("plain ") + R("bold", fonts + "<w:b/>") + R("italic", "<w:i/><w:sz w:val=\"32\"/>") +
            R("under", "<w:u w:val=\"single\"/><w:color w:val=\"FF0000\"/>") + R("strike", "<w:strike/>") +
            R("up", "<w:vertAlign w:val=\"superscript\"/>") + R("down", "<w:vertAlign w:val=\"subscript\"/>") +
            R("face", "<w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/>")),
          {},
          {}}, {"fx100000", "fx010000", "fx001000", "fx000100", "fx000010", "fx000001", "c255", "DejaVu Sans"}},
        {"paragraph formats",
         {P(R("indented"), "<w:spacing w:before=\"240\" w:after=\"120\"/><w:ind w:left=\"720\" w:right=\"360\" w:hanging=\"360\"/>") +
              P(R("first line"), "<w:ind w:left=\"1440\" w:firstLine=\"720\"/><w:jc w:val=\"center\"/>") +
              P(R("right"), "<w:jc w:val=\"right\"/><w:spacing w:line=\"360\" w:lineRule=\"auto\"/>") +
              P(R("justified exact"), "<w:jc w:val=\"both\"/><w:spacing w:line=\"300\" w:lineRule=\"exact\"/>") +
              P(R("a\tb\tc"), "<w:tabs><w:tab w:val=\"left\" w:pos=\"1440\"/><w:tab w:val=\"center\" w:pos=\"4320\"/>"
                              "<w:tab w:val=\"right\" w:pos=\"8640\"/><w:tab w:val=\"decimal\" w:pos=\"6000\"/></w:tabs>"),
          {},
          {}}, {"J2", "J3", "J4", "S1.5", "T254:0"}},
        {"paragraph directions",
         {P(R("right to left"), "<w:bidi/>") + P(R("left to right"), "<w:bidi w:val=\"0\"/>") + P(R("plain")), {}, {}},
         {"D2", "D1"}},
        {"breaks",
         // The centred paragraph before the page break keeps its format when the break is read.
         {P(R("line") + "<w:r><w:br/></w:r>" + R("next"), "<w:jc w:val=\"center\"/>") +
              P("<w:r><w:br w:type=\"page\"/></w:r>") + P(R("after page")) +
              P(R("tab\there")),
          {},
          {}}},
        {"sections, landscape and columns",
         {P(R("one"), "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                      "<w:pgMar w:top=\"1440\" w:right=\"720\" w:bottom=\"1440\" w:left=\"1800\"/></w:sectPr>") +
              P(R("two")) + P(R("three"), "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:cols w:num=\"2\" w:space=\"720\" w:sep=\"1\"/></w:sectPr>") +
              // A 20 mm margin (1134 twips) comes back as 20 mm, not as the 57 whole points nearest it.
              P(R("four")) + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
                             "w:bottom=\"1134\" w:left=\"1417\"/></w:sectPr>",
          {},
          {}}, {"section 2", "cols2"}},
        {"headers and footers of every kind",
         {P(R("body")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/><w:headerReference w:type=\"first\" r:id=\"{hf}\"/>"
                         "<w:headerReference w:type=\"even\" r:id=\"{he}\"/><w:footerReference w:type=\"even\" r:id=\"{fe}\"/>"
                         "<w:footerReference w:type=\"default\" r:id=\"{fd}\"/><w:footerReference w:type=\"first\" r:id=\"{ff}\"/>"
                         "<w:titlePg/></w:sectPr>",
          {{"settings", kSettingsEvenOdd}},
          {{"hd", part("hdr", "default header")},
           {"hf", part("hdr", "first header")},
           {"he", part("hdr", "even header")},
           {"fe", part("ftr", "even footer")},
           {"fd", part("ftr", "default footer")},
           {"ff", part("ftr", "first footer")}}}, {"[hf0]", "[hf2]", "[hf3]", "[hf5]", "first1 evenodd1"}},
        {"fields",
         {P(R("page ") + "<w:fldSimple w:instr=\" PAGE \">" + R("1") + "</w:fldSimple>" + R(" of ") +
            "<w:fldSimple w:instr=\" PAGE \\* ArabicDash \">" + R("- 1 -") + "</w:fldSimple>" +
            "<w:fldSimple w:instr=\" DATE \\@ &quot;dd.MM.yyyy HH:mm&quot; \">" + R("01.02.2003 04:05") + "</w:fldSimple>" +
            "<w:fldSimple w:instr=\" TIME \\@ &quot;HH:mm&quot; \">" + R("04:05") + "</w:fldSimple>"),
          {},
          {}}, {"kind 2", "kind 3"}},
        {"borders and shading",
         {P(R("boxed"), "<w:pBdr><w:top w:val=\"single\" w:sz=\"12\" w:space=\"4\" w:color=\"FF0000\"/>"
                        "<w:left w:val=\"dotted\" w:sz=\"4\" w:space=\"4\"/><w:bottom w:val=\"dashed\" w:sz=\"4\" w:space=\"4\"/>"
                        "<w:right w:val=\"single\" w:sz=\"24\" w:space=\"4\"/></w:pBdr>") +
              P(R("plain")) +
              // A compound rule comes back as the solid line it was read as.
              P(R("ruled"), "<w:pBdr><w:top w:val=\"thinThickSmallGap\" w:sz=\"24\" w:space=\"1\" w:color=\"622423\"/></w:pBdr>") +
              P(R("clear fill"), "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>") +
              P(R("quarter"), "<w:shd w:val=\"pct25\" w:color=\"0000FF\" w:fill=\"FFFFFF\"/>") +
              P(R("hatched"), "<w:shd w:val=\"diagCross\" w:color=\"00FF00\" w:fill=\"FFFFFF\"/>") + P(R("after")),
          {},
          {}}, {"border@", "shade@", "% p5"}},
        {"framed paragraphs",
         {P(R("before")) +
              P(R("f1"), "<w:framePr w:w=\"2880\" w:hAnchor=\"page\" w:xAlign=\"center\" w:vAnchor=\"page\" w:y=\"1440\"/>") +
              P(R("f2"), "<w:framePr w:w=\"2880\" w:hAnchor=\"page\" w:xAlign=\"center\" w:vAnchor=\"page\" w:y=\"1440\"/>") +
              P(R("g"), "<w:framePr w:w=\"1440\" w:h=\"567\" w:hRule=\"exact\" w:hAnchor=\"margin\" w:x=\"567\" "
                        "w:vAnchor=\"text\" w:wrap=\"none\"/>") +
              P(R("after")),
          {},
          {}}, {"frame ", "[frame] f1"}},
        {"text boxes with their own line and fill",
         // A box that grows with its text, one of VML's default look and one with a fill alone;
         // the first holds set tab stops.
         {P(R("before")) +
              P("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" strokecolor=\"red\" strokeweight=\"2pt\" "
                "fillcolor=\"#00ff00\" style=\"position:absolute;margin-left:10pt;margin-top:5pt;width:150pt;height:30pt\">"
                "<v:textbox style=\"mso-fit-shape-to-text:t\"><w:txbxContent>" +
                P(R("one\ttwo"), "<w:tabs><w:tab w:val=\"center\" w:pos=\"1440\"/></w:tabs>") + P(R("second line")) +
                "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>" + R("anchor")) +
              P("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
                "margin-left:200pt;margin-top:0;width:100pt;height:40pt\"><v:textbox><w:txbxContent>" + P(R("plain box")) +
                "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>" + R("second anchor")) +
              P("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" stroked=\"f\" fillcolor=\"yellow\" "
                "style=\"position:absolute;margin-left:320pt;margin-top:0;width:100pt;height:40pt\"><v:textbox><w:txbxContent>" +
                P(R("filled box")) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>" + R("third anchor")) +
              P(R("after")),
          {},
          {}}, {"hm0", "hm2", "line 255/7 fill 65280", "line 0/3 fill 16777215", "line -1/0 fill 65535", "T254:1"}},
        {"footnotes",
         {P(R("a") + "<w:r><w:footnoteReference w:id=\"4\"/></w:r>" + R("b") + "<w:r><w:footnoteReference w:id=\"5\"/></w:r>"),
          {{"footnotes", notes}},
          {}}, {"[note] "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc first = OpenParts(c.parts);
        const std::filesystem::path file = Save(first.get(), "out.docx");
        // The start value -9 is there so that an Open that left the result alone would show up.
        // The result is asserted before the dumps are compared, since the second document may be
        // empty after a failed read.
        int result = -9;
        Doc second = Open(file, &result);
        ASSERT_EQ(result, DocxImporter::Imported);
        // The expected value is the model after the first import and not the XML that went in.
        // What the importer doesn't take up is therefore no difference; what it does take up has
        // to come through the save.
        EXPECT_EQ(Dump(second.get()), Dump(first.get()));
        // The case's feature reached the model, so the comparison is not of two empty things.
        for (const char* feature : c.shows)
            EXPECT_NE(Dump(first.get()).find(feature), std::string::npos) << feature << "\n" << Dump(first.get());
        EXPECT_EQ(SchemaFailures(file, dir), "");
        // Written again, the same document gives the same parts.
        const std::filesystem::path again = Save(second.get(), "again.docx");
        // Compares the text of the document parts and not the files, since packages can differ in
        // ways that don't matter, such as times in the archive. A save that changes its own output
        // on the second pass would drift further with each save.
        EXPECT_EQ(ReadPart(again, u"/word/document.xml"), ReadPart(file, u"/word/document.xml"));
    }
}

TEST_F(Export, PackagePartsAndValues)
{
    // Margins of 25.4 and 25 mm, a plain run, a run with leading space, a page break.
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    // The text is nine characters long, counting both paragraph marks, so the page break
    // (character 12) goes in at 9 and the last word starts at 10. The positions must follow the
    // text if it is changed.
    body->InsertText(0, u"plain\r a\r", nullptr, FALSE);
    body->InsertChar(9, 12, FALSE);
    body->InsertText(10, u"end", nullptr, FALSE);
    PageFormat& f = doc->GetSection(0).Effective();
    // Margins are in 0.1 mm. 254 is exactly one inch, 72 points or 1440 twips. 250 is 70.87 points
    // and is expected as 1420 twips, which is 71 whole points; the exact length would be 1417.
    // These margins were set in the model and not read from a file, so there are no twips to keep.
    f.LeftMargin() = 254;
    f.TopMargin() = 250;
    const std::filesystem::path file = Save(doc.get(), "parts.docx");
    pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
    ASSERT_TRUE(pkg && pkg->is_open());
    for (const char16_t* name : {u"/word/document.xml", u"/word/styles.xml", u"/word/settings.xml",
                                 u"/word/numbering.xml", u"/docProps/app.xml"})
        EXPECT_NE(pkg->part(name), nullptr) << Utf8(name);
    // No footnotes part without footnotes, no header without text.
    EXPECT_EQ(pkg->part(u"/word/footnotes.xml"), nullptr);
    // The header part is asked for by the name the first header would get. Parts that are made on
    // demand must be missing, while the fixed ones above are there even in a small document.
    EXPECT_EQ(pkg->part(u"/word/header1.xml"), nullptr);
    const std::string app = ReadPart(file, u"/docProps/app.xml");
    EXPECT_NE(app.find("<AppVersion>5.0</AppVersion>"), std::string::npos) << app;
    EXPECT_NE(app.find("<DocSecurity>0</DocSecurity>"), std::string::npos) << app;
    // The words are plain, a and end. The page break between the last two counts as none.
    EXPECT_NE(app.find("<Words>3</Words>"), std::string::npos) << app;
    EXPECT_NE(app.find("<Application>#14000</Application>"), std::string::npos) << app;
    // The brackets in the part's name are escaped because unzip would read them as a pattern. The
    // call comes before the test for unzip, which does no harm: its output is looked at only when
    // the program exists.
    const std::string types = Shell("/usr/bin/unzip -p '" + file.string() + "' '\\[Content_Types\\].xml'");
    if (Have("/usr/bin/unzip")) {
        // The picture types are declared though this document has no picture, so the list of
        // default types doesn't depend on the content.
        for (const char* ext : {"png", "jpg", "xml", "rels"})
            EXPECT_NE(types.find(std::string("Extension=\"") + ext + "\""), std::string::npos) << ext;
        EXPECT_NE(Shell("/usr/bin/unzip -t '" + file.string() + "'").find("No errors detected"), std::string::npos);
    }
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // A run equal to its base has no rPr; leading space is preserved; the page break stands alone.
    EXPECT_NE(xml.find("<w:p><w:r><w:t>plain</w:t></w:r></w:p>"), std::string::npos) << xml;
    // The space attribute is expected here, and its absence in the check before: it is written
    // only where the text has spaces at its edge that a reader would otherwise drop.
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\"> a</w:t>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:left=\"1440\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:top=\"1420\""), std::string::npos) << xml;
    // Two exports of one document are independent packages with the same parts.
    const std::filesystem::path second = Save(doc.get(), "parts2.docx");
    // The second save starts from the same document object. If the first had changed the model or
    // left counters running, the XML would differ.
    EXPECT_EQ(ReadPart(second, u"/word/document.xml"), xml);
}

// Drawing lengths go from 0.1 mm to EMU with a half added before truncation toward zero.
TEST(DocxUnits, TenthsOfAMillimetreToEmu)
{
    // One unit is 3600 EMU. The half is added for negative lengths too: -1 gives -3600 + 0.5 =
    // -3599.5, and cutting that toward zero gives -3599. In the same way -254 gives -914399, while
    // 254 would give 914400. A length that isn't whole works as well: 12.5 gives 45000.
    const std::pair<double, std::int64_t> cases[] = {
        {10, 36000}, {1, 3600}, {0, 0}, {-1, -3599}, {-254, -914399}, {2540, 9144000}, {12.5, 45000}};
    for (const auto& [mm10, emu] : cases)
        EXPECT_EQ(docx::Mm10ToEmu(mm10), emu) << mm10;
}

TEST_F(Export, ToggleOffAgainstAStyleThatHasItOn)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    // The first paragraph holds positions 0 to 6 with its mark at 7, the second 8 to 12. The
    // ranges for the style and the fonts below depend on this.
    body->InsertText(0, u"heading\rplain", nullptr, FALSE);
    // A bold paragraph style, whose second paragraph's run is not bold.
    NamedStyleEntry& style = doc->namedStyles[1];
    // A style's id is its name without characters such as the hyphen, so X-Y, XY and XY all come
    // to XY. The first keeps it and the others get a number, XY1 and XY2. The names themselves
    // stay as they are.
    style.SetName(u"X-Y");
    doc->fontStyles[size_t(style.font)].value.SetEffect(GFontStyle::Bold, 1);
    // Sizes are in 0.1 mm: 42 is close to 12 points. It is read back below on the run that isn't
    // bold, to show that switching off bold doesn't lose the rest of the style.
    doc->fontStyles[size_t(style.font)].value.SetSize(42);
    doc->namedStyles[2].SetName(u"XY");
    doc->namedStyles[3].SetName(u"XY");
    body->ApplyNamedParaStyle(0, 12, 1, 1);
    // A copy of the style's own font with only bold taken away, so bold is the one difference
    // between the second run and its style. The first run gets the style's font unchanged and so
    // has nothing of its own to write.
    GFontStyle plain = doc->FontStyleAt(style.font);
    plain.SetEffect(GFontStyle::Bold, 0);
    body->ApplyFontStyle(0, 7, doc->FontStyleAt(style.font));
    body->ApplyFontStyle(8, 13, plain);
    const std::filesystem::path file = Save(doc.get(), "toggle.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("<w:pStyle w:val=\"XY\"/>"), std::string::npos) << xml;
    // Leaving w:b out would mean "as the style says", which is bold. Switching it off needs the
    // element with the value 0.
    EXPECT_NE(xml.find("<w:b w:val=\"0\"/>"), std::string::npos) << xml;
    const std::string styles = ReadPart(file, u"/word/styles.xml");
    EXPECT_NE(styles.find("w:styleId=\"XY1\""), std::string::npos) << styles;
    EXPECT_NE(styles.find("w:styleId=\"XY2\""), std::string::npos) << styles;
    // Each paragraph style has its linked character style.
    EXPECT_NE(styles.find("w:styleId=\"XYCharacter\"><w:name w:val=\"X-Y Character\"/><w:link w:val=\"XY\"/>"),
              std::string::npos) << styles;
    EXPECT_NE(styles.find("<w:link w:val=\"XYCharacter\"/>"), std::string::npos) << styles;
    int result = -9;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    CTextBody* b = back->GetMainBody();
    EXPECT_EQ(b->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 1);
    // Position 9 lies inside the second paragraph and position 0 in the first. Both have the bold
    // style, so 1 and 0 together show that the run's own setting wins over it.
    EXPECT_EQ(b->GetFontStyleAt(9).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(b->GetFontStyleAt(9).m_nSize, 42);
    // python-docx sees the style by its name, bold through the style, and the plain run not bold.
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "styles.py") << "import docx,sys\n"
                                            "d=docx.Document(sys.argv[1])\n"
                                            "for p in d.paragraphs: print(p.style.name, p.style.font.bold, [r.bold for r in p.runs])\n";
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "styles.py").string() + "' '" + file.string() + "'");
        // None means that the run says nothing about bold and takes it from the style, False that
        // it is switched off. Printing the style's own bold beside it shows where the first run's
        // weight comes from.
        EXPECT_NE(out.find("X-Y True [None]"), std::string::npos) << out;
        EXPECT_NE(out.find("X-Y True [False]"), std::string::npos) << out;
    }
}

// An empty paragraph keeps its mark's format through a save: it sets the line's height, and it
// went out without one, so the empty lines of a form in the file's 8-point default took the
// saved default style's larger size and its pages ran over.
TEST_F(Export, AnEmptyParagraphKeepsItsMarksFormat)
{
    // w:sz counts half points, so 16 is 8 points. The default comes from docDefaults alone;
    // neither paragraph nor run names a size.
    const std::string styles = Wrap("styles", "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
                                              "w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"16\"/></w:rPr></w:rPrDefault>"
                                              "</w:docDefaults>");
    int result = -9;
    Doc doc = OpenParts(PackageParts{P(R("one")) + P("") + P(R("two")), {{"styles", styles}}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    CTextBody* body = doc->GetMainBody();
    // The empty paragraph's mark is at position 4: three letters, their mark at 3, then this one.
    // Both reads below use that position, so the text is asserted before them.
    ASSERT_EQ(body->GetText().substr(0, 9), u"one\r\rtwo\r");
    const GFontStyle mark = body->GetFontStyleAt(4);
    const std::filesystem::path file = Save(doc.get(), "empty.docx");
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    const GFontStyle& saved = back->GetMainBody()->GetFontStyleAt(4);
    // This guards the test itself: if the saved default had the same size as the mark, the next
    // check would pass even when the mark's format was lost.
    ASSERT_NE(back->FontStyleAt(back->namedStyles[0].font).m_nSize, mark.m_nSize) << "the saved default differs";
    EXPECT_EQ(saved.m_nSize, mark.m_nSize) << ReadPart(file, u"/word/document.xml");
    EXPECT_EQ(std::u16string(saved.GetFaceName()), std::u16string(mark.GetFaceName()));
}

TEST_F(Export, AnEmptyBorderedParagraphKeepsItsBorderToItself)
{
    // A web page's rule: an empty paragraph with a bottom border, the shaded text after it plain.
    const std::string shd = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFFFF\"/>";
    const std::string rule = "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"CCCCCC\"/></w:pBdr>";
    int result = -9;
    Doc doc = OpenParts(PackageParts{P("", rule + shd) + P(R("two"), shd) + P(R("three"), shd) + P(R("four")), {}, {}},
                        &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    const std::string opened = Dump(doc.get());
    // The border covers 0 to 1, the one mark of the empty paragraph, and its sides are 8, the
    // bottom alone. Asking this of the model just opened makes sure the comparison at the end
    // starts from the right picture.
    EXPECT_NE(opened.find("border@0-1 sides8"), std::string::npos) << opened;
    const std::filesystem::path file = Save(doc.get(), "rule.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    size_t borders = 0;
    // Counts the elements, since a border that spread to the shaded paragraphs would be written
    // once for each of them. Moving on by one position from each hit is enough to find the next.
    for (size_t at = 0; (at = xml.find("<w:pBdr>", at)) != std::string::npos; ++at)
        ++borders;
    EXPECT_EQ(borders, 1u) << xml;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    EXPECT_EQ(Dump(back.get()), opened);
}

// A paragraph's lengths go back out in the twips they were read in: through 0.1 mm, 360 came back
// 357 and 200 came back 198. A length changed since the read is written from its new value.
TEST_F(Export, ParagraphLengthsKeepTheirTwips)
{
    // The values are chosen so that most can't be held exactly in 0.1 mm: 357 twips is 62.97 and
    // 200 is 35.28. They can come back unchanged only if the twips are kept beside the model's
    // lengths.
    const std::string exact = "<w:spacing w:before=\"100\" w:after=\"200\" w:line=\"360\" w:lineRule=\"exact\"/>"
                              "<w:ind w:left=\"1000\" w:right=\"500\" w:hanging=\"357\"/>";
    const std::string firstLine = "<w:spacing w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/>"
                                  "<w:ind w:left=\"360\" w:firstLine=\"720\"/>";
    int result = -9;
    Doc doc = OpenParts(PackageParts{P(R("one"), exact) + P(R("two"), firstLine) + P(R("three"), exact), {}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The third paragraph's space after is changed: it goes out as its new length.
    CTextBody* body = doc->GetMainBody();
    // Position 8 is the start of the third paragraph, after "one" and "two" with a mark each. The
    // format is a copy, so nothing changes in the document until SetParaFormat writes it back.
    GParaStyle changed = body->GetParaFormatAt(8);
    // 50 tenths of a millimetre is 283.46 twips, so 283 is expected. Its neighbour w:before="100"
    // wasn't touched and still goes out as read, which the last of the strings below checks in one
    // piece.
    changed.m_nSpaceAfter.value = 50;
    body->SetParaFormat(8, 8, changed);
    const std::filesystem::path file = Save(doc.get(), "twips.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    for (const char* want : {"w:before=\"100\" w:after=\"200\" w:line=\"360\" w:lineRule=\"exact\"",
                             "w:left=\"1000\" w:right=\"500\" w:hanging=\"357\"",
                             "w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"", "w:left=\"360\"",
                             "w:firstLine=\"720\"", "w:before=\"100\" w:after=\"283\""})
        EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
    // Read again, the lengths are the same 0.1 mm.
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The changed paragraph is in this comparison as well: 283 twips has to read as 50 again.
    EXPECT_EQ(Dump(back.get()), Dump(doc.get()));
}

TEST_F(Export, TextThatXmlCannotHoldIsLeftOut)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    // A lone high and a lone low surrogate, a non-character and a pair that stays.
    const std::u16string odd = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), u'c', char16_t(0xFFFE), u'd',
                                char16_t(0xD83D), char16_t(0xDE00), u'e'};
    // Ten UTF-16 units go in and seven are expected back, followed by the paragraph mark and the
    // final form feed. The pair must stay whole: a filter that looked at single units would drop
    // both halves of it, since each half alone is a surrogate.
    body->InsertText(0, odd, nullptr, FALSE);
    const std::filesystem::path file = Save(doc.get(), "odd.docx");
    // xmllint has to parse the part before it can validate it, so this also fails on any character
    // XML forbids.
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc back = Open(file);
    const std::u16string kept = {u'a', u'b', u'c', u'd', char16_t(0xD83D), char16_t(0xDE00), u'e', u'\r', u'\f'};
    EXPECT_EQ(MainText(back.get()), kept);
}

TEST_F(Export, FailedSaveLeavesThePreviousFile)
{
    Doc doc = OpenParts({P(R("new content")), {}, {}});
    const std::filesystem::path file = dir / "keep.docx";
    std::ofstream(file, std::ios::binary) << "previous bytes";
    // The commit is made to fail at three different steps, and each time the earlier file must
    // still hold its bytes. A fresh exporter is used for each round, so no state or message is
    // carried over.
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE(step);
        pkgzip::set_commit_failure_for_testing(step);
        DocxExporter exporter(doc.get(), file.u16string());
        EXPECT_FALSE(exporter.Export());
        EXPECT_FALSE(exporter.Error().empty());
        // The switch is set back before anything else touches a package; left on, it would make
        // later saves fail, in this test and in those after it.
        pkgzip::set_commit_failure_for_testing(-1);
        EXPECT_EQ(ReadFile(file), "previous bytes");
    }
    // A target that cannot be replaced (a folder) fails the same way.
    std::filesystem::create_directories(dir / "folder.docx");
    DocxExporter blocked(doc.get(), (dir / "folder.docx").u16string());
    EXPECT_FALSE(blocked.Export());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.docx"));
    // Nothing is left beside the target.
    int entries = 0;
    // A temporary file next to the target would carry .~ in its name. The sum of true and false
    // values counts such names, after three failed commits and one blocked target.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries += e.path().filename().string().find(".~") != std::string::npos;
    EXPECT_EQ(entries, 0);
    // A good save replaces the file.
    DocxExporter good(doc.get(), file.u16string());
    // Shows that the earlier failures left nothing that stops a save to the same path. The
    // replaced content is text that is no package, so the save can't depend on what the old file
    // held.
    ASSERT_TRUE(good.Export()) << good.Error();
    Doc back = Open(file);
    EXPECT_EQ(MainText(back.get()), u"new content\r\f");
}

TEST_F(Export, SaveRouteOfTheDocument)
{
    Doc doc = OpenParts({P(R("routed")), {}, {}});
    // The extension is in capitals, so the route to the writer must be chosen without regard to
    // case.
    const std::filesystem::path file = dir / "Routed.DOCX";
    // Cleared first so that the route works through InstallDocxWriter and not through a writer
    // another test left behind. It is cleared again below for the same reason.
    CWDocument::docxWriter = nullptr;
    InstallDocxWriter();
    EXPECT_TRUE(doc->OnSaveDocument(file.u16string().c_str()));
    EXPECT_EQ(doc->typeCode, 350);
    Doc back = Open(file);
    EXPECT_EQ(MainText(back.get()), u"routed\r\f");
    // A failed save answers FALSE and leaves the file that was there.
    const std::string before = ReadFile(file);
    pkgzip::set_commit_failure_for_testing(1);
    // The message of the failed save is part of what is tested, so the error stream is caught. The
    // capture has to be ended by GetCapturedStderr before anything else is expected to appear
    // there.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(doc->OnSaveDocument(file.u16string().c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    pkgzip::set_commit_failure_for_testing(-1);
    CWDocument::docxWriter = nullptr;
    EXPECT_EQ(ReadFile(file), before);
    // The message, on standard error too, names the file and what failed, as the writer said it.
    EXPECT_NE(said.find(qvwin::ToUtf8(file.u16string()) + ": "), std::string::npos) << said;
    // A second exporter fails at the same step, only to learn the wording of the message. The test
    // thus asks that the document passes on what the writer said, without fixing the words
    // themselves.
    DocxExporter failing(doc.get(), file.u16string());
    pkgzip::set_commit_failure_for_testing(1);
    EXPECT_FALSE(failing.Export());
    pkgzip::set_commit_failure_for_testing(-1);
    ASSERT_FALSE(failing.Error().empty());
    EXPECT_NE(said.find(failing.Error()), std::string::npos) << said;
}

TEST_F(Export, PeersOpenTheFile)
{
    const std::string fonts = "<w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/>";
    // The footer belongs to the first section, which ends with the landscape paragraph; the second
    // section names none. The note and the footer are in parts of their own, so the other programs
    // have to follow relationships to find their words.
    Doc doc = OpenParts(
        {P(R("Alpha ") + R("beta", "<w:b/>") + R(" gamma", "<w:i/>"), "<w:jc w:val=\"center\"/>") +
             P(R("Second paragraph", fonts)) +
             P(R("Landscape"), "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{fd}\"/>"
                               "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>") +
             P(R("Footer section") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>") +
             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>",
         {{"footnotes", Wrap("footnotes", "<w:footnote w:id=\"1\">" + P(R("Noted")) + "</w:footnote>")}},
         {{"fd", Wrap("ftr", P(R("Foot text")))}}});
    const std::filesystem::path file = Save(doc.get(), "peer.docx");
    // Remembers whether either of the two checks ran. Either one is enough; the test counts as
    // skipped only when both were impossible.
    bool ran = false;
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        ran = true;
        const std::string script =
            "import docx,sys\n"
            "d=docx.Document(sys.argv[1])\n"
            "for p in d.paragraphs: print('P', p.text, p.alignment)\n"
            "for r in d.paragraphs[0].runs: print('R', repr(r.text), r.bold, r.italic)\n"
            "for s in d.sections: print('S', s.orientation, s.page_width, s.page_height)\n"
            "print('F', d.sections[0].footer.paragraphs[0].text)\n";
        std::ofstream(dir / "read.py") << script;
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + file.string() + "'");
        EXPECT_NE(out.find("P Alpha beta gamma CENTER (1)"), std::string::npos) << out;
        EXPECT_NE(out.find("R 'beta' True None"), std::string::npos) << out;
        EXPECT_NE(out.find("R ' gamma' None True"), std::string::npos) << out;
        EXPECT_NE(out.find("P Second paragraph"), std::string::npos) << out;
        // python-docx gives page sizes in EMU, 635 to the twip: 16838 twips is 10692130 and 11906
        // is 7560310. Width and height change places between the two sections, as the orientation
        // does.
        EXPECT_NE(out.find("S LANDSCAPE (1) 10692130 7560310"), std::string::npos) << out;
        EXPECT_NE(out.find("S PORTRAIT (0) 7560310 10692130"), std::string::npos) << out;
        EXPECT_NE(out.find("F Foot text"), std::string::npos) << out;
    }
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdftotext")) {
        ran = true;
        // A profile in the test's folder keeps the run apart from the user's own settings and from
        // a LibreOffice that is already open, which would otherwise take over the conversion.
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
            dir.string() + "' '" + file.string() + "'");
        // The exit status isn't looked at, so the file's existence shows that the conversion
        // worked. Without the fatal check the searches below would run on an empty text.
        ASSERT_TRUE(std::filesystem::exists(dir / "peer.pdf"));
        Shell("/usr/bin/pdftotext -raw '" + (dir / "peer.pdf").string() + "' '" + (dir / "peer.txt").string() + "'");
        std::string words;
        // Line ends and page breaks become spaces, so a phrase that was wrapped is still found in
        // one piece.
        for (char c : ReadFile(dir / "peer.txt"))
            words.push_back(c == '\n' || c == '\f' ? ' ' : c);
        for (const char* w : {"Alpha beta gamma", "Second paragraph", "Landscape", "Footer section", "Noted", "Foot text"})
            EXPECT_NE(words.find(w), std::string::npos) << w << " in: " << words;
        EXPECT_LT(words.find("Alpha"), words.find("Second paragraph"));
        EXPECT_LT(words.find("Second paragraph"), words.find("Landscape"));
    }
    if (!ran)
        GTEST_SKIP() << "neither python3-docx nor LibreOffice with poppler-utils is installed";
}

TEST_F(Export, TableObjectsAreWrittenAsTablesPeersRead)
{
    auto cell = [](const std::string& text, int twips, const std::string& more = "") {
        return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(twips) + "\" w:type=\"dxa\"/>" + more + "</w:tcPr>" +
               P(R(text)) + "</w:tc>";
    };
    // The first column is one cell merged over two rows, started by restart and carried on by the
    // bare vMerge. The first row has an exact height and a filled cell, the second has neither, so
    // each feature has its counterpart without it.
    Doc doc = OpenParts({P(R("Before")) + "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>" +
                             "<w:tr><w:trPr><w:trHeight w:val=\"567\" w:hRule=\"exact\"/></w:trPr>" +
                             cell("tall", 1440, "<w:vMerge w:val=\"restart\"/>") + cell("b1", 2880, "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>") + "</w:tr>" +
                             "<w:tr>" + cell("", 1440, "<w:vMerge/>") + cell("b2", 2880) + "</w:tr></w:tbl>" + P(R("After")),
                         {},
                         {}});
    // Position 7 follows the six letters of the first paragraph and its mark, where the table's
    // one character stands. The same position is used on the document read back.
    ASSERT_NE(doc->GetMainBody()->GetTableFieldAt(7), nullptr);
    const std::filesystem::path file = Save(doc.get(), "table.docx");
    EXPECT_EQ(SchemaFailures(file, dir), "");
    // Read back, the table is an object again with the same cells.
    int result = -9;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The merged cell's text appears once: its continuation in the second row is no cell of its
    // own in the model.
    EXPECT_EQ(FlowText(back->GetMainBody()).text, u"Before\rtall\rb1\rb2\rAfter\r\f");
    const CTable* table = static_cast<GFieldTable*>(back->GetMainBody()->GetTableFieldAt(7))->m_pTable;
    EXPECT_EQ(table->GetRow(0)->m_nRule, TableRow::Exact);
    // 567 twips is 100 tenths of a millimetre, and the exact rule comes back with it. The second
    // row gave no height, so its rule is automatic.
    EXPECT_EQ(table->GetRow(0)->m_nHeight, 100);
    EXPECT_EQ(table->GetRow(1)->m_nRule, TableRow::Auto);
    // The red fill of b1 comes back as its solid background.
    CWTableCellBackground* fill = table->GetRow(0)->m_items[1]->GetCell()->m_pBackground;
    ASSERT_NE(fill, nullptr);
    int cls = -1;
    const auto* values = static_cast<const CWTableCellBackgroundShadeStyle::Values*>(fill->GetData(cls));
    // GetData tells through cls which class the data belongs to. The cast is only right for class
    // 0, so this is asserted before the values are read.
    ASSERT_EQ(cls, 0);
    // A shading of -1 is a plain fill, whose colour is the foreground. The file had it the other
    // way round, as the w:fill of a clear shading.
    EXPECT_EQ(values->shading, -1);
    EXPECT_EQ(values->foreColour, RGB(255, 0, 0));
    if (!Have("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-docx is not installed";
    std::ofstream(dir / "table.py") << "import docx,sys\n"
                                       "d=docx.Document(sys.argv[1])\n"
                                       "t=d.tables[0]\n"
                                       "print(len(d.tables), len(t.rows), len(t.columns))\n"
                                       "for r in t.rows: print('|'.join(c.text for c in r.cells))\n"
                                       "print([c.width for c in t.columns])\n"
                                       "print([p.text for p in d.paragraphs])\n"
                                       "print('H', t.rows[0].height, t.rows[0].height_rule, t.rows[1].height)\n";
    const std::string out = Shell("/usr/bin/python3 '" + (dir / "table.py").string() + "' '" + file.string() + "'");
    EXPECT_NE(out.find("1 2 2\n"), std::string::npos) << out;
    // The merged cell reads as one cell in both rows.
    EXPECT_NE(out.find("tall|b1\ntall|b2\n"), std::string::npos) << out;
    // 1440 and 2880 twips (as EMU), through 0.1 mm.
    EXPECT_NE(out.find("[914400, 1828800]"), std::string::npos) << out;
    EXPECT_NE(out.find("'Before'"), std::string::npos) << out;
    EXPECT_NE(out.find("'After'"), std::string::npos) << out;
    // 100 (0.1 mm) is 567 twips exactly.
    EXPECT_NE(out.find("H 360045 EXACTLY (2) None"), std::string::npos) << out;
}

// Rows whose cells do not line up: the grid holds every row's cell edges and each cell spans the
// grid columns between its own; python3-docx reads the merged grid, LibreOffice the same words.
TEST_F(Export, CellsSpanTheGridColumnsBetweenTheirEdges)
{
    auto cell = [](const std::string& text, int twips, const std::string& more = "") {
        return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(twips) + "\" w:type=\"dxa\"/>" + more + "</w:tcPr>" +
               P(R(text)) + "</w:tc>";
    };
    // Two columns over the first row; the second row has a narrow cell and a wide one.
    Doc doc = OpenParts({"<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/><w:gridCol "
                         "w:w=\"2880\"/></w:tblGrid><w:tr>" + cell("a", 2880, "<w:gridSpan w:val=\"2\"/>") +
                             cell("b", 2880) + "</w:tr><w:tr>" + cell("c", 1440) +
                             cell("d", 4320, "<w:gridSpan w:val=\"2\"/>") + "</w:tr></w:tbl>" + P(R("After")),
                         {},
                         {}});
    // The cell edges are 0, 2880 and 5760 in the first row and 0, 1440 and 5760 in the second.
    // Together they give 0, 1440, 2880 and 5760, three grid columns of 1440, 1440 and 2880. The
    // cells a and d each cover two of them, b and c one.
    const std::filesystem::path file = Save(doc.get(), "spans.docx");
    EXPECT_EQ(SchemaFailures(file, dir), "");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    static const std::regex gridCol("<w:gridCol w:w=\"(\\d+)\"/>");
    std::vector<int> grid;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), gridCol); it != std::sregex_iterator(); ++it)
        grid.push_back(std::stoi((*it)[1].str()));
    ASSERT_EQ(grid.size(), 3u) << xml;
    // The widths pass through 0.1 mm, which is about 5.7 twips, so a result within 6 twips is one
    // unit off at the most.
    EXPECT_NEAR(grid[0], 1440, 6);
    EXPECT_NEAR(grid[1], 1440, 6);
    EXPECT_NEAR(grid[2], 2880, 6);
    static const std::regex span("<w:gridSpan w:val=\"(\\d+)\"/>");
    std::vector<int> spans;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), span); it != std::sregex_iterator(); ++it)
        spans.push_back(std::stoi((*it)[1].str()));
    // Two elements and not four: a cell over a single grid column writes no gridSpan.
    EXPECT_EQ(spans, (std::vector<int>{2, 2})) << xml;
    // Read back, the cells keep their widths.
    Doc back = Open(file);
    const CTable* table = static_cast<GFieldTable*>(back->GetMainBody()->GetTableFieldAt(0))->m_pTable;
    ASSERT_EQ(table->GetRowCount(), 2);
    ASSERT_EQ(table->GetRow(1)->m_items.size(), 2u);
    // The wide cell is 4320 twips, which is 762 tenths of a millimetre. It has to come back as one
    // width, though it now spans two grid columns.
    EXPECT_NEAR(table->GetRow(1)->m_items[1]->GetWidth(), 762, 1);
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "spans.py") << "import docx,sys\n"
                                           "t=docx.Document(sys.argv[1]).tables[0]\n"
                                           "print(len(t.columns))\n"
                                           "for r in t.rows: print('|'.join(c.text for c in r.cells))\n";
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "spans.py").string() + "' '" + file.string() + "'");
        // python-docx repeats a spanning cell for each grid column it covers, so a stands twice in
        // the first row and d twice in the second. The whole output is compared, which also fixes
        // the number of columns at three.
        EXPECT_EQ(out, "3\na|a|b\nc|d|d\n");
    }
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdftotext")) {
        // Setting HOME puts the LibreOffice profile into the test's folder. The conversion writes
        // into the current folder, hence the cd before it.
        Shell("cd '" + dir.string() + "' && HOME='" + dir.string() +
              "' /usr/bin/soffice --headless --convert-to pdf spans.docx >/dev/null 2>&1");
        const std::string words = Shell("/usr/bin/pdftotext '" + (dir / "spans.pdf").string() + "' -");
        for (const char* w : {"a", "b", "c", "d", "After"})
            EXPECT_NE(words.find(w), std::string::npos) << w << "\n" << words;
    }
}

TEST_F(Export, SeedDocumentsRoundTrip)
{
    // The import's sample packages: read, written, read again to the same model.
    const std::filesystem::path seeds = std::filesystem::path(QV_SOURCE_ROOT) / "apps/qvwrite/docx/tests/data/fuzz/docx_import";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().filename().string());
        int result = -9;
        Doc first = Open(entry.path(), &result);
        // Not every sample is meant to open. One the importer turns down says nothing about
        // saving, so it is passed over.
        if (result != DocxImporter::Imported)
            continue;
        ++count;
        const std::filesystem::path file = Save(first.get(), "seed.docx");
        Doc second = Open(file, &result);
        ASSERT_EQ(result, DocxImporter::Imported);
        EXPECT_EQ(Dump(second.get()), Dump(first.get()));
        EXPECT_EQ(SchemaFailures(file, dir), "");
    }
    // Guards against passing on nothing: if the samples moved or were all turned down, the loop
    // would have checked no document at all.
    EXPECT_GE(count, 2);
}

TEST_F(Export, ListLabelsBecomeNumbering)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    // Each label put in takes one character and moves the text after it. The second paragraph
    // starts at 6 and so at 7 after the first label; the fourth starts at 19 and so at 21 after
    // two. The labels must therefore be inserted from the front, as the loop does.
    body->InsertText(0, u"first\rsecond\rplain\rnumbered", nullptr, FALSE);
    // Styles 0 and 6 are used below, so at least seven must exist.
    ASSERT_GE(doc->listStyles.size(), size_t(7));
    // Labels at the paragraph starts: two of a bullet style (levels 1 and 2), one numbered.
    for (auto [pos, style, level] : {std::tuple{0, 0, 1}, std::tuple{7, 0, 2}, std::tuple{21, 6, 1}})
        body->InsertField(new GList(pos, body, style, FALSE, level), FALSE);
    ASSERT_EQ(body->GetCharAt(0), u'\x01');
    const std::filesystem::path file = Save(doc.get(), "lists.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    const std::string numbering = ReadPart(file, u"/word/numbering.xml");
    // The file counts levels from 0 and the model from 1, so level 1 is ilvl 0. Both bullet labels
    // share numId 1 because they share a style; the numbered one gets 2.
    EXPECT_NE(xml.find("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>"), std::string::npos) << xml;
    // The label itself is the numbering's: no placeholder text is written.
    EXPECT_NE(xml.find("<w:t>first</w:t>"), std::string::npos) << xml;
    // One definition per style used, nine levels each.
    size_t levels = 0;
    for (size_t at = 0; (at = numbering.find("<w:lvl ", at)) != std::string::npos; ++at)
        ++levels;
    // Two styles are used and each definition has all nine levels, though the labels use only
    // levels 1 and 2 of one and level 1 of the other.
    EXPECT_EQ(levels, 18u) << numbering;
    EXPECT_NE(numbering.find("<w:numFmt w:val=\"bullet\"/>"), std::string::npos) << numbering;
    EXPECT_NE(numbering.find("<w:lvlText w:val=\"%1"), std::string::npos) << numbering;
    EXPECT_EQ(SchemaFailures(file, dir), "");
    // Without labels the numbering part is there and empty.
    Doc plain = OpenParts({P(R("x")), {}, {}});
    const std::filesystem::path none = Save(plain.get(), "none.docx");
    const std::string empty = ReadPart(none, u"/word/numbering.xml");
    EXPECT_EQ(empty.find("<w:abstractNum"), std::string::npos) << empty;
    // An empty string would also hold no definition, so this makes sure that the part was really
    // written.
    EXPECT_NE(empty.find("numbering"), std::string::npos) << empty;
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdftotext")) {
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        const std::string text = Shell("/usr/bin/pdftotext -raw '" + (dir / "lists.pdf").string() + "' -");
        // LibreOffice numbers the numbered paragraph itself.
        EXPECT_NE(text.find("1"), std::string::npos) << text;
        EXPECT_NE(text.find("numbered"), std::string::npos) << text;
        EXPECT_LT(text.find("first"), text.find("numbered")) << text;
    }
}

// A list that gives its definition's levels another look and no new start counts on with the
// definition's other lists, and comes back so: written with a definition of its own, it counted
// apart, and the list it interrupted started again after it ("4" printed "2").
TEST_F(Export, AListCountingWithAnotherComesBackCountingWithIt)
{
    auto level = [](const char* format) {
        return std::string("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"") + format +
               "\"/><w:lvlText w:val=\"%1\"/><w:pPr><w:ind w:left=\"432\" w:hanging=\"432\"/></w:pPr></w:lvl>";
    };
    // The list 22 uses the same definition as 19 and overrides level 0 with letters, but has no
    // startOverride. A w:start inside the overriding level is not a new start, so the two lists
    // count together.
    const std::string numbering =
        Wrap("numbering", "<w:abstractNum w:abstractNumId=\"9\">" + level("decimal") + "</w:abstractNum>"
                          "<w:num w:numId=\"19\"><w:abstractNumId w:val=\"9\"/></w:num>"
                          "<w:num w:numId=\"22\"><w:abstractNumId w:val=\"9\"/><w:lvlOverride w:ilvl=\"0\">" +
                          level("upperLetter") + "</w:lvlOverride></w:num>");
    auto item = [](const char* num, const char* text) {
        return P(R(text), std::string("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + num + "\"/></w:numPr>");
    };
    // The four items show as 1, B, C and 4: the counter runs through all of them, and only the
    // look changes for the middle two.
    const std::string body = item("19", "one") + item("22", "two") + item("22", "three") + item("19", "four");
    int result = -9;
    Doc doc = OpenParts(PackageParts{body, {{"numbering", numbering}}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // Each label as it shows: its level's kind and its count.
    auto labels = [](CWDocument* d) {
        // Each label gives its level's kind and its counter, as in kind:count. Comparing both
        // catches a list that kept its letters but began to count anew, as well as one that counts
        // on but lost its letters.
        std::string out;
        CTextBody* b = d->GetMainBody();
        for (int pos = 0; pos < b->GetTextLength() - 3; ++pos)
            if (auto* label = static_cast<GList*>(b->GetListFieldAt(pos)))
                out += std::to_string(d->listStyles[size_t(label->m_nListStyle)].value.Level(1).m_nKind) + ":" +
                       std::to_string(label->m_anCounter[0]) + " ";
        return out;
    };
    const std::string opened = labels(doc.get());
    const std::filesystem::path file = Save(doc.get(), "counting.docx");
    const std::string part = ReadPart(file, u"/word/numbering.xml");
    size_t definitions = 0;
    for (size_t at = 0; (at = part.find("<w:abstractNum ", at)) != std::string::npos; ++at)
        ++definitions;
    // One definition for both lists is what ties their counters together in the file. With two,
    // the labels might look right in the XML and still count apart.
    EXPECT_EQ(definitions, 1u) << part;
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    EXPECT_EQ(labels(back.get()), opened) << part;
}

// Numbers as words keep their kind through a file: ordinal words ("First") are ordinalText,
// cardinal words ("One") cardinalText, and both come back as they went.
TEST_F(Export, NumbersAsWordsKeepTheirKind)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"a\rb", nullptr, FALSE);
    ASSERT_GE(doc->listStyles.size(), size_t(7));
    GListFormat& format = doc->listStyles[6].value;
    // Kind 7 is written as ordinalText and kind 8 as cardinalText. Putting them on two levels of
    // one style lets a single file check both and tells them apart by their order.
    format.Level(1).m_nKind = 7;
    format.Level(2).m_nKind = 8;
    for (auto [pos, level] : {std::pair{0, 1}, std::pair{2, 2}})
        body->InsertField(new GList(pos, body, 6, FALSE, level), FALSE);
    const std::filesystem::path file = Save(doc.get(), "words.docx");
    const std::string numbering = ReadPart(file, u"/word/numbering.xml");
    const size_t ordinal = numbering.find("<w:numFmt w:val=\"ordinalText\"/>");
    const size_t cardinal = numbering.find("<w:numFmt w:val=\"cardinalText\"/>");
    ASSERT_NE(ordinal, std::string::npos) << numbering;
    ASSERT_NE(cardinal, std::string::npos) << numbering;
    EXPECT_LT(ordinal, cardinal) << numbering; // level 1 before level 2
    int result = 0;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    bool found = false;
    // The reopened document may keep the style under another index, so all of them are searched.
    // Both kinds must be on levels 1 and 2 of the same style; found on two different styles they
    // wouldn't count.
    for (const auto& entry : back->listStyles)
        if (entry.value.Level(1).m_nKind == 7 && entry.value.Level(2).m_nKind == 8)
            found = true;
    EXPECT_TRUE(found);
}

// Two columns in the middle of a page (continuous sections, as Word writes them) keep their
// columns through a save: each change of the column count closes a part of the section (they
// were all written with the section's first column count); the header is named once.
TEST_F(Export, ColumnChangesWithinAPageComeBack)
{
    // All three sections share this page setup, so the column count is the only thing that differs
    // between them.
    const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>";
    const std::string body =
        P(R("one")) +
        P(R("wide"), "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>" + page + "</w:sectPr>") +
        P(R("left")) +
        P(R("right"), "<w:sectPr><w:type w:val=\"continuous\"/>" + page + "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>") +
        P(R("after")) + "<w:sectPr><w:type w:val=\"continuous\"/>" + page + "</w:sectPr>";
    PackageParts parts{body, {}, {}};
    parts.headers["hd"] = Wrap("hdr", P(R("Header")));
    Doc doc = OpenParts(parts);
    ASSERT_TRUE(doc);
    // Looks the columns up at a word's position and not by a section number, since the question is
    // how the text stands. A word that isn't there gives -1, which equals no expected count.
    auto columnsOf = [](CWDocument* d, const char16_t* word) {
        CTextBody* main = d->GetMainBody();
        const std::u16string text = main->GetTextRange(0, main->GetTextLength() - 3);
        const size_t at = text.find(word);
        return at == std::u16string::npos ? -1 : main->columnBlocks[main->FindColumnBlockAt(int(at))].Columns();
    };
    // Asks the model just opened, before the save: if the import already gave one column
    // throughout, the checks afterwards would blame the wrong side.
    ASSERT_EQ(columnsOf(doc.get(), u"left"), 2);
    ASSERT_EQ(columnsOf(doc.get(), u"after"), 1);
    const std::filesystem::path file = Save(doc.get(), "columns.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("<w:type w:val=\"continuous\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:num=\"2\""), std::string::npos) << xml;
    size_t references = 0;
    // The header belongs to the first section and the later ones take it over. Named again in each
    // part of the page, it would still look right but be written three times.
    for (size_t at = xml.find("<w:headerReference"); at != std::string::npos; at = xml.find("<w:headerReference", at + 1))
        ++references;
    EXPECT_EQ(references, 1u) << xml;
    Doc back = Open(file);
    ASSERT_TRUE(back);
    for (auto [word, columns] : {std::pair{u"one", 1}, std::pair{u"left", 2}, std::pair{u"right", 2}, std::pair{u"after", 1}}) {
        // The narrowing from UTF-16 to char works because the four words are plain ASCII.
        SCOPED_TRACE(std::string(word, word + std::char_traits<char16_t>::length(word)));
        EXPECT_EQ(columnsOf(back.get(), word), columns);
    }
    const CTextBody* header = back->GetSection(0).headerFooter[1];
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetTextRange(0, header->GetTextLength() - 3), u"Header");
    // python-docx sees three sections, the later two continuous (start types: new page 2,
    // continuous 0).
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "sections.py") << "import docx,sys\n"
                                              "print([int(s.start_type) for s in docx.Document(sys.argv[1]).sections])\n";
        EXPECT_EQ(Shell("/usr/bin/python3 '" + (dir / "sections.py").string() + "' '" + file.string() + "'"), "[2, 0, 0]\n");
    }
}

// The header's and footer's distances from the page edges come in and go out as the file gave
// them (they were written as half an inch whatever they were); python-docx reads them back.
TEST_F(Export, HeaderAndFooterDistancesComeBack)
{
    Doc doc = OpenParts({P(R("text")) + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                        "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"567\" "
                                        "w:footer=\"850\" w:gutter=\"0\"/></w:sectPr>",
                         {},
                         {}});
    ASSERT_TRUE(doc);
    // 567 twips is 100 tenths of a millimetre, and 850 is 149.9, taken as 150. On the way out 150
    // is 850.4 twips, so 850 is written again and the file's own numbers return.
    EXPECT_EQ(doc->GetHeaderOffset(0), 100);
    EXPECT_EQ(doc->GetFooterOffset(0), 150);
    const std::filesystem::path file = Save(doc.get(), "distances.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("w:header=\"567\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:footer=\"850\""), std::string::npos) << xml;
    Doc back = Open(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetHeaderOffset(0), 100);
    EXPECT_EQ(back->GetFooterOffset(0), 150);
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "distances.py") << "import docx,sys\n"
                                               "s = docx.Document(sys.argv[1]).sections[0]\n"
                                               "print(s.header_distance.twips, s.footer_distance.twips)\n";
        EXPECT_EQ(Shell("/usr/bin/python3 '" + (dir / "distances.py").string() + "' '" + file.string() + "'"), "567 850\n");
    }
}

// A footer whose only paragraph anchors a text box (the page number in a box) goes out with the
// box: it was taken for an empty footer and left out, and the saved pages had no numbers. An
// empty footer still goes out as none.
TEST_F(Export, AFooterHoldingOnlyATextBoxGoesOutWithIt)
{
    // The footer's paragraph has no characters of its own, only the anchored box with its text.
    // Whether a footer is empty can't be judged by the length of its text alone.
    const std::string box = P("<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
                              "margin-left:10pt;margin-top:0;width:100pt;height:30pt\"><v:textbox><w:txbxContent>" +
                              P(R("Boxed page words")) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
    Doc doc = OpenParts({P(R("body")) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
                                        "<w:footerReference w:type=\"default\" r:id=\"{fd}\"/></w:sectPr>",
                         {},
                         {{"hd", Wrap("hdr", P(""))}, {"fd", Wrap("ftr", box)}}});
    ASSERT_TRUE(doc);
    const std::filesystem::path file = Save(doc.get(), "boxed-footer.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("<w:footerReference"), std::string::npos) << xml;
    // The header has one empty paragraph and no box, so no reference to it is written. Together
    // with the check before it this shows both sides of the rule in one file.
    EXPECT_EQ(xml.find("<w:headerReference"), std::string::npos) << xml;
    std::string footer;
    // The footer's number in the package isn't what is tested, so the first three names are tried
    // until the words turn up. A name that doesn't exist gives an empty string and the loop moves
    // on.
    for (int n = 1; n <= 3 && footer.find("Boxed page words") == std::string::npos; ++n)
        footer = ReadPart(file, u"/word/footer" + U16(std::to_string(n)) + u".xml");
    EXPECT_NE(footer.find("Boxed page words"), std::string::npos) << footer;
    Doc back = Open(file);
    ASSERT_TRUE(back);
    back->LayoutAllBodies();
    CTextBody* foot = back->GetPageFooterBody(0);
    ASSERT_NE(foot, nullptr);
    // The words in the part show that the box was written; a frame anchored in the footer's body
    // shows that it was read back as a box and not as plain text.
    EXPECT_GT(foot->anchoredFrames.GetCount(), 0);
}

// A footer reaching over the bottom margin ends the text above it on its pages, and the margin
// is still the file's when saved: the layout wrote the footer's top into the section's margin,
// so the saved file had another (Bug51170's 2795 twips saved as 2787).
TEST_F(Export, AFooterOverTheBottomMarginLeavesTheMarginAsOpened)
{
    std::string footer;
    for (int i = 0; i < 8; ++i)
        footer += P(R("footer"));
    std::string body;
    // Eighty lines are more than one page holds, so the first page's text frame is filled down to
    // its limit. With less text its lower edge would say nothing about the footer.
    for (int i = 0; i < 80; ++i)
        body += P(R("line"));
    Doc doc = OpenParts({body + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"{fd}\"/>"
                                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                                "w:bottom=\"1134\" w:left=\"1440\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                                "</w:sectPr>",
                         {},
                         {{"fd", Wrap("ftr", footer)}}});
    ASSERT_TRUE(doc);
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->GetChainFrameCount(), 2);
    CTextBody* foot = doc->GetPageFooterBody(0);
    ASSERT_NE(foot, nullptr);
    RECT f{}, text{};
    foot->firstFrame->GetPageRect(0, f, FALSE);
    main->GetChainFrame(0)->GetPageRect(0, text, FALSE);
    // The page is 2970 tenths of a millimetre high and the bottom margin 200, so the text would
    // end at 2770. The footer has to begin above that, or the two things the test tells apart,
    // margin and footer, would not be in conflict.
    ASSERT_LT(f.top, 2970 - 200) << "the footer reaches over the 20 mm margin";
    EXPECT_LE(text.bottom, f.top) << "the text ends above it";
    const std::filesystem::path file = Save(doc.get(), "footer-margin.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // The find result is capped at the text's length, because substr throws when its start lies
    // past the end. The message then stays readable even when the file has no w:pgMar.
    EXPECT_NE(xml.find("w:bottom=\"1134\""), std::string::npos) << xml.substr(std::min(xml.find("<w:pgMar"), xml.size()), 200);
    // Opened again, its text stands as it did.
    Doc back = Open(file);
    ASSERT_TRUE(back);
    back->LayoutAllBodies();
    RECT again{};
    back->GetMainBody()->GetChainFrame(0)->GetPageRect(0, again, FALSE);
    // The saved file holds the plain margin, so the place where the text ends must come from the
    // footer once more. Equal edges show that nothing was lost by leaving the layout's result out
    // of the file.
    EXPECT_EQ(again.bottom, text.bottom);
}

// A header reaching below the top margin starts the text below it, and the margin is still the
// file's when saved: the layout wrote the header's foot into the section's top margin.
TEST_F(Export, AHeaderBelowTheTopMarginLeavesTheMarginAsOpened)
{
    std::string header;
    for (int i = 0; i < 8; ++i)
        header += P(R("header"));
    std::string body;
    for (int i = 0; i < 80; ++i)
        body += P(R("line"));
    Doc doc = OpenParts({body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"{hd}\"/>"
                                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1440\" "
                                "w:bottom=\"1440\" w:left=\"1440\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                                "</w:sectPr>",
                         {},
                         {{"hd", Wrap("hdr", header)}}});
    ASSERT_TRUE(doc);
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->GetChainFrameCount(), 2);
    CTextBody* head = doc->GetPageHeaderBody(0);
    ASSERT_NE(head, nullptr);
    RECT h{}, text{}, second{};
    head->firstFrame->GetPageRect(0, h, FALSE);
    main->GetChainFrame(0)->GetPageRect(0, text, FALSE);
    // The second page is measured as well. If the layout pushed the margin down again for each
    // page, the first would look right and the next would start lower.
    main->GetChainFrame(1)->GetPageRect(1, second, FALSE);
    // The margin is 1134 twips, 200 tenths of a millimetre. The header must reach below it,
    // otherwise the text would start at the margin and the check after this would prove nothing.
    ASSERT_GT(h.bottom, 200) << "the header reaches below the 20 mm margin " << h.top << " " << text.top << " " << head->firstFrame->GetHeight() << " " << head->GetTextLength();
    EXPECT_GE(text.top, h.bottom) << "the text starts below it";
    EXPECT_EQ(second.top, text.top) << "on every page";
    const std::filesystem::path file = Save(doc.get(), "header-margin.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("w:top=\"1134\""), std::string::npos) << xml.substr(std::min(xml.find("<w:pgMar"), xml.size()), 200);
    // Opened again, its text stands as it did.
    Doc back = Open(file);
    ASSERT_TRUE(back);
    back->LayoutAllBodies();
    RECT again{};
    back->GetMainBody()->GetChainFrame(0)->GetPageRect(0, again, FALSE);
    EXPECT_EQ(again.top, text.top);
}

// The East Asian counting kinds and a level without a number keep their own literals through a
// file (they went out as decimal).
TEST_F(Export, CountingKindsKeepTheirLiterals)
{
    // Each literal is paired with the number the model uses for its kind. The literals are checked
    // in the written part and the numbers in the model read back, so a pair of errors that cancel
    // out in a round trip is still seen.
    const struct {
        const char* literal;
        int kind;
    } cases[] = {{"japaneseCounting", 17}, {"ganada", 23}, {"chineseCountingThousand", 9}, {"ideographTraditional", 12},
                 {"irohaFullWidth", 21}, {"none", 0}};
    // One definition has all six kinds on levels 0 to 5. The label texts count from 1, so level 0
    // has %1. and level 5 has %6.
    std::string levels;
    for (size_t i = 0; i < std::size(cases); ++i)
        levels += "<w:lvl w:ilvl=\"" + std::to_string(i) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
                  cases[i].literal + "\"/><w:lvlText w:val=\"%" + std::to_string(i + 1) + ".\"/></w:lvl>";
    const std::string numbering = Wrap("numbering", "<w:abstractNum w:abstractNumId=\"0\">" + levels +
                                                        "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    Doc doc = OpenParts(PackageParts{P(R("item"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"),
                                     {{"numbering", numbering}},
                                     {}});
    ASSERT_TRUE(doc);
    const std::filesystem::path file = Save(doc.get(), "counting.docx");
    const std::string xml = ReadPart(file, u"/word/numbering.xml");
    size_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        // The search goes on from the last hit, so the literals must come in the order of their
        // levels. Once one is missing, at is npos and the searches after it fail too.
        at = xml.find(std::string("<w:numFmt w:val=\"") + c.literal + "\"/>", at);
        EXPECT_NE(at, std::string::npos) << xml;
    }
    Doc back = Open(file);
    ASSERT_TRUE(back);
    bool found = false;
    // All six kinds have to be found on the levels of one style. The style's index isn't fixed, so
    // every style is tried.
    for (const auto& entry : back->listStyles) {
        bool all = true;
        for (size_t i = 0; i < std::size(cases); ++i)
            all = all && entry.value.Level(int(i) + 1).m_nKind == cases[i].kind;
        found = found || all;
    }
    EXPECT_TRUE(found);
}

TEST_F(Export, FootnoteIdsStartAtOneInEveryPackage)
{
    // The ids in the file read are 7 and 9, with a gap. The written ones are 1 and 2, so they come
    // from the order in the text and not from the source.
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"7\">" + P(R("seven")) + "</w:footnote>"
                                                "<w:footnote w:id=\"9\">" + P(R("nine")) + "</w:footnote>");
    Doc doc = OpenParts({P(R("a") + "<w:r><w:footnoteReference w:id=\"7\"/></w:r>" + R("b") +
                           "<w:r><w:footnoteReference w:id=\"9\"/></w:r>"),
                         {{"footnotes", notes}},
                         {}});
    // The same document is saved twice. If the ids were counted on across saves, the second
    // package would start at 3.
    for (const char* name : {"one.docx", "two.docx"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = Save(doc.get(), name);
        const std::string xml = ReadPart(file, u"/word/document.xml");
        const std::string part = ReadPart(file, u"/word/footnotes.xml");
        EXPECT_NE(xml.find("<w:footnoteReference w:id=\"1\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<w:footnoteReference w:id=\"2\"/>"), std::string::npos) << xml;
        // The two separator notes take -1 and 0, which is why the document's own notes can start
        // at 1.
        EXPECT_NE(part.find("w:type=\"separator\" w:id=\"-1\""), std::string::npos) << part;
        EXPECT_NE(part.find("w:type=\"continuationSeparator\" w:id=\"0\""), std::string::npos) << part;
        EXPECT_NE(part.find("<w:footnote w:id=\"1\">"), std::string::npos) << part;
        EXPECT_NE(part.find("<w:footnote w:id=\"2\">"), std::string::npos) << part;
        EXPECT_EQ(part.find("w:id=\"3\""), std::string::npos) << part;
    }
}

// Cell borders, hatched shading and cell margins are written so that they read back alike; the
// package validates and LibreOffice shows the table's text.
TEST_F(Export, CellBordersHatchesAndMarginsComeBack)
{
    auto cell = [](const std::string& text, const std::string& more) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + more + "</w:tcPr>" + P(R(text)) + "</w:tc>";
    };
    // One table gathers the features: a table-wide inner line, a double, a dotted and a compound
    // border, two hatches and margins on one cell only. Cell c has no properties of its own, so
    // what it shows comes from the table.
    Doc doc = OpenParts({P(R("Before")) +
                             "<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"12\" w:color=\"FF0000\"/>"
                             "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                             "<w:tr>" +
                             cell("a", "<w:tcBorders><w:left w:val=\"double\" w:sz=\"6\" w:color=\"0000FF\"/>"
                                       "<w:top w:val=\"dotted\" w:sz=\"8\"/><w:right w:val=\"thinThickSmallGap\" w:sz=\"24\"/>"
                                       "</w:tcBorders><w:shd w:val=\"diagCross\" w:color=\"00FF00\" w:fill=\"FFFF00\"/>"
                                       "<w:tcMar><w:top w:w=\"567\" w:type=\"dxa\"/><w:left w:w=\"113\" w:type=\"dxa\"/></w:tcMar>") +
                             cell("b", "<w:shd w:val=\"horzStripe\" w:color=\"000000\" w:fill=\"FFFFFF\"/>") + "</w:tr><w:tr>" +
                             cell("c", "") + cell("d", "<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\"/></w:tcBorders>") +
                             "</w:tr></w:tbl>" + P(R("After")),
                         {},
                         {}});
    const std::filesystem::path file = Save(doc.get(), "borders.docx");
    EXPECT_EQ(SchemaFailures(file, dir), "");
    int result = -9;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The table's character stands at 7, after the first paragraph's six letters and its mark. The
    // lambda doesn't test the pointer, so the reopened document is checked before it is used
    // there.
    auto tableOf = [](CWDocument* d) {
        return static_cast<GFieldTable*>(d->GetMainBody()->GetTableFieldAt(7))->m_pTable;
    };
    ASSERT_NE(back->GetMainBody()->GetTableFieldAt(7), nullptr);
    const CTable* before = tableOf(doc.get());
    const CTable* after = tableOf(back.get());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            CTableItemCell* x = before->GetRow(r)->m_items[size_t(c)]->GetCell();
            CTableItemCell* y = after->GetRow(r)->m_items[size_t(c)]->GetCell();
            // Each cell has four border slots, and slot 0 is the left one, as the check on the
            // double line further down shows.
            for (int slot = 0; slot < 4; ++slot) {
                SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c) + " slot " + std::to_string(slot));
                const TableBorderLine& a = *x->GetBorderLinePtr(slot);
                const TableBorderLine& b = *y->GetBorderLinePtr(slot);
                EXPECT_EQ(b.visible, a.visible);
                // The type, colour and width of a line that isn't shown don't matter and needn't
                // survive. Whether it is shown has been compared already.
                if (!a.visible)
                    continue;
                EXPECT_EQ(b.type, a.type);
                EXPECT_EQ(b.colour, a.colour);
                // Widths are written in eighths of a point and held in the model's own unit, so
                // one unit of rounding is allowed. Type and colour have to be equal.
                EXPECT_NEAR(b.width, a.width, 1);
            }
            EXPECT_EQ(y->GetContentOption().top, x->GetContentOption().top);
            EXPECT_EQ(y->GetContentOption().left, x->GetContentOption().left);
            int ca = -1, cb = -1;
            void* va = x->m_pBackground ? x->m_pBackground->GetData(ca) : nullptr;
            void* vb = y->m_pBackground ? y->m_pBackground->GetData(cb) : nullptr;
            // A cell without a background must stay without one. Once both are known to be the
            // same in this, testing va alone is enough for both pointers below.
            ASSERT_EQ(va == nullptr, vb == nullptr);
            if (va) {
                const auto& p = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(va);
                const auto& q = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(vb);
                EXPECT_EQ(q.shading, p.shading);
                EXPECT_EQ(q.foreColour, p.foreColour);
                EXPECT_EQ(q.backColour, p.backColour);
            }
        }
    // The features reached the model: a double line, a hatch and a margin of 1 cm (the cell
    // keeps 1 mm of its own above its text).
    CTableItemCell* a = before->GetRow(0)->m_items[0]->GetCell();
    EXPECT_EQ(a->GetBorderLinePtr(0)->type, 5);
    // The margin of 567 twips is 100 tenths of a millimetre. The model keeps only what goes beyond
    // the cell's own space above the text, so that space is taken off once here and must be added
    // again when writing.
    EXPECT_EQ(a->GetContentOption().top, 100 - DocxTableBuilder::OwnVerticalSpace);
    int cls = -1;
    // The diagonal cross hatch is kept as shading 7. GetData needs a variable to put the class in,
    // though its value isn't used again.
    EXPECT_EQ(static_cast<const CWTableCellBackgroundShadeStyle::Values*>(a->m_pBackground->GetData(cls))->shading, 7);
}

// A picture line goes out as a single line of its art's colour (it went out in the line's own
// colour, which the art does not show).
TEST_F(Export, PictureLinesGoOutAsSingleLinesOfTheirArtsColour)
{
    Doc doc = OpenParts({"<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcBorders>"
                         "<w:left w:val=\"single\" w:sz=\"8\" w:color=\"0000FF\"/></w:tcBorders></w:tcPr>" +
                             P(R("a")) + "</w:tc></w:tr></w:tbl>" + P(R("After")),
                         {},
                         {}});
    ASSERT_TRUE(doc);
    auto* field = static_cast<GFieldTable*>(doc->GetMainBody()->GetTableFieldAt(0));
    ASSERT_NE(field, nullptr);
    // Slot 0 is the left border, the only one the file gave, in blue. It is changed in the model
    // because the import makes no picture line from a single border.
    TableBorderLine& left = *field->m_pTable->GetRow(0)->m_items[0]->GetCell()->GetBorderLinePtr(0);
    left.SetLineType(24);
    // Makes sure that line type 24 really is drawn from a picture strip. Only then may the colour
    // written be the strip's light grey instead of the blue the line was read with.
    ASSERT_NE(left.strip, nullptr);
    const std::string xml = ReadPart(Save(doc.get(), "picture-line.docx"), u"/word/document.xml");
    EXPECT_NE(xml.find("<w:left w:val=\"single\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("w:color=\"c0c0c0\""), std::string::npos) << xml;
}

namespace {

std::string ComplexField(const std::string& instruction, const std::string& result)
{
    // A complex field is a chain of runs: begin, the instruction, separate, the saved result and
    // end. With an empty result no run stands between separate and end, which is how contents
    // without lines and index entries are made below.
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + instruction +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + (result.empty() ? "" : R(result)) +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A contents line as word processors write it: a hyperlink to the heading's bookmark holding the
// heading's text, a tab and the page reference.
std::string TocLine(const std::string& bookmark, const std::string& text, const std::string& page)
{
    // The bookmark is named twice, by the hyperlink and by the PAGEREF inside it. The heading must
    // carry a bookmark of the same name, or the line has no target.
    return "<w:hyperlink w:anchor=\"" + bookmark + "\" w:history=\"1\">" + R(text) + "<w:r><w:tab/></w:r>" +
           ComplexField("PAGEREF " + bookmark + " \\h", page) + "</w:hyperlink>";
}

// The contents, caption and index-entry objects of a main text, one line each.
std::string FieldObjects(CWDocument* doc)
{
    std::ostringstream out;
    CTextBody* b = doc->GetMainBody();
    for (int i = 0; i < b->fields.GetCount(); ++i) {
        GField* f = b->fields[i];
        // The order of the output is the order of the fields in the main text. Fields of other
        // classes print nothing, so a test can use notes or tables without changing these lines.
        if (auto* toc = dynamic_cast<GFieldTOC*>(f)) {
            out << "toc levels " << int(toc->m_nLevels) << "\n";
        } else if (auto* e = dynamic_cast<GFieldTOCEntry*>(f)) {
            // The target as the text of the paragraph it lies in.
            int para = b->FindParagraphAt(e->m_nTarget);
            // An entry's target is a position in the text, which shifts when anything before it
            // changes. Printing the words of the paragraph it lies in makes the two models
            // comparable; the end is cut by one to leave out the paragraph mark.
            const int from = b->ParagraphStart(para), to = b->ParagraphStart(para + 1);
            out << "entry '" << Utf8(std::u16string(e->m_strText.View())) << "' page " << int(e->m_bPageNumber)
                << " owner " << (e->m_pOwner != nullptr) << " target '"
                << Utf8(e->m_nTarget > 0 ? b->GetTextRange(from, to - 1) : std::u16string()) << "'\n";
        } else if (auto* c = dynamic_cast<GCaption*>(f)) {
            out << "caption '" << Utf8(std::u16string(c->m_strLabel.View())) << "' style " << c->m_nNumStyle
                << " fixed " << c->m_nFixedNumber << " shows '" << Utf8(std::u16string(c->m_strText.View())) << "'\n";
        } else if (auto* x = dynamic_cast<GFieldIndexEntry*>(f)) {
            out << "index '" << Utf8(std::u16string(x->m_strText.View())) << "' hidden " << int(x->m_bHidden) << "\n";
        }
    }
    return out.str();
}

} // namespace

// Contents with their lines, captions and index entries come in as objects and go out as the
// fields, hyperlinks and bookmarks they came from: a second import gives the same objects, the
// package validates, and LibreOffice shows the contents' lines and the caption.
TEST_F(Export, ContentsCaptionsAndIndexEntriesComeBack)
{
    // The second contents field starts in one paragraph and ends in the next, so its end mark
    // stands behind the last line. Its two lines are the paragraphs in between, and the headings
    // they name come later in the text, with matching bookmarks.
    const std::string body =
        P(ComplexField("TOC \\o \"1-2\" \\h \\z \\u", "")) + // contents without lines
        P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-2\" "
          "\\h \\z \\u </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
          TocLine("_Toc11", "Introduction", "1")) +
        P(TocLine("_Toc22", "Details", "2") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") +
        P("<w:bookmarkStart w:id=\"0\" w:name=\"_Toc11\"/>" + R("Introduction") + "<w:bookmarkEnd w:id=\"0\"/>") +
        P(R("Body text")) +
        P("<w:bookmarkStart w:id=\"1\" w:name=\"_Toc22\"/>" + R("Details") + "<w:bookmarkEnd w:id=\"1\"/>") +
        P(R("Figure ") + ComplexField("SEQ Figure \\* ROMAN \\r 3", "III") + R(" a caption")) +
        P(R("Fruit") + ComplexField("XE \"Apple\"", "") + ComplexField("XE \"Pear\" \\wv", ""));
    Doc first = OpenParts({body, {}, {}});
    // Each contents line gives two entries with one target: the words, and an empty one for the
    // page number. The switch \r 3 becomes the caption's fixed number. An index entry is hidden
    // unless it carries \wv, which is why Apple shows 1 and Pear 0.
    const std::string expected = "toc levels 2\n"
                                 "toc levels 2\n"
                                 "entry 'Introduction' page 0 owner 1 target 'Introduction'\n"
                                 "entry '' page 1 owner 1 target 'Introduction'\n"
                                 "entry 'Details' page 0 owner 1 target 'Details'\n"
                                 "entry '' page 1 owner 1 target 'Details'\n"
                                 "caption 'Figure ' style 1 fixed 3 shows 'Figure iii'\n"
                                 "index 'Apple' hidden 1\n"
                                 "index 'Pear' hidden 0\n";
    EXPECT_EQ(FieldObjects(first.get()), expected);
    // The typed label went into the caption; a line's words are its entry's, not the text's.
    EXPECT_EQ(MainText(first.get()), u"\x01\r\x01\x01\t\x01\r\x01\t\x01\rIntroduction\rBody text\rDetails\r\x01 a caption\r"
                                     u"Fruit\x01\x01\r\f");

    const std::filesystem::path file = Save(first.get(), "fields.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // The bookmark names are checked only by their beginning, since the exporter may number them
    // in its own way. The contents field is looked for with 1-3, though the source said 1-2.
    for (const char* piece : {"<w:hyperlink w:anchor=\"_Toc", "PAGEREF _Toc", "<w:bookmarkStart", "TOC \\o \"1-3\" \\h \\z \\u",
                              "SEQ Figure  \\* roman", "XE \"Pear\" \\wv", "XE \"Apple\" "})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << " in " << xml;
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc second = Open(file);
    ASSERT_TRUE(second);
    // Contents are written with levels 1-3 whatever they held.
    std::string again = expected;
    // The same replacement is made twice on purpose: the first turns the first line into levels 3,
    // after which the search finds the second one.
    again.replace(again.find("levels 2"), 8, "levels 3");
    again.replace(again.find("levels 2"), 8, "levels 3");
    EXPECT_EQ(FieldObjects(second.get()), again);
    // The written levels are the one difference allowed above. The text, with its field
    // characters, tabs and typed words, must be the same.
    EXPECT_EQ(MainText(second.get()), MainText(first.get()));

    // python3-docx opens the file: the headings and the caption with its label and number.
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "read.py") << "import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print('P', p.text)\n";
        const std::string out = Shell("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + file.string() + "'");
        // The fields' characters must not turn up in what python-docx reads, so the lines are
        // compared up to their ends: Fruit has nothing after it, although two index entries follow
        // the word.
        for (const char* line : {"P Introduction\n", "P Details\n", "P Figure iii a caption\n", "P Fruit\n"})
            EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    }
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/pdftotext"))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
          dir.string() + "' '" + file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "fields.pdf"));
    Shell("/usr/bin/pdftotext -raw '" + (dir / "fields.pdf").string() + "' '" + (dir / "fields.txt").string() + "'");
    const std::string words = ReadFile(dir / "fields.txt");
    const size_t intro = words.find("Introduction");
    ASSERT_NE(intro, std::string::npos) << words;
    // The word has to occur twice, once in the contents and once as the heading. A contents field
    // that came out empty would leave only one.
    EXPECT_NE(words.find("Introduction", intro + 1), std::string::npos) << "a contents line and the heading: " << words;
    EXPECT_NE(words.find("Figure"), std::string::npos) << words;
    EXPECT_NE(words.find("a caption"), std::string::npos) << words;
}

// Contents lines written without hyperlinks (a contents field without \h) hold the heading's
// words, a tab and the page reference in the paragraph itself: each becomes a line entry with
// the words and a page entry after the tab, as a linked line does; a heading's number before a
// tab stays text before the entry, and a line of the result without a page reference (a table
// of figures' "no entries" line) stays text. The words were dropped and only the saved page
// numbers kept. A linked line keeps its heading's number the same way (only the number was
// kept), and one whose page number is saved as words keeps them after the entry (they were
// dropped). They go out as linked lines and read back the same.
TEST_F(Export, ContentsLinesWithoutLinksBecomeEntries)
{
    // The first field holds four kinds of line: words and page without a link, the same with a
    // number before the words, a linked line with a number, and a linked one whose page is plain
    // text. The second field lists figures and has only its "no entries" line. Each of the four
    // names a heading further down.
    const std::string body =
        P("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" "
          "\\z \\u </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
          R("Introduction") + "<w:r><w:tab/></w:r>" + ComplexField("PAGEREF _Toc11 \\h", "7")) +
        P(R("2.1") + "<w:r><w:tab/></w:r>" + R("Details") + "<w:r><w:tab/></w:r>" +
          ComplexField("PAGEREF _Toc22 \\h", "8")) +
        P("<w:hyperlink w:anchor=\"_Toc33\">" + R("3") + "<w:r><w:tab/></w:r>" + R("Summary") + "<w:r><w:tab/></w:r>" +
          ComplexField("PAGEREF _Toc33 \\h", "9") + "</w:hyperlink>") +
        P("<w:hyperlink w:anchor=\"_Toc44\">" + R("Annex") + "<w:r><w:tab/></w:r>" + R("12") + "</w:hyperlink>" +
          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>") +
        P(ComplexField("TOC \\h \\z \\c \"Figure\"", "No table of figures entries found.")) +
        P("<w:bookmarkStart w:id=\"0\" w:name=\"_Toc11\"/>" + R("Introduction") + "<w:bookmarkEnd w:id=\"0\"/>") +
        P("<w:bookmarkStart w:id=\"1\" w:name=\"_Toc22\"/>" + R("Details") + "<w:bookmarkEnd w:id=\"1\"/>") +
        P("<w:bookmarkStart w:id=\"2\" w:name=\"_Toc33\"/>" + R("Summary") + "<w:bookmarkEnd w:id=\"2\"/>") +
        P("<w:bookmarkStart w:id=\"3\" w:name=\"_Toc44\"/>" + R("Annex") + "<w:bookmarkEnd w:id=\"3\"/>") +
        P(R("End"));
    Doc first = OpenParts({body, {}, {}});
    // Annex has one entry and the others two, because its page number is saved as words and not as
    // a reference. The numbers 2.1 and 3 don't show here; they stay in the text, which the next
    // check covers.
    const std::string expected = "toc levels 3\n"
                                 "entry 'Introduction' page 0 owner 1 target 'Introduction'\n"
                                 "entry '' page 1 owner 1 target 'Introduction'\n"
                                 "entry 'Details' page 0 owner 1 target 'Details'\n"
                                 "entry '' page 1 owner 1 target 'Details'\n"
                                 "entry 'Summary' page 0 owner 1 target 'Summary'\n"
                                 "entry '' page 1 owner 1 target 'Summary'\n"
                                 "entry 'Annex' page 0 owner 1 target 'Annex'\n"
                                 "toc levels 3\n";
    EXPECT_EQ(FieldObjects(first.get()), expected);
    EXPECT_EQ(MainText(first.get()), u"\x01\x01\t\x01\r2.1\t\x01\t\x01\r3\t\x01\t\x01\r\x01\t12\r"
                                     u"\x01No table of figures entries found.\rIntroduction\rDetails\rSummary\rAnnex\rEnd\r\f");
    CTextBody* main = first->GetMainBody();
    // Finds the figures' contents by its character followed at once by the words of its line. The
    // cast fails, and with it the assertion, if another kind of field stands there.
    auto* figures = dynamic_cast<GFieldTOC*>(main->GetFieldAt(main->GetText().find(u"\x01No table")));
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->m_nSource, GFieldTOC::Captions);

    const std::filesystem::path file = Save(first.get(), "plain-contents.docx");
    Doc second = Open(file);
    ASSERT_TRUE(second);
    // The same expected text serves for both documents, with no correction for the levels: the
    // source already said 1-3, which is what a save writes.
    EXPECT_EQ(FieldObjects(second.get()), expected);
}

// A contents field saved as a simple field has no lines: a page reference after it (a
// cross-reference in the text) keeps its words and its saved page, and a link to a bookmark is a
// link, not a contents line.
TEST_F(Export, ASimpleContentsFieldOpensNoLines)
{
    const std::string body = P("<w:fldSimple w:instr=\" TOC \\o &quot;1-3&quot; \"><w:r><w:t>old</w:t></w:r></w:fldSimple>") +
                             P(R("See page ") + ComplexField("PAGEREF _Toc11 \\h", "7")) +
                             P("<w:bookmarkStart w:id=\"0\" w:name=\"_Toc11\"/>" + R("Introduction") +
                               "<w:bookmarkEnd w:id=\"0\"/>");
    Doc doc = OpenParts({body, {}, {}});
    // Only the contents field itself is left. An entry in this list would mean that the later page
    // reference had been taken for one of its lines.
    EXPECT_EQ(FieldObjects(doc.get()), "toc levels 3\n");
    // The saved result "old" is dropped along with the simple field, while the 7 of the page
    // reference stays as text. The paragraph reads on as typed.
    EXPECT_EQ(MainText(doc.get()), u"\x01\rSee page 7\rIntroduction\r\f");
}

// A section's note numbering (mark style, start number, restart on each page) is written with
// the section and reads back to the same marks; the default numbering writes none.
TEST_F(Export, FootnoteNumberingComesBack)
{
    const std::string notes = Wrap("footnotes", "<w:footnote w:id=\"2\">" + P(R("n1")) + "</w:footnote>"
                                                "<w:footnote w:id=\"3\">" + P(R("n2")) + "</w:footnote>");
    // Reads the marks as the notes show them and adds /page where the count starts again on each
    // page. One list of strings thus covers style, start number and restart.
    auto marks = [](CWDocument* doc) {
        std::vector<std::u16string> out;
        CTextBody* main = doc->GetMainBody();
        for (int i = 0; i < main->fields.GetCount(); ++i)
            if (auto* note = dynamic_cast<GFootNote*>(main->fields[i]))
                out.emplace_back(note->GetString() + (note->m_bRestartEachPage ? u"/page" : u""));
        return out;
    };
    // With lowerRoman and a start of 4 the two notes show iv and v; with upperLetter and no start
    // they show A and B. The plain case has a null in written, meaning that no footnotePr may
    // appear at all.
    const struct {
        std::string footnotePr;
        std::vector<std::u16string> marks;
        const char* written; // in the document part, or null for no footnotePr
    } cases[] = {
        {"", {u"1", u"2"}, nullptr},
        {"<w:numFmt w:val=\"lowerRoman\"/><w:numStart w:val=\"4\"/><w:numRestart w:val=\"eachPage\"/>",
         {u"iv/page", u"v/page"},
         "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/><w:numStart w:val=\"4\"/><w:numRestart w:val=\"eachPage\"/>"},
        {"<w:numFmt w:val=\"upperLetter\"/>", {u"A", u"B"}, "<w:footnotePr><w:numFmt w:val=\"upperLetter\"/></w:footnotePr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.footnotePr);
        Doc doc = OpenParts({P(R("a") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>" + R("b") +
                               "<w:r><w:footnoteReference w:id=\"3\"/></w:r>") +
                                 "<w:sectPr>" + (c.footnotePr.empty() ? "" : "<w:footnotePr>" + c.footnotePr + "</w:footnotePr>") +
                                 "</w:sectPr>",
                             {{"footnotes", notes}},
                             {}});
        EXPECT_EQ(marks(doc.get()), c.marks);
        const std::filesystem::path file = Save(doc.get(), "notes.docx");
        const std::string xml = ReadPart(file, u"/word/document.xml");
        if (c.written) {
            EXPECT_NE(xml.find(c.written), std::string::npos) << xml;
        } else {
            // The search is for the bare name, so neither an empty element nor one with default
            // values would pass.
            EXPECT_EQ(xml.find("footnotePr"), std::string::npos) << xml;
        }
        EXPECT_EQ(SchemaFailures(file, dir), "");
        Doc back = Open(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(marks(back.get()), c.marks);
    }
}

// Tints go out as the percentage step they lie closest to (above 97 % solid), a tinted cell as
// its step over its background rather than as the mixed colour; both read back as tints.
TEST_F(Export, TintsGoOutAsTheirPercentageSteps)
{
    const std::string tinted = "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>"
                               "<w:shd w:val=\"pct25\" w:color=\"0000FF\" w:fill=\"FFFF00\"/></w:tcPr>" +
                               P(R("cell")) + "</w:tc></w:tr></w:tbl>";
    // Three paragraphs get a tint below, one gets a group that paints nothing, and the table's
    // cell brings its tint from the file. The tints of paragraphs and cells take different ways
    // out, so both are here.
    Doc doc = OpenParts({P(R("nine")) + P(R("ninety-eight")) + P(R("fifty-two")) + P(R("none")) + tinted + P(R("end")), {}, {}});
    CTextBody* main = doc->GetMainBody();
    const std::u16string text = main->GetText();
    const struct {
        const char16_t* word;
        INT percent;
        const char* written;
    } cases[] = {
        {u"nine", 9, "<w:shd w:val=\"pct10\" w:color=\"ff0000\" w:fill=\"ffffff\"/>"},
        {u"ninety-eight", 98, "<w:shd w:val=\"solid\""},
        {u"fifty-two", 52, "<w:shd w:val=\"pct50\""},
    };
    for (const auto& c : cases) {
        // The first hit counts, so the paragraph nine must stand before ninety-eight, a word that
        // begins with the same four letters.
        const int at = int(text.find(c.word));
        // The four numbers are foreground, background, percentage and a pattern of -1 for none. 9
        // lies nearest to the 10 step and 52 to the 50 step; 98 is above the limit and goes out as
        // solid.
        const INT words[4] = {INT(RGB(255, 0, 0)), INT(RGB(255, 255, 255)), c.percent, -1};
        main->SetParaShading(at, at + int(std::u16string_view(c.word).size()), words, FALSE);
    }
    // A group without a tint (a stored document may hold one; setting one removes it) paints
    // nothing, so it must not come out as the lightest step.
    const int none = int(text.find(u"none"));
    // Added to the list directly, because the usual call for shading would take a group of density
    // 0 away and the case couldn't be set up.
    main->shadeGroups.Append(ShadeGroup{none, none + 4, RGB(255, 0, 0), RGB(0, 0, 0), 0, -1});
    const std::filesystem::path file = Save(doc.get(), "tints.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    for (const auto& c : cases)
        EXPECT_NE(xml.find(c.written), std::string::npos) << c.written << " in " << xml;
    EXPECT_NE(xml.find("<w:shd w:val=\"pct25\" w:color=\"0000ff\" w:fill=\"ffff00\"/>"), std::string::npos) << xml;
    const size_t noneAt = xml.find(">none<");
    ASSERT_NE(noneAt, std::string::npos);
    // Goes back from the word to the start of its paragraph, so that the shading found belongs to
    // this paragraph and to no other. The closing bracket in the pattern keeps it from stopping at
    // w:pPr.
    const size_t paraAt = xml.rfind("<w:p>", noneAt);
    ASSERT_NE(paraAt, std::string::npos);
    EXPECT_NE(xml.substr(paraAt, noneAt - paraAt).find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc back = Open(file);
    ASSERT_TRUE(back);
    CTable* table = nullptr;
    // Takes the first table among the fields and stops there. The table isn't looked up by
    // position, because the four paragraphs before it would fix that number.
    for (int i = 0; i < back->GetMainBody()->fields.GetCount() && !table; ++i)
        if (auto* part = dynamic_cast<GFieldTable*>(back->GetMainBody()->fields[i]))
            table = part->m_pTable;
    ASSERT_TRUE(table);
    CTableItemCell* cell = table->GetRow(0)->m_items[0]->GetCell();
    ASSERT_TRUE(cell && cell->m_pBackground);
    int cls = -1;
    const auto* v = static_cast<const CWTableCellBackgroundShadeStyle::Values*>(cell->m_pBackground->GetData(cls));
    ASSERT_TRUE(v);
    EXPECT_EQ(cls, 0);
    // Shading 1 with a percentage is a tint. The two colours come back apart, blue over yellow; a
    // cell saved with the mixed colour would have one colour and no percentage.
    EXPECT_EQ(v->shading, 1);
    EXPECT_EQ(v->percent, 25);
    EXPECT_EQ(v->foreColour, RGB(0, 0, 255));
    EXPECT_EQ(v->backColour, RGB(255, 255, 0));
}

// A floating table opens as a table in a frame and goes out as a floating table at the frame's
// place: it reads back to the same model, validates, python3-docx reads its cells, and it prints
// with its words.
TEST_F(Export, FloatingTablesKeepTheirTableAndPlace)
{
    auto cell = [](const std::string& text) { return "<w:tc><w:tcPr><w:tcW w:w=\"1440\" w:type=\"dxa\"/></w:tcPr>" + P(R(text)) + "</w:tc>"; };
    const std::string body =
        P(R("Before the table.")) +
        "<w:tbl><w:tblPr><w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" w:topFromText=\"0\" "
        "w:bottomFromText=\"0\" w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"2880\" w:tblpY=\"4320\"/>"
        "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
        "<w:tr>" + cell("alpha") + cell("beta") + "</w:tr><w:tr>" + cell("gamma") + cell("delta") + "</w:tr></w:tbl>" +
        P(R("After the table.")) +
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\"/></w:sectPr>";
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    // The main text holds the frame, and the table is the first thing in the frame's own body.
    // Both steps are asserted, since everything after them goes through these pointers.
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    CFrame* frame = main->anchoredFrames[0];
    GField* placed = frame->contentBody->GetTableFieldAt(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(static_cast<GFieldTable*>(placed)->m_pTable->GetRowCount(), 2);
    EXPECT_EQ(frame->hAnchor, 1); // the page
    // The table stands at 2 inches, the frame its distance from the text (180 twips) before it.
    EXPECT_EQ(frame->x, 508 - 32);
    // 180 twips is 31.75 tenths of a millimetre, kept as 32. The table's place of 2880 twips is
    // 508, so the frame starts at 476 and the padding brings the table back to 508.
    EXPECT_EQ(frame->hPadding, 32);

    const std::filesystem::path file = Save(doc.get(), "floating.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // The padding of 32 goes out as 181 twips, one more than was read, as it is written from the
    // rounded length. The place returns exactly, since 476 + 32 is 508 and so 2880 twips.
    EXPECT_NE(xml.find("<w:tblpPr w:leftFromText=\"181\" w:rightFromText=\"181\" w:topFromText=\"0\" "
                       "w:bottomFromText=\"0\" w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"2880\""),
              std::string::npos)
        << xml;
    // The table is written once, as the floating table, and its words are not framed paragraphs.
    EXPECT_EQ(xml.find("<w:tbl>"), xml.rfind("<w:tbl>"));
    // The model holds the table inside a frame, so it could also have been written as framed
    // paragraphs. This and the check before it allow one form only, and only once.
    EXPECT_EQ(xml.find("w:framePr"), std::string::npos);
    Doc again = Open(file);
    EXPECT_EQ(Dump(again.get()), Dump(doc.get()));
    EXPECT_EQ(SchemaFailures(file, dir), "");

    // Importing the module prints nothing when it works, and any error text comes through the
    // merged error stream. An empty answer therefore means that it is installed.
    if (Have("/usr/bin/python3") && Shell("/usr/bin/python3 -c 'import docx'").empty()) {
        const std::string cells = Shell("/usr/bin/python3 -c \"import docx, sys; d = docx.Document(sys.argv[1]); "
                                        "print(len(d.tables), '|'.join(c.text for r in d.tables[0].rows for c in r.cells), "
                                        "'|'.join(p.text for p in d.paragraphs))\" '" + file.string() + "'");
        EXPECT_EQ(cells, "1 alpha|beta|gamma|delta Before the table.|After the table.\n");
    }
    if (Have("/usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "floating.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string words = Shell("/usr/bin/pdftotext '" + pdf.string() + "' -");
        for (const char* w : {"alpha", "beta", "gamma", "delta", "Before the table.", "After the table."})
            EXPECT_NE(words.find(w), std::string::npos) << w << "\n" << words;
    }
    if (Have("/usr/bin/soffice")) {
        // LibreOffice keeps it a table floating in a frame of its own.
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        // The flat format is a single XML file, so it can be searched as text without unpacking.
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to fodt --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        const std::string odf = ReadFile(dir / "floating.fodt");
        const size_t frameAt = odf.find("<draw:frame");
        const size_t tableAt = odf.find("<table:table ");
        ASSERT_NE(tableAt, std::string::npos) << odf;
        // The frame opens before the table, and the table before its last cell's word, which
        // places the table inside a floating frame. If no frame were found, its position would be
        // the largest number and the check would fail.
        EXPECT_LT(frameAt, tableAt);
        EXPECT_LT(tableAt, odf.find("delta"));
        EXPECT_NE(odf.find("<table:table-cell", tableAt), std::string::npos);
    }
}

// A table's indent comes back: the one given by tblInd goes out as tblInd again, a plain table
// (its text at the margin) writes none, and both reopen at the same place.
TEST_F(Export, TableIndentsComeBack)
{
    auto table = [](const std::string& tblPr, const std::string& text) {
        return "<w:tbl><w:tblPr>" + tblPr + "<w:tblBorders><w:left w:val=\"single\" w:sz=\"8\"/></w:tblBorders>"
               "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + P(R(text)) + "</w:tc></w:tr></w:tbl>";
    };
    const std::string body = P(R("one")) + table("<w:tblInd w:w=\"720\" w:type=\"dxa\"/>", "indented") + P(R("two")) +
                             table("", "plain") + P(R("three"));
    auto indents = [](CWDocument* d) {
        std::vector<int> out;
        CTextBody* main = d->GetMainBody();
        // Reads the left indent of each paragraph that holds a table, in the order of the text.
        // The table's place is kept there and not in the table.
        for (int i = 0; i < main->fields.GetCount(); ++i)
            if (GField* f = main->fields[i]; dynamic_cast<GFieldTable*>(f))
                out.push_back(main->GetParaFormatAt(f->GetPos()).m_nLeftIndent.value);
        return out;
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<int> first = indents(doc.get());
    // 720 twips is 127 tenths of a millimetre. Both tables stand 3 to the left of the place the
    // file names, so the plain one is at -3 and not at 0.
    EXPECT_EQ(first, (std::vector<int>{127 - 3, -3}));
    const std::filesystem::path file = Save(doc.get(), "indents.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    const size_t at = xml.find("<w:tblInd w:w=\"720\" w:type=\"dxa\"/>");
    EXPECT_NE(at, std::string::npos) << xml;
    // Only the first table may write an indent. The plain one's -3 comes from the reader itself;
    // written out, it would be taken off a second time at the next opening.
    EXPECT_EQ(xml.find("<w:tblInd", at + 1), std::string::npos);
    Doc back = Open(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(indents(back.get()), first);
}

// A centred or right-aligned table stands there again after a save: its jc goes out with it
// (a left one writes none) and the reopened tables have their paragraphs' alignments back.
TEST_F(Export, TableAlignmentsComeBack)
{
    auto table = [](const std::string& tblPr, const std::string& text) {
        return "<w:tbl><w:tblPr><w:tblW w:w=\"2000\" w:type=\"dxa\"/>" + tblPr +
               "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + P(R(text)) +
               "</w:tc></w:tr></w:tbl>";
    };
    const std::string body = P(R("one")) + table("<w:jc w:val=\"center\"/>", "centred") + P(R("two")) +
                             table("<w:jc w:val=\"right\"/>", "right") + P(R("three")) + table("", "left") +
                             P(R("four"));
    auto aligns = [](CWDocument* d) {
        std::vector<int> out;
        CTextBody* main = d->GetMainBody();
        for (int i = 0; i < main->fields.GetCount(); ++i)
            if (GField* f = main->fields[i]; dynamic_cast<GFieldTable*>(f))
                out.push_back(main->GetParaFormatAt(f->GetPos()).m_nAlign);
        return out;
    };
    Doc doc = OpenParts({body, {}, {}});
    ASSERT_TRUE(doc);
    const std::vector<int> first = aligns(doc.get());
    ASSERT_EQ(first.size(), 3u);
    // 2 is centred and 3 is right. The third table only has to be neither, since left can be held
    // in more than one way.
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(first[1], 3);
    EXPECT_NE(first[2], 2);
    EXPECT_NE(first[2], 3);
    const std::filesystem::path file = Save(doc.get(), "aligned.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    // The schema puts w:tblInd after w:jc, so what follows the centred alignment depends on
    // whether an indent is written. Both forms are accepted.
    const size_t centred = xml.find("<w:jc w:val=\"center\"/><w:tblInd");
    const size_t centredAt = centred != std::string::npos ? centred : xml.find("<w:jc w:val=\"center\"/></w:tblPr>");
    EXPECT_NE(centredAt, std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:jc w:val=\"right\"/></w:tblPr>"), std::string::npos) << xml;
    // The third table's properties hold no jc.
    const size_t third = xml.rfind("<w:tbl>");
    ASSERT_NE(third, std::string::npos);
    // The search is limited to the properties of the last table. A paragraph's own jc, or that of
    // another table, would otherwise be found.
    EXPECT_EQ(xml.substr(third, xml.find("</w:tblPr>", third) - third).find("<w:jc"), std::string::npos) << xml;
    Doc back = Open(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(aligns(back.get()), first);
}

// Width records go out as w / 100000 in the type their code names: 14400000 of type 2 is 144 dxa.
TEST(DocxTableWidths, RecordsWriteTheirWidthOverOneHundredThousand)
{
    // The division cuts toward zero: 99999 becomes 0. The width of 300000000000 shows that the
    // record is divided at its full size, giving 3000000. The types 0 to 3 are nil, pct, dxa and
    // auto.
    const struct {
        DocxTableWidth width;
        const char* expected;
    } cases[] = {
        {{14400000, 2}, "w:w=\"144\" w:type=\"dxa\""},
        {{500000000, 1}, "w:w=\"5000\" w:type=\"pct\""},
        {{0, 0}, "w:w=\"0\" w:type=\"nil\""},
        {{99999, 3}, "w:w=\"0\" w:type=\"auto\""},
        {{-72000000, 2}, "w:w=\"-720\" w:type=\"dxa\""},
        {{300000000000, 2}, "w:w=\"3000000\" w:type=\"dxa\""}, // past 32 bits before the division
    };
    // The elements are created in a scope that this object owns, so they are not deleted one by
    // one; destroy at the end releases them together.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    for (const auto& c : cases) {
        auto* e = msox::ooxml::wml::_2006::main::C_CT_TblWidth::create(io->ct_scope());
        ASSERT_TRUE(e);
        docx::WriteTblWidth(c.width, e);
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w", u"tblW"};
        xmlbind::Stream out;
        // The element is saved by itself under a made-up name, with no document around it. That
        // way the test sees the attributes just as WriteTblWidth set them.
        ASSERT_TRUE(xmlbind::sax::save_element(io, &ctx, &name, e, out));
        const std::string xml(out.content().begin(), out.content().end());
        EXPECT_NE(xml.find(c.expected), std::string::npos) << c.width.w << ": " << xml;
    }
    io->destroy();
}

// A paragraph style named "Heading 1" goes out as Heading1 with its character style
// Heading1Character ("Heading 1 Character"), each linked to the other; python-docx reads the
// heading under its name.
TEST_F(Export, AHeadingStyleGoesOutWithItsLinkedCharacterStyle)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"Title\rtext", nullptr, FALSE);
    doc->namedStyles[1].SetName(u"Heading 1");
    // Bold is set on the font record the style points to, so the style has something to write for
    // both itself and its character style.
    doc->fontStyles[size_t(doc->namedStyles[1].font)].value.SetEffect(GFontStyle::Bold, 1);
    body->ApplyNamedParaStyle(0, 5, 1, 1);
    const std::filesystem::path file = Save(doc.get(), "heading.docx");
    const std::string styles = ReadPart(file, u"/word/styles.xml");
    EXPECT_NE(styles.find("w:styleId=\"Heading1\"><w:name w:val=\"Heading 1\"/>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("<w:link w:val=\"Heading1Character\"/>"), std::string::npos) << styles;
    // The id is the name without its spaces, with Character added, while the visible name keeps
    // them. The links must go both ways: each of the two styles names the other's id.
    EXPECT_NE(styles.find("w:styleId=\"Heading1Character\"><w:name w:val=\"Heading 1 Character\"/><w:link "
                          "w:val=\"Heading1\"/>"),
              std::string::npos)
        << styles;
    EXPECT_NE(ReadPart(file, u"/word/document.xml").find("<w:pStyle w:val=\"Heading1\"/>"), std::string::npos);
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        std::ofstream(dir / "heading.py") << "import docx,sys\n"
                                             "d = docx.Document(sys.argv[1])\n"
                                             "print(d.paragraphs[0].style.name, d.styles['Heading 1 Character'].type)\n";
        FILE* p = popen(("/usr/bin/python3 '" + (dir / "heading.py").string() + "' '" + file.string() + "'").c_str(), "r");
        ASSERT_TRUE(p);
        // Room for one line, filled with zeros. Only the first line of output is read; an import
        // error goes to the error stream, so then there is no line and got is false.
        char line[256] = {};
        const bool got = fgets(line, sizeof line, p) != nullptr;
        pclose(p);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::string(line), "Heading 1 CHARACTER (2)\n");
    }
}

// Right-to-left text that is bold or italic by its complex-script toggles (bCs, iCs, as Word
// writes Arabic and Persian) comes back so: the save wrote b and i alone, which such text does
// not read, and it came back plain.
TEST_F(Export, ComplexScriptBoldAndItalicComeBack)
{
    const std::string rtl = "<w:rFonts w:cs=\"Arial\"/><w:rtl/>";
    // Three runs cover three ways: right-to-left text with both bold toggles, right-to-left text
    // with the complex-script italic alone, and plain left-to-right text with the ordinary bold
    // alone.
    const std::string body =
        P(R("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", rtl + "<w:b/><w:bCs/>") + R(" \xd8\xb9\xd9\x84\xdb\x8c", rtl + "<w:iCs/>") +
              R(" plain", "<w:b/>"),
          "<w:bidi/>");
    int result = -9;
    Doc doc = OpenParts(PackageParts{body, {}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    CTextBody* main = doc->GetMainBody();
    // The first word has four letters, so position 0 is in the bold run and position 5 in the
    // italic one, which starts with its space at 4. Both are asserted before the save, so that a
    // failure later points to the writer.
    ASSERT_EQ(main->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 1);
    ASSERT_EQ(main->GetFontStyleAt(5).GetEffect(GFontStyle::Italic), 1);
    // The name holds spaces and an Arabic letter, so the save and the later reads also have to
    // cope with such a path.
    const std::filesystem::path file = Save(doc.get(), "right to left \xd8\xb3.docx");
    const std::string xml = ReadPart(file, u"/word/document.xml");
    EXPECT_NE(xml.find("<w:b/><w:bCs/>"), std::string::npos) << xml;
    // The source had iCs alone, and both toggles are expected. The model keeps one italic effect,
    // so the writer gives both forms and the reader picks the one that fits the script.
    EXPECT_NE(xml.find("<w:i/><w:iCs/>"), std::string::npos) << xml;
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    EXPECT_EQ(Dump(back.get()), Dump(doc.get()));
}

// A list level's own label format comes back: its size (a 10 pt bullet in 9 pt paragraphs
// stood at 9 pt after a save, and its lines lower) and face, and its indents in the twips the
// file gave (a hanging 360 came back 357). Each label shows as it did.
TEST_F(Export, ListLevelLabelFormatsAndIndentsComeBack)
{
    // Two definitions with one level each: a bullet of 10 points in Courier New, and a bold number
    // of 14 points with a bracket. Neither size equals that of the paragraphs, so a label that
    // took its paragraph's size is noticed.
    const std::string numbering =
        Wrap("numbering", "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                          "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/><w:pPr><w:ind w:left=\"1440\" "
                          "w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>"
                          "<w:sz w:val=\"20\"/></w:rPr></w:lvl></w:abstractNum><w:abstractNum w:abstractNumId=\"3\">"
                          "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
                          "w:val=\"%1)\"/><w:pPr><w:ind w:left=\"1000\" w:hanging=\"500\"/></w:pPr><w:rPr><w:b/>"
                          "<w:sz w:val=\"28\"/></w:rPr></w:lvl></w:abstractNum>"
                          "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"2\"/></w:num>"
                          "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"3\"/></w:num>");
    // The size of 18 half points, 9 points, is given to the run and to the paragraph mark. A label
    // without a size of its own would follow the paragraph.
    auto item = [](const char* num, const char* text) {
        return P(R(text, "<w:sz w:val=\"18\"/>"), std::string("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"") + num +
                                                      "\"/></w:numPr><w:rPr><w:sz w:val=\"18\"/></w:rPr>");
    };
    int result = -9;
    Doc doc = OpenParts(PackageParts{item("5", "bullet") + item("6", "numbered"), {{"numbering", numbering}}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // Each label's size, boldness and face, and its paragraph's indents, as it shows.
    auto labels = [](CWDocument* d) {
        std::string out;
        CTextBody* b = d->GetMainBody();
        for (int pos = 0; pos < b->GetTextLength() - 3; ++pos)
            if (auto* label = static_cast<GList*>(b->GetListFieldAt(pos))) {
                SIZE size{};
                int ascent = 0;
                // The label's format is worked out only when it is measured, so m_fmtLabel can't
                // be read before this call. The size and ascent it returns aren't used.
                label->Measure(size, nullptr, ascent, 0); // resolves the label's format
                const GFontStyle& f = label->m_fmtLabel;
                const GParaStyle& para = b->GetParaFormatAt(pos);
                out += std::to_string(f.m_nSize) + " b" + std::to_string(f.GetEffect(GFontStyle::Bold)) + " " +
                       Utf8(f.GetFaceName()) + " L" + std::to_string(para.m_nLeftIndent.value) + " F" +
                       std::to_string(para.m_nFirstIndent.value) + "\n";
            }
        return out;
    };
    const std::string opened = labels(doc.get());
    // 10 points is 35.3 tenths of a millimetre, held as 35. The first number of the first line is
    // the bullet's size, so this shows that the import took the level's size and not the
    // paragraph's, which would be about 32.
    EXPECT_EQ(opened.substr(0, opened.find(' ')), "35");
    const std::filesystem::path file = Save(doc.get(), "list labels.docx");
    const std::string part = ReadPart(file, u"/word/numbering.xml");
    for (const char* want : {"<w:sz w:val=\"20\"/>", "w:left=\"1440\" w:hanging=\"360\"", "w:left=\"1000\" w:hanging=\"500\"",
                             "Courier New"})
        EXPECT_NE(part.find(want), std::string::npos) << want << "\n" << part;
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // Compares the labels as they show and not the definitions, so a change in how the levels are
    // written doesn't matter as long as the result is the same.
    EXPECT_EQ(labels(back.get()), opened) << part;
}

// A right-to-left table (bidiVisual) stays one: its first column stands at the right. It came
// back left to right, its columns mirrored.
TEST_F(Export, RightToLeftTablesComeBack)
{
    const std::string body = P(R("before")) +
                             "<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>"
                             "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" +
                             P(R("first")) + "</w:tc><w:tc>" + P(R("second")) + "</w:tc></w:tr></w:tbl>" + P(R("after"));
    // Prints for each table its own right-to-left flag and the direction of the paragraph it
    // stands in. The two are kept apart in the model, and the one bidiVisual element has to bring
    // back both.
    auto directions = [](CWDocument* d) {
        std::string out;
        CTextBody* main = d->GetMainBody();
        for (int i = 0; i < main->fields.GetCount(); ++i)
            if (auto* f = dynamic_cast<GFieldTable*>(main->fields[i]); f && f->m_pTable)
                out += std::to_string(int(f->m_pTable->m_bRightToLeft)) + " D" +
                       std::to_string(int(main->GetParaFormatAt(f->GetPos()).m_nDirection)) + " ";
        return out;
    };
    int result = -9;
    Doc doc = OpenParts(PackageParts{body, {}, {}}, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    // The 1 is the table's flag and D2 the paragraph's right-to-left direction, the same number
    // the dump uses. Exactly one table is expected, so an extra one would fail as well.
    ASSERT_EQ(directions(doc.get()), "1 D2 ");
    const std::filesystem::path file = Save(doc.get(), "right to left table.docx");
    // Checked in the file as well as in the model read back: the element is what other programs go
    // by to put the first column at the right.
    EXPECT_NE(ReadPart(file, u"/word/document.xml").find("<w:bidiVisual/>"), std::string::npos);
    EXPECT_EQ(SchemaFailures(file, dir), "");
    Doc back = Open(file, &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    EXPECT_EQ(directions(back.get()), "1 D2 ");
}
