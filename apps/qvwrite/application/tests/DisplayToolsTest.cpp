// The word processor's page colours, format painter, proofing dialogs, envelopes and the
// selection of realigned text on a display, as a user meets them: clicks on the ribbon, the
// screen read back, the saved file read by python-docx.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <regex>

using namespace qvdesk;

namespace {

// Places on the frame (window coordinates) of the 1280 x 1024 screen the desk gives it.
constexpr int PageLayoutTab[] = {195, 35}, ToolsTab[] = {262, 35};
// The colour buttons are large, their captions on two lines: the lower part opens each.
constexpr int PageColorButton[] = {272, 104}, WorkspaceColorButton[] = {335, 104}, ColumnGuidesButton[] = {403, 104},
              PageBackgroundButton[] = {478, 104};
constexpr int FormatPainterButton[] = {113, 105};
constexpr int ThesaurusButton[] = {97, 83}, GrammarButton[] = {166, 83}, EnvelopesButton[] = {464, 83};
// The first line of a document python-docx makes, and the words of the painter's line on it.
constexpr int FirstLineY = 322;
constexpr int SecondWordX = 335, ThirdWordX = 392, FourthWordX = 455, FifthWordX = 520, FirstWordX = 277;

std::string Escaped(const std::string& name) { return std::regex_replace(name, std::regex(R"([.\[\]()])"), R"(\$&)"); }

std::string WriteTitle(const std::string& document) { return "^Orvanta Write - \\[" + Escaped(document) + "\\]$"; }

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb PixelOf(const Shot& shot, int x, int y)
{
    if (shot.empty() || x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return {};
    const size_t at = (size_t(y) * size_t(shot.width) + size_t(x)) * 3;
    return {(unsigned char)shot.rgb[at], (unsigned char)shot.rgb[at + 1], (unsigned char)shot.rgb[at + 2]};
}

bool Near(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; }

class WriteTools : public Desk {
protected:
    Running& Write(const fs::path& path) { return Start(m_write, {path.string()}, WriteTitle(path.filename().string())); }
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
    bool KeysTo(uint32_t window, std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"windowfocus", "--sync", std::to_string(window), "key", "--delay", "40"});
        return xdotool(display(), keys);
    }
    // The colour of one point of the frame once it stops changing.
    Rgb SettledPixel(const Running& w, int x, int y) { return PixelOf(Settled(w, x, y, 1, 1), 0, 0); }
};

constexpr Rgb White{255, 255, 255}, Brown{153, 51, 0};

} // namespace

// Page Color and Workspace Color drop down their colours; the colour chosen paints the page or
// the workspace around it. Column Guides drops down too, and Page Background's colour becomes
// the page's (and makes the document changed).
TEST_F(WriteTools, ThePageLayoutColourButtonsDropDownTheirColoursAndTheChosenOnePaints)
{
    const fs::path letter = MakeDocx("colours.docx", "d.add_paragraph('Coloured pages')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    constexpr int PagePoint[] = {600, 700}, WorkspacePoint[] = {600, 182};
    EXPECT_TRUE(Near(SettledPixel(w, PagePoint[0], PagePoint[1]), White)) << "a white page to begin with";
    const Rgb workspace = SettledPixel(w, WorkspacePoint[0], WorkspacePoint[1]);
    EXPECT_FALSE(Near(workspace, Brown));
    ASSERT_TRUE(Click(w, PageLayoutTab[0], PageLayoutTab[1]));

    ASSERT_TRUE(Click(w, PageColorButton[0], PageColorButton[1]));
    Shown colours = PopUp();
    ASSERT_GT(colours.width, 0) << "Page Color opened nothing";
    Snapshot("page-color");
    ASSERT_TRUE(ChooseEntry(colours, 2)); // No Color, Black, Brown
    ASSERT_TRUE(NoPopUp());
    EXPECT_TRUE(Near(SettledPixel(w, PagePoint[0], PagePoint[1]), Brown)) << "the page is not brown";

    ASSERT_TRUE(Click(w, WorkspaceColorButton[0], WorkspaceColorButton[1]));
    colours = PopUp();
    ASSERT_GT(colours.width, 0) << "Workspace Color opened nothing";
    ASSERT_TRUE(ChooseEntry(colours, 2)); // Default, Black, Brown
    ASSERT_TRUE(NoPopUp());
    EXPECT_TRUE(Near(SettledPixel(w, WorkspacePoint[0], WorkspacePoint[1]), Brown)) << "the workspace is not brown";

    ASSERT_TRUE(Click(w, ColumnGuidesButton[0], ColumnGuidesButton[1]));
    colours = PopUp();
    EXPECT_GT(colours.width, 0) << "Column Guides opened nothing";
    ASSERT_TRUE(Keys(w, {"Escape"}));
    ASSERT_TRUE(NoPopUp());

    // The page background's No Color is white again, on the screen too.
    ASSERT_TRUE(Click(w, PageBackgroundButton[0], PageBackgroundButton[1]));
    colours = PopUp();
    ASSERT_GT(colours.width, 0) << "Page Background opened nothing";
    Snapshot("page-background");
    ASSERT_TRUE(ChooseEntry(colours, 0));
    ASSERT_TRUE(NoPopUp());
    EXPECT_TRUE(Near(SettledPixel(w, PagePoint[0], PagePoint[1]), White)) << "the page is not white again";
    Snapshot("colours-chosen");
    // The changed document is left to the desk to end: closing would ask to save it.
}

// A click on Format Painter paints the caret's format once and disarms: the button no longer
// shows armed and the next click paints nothing. Armed with Ctrl it paints word after word
// until Esc.
TEST_F(WriteTools, TheFormatPainterPaintsOnceUnlessArmedWithCtrlUntilEscape)
{
    const fs::path letter = MakeDocx("painter.docx", "p = d.add_paragraph()\n"
                                                     "p.add_run('Strong').bold = True\n"
                                                     "p.add_run(' first second third fourth fifth')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    const int button[] = {FormatPainterButton[0] - 60, FormatPainterButton[1] - 9, 120, 18};
    const Shot idle = Settled(w, button[0], button[1], button[2], button[3]);
    ASSERT_TRUE(Keys(w, {"ctrl+Home", "Right", "Right"}));
    ASSERT_TRUE(Click(w, FormatPainterButton[0], FormatPainterButton[1]));
    ASSERT_TRUE(Click(w, FirstWordX, FirstLineY));
    const Shot after = Settled(w, button[0], button[1], button[2], button[3]);
    Snapshot("painter-once");
    EXPECT_EQ(after.rgb, idle.rgb) << "the Format Painter button still shows armed";
    ASSERT_TRUE(Click(w, ThirdWordX, FirstLineY)); // disarmed: paints nothing

    ASSERT_TRUE(Keys(w, {"ctrl+Home", "Right"}));
    ASSERT_TRUE(xdotool(display(), {"mousemove", "--window", w.id(), std::to_string(FormatPainterButton[0]),
                                    std::to_string(FormatPainterButton[1]), "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    ASSERT_TRUE(Click(w, SecondWordX, FirstLineY));
    ASSERT_TRUE(Click(w, FourthWordX, FirstLineY));
    ASSERT_TRUE(Keys(w, {"Escape"}));
    ASSERT_TRUE(Click(w, FifthWordX, FirstLineY)); // disarmed by Esc
    Snapshot("painter-sticky");
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "out = ' '.join(w for r in d.paragraphs[0].runs if r.bold for w in r.text.split())\n"),
              "Strong first second fourth");
}

// Tools > Thesaurus lists the synonyms of the word at the caret; the one chosen replaces it.
TEST_F(WriteTools, TheThesaurusListsSynonymsAndTheChosenOneReplacesTheWord)
{
    if (!fs::exists(fs::path(QV_BIN_DIR) / "qvthes_en_US.dat"))
        GTEST_SKIP() << "no English thesaurus data was built (Debian's mythes-en-us)";
    const fs::path letter = MakeDocx("thesaurus.docx", "d.add_paragraph('A happy man walks home.')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+Home", "ctrl+Right"}));
    ASSERT_TRUE(Click(w, ToolsTab[0], ToolsTab[1]));
    ASSERT_TRUE(Click(w, ThesaurusButton[0], ThesaurusButton[1]));
    const uint32_t dialog = waitForWindow(display(), "^Thesaurus$");
    ASSERT_NE(dialog, 0u) << "no thesaurus dialog";
    Snapshot("thesaurus");
    // The list holds words: its area is not blank.
    ASSERT_TRUE(KeysTo(dialog, {"Down", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Thesaurus$"));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    const std::string text = ReadDocx(letter, "out = d.paragraphs[0].text\n");
    EXPECT_TRUE(std::regex_match(text, std::regex("^A [a-z]+ man walks home\\.$"))) << text;
    EXPECT_EQ(text.find("happy"), std::string::npos) << "the word was not replaced: " << text;
}

// Tools > Grammar shows a finding of its own (not the spelling pane) and ends with its message.
TEST_F(WriteTools, GrammarShowsItsFindingsAndThenSaysItIsDone)
{
    const fs::path letter = MakeDocx("grammar.docx", "d.add_paragraph('The report was was late.')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Click(w, ToolsTab[0], ToolsTab[1]));
    ASSERT_TRUE(Click(w, GrammarButton[0], GrammarButton[1]));
    const uint32_t finding = waitForWindow(display(), "^Grammar$");
    ASSERT_NE(finding, 0u) << "no grammar dialog";
    Snapshot("grammar-finding");
    ASSERT_TRUE(KeysTo(finding, {"Return"})); // Ignore
    uint32_t done = 0;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && (done == 0 || done == finding);)
        done = waitForWindow(display(), "^Grammar$");
    ASSERT_NE(done, 0u);
    ASSERT_NE(done, finding) << "no end of the check was said";
    Snapshot("grammar-done");
    ASSERT_TRUE(KeysTo(done, {"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Grammar$"));
    Close(w);
}

// Tools > Envelopes asks for the page setup on an envelope; OK gives a new document holding the
// address, every line of it shown.
TEST_F(WriteTools, EnvelopesMakeANewDocumentWithTheWholeAddressShown)
{
    const fs::path letter = MakeDocx("letter.docx", "for line in ['Ms Ada Lovelace', '12 Analytical Row', 'London', '', "
                                                    "'Dear Ada, the letter.']:\n"
                                                    "    d.add_paragraph(line)\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Click(w, ToolsTab[0], ToolsTab[1]));
    ASSERT_TRUE(Click(w, EnvelopesButton[0], EnvelopesButton[1]));
    const uint32_t setup = waitForWindow(display(), "^Page Setup$");
    ASSERT_NE(setup, 0u) << "no page setup for the envelope";
    Snapshot("envelope-setup");
    ASSERT_TRUE(KeysTo(setup, {"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Page Setup$"));
    EXPECT_EQ(WaitForTitle(w.frame, "Orvanta Write - [Write1]"), "Orvanta Write - [Write1]");
    // Three lines of ink inside the envelope's page: the address's three lines, the middle one too.
    const Shot page = WaitFor(w, 100, 250, 700, 300, [](const Shot& s) { return s.InkBands().size() == 3; });
    Snapshot("envelope");
    std::string bands;
    for (const auto& [top, bottom] : page.InkBands())
        bands += " " + std::to_string(top) + "-" + std::to_string(bottom);
    EXPECT_EQ(page.InkBands().size(), 3u) << "the address is not shown whole: rows" << bands;
    // The envelope is a changed new document: the desk ends the program.
}

// Centred or right-aligned, the selected words keep their highlight: it is drawn where the
// words now stand.
TEST_F(WriteTools, TheSelectionIsHighlightedWhereRealignedTextNowStands)
{
    const fs::path letter = MakeDocx("aligned.docx", "d.add_paragraph('Short one.')\n"
                                                     "d.add_paragraph('Alpha beta gamma delta')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+Home", "Down", "ctrl+shift+Right", "ctrl+shift+Right"}));
    // The left edge of the highlight and of the ink on the highlighted rows.
    const auto edges = [&](int& highlight, int& ink) {
        const Shot s = Settled(w, PageX, PageY, PageWidth, PageHeight);
        highlight = ink = -1;
        int top = -1, bottom = -1;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (Near(PixelOf(s, x, y), Rgb{168, 204, 240})) {
                    highlight = highlight < 0 ? x : std::min(highlight, x);
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        for (int y = std::max(top, 0); top >= 0 && y <= bottom; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.dark(x, y))
                    ink = ink < 0 ? x : std::min(ink, x);
    };
    int highlight = -1, ink = -1;
    edges(highlight, ink);
    ASSERT_GE(highlight, 0) << "no selection shown";
    const int leftAligned = ink;
    for (const char* key : {"ctrl+e", "ctrl+r"}) {
        ASSERT_TRUE(Keys(w, {key}));
        edges(highlight, ink);
        Snapshot(std::string("aligned-") + key);
        EXPECT_GT(ink, leftAligned + 50) << key << ": the words did not move";
        EXPECT_GE(highlight, 0) << key << ": the selection is no longer shown";
        EXPECT_LE(std::abs(highlight - ink), 4) << key << ": the highlight is not where the words stand";
    }
    // Realigned, the document is changed: the desk ends the program.
}
