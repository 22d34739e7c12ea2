// The word processor's format dialogs on a display, driven by the keyboard alone as a user
// drives them (accelerators, Tab, Enter, Escape); the saved file read back by python-docx.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <regex>

using namespace qvdesk;

namespace {

std::string Escaped(const std::string& name) { return std::regex_replace(name, std::regex(R"([.\[\]()])"), R"(\$&)"); }

std::string WriteTitle(const std::string& document) { return "^Orvanta Write - \\[" + Escaped(document) + "\\]$"; }

const char* const kTextProperties = "^Text Properties$";
const char* const kPageSetup = "^Page Setup";
// Places on the frame (window coordinates) of the 1280 x 1024 screen the desk gives it.
constexpr int PageLayoutTab[] = {190, 35}, PageSetupLauncher[] = {234, 132};

class WriteDialogs : public Desk {
protected:
    Running& Write(const fs::path& path) { return Start(m_write, {path.string()}, WriteTitle(path.filename().string())); }
    // Keys to the window that has the focus now (a dialog the program opened).
    bool DialogKeys(std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"key", "--delay", "40"});
        return xdotool(display(), keys);
    }
    bool DialogType(const std::string& text) { return xdotool(display(), {"type", "--delay", "40", text}); }
};

} // namespace

// A measure typed with its own unit ("12 pt" where the page shows inches) is taken as typed: the
// live preview reads the edits at each key, and 12 of the current unit on the way to "12 pt"
// lies past the page's bound; the edit must not be clamped and rewritten under the user's keys.
TEST_F(WriteDialogs, ParagraphMeasuresTypedInAnotherUnitAreTakenAsTyped)
{
    const fs::path letter = MakeDocx("spacing.docx", "d.add_paragraph('First line')\n"
                                                     "d.add_paragraph('Second line')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Keys(w, {"ctrl+End", "ctrl+d"}));
    ASSERT_NE(waitForWindow(display(), kTextProperties), 0u);
    ASSERT_TRUE(DialogKeys({"ctrl+Tab"}));
    struct Field {
        const char* accelerator;
        const char* typed;
    };
    const Field fields[] = {{"alt+b", "12 pt"}, {"alt+a", "30 mm"}, {"alt+r", "15 mm"}, {"alt+l", "25 mm"}};
    for (const Field& f : fields) {
        ASSERT_TRUE(DialogKeys({f.accelerator, "End", "shift+Home", "BackSpace"}));
        ASSERT_TRUE(DialogType(f.typed));
    }
    ASSERT_TRUE(DialogKeys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), kTextProperties));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "f = d.paragraphs[1].paragraph_format\n"
                               "out = '%.0f pt, %.1f mm, %.1f mm, %.1f mm' % (f.space_before.pt, f.space_after.mm, "
                               "f.right_indent.mm, f.left_indent.mm)\n"),
              "12 pt, 30.0 mm, 15.0 mm, 25.0 mm");
}

// A mnemonic that two controls share moves the focus between them and presses neither: Page
// Setup's Alt+L (Landscape, then Left) on the way to the left margin leaves the page upright.
TEST_F(WriteDialogs, AMnemonicTwoControlsShareMovesTheFocusWithoutPressingAButton)
{
    const fs::path letter = MakeDocx("margins.docx", "d.add_paragraph('A page')\n");
    Running& w = Write(letter);
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Click(w, PageLayoutTab[0], PageLayoutTab[1]));
    ASSERT_TRUE(Click(w, PageSetupLauncher[0], PageSetupLauncher[1]));
    ASSERT_NE(waitForWindow(display(), kPageSetup), 0u);
    ASSERT_TRUE(DialogKeys({"alt+l", "alt+l", "End", "shift+Home", "BackSpace"}));
    ASSERT_TRUE(DialogType("2 cm"));
    ASSERT_TRUE(DialogKeys({"Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), kPageSetup));
    ASSERT_TRUE(Keys(w, {"ctrl+s"}));
    Close(w);
    EXPECT_EQ(ReadDocx(letter, "s = d.sections[0]\n"
                               "out = '%s, %.1f cm' % ('landscape' if s.orientation else 'portrait', s.left_margin.cm)\n"),
              "portrait, 2.0 cm");
}
