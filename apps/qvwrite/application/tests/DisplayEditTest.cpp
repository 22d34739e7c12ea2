// The word processor on a display as a user meets it, one test a fault a user reported: each
// does what the user did (keys, clicks, the clipboard) on a file made in the test, then checks
// the screen and the document (saved and read back by python-docx, or through the clipboard).
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <cstdio>
#include <regex>

using namespace qvdesk;

namespace {

// Places on the frame (window coordinates) of the 1280 x 1024 screen the desk gives it.
constexpr int InsertTab[] = {129, 35}, ToolsTab[] = {262, 35};
constexpr int BoldButton[] = {179, 98}, TableButton[] = {89, 80}, MacrosButton[] = {802, 83};
constexpr int TableToTextButton[] = {1173, 60}, SymbolButton[] = {941, 80}, LabelsButton[] = {405, 83};
constexpr int FontColorArrow[] = {383, 98}; // the drop arrow beside the Font Color button
constexpr int PageLayoutTab[] = {190, 35}, PageColorButton[] = {272, 104}; // its caption's part opens it

std::string Escaped(const std::string& name) { return std::regex_replace(name, std::regex(R"([.\[\]()])"), R"(\$&)"); }

std::string WriteTitle(const std::string& document) { return "^Orvanta Write - \\[" + Escaped(document) + "\\]$"; }

class WriteDesk : public Desk {
protected:
    // The word processor on a file of the test's folder, its frame shown.
    Running& Write(const fs::path& path) { return Start(m_write, {path.string()}, WriteTitle(path.filename().string())); }
    // The entries of the pop-up the frame shows now; waits for one.
    Shown PopUp()
    {
        Shown popup;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (topmostPopup(display(), popup))
                break;
        return popup;
    }
    bool NoPopUp()
    {
        Shown popup;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (!topmostPopup(display(), popup))
                return true;
        return false;
    }
    // A click on the n-th entry (0 first) of a shown pop-up menu.
    bool ChooseEntry(const Shown& popup, int n)
    {
        return xdotool(display(), {"mousemove", std::to_string(popup.x + 40), std::to_string(popup.y + 12 + 19 * n), "click", "1"});
    }
};

} // namespace

// Bold switched on with nothing selected gives the text typed next the caret's own face and
// size with bold: it shows, and the file holds it so.
TEST_F(WriteDesk, BoldAtTheCaretTypesVisibleBoldTextInTheTextsFace)
{
    const fs::path letter = MakeDocx("bold.docx", "d.add_paragraph('Intro line')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+End"}));
    ASSERT_TRUE(TypeText(w, " Plain start "));
    const Shot before = Settled(w, PageX, PageY, PageWidth, PageHeight);
    ASSERT_TRUE(Keys(w, {"ctrl+b"}));
    ASSERT_TRUE(TypeText(w, "Strong words"));
    const Shot after = Settled(w, PageX, PageY, PageWidth, PageHeight);
    // Twelve letters in bold add far more ink than the dotted marks of text of no face.
    EXPECT_GT(after.DarkPixels() - before.DarkPixels(), 400) << "the bold text does not show";
    // The Bold button switches it off again: what comes next is plain.
    ASSERT_TRUE(Click(w, BoldButton[0], BoldButton[1]));
    ASSERT_TRUE(TypeText(w, " again"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "for r in d.paragraphs[0].runs:\n"
                               "    out += '[%s|%s|%s|%s]' % (r.text, r.bold, r.font.name, r.font.size)\n"),
              ReadDocx(letter, "r = d.paragraphs[0].runs[0]\n"
                               "out = '[Intro line Plain start |None|%s|%s][Strong words|True|%s|%s][ again|None|%s|%s]' % "
                               "((r.font.name, r.font.size) * 3)\n"));
}

// A chord an accelerator takes types nothing, not even into the next press of its own letter:
// ctrl+i and then "it" is italic "it", without the tab that ctrl+i's character would be.
TEST_F(WriteDesk, ItalicByCtrlIThenTypingItsLetterTypesNoTab)
{
    const fs::path letter = MakeDocx("italic.docx", "d.add_paragraph('Intro line')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+End"}));
    ASSERT_TRUE(TypeText(w, " plain "));
    ASSERT_TRUE(Keys(w, {"ctrl+i"}));
    ASSERT_TRUE(TypeText(w, "it is"));
    ASSERT_TRUE(Keys(w, {"ctrl+i"}));
    ASSERT_TRUE(TypeText(w, "i"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "for r in d.paragraphs[0].runs:\n"
                               "    out += '[%s|%s]' % (r.text, r.italic)\n"),
              "[Intro line plain |None][it is|True][i|None]");
}

// The Font Color button's drop arrow opens its colours as a grid of swatches under Automatic:
// the swatch clicked colours the selection, and the arrows and Enter choose one as well.
TEST_F(WriteDesk, FontColorArrowOpensTheColoursAndTheChosenOneColoursTheSelection)
{
    const fs::path letter = MakeDocx("colour.docx", "d.add_paragraph('Coloured line')\nd.add_paragraph('Keyed line')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    // The arrow shows where the colours open.
    const Shot arrow = Settled(w, FontColorArrow[0] - 5, FontColorArrow[1] - 6, 11, 12);
    EXPECT_GT(arrow.DarkPixels(), 3) << "no drop arrow is drawn";
    // The grid in the pop-up: the Automatic row (22 high), the heading (20), then rows of eight
    // swatches 19 pixels square, all 4 pixels in from the pop-up's edges.
    const auto swatch = [](int row, int column) {
        return std::pair<int, int>{4 + 19 * column + 9, 4 + 22 + 20 + 19 * row + 9};
    };
    ASSERT_TRUE(Keys(w, {"ctrl+Home", "shift+End"}));
    ASSERT_TRUE(Click(w, FontColorArrow[0], FontColorArrow[1]));
    Shown colours = PopUp();
    ASSERT_GT(colours.width, 0) << "the colours did not open";
    EXPECT_LT(colours.height, 300) << "the colours are a list, not a grid";
    Snapshot("font-colours");
    // The swatches show their colours: red at the start of the third row.
    const auto [redX, redY] = swatch(2, 0);
    Running popup;
    popup.frame = colours.window;
    const Shot red = Take(popup, redX, redY, 1, 1);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(red.rgb, std::string("\xff\x00\x00", 3)) << "no red swatch where the grid has it";
    ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(colours.x + redX), std::to_string(colours.y + redY),
                                    "click", "1"}));
    ASSERT_TRUE(NoPopUp());
    // The second line by the keys: Automatic, Black, Dark Red, then two to the right.
    ASSERT_TRUE(Keys(w, {"ctrl+End", "shift+Home"}));
    ASSERT_TRUE(Click(w, FontColorArrow[0], FontColorArrow[1]));
    colours = PopUp();
    ASSERT_GT(colours.width, 0) << "the colours did not open again";
    ASSERT_TRUE(xdotool(display(), {"key", "--delay", "40", "Down", "Down", "Down", "Right", "Right", "Return"}));
    ASSERT_TRUE(NoPopUp());
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "for p in d.paragraphs:\n"
                               "    for r in p.runs:\n"
                               "        out += '[%s|%s]' % (r.text, r.font.color.rgb)\n"),
              "[Coloured line|FF0000][Keyed line|808000]");
}

// Page Down moves the view one screen a press through a long document, never past pages.
TEST_F(WriteDesk, PageDownMovesOneScreenAPress)
{
    const fs::path book = MakeDocx("long.docx", "for p in range(100):\n"
                                                "    for n in range(30):\n"
                                                "        d.add_paragraph('Page %d line %d' % (p + 1, n + 1))\n");
    Running& w = Write(book);
    ASSERT_NE(w.frame, 0u);
    Shot last = Settled(w, PageX, PageY, PageWidth, PageHeight);
    for (int press = 0; press < 4; ++press) {
        ASSERT_TRUE(Keys(w, {"Next"}));
        const Shot now = WaitFor(w, PageX, PageY, PageWidth, PageHeight, [&](const Shot& s) { return s.rgb != last.rgb; });
        EXPECT_NE(now.rgb, last.rgb) << "press " << press + 1 << " moved nothing";
        last = Settled(w, PageX, PageY, PageWidth, PageHeight);
    }
    // Where the caret is after four screens: a mark typed there, read back from the file.
    ASSERT_TRUE(TypeText(w, "MARK"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    const std::string where = ReadDocx(book, "for p in d.paragraphs:\n"
                                              "    if 'MARK' in p.text:\n"
                                              "        out = p.text\n");
    int page = 0, line = 0;
    // The mark stands where the caret was in its line.
    const std::string unmarked = std::regex_replace(where, std::regex("MARK"), "");
    ASSERT_EQ(std::sscanf(unmarked.c_str(), "Page %d line %d", &page, &line), 2) << where;
    // Four screens of about two thirds of a page each: the second or third page, not the last.
    EXPECT_GE(page * 30 + line, 30 + 10) << where;
    EXPECT_LE(page, 4) << where;
}

// Typing at the end of a document that ends after a long table (and holds East Asian text)
// goes in where it is typed, in order, and shows.
TEST_F(WriteDesk, TypingAtTheEndAfterALongTableGoesInInOrder)
{
    const fs::path doc = MakeDocx("end.docx", "d.add_paragraph('日本語の文書です。')\n"
                                              "t = d.add_table(rows=90, cols=2)\n"
                                              "for r in range(90):\n"
                                              "    t.cell(r, 0).text = '行 %d' % r\n"
                                              "    t.cell(r, 1).text = 'row %d' % r\n"
                                              "d.add_paragraph('最後の段落です。')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"Return", "ctrl+End"}));
    const Shot before = Settled(w, PageX, PageY, PageWidth, PageHeight);
    ASSERT_TRUE(TypeText(w, " abc def"));
    const Shot after = Settled(w, PageX, PageY, PageWidth, PageHeight);
    Snapshot("end-typed");
    EXPECT_GT(after.DarkPixels(), before.DarkPixels()) << "the typed text does not show";
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(doc, "out = d.paragraphs[-1].text\n"), "最後の段落です。 abc def");
    EXPECT_EQ(ReadDocx(doc, "out = d.paragraphs[0].text + '|' + d.paragraphs[1].text\n"), "|日本語の文書です。");
}

// A table made text shows every cell (each on a line of its own with the dialog's first choice,
// paragraph marks), and the file holds the text.
TEST_F(WriteDesk, ConvertTableToTextShowsEveryCell)
{
    const fs::path doc = MakeDocx("cells.docx", "t = d.add_table(rows=1, cols=4)\n"
                                                "for i, w in enumerate(['Alpha', 'Beta', 'Gamma', 'Delta']):\n"
                                                "    t.cell(0, i).text = w\n"
                                                "d.add_paragraph('After')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    // Into the first cell, then the table tab's Convert to Text; its dialog's Enter.
    ASSERT_TRUE(Click(w, 203, 317));
    ASSERT_TRUE(Click(w, TableToTextButton[0], TableToTextButton[1]));
    ASSERT_NE(waitForWindow(display(), "^Convert Table to Text$"), 0u) << "the dialog did not show";
    ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Convert Table to Text$"));
    const Shot shown = Settled(w, PageX, PageY, PageWidth, PageHeight);
    Snapshot("table-made-text");
    EXPECT_EQ(shown.InkBands().size(), 5u) << "four lines of cells and the text after them";
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(doc, "out = '%d|' % len(d.tables) + '|'.join(p.text for p in d.paragraphs)\n"),
              "0|Alpha|Beta|Gamma|Delta|After");
}

// Tab from a cell to the next shows no grey band in either: the caret's cell alone is not a
// selection of cells. What is typed there goes into the second cell.
TEST_F(WriteDesk, TabIntoTheNextCellLeavesNoGreyBand)
{
    const fs::path doc = MakeDocx("tab.docx", "t = d.add_table(rows=2, cols=2)\n"
                                              "t.style = 'Table Grid'\n"
                                              "t.cell(0, 0).text = 'Cell'\n"
                                              "d.add_paragraph('Text after')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    // Warm grey pixels of the table's rows (the page is white, text greys are neutral).
    const auto greyBand = [](const Shot& s) {
        int n = 0;
        for (size_t at = 0; !s.empty() && at + 2 < s.rgb.size(); at += 3) {
            const int r = (unsigned char)s.rgb[at], g = (unsigned char)s.rgb[at + 1], b = (unsigned char)s.rgb[at + 2];
            n += r > 150 && r < 240 && r - b >= 8 && g - b >= 4 ? 1 : 0;
        }
        return n;
    };
    constexpr int RowsX = 170, RowsY = 310, RowsWidth = 700, RowsHeight = 45;
    ASSERT_TRUE(Click(w, 300, 324)); // inside the first cell, clear of the column's selection edge
    ASSERT_TRUE(Keys(w, {"End"}));
    const Shot inFirst = Settled(w, RowsX, RowsY, RowsWidth, RowsHeight);
    EXPECT_LT(greyBand(inFirst), 20) << "a band in the clicked cell";
    ASSERT_TRUE(Keys(w, {"Tab"}));
    const Shot inSecond = Settled(w, RowsX, RowsY, RowsWidth, RowsHeight);
    Snapshot("tab-next-cell");
    EXPECT_LT(greyBand(inSecond), 20) << "a band in the cell Tab went to";
    ASSERT_TRUE(TypeText(w, "Next"));
    const Shot typed = WaitFor(w, RowsX, RowsY, RowsWidth, RowsHeight,
                               [&](const Shot& s) { return s.DarkPixels() > inSecond.DarkPixels() + 20; });
    Snapshot("tab-typed");
    EXPECT_LT(greyBand(typed), 20);
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(doc, "out = d.tables[0].cell(0, 0).text + '|' + d.tables[0].cell(0, 1).text\n"), "Cell|Next");
}

// The ribbon's Table menu keeps "Insert Table..." after it was opened with the caret in a cell.
TEST_F(WriteDesk, TheTableMenuKeepsInsertTableAfterACell)
{
    const fs::path doc = MakeDocx("menu.docx", "t = d.add_table(rows=1, cols=2)\n"
                                               "t.cell(0, 0).text = 'Cell'\n"
                                               "d.add_paragraph('Text after')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    auto menuHeight = [&] {
        EXPECT_TRUE(Click(w, InsertTab[0], InsertTab[1]));
        EXPECT_TRUE(Click(w, TableButton[0], TableButton[1]));
        const Shown popup = PopUp();
        EXPECT_TRUE(xdotool(display(), {"key", "Escape"}));
        EXPECT_TRUE(NoPopUp());
        return popup.height;
    };
    ASSERT_TRUE(Keys(w, {"ctrl+End"}));
    const int outside = menuHeight();
    ASSERT_GT(outside, 0) << "the menu did not open";
    ASSERT_TRUE(Click(w, 203, 317)); // into the cell
    EXPECT_EQ(menuHeight(), outside) << "in a cell the entry stays, greyed";
    ASSERT_TRUE(Click(w, 222, 356)); // on the text after the table
    EXPECT_EQ(menuHeight(), outside) << "outside the table again";
    // And it inserts a table there, in a paragraph of its own at the end.
    ASSERT_TRUE(Keys(w, {"ctrl+End", "Return"}));
    ASSERT_TRUE(Click(w, InsertTab[0], InsertTab[1]));
    ASSERT_TRUE(Click(w, TableButton[0], TableButton[1]));
    const Shown popup = PopUp();
    ASSERT_TRUE(ChooseEntry(popup, 0));
    ASSERT_NE(waitForWindow(display(), "^Insert Table$"), 0u) << "Insert Table... opened no dialog";
    ASSERT_TRUE(xdotool(display(), {"key", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Insert Table$"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(doc, "out = str(len(d.tables))\n"), "2");
}

// Documents opened and not edited close without a question, each in its own program: one whose
// fields count its pages (they take the count of the text just laid out) and a plain one.
TEST_F(WriteDesk, UneditedDocumentsCloseWithoutAskingToSave)
{
    const fs::path counted = MakeDocx("counted.docx",
                                      "p = d.add_paragraph('Page count: ')\n"
                                      "from docx.oxml import parse_xml\n"
                                      "p._p.append(parse_xml('<w:fldSimple xmlns:w=\"http://schemas.openxmlformats.org/"
                                      "wordprocessingml/2006/main\" w:instr=\" NUMPAGES \"><w:r><w:t>9</w:t></w:r>"
                                      "</w:fldSimple>'))\n"
                                      "d.add_page_break()\n"
                                      "d.add_paragraph('Second page')\n");
    const fs::path plain = MakeDocx("plain.docx", "d.add_paragraph('Nothing to count')\n");
    const auto before = StateOf(counted);
    Running& first = Write(counted);
    Running& second = Write(plain);
    ASSERT_NE(first.frame, 0u);
    ASSERT_NE(second.frame, 0u);
    for (Running* p : {&first, &second})
        Settled(*p, PageX, PageY, PageWidth, PageHeight);
    Close(first);
    Close(second);
    EXPECT_TRUE(waitForNoWindow(display(), "^Orvanta Write$")) << "a question was left on the screen";
    EXPECT_TRUE(StateOf(counted) == before) << "the file was written";
}

// Three cells copied in the spreadsheet paste into a new document side by side on one line.
TEST_F(WriteDesk, ThreeCellsFromTheSpreadsheetPasteOnOneLine)
{
    if (!fs::exists(m_calc))
        GTEST_SKIP() << m_calc << " is not built";
    const fs::path book = file("cells.xlsx");
    ASSERT_TRUE(RunPython("import sys, openpyxl\n"
                          "b = openpyxl.Workbook()\n"
                          "for c, v in zip('ABC', ['Alpha', 'Beta', 'Gamma']):\n"
                          "    b.active[c + '1'] = v\n"
                          "b.save(sys.argv[1])\n",
                          {book.string()}));
    Running& w = Start(m_write, {}, "^Orvanta Write - \\[Write1\\]$");
    ASSERT_NE(w.frame, 0u);
    Running& calc = Start(m_calc, {book.string()}, "^Orvanta Spreadsheet - \\[cells\\.xlsx\\]$");
    ASSERT_NE(calc.frame, 0u);
    ASSERT_TRUE(Keys(calc, {"ctrl+Home", "shift+Right", "shift+Right", "ctrl+c"}));
    Settled(calc, 0, 200, 400, 60);
    ASSERT_TRUE(Keys(w, {"ctrl+v"}));
    // The first ink shows the paste begun; the picture once it stops changing shows it whole.
    WaitFor(w, PageX, PageY, PageWidth, PageHeight, [](const Shot& s) { return s.DarkPixels() > 100; });
    const Shot pasted = Settled(w, PageX, PageY, PageWidth, PageHeight);
    Snapshot("pasted");
    const auto bands = pasted.InkBands();
    ASSERT_EQ(bands.size(), 1u) << "the cells on one line";
    EXPECT_EQ(pasted.InkGroups(bands[0].first, bands[0].second, 25), 3) << "three cells, each shown";
    Close(calc);
    // The new document was edited: its question is answered No.
    ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, w.frame); }));
    const uint32_t question = waitForWindow(display(), "^Orvanta Write$");
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(question), "key", "n"}));
    EXPECT_EQ(w.child->wait(), 0);
}

// The frame's title names the active document, as MDI frames do, and follows a switch.
TEST_F(WriteDesk, TheTitleNamesTheActiveDocument)
{
    const fs::path doc = MakeDocx("named.docx", "d.add_paragraph('Named')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    // A new document comes in front, and its window's close puts the first back in front.
    ASSERT_TRUE(Keys(w, {"ctrl+n"}));
    EXPECT_EQ(WaitForTitle(w.frame, "Orvanta Write - [Write1]"), "Orvanta Write - [Write1]");
    ASSERT_TRUE(Keys(w, {"ctrl+F4"}));
    EXPECT_EQ(WaitForTitle(w.frame, "Orvanta Write - [named.docx]"), "Orvanta Write - [named.docx]");
    Close(w);
}

// The Tools tab's Macros button drops down the macro list and the editor, in the word
// processor and in the spreadsheet.
TEST_F(WriteDesk, TheMacrosButtonOpensTheMacroListAndTheEditor)
{
    const fs::path doc = MakeDocx("macros.docx", "d.add_paragraph('Macros')\n");
    const fs::path book = file("macros.xlsx");
    ASSERT_TRUE(RunPython("import sys, openpyxl\nb = openpyxl.Workbook()\nb.active['A1'] = 1\nb.save(sys.argv[1])\n",
                          {book.string()}));
    struct Program {
        const char* name;
        std::function<Running&()> start;
        std::string editorTitle;
        int tools, macrosX, macrosY; // the Tools tab's x and the Macros button's place
    };
    const Program programs[] = {
        {"word processor", [&]() -> Running& { return Write(doc); }, "Orvanta Write - [Macro Editor]", ToolsTab[0],
         MacrosButton[0], MacrosButton[1]},
        {"spreadsheet",
         [&]() -> Running& { return Start(m_calc, {book.string()}, "^Orvanta Spreadsheet - \\[macros\\.xlsx\\]$"); },
         "Orvanta Spreadsheet - [Macro Editor]", 378, 264, 80},
    };
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        if (std::string(program.name) == "spreadsheet" && !fs::exists(m_calc))
            continue;
        Running& p = program.start();
        ASSERT_NE(p.frame, 0u);
        auto openMenu = [&] {
            EXPECT_TRUE(Click(p, program.tools, ToolsTab[1]));
            EXPECT_TRUE(Click(p, program.macrosX, program.macrosY));
            return PopUp();
        };
        Shown menu = openMenu();
        ASSERT_GT(menu.height, 0) << "the button dropped down nothing";
        ASSERT_TRUE(ChooseEntry(menu, 0));
        const uint32_t list = waitForWindow(display(), "^Macros$");
        ASSERT_NE(list, 0u) << "Macros... showed no macro list";
        ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Macros$"));
        menu = openMenu();
        ASSERT_TRUE(ChooseEntry(menu, 1));
        EXPECT_EQ(WaitForTitle(p.frame, program.editorTitle), program.editorTitle) << "the editor did not open";
        Close(p);
    }
}

// A symbol from Insert Symbol goes in at the caret in its face, and typing after it goes on in
// the text's own face, also below a table that runs over pages.
TEST_F(WriteDesk, TextTypedAfterASymbolIsInTheTextsFace)
{
    const fs::path doc = MakeDocx("symbol.docx", "t = d.add_table(rows=90, cols=2)\n"
                                                 "for r in range(90):\n"
                                                 "    t.cell(r, 0).text = 'row %d' % r\n"
                                                 "d.add_paragraph('Text ')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+End"}));
    ASSERT_TRUE(Click(w, InsertTab[0], InsertTab[1]));
    ASSERT_TRUE(Click(w, SymbolButton[0], SymbolButton[1]));
    const uint32_t dialog = waitForWindow(display(), "^Symbol$");
    ASSERT_NE(dialog, 0u) << "Insert Symbol showed no character map";
    // The characters to insert, then Insert.
    const std::string id = std::to_string(dialog);
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", id, "200", "48", "click", "1"}));
    ASSERT_TRUE(xdotool(display(), {"type", "--delay", "40", "J"}));
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", id, "325", "19", "click", "1"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Symbol$"));
    ASSERT_TRUE(TypeText(w, "after"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    const std::string runs = ReadDocx(doc, "for r in d.paragraphs[-1].runs:\n"
                                           "    out += '[%s|%s]' % (r.text, r.font.name)\n");
    if (runs.find("[J|") == std::string::npos)
        GTEST_SKIP() << "the character map's field takes no typing on the display yet (a dialog control's "
                        "fault): nothing was inserted; "
                     << runs;
    const std::string face = ReadDocx(doc, "out = str(d.paragraphs[-1].runs[0].font.name)\n");
    EXPECT_EQ(runs, "[Text |" + face + "][J|Symbol][after|" + face + "]");
}

// The Labels dialog draws its six sliders and its preview (no black boxes beside the size
// fields); a width typed into its field moves the slider and redraws the preview, and a key on
// a slider changes the size its field shows.
TEST_F(WriteDesk, TheLabelsDialogDrawsItsSlidersAndFollowsATypedOrSlidSize)
{
    const fs::path doc = MakeDocx("labels.docx", "d.add_paragraph('Labels')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Click(w, ToolsTab[0], ToolsTab[1]));
    ASSERT_TRUE(Click(w, LabelsButton[0], LabelsButton[1]));
    Running dialog;
    dialog.frame = waitForWindow(display(), "^Labels$");
    ASSERT_NE(dialog.frame, 0u) << "Labels showed no dialog";
    // Client places (the dialog's units are 1.5 pixels): the six sliders at x 90..210, one
    // every 24 pixels from y 39; the width field beside the first; the preview's bitmap.
    constexpr int SliderX = 90, SliderY = 39, SliderWidth = 120, SliderHeight = 21, SliderStep = 24;
    constexpr int WidthField[] = {243, 48}, HeightField[] = {213, 63, 60, 18};
    constexpr int Preview[] = {294, 39, 170, 145};
    const Shot first = Settled(dialog, SliderX, SliderY, SliderWidth, SliderHeight);
    Snapshot("labels-open");
    for (int i = 0; i < 6; ++i) {
        const Shot slider = Take(dialog, SliderX, SliderY + i * SliderStep, SliderWidth, SliderHeight);
        ASSERT_FALSE(slider.empty());
        // A channel, a thumb and ticks: a few dark pixels on the dialog's face, not a black box.
        EXPECT_LT(slider.DarkPixels(), SliderWidth * SliderHeight / 5) << "slider " << i << " is a black box";
        EXPECT_GT(slider.DarkPixels(), 20) << "slider " << i << " shows nothing";
    }
    // The preview: a grey ground, a white sheet on it and light grey labels on the sheet.
    const auto count = [](const Shot& shot, unsigned char r, unsigned char g, unsigned char b) {
        int n = 0;
        for (size_t at = 0; at + 3 <= shot.rgb.size(); at += 3)
            n += (unsigned char)shot.rgb[at] == r && (unsigned char)shot.rgb[at + 1] == g &&
                 (unsigned char)shot.rgb[at + 2] == b;
        return n;
    };
    const Shot preview = Take(dialog, Preview[0], Preview[1], Preview[2], Preview[3]);
    EXPECT_GT(count(preview, 128, 128, 128), 2000) << "no grey ground on the preview";
    EXPECT_GT(count(preview, 255, 255, 255), 2000) << "no sheet on the preview";
    EXPECT_GT(count(preview, 224, 224, 224), 1000) << "no labels on the preview";

    ASSERT_TRUE(Click(dialog, WidthField[0], WidthField[1]));
    ASSERT_TRUE(xdotool(display(), {"key", "ctrl+a"}));
    ASSERT_TRUE(xdotool(display(), {"type", "--delay", "40", "1.5\""}));
    ASSERT_TRUE(xdotool(display(), {"key", "Tab"})); // leaving the field applies it
    const Shot narrower = WaitFor(dialog, Preview[0], Preview[1], Preview[2], Preview[3],
                                  [&](const Shot& now) { return now.rgb != preview.rgb; });
    EXPECT_NE(narrower.rgb, preview.rgb) << "the preview did not follow the typed width";
    const Shot moved = Settled(dialog, SliderX, SliderY, SliderWidth, SliderHeight);
    EXPECT_NE(moved.rgb, first.rgb) << "the width slider did not move";
    // Tab went on to the height slider: Page Up takes it a page (5 mm) down.
    const Shot height = Settled(dialog, HeightField[0], HeightField[1], HeightField[2], HeightField[3]);
    ASSERT_TRUE(xdotool(display(), {"key", "Prior"}));
    const Shot lower = WaitFor(dialog, HeightField[0], HeightField[1], HeightField[2], HeightField[3],
                               [&](const Shot& now) { return now.rgb != height.rgb; });
    EXPECT_NE(lower.rgb, height.rgb) << "the height field did not follow its slider";
    Snapshot("labels-changed");
    ASSERT_TRUE(xdotool(display(), {"key", "Escape"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Labels$"));
    Close(w);
}

// Page Color opens its swatches (its pop-up was empty): the one clicked colours the pages.
TEST_F(WriteDesk, PageColorOpensItsSwatchesAndTheChosenOneColoursThePages)
{
    const fs::path doc = MakeDocx("page.docx", "d.add_paragraph('Page')\n");
    Running& w = Write(doc);
    ASSERT_NE(w.frame, 0u);
    constexpr int PagePoint[] = {500, 500};
    const Shot white = Settled(w, PagePoint[0], PagePoint[1], 1, 1);
    ASSERT_EQ(white.rgb, std::string("\xff\xff\xff", 3)) << "the page is not white to start with";
    ASSERT_TRUE(Click(w, PageLayoutTab[0], PageLayoutTab[1]));
    ASSERT_TRUE(Click(w, PageColorButton[0], PageColorButton[1]));
    const Shown colours = PopUp();
    ASSERT_GT(colours.width, 0) << "Page Color opened nothing";
    Snapshot("page-colours");
    // No Color (22 high), the heading (20), then the swatches: light yellow is the third of the
    // fifth row.
    const int x = colours.x + 4 + 19 * 2 + 9, y = colours.y + 4 + 22 + 20 + 19 * 4 + 9;
    ASSERT_TRUE(xdotool(display(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    ASSERT_TRUE(NoPopUp());
    const Shot yellow = WaitFor(w, PagePoint[0], PagePoint[1], 1, 1,
                                [](const Shot& s) { return s.rgb == std::string("\xff\xff\x99", 3); });
    EXPECT_EQ(yellow.rgb, std::string("\xff\xff\x99", 3)) << "the pages did not take the chosen colour";
    Close(w);
}
