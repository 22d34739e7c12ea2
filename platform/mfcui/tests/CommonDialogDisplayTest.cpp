// The colour, font, Paste Special, New and Page Setup dialogs on an X display, as a user meets them: a small
// windowed program (choiceprobe) runs one dialog under Xvfb; the test clicks and types into it
// with xdotool and reads what the dialog answered from the program's output.
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class CommonDialogsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {kXvfb, kXdotool})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool)";
        m_server = std::make_unique<XServer>("1280x1024x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_probe.reset();
        m_server.reset();
    }

    // Runs the probe's dialog and waits until it shows; the places of its controls by id.
    void start(const std::vector<std::string>& mode)
    {
        std::vector<std::string> argv{(fs::path(qv_bin_dir) / "choiceprobe").string(),
                                      "Choice probe " + std::to_string(::getpid())};
        argv.insert(argv.end(), mode.begin(), mode.end());
        m_probe = std::make_unique<Child>(argv, m_server->display());
        ASSERT_TRUE(m_probe->started());
        std::string line;
        ASSERT_TRUE(m_probe->readLine(line));
        ASSERT_EQ(line, "ready on a display");
        std::vector<std::string> lines;
        ASSERT_TRUE(m_probe->waitFor("shown", &lines)) << "the dialog did not show";
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string word;
            int id = 0;
            Place p;
            if (in >> word >> id >> p.x >> p.y >> p.width >> p.height && word == "place")
                m_places[id] = p;
        }
    }
    Place place(int id)
    {
        EXPECT_TRUE(m_places.count(id)) << "no control " << id;
        return m_places[id];
    }
    void click(int x, int y)
    {
        ASSERT_TRUE(xdotool(m_server->display(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    }
    void clickIn(int id, int dx = -1, int dy = -1)
    {
        const Place p = place(id);
        click(p.x + (dx < 0 ? p.width / 2 : dx), p.y + (dy < 0 ? p.height / 2 : dy));
    }
    void keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        ASSERT_TRUE(xdotool(m_server->display(), names));
    }
    void type(const std::string& text) { ASSERT_TRUE(xdotool(m_server->display(), {"type", text})); }
    // Replaces a field's text by typing, as a user does after clicking into it.
    void retype(int id, const std::string& text)
    {
        clickIn(id);
        keys({"End", "BackSpace", "BackSpace", "BackSpace"});
        type(text);
    }
    // The probe's answer line.
    std::string result()
    {
        std::string line;
        while (m_probe->readLine(line))
            if (line.rfind("result ", 0) == 0)
                return line;
        return "(no answer)";
    }

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_probe;
    std::map<int, Place> m_places;
};

constexpr int kBasicGrid = 720, kCustomGrid = 721, kDefine = 719, kAddCustom = 712;
constexpr int kRed = 706, kGreen = 707, kBlue = 708, kHue = 703, kSat = 704, kLum = 705;
const std::string kWhites = " 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff"
                            " 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff 0xffffff";

TEST_F(CommonDialogsOnDisplay, ColorPickedByClickThenArrowKeyAndEnter)
{
    start({"color", "0x0000ff", "0"});
    const Place grid = place(kBasicGrid);
    const int cw = grid.width / 8, ch = grid.height / 6;
    // Blue (row 4, column 5), then one to the right: dark blue.
    click(grid.x + 4 * cw + cw / 2, grid.y + 3 * ch + ch / 2);
    keys({"Right"});
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 0xa00000 0xffffff" + kWhites);
}

TEST_F(CommonDialogsOnDisplay, ColorStartsOnTheInitialSwatchAndEscapeCancels)
{
    start({"color", "0x0000ff", "0"});
    // The focus starts in the grid on red (second row): Down reaches the brown below it.
    keys({"Down"});
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 0x404080 0xffffff" + kWhites);
    start({"color", "0x0000ff", "0"});
    keys({"Down"});
    keys({"Escape"});
    EXPECT_EQ(result(), "result cancel 0xffffff" + kWhites);
}

TEST_F(CommonDialogsOnDisplay, CustomColorTypedAsRedGreenBlueIsAddedAndChosen)
{
    start({"color", "0x0000ff", "0"});
    // "Define Custom Colors >>" widens the dialog to the right; what was there stays put.
    clickIn(kDefine);
    retype(kRed, "12");
    retype(kGreen, "34");
    retype(kBlue, "56");
    clickIn(kAddCustom);
    // Enter would press the focused button again: OK by the pointer.
    clickIn(1);
    EXPECT_EQ(result(), "result ok 0x38220c 0x38220c" + kWhites);
}

TEST_F(CommonDialogsOnDisplay, ColorTypedAsHueSatLumAndPickedFromCustomColors)
{
    start({"color", "0x000000", "2"});
    retype(kHue, "80");
    retype(kSat, "240");
    retype(kLum, "120");
    clickIn(kAddCustom); // green into the first custom colour
    // Back in the basic grid (Alt+B), then the custom colour chosen by a click.
    keys({"alt+b"});
    keys({"Right"});
    const Place custom = place(kCustomGrid);
    click(custom.x + custom.width / 16, custom.y + custom.height / 4);
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 0x00ff00 0x00ff00" + kWhites);
}

TEST_F(CommonDialogsOnDisplay, ColorPickedOnTheSpectrumAndTheLuminanceBar)
{
    start({"color", "0x0000ff", "2"}); // red: luminance 120
    const Place spectrum = place(710), lum = place(702);
    // Hue 80 at full saturation is green.
    click(spectrum.x + (spectrum.width * 80 + 239) / 240, spectrum.y);
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 0x00ff00 0xffffff" + kWhites);
    // The top of the luminance bar is white whatever the hue.
    start({"color", "0x0000ff", "2"});
    click(lum.x + 4, lum.y + 4);
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 0xffffff 0xffffff" + kWhites);
}

TEST_F(CommonDialogsOnDisplay, FontChosenByTypingClicksAndMnemonics)
{
    start({"font", "DejaVu Sans"});
    // The face field has the focus with its text selected: typing replaces it.
    type("Liberation Serif");
    clickIn(1137, 20, 4); // "Regular"
    keys({"Down", "Down"}); // "Bold"
    keys({"alt+s"});
    type("10.5");
    keys({"alt+u"});
    keys({"alt+c", "Down"}); // Black to Maroon
    keys({"Return"});
    EXPECT_EQ(result(), "result ok Liberation Serif|105 700 010 0x000080 -14");
}

TEST_F(CommonDialogsOnDisplay, FontStartsWithTheCallersFontAndCancels)
{
    start({"font", "DejaVu Sans"});
    keys({"Tab"}); // into the faces, on the caller's face
    keys({"Down"});
    keys({"Escape"});
    EXPECT_EQ(result(), "result cancel");
    start({"font", "DejaVu Sans"});
    keys({"Return"});
    EXPECT_EQ(result(), "result ok DejaVu Sans|120 400 000 0x000000 -16");
}

TEST_F(CommonDialogsOnDisplay, PasteSpecialFormatPickedByKeysAndLinkByClick)
{
    start({"paste"});
    // The list has the focus after the Paste radio: Down picks "Formatted Text (RTF)".
    clickIn(1120, 20, 5);
    keys({"Down"});
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 1 2");
}

TEST_F(CommonDialogsOnDisplay, PasteSpecialLinkListsOnlyLinkableFormats)
{
    start({"paste"});
    clickIn(501); // Paste Link: only "Linked object" (entry 3) is offered
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 3 1");
}

TEST_F(CommonDialogsOnDisplay, NewDocumentKindChosenByKeysOrCancelled)
{
    start({"new"});
    keys({"Down"});
    keys({"Down"});
    keys({"Return"});
    EXPECT_EQ(result(), "result ok 2");
    start({"new"});
    keys({"Escape"});
    EXPECT_EQ(result(), "result cancel");
}

// The page setup dialog a program without a template of its own gets: it shows (it used to answer
// Cancel unseen), takes margins typed into its fields, the orientation by its mnemonic and a
// paper dropped from its list by Alt+Down; Escape cancels.
constexpr int kPortrait = 1056, kLandscape = 1057, kPaper = 1137, kLeftMargin = 1155, kBottomMargin = 1158;

TEST_F(CommonDialogsOnDisplay, PageSetupTakesMarginsOrientationAndPaper)
{
    start({"pagesetup"});
    for (int id : {kPortrait, kLandscape, kPaper, kLeftMargin, kBottomMargin})
        EXPECT_GT(place(id).width, 0) << "control " << id;
    retype(kLeftMargin, "12.5");
    keys({"alt+b"}); // the bottom margin's field
    keys({"ctrl+a"});
    type("30");
    keys({"alt+a"}); // landscape
    keys({"alt+z"}); // the paper list
    keys({"alt+Down"});
    keys({"Down"});
    keys({"Return"});
    keys({"Return"});
    // Letter (215.9 by 279.4 mm) turned.
    EXPECT_EQ(result(), "result ok 1250 2500 2500 3000 2 27940x21590");
    start({"pagesetup"});
    keys({"Escape"});
    EXPECT_EQ(result(), "result cancel");
}

} // namespace
