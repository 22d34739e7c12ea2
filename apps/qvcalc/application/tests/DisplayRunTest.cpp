// The spreadsheet on an X display (Xvfb, no window manager), as a user meets it: a workbook made
// here by a peer (openpyxl), the program started on it on a fresh profile, keys and clicks from
// xdotool, the screen read back for its pixels and the saved file read back by the peer. The
// ribbon's places are those of a 1600 by 1000 screen, where every group shows whole.
#include "apps/qvcalc/application/tests/DisplaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;
using qvcalctest::CalcOnDisplay;
using qvcalctest::Shot;

namespace {

// The ribbon's controls on the screen (the frame stands at 4, 27).
constexpr int kHomeTab[] = {80, 62}, kInsertTab[] = {133, 62}, kPageLayoutTab[] = {200, 62};
constexpr int kScatter[] = {447, 109}, kMargins[] = {35, 88};
constexpr int kFormatMain[] = {1349, 132}, kFormatArrow[] = {1400, 132};
constexpr int kConditionalFormatting[] = {1227, 88}, kMergeCells[] = {800, 124};
// kNumberFormats: the box's arrow (a click on its text opens its field for typing).
constexpr int kNumberFormats[] = {982, 88}, kDataTab[] = {334, 62}, kFill[] = {329, 88};
// The number formats box's text, left of its arrow; Home's Currency button below it.
constexpr int kNumberFormatsText[] = {898, 82, 70, 14}, kCurrencyButton[] = {922, 110};
// Within the Format Cells dialog: the Fill tab, the grid's red, the sample's middle.
constexpr int kFillTab[] = {236, 33}, kRed[] = {39, 131}, kSample[] = {310, 96};
// Inside the Fill page's no-colour box, clear of its text and focus frame.
constexpr int kNoColourBox[] = {48, 75};
// Within it on the Number page: the Custom category, the format-code field, the sample's box.
constexpr int kCustomCategory[] = {53, 169}, kFormatCode[] = {250, 112}, kNumberSample[] = {145, 55, 208, 20};

// Seven sheets whose names need more room than half of a small window: all fit beside the
// scroll bar of a window this wide.
const char* const kSevenSheets = "import sys, openpyxl\n"
                                 "b = openpyxl.Workbook()\n"
                                 "names = ['January', 'February', 'March', 'April', 'May', 'June', 'July']\n"
                                 "b.active.title = names[0]\n"
                                 "for n in names[1:]:\n"
                                 "    b.create_sheet(n)\n"
                                 "for s in b.worksheets:\n"
                                 "    s['A1'] = s.title\n"
                                 "    s['B2'] = 5\n"
                                 "b.save(sys.argv[1])\n";

// The strip's row: its top line is the longest black run above the status bar.
int StripTop(const Shot& s)
{
    for (int y = s.height - 40; y > s.height - 220; --y) {
        int black = 0, above = 0;
        for (int x = 100; x < 800; ++x) {
            black += s.Is(x, y, 0, 0, 0) ? 1 : 0;
            above += s.Is(x, y - 1, 0, 0, 0) ? 1 : 0;
        }
        if (black > 300 && above < 50)
            return y;
    }
    return -1;
}

// The strip's pixels: its row, left of the scroll bar.
std::string StripPixels(const Shot& s, int top) { return s.Region(0, top, 800, 18); }

// Pixels of the first two scroll buttons (first and previous) in a colour.
int ButtonPixels(const Shot& s, int top, int r, int g, int b, int tolerance)
{
    int n = 0;
    for (int y = top + 3; y < top + 16; ++y)
        for (int x = 12; x < 48; ++x)
            n += s.Near(x, y, r, g, b, tolerance) ? 1 : 0;
    return n;
}

} // namespace

// Seven tabs in a window with room for them: all show (the first tab never goes under the scroll
// buttons, whose first and previous arrows stay greyed, not blank), and each Ctrl+Page Down shows
// its new tab highlighted; Ctrl+Page Up back gives the first picture again.
TEST_F(CalcOnDisplay, TheSevenSheetTabsShowAndTheKeyboardMovesTheHighlight)
{
    ASSERT_TRUE(Start(kSevenSheets));
    const Shot first = Settled();
    const int top = StripTop(first);
    ASSERT_GT(top, 0) << "no tab strip on the screen";
    EXPECT_GT(ButtonPixels(first, top, 141, 141, 141, 16), 12) << "the disabled arrows are drawn grey";
    EXPECT_EQ(ButtonPixels(first, top, 0, 0, 0, 0), 0) << "first and previous are disabled: nothing to the left";
    std::string before = StripPixels(first, top);
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(Keys({"ctrl+Next"}));
        std::string now;
        ASSERT_TRUE(WaitFor([&](const Shot& s) { return (now = StripPixels(s, top)) != before; }))
            << "tab " << step + 1 << " is not highlighted";
        before = now;
    }
    const Shot last = Settled();
    EXPECT_EQ(ButtonPixels(last, top, 0, 0, 0, 0), 0) << "the seventh tab fits: the strip did not scroll";
    for (int step = 0; step < 6; ++step)
        ASSERT_TRUE(Keys({"ctrl+Prior"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return StripPixels(s, top) == StripPixels(first, top); }));
    Close();
}

// The sheet tab's menu deletes a sheet after asking in words (the question had no text and
// came back No): right-click January, Delete Sheet, Yes; the saved workbook has the six others.
TEST_F(CalcOnDisplay, TheTabsMenuDeletesASheetAfterAsking)
{
    ASSERT_TRUE(Start(kSevenSheets));
    const int top = StripTop(Settled());
    ASSERT_GT(top, 0) << "no tab strip on the screen";
    ASSERT_TRUE(qvtest::xdotool(display(), {"mousemove", "--sync", "100", std::to_string(top + 9), "click", "3"}));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the tab's menu did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 18)); // Insert Sheet, Delete Sheet
    ASSERT_TRUE(WaitForNoPopup());
    Shown box;
    ASSERT_TRUE(WaitForSmallWindow("Orvanta Spreadsheet", box)) << "no question";
    ASSERT_TRUE(Keys({"Return"})); // Yes
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "print('sheets', ','.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))\n",
                     facts));
    EXPECT_EQ(facts["sheets"], "February,March,April,May,June,July");
}

// Ctrl+G, the key the menu names for Go To, opens Go To (it did nothing). Going on in the dialog
// by the keyboard (Tab to the reference, typing into its box, Return) waits for the platform's
// dialog keys and combo box: switch kGoToByTheKeyboard on when they have landed; until then the
// window manager's close takes the dialog away.
constexpr bool kGoToByTheKeyboard = false;

TEST_F(CalcOnDisplay, CtrlGOpensGoTo)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Keys({"ctrl+g"}));
    const uint32_t dialog = waitForWindow(display(), "^Go To$");
    ASSERT_NE(dialog, 0u) << "Ctrl+G opened nothing";
    if (!kGoToByTheKeyboard) {
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, dialog); }));
        EXPECT_TRUE(waitForNoWindow(display(), "^Go To$"));
        Close();
        return;
    }
    ASSERT_TRUE(Keys({"Tab"})); // from the kinds to the reference
    ASSERT_TRUE(Type("D12"));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Go To$"));
    ASSERT_TRUE(Type("here"));
    ASSERT_TRUE(Keys({"Return", "ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "print('d12', openpyxl.load_workbook(sys.argv[1]).active['D12'].value)\n",
                     facts));
    EXPECT_EQ(facts["d12"], "here");
}

// The ribbon's drop-downs open: Insert › Scatter lists the scatter kinds and its first inserts a
// chart over the selection; Page Layout › Margins › Narrow sets the margins; Home › Format's
// arrow opens its menu, whose Hide Columns hides the selected column. The saved workbook has
// them all.
TEST_F(CalcOnDisplay, TheRibbonsDropDownsAndGalleriesOpenAndTheirChoicesApply)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "s = b.active\n"
                      "s.append(['X', 'Y'])\n"
                      "for x, y in [(1, 2), (3, 5), (4, 4)]:\n"
                      "    s.append([x, y])\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    // A2:B4, by Shift and the arrows from A1.
    ASSERT_TRUE(Keys({"Down", "shift+Right", "shift+Down", "shift+Down"}));
    ASSERT_TRUE(Click(kInsertTab));
    ASSERT_TRUE(Click(kScatter));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the scatter gallery did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12)); // its first kind: markers only
    ASSERT_TRUE(WaitForNoPopup());

    ASSERT_TRUE(Click(kPageLayoutTab));
    ASSERT_TRUE(Click(kMargins));
    ASSERT_TRUE(WaitForPopup(menu)) << "the margins gallery did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 2 * 18)); // Normal, Wide, Narrow
    ASSERT_TRUE(WaitForNoPopup());

    ASSERT_TRUE(Keys({"ctrl+Home", "Right"})); // column B
    ASSERT_TRUE(ClickAt(kHomeTab[0], kHomeTab[1]));
    ASSERT_TRUE(Click(kFormatArrow));
    ASSERT_TRUE(WaitForPopup(menu)) << "the Format menu did not open";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 7 * 18 + 7)); // five, a separator, Hide Rows, Unhide Rows, Hide Columns
    ASSERT_TRUE(WaitForNoPopup());

    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    // The package's parts as they are (how the chart is saved is not this test's matter).
    ASSERT_TRUE(Peer("import sys, re, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "charts = [n for n in z.namelist() if n.startswith('xl/charts/chart')]\n"
                     "print('scatter', any(b'scatterChart' in z.read(n) for n in charts))\n"
                     "sheet = z.read('xl/worksheets/sheet1.xml').decode()\n"
                     "m = re.search(r'<pageMargins[^>]*left=\"([0-9.]+)\"', sheet)\n"
                     "print('left', round(float(m.group(1)), 2) if m else None)\n"
                     "cols = re.findall(r'<col [^>]*>', sheet)\n"
                     "b = [c for c in cols if re.search(r'min=\"(\\d+)\"', c) and int(re.search(r'min=\"(\\d+)\"', c).group(1)) <= 2 <= int(re.search(r'max=\"(\\d+)\"', c).group(1))]\n"
                     "print('hidden', any('hidden=\"1\"' in c or 'hidden=\"true\"' in c for c in b))\n",
                     facts));
    EXPECT_EQ(facts["scatter"], "True");
    EXPECT_EQ(facts["left"], "0.25");
    EXPECT_EQ(facts["hidden"], "True");
}

// Format Cells from the ribbon: the Fill page's sample shows the colour chosen (it stayed
// black), and Escape takes the whole dialog away (an empty window stayed on the screen).
TEST_F(CalcOnDisplay, FormatCellsShowsTheFillAndEscapeTakesItAway)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Click(kFormatMain));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    ASSERT_TRUE(ClickAt(place.x + kFillTab[0], place.y + kFillTab[1]));
    ASSERT_TRUE(ClickAt(place.x + kRed[0], place.y + kRed[1]));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return s.Is(place.x + kSample[0], place.y + kSample[1], 255, 0, 0); }))
        << "the sample is not red";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Format Cells$")) << "Escape left a window";
    Close();
}

// Format Cells on a cell without a fill opens the Fill page on No Colour, its box pressed and the
// sample empty (it opened on White, the colour every cell shows).
TEST_F(CalcOnDisplay, TheFillPageOfANewCellStartsOnNoColour)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Keys({"ctrl+1"}));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    ASSERT_TRUE(ClickAt(place.x + kFillTab[0], place.y + kFillTab[1]));
    const int face[3] = {212, 208, 200};
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        return s.Is(place.x + kNoColourBox[0], place.y + kNoColourBox[1], 220, 220, 220) &&
               s.Is(place.x + kSample[0], place.y + kSample[1], face[0], face[1], face[2]);
    })) << "the page does not start on No Colour";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    Close();
}

// Under a window manager (openbox), which keeps a dialog without a sizing border at its size,
// Format Cells' "Styles >>" widens the dialog to show the style panel, and "Styles <<" narrows
// it again (the manager undid the new size: the button turned, the panel stayed hidden).
TEST_F(CalcOnDisplay, TheStylesButtonWidensFormatCellsUnderAWindowManager)
{
    const char* const openbox = "/usr/bin/openbox";
    if (!HaveProgram(openbox))
        GTEST_SKIP() << openbox << " is not installed (Debian's openbox)";
    Child wm({openbox}, display(), true, &m_env);
    ASSERT_TRUE(wm.started());
    ASSERT_TRUE(Start(kSevenSheets));
    // Framed by the manager once the frame has its title bar's room above it.
    Shown frame;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
        if (Geometry(m_frame, frame) && frame.y > 0)
            break;
    ASSERT_GT(frame.y, 0) << "openbox did not frame the window";
    Settled();
    ASSERT_TRUE(Keys({"ctrl+1"}));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(dialog)}));
    Shown narrow;
    ASSERT_TRUE(Geometry(dialog, narrow));
    const auto widthBecomes = [&](auto done) {
        Shown now;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
            if (Geometry(dialog, now) && done(now.width))
                return true;
        return false;
    };
    ASSERT_TRUE(Keys({"alt+s"}));
    EXPECT_TRUE(widthBecomes([&](int w) { return w > narrow.width + 100; })) << "the dialog did not widen";
    Settled();
    Shown wide;
    ASSERT_TRUE(Geometry(dialog, wide));
    EXPECT_GT(wide.width, narrow.width + 100) << "the manager took the new width back";
    ASSERT_TRUE(Keys({"alt+s"}));
    EXPECT_TRUE(widthBecomes([&](int w) { return w == narrow.width; })) << "the dialog did not narrow again";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    Close();
}

// The Number page's sample follows the format code as it is typed (it kept the cell's old
// look), and OK gives the cell the typed code.
TEST_F(CalcOnDisplay, TheNumberSampleFollowsTheTypedFormatCode)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['B2'] = 3.5\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"Down", "Right", "ctrl+1"}));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    ASSERT_TRUE(ClickAt(place.x + kCustomCategory[0], place.y + kCustomCategory[1]));
    // The sample's ink: "3.5" first, "3.500 kg" once the code is typed.
    const auto ink = [&](const Shot& s) {
        int n = 0;
        for (int y = 0; y < kNumberSample[3]; ++y)
            for (int x = 0; x < kNumberSample[2]; ++x)
                n += s.Near(place.x + kNumberSample[0] + x, place.y + kNumberSample[1] + y, 0, 0, 0, 100) ? 1 : 0;
        return n;
    };
    const Shot before = Settled();
    const int plain = ink(before);
    ASSERT_GT(plain, 10) << "the sample shows nothing";
    ASSERT_TRUE(ClickAt(place.x + kFormatCode[0], place.y + kFormatCode[1]));
    ASSERT_TRUE(Keys({"ctrl+a"}));
    ASSERT_TRUE(Type("0.000 \"kg\""));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return ink(s) > plain * 2; })) << "the sample did not follow the code";
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "print('format', openpyxl.load_workbook(sys.argv[1]).active['B2'].number_format)\n",
                     facts));
    EXPECT_EQ(facts["format"], "0.000 \"kg\"");
}

// Ctrl+1 opens Format Cells on the selection, as the ribbon's launcher does (it did nothing).
TEST_F(CalcOnDisplay, CtrlOneOpensFormatCells)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Keys({"ctrl+1"}));
    ASSERT_NE(waitForWindow(display(), "^Format Cells$"), 0u) << "Ctrl+1 opened nothing";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    Close();
}

// Merge Cells on A1:C3 asks in words whether to merge (the question had no text) and OK
// merges the block; the saved workbook has the one merged region.
TEST_F(CalcOnDisplay, MergeCellsAsksAndMerges)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "for r in range(1, 4):\n"
                      "    b.active.append([r * 10 + c for c in range(1, 4)])\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"shift+Right", "shift+Right", "shift+Down", "shift+Down"}));
    ASSERT_TRUE(Click(kMergeCells));
    Shown box;
    ASSERT_TRUE(WaitForSmallWindow("Orvanta Spreadsheet", box)) << "no question";
    ASSERT_TRUE(Keys({"Return"})); // OK
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('merged', ','.join(str(r) for r in s.merged_cells.ranges))\n"
                     "print('a1', s['A1'].value)\n",
                     facts));
    EXPECT_EQ(facts["merged"], "A1:C3");
    EXPECT_EQ(facts["a1"], "11");
}

// The number formats box drops its list (it was disabled, so it opened nothing) and its
// Currency formats the selection; the saved cell has a currency format.
TEST_F(CalcOnDisplay, TheNumberFormatsBoxDropsItsList)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 11.5\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Click(kNumberFormats));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "the number formats did not drop";
    ASSERT_TRUE(ClickAt(menu.x + 40, menu.y + 12 + 2 * 18)); // General, Number, Currency
    ASSERT_TRUE(WaitForNoPopup());
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "c = openpyxl.load_workbook(sys.argv[1]).active['A1']\n"
                     "print('general', c.number_format == 'General')\n",
                     facts));
    EXPECT_EQ(facts["general"], "False");
}

// The number formats box names the active cell's format: text in the box on a general cell,
// another text on a percent cell below, the first again back up, a third once Currency applies.
TEST_F(CalcOnDisplay, TheNumberFormatsBoxNamesTheActiveCellsFormat)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 11.5\n"
                      "b.active['A2'] = 0.25\n"
                      "b.active['A2'].number_format = '0%'\n"
                      "b.save(sys.argv[1])\n"));
    const auto box = [](const Shot& s) {
        const int(&r)[4] = kNumberFormatsText;
        return s.Region(r[0], r[1], r[2], r[3]);
    };
    const auto dark = [](const Shot& s) {
        int n = 0;
        const int(&r)[4] = kNumberFormatsText;
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x)
                if (const unsigned char* p = s.At(x, y); p[0] + p[1] + p[2] < 300)
                    ++n;
        return n;
    };
    const Shot first = Settled();
    const std::string general = box(first);
    EXPECT_GT(dark(first), 20) << "no text in the box on a general cell";
    ASSERT_TRUE(Keys({"Down"}));
    std::string percent;
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        percent = box(s);
        return percent != general && dark(s) > 20;
    })) << "the box does not follow the cell below";
    ASSERT_TRUE(Keys({"Up"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return box(s) == general; })) << "the box does not come back";
    ASSERT_TRUE(Click(kCurrencyButton));
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        const std::string now = box(s);
        return now != general && now != percent && dark(s) > 20;
    })) << "the box does not show the applied format";
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
}

// Data › Fill is a command of a selection of several cells (greyed for one): on A1:A3 it opens
// the Fill dialog, whose OK fills down.
TEST_F(CalcOnDisplay, DataFillOpensTheFillDialogOnARange)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['A1'] = 7\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"shift+Down", "shift+Down"}));
    ASSERT_TRUE(Click(kDataTab));
    ASSERT_TRUE(Click(kFill));
    ASSERT_NE(waitForWindow(display(), "^Fill$"), 0u) << "Fill opened nothing";
    ASSERT_TRUE(Keys({"Return"})); // OK: down
    ASSERT_TRUE(waitForNoWindow(display(), "^Fill$"));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "print('a3', openpyxl.load_workbook(sys.argv[1]).active['A3'].value)\n",
                     facts));
    EXPECT_EQ(facts["a3"], "7");
}

// Ctrl+D fills a block down from its first row and Ctrl+R right from its first column, as the
// Fill Down and Fill Right commands do (the keys did nothing); over a single row Ctrl+D changes
// nothing.
TEST_F(CalcOnDisplay, CtrlDFillsDownAndCtrlRFillsRight)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "s = b.active\n"
                      "s['A1'] = 7\n"
                      "s['B1'] = 'top'\n"
                      "s['D1'] = 'left'\n"
                      "s['D2'] = 'keep'\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"shift+Right", "shift+Down", "shift+Down", "ctrl+d"})); // A1..B3
    ASSERT_TRUE(Keys({"ctrl+Home", "Right", "Right", "Right", "shift+Right", "shift+Right", "ctrl+r"})); // D1..F1
    ASSERT_TRUE(Keys({"Down", "ctrl+d"})); // D2 alone
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "for c in ('A2', 'A3', 'B3', 'E1', 'F1', 'D2', 'D3', 'A4'):\n"
                     "    print(c, s[c].value)\n",
                     facts));
    const std::map<std::string, std::string> expected{{"A2", "7"},    {"A3", "7"},    {"B3", "top"},  {"E1", "left"},
                                                      {"F1", "left"}, {"D2", "keep"}, {"D3", "None"}, {"A4", "None"}};
    EXPECT_EQ(facts, expected);
}

// Conditional Formatting opens whole: its window is as tall as its condition list and buttons
// need (it ended under the sample, a fifth as tall as wide).
TEST_F(CalcOnDisplay, ConditionalFormattingOpensWhole)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Click(kConditionalFormatting));
    const uint32_t dialog = waitForWindow(display(), "^Conditional Formatting$");
    ASSERT_NE(dialog, 0u);
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    EXPECT_GT(place.height * 10, place.width * 4) << place.width << "x" << place.height;
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Conditional Formatting$"));
    Close();
}

// A search that finds nothing says so in a message box (its text was missing and the box never
// came).
TEST_F(CalcOnDisplay, ASearchThatFindsNothingSaysSo)
{
    ASSERT_TRUE(Start(kSevenSheets));
    Settled();
    ASSERT_TRUE(Keys({"ctrl+f"}));
    // The find pane's box has the keys; its Find Next button is Enter's.
    ASSERT_TRUE(WaitFor([](const Shot&) { return true; }));
    ASSERT_TRUE(ClickAt(1470, 295));
    ASSERT_TRUE(Type("zzz"));
    ASSERT_TRUE(ClickAt(1438, 384));
    Shown box;
    ASSERT_TRUE(WaitForSmallWindow("Orvanta Spreadsheet", box)) << "no message box";
    EXPECT_LT(box.width, 600);
    ASSERT_TRUE(Keys({"Return"}));
    Close();
}

// A scatter chart of a table's columns on another sheet, the table with a totals row whose
// formulas the workbook cannot work out and numbers formatted 0.00"°": its points stand at
// their X values (they stood at 1, 2, 3, 4), on the screen as in the print.
TEST_F(CalcOnDisplay, AScatterOfATablesColumnsStandsAtItsXValues)
{
    ASSERT_TRUE(Start(qvcalctest::kTableScatterWorkbook));
    const Shot s = Settled();
    // The markers: the series' colour, gathered into columns by their x.
    std::vector<std::pair<int, int>> runs; // first and last x of each column of marker pixels
    // The sheet's cells only: under the ribbon and the formula bar, left of the task pane.
    for (int x = 0; x < 1190; ++x) {
        bool hit = false;
        for (int y = 220; y < s.height - 100 && !hit; ++y)
            hit = s.Near(x, y, 79, 129, 189, 12);
        if (!hit)
            continue;
        if (!runs.empty() && x <= runs.back().second + 2)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    ASSERT_EQ(runs.size(), 4u) << "four markers";
    std::vector<double> centres;
    for (const auto& [a, b] : runs)
        centres.push_back((a + b) / 2.0);
    // Their gaps are as the X values' (10.5, 22.25, 47, 80.75), not equal.
    const double unit = (centres[3] - centres[0]) / (80.75 - 10.5);
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(centres[size_t(i)] - centres[0], unit * (qvcalctest::kTableX[i] - qvcalctest::kTableX[0]), 4.0) << i;
    Close();
}

namespace {

// The fill handles on the sheet's cells: solid black squares of 5 by 5 pixels whose right and
// lower neighbours are not black (a frame's lines are two pixels wide); their top left corners.
std::vector<std::pair<int, int>> FillHandles(const Shot& s)
{
    auto black = [&](int x, int y) { return s.Is(x, y, 0, 0, 0); };
    std::vector<std::pair<int, int>> found;
    for (int y = 220; y < s.height - 120; ++y)
        for (int x = 40; x < 1190; ++x) {
            bool solid = true;
            for (int dy = 0; dy < 5 && solid; ++dy)
                for (int dx = 0; dx < 5 && solid; ++dx)
                    solid = black(x + dx, y + dy);
            if (solid && !black(x + 5, y + 2) && !black(x + 2, y + 5) && !black(x - 1, y + 4) && !black(x + 4, y - 1))
                found.push_back({x, y});
        }
    return found;
}

} // namespace

// The selected range carries the fill handle on its bottom-right corner (the frame was drawn
// without it, though a drag from that corner filled): one handle for the active cell, moving
// to the new corner as Shift+Right and Shift+Down widen the range.
TEST_F(CalcOnDisplay, TheSelectionShowsItsFillHandleAtItsCorner)
{
    ASSERT_TRUE(Start(kSevenSheets));
    ASSERT_TRUE(Keys({"ctrl+Home"}));
    std::vector<std::pair<int, int>> first;
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return (first = FillHandles(s)).size() == 1; }))
        << "no fill handle on the active cell (" << first.size() << " found)";
    ASSERT_TRUE(Keys({"shift+Right", "shift+Down"}));
    std::vector<std::pair<int, int>> wider;
    ASSERT_TRUE(WaitFor([&](const Shot& s) {
        wider = FillHandles(s);
        return wider.size() == 1 && wider[0].first > first[0].first && wider[0].second > first[0].second;
    })) << "the handle did not follow the range's corner (" << wider.size() << " found)";
    EXPECT_EQ(FillHandles(Settled()).size(), 1u) << "the old corner kept its handle";
    Close();
}

// The cell menu's Borders opens the border presets, walked with the keys as a user does (the
// eleventh row: the mini bar's buttons come above the cell commands), and its first preset
// draws a line under the cell, which the saved file keeps (that row held a Borders command that
// did nothing, the presets the row after it).
TEST_F(CalcOnDisplay, TheCellMenusBordersDrawTheChosenPreset)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['B2'] = 5\n"
                      "b.save(sys.argv[1])\n"));
    ASSERT_TRUE(Keys({"ctrl+Home", "Right", "Down"}));
    std::vector<std::pair<int, int>> handle;
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return (handle = FillHandles(s)).size() == 1; })) << "no active cell";
    // Inside B2, left of and above its fill handle.
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--sync", std::to_string(handle[0].first - 30),
                                    std::to_string(handle[0].second - 8), "click", "3"}));
    Shown menu;
    ASSERT_TRUE(WaitForPopup(menu)) << "no cell menu";
    ASSERT_TRUE(Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"}));
    Shown presets;
    ASSERT_TRUE(WaitFor([&](const Shot&) { return topmostPopup(display(), presets) && presets.x > menu.x + 40; }))
        << "the eleventh row opened no presets";
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitForNoPopup());
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "c = openpyxl.load_workbook(sys.argv[1]).active['B2']\n"
                     "side = lambda l: l.style if l is not None else None\n"
                     "print('bottom', side(c.border.bottom))\n"
                     "print('left', side(c.border.left))\n",
                     facts));
    EXPECT_NE(facts["bottom"], "None") << "no line under the cell";
    EXPECT_EQ(facts["left"], "None");
}

// Format Cells' Font page: the font, style and size lists show under their fields (the band
// stood empty), the Script list names the cell's script (it chose none), and the sample shows
// the colour picked (it stayed black); a click on Bold in the style list and the red swatch
// with OK give the cell a red bold font.
TEST_F(CalcOnDisplay, TheFontPageShowsItsListsItsScriptAndTheColourInTheSample)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['B2'] = 'text'\n"
                      "b.save(sys.argv[1])\n"));
    // Within the dialog: the Font tab, the style list's Bold, the colour box's arrow and the
    // popup's red; boxes (left, top, right, bottom) of the font list, the script and the sample.
    constexpr int kFontTab[] = {153, 33}, kBold[] = {205, 129}, kColourArrow[] = {152, 232}, kPopupRed[] = {55, 304};
    constexpr int kFontList[] = {40, 95, 150, 140}, kScript[] = {195, 240, 290, 254}, kFontSample[] = {215, 165, 300, 190};
    Settled();
    ASSERT_TRUE(Keys({"Down", "Right", "ctrl+1"}));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    const auto count = [&](const Shot& s, const int (&box)[4], auto near) {
        int n = 0;
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                n += near(s.At(place.x + x, place.y + y)) ? 1 : 0;
        return n;
    };
    const auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
    const auto ink = [](const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; };
    const auto red = [](const unsigned char* p) { return p[0] > 190 && p[1] < 80 && p[2] < 80; };
    ASSERT_TRUE(ClickAt(place.x + kFontTab[0], place.y + kFontTab[1]));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return count(s, kFontList, white) > 2000 && count(s, kFontList, ink) > 60; }))
        << "no list of fonts under the font's field";
    EXPECT_GT(count(Settled(), kScript, ink), 20) << "the Script list chose no script";
    ASSERT_TRUE(ClickAt(place.x + kBold[0], place.y + kBold[1]));
    ASSERT_TRUE(ClickAt(place.x + kColourArrow[0], place.y + kColourArrow[1]));
    Shown popup;
    ASSERT_TRUE(WaitForPopup(popup)) << "the colour grid did not open";
    ASSERT_TRUE(ClickAt(place.x + kPopupRed[0], place.y + kPopupRed[1]));
    EXPECT_TRUE(WaitFor([&](const Shot& s) { return count(s, kFontSample, red) > 30; })) << "the sample is not red";
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "f = openpyxl.load_workbook(sys.argv[1]).active['B2'].font\n"
                     "print('bold', f.b)\n"
                     "print('colour', f.color.rgb.upper() if f.color is not None else None)\n",
                     facts));
    EXPECT_EQ(facts["bold"], "True");
    EXPECT_EQ(facts["colour"], "FFFF0000");
}

// Format Cells' Fill page takes the keys as a user's grid does (it took none): Home, Down, Down
// choose the red under the first cell, Right the next colour; Tab goes on to the next control
// and Shift+Tab comes back to the grid, where Left goes back to red; OK fills the cell red.
TEST_F(CalcOnDisplay, TheFillGridTakesTheArrowsAndTabAndShiftTab)
{
    ASSERT_TRUE(Start("import sys, openpyxl\n"
                      "b = openpyxl.Workbook()\n"
                      "b.active['B2'] = 'text'\n"
                      "b.save(sys.argv[1])\n"));
    Settled();
    ASSERT_TRUE(Keys({"Down", "Right", "ctrl+1"}));
    const uint32_t dialog = waitForWindow(display(), "^Format Cells$");
    ASSERT_NE(dialog, 0u) << "Format Cells did not open";
    Shown place;
    ASSERT_TRUE(Geometry(dialog, place));
    const auto sampleIs = [&](int r, int g, int b) {
        return [&, r, g, b](const Shot& s) { return s.Is(place.x + kSample[0], place.y + kSample[1], r, g, b); };
    };
    // A click on a tab leaves the focus on the tab strip, as on Windows: Tab goes into the page.
    ASSERT_TRUE(ClickAt(place.x + kFillTab[0], place.y + kFillTab[1]));
    const std::string first = Settled().Region(place.x + kSample[0], place.y + kSample[1], 1, 1);
    ASSERT_TRUE(Keys({"Tab", "Home", "Down", "Down"}));
    EXPECT_TRUE(WaitFor(sampleIs(255, 0, 0))) << "the arrows did not choose the red";
    ASSERT_TRUE(Keys({"Right"}));
    EXPECT_TRUE(WaitFor([&](const Shot& s) {
        return !sampleIs(255, 0, 0)(s) && s.Region(place.x + kSample[0], place.y + kSample[1], 1, 1) != first;
    }))
        << "Right did not choose the next colour";
    ASSERT_TRUE(Keys({"Tab"}));
    ASSERT_TRUE(Keys({"shift+Tab"}));
    ASSERT_TRUE(Keys({"Left"}));
    EXPECT_TRUE(WaitFor(sampleIs(255, 0, 0))) << "Shift+Tab did not come back to the grid";
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Format Cells$"));
    ASSERT_TRUE(Keys({"ctrl+s"}));
    Close();
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(Peer("import sys, openpyxl\n"
                     "f = openpyxl.load_workbook(sys.argv[1]).active['B2'].fill\n"
                     "print('fill', f.fgColor.rgb.upper() if f.fgColor is not None else None)\n",
                     facts));
    EXPECT_EQ(facts["fill"], "FFFF0000");
}
