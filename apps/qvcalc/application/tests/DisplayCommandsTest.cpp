// Commands of the spreadsheet's menus and ribbon on an X display, each done as a user does it:
// a workbook made here by a peer, the program started on it on a fresh profile, clicks and keys
// from xdotool, and the screen read back for its pixels. The places are those of a 1600 by 1000
// screen without a window manager (the frame stands at 4, 27).
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

using namespace qvtest;
using qvcalctest::CalcOnDisplay;
using qvcalctest::Shot;

namespace {

constexpr int kFileTab[] = {27, 61}, kInsertTab[] = {133, 62}, kShapes[] = {127, 110};
// The print preview's bar, on the frame's top edge.
constexpr int kPreviewNext[] = {82, 41}, kPreviewPrev[] = {143, 41}, kPreviewClose[] = {361, 41};
// Tools › Spelling, and in the spelling pane the suggestions list's first row and Change.
constexpr int kToolsTab[] = {381, 62}, kSpelling[] = {35, 87}, kSuggestions[] = {1415, 374}, kSpellChange[] = {1433, 698};
constexpr int kSpellIgnore[] = {1428, 655};
// Home › Number's Percent and Currency; the text rows of cells A1 and A2 (left, top, right,
// bottom).
constexpr int kPercent[] = {996, 110}, kCurrency[] = {922, 110};
constexpr int kCellA1[] = {56, 237, 115, 251}, kCellA2[] = {56, 255, 115, 268};
// Formulas › Function Library: Math & Trig and Statistical.
constexpr int kFormulasTab[] = {277, 62}, kMathAndTrig[] = {350, 87}, kStatistical[] = {340, 110};
// The sheet's filled cells (the preview leaves its page breaks drawn on the sheet).
constexpr int kGrid[] = {50, 240, 200, 600};

// A page of the preview: the first run of white a page wide on a row between its lines of text,
// and the white of its left margin up and down; empty when there is none.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right - left < 200 || bottom - top < 300; }
};

Box FirstPage(const Shot& s)
{
    Box b;
    for (int row = s.height / 3; row < s.height * 2 / 3 && b.right == 0; row += 3)
        for (int x = 0; x < s.width; ++x) {
            if (!s.Is(x, row, 255, 255, 255))
                continue;
            int end = x;
            while (end < s.width && s.Is(end, row, 255, 255, 255))
                ++end;
            if (end - x >= 200) {
                b = Box{x, row, end, row};
                break;
            }
            x = end;
        }
    if (b.right == 0)
        return b;
    const int col = b.left + 4;
    while (b.top > 0 && s.Is(col, b.top - 1, 255, 255, 255))
        --b.top;
    while (b.bottom < s.height && s.Is(col, b.bottom, 255, 255, 255))
        ++b.bottom;
    return b;
}

// Pixels in a box near a colour.
int Count(const Shot& s, const Box& b, int r, int g, int bl, int tolerance)
{
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            n += s.Near(x, y, r, g, bl, tolerance) ? 1 : 0;
    return n;
}

// Dark pixels (text) in a box.
int Dark(const Shot& s, const Box& b)
{
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const unsigned char* p = s.At(x, y);
            n += (p[0] < 110 && p[1] < 110 && p[2] < 110) ? 1 : 0;
        }
    return n;
}

std::string GridPixels(const Shot& s) { return s.Region(kGrid[0], kGrid[1], kGrid[2], kGrid[3]); }

} // namespace

// File › Print Preview on a workbook of four pages: the screen shows white pages with the cells'
// text (it was black: the splitter holding the sheet stayed over the preview), page 1's red first
// cell among them; Next Page steps to pages without it, Prev Page back, and Close brings the
// sheet back as it was.
TEST_F(CalcOnDisplay, PrintPreviewShowsThePagesStepsAndCloses)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "from openpyxl.styles import Font\n"
                      "b = openpyxl.Workbook()\n"
                      "s = b.active\n"
                      "for r in range(1, 181):\n"
                      "    s.append(['Row %d' % r, r * 1.5, 'text'])\n"
                      "s['A1'].font = Font(color='FF0000', bold=True)\n"
                      "b.save(sys.argv[1])\n"));
    const Shot sheet = Settled();
    ASSERT_TRUE(Click(kFileTab));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the File menu did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 5 * 18 + 7)); // New … Save As, a separator, Print (its submenu), Print Preview
    ASSERT_TRUE(WaitForNoPopup());

    const auto redPage = [](const Shot& s) {
        const Box page = FirstPage(s);
        return !page.Empty() && Dark(s, page) > 400 && Count(s, page, 255, 0, 0, 60) > 20;
    };
    ASSERT_TRUE(WaitFor(redPage)) << "no white page with the first page's text";
    const Shot first = Settled();
    const Box page = FirstPage(first);
    EXPECT_GT(page.bottom - page.top, 600) << "the page is not shown whole";
    EXPECT_GT(Count(first, page, 255, 255, 255, 0), (page.right - page.left) * (page.bottom - page.top) * 8 / 10)
        << "the page is not white";

    ASSERT_TRUE(Click(kPreviewNext));
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        const Box p = FirstPage(s);
        return !p.Empty() && Dark(s, p) > 400 && Count(s, Box{0, 0, s.width, s.height}, 255, 0, 0, 60) == 0;
    })) << "Next Page did not step to the second page";

    ASSERT_TRUE(Click(kPreviewPrev));
    EXPECT_TRUE(WaitFor(redPage)) << "Prev Page did not step back to the first page";

    ASSERT_TRUE(Click(kPreviewClose));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return GridPixels(s) == GridPixels(sheet); }))
        << "Close did not bring the sheet back";
    Close();
}

// The preview opened from the File menu has the keyboard: Page Down steps to the next page,
// Escape brings the sheet back, and the keys go to the sheet again (a typed entry lands in A1).
TEST_F(CalcOnDisplay, PrintPreviewTakesTheKeysAndEscapeEndsIt)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "from openpyxl.styles import Font\n"
                      "b = openpyxl.Workbook()\n"
                      "s = b.active\n"
                      "for r in range(1, 181):\n"
                      "    s.append(['Row %d' % r, r * 1.5, 'text'])\n"
                      "s['A1'].font = Font(color='FF0000', bold=True)\n"
                      "b.save(sys.argv[1])\n"));
    const Shot sheet = Settled();
    ASSERT_TRUE(Click(kFileTab));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the File menu did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 5 * 18 + 7)); // Print Preview
    ASSERT_TRUE(WaitForNoPopup());
    const auto redPage = [](const Shot& s) {
        const Box page = FirstPage(s);
        return !page.Empty() && Dark(s, page) > 400 && Count(s, page, 255, 0, 0, 60) > 20;
    };
    ASSERT_TRUE(WaitFor(redPage)) << "no page with the first page's text";
    ASSERT_TRUE(Keys({"Next"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        const Box p = FirstPage(s);
        return !p.Empty() && Dark(s, p) > 400 && Count(s, Box{0, 0, s.width, s.height}, 255, 0, 0, 60) == 0;
    })) << "Page Down did not step to the second page";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return GridPixels(s) == GridPixels(sheet); }))
        << "Escape did not bring the sheet back";
    ASSERT_TRUE(Type("typed"));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import openpyxl\nprint('a1', openpyxl.load_workbook(sys.argv[1]).active['A1'].value)\n", facts));
    EXPECT_EQ(facts["a1"], "typed") << "the typed entry did not reach A1";
}

// Insert › Shapes › Basic Shapes › Rectangle arms the drawing tool (every item of the menu was
// grey); a drag on the sheet draws the rectangle there, and the saved workbook holds it.
TEST_F(CalcOnDisplay, InsertShapesDrawsARectangleDraggedOnTheSheet)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'shapes'\n"
                      "b.save(sys.argv[1])\n"));
    const Shot before = Settled();
    ASSERT_TRUE(Click(kInsertTab));
    ASSERT_TRUE(Click(kShapes));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the Shapes menu did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 2 * 18)); // Lines, Connectors, Basic Shapes
    Shown shapes;
    ASSERT_TRUE(WaitFor([&](const Shot&) { return topmostPopup(display(), shapes) && shapes.x > menu.x + 40; }))
        << "Basic Shapes opened nothing";
    ASSERT_TRUE(ClickAt(shapes.x + 40, shapes.y + 12)); // Rectangle
    ASSERT_TRUE(WaitForNoPopup());
    const int from[] = {500, 400}, to[] = {650, 500};
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--sync", std::to_string(from[0]), std::to_string(from[1]), "mousedown", "1",
                                    "mousemove", "--sync", "560", "440", "mousemove", "--sync", std::to_string(to[0]),
                                    std::to_string(to[1]), "mouseup", "1"}));
    const int middle[] = {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
    const unsigned char* was = before.At(middle[0], middle[1]);
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        const unsigned char* p = s.At(middle[0], middle[1]);
        // Filled inside, the same colour across, other than the sheet's.
        return (p[0] != was[0] || p[1] != was[1] || p[2] != was[2]) &&
               s.Near(middle[0] - 40, middle[1] - 20, p[0], p[1], p[2], 0) &&
               s.Near(middle[0] + 40, middle[1] + 20, p[0], p[1], p[2], 0) &&
               !s.Near(from[0] - 30, from[1] - 30, p[0], p[1], p[2], 0);
    })) << "no shape where the drag was";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, re, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "d = [z.read(n).decode() for n in z.namelist() if n.startswith('xl/drawings/drawing')]\n"
                     "print('rects', sum(len(re.findall(r'prstGeom prst=\"rect\"', x)) for x in d))\n",
                     facts));
    EXPECT_EQ(facts["rects"], "1");
}

// Tools › Spelling with the cell below a misspelt word: the check reaches the sheet's end, asks
// whether to go on from the top (the question had no text, so the pane stayed empty), and on Yes
// the pane shows the word with hunspell's suggestions, the first chosen; Change writes it into
// the cell, and the saved workbook has the corrected text.
TEST_F(CalcOnDisplay, SpellingGoesOnFromTheTopAndChangesTheMisspeltWord)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'wrold peace'\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(Click(kToolsTab));
    ASSERT_TRUE(Click(kSpelling));
    Shown question;
    ASSERT_TRUE(WaitForSmallWindow("Orvanta Spreadsheet", question)) << "no question at the sheet's end";
    // The box's text is drawn, not readable through X (only its title is); a box shown with a
    // stand-in for a missing text is named on standard error, checked once the program ended.
    ASSERT_TRUE(Keys({"Return"})); // Yes
    // The suggestions list: its first row chosen.
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        return Count(s, Box{kSuggestions[0], kSuggestions[1], kSuggestions[0] + 160, kSuggestions[1] + 14}, 10, 36, 106, 30) > 300;
    })) << "the pane shows no suggestion";
    ASSERT_TRUE(Click(kSpellChange));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "print('a1', openpyxl.load_workbook(sys.argv[1]).active['A1'].value)\n",
                     facts));
    EXPECT_EQ(facts["a1"], "world peace");
    EXPECT_EQ(Errors().find("has no text in the language resources"), std::string::npos) << Errors();
}

// Tools › Spelling over two misspelt words in B2 and D4: at each stop the sheet follows the walk
// as it follows a user's move (the name box, the formula bar and the frame kept showing the
// cell the walk began in until the sheet was repainted): the name box reads as it does when the
// user goes to that cell, the formula bar holds its text with the word selected, the cell's frame
// is drawn and the last one's is gone; after Change the cell shows the new word at once.
TEST_F(CalcOnDisplay, SpellingStopsShowTheirCellInTheNameBoxFormulaBarAndFrame)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['B2'] = 'wrold peace'\n"
                      "b.active['D4'] = 'good speling'\n"
                      "b.save(sys.argv[1])\n"));
    // The cells (left, top, right, bottom of their gridlines), the name box and the formula bar.
    const Box b2{116, 253, 180, 273}, d4{244, 293, 308, 313};
    const Box nameBox{12, 181, 130, 194}, formulaBar{168, 181, 560, 194};
    const auto region = [](const Shot& s, const Box& b) { return s.Region(b.left, b.top, b.right - b.left, b.bottom - b.top); };
    // The current range's black frame: its top and left edges (the editor covers the others).
    const auto framed = [](const Shot& s, const Box& c) {
        int top = 0, left = 0;
        for (int x = c.left + 2; x < c.right - 2; ++x)
            top += s.Near(x, c.top - 1, 0, 0, 0, 60) && s.Near(x, c.top, 0, 0, 0, 60) ? 1 : 0;
        for (int y = c.top + 2; y < c.bottom - 2; ++y)
            left += s.Near(c.left - 1, y, 0, 0, 0, 60) && s.Near(c.left, y, 0, 0, 0, 60) ? 1 : 0;
        return top >= c.right - c.left - 6 && left >= c.bottom - c.top - 6;
    };
    // Where the formula bar's marks (text, a selection) begin and end across.
    const auto marks = [](const Shot& s, const Box& b) {
        int first = -1, last = -1;
        for (int x = b.left; x < b.right; ++x)
            for (int y = b.top; y < b.bottom; ++y)
                if (const unsigned char* p = s.At(x, y); p[0] + p[1] + p[2] < 450) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return std::pair(first, last);
    };
    const auto selected = [](const Shot& s, const Box& b) { return Count(s, b, 10, 36, 106, 30) > 40; };
    // What a user's own moves show for each cell.
    Settled();
    ASSERT_TRUE(Keys({"ctrl+Home", "Right", "Down"}));
    const Shot atB2 = Settled();
    ASSERT_TRUE(framed(atB2, b2)) << "the frame's place is not where the test looks";
    ASSERT_TRUE(Keys({"Right", "Right", "Down", "Down"}));
    const Shot atD4 = Settled();
    ASSERT_TRUE(framed(atD4, d4));
    ASSERT_NE(region(atB2, nameBox), region(atD4, nameBox));
    ASSERT_TRUE(Keys({"ctrl+Home"}));
    Settled();

    ASSERT_TRUE(Click(kToolsTab));
    ASSERT_TRUE(Click(kSpelling));
    const auto stopsAt = [&](const Shot& user, const Box& cell, const Box& left) {
        return [&, cell, left](const Shot& s) {
            const auto [from, to] = marks(s, formulaBar);
            const auto [userFrom, userTo] = marks(user, formulaBar);
            return region(s, nameBox) == region(user, nameBox) && selected(s, formulaBar) && std::abs(from - userFrom) <= 3 &&
                   std::abs(to - userTo) <= 3 && framed(s, cell) && !framed(s, left);
        };
    };
    EXPECT_TRUE(WaitFor(stopsAt(atB2, b2, d4)))
        << "the first stop does not show B2 in the name box, the formula bar and its frame";
    ASSERT_TRUE(Click(kSpellIgnore));
    EXPECT_TRUE(WaitFor(stopsAt(atD4, d4, b2)))
        << "the second stop does not show D4 in the name box, the formula bar and its frame (or B2's frame stayed)";
    // Change: the cell's text grows by the suggestion's letter at once, with no repaint asked for.
    const Shot before = Take();
    const Box d4Text{d4.left + 1, d4.top + 2, d4.left + 140, d4.bottom - 2};
    const int wasRight = marks(before, d4Text).second;
    ASSERT_TRUE(Click(kSpellChange));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return marks(s, d4Text).second > wasRight + 2; }))
        << "the changed word is not shown in the cell";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('b2', s['B2'].value)\n"
                     "print('d4', s['D4'].value)\n",
                     facts));
    EXPECT_EQ(facts["b2"], "wrold peace") << "Ignore changed the word";
    EXPECT_NE(facts["d4"], "good speling");
    EXPECT_EQ(facts["d4"].rfind("good sp", 0), 0u) << facts["d4"];
}

// Home › Percent and Currency on typed numbers: 0.25 shows "25%" within its cell (it showed
// fifteen places, too wide for the cell, so a row of #), 11.5 the currency format with two
// places; the saved workbook has the formats "0%" and the currency's "#,##0.00".
TEST_F(CalcOnDisplay, PercentAndCurrencyShowTheirFormatsInTheCell)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 0.25\n"
                      "b.active['A2'] = 11.5\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Click(kPercent));
    ASSERT_TRUE(Keys({"Down"}));
    ASSERT_TRUE(Click(kCurrency));
    // The dark pixels of a cell's text, across: where they begin and end.
    const auto textSpan = [](const Shot& s, const int (&cell)[4]) {
        int first = -1, last = -1;
        for (int x = cell[0]; x < cell[2]; ++x)
            for (int y = cell[1]; y < cell[3]; ++y)
                if (const unsigned char* p = s.At(x, y); p[0] + p[1] + p[2] < 300) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return std::pair(first, last);
    };
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        const auto [a1First, a1Last] = textSpan(s, kCellA1);
        const auto [a2First, a2Last] = textSpan(s, kCellA2);
        // "25%" and "$11.50" stand right-aligned in their cells, narrower than a row of #.
        return a1First > 0 && a1Last - a1First < 36 && a1Last > kCellA1[2] - 8 && a2First > 0 &&
               a2Last - a2First < 48 && a2Last > kCellA2[2] - 8;
    })) << "the cells do not show 25% and the currency";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('a1', s['A1'].number_format)\n"
                     "print('a2', s['A2'].number_format)\n",
                     facts));
    EXPECT_EQ(facts["a1"], "0%");
    EXPECT_NE(facts["a2"].find("#,##0.00"), std::string::npos) << facts["a2"];
}

// Formulas › Math & Trig and Statistical: each list stands whole on the screen (it ran off its
// bottom), scrolling where it is taller, holds its own category's functions (Math & Trig listed
// the statistical ones), and its last item, reached with Up from the first, can be chosen: it
// opens Insert Function.
TEST_F(CalcOnDisplay, TheFunctionListsFitTheScreenAndTheirLastItemIsChosen)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 2\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Click(kFormulasTab));
    for (const auto* at : {&kMathAndTrig, &kStatistical}) {
        ASSERT_TRUE(Click(*at));
        Shown menu;
        ASSERT_TRUE(WaitForPopup(menu)) << "the list did not open";
        EXPECT_GE(menu.y, 0);
        EXPECT_LE(menu.y + menu.height, 1000) << "the list runs off the screen";
        EXPECT_GT(menu.height, 400) << "a short list";
        ASSERT_TRUE(Keys({"Up", "Return"})); // the last item: Insert Function…
        EXPECT_NE(waitForWindow(display(), "^Insert Function$"), 0u) << "the last item was not chosen";
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(waitForNoWindow(display(), "^Insert Function$"));
        ASSERT_TRUE(Keys({"Escape"})); // the entry the function began
    }
    Close();
}

namespace {

// Insert › Object, and places in the Insert Object dialog from its top-left corner: the object
// type list's second row, Create from File, the file field and OK.
constexpr int kObject[] = {254, 110};
constexpr int kSecondType[] = {200, 47}, kFromFile[] = {40, 66}, kFileField[] = {275, 58}, kInsertOk[] = {455, 25};
// The cells an object put at A1 covers.
constexpr int kObjectCells[] = {30, 240, 300, 200};

std::string ObjectCells(const Shot& s)
{
    return s.Region(kObjectCells[0], kObjectCells[1], kObjectCells[2], kObjectCells[3]);
}

// The saved workbook's embedded objects and charts.
const char* const kCountObjects = "import sys, zipfile\n"
                                  "n = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                                  "print('embeddings', sum(x.startswith('xl/embeddings/') for x in n))\n"
                                  "print('charts', sum(x.startswith('xl/charts/chart') for x in n))\n";

} // namespace

// The ribbon's Insert › Object was grey. Now it opens the Insert Object dialog; the type clicked
// in its list (Orvanta Page FX, the second) and OK put that object on the sheet at the active
// cell, and the saved workbook embeds it.
TEST_F(CalcOnDisplay, InsertObjectPutsTheTypeClickedInTheDialogOnTheSheet)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'objects'\n"
                      "b.save(sys.argv[1])\n"));
    const Shot before = Settled();
    ASSERT_TRUE(Click(kInsertTab));
    ASSERT_TRUE(Click(kObject));
    qvtest::Shown dialog;
    ASSERT_TRUE(WaitForSmallWindow("Insert Object", dialog)) << "Insert › Object opened no dialog";
    ASSERT_TRUE(ClickAt(dialog.x + kSecondType[0], dialog.y + kSecondType[1]));
    ASSERT_TRUE(ClickAt(dialog.x + kInsertOk[0], dialog.y + kInsertOk[1]));
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        int red = 0;
        for (int y = kObjectCells[1]; y < kObjectCells[1] + kObjectCells[3]; ++y)
            for (int x = kObjectCells[0]; x < kObjectCells[0] + kObjectCells[2]; ++x)
                red += s.Near(x, y, 255, 0, 0, 40) ? 1 : 0;
        return red > 500 && ObjectCells(s) != ObjectCells(before);
    })) << "no page effect object on the sheet";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer(kCountObjects, facts));
    EXPECT_EQ(facts["embeddings"], "1");
}

// Create from File with a path typed into the dialog's field: the chart the file holds (an empty
// chart as the chart server saves itself) comes onto the sheet, and the saved workbook has it as
// a chart. Before, the choice ended in "The object could not be inserted."
TEST_F(CalcOnDisplay, InsertObjectFromATypedFilePutsItsObjectOnTheSheet)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'from a file'\n"
                      "b.save(sys.argv[1])\n"));
    const std::filesystem::path chart = m_dir / "saved chart.qvchart";
    std::filesystem::copy_file(std::filesystem::path(QV_TEST_DATA_DIR) / "drawing" / "empty-chart.qvchart", chart);
    const Shot before = Settled();
    ASSERT_TRUE(Click(kInsertTab));
    ASSERT_TRUE(Click(kObject));
    qvtest::Shown dialog;
    ASSERT_TRUE(WaitForSmallWindow("Insert Object", dialog)) << "Insert › Object opened no dialog";
    ASSERT_TRUE(ClickAt(dialog.x + kFromFile[0], dialog.y + kFromFile[1]));
    ASSERT_TRUE(ClickAt(dialog.x + kFileField[0], dialog.y + kFileField[1]));
    ASSERT_TRUE(Type(chart.string()));
    ASSERT_TRUE(Keys({"Return"}));
    // The chart's grey plot area and its frame over the cells.
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        int grey = 0;
        for (int y = kObjectCells[1]; y < kObjectCells[1] + kObjectCells[3]; ++y)
            for (int x = kObjectCells[0]; x < kObjectCells[0] + kObjectCells[2]; ++x)
                grey += s.Near(x, y, 192, 192, 192, 8) ? 1 : 0;
        return grey > 5000 && ObjectCells(s) != ObjectCells(before);
    })) << "no chart on the sheet";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer(kCountObjects, facts));
    EXPECT_EQ(facts["charts"], "1");
}

// Home › Replace: Replace All over the sheet's three cells, then a Find Next for a text no cell
// holds, with B2 the active cell. After each the name box reads "B2" again, as a user's own move
// there showed it (it kept the last cell the search looked at, E9); the saved cells have the
// replacement.
TEST_F(CalcOnDisplay, ReplaceAllAndAFruitlessSearchGiveTheNameBoxBackToTheActiveCell)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'apple'\n"
                      "b.active['C3'] = 'apple pie'\n"
                      "b.active['E9'] = 'apple'\n"
                      "b.save(sys.argv[1])\n"));
    // The pane's Find what and Replace with boxes, Find Next and Replace All; the name box.
    constexpr int kFindWhat[] = {1470, 295}, kReplaceWith[] = {1470, 589}, kFindNext[] = {1438, 384};
    constexpr int kReplaceAll[] = {1440, 632};
    const Box nameBox{12, 181, 130, 194}, a1{52, 235, 115, 252};
    const auto region = [](const Shot& s, const Box& b) { return s.Region(b.left, b.top, b.right - b.left, b.bottom - b.top); };
    Settled();
    ASSERT_TRUE(Keys({"ctrl+End"}));
    const Shot atE9 = Settled();
    ASSERT_TRUE(Keys({"ctrl+Home", "Right", "Down"}));
    const Shot atB2 = Settled();
    ASSERT_NE(region(atB2, nameBox), region(atE9, nameBox)) << "the name box is not where the test looks";

    ASSERT_TRUE(Keys({"ctrl+h"}));
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return region(s, {1400, 280, 1560, 300}) != region(atB2, {1400, 280, 1560, 300}); }))
        << "the replace pane did not show";
    ASSERT_TRUE(Click(kFindWhat));
    ASSERT_TRUE(Type("apple"));
    ASSERT_TRUE(Click(kReplaceWith));
    ASSERT_TRUE(Type("pear"));
    ASSERT_TRUE(Click(kReplaceAll));
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return region(s, a1) != region(atB2, a1); })) << "A1 was not replaced";
    EXPECT_EQ(region(Settled(), nameBox), region(atB2, nameBox)) << "after Replace All the name box does not read B2";

    ASSERT_TRUE(Click(kFindWhat));
    ASSERT_TRUE(Keys({"End", "shift+Home"}));
    ASSERT_TRUE(Type("zzz"));
    ASSERT_TRUE(Click(kFindNext));
    Shown box;
    ASSERT_TRUE(WaitForSmallWindow("Orvanta Spreadsheet", box)) << "no message box";
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_EQ(region(Settled(), nameBox), region(atB2, nameBox)) << "after a search that found nothing the name box does not read B2";

    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "for c in ('A1', 'C3', 'E9'):\n"
                     "    print(c, s[c].value)\n",
                     facts));
    EXPECT_EQ(facts["A1"], "pear");
    EXPECT_EQ(facts["C3"], "pear pie");
    EXPECT_EQ(facts["E9"], "pear");
}

// In the find pane's box the editing keys are the box's, not the sheet's: Ctrl+A selects the
// box's text and Ctrl+X, Ctrl+V cut and paste it (they selected, cut and pasted the sheet's
// cells), so the search finds what was put together in the box and the sheet is unchanged.
TEST_F(CalcOnDisplay, TheFindBoxKeepsItsEditingKeys)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'apple'\n"
                      "b.active['C3'] = 'apple pie'\n"
                      "b.save(sys.argv[1])\n"));
    constexpr int kFindWhat[] = {1470, 295};
    const Box nameBox{12, 181, 130, 194};
    const auto region = [](const Shot& s, const Box& b) { return s.Region(b.left, b.top, b.right - b.left, b.bottom - b.top); };
    Settled();
    ASSERT_TRUE(Keys({"ctrl+Home", "Right", "Right", "Down", "Down"}));
    const Shot atC3 = Settled();
    ASSERT_TRUE(Keys({"ctrl+Home"}));
    const Shot atA1 = Settled();
    ASSERT_NE(region(atA1, nameBox), region(atC3, nameBox)) << "the name box is not where the test looks";

    ASSERT_TRUE(Keys({"ctrl+f"}));
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return region(s, {1400, 280, 1560, 300}) != region(atA1, {1400, 280, 1560, 300}); }))
        << "the find pane did not show";
    ASSERT_TRUE(Click(kFindWhat));
    ASSERT_TRUE(Type("pie"));
    ASSERT_TRUE(Keys({"ctrl+a", "ctrl+x"}));
    ASSERT_TRUE(Type("apple "));
    ASSERT_TRUE(Keys({"ctrl+v", "Return"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return region(s, nameBox) == region(atC3, nameBox); }))
        << "the search for the box's \"apple pie\" did not stop at C3";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('cells', sorted((c.coordinate, c.value) for r in s.iter_rows() for c in r if c.value is not None))\n",
                     facts));
    EXPECT_EQ(facts["cells"], "[('A1', 'apple'), ('C3', 'apple pie')]");
}

// The name box's Ctrl+A and Ctrl+C copy its text, not the sheet's cells: pasted into C3 the
// text reads A1 (it was A1's contents).
TEST_F(CalcOnDisplay, TheNameBoxCopiesItsOwnText)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 'seed'\n"
                      "b.save(sys.argv[1])\n"));
    constexpr int kNameBox[] = {60, 187};
    Settled();
    ASSERT_TRUE(Click(kNameBox));
    ASSERT_TRUE(Keys({"ctrl+a", "ctrl+c", "Return"})); // Return goes to A1 and back to the sheet
    ASSERT_TRUE(Keys({"Right", "Right", "Down", "Down", "ctrl+v", "ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('A1', s['A1'].value)\n"
                     "print('C3', s['C3'].value)\n",
                     facts));
    EXPECT_EQ(facts["A1"], "seed");
    EXPECT_EQ(facts["C3"], "A1");
}
