// Where long runs of lines break onto the next page: the line tops add the lines' exact heights,
// so a page holds as many lines as their exact heights leave room for. Rounded one by one, a
// line of 40.2 units took 40 and a long page gained a line that belongs on the next.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

// The test font at 10 pt (35 units high whole, 35.3 as its lines add up); a page whose text area
// is 11310 twips (1995 units).
const std::string kSection = "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"12750\"/><w:pgMar w:top=\"720\" w:bottom=\"720\" "
                             "w:left=\"720\" w:right=\"720\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";

std::string Styles()
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>"
                            "<w:sz w:val=\"20\"/></w:rPr>";
    return Wrap("styles", "<w:docDefaults><w:rPrDefault>" + rPr + "</w:rPrDefault></w:docDefaults>");
}

class LinePages : public LayoutImport {
protected:
    // count paragraphs "line 1" … of one line each, with the paragraph settings pPr.
    Doc OpenLines(int count, const std::string& pPr)
    {
        std::string body;
        for (int i = 1; i <= count; ++i)
            body += "<w:p><w:pPr>" + pPr + "</w:pPr><w:r><w:t>line " + std::to_string(i) + "</w:t></w:r></w:p>";
        const std::filesystem::path file =
            WritePackage(dir / "lines.docx", PackageParts{body + kSection, {{"styles", Styles()}}, {}});
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        doc->LayoutAllBodies();
        return doc;
    }
};

// The dump's lines of page `page` that show "line N" for one of the numbers, with the heading.
std::string PageLines(const std::string& dump, int page, const std::vector<int>& numbers)
{
    const std::string heading = "page " + std::to_string(page) + "\n";
    size_t at = dump.find(heading);
    if (at == std::string::npos)
        return "no " + heading;
    std::string out = heading;
    for (at += heading.size(); at < dump.size() && dump.compare(at, 5, "page ") != 0;) {
        const size_t end = std::min(dump.find('\n', at), dump.size());
        const std::string line = dump.substr(at, end - at);
        const size_t name = line.rfind(" line ");
        for (int n : numbers)
            if (name != std::string::npos && line.substr(name) == " line " + std::to_string(n))
                out += line + "\n";
        at = end + 1;
    }
    return out;
}

TEST_F(LinePages, PagesBreakWhereTheExactLineHeightsEnd)
{
    struct Case {
        const char* name;
        std::string spacing; // attributes of the paragraphs' spacing
        int height;          // each line's own height
        int onFirstPage;     // lines on page 1
        std::string page1;   // lines 1, 10 and the page's last: top, edges, text
    };
    const Case cases[] = {
        // 10 pt stands for 35.28 (35 whole): lines of 35.3, 56 of them fill the page (the 56th
        // ends at 1976.8) and a 57th would end past it. Each of 35 had put 57 lines on it.
        {"single", "", 35, 56, "page 1\n  0 127-931 line 1\n  318 127-931 line 10\n  1942 127-931 line 56\n"},
        // 1.15 times 35.3 is 40.6: line 10 stands at 365.4, 49 lines end at 1989.4 and a 50th
        // would end at 2030, past the page. Whole units (40 each) had put 50 lines on it.
        {"1.15", " w:line=\"276\" w:lineRule=\"auto\"", 40, 49,
         "page 1\n  0 127-931 line 1\n  365 127-931 line 10\n  1949 127-931 line 49\n"},
        // An exact height of whole points adds up the height it was rounded from: 40 pt is 141
        // for 141.11, so line 10 stands at 1270 and line 14 at 1834 (whole units: 1269, 1833).
        {"exact", " w:line=\"800\" w:lineRule=\"exact\"", 141, 14,
         "page 1\n  0 127-931 line 1\n  1270 127-931 line 10\n  1834 127-931 line 14\n"},
        // 12 pt is 42 for 42.3 (in tenths): line 10 at 381, line 47 at 1945.8, 47 lines ending at
        // 1988 (whole units put line 47 at 1932, 14 higher).
        {"exact 12 pt", " w:line=\"240\" w:lineRule=\"exact\"", 42, 47,
         "page 1\n  0 127-931 line 1\n  381 127-931 line 10\n  1946 127-931 line 47\n"},
        // Space after of whole points adds up alike: 35.3 + 6 pt (21 for 21.2) is 56.5 a line,
        // line 10 at 508.5 and line 35 at 1921 (whole units: 504 and 1904).
        {"space after 6 pt", "", 56, 35,
         "page 1\n  0 127-931 line 1\n  509 127-931 line 10\n  1921 127-931 line 35\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = std::string(c.name) == "space after 6 pt" ? "120" : "0";
        Doc doc = OpenLines(80, "<w:spacing w:before=\"0\" w:after=\"" + after + "\"" + c.spacing + "/>");
        const std::string dump = LayoutDump(doc.get());
        EXPECT_EQ(doc->GetMainBody()->lines[0].height, c.height);
        EXPECT_EQ(PageLines(dump, 1, {1, 10, c.onFirstPage}), c.page1) << dump;
        EXPECT_EQ(PageLines(dump, 2, {c.onFirstPage + 1}),
                  "page 2\n  0 127-931 line " + std::to_string(c.onFirstPage + 1) + "\n");
    }
}

// Word lets the space after of a page's last paragraph run past the page's foot, where it is
// dropped: lines of 35.3 with 12 pt (42.3) after are 77.6 apart, and the 26th paragraph's line
// ends at 1975.3, its space after at 2017.6, past the page's 1995 (and the 10 it may run over).
// The program's own documents keep the whole height on the page: their lines of 35 are 77.3
// apart, and the 26th paragraph, ending at 1967.5 without its space after, goes on.
TEST_F(LinePages, ThePagesLastParagraphsSpaceAfterMayRunPastItsFoot)
{
    struct Case {
        const char* name;
        bool wordFile;
        std::string after; // the paragraphs' space after, twips
        int onFirstPage;   // lines on page 1
        std::string page1; // line 1 and the page's last
    };
    const Case cases[] = {
        {"12 pt after", true, "240", 26, "page 1\n  0 127-931 line 1\n  1940 127-931 line 26\n"},
        {"own document", false, "240", 25, "page 1\n  0 127-931 line 1\n  1855 127-931 line 25\n"},
        // 20 pt (70.6) after: 105.9 a line, the 19th's line ends at 1941.5 (its space after at
        // 2012.1); the 20th's would end at 2047.4 without it and goes on.
        {"20 pt after", true, "400", 19, "page 1\n  0 127-931 line 1\n  1906 127-931 line 19\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = OpenLines(40, "<w:spacing w:before=\"0\" w:after=\"" + c.after + "\"/>");
        if (!c.wordFile) {
            doc->ownHeaderHeights = 0;
            doc->LayoutAllBodies();
        }
        const std::string dump = LayoutDump(doc.get());
        EXPECT_EQ(PageLines(dump, 1, {1, c.onFirstPage}), c.page1) << dump;
        EXPECT_EQ(PageLines(dump, 2, {c.onFirstPage + 1}),
                  "page 2\n  0 127-931 line " + std::to_string(c.onFirstPage + 1) + "\n");
    }
}

// The text of the first line of the dump's page `page`.
std::string FirstLineOfPage(const std::string& dump, int page)
{
    const std::string heading = "page " + std::to_string(page) + "\n";
    const size_t at = dump.find(heading);
    if (at == std::string::npos)
        return "no " + heading;
    const size_t from = at + heading.size(), end = std::min(dump.find('\n', from), dump.size());
    const std::string line = dump.substr(from, end - from);
    const size_t text = line.find(' ', line.find_first_not_of(' ') + 1);
    return text == std::string::npos ? line : line.substr(line.find(' ', text + 1) + 1);
}

TEST_F(LinePages, WidowAndOrphanControlKeepsNoLineAloneAtAPageBreak)
{
    struct Case {
        const char* name;
        int before;         // one-line paragraphs before the long one (56 lines fill page 1)
        int lines;          // lines of the long paragraph, each ended by a line break
        std::string pPr;    // the long paragraph's settings
        std::string page2;  // the first line of page 2
    };
    const Case cases[] = {
        // Word's default: 2 of 3 lines fit, the third alone would head page 2, and the first
        // left alone at page 1's foot goes with it.
        {"widow of three", 54, 3, "", "long 1 / "},
        {"off", 54, 3, "<w:widowControl w:val=\"0\"/>", "long 3"},
        // Of 4 lines, 3 fit: the last takes the third along, 2 stay.
        {"widow of four", 53, 4, "", "long 3 / "},
        {"widow of four off", 53, 4, "<w:widowControl w:val=\"0\"/>", "long 4"},
        // One line fits: it goes on with the rest.
        {"orphan", 55, 3, "<w:widowControl/>", "long 1 / "},
        {"orphan off", 55, 3, "<w:widowControl w:val=\"0\"/>", "long 2 / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        for (int i = 1; i <= c.before; ++i)
            body += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr><w:r><w:t>line " + std::to_string(i) +
                    "</w:t></w:r></w:p>";
        body += "<w:p><w:pPr>" + c.pPr + "<w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr><w:r>";
        for (int k = 1; k <= c.lines; ++k)
            body += "<w:t>long " + std::to_string(k) + "</w:t>" + (k < c.lines ? "<w:br/>" : "");
        body += "</w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>";
        const std::filesystem::path file =
            WritePackage(dir / "widows.docx", PackageParts{body + kSection, {{"styles", Styles()}}, {}});
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        doc->LayoutAllBodies();
        const std::string dump = LayoutDump(doc.get());
        EXPECT_EQ(FirstLineOfPage(dump, 2), c.page2) << dump;
        // Saved and reopened, the control is what it was: off stays off though Word's is on.
        const std::filesystem::path saved = dir / "widows saved.docx";
        InstallDocxWriter();
        ASSERT_TRUE(doc->OnSaveDocument(saved.u16string().c_str()));
        CWDocument::docxWriter = nullptr;
        Doc back(new CWDocument);
        ASSERT_TRUE(back->OnOpenDocument(saved.u16string().c_str()));
        back->LayoutAllBodies();
        const std::string again = LayoutDump(back.get());
        EXPECT_EQ(FirstLineOfPage(again, 2), c.page2) << again;
    }
}

} // namespace

// A size given in points is measured at that size, not at the whole 0.1 mm it is kept in (10 pt
// is 35 for 35.28, 12 pt 42 for 42.33): the test font's "xxxx xxxx xxxx xxxx xxxx" is 11 em.
// At 10 pt the whole size's font measured 391, and lines held other words than Word's.
TEST_F(LinePages, TextMeasuresAtTheSizeTheFileGives)
{
    const struct {
        const char* halfPoints;
        double width; // 11 em at the exact size, 0.1 mm
    } cases[] = {{"20", 388.1}, {"24", 465.7}, {"21", 407.5}, {"40", 776.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.halfPoints) + " half points");
        const std::string body = std::string("<w:p><w:r><w:rPr><w:sz w:val=\"") + c.halfPoints +
                                 "\"/></w:rPr><w:t xml:space=\"preserve\">xxxx xxxx xxxx xxxx xxxx</w:t></w:r></w:p>";
        const std::filesystem::path file =
            WritePackage(dir / "sizes.docx", PackageParts{body + kSection, {{"styles", Styles()}}, {}});
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        doc->LayoutAllBodies();
        CTextBody* main = doc->GetMainBody();
        EXPECT_NEAR(main->MeasureSpan(0, 24, FALSE, nullptr, nullptr, -1).cx, c.width, 1.0);
        // The line's advances (hundredths) add up to the same.
        const LineRecord& line = main->lines[0];
        if (line.segments && line.segments->GetCount() > 0) {
            main->ComputeAdvances(0, 0);
            const INT* advances = (*line.segments)[0].advances;
            ASSERT_NE(advances, nullptr);
            double sum = 0;
            for (int i = 0; i < 24; ++i)
                sum += advances[i];
            EXPECT_NEAR(sum / 10.0, c.width, 1.0);
        }
    }
}

// Where a paragraph's text starts: after a list's label at the text indent, whatever script
// the text is in; between two scripts inside a line, a quarter of the size further on (the
// Asian/Latin spacing). The label of an East Asian item had taken that gap too, so its text
// stood a quarter em right of its Latin neighbours'.
TEST_F(LinePages, TextAfterAListLabelStartsAtTheIndentInEveryScript)
{
    const std::string numbering = Wrap(
        "numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                     "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/><w:lvlJc w:val=\"left\"/>"
                     "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                     "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
    const std::string item = "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
    const std::string body = "<w:p>" + item + "<w:r><w:t>xx</w:t></w:r></w:p>" + "<w:p>" + item +
                             "<w:r><w:t>\xE4\xB8\xAD\xE6\x96\x87</w:t></w:r></w:p>" +
                             "<w:p><w:r><w:t>xx\xE4\xB8\xAD\xE6\x96\x87</w:t></w:r></w:p>";
    const std::filesystem::path file = WritePackage(
        dir / "items.docx", PackageParts{body + kSection, {{"styles", Styles()}, {"numbering", numbering}}, {}});
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->lines.GetCount(), 4);
    // Each line's advances (hundredths), from its first character.
    auto advances = [&](int line) {
        std::vector<int> out;
        const LineRecord& l = main->lines[line];
        EXPECT_TRUE(l.segments && l.segments->GetCount() > 0);
        if (!l.segments || l.segments->GetCount() == 0)
            return out;
        main->ComputeAdvances(0, line);
        const INT* a = (*l.segments)[0].advances;
        for (int i = 0; a && i < main->lines[line + 1].start - l.start; ++i)
            out.push_back(a[i]);
        return out;
    };
    const std::vector<int> latin = advances(0), eastAsian = advances(1), mixed = advances(2);
    ASSERT_EQ(main->GetCharAt(main->lines[0].start), u'\x01');
    ASSERT_EQ(main->GetCharAt(main->lines[1].start), u'\x01');
    ASSERT_GE(latin.size(), 3u);
    ASSERT_GE(eastAsian.size(), 3u);
    ASSERT_GE(mixed.size(), 4u);
    // The labels reach the indent (360 twips past the first line's start: 63.5 units).
    EXPECT_NEAR(latin[0], 635, 10);
    EXPECT_EQ(eastAsian[0], latin[0]);
    // A quarter of the whole size (35 units): 8 units more for the second x, before the
    // ideographs.
    EXPECT_NEAR(mixed[1] - mixed[0], 80, 3);
}

// A note's own mark stands in the format of the run that holds it in the note (the note text's
// style; it is drawn raised in any case): left in the note body's first format, the mark made
// the first line of every note as tall as a line of a larger font.
TEST_F(LinePages, ANotesMarkTakesItsRunsFormat)
{
    const std::string font = "<w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/>";
    // Defaults of 14 pt; the notes' text 10 pt, single spaced; the mark raised.
    const std::string styles = Wrap(
        "styles", "<w:docDefaults><w:rPrDefault><w:rPr>" + font +
                      "<w:sz w:val=\"28\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"200\" "
                      "w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                      "<w:style w:type=\"paragraph\" w:styleId=\"NoteText\"><w:pPr><w:spacing w:after=\"0\" "
                      "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:style>"
                      "<w:style w:type=\"character\" w:styleId=\"NoteMark\"><w:rPr><w:vertAlign "
                      "w:val=\"superscript\"/></w:rPr></w:style>");
    const std::string notePara = "<w:pPr><w:pStyle w:val=\"NoteText\"/></w:pPr>";
    const std::string notes = Wrap(
        "footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                     "<w:footnote w:id=\"1\"><w:p>" + notePara +
                         "<w:r><w:rPr><w:rStyle w:val=\"NoteMark\"/></w:rPr><w:footnoteRef/></w:r>"
                         "<w:r><w:t xml:space=\"preserve\"> the note</w:t></w:r></w:p><w:p>" + notePara +
                         "<w:r><w:t>its second line</w:t></w:r></w:p></w:footnote>");
    const std::string body = "<w:p><w:r><w:t>text</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"NoteMark\"/></w:rPr>"
                             "<w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    const std::filesystem::path file =
        WritePackage(dir / "note.docx", PackageParts{body + kSection, {{"styles", styles}, {"footnotes", notes}}, {}});
    Doc doc(new CWDocument);
    ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    GField* reference = nullptr;
    for (int k = 0; k < main->fields.GetCount() && !reference; ++k)
        if (main->fields[k]->m_nKind == GField::FootNote)
            reference = main->fields[k];
    ASSERT_NE(reference, nullptr);
    CTextBody* note = reference->GetNoteBody();
    ASSERT_NE(note, nullptr);
    ASSERT_GE(note->lines.GetCount(), 3);
    ASSERT_EQ(note->GetCharAt(0), u'\x01');
    const GFontStyle& mark = note->GetFontStyleAt(0);
    EXPECT_EQ(mark.m_nSize, 35);
    // The second line 10 pt single (35 units); the mark's line as tall as its 10 pt mark makes
    // it (the object's own extent): in the note body's first format (12 pt) it was 48.
    EXPECT_EQ(note->lines[1].height, 35);
    EXPECT_LT(note->lines[0].height, 45);
    EXPECT_EQ(DumpChars(note, 0, note->lines[1].start), "[note] the note");
}
