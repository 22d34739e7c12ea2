// Word documents whose layout settings the import carries to the text: the default tab stops
// after a paragraph's own stops, the sections' page numbering the text cannot show.
#include "platform/mfcui/LeftOut.h"
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "apps/qvwrite/text/Frame.h"

#include <string>
#include <vector>

using namespace docxtest;

namespace {

std::string Styles(const std::string& headingPPr)
{
    return Wrap("styles", "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr>"
                          "<w:numPr><w:numId w:val=\"1\"/></w:numPr>" + headingPPr + "</w:pPr></w:style>");
}

// One list level "SECTION %1" whose own paragraph properties are levelPPr.
std::string Numbering(const std::string& levelPPr)
{
    return Wrap("numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                             "<w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Heading1\"/><w:lvlText w:val=\"SECTION %1\"/>"
                             "<w:lvlJc w:val=\"left\"/>" + levelPPr + "</w:lvl></w:abstractNum><w:num w:numId=\"1\">"
                             "<w:abstractNumId w:val=\"0\"/></w:num>");
}

// The positions (0.1 mm) of a paragraph's stops past `after`, at most `count` of them.
std::vector<int> StopsAfter(CTextBody* body, int para, int after, int count)
{
    std::vector<int> out;
    const TabStops& stops = body->GetParaStyle(para).m_tabs;
    for (int k = 0; k < TabStops::Count && int(out.size()) < count; ++k)
        if (stops[k].pos != TabStops::Free && stops[k].pos > after)
            out.push_back(stops[k].pos);
    return out;
}

} // namespace

// A paragraph's own tab stops (a list level's number stop) are followed by the default stops,
// every half inch where the settings name no distance, else at their distance: a number that
// ends past its own stop is followed by its tab to the next default stop ("SECTION 1" then
// "Introduction" a tab further; they were joined by a tab of no width).
TEST_F(Import, OwnTabStopsAreFollowedByTheDefaultStops)
{
    const std::string numberStop = "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"432\"/></w:tabs>"
                                   "<w:ind w:left=\"432\" w:hanging=\"432\"/></w:pPr>";
    const struct {
        const char* name;
        std::string settings, levelPPr;
        std::vector<int> stops; // past the number stop (76 = 432 twips)
    } cases[] = {
        {"a number stop, no distance named", "", numberStop, {127, 254, 381}},
        {"a number stop, a distance of a quarter inch", "<w:defaultTabStop w:val=\"360\"/>", numberStop, {126, 189, 252}},
        {"no stop of its own", "", "<w:pPr><w:ind w:left=\"432\" w:hanging=\"432\"/></w:pPr>", {127, 254, 381}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Introduction</w:t></w:r></w:p>";
        parts.related["styles"] = Styles("");
        parts.related["numbering"] = Numbering(c.levelPPr);
        if (!c.settings.empty())
            parts.related["settings"] = Wrap("settings", c.settings);
        Doc doc = OpenParts(parts);
        CTextBody* body = doc->GetMainBody();
        ASSERT_TRUE(body);
        EXPECT_EQ(StopsAfter(body, 0, 76, 3), c.stops);
    }
}

// The text numbers its pages 1, 2, 3 and on in one count: a section's own number format (lower
// roman) or a count that starts anew is named as left out where the document prints page
// numbers (a footer's page field, a contents field's entries), so that the print ends with
// status 1; a document that prints none names nothing. The numbers printed 3, 4, 6 where the
// file's results read iv, v, 2, and the print ended with status 0.
TEST_F(Import, SectionPageNumberingTheTextCannotShowIsNamed)
{
    auto sect = [](const std::string& pgNumType, bool last) {
        const std::string props = "<w:footerReference w:type=\"default\" r:id=\"{footer1}\"/>" + pgNumType;
        return last ? "<w:sectPr>" + props + "</w:sectPr>" : "<w:p><w:pPr><w:sectPr>" + props + "</w:sectPr></w:pPr></w:p>";
    };
    const std::string page = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText>"
                             "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r>"
                             "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    const std::string roman = "<w:pgNumType w:fmt=\"lowerRoman\"/>";
    const std::string restart = "<w:pgNumType w:start=\"1\"/>";
    const struct {
        const char* name;
        std::string first, second, footer;
        std::vector<std::u16string> named;
    } cases[] = {
        {"plain numbers", "", "", page, {}},
        {"the first section starts at 1", restart, "", page, {}},
        {"decimal numbers named", "<w:pgNumType w:fmt=\"decimal\"/>", "", page, {}},
        {"roman numbers", roman, "", page,
         {u"The page-number format of section 1 was left out: the pages are numbered 1, 2, 3 and on through the document."}},
        {"a count that starts anew", roman, restart, page,
         {u"The page-number format of section 1 and the page count that starts anew in section 2 were left out: the pages "
          u"are numbered 1, 2, 3 and on through the document."}},
        {"no page number printed", roman, restart, "<w:p><w:r><w:t>Footer</w:t></w:r></w:p>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = "<w:p><w:r><w:t>Front</w:t></w:r></w:p>" + sect(c.first, false) +
                         "<w:p><w:r><w:t>Main</w:t></w:r></w:p>" + sect(c.second, true);
        parts.headers["footer1"] = Wrap("ftr", c.footer);
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", parts).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        EXPECT_EQ(importer.ObjectsLeftOut(), c.named);
    }
}

// A contents field whose lines point at numbered headings, the first section's pages in lower
// roman and the second's counted anew from 1 (the file's results read iv and 2): with no page
// field in a footer the contents' page numbers alone name the numbering as left out, and the
// lines keep the tab between a heading's number and its text, as the heading does.
TEST_F(Import, ContentsPageNumbersNameTheSectionsNumbering)
{
    auto field = [](const std::string& instr, const std::string& result) {
        return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + instr +
               " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + result +
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    auto line = [&](const std::string& mark, const std::string& number, const std::string& text, const std::string& page) {
        return "<w:hyperlink w:anchor=\"" + mark + "\"><w:r><w:t>" + number + "</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>" +
               text + "</w:t></w:r><w:r><w:tab/></w:r>" + field("PAGEREF " + mark + " \\h", "<w:r><w:t>" + page + "</w:t></w:r>") +
               "</w:hyperlink>";
    };
    auto heading = [](const std::string& mark, int id, const std::string& text) {
        const std::string n = std::to_string(id);
        return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"" + n + "\" w:name=\"" + mark +
               "\"/><w:r><w:t>" + text + "</w:t></w:r><w:bookmarkEnd w:id=\"" + n + "\"/></w:p>";
    };
    const std::string stops = "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1320\"/><w:tab w:val=\"right\" "
                              "w:leader=\"dot\" w:pos=\"9350\"/></w:tabs></w:pPr>";
    const std::string footer = "<w:footerReference w:type=\"default\" r:id=\"{footer1}\"/>";
    PackageParts parts;
    parts.document =
        "<w:p>" + stops + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o "
        "\"1-3\" \\h \\z \\u </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        line("_Toc1", "SECTION 1", "Introduction", "iv") + "</w:p><w:p>" + stops +
        line("_Toc2", "SECTION 2", "Method", "2") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
        heading("_Toc1", 1, "Introduction") + "<w:p><w:pPr><w:sectPr>" + footer +
        "<w:pgNumType w:fmt=\"lowerRoman\"/></w:sectPr></w:pPr></w:p>" + heading("_Toc2", 2, "Method") + "<w:sectPr>" +
        footer + "<w:pgNumType w:start=\"1\"/></w:sectPr>";
    parts.headers["footer1"] = Wrap("ftr", "<w:p><w:r><w:t>Footer</w:t></w:r></w:p>");
    parts.related["styles"] = Styles("");
    parts.related["numbering"] = Numbering("<w:pPr><w:ind w:left=\"432\" w:hanging=\"432\"/></w:pPr>");
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", parts).u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    EXPECT_EQ(importer.ObjectsLeftOut(),
              std::vector<std::u16string>{u"The page-number format of section 1 and the page count that starts anew in "
                                          u"section 2 were left out: the pages are numbered 1, 2, 3 and on through the document."});
    CTextBody* body = doc->GetMainBody();
    std::u16string lines;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (auto* e = dynamic_cast<GFieldTOCEntry*>(body->fields[i]))
            lines += std::u16string(e->m_strText.View()) + u"|";
    EXPECT_EQ(lines, u"Introduction||Method||"); // each line's page entry is empty until laid out
    const std::u16string contents = u"\x1SECTION 1\t\x1\t\x1\rSECTION 2\t\x1\t\x1\r";
    EXPECT_EQ(body->GetText().substr(0, contents.size()), contents);
    const int headingPara = 2; // the list number ("SECTION 1") past its indent tabs on to a default stop
    EXPECT_EQ(body->GetText().substr(size_t(body->ParagraphStart(headingPara)), 13), u"\x1Introduction");
    EXPECT_FALSE(StopsAfter(body, headingPara, 76, 1).empty());
}

// A section's line grid (docGrid of type lines) gives the main text's lines of automatic
// spacing at least its pitch, that many pitches for wider spacing: a paragraph that keeps off
// the grid, lines of an exact height and a section without a grid type keep theirs. The pitch
// was ignored (8 pages where Word and LibreOffice print 10).
TEST_F(Import, TheSectionsLineGridSetsTheLinesHeight)
{
    const struct {
        const char* name;
        std::string grid, pPr;
        int height, rule; // the paragraph's least or exact height (0.1 mm) and its rule (0 none given)
    } cases[] = {
        {"on the grid", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>", "", 63, 1},
        {"one and a half lines", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>",
         "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", 95, 1},
        {"lines and characters", "<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"0\"/>", "", 55, 1},
        {"kept off the grid", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>", "<w:snapToGrid w:val=\"0\"/>", 0, 0},
        {"an exact height", "<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>",
         "<w:spacing w:line=\"200\" w:lineRule=\"exact\"/>", 35, 2},
        {"no grid type", "<w:docGrid w:linePitch=\"360\"/>", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = "<w:p><w:pPr>" + c.pPr + "</w:pPr><w:r><w:t>Text</w:t></w:r></w:p><w:sectPr>" + c.grid + "</w:sectPr>";
        Doc doc = OpenParts(parts);
        const GParaStyle& f = doc->GetMainBody()->GetParaStyle(0);
        EXPECT_EQ(f.m_nLineHeight.value, c.height);
        EXPECT_EQ(f.m_nLineRule, c.rule);
    }
}

// Indents given in hundredths of a character (as East Asian documents with a line grid give
// them) count the paragraph's font size a character and win over the same indent in twips; a
// character count of 0 leaves the twips. A hanging indent in characters was dropped with its twips
// too, so the paragraph's first line started at its left indent.
TEST_F(Import, IndentsInCharactersCountTheFontSize)
{
    const struct {
        const char* name;
        std::string ind, size;
        int left, first; // 0.1 mm
    } cases[] = {
        {"hanging in characters", "<w:ind w:leftChars=\"400\" w:left=\"840\" w:hangingChars=\"200\" w:hanging=\"420\"/>",
         "21", 148, 74},
        {"characters win over twips", "<w:ind w:leftChars=\"200\" w:left=\"100\" w:hangingChars=\"100\" w:hanging=\"50\"/>",
         "24", 85, 43},
        {"no characters, twips", "<w:ind w:left=\"720\" w:hangingChars=\"0\" w:hanging=\"360\"/>", "24", 127, 64},
        {"a first line in characters", "<w:ind w:firstLineChars=\"200\" w:firstLine=\"100\"/>", "24", 0, 85},
        {"no font size: ten points", "<w:ind w:hangingChars=\"100\" w:left=\"400\"/>", "", 71, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        const std::string rPr = c.size.empty() ? "" : "<w:rPr><w:sz w:val=\"" + c.size + "\"/></w:rPr>";
        parts.document = "<w:p><w:pPr>" + c.ind + rPr + "</w:pPr><w:r>" + rPr + "<w:t>Text</w:t></w:r></w:p>";
        if (!c.size.empty())
            parts.related["styles"] = Wrap("styles", "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"" + c.size +
                                                         "\"/></w:rPr></w:rPrDefault></w:docDefaults>");
        Doc doc = OpenParts(parts);
        const GParaStyle& f = doc->GetMainBody()->GetParaStyle(0);
        EXPECT_EQ(f.m_nLeftIndent.value, c.left);
        EXPECT_EQ(f.m_nFirstIndent.value, c.first);
    }
}

namespace {

std::string TestFontPara(const std::string& text, const std::string& before = "")
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/></w:rPr>";
    return "<w:p><w:pPr>" + rPr + "</w:pPr>" + before + "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r></w:p>";
}

} // namespace

// A floating VML text box placed above its paragraph by a negative offset (no reference named:
// the paragraph's), its text kept off its sides (topAndBottom): the lines of its paragraph and
// after it that it reaches down into move below it. They were set under the box (only a line
// the box's top fell inside moved).
TEST_F(LayoutImport, LinesABoxReachesFromAboveMoveBelowIt)
{
    const std::string box =
        "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "type=\"#_x0000_t202\" style=\"position:absolute;margin-left:0;margin-top:-36pt;width:144pt;height:72pt;"
        "z-index:1\"><v:textbox><w:txbxContent>" + TestFontPara("Box") + "</w:txbxContent></v:textbox>"
        "<w10:wrap type=\"topAndBottom\"/></v:shape></w:pict></w:r>";
    const std::string body = TestFontPara("The first line") + TestFontPara("the second line") +
                             TestFontPara("the third line") + TestFontPara("Anchor line", box) + TestFontPara("After") +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\"/></w:sectPr>";
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(WritePackage(dir / "box.docx", PackageParts{body, {}, {}}).u16string().c_str()));
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    RECT frame{};
    main->anchoredFrames[0]->GetPageRect(-1, frame, FALSE);
    const int bottom = frame.bottom - 254; // from the text's top
    ASSERT_GT(bottom, 0);
    for (int l = 0; l + 1 < main->lines.GetCount(); ++l) {
        const LineRecord& line = main->lines[l];
        const std::string text = DumpChars(main, line.start, main->lines[l + 1].start);
        if (text.find("Anchor") == std::string::npos && text.find("After") == std::string::npos)
            continue;
        // The letters (from the baseline less the face's ascent) stand below the box.
        EXPECT_GE(line.top + line.baseline - 28, bottom) << text;
    }
}

// A table cell's text box holds its words and pictures: a shape or another text box drawn in it
// is named as left out (it was dropped without a word, and the print ended with status 0); a box
// of words alone names nothing.
TEST_F(Import, DrawingsInACellsTextBoxAreNamedAsLeftOut)
{
    auto cellBox = [](const std::string& inside) {
        return "<w:tbl><w:tblGrid><w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:pict>"
               "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" type=\"#_x0000_t202\" style=\"position:absolute;"
               "margin-left:10pt;margin-top:5pt;width:150pt;height:60pt\"><v:textbox><w:txbxContent><w:p>" + inside +
               "<w:r><w:t>Words</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p></w:tc></w:tr></w:tbl>"
               "<w:p/>";
    };
    const std::string shape = "<w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
                              "width:40pt;height:20pt\" fillcolor=\"red\"/></w:pict></w:r>";
    const struct {
        const char* name;
        std::string body;
        std::vector<std::u16string> named;
    } cases[] = {
        {"words alone", cellBox(""), {}},
        {"a shape in the box", cellBox(shape),
         {u"1 drawing inside text boxes of table cells (shapes, text boxes, charts or objects) was left out: a table "
          u"cell's text box holds its words and pictures only."}},
        {"two shapes", cellBox(shape + shape),
         {u"2 drawings inside text boxes of table cells (shapes, text boxes, charts or objects) were left out: a table "
          u"cell's text box holds its words and pictures only."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = c.body;
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", parts).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        EXPECT_EQ(importer.ObjectsLeftOut(), c.named);
    }
}

// A picture whose relationship names no part of the package (or names none at all) cannot be
// drawn: it is named as left out, once for each reason (it was dropped without a word and the
// print ended with status 0); so is one whose part holds no picture.
TEST_F(Import, PicturesWithoutTheirPartAreNamedAsLeftOut)
{
    auto drawing = [](const std::string& id) {
        return "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
               "wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"p\"/>"
               "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic xmlns:pic=\"http://schemas."
               "openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/>"
               "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
               "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
               "</wp:inline></w:drawing></w:r></w:p>";
    };
    const std::string vml = "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:40pt;"
                            "height:20pt\"><v:imagedata r:id=\"rId99\"/></v:shape></w:pict></w:r></w:p>";
    const struct {
        const char* name;
        std::string body;
        unsigned reports;
    } cases[] = {
        {"a picture whose part holds no picture", drawing("{pic}"), 1},
        {"a DrawingML picture without its part", drawing("rId99"), 1},
        {"a VML picture without its part", vml, 1},
        {"both, for one reason", drawing("rId99") + vml, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = c.body + "<w:p/>";
        parts.headers["pic"] = "<x/>";
        Doc doc(new CWDocument);
        const unsigned before = qvmfc::ContentLeftOutCount();
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", parts).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        EXPECT_EQ(qvmfc::ContentLeftOutCount() - before, c.reports);
    }
}
