// Documents python3-docx writes, printed by `qvwrite /p` in a configuration of their own (no
// class registered beforehand), compared with what LibreOffice prints for them: the page count
// fields and the widths of table borders.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

const std::string kProgram = std::string(QV_BIN_DIR) + "/qvwrite";

bool Have(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class PrintFidelity : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!Have("/usr/bin/python3 -c 'import docx'") || !std::filesystem::exists("/usr/bin/pdftotext") ||
            !std::filesystem::exists(kProgram))
            GTEST_SKIP() << "python3-docx, /usr/bin/pdftotext or qvwrite is missing";
    }

    // Writes the document the python lines make from `d` (a docx.Document) as name.docx.
    void Make(const std::string& name, const std::string& lines)
    {
        std::ofstream(dir / "make.py") << "import sys, docx\n"
                                          "from docx.shared import Pt\n"
                                          "from docx.enum.text import WD_BREAK\n"
                                          << kPythonField
                                          << "d = docx.Document()\n"
                                          "d.styles['Normal'].font.name = 'Liberation Serif'\n"
                                       << lines << "d.save(sys.argv[1])\n";
        ASSERT_TRUE(Have("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + (dir / (name + ".docx")).string() + "'"));
    }

    // Prints name.docx with a configuration folder that nothing has registered anything in; the
    // print ends with `status` (1: what it left out was named).
    void Print(const std::string& name, int status = 0)
    {
        const std::filesystem::path home = dir / ("fresh-" + name);
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(home / sub);
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (home / "config").string() +
                                "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                                (home / "data").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() + "' ";
        const int ended = std::system((env + "'" + kProgram + "' /p " + name + ".docx >/dev/null 2>&1").c_str());
        ASSERT_EQ(WIFEXITED(ended) ? WEXITSTATUS(ended) : -1, status);
        ASSERT_TRUE(std::filesystem::exists(dir / (name + ".docx.pdf")));
    }

    // The PDF's words with their boxes, as the HTML of /usr/bin/pdftotext -bbox.
    std::string Boxes(const std::string& name)
    {
        const std::filesystem::path box = dir / (name + ".html");
        EXPECT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / (name + ".docx.pdf")).string() + "' '" + box.string() + "'"));
        std::ifstream in(box);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Where the first word `text` of Boxes() starts, in points; -1 when no word is that text.
    static double LeftOf(const std::string& html, const std::string& text)
    {
        const size_t word = html.find(">" + text + "</word>");
        if (word == std::string::npos)
            return -1.0;
        const size_t at = html.find("xMin=\"", html.rfind("<word", word));
        return std::stod(html.substr(at + 6));
    }

    // The PDF's pages as text, line ends dropped.
    std::vector<std::string> Pages(const std::string& name)
    {
        const std::filesystem::path txt = dir / (name + ".txt");
        EXPECT_TRUE(Have("/usr/bin/pdftotext '" + (dir / (name + ".docx.pdf")).string() + "' '" + txt.string() + "'"));
        std::ifstream in(txt);
        std::vector<std::string> pages(1);
        for (char c; in.get(c);) {
            if (c == '\f')
                pages.emplace_back();
            else if (c != '\n')
                pages.back().push_back(c);
        }
        if (pages.back().empty())
            pages.pop_back();
        return pages;
    }
};

} // namespace

// NUMPAGES arrives as a field cell, made by the field control: the program registers the control
// when the configuration lacks it and calculates the cells when it prints, so the count printed
// is the document's, not the 9 the file saved (or, without the control, the text it held).
TEST_F(PrintFidelity, PageCountFieldsPrintTheCountOfAFreshConfigurationsPrint)
{
    Make("count", "p = d.add_paragraph('Pages: ')\n"
                  "field(p, 'NUMPAGES')\n"
                  "p.add_run(' end')\n"
                  "f = d.sections[0].footer.paragraphs[0]\n"
                  "f.add_run('Total ')\n"
                  "field(f, 'NUMPAGES')\n"
                  "for i in (2, 3):\n"
                  "    d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)\n"
                  "    d.add_paragraph('page %d' % i)\n");
    Print("count");
    const std::vector<std::string> pages = Pages("count");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], "Pages: 3 endTotal 3");
    EXPECT_EQ(pages[1], "page 2Total 3");
    EXPECT_EQ(pages[2], "page 3Total 3");
}

// Python lines: run(parent, kind, text) appends a run holding a field character ('begin',
// 'separate', 'end'), an instruction ('instr'), words ('t') or a tab ('tab') to a paragraph or a
// hyperlink; result(p, instr, text) appends a complex field whose saved result is text.
const char* kPythonRuns = "def run(parent, kind, text=None):\n"
                          "    r = OxmlElement('w:r'); (parent._p if hasattr(parent, '_p') else parent).append(r)\n"
                          "    if kind == 'instr':\n"
                          "        e = OxmlElement('w:instrText'); e.set(qn('xml:space'), 'preserve'); e.text = text\n"
                          "    elif kind == 't':\n"
                          "        e = OxmlElement('w:t'); e.set(qn('xml:space'), 'preserve'); e.text = text\n"
                          "    elif kind == 'tab':\n"
                          "        e = OxmlElement('w:tab')\n"
                          "    else:\n"
                          "        e = OxmlElement('w:fldChar'); e.set(qn('w:fldCharType'), kind)\n"
                          "    r.append(e)\n"
                          "def result(p, instr, text):\n"
                          "    run(p, 'begin'); run(p, 'instr', ' ' + instr + ' '); run(p, 'separate')\n"
                          "    if text: run(p, 't', text)\n"
                          "    run(p, 'end')\n";

// A contents field's lines hold the heading's words, a tab to a right stop with a dot leader and
// a page reference, with or without a hyperlink around them (\h): each line prints its words,
// its leader and the page its heading is on. A table of figures without entries prints the line
// its result holds. The lines without hyperlinks printed their page numbers alone, and the
// table of figures nothing.
TEST_F(PrintFidelity, ContentsLinesPrintTheirWordsLeadersAndPages)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "plain");
        const std::string name = linked ? "linked" : "plain";
        Make(name, std::string(kPythonRuns) + "from docx.enum.text import WD_TAB_ALIGNMENT, WD_TAB_LEADER\n"
                   "from docx.shared import Inches\n"
                   "linked = " + (linked ? "True" : "False") + "\n"
                   "heads = [('Alpha chapter', '_Toc100', 1), ('Beta section', '_Toc101', 2)]\n"
                   "d.add_paragraph('Contents')\n"
                   "for i, (text, mark, level) in enumerate(heads):\n"
                   "    p = d.add_paragraph()\n"
                   "    p.paragraph_format.tab_stops.add_tab_stop(Inches(6), WD_TAB_ALIGNMENT.RIGHT, WD_TAB_LEADER.DOTS)\n"
                   "    if i == 0:\n"
                   "        run(p, 'begin'); run(p, 'instr', ' TOC \\\\o \"1-3\" %s\\\\z \\\\u ' % ('\\\\h ' if linked else ''))\n"
                   "        run(p, 'separate')\n"
                   "    line = p\n"
                   "    if linked:\n"
                   "        line = OxmlElement('w:hyperlink'); line.set(qn('w:anchor'), mark); p._p.append(line)\n"
                   "    run(line, 't', text); run(line, 'tab')\n"
                   "    result(line, 'PAGEREF %s \\\\h' % mark, '9')\n"
                   "run(d.add_paragraph(), 'end')\n"
                   "result(d.add_paragraph(), 'TOC \\\\h \\\\z \\\\c \"Figure\"', 'No table of figures entries found.')\n"
                   "for i, (text, mark, level) in enumerate(heads):\n"
                   "    if i: d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)\n"
                   "    h = d.add_heading(text, level)\n"
                   "    b = OxmlElement('w:bookmarkStart'); b.set(qn('w:id'), mark[4:]); b.set(qn('w:name'), mark)\n"
                   "    h._p.insert(1, b)\n");
        Print(name);
        const std::vector<std::string> pages = Pages(name);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(std::regex_search(pages[0], std::regex("^ContentsAlpha chapter \\.{20,} 1Beta section \\.{20,} 2"
                                                           "No table of figures entries found\\.Alpha chapter$")))
            << pages[0];
        EXPECT_EQ(pages[1], "Beta section");
    }
}

// Fields whose value the document does not hold (its properties, dates it has no record of, a
// property the package names) print the result the file saved: they printed #N/A, a bare serial
// number, the user's name for the author, or nothing. A date field without a picture keeps its
// result too.
TEST_F(PrintFidelity, FieldsTheDocumentCannotComputePrintTheirSavedResult)
{
    const struct {
        const char* label;
        const char* instruction;
        const char* saved;
    } cases[] = {
        {"Last update", "SAVEDATE \\\\@ \"MMMM d, yyyy\"", "May 1, 2017"},
        {"Printed", "PRINTDATE \\\\@ \"MMMM d, yyyy\"", "June 2, 2018"},
        {"Made", "CREATEDATE", "July 3, 2019"},
        {"Today", "DATE", "August 4, 2020"},
        {"Author", "AUTHOR", "Ann Writer"},
        {"Title", "TITLE \\\\* MERGEFORMAT", "Grand Plan"},
        {"Client", "DOCPROPERTY \"Client\" \\\\* MERGEFORMAT", "Acme Widgets"},
        {"Editor", "LASTSAVEDBY", "Bo Editor"},
    };
    std::string lines = kPythonRuns;
    std::string expected;
    for (const auto& c : cases) {
        lines += std::string("p = d.add_paragraph('") + c.label + ": ')\nresult(p, '" + c.instruction + "', '" + c.saved +
                 "')\n";
        expected += std::string(c.label) + ": " + c.saved;
    }
    Make("saved", lines);
    Print("saved");
    const std::vector<std::string> pages = Pages("saved");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], expected);
}

// A 1 pt single border (0.3 mm as the table keeps it) prints 9 pixels wide at the printer's 600
// dpi (1.08 pt; LibreOffice prints 0.96 to 1.02 pt), outer and inner sides alike: each pixel line
// of a strip had been widened to the 4 pixels a lone hairline gets on paper (12 pixels, 1.44 pt).
TEST_F(PrintFidelity, OnePointTableBordersPrintNinePrinterPixelsWide)
{
    if (!std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "/usr/bin/pdftoppm is missing";
    Make("borders", "t = d.add_table(rows=2, cols=2)\n"
                    "b = OxmlElement('w:tblBorders')\n"
                    "for s in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'):\n"
                    "    e = OxmlElement('w:' + s)\n"
                    "    for k, v in (('val', 'single'), ('sz', '8'), ('space', '0'), ('color', '000000')):\n"
                    "        e.set(qn('w:' + k), v)\n"
                    "    b.append(e)\n"
                    "t._tbl.tblPr.append(b)\n"
                    "t.cell(0, 0).text = 'Left'\n"
                    "t.cell(0, 1).text = 'Right'\n");
    Print("borders");
    // The middle of the first row, from the bounding box of its first word.
    const std::filesystem::path box = dir / "borders.html";
    ASSERT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / "borders.docx.pdf").string() + "' '" + box.string() + "'"));
    std::ifstream boxIn(box);
    const std::string html((std::istreambuf_iterator<char>(boxIn)), std::istreambuf_iterator<char>());
    const size_t word = html.find(">Left</word>");
    ASSERT_NE(word, std::string::npos);
    const size_t open = html.rfind("<word", word);
    auto attribute = [&](const char* name) {
        const size_t at = html.find(std::string(name) + "=\"", open);
        return at < word ? std::stod(html.substr(at + std::string(name).size() + 2)) : -1.0;
    };
    const int y = int((attribute("yMin") + attribute("yMax")) / 2 * 600 / 72);
    ASSERT_GT(y, 0);
    // One pixel row across the page at 600 dpi.
    const std::filesystem::path strip = dir / "row";
    ASSERT_TRUE(Have("/usr/bin/pdftoppm -r 600 -gray -f 1 -l 1 -singlefile -x 0 -y " + std::to_string(y) +
                     " -W 5100 -H 1 '" + (dir / "borders.docx.pdf").string() + "' '" + strip.string() + "'"));
    std::ifstream in(strip.string() + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<char> row(size_t(w > 0 ? w : 0));
    in.read(row.data(), std::streamsize(row.size()));
    // Dark runs from the left: the outer side, the letters of "Left", the inner side, ...
    std::vector<std::pair<int, int>> runs; // start, width in pixels
    for (int x = 0, start = -1; x <= w; ++x) {
        const bool dark = x < w && static_cast<unsigned char>(row[size_t(x)]) < 128;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            runs.emplace_back(start, x - start);
            start = -1;
        }
    }
    ASSERT_GE(runs.size(), 3u);
    const int textStart = int(attribute("xMin") * 600 / 72);
    const int textEnd = int(attribute("xMax") * 600 / 72);
    EXPECT_LT(runs.front().first, textStart);
    EXPECT_EQ(runs.front().second, 9) << "the outer left side";
    // The first run past the word is the side both cells share.
    for (const auto& [start, width] : runs)
        if (start > textEnd + 4) {
            EXPECT_EQ(width, 9) << "the inner side at pixel " << start;
            break;
        }
    EXPECT_EQ(runs.back().second, 9) << "the outer right side";
}

// A table's cell text lines up with the text beside it, and an indented table's with its
// tblInd, where LibreOffice prints them (90.1 pt and 126.1 pt from the left edge, the margin at
// 90 pt); they stood 3.6 pt further right, the table's edge at the margin.
TEST_F(PrintFidelity, TableCellTextLinesUpWithTheMarginAndTheIndent)
{
    Make("indent", "d.add_paragraph('Before')\n"
                   "for ind, text in ((None, 'Plain'), ('720', 'Indented')):\n"
                   "    t = d.add_table(rows=1, cols=2)\n"
                   "    t.style = d.styles['Table Grid']\n"
                   "    if ind:\n"
                   "        e = OxmlElement('w:tblInd'); e.set(qn('w:w'), ind); e.set(qn('w:type'), 'dxa')\n"
                   "        t._tbl.tblPr.append(e)\n"
                   "    t.cell(0, 0).text = text\n"
                   "    d.add_paragraph('After')\n");
    Print("indent");
    const std::string html = Boxes("indent");
    auto left = [&](const std::string& text) { return LeftOf(html, text); };
    EXPECT_NEAR(left("Before"), 90.1, 0.5);
    EXPECT_NEAR(left("Plain"), 90.1, 0.5);
    EXPECT_NEAR(left("Indented"), 126.1, 0.5);
}

// A table wider than the text area (three columns of 2.6 in between margins 6.5 in apart)
// stands out of it by its alignment, where LibreOffice prints it: a centred one by half the
// 93.6 pt on each side (its first cell's text at 30.7 pt), a right-aligned one by all of it at the
// left (its second cell's at 171.1 pt), a left-aligned one at the right. Centred and
// right-aligned ones stood at the left margin, running off the page at the right.
TEST_F(PrintFidelity, TablesWiderThanTheTextStandOutByTheirAlignment)
{
    Make("wide", "from docx.shared import Inches\n"
                 "s = d.sections[0]\n"
                 "s.left_margin = s.right_margin = Inches(1)\n"
                 "for name, align in (('L', 0), ('C', 1), ('R', 2)):\n"
                 "    d.add_paragraph('Before' + name)\n"
                 "    t = d.add_table(rows=1, cols=3)\n"
                 "    t.style = d.styles['Table Grid']\n"
                 "    t.alignment = align\n"
                 "    t.autofit = False\n"
                 "    for i, c in enumerate(t.columns):\n"
                 "        c.width = Inches(2.6)\n"
                 "        t.cell(0, i).width = Inches(2.6)\n"
                 "        t.cell(0, i).text = name + str(i + 1)\n");
    Print("wide");
    const std::string html = Boxes("wide");
    auto left = [&](const std::string& text) { return LeftOf(html, text); };
    EXPECT_NEAR(left("BeforeC"), 72.1, 1.0);
    EXPECT_NEAR(left("L1"), 72.1, 1.0);
    EXPECT_NEAR(left("C1"), 30.7, 1.0);
    EXPECT_NEAR(left("C3"), 405.1, 1.0);
    EXPECT_NEAR(left("R2"), 171.1, 1.0);
}

// A right-to-left paragraph prints from the right margin (where a right-aligned paragraph ends)
// with its words in reading order (the Hebrew word written after "Alpha" stands left of it), and
// a right-to-left table with its first column at the right, as LibreOffice prints them; a plain
// paragraph stays at the left.
TEST_F(PrintFidelity, RightToLeftParagraphsAndTablesStandFromTheRight)
{
    Make("rtl", "p = d.add_paragraph('Alpha ')\n"
                "p.add_run('\\u05e9\\u05dc\\u05d5\\u05dd')\n"
                "p._p.get_or_add_pPr().append(OxmlElement('w:bidi'))\n"
                "d.add_paragraph('Plain')\n"
                "d.add_paragraph('Edge').alignment = 2\n"
                "t = d.add_table(rows=1, cols=2)\n"
                "t.cell(0, 0).text = 'First'\n"
                "t.cell(0, 1).text = 'Second'\n"
                "pr = t._tbl.tblPr\n"
                "w = pr.find(qn('w:tblW'))\n"
                "(w.addprevious if w is not None else pr.append)(OxmlElement('w:bidiVisual'))\n");
    Print("rtl");
    const std::filesystem::path box = dir / "rtl.html";
    ASSERT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / "rtl.docx.pdf").string() + "' '" + box.string() + "'"));
    std::ifstream boxIn(box);
    const std::string html((std::istreambuf_iterator<char>(boxIn)), std::istreambuf_iterator<char>());
    struct Word {
        std::string text;
        double left, right;
    };
    std::vector<Word> words;
    for (size_t at = html.find("<word"); at != std::string::npos; at = html.find("<word", at + 1)) {
        auto number = [&](const char* name) {
            const size_t v = html.find(std::string(name) + "=\"", at);
            return std::stod(html.substr(v + std::string(name).size() + 2));
        };
        const size_t text = html.find('>', at) + 1;
        words.push_back({html.substr(text, html.find("</word>", text) - text), number("xMin"), number("xMax")});
    }
    auto find = [&](auto&& match) {
        for (const Word& w : words)
            if (match(w.text))
                return w;
        return Word{"", -1, -1};
    };
    auto named = [&](const char* name) { return find([&](const std::string& t) { return t == name; }); };
    const Word alpha = named("Alpha"), plain = named("Plain"), edge = named("Edge"), first = named("First"),
               second = named("Second");
    const Word hebrew = find([](const std::string& t) { return !t.empty() && static_cast<unsigned char>(t[0]) == 0xD7; });
    ASSERT_GE(alpha.left, 0) << html;
    ASSERT_GE(hebrew.left, 0) << html;
    // The right-to-left paragraph ends where a right-aligned one does.
    ASSERT_GE(edge.left, 0) << html;
    EXPECT_NEAR(alpha.right, edge.right, 1.5);
    EXPECT_LT(hebrew.right, alpha.left);
    EXPECT_NEAR(plain.left, 90.1, 0.5);
    ASSERT_GE(first.left, 0) << html;
    ASSERT_GE(second.left, 0) << html;
    // Two equal columns across the text area: the first in its right half.
    EXPECT_GT(first.left, second.left + 100);
    EXPECT_GT(first.left, (plain.left + edge.right) / 2);
}

// Text in a font the machine lacks, of a script the stand-in fonts lack (ideographs), prints in
// a font that has it: the PDF holds the words; ruby prints its base text (its guide, left out,
// is named and the print ends with status 1).
TEST_F(PrintFidelity, IdeographsPrintInAFontThatHasThem)
{
    Make("cjk", "p = d.add_paragraph()\n"
                "r = p.add_run('\\u6771\\u4eac \\u4e2d\\u6587')\n"
                "r.font.name = 'MS Mincho'\n"
                "ruby = OxmlElement('w:ruby')\n"
                "for part, text in (('w:rt', '\\u3068\\u3046'), ('w:rubyBase', '\\u5927\\u962a')):\n"
                "    e = OxmlElement(part); run = OxmlElement('w:r'); t = OxmlElement('w:t'); t.text = text\n"
                "    run.append(t); e.append(run); ruby.append(e)\n"
                "r = OxmlElement('w:r'); r.append(ruby); p._p.append(r)\n");
    Print("cjk", 1);
    const std::vector<std::string> pages = Pages("cjk");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "\xE6\x9D\xB1\xE4\xBA\xAC \xE4\xB8\xAD\xE6\x96\x87\xE5\xA4\xA7\xE9\x98\xAA");
}

// FILENAME shows the name of the file printed (with its folder only under \p), as other programs
// print it, not the name the file saved: it became a cell asking the framework for the file
// name, which knows none for a document the DOCX reader read, and printed nothing.
TEST_F(PrintFidelity, FileNameFieldsPrintTheNameOfTheFilePrinted)
{
    Make("named", "p = d.add_paragraph('Simple ')\n"
                  "f = OxmlElement('w:fldSimple')\n"
                  "f.set(qn('w:instr'), ' FILENAME \\\\* MERGEFORMAT ')\n"
                  "r = OxmlElement('w:r'); t = OxmlElement('w:t'); t.text = 'saved.docx'; r.append(t); f.append(r)\n"
                  "p._p.append(f)\n"
                  "field(d.add_paragraph('Complex '), 'FILENAME')\n");
    Print("named");
    const std::vector<std::string> pages = Pages("named");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "Simple named.docxComplex named.docx");
}

// A HYPERLINK field prints the words of its result, as Word and LibreOffice print it; it printed
// its target (an address in place of the link's words).
TEST_F(PrintFidelity, HyperlinkFieldsPrintTheirWords)
{
    Make("link", "p = d.add_paragraph('See ')\n"
                 "for kind in ('begin', 'instr', 'separate', 'text', 'end'):\n"
                 "    r = p.add_run()\n"
                 "    if kind == 'instr':\n"
                 "        e = OxmlElement('w:instrText'); e.text = ' HYPERLINK \"http://example.com/page\" '\n"
                 "    elif kind == 'text':\n"
                 "        e = OxmlElement('w:t'); e.text = 'the site'\n"
                 "    else:\n"
                 "        e = OxmlElement('w:fldChar'); e.set(qn('w:fldCharType'), kind)\n"
                 "    r._r.append(e)\n"
                 "p.add_run(' today')\n");
    Print("link");
    const std::vector<std::string> pages = Pages("link");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "See the site today");
}

// A header's and a footer's text stand at the distances the section gives from the page's
// edges, the footer's last line ending there, as Word and LibreOffice print them: both stood
// 12.7 mm from the text area whatever the distances, so this footer's text printed below its
// own frame, near the paper's edge.
TEST_F(PrintFidelity, HeadersAndFootersStandAtTheirDistancesFromTheEdges)
{
    Make("edges", "from docx.shared import Mm\n"
                  "s = d.sections[0]\n"
                  "s.page_height = Mm(297); s.top_margin = Mm(40); s.bottom_margin = Mm(40)\n"
                  "s.header_distance = Mm(20); s.footer_distance = Mm(30)\n"
                  "s.header.paragraphs[0].text = 'Head'\n"
                  "s.footer.paragraphs[0].text = 'Foot'\n"
                  "d.add_paragraph('Body')\n");
    Print("edges");
    const std::filesystem::path box = dir / "edges.html";
    ASSERT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / "edges.docx.pdf").string() + "' '" + box.string() + "'"));
    std::ifstream boxIn(box);
    const std::string html((std::istreambuf_iterator<char>(boxIn)), std::istreambuf_iterator<char>());
    auto edge = [&](const std::string& text, const char* name) {
        const size_t word = html.find(">" + text + "</word>");
        if (word == std::string::npos)
            return -1.0;
        const size_t at = html.find(std::string(name) + "=\"", html.rfind("<word", word));
        return std::stod(html.substr(at + std::string(name).size() + 2));
    };
    constexpr double mm = 72 / 25.4;
    // The header's first line a little below 20 mm, the footer's last line ending a little
    // above 277 mm (the words' boxes hold their ascent and descent).
    EXPECT_NEAR(edge("Head", "yMin"), 20 * mm + 1, 2.5);
    EXPECT_NEAR(edge("Foot", "yMax"), (297 - 30) * mm - 1, 2.5);
    EXPECT_LT(edge("Foot", "yMax"), (297 - 30) * mm);
}

// A header whose picture reaches below the top margin pushes the printed text down to its foot
// on a page without notes too: the whole layout laid the main text out before the headers, in
// the text area their earlier heights gave, and the picture printed over the text.
TEST_F(PrintFidelity, AHeaderPictureBelowTheMarginPushesTheTextDown)
{
    const std::filesystem::path png = dir / "tall.png";
    if (!Have("/usr/bin/convert -size 40x60 xc:'#3060c0' '" + png.string() + "'"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    Make("headpicture", "from docx.shared import Inches\n"
                        "s = d.sections[0]\n"
                        "s.top_margin = Inches(1); s.header_distance = Inches(0.5)\n"
                        "s.header.paragraphs[0].add_run().add_picture('" + png.string() + "', height=Inches(1.5))\n"
                        "d.add_paragraph('Body')\n");
    Print("headpicture");
    const std::filesystem::path box = dir / "headpicture.html";
    ASSERT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / "headpicture.docx.pdf").string() + "' '" + box.string() + "'"));
    std::ifstream boxIn(box);
    const std::string html((std::istreambuf_iterator<char>(boxIn)), std::istreambuf_iterator<char>());
    const size_t word = html.find(">Body</word>");
    ASSERT_NE(word, std::string::npos) << html;
    const size_t at = html.find("yMin=\"", html.rfind("<word", word));
    const double top = std::stod(html.substr(at + 6));
    // The picture ends 2 inches (144 pt) from the page's top; the text's first line just below.
    EXPECT_GE(top, 144);
    EXPECT_LT(top, 144 + 20);
}

// A footer is laid out once for all pages, with the last page's number in its page fields: on
// page 1 of 12, "Page 1 of 12" kept the room of "12" (a gap after the 1) and stood off its right
// tab or its centre. Each page's line takes its own number's width, as LibreOffice prints it.
TEST_F(PrintFidelity, PageNumbersInAFooterTakeTheirOwnPagesWidth)
{
    struct Case {
        const char* name;
        const char* format; // python lines that format the footer's paragraph f
        bool rightAligned;  // its words end at one place; else they stand round one middle
    };
    const Case cases[] = {
        {"righttab", "from docx.shared import Mm\nfrom docx.enum.text import WD_TAB_ALIGNMENT\n"
                     "f.paragraph_format.tab_stops.add_tab_stop(Mm(150), WD_TAB_ALIGNMENT.RIGHT)\n"
                     "f.add_run('Foot\\t\\t')\n", // past the Footer style's centre stop
         true},
        {"centred", "from docx.enum.text import WD_ALIGN_PARAGRAPH\nf.alignment = WD_ALIGN_PARAGRAPH.CENTER\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.name, std::string("f = d.sections[0].footer.paragraphs[0]\n") + c.format +
                         "f.add_run('Page ')\n"
                         "field(f, 'PAGE')\n"
                         "f.add_run(' of 12')\n"
                         "d.add_paragraph('first')\n"
                         "for i in range(11):\n"
                         "    d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)\n");
        Print(c.name);
        const std::filesystem::path box = dir / (std::string(c.name) + ".html");
        ASSERT_TRUE(Have("/usr/bin/pdftotext -bbox '" + (dir / (std::string(c.name) + ".docx.pdf")).string() + "' '" +
                         box.string() + "'"));
        std::ifstream boxIn(box);
        const std::string html((std::istreambuf_iterator<char>(boxIn)), std::istreambuf_iterator<char>());
        // The left and right edges of the page's footer words "Page", N, "of" and "12".
        auto edges = [&](int page) {
            size_t at = 0;
            for (int p = 0; p < page && at != std::string::npos; ++p)
                at = html.find("<page ", at + 1);
            std::vector<double> out;
            const size_t words = html.find(">Page</word>", at);
            if (at == std::string::npos || words == std::string::npos)
                return out;
            for (size_t w = html.rfind("<word", words); w != std::string::npos && out.size() < 8;
                 w = html.find("<word", w + 1)) {
                for (const char* name : {"xMin=\"", "xMax=\""}) {
                    const size_t v = html.find(name, w);
                    out.push_back(std::stod(html.substr(v + 6)));
                }
            }
            return out;
        };
        const std::vector<double> first = edges(1), last = edges(12);
        ASSERT_EQ(first.size(), 8u) << html;
        ASSERT_EQ(last.size(), 8u) << html;
        // The space after the number is a space on both pages.
        EXPECT_NEAR(first[4] - first[3], last[4] - last[3], 0.5);
        // The shorter line starts further right, and ends where the longer one ends (a right
        // tab) or as far short of it as it starts after it (centred).
        EXPECT_GT(first[0], last[0] + 2);
        if (c.rightAligned)
            EXPECT_NEAR(first[7], last[7], 0.5);
        else
            EXPECT_NEAR(first[0] - last[0], last[7] - first[7], 0.5);
    }
}
